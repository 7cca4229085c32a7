#include "Level.h"
#include "platform/Window.h" // planted: the level data is headless
