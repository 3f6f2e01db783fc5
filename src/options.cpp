#include "options.h"

GameOptions options;
