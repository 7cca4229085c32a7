#pragma once
#include "shell/G.h"
#include "menus/MainMenu.h" // planted: a widget names a screen
