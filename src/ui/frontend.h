// Front-end commands: listings, ROM verification, ROM identification and the
// help text, all of which run without a game.
#pragma once

#include <cstdint>

#include "log.h"  // ZOLT_PRINTF

struct GameDefinition;

// frontend_command's answer when a game is to be run.
inline constexpr int FRONTEND_GO_ON = 1234;

// Runs the listing, verification, identification and help commands of the
// command line. Returns FRONTEND_GO_ON when a game is to be run, else the
// program's exit code: 0 done, 1 a game or set not supported or not found,
// 2 at least one bad set.
int frontend_command(int argc, char** argv);

// 0 when the two names match: both cut to 8 characters, an empty name
// counting as "*", "*" making the remaining positions "?", "?" matching any
// one character, compared ignoring case.
int wildcard_name_compare(const char* pattern, const char* name);

// Sort comparators of two game-list entries (const GameDefinition* const*):
// the descriptions, resp. the short names, compared case-sensitively.
int compare_by_description(const void* a, const void* b);
int compare_by_name(const void* a, const void* b);

// A printer that prints nothing: the audit's detail lines silenced.
int silent_printf(const char* format, ...) ZOLT_PRINTF(1, 2);

// Identification of loose ROM files against every ROM of the game list.
// The state gains 1 when a file matched and 2 when one did not; in quiet
// mode nothing is printed per file.
void romident_reset(bool quiet);
int romident_state();
// A path: a directory is walked (its entries, in byte-wise name order,
// without descending further) when `descend` is set, a ".zip" file is read
// through its directory, any other file is read and its CRC-32 computed.
void romident_path(const char* path, bool descend);
void romident_directory(const char* path);
void romident_zip(const char* path);
void romident_file(const char* path);
void romident_match(const char* name, uint32_t crc, uint64_t length);
