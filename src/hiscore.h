// High-score tables kept between runs: "hiscore.dat" lists, per game, the
// memory ranges that hold its table and the bytes that show the game has
// built it; the ranges are put back once they show those bytes and saved to
// the game's ".hi" file at exit or reset.
#pragma once

#include <cstdint>

struct HiscoreEntry {
  int32_t cpu;
  uint32_t address;
  uint32_t length;  // bytes; entries of length 0 are not kept
  int32_t start_byte;
  int32_t end_byte;
};

void hiscore_read_description(const char* name);
void hiscore_arm();
void hiscore_check();
void hiscore_load_file();
void hiscore_save();
// 1 unless an input log is recorded or played back, or a cheat was used.
int highscores_allowed();

// The entries read for the game, and the loaded flag.
int hiscore_entry_count();
const HiscoreEntry* hiscore_entry(int index);
int hiscore_table_loaded();
