// The game runner's entry, called by the program entry with the chosen game.
#pragma once

// Runs the game (an index into driver_list): 0 success, 1 failure.
// Until the machine lifecycle exists, msdos/standin_run_game.cpp holds a
// stand-in; the real definition replaces that file.
int run_game(int game);

// The build string the start-up banner and PNG snapshots show.
extern const char build_version[];
