#include "G.h"
#include QUORVANE_CONFIG // planted: a macro hides where it points
