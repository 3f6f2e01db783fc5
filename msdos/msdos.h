// Program entry of the platform layer: the pre-scan, the platform start, the
// front end, game selection (playback header or command line), the options,
// the input-log files and the game run.
#pragma once

#include <string>

struct FakeFileHandle;

// The program's main: returns the exit code (the game runner's result, the
// front end's code, or 1 on a start-up failure).
int zolt_main(int argc, char** argv);

// Mismatch score of a typed name against a game description; 0 when the
// typed name is a case-insensitive prefix of the description.
int fuzzy_compare(const char* typed, const char* description);

// Game selection over driver_list; each gives a game number or -1.
int find_game_exact(const char* name);
int find_game_fuzzy(const char* name);
// Splits a game argument at its last "/" or "\": the part before goes to
// romdir (empty when none), the name after it ends at its first ".".
std::string split_game_argument(const char* argument, std::string& romdir);

// Reads the 32-byte header of a playback file: the number of the game it
// names, or -1. A file without a header (first byte not a letter or digit)
// is rewound; a header naming no game stays consumed.
int playback_header_game(FakeFileHandle* playback);
// Writes the 32-byte header (the name padded with zero bytes).
void write_input_log_header(FakeFileHandle* record, const char* name);

void fatal_signal_handler(int signal_number);

// The game runner that zolt_main calls (play_game); tests may replace it.
extern int (*zolt_game_runner)(int game);
