// ROM tables and ROM loading: a game's RomModule table is walked region by
// region; each region is allocated, erased, filled from ROM files found in
// the game's set or a parent's, checked, post-processed and reported.
#pragma once

#include <cstdint>
#include <string>

#include "common.h"

struct FakeFileHandle;
struct GameDefinition;

// One entry of a ROM table. `name` is a ROM file's name, or one of the
// entry kinds below (rom_entry_kind tells which).
struct RomModule {
  const char* name;
  uint32_t offset;
  uint32_t length;  // length word
  uint32_t crc;     // expected CRC-32; region number of a header, fill byte, copy source offset
};

enum : int {
  ROMENTRYTYPE_ROM = 0,
  ROMENTRYTYPE_REGION = 1,
  ROMENTRYTYPE_END = 2,
  ROMENTRYTYPE_RELOAD = 3,
  ROMENTRYTYPE_CONTINUE = 4,
  ROMENTRYTYPE_FILL = 5,
  ROMENTRYTYPE_COPY = 6,
  ROMENTRYTYPE_COUNT = 7,
};

// Entry kinds are the addresses of the bytes of this array.
extern const char rom_entry_kinds[ROMENTRYTYPE_COUNT];

// Fields of the length word.
enum : uint32_t {
  ROM_LENGTHMASK = 0x000007ff,
  ROM_LENGTH_ZERO = 0x000007ff,
  ROM_OPTIONALMASK = 0x00000800,
  ROM_GROUPMASK = 0x0000f000,
  ROM_SKIPMASK = 0x000f0000,
  ROM_REVERSEMASK = 0x00100000,
  ROM_BITWIDTHMASK = 0x00e00000,
  ROM_BITSHIFTMASK = 0x07000000,
  ROM_INHERITFLAGSMASK = 0x08000000,
  ROM_INHERITEDFLAGS = ROM_GROUPMASK | ROM_SKIPMASK | ROM_REVERSEMASK | ROM_BITWIDTHMASK | ROM_BITSHIFTMASK,
  ROM_OPTIONAL = 0x00000800,
  ROM_REVERSE = 0x00100000,
  ROM_INHERITFLAGS = 0x08000000,
  ROM_NIBBLE = 4u << 21,
  ROM_FULLBYTE = 0,
  ROM_NOSHIFT = 0,
};
constexpr uint32_t ROM_GROUPSIZE(uint32_t n) { return ((n - 1) & 15) << 12; }
constexpr uint32_t ROM_GROUPBYTE = ROM_GROUPSIZE(1);
constexpr uint32_t ROM_GROUPWORD = ROM_GROUPSIZE(2);
constexpr uint32_t ROM_GROUPDWORD = ROM_GROUPSIZE(4);
constexpr uint32_t ROM_SKIP(uint32_t n) { return (n & 15) << 16; }
constexpr uint32_t ROM_BITWIDTH(uint32_t n) { return (n & 7) << 21; }
constexpr uint32_t ROM_BITSHIFT(uint32_t n) { return (n & 7) << 24; }

// Decoding of the length word and the region header.
constexpr uint32_t rom_decode_length(uint32_t word) {
  return (word & ROM_LENGTHMASK) == ROM_LENGTH_ZERO ? 0 : (word & 0xff) << (4 * ((word >> 8) & 7));
}
// Encodes a byte count as mantissa << (4 x exponent); a count that has no
// such form becomes length 0, which the loader reports as invalid.
constexpr uint32_t rom_encode_length(uint32_t length) {
  if (length == 0) return ROM_LENGTH_ZERO;
  for (uint32_t e = 0; e < 8; e++) {
    uint32_t shift = 4 * e;
    uint32_t m = length >> shift;
    if (m <= 0xff && (m << shift) == length) return e << 8 | m;
  }
  return ROM_LENGTH_ZERO;
}
inline int rom_entry_kind(const RomModule* e) {
  auto p = reinterpret_cast<uintptr_t>(e->name);
  auto base = reinterpret_cast<uintptr_t>(rom_entry_kinds);
  return p >= base && p < base + ROMENTRYTYPE_COUNT ? static_cast<int>(p - base) : ROMENTRYTYPE_ROM;
}
inline bool romentry_is_region(const RomModule* e) { return rom_entry_kind(e) == ROMENTRYTYPE_REGION; }
inline bool romentry_is_end(const RomModule* e) { return rom_entry_kind(e) == ROMENTRYTYPE_END; }
inline bool romentry_is_regionend(const RomModule* e) { return romentry_is_region(e) || romentry_is_end(e); }
inline bool romentry_is_file(const RomModule* e) { return rom_entry_kind(e) == ROMENTRYTYPE_ROM; }
inline const char* rom_file_name(const RomModule* e) { return romentry_is_file(e) ? e->name : ""; }
inline uint32_t rom_file_length(const RomModule* e) { return rom_decode_length(e->length); }
inline uint32_t rom_file_offset(const RomModule* e) { return e->offset; }
inline uint32_t rom_file_crc(const RomModule* e) { return e->crc; }
inline bool rom_file_optional(const RomModule* e) { return (e->length & ROM_OPTIONALMASK) != 0; }
inline uint32_t rom_region_length(const RomModule* e) { return e->length; }
inline int rom_region_number(const RomModule* e) { return static_cast<int>(e->crc); }
inline uint32_t rom_region_flags(const RomModule* e) { return e->offset; }

// Table helpers; a table is a list of these, each region a ROM_REGION
// followed by its entries, the whole ended by ROM_END.
constexpr RomModule rom_kind_entry(int kind, uint32_t offset, uint32_t length, uint32_t fourth) {
  return {&rom_entry_kinds[kind], offset, length, fourth};
}
constexpr RomModule ROM_REGION(uint32_t length, int number, uint32_t flags = 0) {
  return rom_kind_entry(ROMENTRYTYPE_REGION, flags, length, static_cast<uint32_t>(number));
}
constexpr RomModule ROM_END = {&rom_entry_kinds[ROMENTRYTYPE_END], 0, 0, 0};
constexpr RomModule ROMX_LOAD(const char* name, uint32_t offset, uint32_t length, uint32_t crc, uint32_t flags) {
  return {name, offset, rom_encode_length(length) | flags, crc};
}
constexpr RomModule ROM_LOAD(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, 0);
}
constexpr RomModule ROM_LOAD_OPTIONAL(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_OPTIONAL);
}
constexpr RomModule ROM_LOAD_NIB_HIGH(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_NIBBLE | ROM_BITSHIFT(4));
}
constexpr RomModule ROM_LOAD_NIB_LOW(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_NIBBLE);
}
constexpr RomModule ROM_LOAD16_BYTE(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_SKIP(1));
}
constexpr RomModule ROM_LOAD16_WORD(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROM_LOAD(name, offset, length, crc);
}
constexpr RomModule ROM_LOAD16_WORD_SWAP(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_GROUPWORD | ROM_REVERSE);
}
constexpr RomModule ROM_LOAD32_BYTE(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_SKIP(3));
}
constexpr RomModule ROM_LOAD32_WORD(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_GROUPWORD | ROM_SKIP(2));
}
constexpr RomModule ROM_LOAD32_WORD_SWAP(const char* name, uint32_t offset, uint32_t length, uint32_t crc) {
  return ROMX_LOAD(name, offset, length, crc, ROM_GROUPWORD | ROM_REVERSE | ROM_SKIP(2));
}
// Continuations and reloads keep the interleave of the load before them.
constexpr RomModule ROM_CONTINUE(uint32_t offset, uint32_t length) {
  return rom_kind_entry(ROMENTRYTYPE_CONTINUE, offset, rom_encode_length(length) | ROM_INHERITFLAGS, 0);
}
constexpr RomModule ROMX_CONTINUE(uint32_t offset, uint32_t length, uint32_t flags) {
  return rom_kind_entry(ROMENTRYTYPE_CONTINUE, offset, rom_encode_length(length) | flags, 0);
}
constexpr RomModule ROM_RELOAD(uint32_t offset, uint32_t length) {
  return rom_kind_entry(ROMENTRYTYPE_RELOAD, offset, rom_encode_length(length) | ROM_INHERITFLAGS, 0);
}
constexpr RomModule ROMX_RELOAD(uint32_t offset, uint32_t length, uint32_t flags) {
  return rom_kind_entry(ROMENTRYTYPE_RELOAD, offset, rom_encode_length(length) | flags, 0);
}
constexpr RomModule ROM_FILL(uint32_t offset, uint32_t length, uint8_t value) {
  return rom_kind_entry(ROMENTRYTYPE_FILL, offset, rom_encode_length(length), value);
}
constexpr RomModule ROM_COPY(int source_region, uint32_t source_offset, uint32_t offset, uint32_t length) {
  return rom_kind_entry(ROMENTRYTYPE_COPY, offset,
                        rom_encode_length(length) | (static_cast<uint32_t>(source_region) & 0xff) << 24, source_offset);
}
// The erase value of a region header's flags.
constexpr uint32_t ROMREGION_ERASEVAL(uint8_t value) { return ROMREGION_ERASE | static_cast<uint32_t>(value) << 8; }

// One load of a table.
struct RomLoadState {
  int warnings;
  int errors;
  int romsloaded;
  int romstotal;
  FakeFileHandle* file;  // the open file of the current ROM, null when none was found
  uint8_t* regionbase;
  uint32_t regionlength;
  std::string errorbuf;  // the report; grows as needed
  uint8_t tempbuf[65536];
};

int readroms();
int rom_load_table(const RomModule* table);
int rom_count_files(const RomModule* table);
int rom_process_entries(RomLoadState* state, const RomModule* region_header);
int rom_open_file(RomLoadState* state, const RomModule* entry);
int rom_read_data(RomLoadState* state, const RomModule* entry, const char* file_name);
int rom_copy_data(RomLoadState* state, const RomModule* entry);
void region_post_process(RomLoadState* state, const RomModule* region_header);
int rom_load_report(RomLoadState* state);
void print_rom_list(const RomModule* table, const char* gamename);

// A game whose own ROM files this build does not know: it has no table
// while a set it descends from has one. It cannot be loaded; runs and the
// front-end commands that walk ROM tables print the line below instead.
bool rom_list_unknown(const GameDefinition* game);
void print_rom_list_unknown(const GameDefinition* game);

// Walkers.
const RomModule* rom_region_first(const GameDefinition* game);
const RomModule* rom_region_next(const RomModule* header);
const RomModule* rom_file_first(const RomModule* header);
const RomModule* rom_file_next(const RomModule* entry);
const RomModule* rom_chunk_first(const RomModule* entry);
const RomModule* rom_chunk_next(const RomModule* chunk);

// Raised by a stage that printed its own failure message for the user, so
// that no later stage prints one; cleared when a run starts.
extern int run_failure_flag;
