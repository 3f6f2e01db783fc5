/*
 * Loads the running game's cheats from text files into one growable table, applies the active ones
 * to the machine once per frame, and draws watched memory bytes on the screen. cheat_init fills
 * the table through cheat_load_files; from then on cheat_frame_update turns hot keys into
 * activations, steps the sub-cheats through apply and switches a cheat off once all its sub-cheats
 * are done. What a sub-cheat does hangs on its numeric type, from which cheat_set_type derives
 * flags, delay and prompt default, so a change of type must go through it, with the data byte
 * already stored.
 */
#include "ui/cheat.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common.h"
#include "cpuintrf.h"
#include "devices/eeprom.h"
#include "driver.h"
#include "fileio.h"
#include "input.h"
#include "inptport.h"
#include "log.h"
#include "memory.h"
#include "options.h"
#include "strformat.h"
#include "ui/cheat_search.h"
#include "ui/ui.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"

// Set by cheat_activate and left set when the cheat is switched off again; cheat_init clears it.
int cheat_used;
// A realloc'd array that owns the strings and sub-cheat arrays of its first cheat_count entries.
// An insertion may move it, so keep an index across one, not a pointer or reference.
CheatEntry* cheat_table;
int cheat_count;
// A slot whose bytes field is 0 is free; cheat_watch_find_free and the drawing loop both go by
// that.
WatchSlot watches[WATCH_MAX];
int cheats_enabled;
int watches_present;
int watches_displayed;

const char* const cheat_names[] = {"Infinite Lives",
                                   "Infinite Lives PL1",
                                   "Infinite Lives PL2",
                                   "Infinite Time",
                                   "Infinite Time PL1",
                                   "Infinite Time PL2",
                                   "Invincibility",
                                   "Invincibility PL1",
                                   "Invincibility PL2",
                                   "Infinite Energy",
                                   "Infinite Energy PL1",
                                   "Infinite Energy PL2",
                                   "Select next level",
                                   "Select current level",
                                   "Infinite Ammo",
                                   "Infinite Ammo PL1",
                                   "Infinite Ammo PL2",
                                   "Infinite Bombs",
                                   "Infinite Bombs PL1",
                                   "Infinite Bombs PL2",
                                   "Infinite Smart Bombs",
                                   "Infinite Smart Bombs PL1",
                                   "Infinite Smart Bombs PL2",
                                   "Select Score PL1",
                                   "Select Score PL2",
                                   "Drain all Energy Now! PL1",
                                   "Drain all Energy Now! PL2",
                                   "Watch me for good answer",
                                   "Infinite",
                                   "Always have",
                                   "Get",
                                   "Lose",
                                   "Finish this",
                                   "---> <ENTER> To Edit <---",
                                   ""};

namespace {

// UI strings of the cheat pages.
enum : int {
  STR_ON = 7,
  STR_OFF = 8,
  STR_CHEATS = 90,
  STR_WATCHPOINTS = 91,
  STR_WATCH = 108,
};

// The first cheat file of the "cheatfile" list: where new cheats go.
std::string first_cheat_file = "cheat.dat";

// The copy is released with free in free_cheat. It is null when memory runs out, which line_tail
// later treats as an empty text.
char* copy_text(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Clearing the entry after the frees leaves null pointers behind, so freeing the same entry again
// does nothing.
void free_cheat(CheatEntry& c) {
  std::free(c.name);
  std::free(c.comment);
  std::free(c.subcheat);
  c = CheatEntry{};
}

void free_table() {
  for (int i = 0; i < cheat_count; i++) free_cheat(cheat_table[i]);
  std::free(cheat_table);
  cheat_table = nullptr;
  cheat_count = 0;
}

bool valid_cpu(int cpu) { return cpu >= 0 && cpu < cpu_gettotalcpu(); }

// Turns the delays of the timed types from seconds into frames. The rate is cut to a whole number,
// and 60 stands in when no machine or no positive rate is known.
int game_fps() {
  const MachineDefinition* m = Machine ? Machine->machine : nullptr;
  return m && m->fps > 0 ? static_cast<int>(m->fps) : 60;
}

const char* game_name() { return Machine && Machine->game && Machine->game->name ? Machine->game->name : ""; }

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// These types ask the user for a value. The last digit picks the variant: 0 to 2 prompt in hex, 3
// to 5 in decimal digits, so 62 is hex and 63 is not.
bool prompt_type(int t) { return in(t, 60, 65) || in(t, 70, 75) || in(t, 80, 85) || in(t, 90, 95); }
bool prompt_hex(int t) { return prompt_type(t) && t % 10 <= 2; }
// The types whose write is done once on request. Types 15 to 17 and 60 to 65 also finish after one
// write but are not listed, as they first wait for the memory to change.
bool one_shot_type(int t) {
  return t == 1 || t == 21 || t == 41 || in(t, 70, 75) || t == 101 || t == 103 || t == 111 || t == 113 ||
         in(t, 120, 122);
}

// The lane of byte address a within the bus word of the CPU: a big-endian
// bus wider than 8 bits is held as host words (a ^ 1, a ^ 3).
bool lane_address(int cpu, uint32_t address, uint32_t* out) {
  // On a 16-bit big-endian bus address 0x1001 becomes 0x1000, and on a 32-bit one 0x1000 becomes
  // 0x1003. Little-endian buses keep the address as it is.
  uint32_t width = cpunum_databus_width(cpu);
  bool big = cpunum_endianess(cpu) == CPU_IS_BE;
  switch (width) {
    case 8: *out = address; return true;
    case 16: *out = big ? address ^ 1 : address; return true;
    case 32: *out = big ? address ^ 3 : address; return true;
    default:
      log_printf("poke_endian_fix: cpu %d databus width (%d) unsupported\n", cpu, static_cast<int>(width));
      return false;
  }
}

void log_out_of_range(SubCheat& s, const char* what) {
  // apply comes back every frame, so the flag keeps a bad address from filling the log.
  // cheat_set_type clears it, and a sub-cheat given a new type can report again.
  if (s.flags & SUBCHEAT_FLAG_LOGGED) return;
  s.flags |= SUBCHEAT_FLAG_LOGGED;
  log_printf("cheat: type %d, cpu %d, address %X is outside %s\n", s.type, s.cpu, s.address, what);
}

// A byte of a block of memory by hand: base, length and the sub-cheat's
// address; only inside the block.
uint8_t* block_byte(SubCheat& s, uint8_t* base, uint32_t length, uint32_t offset, const char* what) {
  // The offset is unsigned, so this one comparison covers both ends, and a length of 0 refuses
  // every offset.
  if (!base || offset >= length) {
    log_out_of_range(s, what);
    return nullptr;
  }
  return base + offset;
}

// The byte a direct-write type addresses, or none (logged once).
uint8_t* direct_byte(SubCheat& s) {
  const int t = s.type;
  if (in(t, 100, 103)) {
    // 100/101: the CPU's program region; 102/103: the region numbered like
    // the CPU. Bytes stand as the region holds them.
    if (s.cpu < 0 || s.cpu >= MAX_MEMORY_REGIONS) {
      log_out_of_range(s, "the memory regions");
      return nullptr;
    }
    int region = t <= 101 ? REGION_CPU1 + s.cpu : s.cpu;
    return block_byte(s, memory_region_base(region), memory_region_size(region), s.address, "the region");
  }
  if (!valid_cpu(s.cpu)) {
    log_out_of_range(s, "the CPUs");
    return nullptr;
  }
  uint32_t lane;
  if (!lane_address(s.cpu, s.address, &lane)) {
    s.flags |= SUBCHEAT_FLAG_LOGGED;
    return nullptr;
  }
  if (in(t, 110, 111))
    return block_byte(s, memory_region_base(REGION_CPU1 + s.cpu), memory_region_size(REGION_CPU1 + s.cpu), lane,
                      "the region");
  // 112/113: the block behind the write-map entry that covers the address.
  const MemoryWriteRange* map = Machine && Machine->machine ? Machine->machine->cpu[s.cpu].memory_write : nullptr;
  for (const MemoryWriteRange* w = map; w; w++) {
    // A start equal to MEMPORT_MARKER is no address range: with an end of 0 it closes the map,
    // with another end it is skipped.
    if (w->start == MEMPORT_MARKER) {
      if (w->end == 0) break;
      continue;  // a marker
    }
    // The first entry that covers the address decides, even when it has no memory behind it; later
    // overlapping entries are not tried.
    if (s.address < w->start || s.address > w->end) continue;
    // The entry holds the address of a pointer, so the block is looked up at each write and may be
    // allocated after the map was set up.
    uint8_t* base = w->base ? *w->base : nullptr;
    uint32_t start_lane = 0;
    // The lane is worked out from the offset within the entry, not from the full address: for an
    // entry starting at 0x8000, address 0x8010 gives offset 0x10, and 0x11 on a 16-bit big-endian
    // bus. The result needs no check because the same CPU's bus width was accepted above.
    lane_address(s.cpu, s.address - w->start, &start_lane);
    return block_byte(s, base, w->end - w->start + 1, start_lane, "the write map entry");
  }
  log_out_of_range(s, "the write map");
  return nullptr;
}

// With length left at 0 or a null base, block_byte refuses the access, so a game without an EEPROM
// gets one log line and no write.
uint8_t* eeprom_byte(SubCheat& s) {
  int length = 0;
  uint8_t* base = eeprom_memory_pointer(&length);
  return block_byte(s, base, static_cast<uint32_t>(length), s.address, "the EEPROM");
}

// A CPU number outside the machine reads as 0 without a log line; the write is what reports it.
uint8_t read_cpu(const SubCheat& s) { return valid_cpu(s.cpu) ? cpunum_read_byte(s.cpu, s.address) : 0; }
void write_cpu(SubCheat& s, uint8_t value) {
  if (valid_cpu(s.cpu))
    cpunum_write_byte(s.cpu, s.address, value);
  else
    log_out_of_range(s, "the CPUs");
}

// One sub-cheat's step for this frame.
void apply(SubCheat& s) {
  const int t = s.type;
  // The delay is counted before the type is looked at, so nothing is read or written meanwhile. A
  // frame_count of 60 skips exactly 60 calls, and the 61st acts.
  if (s.frame_count > 0) {
    s.frame_count--;
    return;
  }
  switch (t) {
    case 0: case 90: case 91: case 92: case 93: case 94: case 95:
      // Written again every frame and never marked done, which holds the byte at the value until
      // the cheat is switched off.
      write_cpu(s, s.data);
      break;
    case 1: case 70: case 71: case 72: case 73: case 74: case 75:
      write_cpu(s, s.data);
      s.flags |= SUBCHEAT_FLAG_DONE;
      break;
    case 2: case 3: case 4:
      write_cpu(s, s.data);
      // At 60 frames per second type 2 writes, skips 60 frames and writes again, so its period is
      // 61 frames.
      s.frame_count = s.frame_delay;
      break;
    case 5: case 6: case 7: case 15: case 16: case 17:
      // First stage: the byte differs from the wanted value, so the delay starts. Second stage,
      // after the delay: the value is written without another look. Types 5 to 7 then watch again,
      // while 15 to 17 finish.
      if (s.flags & SUBCHEAT_FLAG_WAITING) {
        write_cpu(s, s.data);
        s.flags &= ~SUBCHEAT_FLAG_WAITING;
        if (t >= 15) s.flags |= SUBCHEAT_FLAG_DONE;
      } else if (read_cpu(s) != s.data) {
        s.flags |= SUBCHEAT_FLAG_WAITING;
        s.frame_count = s.frame_delay;
      }
      break;
    case 8: case 9: case 10: case 11:
      // Works in pairs of frames: one remembers the byte, the next compares it, and the one after
      // takes a fresh sample.
      if (!(s.flags & SUBCHEAT_FLAG_WAITING)) {
        s.backup = read_cpu(s);
        s.flags |= SUBCHEAT_FLAG_WAITING;
      } else {
        // The byte may change only by t - 9 between the two frames: -1 for type 8, 0 for 9, +1 for
        // 10 and +2 for 11. With type 8 and a backup of 5, a 4 is left alone and anything else is
        // overwritten. The cast makes 0 - 1 compare as 0xFF.
        if (read_cpu(s) != static_cast<uint8_t>(s.backup + (t - 9))) write_cpu(s, s.data);
        s.flags &= ~SUBCHEAT_FLAG_WAITING;
      }
      break;
    case 20: case 21: case 22: case 23: case 24:
      // Sets the bits of data and keeps the rest: 0x12 with data 0x81 becomes 0x93.
      write_cpu(s, read_cpu(s) | s.data);
      if (t == 21) s.flags |= SUBCHEAT_FLAG_DONE;
      if (t >= 22) s.frame_count = s.frame_delay;
      break;
    case 40: case 41: case 42: case 43: case 44:
      // The counterpart clears them: 0x93 with data 0x81 becomes 0x12.
      write_cpu(s, read_cpu(s) & ~s.data);
      if (t == 41) s.flags |= SUBCHEAT_FLAG_DONE;
      if (t >= 42) s.frame_count = s.frame_delay;
      break;
    case 60: case 61: case 62: case 63: case 64: case 65:
      // The value seen on the first frame is the reference; the first later change triggers a
      // single write and ends the sub-cheat.
      if (!(s.flags & SUBCHEAT_FLAG_WAITING)) {
        s.backup = read_cpu(s);
        s.flags |= SUBCHEAT_FLAG_WAITING;
      } else if (read_cpu(s) != s.backup) {
        write_cpu(s, s.data);
        s.flags |= SUBCHEAT_FLAG_DONE;
      }
      break;
    case 80: case 81: case 82: case 83: case 84: case 85:
      // As above, but the reference stays and DONE is never set, so each frame on which the byte
      // differs from it brings another write.
      if (!(s.flags & SUBCHEAT_FLAG_WAITING)) {
        s.backup = read_cpu(s);
        s.flags |= SUBCHEAT_FLAG_WAITING;
      } else if (read_cpu(s) != s.backup) {
        write_cpu(s, s.data);
      }
      break;
    case 100: case 101: case 102: case 103: case 110: case 111: case 112: case 113:
      if (uint8_t* p = direct_byte(s)) *p = s.data;
      // The odd types write once and the even ones every frame. DONE is set even if no byte was
      // found, so a bad address is not retried.
      if (t & 1) s.flags |= SUBCHEAT_FLAG_DONE;
      break;
    case 120: case 121: case 122:
      if (uint8_t* p = eeprom_byte(s)) {
        if (t == 120) *p = s.data;
        else if (t == 121) *p |= s.data;
        else *p &= ~s.data;
      }
      s.flags |= SUBCHEAT_FLAG_DONE;
      break;
    default:  // watches (998), texts (999) and unknown types do nothing
      s.flags |= SUBCHEAT_FLAG_DONE;
      break;
  }
}

// The prompt default of types 60-95 is what a saved line's data field holds.
uint8_t saved_data(const SubCheat& s) { return prompt_type(s.type) ? s.prompt_default : s.data; }

void write_line(FakeFileHandle* f, const std::string& line) {
  osd_fwrite(f, line.data(), static_cast<int>(line.size()));
}

// The description and comment fields of a saved line.
std::string line_tail(const char* name, const char* comment) {
  std::string tail = name ? name : "";
  if (comment && comment[0]) tail += std::string(":") + comment;
  return tail + "\n";
}

// Parses a field of digits in the base up to the next ':'; false when it
// holds no digit or another character.
bool number_field(const char*& p, int base, bool allow_sign, int64_t* out) {
  bool negative = false;
  if (allow_sign && (*p == '-' || *p == '+')) negative = *p++ == '-';
  uint64_t value = 0;
  int digits = 0;
  for (;; p++) {
    int d;
    char c = *p;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // Digits past this bound are still consumed but no longer added, which keeps value below 2^45
    // however long the field is.
    if (value < (uint64_t{1} << 40)) value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    digits++;
  }
  if (!digits || *p != ':') return false;
  p++;
  *out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  return true;
}

void set_cheat_flags_from_first(CheatEntry& c) {
  // ACTIVE and KEY_HELD are run-time state and survive; everything else is rebuilt from the first
  // sub-cheat, whose type stands for the whole cheat.
  c.flags &= CHEAT_FLAG_ACTIVE | CHEAT_FLAG_KEY_HELD;
  const int t = c.subcheat[0].type;
  if (t == 998) c.flags |= CHEAT_FLAG_WATCH;
  if (t == 999) c.flags |= CHEAT_FLAG_COMMENT;
  if (prompt_type(t)) c.flags |= prompt_hex(t) ? CHEAT_FLAG_PROMPT_HEX : CHEAT_FLAG_PROMPT_DIGITS;
  if (one_shot_type(t)) c.flags |= CHEAT_FLAG_ONE_SHOT;
  if (t == 81 || t == 84 || t == 91 || t == 94) c.flags |= CHEAT_FLAG_SHOW_PLUS_ONE;
}

// Makes room for one more entry without raising cheat_count. When realloc fails the old table
// stays valid and in use.
bool grow_table() {
  if (cheat_count >= CHEAT_MAX) return false;
  auto* grown = static_cast<CheatEntry*>(std::realloc(cheat_table, sizeof(CheatEntry) * (cheat_count + 1)));
  if (!grown) return false;
  cheat_table = grown;
  return true;
}

}  // namespace

int cheat_address_digits(int cpu) {
  uint32_t bits = valid_cpu(cpu) ? cpunum_address_bits(cpu) : 32;
  if (bits == 0) bits = 32;
  // Rounds up to whole hex digits: 16 bits give 4, 17 bits give 5 and 24 bits give 6. An unknown
  // CPU counts as 32 bits, hence 8 digits.
  return static_cast<int>((bits - 1) / 4 + 1);
}

void cheat_set_type(SubCheat* s, int type, int cheat, int from_file) {
  s->type = type;
  // Progress is kept across a change of type; cheat_activate is what resets it.
  s->flags &= SUBCHEAT_FLAG_DONE | SUBCHEAT_FLAG_WAITING;
  if (in(type, 20, 24) || in(type, 40, 44)) s->flags |= SUBCHEAT_FLAG_BIT_OP;
  if (in(type, 0, 17) || prompt_type(type)) s->flags |= SUBCHEAT_FLAG_CPU_MEMORY;
  if (in(type, 100, 122)) s->flags |= SUBCHEAT_FLAG_REGION;
  if (prompt_type(type)) s->flags |= SUBCHEAT_FLAG_PROMPT;
  if (type == 998) s->flags |= SUBCHEAT_FLAG_WATCH;
  // Within each prompt group the types ending in 2 and 5 get option 1, since 2 % 3 and 5 % 3 are
  // both 2.
  s->option = (prompt_type(type) && type % 10 % 3 == 2) ? 1 : 0;
  // Takes the data byte as it stands now, so the caller must store data before this call.
  s->prompt_default = prompt_type(type) ? s->data : 255;
  if (type == 2 || type == 5 || type == 15 || type == 22 || type == 42)
    s->frame_delay = game_fps();
  else if (type == 3 || type == 6 || type == 16 || type == 23 || type == 43)
    s->frame_delay = game_fps() * 2;
  else if (type == 4 || type == 7 || type == 17 || type == 24 || type == 44)
    s->frame_delay = game_fps() * 5;
  else
    s->frame_delay = 0;
  if (type == 998 && from_file) s->data = 0;
  if (type == 999) s->address = 0, s->data = 0;
  // Matches only when s is the first sub-cheat, the one the flags of the whole cheat come from.
  if (cheat >= 0 && cheat < cheat_count && cheat_table[cheat].subcheat == s) set_cheat_flags_from_first(cheat_table[cheat]);
}

bool cheat_insert_new(int index) {
  if (index < 0 || index > cheat_count || !grow_table()) return false;
  // Allocated before the entries are shifted, so a failure leaves the table as it was.
  auto* sub = static_cast<SubCheat*>(std::calloc(1, sizeof(SubCheat)));
  if (!sub) return false;
  std::memmove(&cheat_table[index + 1], &cheat_table[index], sizeof(CheatEntry) * (cheat_count - index));
  CheatEntry& c = cheat_table[index];
  // The old bytes here are a duplicate of the entry just moved up, which now owns the pointers.
  // They are overwritten and must not be freed.
  c = CheatEntry{};
  c.subcheat = sub;
  c.activation_key = CHEAT_NO_KEY;
  cheat_count++;
  cheat_set_type(&c.subcheat[0], 0, index, 0);
  return true;
}

// Later cheats move down by one, so indexes above this one change. The array is not shrunk; the
// next insertion sizes it from cheat_count.
void cheat_delete(int index) {
  if (index < 0 || index >= cheat_count) return;
  free_cheat(cheat_table[index]);
  std::memmove(&cheat_table[index], &cheat_table[index + 1], sizeof(CheatEntry) * (cheat_count - index - 1));
  cheat_count--;
}

bool subcheat_insert_new(int cheat, int index) {
  if (cheat < 0 || cheat >= cheat_count) return false;
  CheatEntry& c = cheat_table[cheat];
  // last_sub is the index of the last sub-cheat, not a count, so a cheat with last_sub 0 has one
  // and a new one makes n + 1.
  int n = c.last_sub + 1;
  if (n >= SUBCHEAT_MAX || index < 0 || index > n) return false;
  auto* grown = static_cast<SubCheat*>(std::realloc(c.subcheat, sizeof(SubCheat) * (n + 1)));
  if (!grown) return false;
  c.subcheat = grown;
  std::memmove(&c.subcheat[index + 1], &c.subcheat[index], sizeof(SubCheat) * (n - index));
  c.subcheat[index] = SubCheat{};
  c.last_sub = n;
  cheat_set_type(&c.subcheat[index], 0, cheat, 0);
  if (index == 0) set_cheat_flags_from_first(c);
  return true;
}

void subcheat_delete(int cheat, int index) {
  if (cheat < 0 || cheat >= cheat_count) return;
  CheatEntry& c = cheat_table[cheat];
  // A cheat keeps at least one sub-cheat, because other code reads subcheat[0] without asking.
  if (c.last_sub == 0 || index < 0 || index > c.last_sub) return;
  std::memmove(&c.subcheat[index], &c.subcheat[index + 1], sizeof(SubCheat) * (c.last_sub - index));
  c.last_sub--;
  // Deleting index 0 puts another sub-cheat first, so the cheat's flags have to be derived anew.
  set_cheat_flags_from_first(c);
}

void cheat_activate(int cheat) {
  if (cheat < 0 || cheat >= cheat_count) return;
  CheatEntry& c = cheat_table[cheat];
  // Starts every sub-cheat afresh; without this a finished one-shot would keep DONE and do nothing
  // the second time.
  for (int i = 0; i <= c.last_sub; i++) {
    SubCheat& s = c.subcheat[i];
    s.flags &= ~(SUBCHEAT_FLAG_DONE | SUBCHEAT_FLAG_WAITING);
    s.frame_count = 0;
  }
  c.flags |= CHEAT_FLAG_ACTIVE;
  cheat_used = 1;
}

// Stops further writes but restores nothing: bytes already changed keep their values.
void cheat_deactivate(int cheat) {
  if (cheat < 0 || cheat >= cheat_count) return;
  cheat_table[cheat].flags &= ~CHEAT_FLAG_ACTIVE;
}

// With append 0 the table is emptied even when the name is empty or the file does not open. A line
// reads game:cpu:address:data:type:description:comment, with address and data in hex and the
// comment optional.
void cheat_load_file(int append, const char* name) {
  if (!append) free_table();
  if (!name || !name[0]) return;
  FakeFileHandle* f = osd_fopen(nullptr, name, FILETYPE_CHEAT, 0);
  if (!f) return;
  const char* game = game_name();
  const size_t game_length = std::strlen(game);
  int file_cheat = -1;  // the cheat that continuation lines extend
  static char line[CHEAT_LINE_MAX + 1];
  while (cheat_count < CHEAT_MAX && osd_fgets(line, sizeof line, f)) {
    if (line[0] == ';') continue;
    // The ':' right after the name is needed as well, or a game called abc would also take the
    // lines of abcd.
    if (!game_length || std::strncmp(line, game, game_length) != 0 || line[game_length] != ':') continue;
    const char* p = line + game_length + 1;
    int64_t cpu, address, data, type;
    if (!number_field(p, 10, true, &cpu) || !number_field(p, 16, false, &address) ||
        !number_field(p, 16, false, &data) || !number_field(p, 10, true, &type))
      continue;
    // Bounds the values before they are narrowed to int below.
    if (cpu < 0 || cpu > 0x7fff || type < -1000000 || type > 1000000) continue;
    // Types 500 to 699 add a sub-cheat to the cheat before them, with 500 added to the real type:
    // 500 means type 0 and 620 means type 120.
    const bool continuation = type >= 500 && type <= 699;
    if (continuation) type -= 500;
    if (!valid_cpu(static_cast<int>(cpu)) && type != 100 && type != 101) continue;
    // The description runs to the next ':', the comment to the line's end.
    std::string rest = p;
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
    std::string description = rest, comment;
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
      description = rest.substr(0, colon);
      comment = rest.substr(colon + 1);
    }

    SubCheat* s;
    int index;
    if (continuation && file_cheat >= 0) {
      index = file_cheat;
      CheatEntry& c = cheat_table[index];
      if (c.last_sub + 1 >= SUBCHEAT_MAX) continue;
      if (!subcheat_insert_new(index, c.last_sub + 1)) continue;
      // The insertion may move the sub-cheat array but not cheat_table, so c is still valid, and
      // last_sub already names the new element.
      s = &c.subcheat[c.last_sub];
    } else {
      if (continuation) continue;  // nothing before it to extend
      index = cheat_count;
      if (!cheat_insert_new(index)) break;
      CheatEntry& c = cheat_table[index];
      c.name = copy_text(description.c_str());
      c.comment = comment.empty() ? nullptr : copy_text(comment.c_str());
      file_cheat = index;
      s = &c.subcheat[0];
    }
    const int cpu_number = static_cast<int>(cpu);
    s->cpu = cpu_number;
    // Cuts the address to the width of the CPU's bus; for a number that is no CPU it is a plain
    // offset and keeps all 32 bits.
    s->address = static_cast<uint32_t>(address) & (valid_cpu(cpu_number) ? cpunum_address_mask(cpu_number) : ~0u);
    s->data = static_cast<uint8_t>(data);
    cheat_set_type(s, static_cast<int>(type), index, 1);
  }
  osd_fclose(f);
}

void cheat_load_files() {
  std::string list = cheatfile && cheatfile[0] ? cheatfile : "cheat.dat";
  first_cheat_file.clear();
  size_t start = 0;
  for (;;) {
    size_t end = list.find(';', start);
    std::string name = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Empty names in the list are passed over, so ";a.dat;b.dat" loads both files and makes a.dat
    // the one that new cheats are saved to.
    if (first_cheat_file.empty()) first_cheat_file = name;
    if (!name.empty()) cheat_load_file(1, name.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (first_cheat_file.empty()) first_cheat_file = "cheat.dat";
}

void cheat_reload_files() {
  free_table();
  cheat_load_files();
}

void cheat_save_to_file(int cheat) {
  if (cheat < 0 || cheat >= cheat_count) return;
  FakeFileHandle* f = osd_fopen(nullptr, first_cheat_file.c_str(), FILETYPE_CHEAT, 1);
  if (!f) return;
  const CheatEntry& c = cheat_table[cheat];
  const std::string tail = line_tail(c.name, c.comment);
  // Each sub-cheat becomes a line of its own with the same description. From the second on 500 is
  // added to the type, so that cheat_load_file joins them again: types 0, 1 are saved as 000, 501.
  for (int i = 0; i <= c.last_sub; i++) {
    const SubCheat& s = c.subcheat[i];
    write_line(f, string_printf("%s:%d:%.*X:%02X:%03d:", game_name(), s.cpu, cheat_address_digits(s.cpu),
                                s.address, saved_data(s), i == 0 ? s.type : s.type + 500) +
                      tail);
  }
  osd_fclose(f);
}

void cheat_init() {
  free_table();
  cheat_search_init();
  for (int i = 0; i < WATCH_MAX; i++) {
    watches[i] = WatchSlot{};
    // Stacks the slots down the left edge, one text line each; cheat_watch_add leaves the position
    // alone, so a reused slot keeps its place.
    watches[i].y = static_cast<uint16_t>(i * (Machine ? Machine->ui_font_height : 0));
  }
  watches_present = 0;
  watches_displayed = 1;
  cheats_enabled = 1;
  cheat_used = 0;
  cheat_load_files();
  cheat_search_build_areas();
}

void cheat_exit() {
  free_table();
  cheat_search_exit();
}

void cheat_frame_update(Bitmap* bitmap) {
  // Watches are drawn before the check of cheats_enabled and stay visible while cheats are off.
  cheat_display_watches(bitmap);

  if (cheats_enabled) {
    for (int i = 0; i < cheat_count; i++) {
      CheatEntry& c = cheat_table[i];
      // A cheat that needs a value from the user, or is only a text, cannot be started by a key.
      if (c.activation_key == CHEAT_NO_KEY ||
          (c.flags & (CHEAT_FLAG_PROMPT_HEX | CHEAT_FLAG_PROMPT_DIGITS | CHEAT_FLAG_COMMENT)))
        continue;
      const bool down = code_is_down(static_cast<InputCode>(c.activation_key)) != 0;
      // Acts on the press alone: KEY_HELD remembers the last frame, or a held key would toggle the
      // cheat every frame.
      if (down && !(c.flags & CHEAT_FLAG_KEY_HELD)) {
        if (c.flags & CHEAT_FLAG_ACTIVE)
          cheat_deactivate(i);
        else
          cheat_activate(i);
      }
      if (down)
        c.flags |= CHEAT_FLAG_KEY_HELD;
      else
        c.flags &= ~CHEAT_FLAG_KEY_HELD;
    }

    for (int i = 0; i < cheat_count; i++) {
      CheatEntry& c = cheat_table[i];
      if (!(c.flags & CHEAT_FLAG_ACTIVE)) continue;
      bool all_done = true;
      for (int k = 0; k <= c.last_sub; k++) {
        SubCheat& s = c.subcheat[k];
        if (!(s.flags & SUBCHEAT_FLAG_DONE)) apply(s);
        if (!(s.flags & SUBCHEAT_FLAG_DONE)) all_done = false;
      }
      // A cheat made of types 1 and 0 stays active because type 0 is never done; with type 1 alone
      // it goes off after its single write.
      if (all_done) cheat_deactivate(i);
    }
  }

  if (input_ui_key_pressed(IPT_UI_TOGGLE_CHEAT)) {
    if (code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT)) {
      watches_displayed ^= 1;
      ui_show_message_timed(1, "%s %s", uistring_get(STR_WATCHPOINTS),
                            uistring_get(watches_displayed ? STR_ON : STR_OFF));
    } else {
      // Pauses the work without touching the ACTIVE flags, so the same cheats resume later. It
      // comes after the loops above and takes effect on the next frame.
      cheats_enabled ^= 1;
      ui_show_message_timed(1, "%s %s", uistring_get(STR_CHEATS),
                            uistring_get(cheats_enabled ? STR_ON : STR_OFF));
    }
  }
}

// ---------------------------------------------------------------------------
// Watches.

int cheat_watch_find_free() {
  for (int i = 0; i < WATCH_MAX; i++)
    if (watches[i].bytes == 0) return i;
  return -1;
}

bool cheat_watch_add(int cpu, uint32_t address) {
  int i = cheat_watch_find_free();
  if (i < 0) return false;
  WatchSlot& w = watches[i];
  w.cpu = static_cast<int16_t>(cpu);
  w.address = valid_cpu(cpu) ? address & cpunum_address_mask(cpu) : address;
  w.bytes = 1;
  w.display_type = 0;
  w.label_type = 0;
  w.label[0] = 0;
  watches_present = 1;
  return true;
}

void cheat_watch_add_from_cheat(int cheat) {
  if (cheat < 0 || cheat >= cheat_count) return;
  const CheatEntry& c = cheat_table[cheat];
  for (int i = 0; i <= c.last_sub; i++) {
    const SubCheat& s = c.subcheat[i];
    // Region and EEPROM types are left out because a watch reads through the CPU's address space.
    // Once the slots are full the remaining addresses are dropped silently.
    if (s.flags & (SUBCHEAT_FLAG_BIT_OP | SUBCHEAT_FLAG_CPU_MEMORY)) cheat_watch_add(s.cpu, s.address);
  }
}

void cheat_watch_text(int slot, char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = 0;
  if (slot < 0 || slot >= WATCH_MAX) return;
  const WatchSlot& w = watches[slot];
  std::string text;
  // At most 16 bytes are shown, whatever the slot asks for.
  const int bytes = w.bytes > 16 ? 16 : w.bytes;
  for (int b = 0; b < bytes; b++) {
    uint8_t v = valid_cpu(w.cpu) ? cpunum_read_byte(w.cpu, w.address + static_cast<uint32_t>(b)) : 0;
    if (b) text += ' ';
    // The byte 0x0A appears as 010 in type 1, 00001010 in type 2 and 0A otherwise.
    switch (w.display_type) {
      case 1: text += string_printf("%.3d", v); break;
      case 2:
        for (int bit = 7; bit >= 0; bit--) text += (v >> bit & 1) ? '1' : '0';
        break;
      default: text += string_printf("%.2X", v); break;
    }
  }
  if (w.label_type == 1)
    text += string_printf(" (%.*X)", cheat_address_digits(w.cpu), w.address);
  else if (w.label_type == 2)
    text += string_printf(" (%.254s)", w.label);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
}

void cheat_display_watches(Bitmap* bitmap) {
  if (!watches_present || !watches_displayed) return;
  // The longest text fits: 16 binary bytes with spaces take 143 characters and a label of 254 with
  // its brackets 257, 400 in all.
  char text[512];
  for (int i = 0; i < WATCH_MAX; i++) {
    if (!watches[i].bytes) continue;
    cheat_watch_text(i, text, sizeof text);
    if (bitmap) ui_draw_text(bitmap, text, watches[i].x, watches[i].y);
  }
}

namespace {
std::string watch_description(const WatchSlot& w) {
  return string_printf("%s - %.*X (%d)", uistring_get(STR_WATCH), cheat_address_digits(w.cpu), w.address,
                       w.cpu);
}
}  // namespace

// Appends an inactive type 0 cheat that holds the watch's first byte at the value it has right
// now; further bytes of the watch are not taken over.
void cheat_add_from_watch(int slot) {
  if (slot < 0 || slot >= WATCH_MAX || cheat_count >= CHEAT_MAX) return;
  const WatchSlot& w = watches[slot];
  uint8_t value = valid_cpu(w.cpu) ? cpunum_read_byte(w.cpu, w.address) : 0;
  int index = cheat_count;
  if (!cheat_insert_new(index)) return;
  CheatEntry& c = cheat_table[index];
  c.name = copy_text(watch_description(w).c_str());
  SubCheat& s = c.subcheat[0];
  s.cpu = w.cpu;
  s.address = w.address;
  s.data = value;
  cheat_set_type(&s, 0, index, 1);
}

void cheat_save_watch(int slot) {
  if (slot < 0 || slot >= WATCH_MAX) return;
  FakeFileHandle* f = osd_fopen(nullptr, first_cheat_file.c_str(), FILETYPE_CHEAT, 1);
  if (!f) return;
  const WatchSlot& w = watches[slot];
  // Type 998 makes cheat_load_file read the line back as a watch entry, for which the data field
  // is always 0.
  write_line(f, string_printf("%s:%d:%.*X:%02X:%03d:%s\n", game_name(), w.cpu, cheat_address_digits(w.cpu),
                              w.address, 0, 998, watch_description(w).c_str()));
  osd_fclose(f);
}
