#pragma once
#include "puzzle/Level.h"
#include "menus/MainMenu.h"
