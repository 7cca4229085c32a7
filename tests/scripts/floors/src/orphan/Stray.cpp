#include "shell/G.h" // planted: a folder on no floor
