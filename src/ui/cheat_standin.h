// Stand-in for the cheat engine's start and stop until the cheat engine
// exists: nothing is loaded, the calls are counted.
#pragma once

void cheat_init();
void cheat_exit();
// Set once a cheat has been activated since the cheat engine started.
extern int cheat_used;

struct CheatStandinLog {
  int inits;
  int exits;
};
extern CheatStandinLog cheat_standin;
