#pragma once
#include "data/Level.h"
#include "../puzzle/Level.h" // planted: the rules reach the level world
