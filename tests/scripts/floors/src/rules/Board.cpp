#include "Board.h"
#  include   "engine/Engine.h" // planted: the rules know no engine
