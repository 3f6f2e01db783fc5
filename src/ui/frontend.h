// Front-end commands: listings and help that run without a game.
#pragma once

// frontend_command's answer when a game is to be run.
inline constexpr int FRONTEND_GO_ON = 1234;

// Runs the listing, verification and help commands of the command line.
// Returns FRONTEND_GO_ON when a game is to be run, else the program's exit
// code.
int frontend_command(int argc, char** argv);

// 0 when the two names match: both cut to 8 characters, an empty name
// counting as "*", "*" making the remaining positions "?", "?" matching any
// one character, compared ignoring case.
int wildcard_name_compare(const char* pattern, const char* name);
