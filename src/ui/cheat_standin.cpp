/*
 * Counts start and stop calls; starting also clears the cheat-used flag.
 */
#include "ui/cheat_standin.h"

int cheat_used;
CheatStandinLog cheat_standin;

void cheat_init() {
  cheat_standin.inits++;
  cheat_used = 0;
}

void cheat_exit() { cheat_standin.exits++; }
