/*
 * Finds the memory bytes behind a game value by taking a snapshot of a CPU's writable ranges and
 * then dropping, pass after pass, the bytes that do not behave as asked. The ranges are picked
 * from the CPU's write map into search_area_flags, and cheat_search_start allocates tables for
 * them and fills the first snapshot. Each cheat_search_continue compares live memory with a
 * snapshot and clears the flags of bytes that fail. One pass can be undone with
 * cheat_search_restore, and survivors can be listed or turned into cheats.
 */
#include "ui/cheat_search.h"

#include <cstdlib>
#include <cstring>

#include "cpuintrf.h"
#include "driver.h"
#include "drivers/neogeo_games.h"
#include "memory.h"
#include "strformat.h"
#include "ui/cheat.h"
#include "ui/ui.h"
#include "ui/ui_strings.h"

SearchSettings search;
uint8_t search_area_flags[SEARCH_AREA_MAX];
// The five tables run in parallel: slot i covers the same address range in each, and byte k of a
// block stands for address start + k. Slots are filled without gaps, so the first null data
// pointer ends a walk.
SearchTable search_tables[5];

namespace {

enum : int {
  STR_MATCHES_FOUND = 124,
  STR_NOT_INITIALIZED = 125,
  STR_ONE_MATCH = 131,
  STR_ALL_SAVED = 130,
};

// A null result makes for_each_range treat the CPU as having no ranges.
const MemoryWriteRange* write_map(int cpu) {
  if (cpu < 0 || cpu >= MAX_CPU || !Machine || !Machine->machine) return nullptr;
  return Machine->machine->cpu[cpu].memory_write;
}

// Calls f(range index, entry) for each range of the write map, at most 32.
template <typename F>
void for_each_range(int cpu, F f) {
  const MemoryWriteRange* w = write_map(cpu);
  int n = 0;
  for (; w && n < SEARCH_AREA_MAX; w++) {
    if (w->start == MEMPORT_MARKER) {
      if (w->end == 0) break;
      // A marker with a nonzero end is skipped without using up an index, so indexes count real
      // ranges only and match search_area_flags in both selection and allocation.
      continue;
    }
    f(n++, *w);
  }
}

bool neogeo_game() {
  // Only the direct parent is compared, so a game whose parent is itself a child of driver_neogeo
  // does not count.
  return Machine && Machine->game && Machine->game->parent == &driver_neogeo;
}

bool area_searched(int cpu, const MemoryWriteRange& w) {
  const uint32_t code = w.handler.code;
  switch (search.speed) {
    case 0: return code == STATIC_RAM || (cpu == 0 && neogeo_game() && code == STATIC_BANK1);
    case 1: return code == STATIC_RAM || (code >= STATIC_BANK1 && code <= STATIC_BANKMAX);
    case 2:
      if (code == STATIC_ROM || code == STATIC_NOP) return false;
      // Code 0 qualifies only when the entry has a base pointer.
      return code != 0 || w.base != nullptr;
    case 3: return code != STATIC_ROM && code != STATIC_NOP;
    default: return true;
  }
}

void free_all() {
  for (SearchTable& t : search_tables) cheat_search_table_free(t);
}

// Uses the CPU selected now, while the table addresses come from the CPU given at allocation, so
// changing search.cpu calls for a new cheat_search_start.
uint8_t read(uint32_t address) { return cpunum_read_byte(search.cpu, address); }

uint32_t area_length(const SearchEntry& e) { return e.end - e.start + 1; }

void copy_table(int from, int to) {
  for (int i = 0; i < SEARCH_TABLE_MAX && search_tables[from][i].data; i++)
    if (search_tables[to][i].data) std::memcpy(search_tables[to][i].data, search_tables[from][i].data, area_length(search_tables[from][i]));
}

bool lives_match(uint8_t v, bool shift) {
  const uint8_t value = static_cast<uint8_t>(search.value);
  // With value 3 this accepts 3 and 2, or just 3 when shift is set. The cast wraps, so value 0
  // also accepts 0xff.
  return v == value || (!shift && v == static_cast<uint8_t>(value - 1));
}

void report(int count) {
  if (count == 1) {
    // A sole survivor goes into the cheat list at once, which needs the flags and start values to
    // be filled in before this call.
    cheat_search_add_match(0);
    ui_show_message_timed(1, "%s", uistring_get(STR_ONE_MATCH));
  } else {
    ui_show_message_timed(1, "%s: %d", uistring_get(STR_MATCHES_FOUND), count);
  }
}

}  // namespace

void cheat_search_table_free(SearchTable& table) {
  for (SearchEntry& e : table) {
    std::free(e.data);
    // Clearing the entry resets the null pointer that ends table walks and makes a repeated call
    // harmless, since free accepts null.
    e = SearchEntry{};
  }
}

void cheat_search_init() {
  free_all();
  search = SearchSettings{};
  search.speed = 1;
}

void cheat_search_exit() { free_all(); }

void cheat_search_build_areas() { cheat_search_select_areas(0); }

int cheat_search_range_count(int cpu) {
  int n = 0;
  for_each_range(cpu, [&](int, const MemoryWriteRange&) { n++; });
  return n;
}

void cheat_search_select_areas(int cpu) {
  std::memset(search_area_flags, 1, sizeof search_area_flags);
  if (search.speed == 4) return;
  for_each_range(cpu, [&](int i, const MemoryWriteRange& w) { search_area_flags[i] = area_searched(cpu, w) ? 1 : 0; });
}

// Returns 1 on failure with all tables empty, 0 otherwise. Unless speed is 4,
// cheat_search_select_areas must have run for the same cpu, because the flags are indexed by that
// CPU's write map.
int cheat_search_alloc_tables(int cpu) {
  // After a failure the tables were already emptied below, so nothing is left to free.
  if (!search.alloc_failed) free_all();
  bool failed = false;
  auto take = [&](int slot, uint32_t start, uint32_t end) {
    // 64-bit arithmetic keeps the range 0 to 0xffffffff from giving a length of 0.
    uint64_t length = uint64_t{end} - start + 1;
    for (int t = 0; t < 5; t++) {
      uint8_t* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
      if (!block) {
        failed = true;
        return;
      }
      search_tables[t][slot] = {start, end, static_cast<uint8_t>(cpu + 129), block};
    }
  };
  if (search.speed == 4) {
    uint32_t bits = cpu >= 0 && cpu < cpu_gettotalcpu() ? cpunum_address_bits(cpu) : 0;
    // Shifting a 32-bit value by 32 is undefined, so that width has its own case; 16 bits give an
    // end of 0xffff.
    if (bits == 0 || bits > 32) failed = true;
    else take(0, 0, bits >= 32 ? 0xffffffffu : (1u << bits) - 1);
  } else {
    int slot = 0;
    for_each_range(cpu, [&](int i, const MemoryWriteRange& w) {
      if (failed || !search_area_flags[i] || slot >= SEARCH_TABLE_MAX || w.end < w.start) return;
      take(slot++, w.start, w.end);
    });
  }
  if (failed) {
    free_all();
    search.alloc_failed = 1;
    return 1;
  }
  search.alloc_failed = 0;
  return 0;
}

// Returns the match count for SEARCH_LIVES and -1 for other methods, which keep every byte as a
// candidate.
int cheat_search_start(int method, bool shift) {
  cheat_search_alloc_tables(search.cpu);
  int count = 0;
  for (int i = 0; i < SEARCH_TABLE_MAX && search_tables[SEARCH_FLAGS][i].data; i++) {
    const SearchEntry& e = search_tables[SEARCH_START_VALUES][i];
    for (uint32_t k = 0; k < area_length(e); k++) {
      uint8_t v = read(e.start + k);
      search_tables[SEARCH_START_VALUES][i].data[k] = v;
      search_tables[SEARCH_PREVIOUS][i].data[k] = v;
      // All bits are set because SEARCH_STATUS later narrows the flag bit by bit; the other
      // methods only test it for nonzero.
      uint8_t keep = 0xff;
      if (method == SEARCH_LIVES && !lives_match(v, shift)) keep = 0;
      search_tables[SEARCH_FLAGS][i].data[k] = keep;
      if (keep) count++;
    }
  }
  if (method == SEARCH_LIVES)
    report(count);
  else
    ui_show_message_timed(1, "%s", uistring_get(STR_ALL_SAVED));
  copy_table(SEARCH_PREVIOUS, SEARCH_SAVED_PREVIOUS);
  copy_table(SEARCH_FLAGS, SEARCH_SAVED_FLAGS);
  search.state = 1;
  return method == SEARCH_LIVES ? count : -1;
}

int cheat_search_continue(int method, bool shift) {
  // Saved before anything is changed, so cheat_search_restore can bring back the state from before
  // this pass.
  copy_table(SEARCH_PREVIOUS, SEARCH_SAVED_PREVIOUS);
  copy_table(SEARCH_FLAGS, SEARCH_SAVED_FLAGS);
  int count = 0;
  for (int i = 0; i < SEARCH_TABLE_MAX && search_tables[SEARCH_FLAGS][i].data; i++) {
    SearchEntry& f = search_tables[SEARCH_FLAGS][i];
    const uint8_t* prev = search_tables[SEARCH_PREVIOUS][i].data;
    const uint8_t* start = search_tables[SEARCH_START_VALUES][i].data;
    // A slot without the snapshot its method compares against is left unchanged and uncounted;
    // SEARCH_LIVES needs none.
    if ((method == SEARCH_SLOW && !start) || (method != SEARCH_LIVES && method != SEARCH_SLOW && !prev)) continue;
    for (uint32_t k = 0; k < area_length(f); k++) {
      if (!f.data[k]) continue;
      const int cur = read(f.start + k);
      bool keep = false;
      switch (method) {
        case SEARCH_LIVES: keep = lives_match(static_cast<uint8_t>(cur), shift); break;
        // The sum is not wrapped to a byte: previous 10 with delta -1 matches 9, but previous 0
        // with delta -1 matches nothing.
        case SEARCH_TIMERS: keep = int64_t{prev[k]} + search.delta == cur; break;
        case SEARCH_ENERGY: {
          const int p = prev[k];
          switch (search.energy) {
            case ENERGY_E: keep = cur == p; break;
            case ENERGY_L: keep = cur < p; break;
            case ENERGY_G: keep = cur > p; break;
            case ENERGY_LE: keep = cur <= p; break;
            case ENERGY_GE: keep = cur >= p; break;
            case ENERGY_NE: keep = cur != p; break;
            // Accepts an unchanged value or a drop of one, so previous 8 matches 8 and 7.
            default: keep = cur == p || cur + 1 == p; break;
          }
          break;
        }
        case SEARCH_STATUS: {
          const uint8_t changed = static_cast<uint8_t>(cur ^ prev[k]);
          // The flag is a mask of bits that have behaved as asked in every status pass. From flag
          // 0xff, previous 0x05 and current 0x04, status_mode leaves 0x01 and its absence leaves
          // 0xfe. The byte drops out when no bit remains.
          f.data[k] &= search.status_mode ? changed : static_cast<uint8_t>(~changed);
          keep = f.data[k] != 0;
          break;
        }
        // Compares with the values from cheat_search_start rather than those of the last pass.
        default: keep = search.slow_mode ? cur != start[k] : cur == start[k]; break;
      }
      if (method != SEARCH_STATUS && !keep) f.data[k] = 0;
      if (keep) count++;
    }
  }
  // Refreshed only after the comparisons, which need the old values, and for all bytes, not just
  // the candidates.
  for (int i = 0; i < SEARCH_TABLE_MAX && search_tables[SEARCH_PREVIOUS][i].data; i++) {
    SearchEntry& e = search_tables[SEARCH_PREVIOUS][i];
    for (uint32_t k = 0; k < area_length(e); k++) e.data[k] = read(e.start + k);
  }
  search.state = 3;
  report(count);
  return count;
}

void cheat_search_restore() {
  static const int texts[4] = {125, 126, 127, 128};
  const int state = search.state >= 0 && search.state <= 3 ? search.state : 0;
  ui_show_message_timed(1, "%s", uistring_get(texts[state]));
  // Only state 3, set by a finished cheat_search_continue, can be undone. Moving to state 2
  // afterwards blocks a second undo until another pass runs.
  if (state != 3) return;
  copy_table(SEARCH_SAVED_PREVIOUS, SEARCH_PREVIOUS);
  copy_table(SEARCH_SAVED_FLAGS, SEARCH_FLAGS);
  search.state = 2;
}

// Fills parallel arrays in table order and returns how many entries were written, at most max. Any
// of the arrays may be null; the others need room for max elements.
int cheat_search_candidates(uint32_t* addresses, uint8_t* start, uint8_t* previous, int max) {
  int n = 0;
  for (int i = 0; i < SEARCH_TABLE_MAX && search_tables[SEARCH_FLAGS][i].data && n < max; i++) {
    const SearchEntry& f = search_tables[SEARCH_FLAGS][i];
    for (uint32_t k = 0; k < area_length(f) && n < max; k++) {
      if (!f.data[k]) continue;
      if (addresses) addresses[n] = f.start + k;
      if (start) start[n] = search_tables[SEARCH_START_VALUES][i].data[k];
      if (previous) previous[n] = search_tables[SEARCH_PREVIOUS][i].data[k];
      n++;
    }
  }
  return n;
}

// Here n counts from zero in the order cheat_search_candidates lists them, so 2 picks the third
// survivor. An n past the last one adds nothing.
void cheat_search_add_match(int n) {
  if (n < 0) return;
  for (int i = 0; i < SEARCH_TABLE_MAX && search_tables[SEARCH_FLAGS][i].data; i++) {
    const SearchEntry& f = search_tables[SEARCH_FLAGS][i];
    for (uint32_t k = 0; k < area_length(f); k++) {
      if (!f.data[k]) continue;
      if (n-- == 0) {
        // The cheat gets the value recorded at the start of the search, not the one in memory now.
        cheat_add_from_search(f.start + k, search_tables[SEARCH_START_VALUES][i].data[k], search.cpu);
        return;
      }
    }
  }
}

void cheat_add_from_search(uint32_t address, uint8_t value, int cpu) {
  if (cheat_count >= CHEAT_MAX) return;
  const int index = cheat_count;
  if (!cheat_insert_new(index)) return;
  CheatEntry& c = cheat_table[index];
  // With four address digits, address 0x1234 on CPU 0 with value 5 gives "1234 (0) = 05".
  std::string name = string_printf("%.*X (%d) = %.2X", cheat_address_digits(cpu), address, cpu, value);
  c.name = static_cast<char*>(std::malloc(name.size() + 1));
  // If the allocation fails the cheat is still added, with a null name.
  if (c.name) std::memcpy(c.name, name.c_str(), name.size() + 1);
  SubCheat& s = c.subcheat[0];
  s.cpu = cpu;
  s.address = address;
  s.data = value;
  cheat_set_type(&s, 0, index, 1);
}
