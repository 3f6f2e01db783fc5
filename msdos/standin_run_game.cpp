// Stand-in for the game runner until the machine lifecycle exists: it runs
// nothing and reports success. Delete this file when the real run_game lands.
#include "zolt.h"

int run_game(int) { return 0; }
