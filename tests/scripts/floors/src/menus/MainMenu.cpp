#include "MainMenu.h"
#include "levelselect/Map.h" // planted: a screen beside it
