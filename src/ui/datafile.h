// History and information data files: per-game texts that users supply,
// found through an index of the "$info" lines built on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FakeFileHandle;
struct GameDefinition;

struct DataFileIndexEntry {
  uint32_t offset;  // of the game's name within its "$info" line
  const GameDefinition* game;
};

// An index holds at most this many entries.
constexpr int DATAFILE_MAX_ENTRIES = 2999;
// Symbols longer than this are cut (the rest of the run is skipped).
constexpr size_t DATAFILE_TOKEN_SIZE = 256;

enum DataFileToken : int {
  DATAFILE_TOKEN_EOF = -1,
  DATAFILE_TOKEN_COMMA = 0,
  DATAFILE_TOKEN_EQUALS = 1,
  DATAFILE_TOKEN_SYMBOL = 2,
  DATAFILE_TOKEN_LINEEND = 3,
};

// One token of an open plain file: its text (at most DATAFILE_TOKEN_SIZE - 1
// characters and a zero) and the offset of its first character.
int datafile_get_token(FakeFileHandle* file, char text[DATAFILE_TOKEN_SIZE], uint32_t* offset);
// Scans the file from its start; the number of entries.
int datafile_build_index(FakeFileHandle* file, std::vector<DataFileIndexEntry>* index);
// Copies the game's text after the tag into buffer (length bytes with the
// zero), reflowed; 0 when found, 1 when not.
int datafile_load_text(FakeFileHandle* file, const GameDefinition* game, char* buffer, int length,
                       const std::vector<DataFileIndexEntry>& index, const char* tag);
// buffer := the game's (or its nearest parent's) history text followed by
// its information text; 0 when either file gave text, else 1.
int datafile_load_game_text(const GameDefinition* game, char* buffer, int length);
// Forgets the indexes built so far (the next request builds them again).
void datafile_forget_indexes();
