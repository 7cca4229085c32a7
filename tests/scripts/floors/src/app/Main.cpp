#include "levelselect/Map.h"
#include "puzzle/Level.h"
#include <platform/Window.h>
#include "../../../floors/outside.h" // planted: out of the tree
