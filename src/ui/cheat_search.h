// The cheat engine's memory search: snapshots of a CPU's memory narrowed
// step by step to the addresses that hold a game value.
#pragma once

#include <cstdint>

struct Bitmap;

enum : int {
  SEARCH_AREA_MAX = 32,   // area flags: ranges of the write map beyond them are not searched
  SEARCH_TABLE_MAX = 64,
  SEARCH_RESULTS_MAX = 500,
};

enum SearchMethod : int {
  SEARCH_LIVES = 0,
  SEARCH_TIMERS,
  SEARCH_ENERGY,
  SEARCH_STATUS,
  SEARCH_SLOW,
};

enum SearchEnergy : int { ENERGY_E, ENERGY_L, ENERGY_G, ENERGY_LE, ENERGY_GE, ENERGY_NE, ENERGY_FE };

struct SearchEntry {
  uint32_t start, end;
  uint8_t region;  // CPU number + 129
  uint8_t* data;   // end - start + 1 bytes; none ends the table
};
using SearchTable = SearchEntry[SEARCH_TABLE_MAX];

enum : int { SEARCH_START_VALUES, SEARCH_PREVIOUS, SEARCH_FLAGS, SEARCH_SAVED_PREVIOUS, SEARCH_SAVED_FLAGS };

struct SearchSettings {
  int cpu;
  int value;        // 0-255
  int delta;
  int energy;       // SearchEnergy
  int status_mode;  // 0 "E", 1 "NE"
  int slow_mode;    // 0 "E", 1 "NE"
  int speed;        // 0 "Fast" ... 4 "All Memory"
  int state;        // 0 not started, 1 started, 2 restored, 3 continued
  int alloc_failed;
};

extern SearchSettings search;
extern uint8_t search_area_flags[SEARCH_AREA_MAX];
extern SearchTable search_tables[5];

// cheat_init / cheat_exit: tables freed, state 0, CPU 0.
void cheat_search_init();
void cheat_search_exit();
// The areas for CPU 0 (cheat_init's last step).
void cheat_search_build_areas();

void cheat_search_select_areas(int cpu);
int cheat_search_alloc_tables(int cpu);  // 0 success, 1 failure
void cheat_search_table_free(SearchTable& table);
// The ranges of the CPU's write map (markers skipped), at most 32.
int cheat_search_range_count(int cpu);
// Start and continue steps; shift: exact matches only (Lives). The number
// of candidates left (the start step of a method other than Lives: -1).
int cheat_search_start(int method, bool shift);
int cheat_search_continue(int method, bool shift);
void cheat_search_restore();
void cheat_search_add_match(int n);
void cheat_add_from_search(uint32_t address, uint8_t value, int cpu);
// The remaining candidates in table order (at most max): addresses, start
// and previous values.
int cheat_search_candidates(uint32_t* addresses, uint8_t* start, uint8_t* previous, int max);
