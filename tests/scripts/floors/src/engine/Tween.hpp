#pragma once
#include "../shell/G.h" // planted: a ../ path up to the services
