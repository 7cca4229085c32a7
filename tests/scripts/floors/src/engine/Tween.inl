#include "shell/G.h" // planted: an inline file
