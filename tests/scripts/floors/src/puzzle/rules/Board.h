#pragma once
#include "data/Level.h"
#include "../Level.h" // planted: the rules reach the level world
