#pragma once
#include <string>
#include <shell/G.h> // planted: angle brackets
