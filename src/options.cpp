/*
 * Defines the shared option values, all zero or null at start.
 */
#include "options.h"

GameOptions options;
int ignorecfg = 0;
