// The ROM audit: a game's ROM set on disk checked against its ROM table
// (lengths and CRC-32s), without loading it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameDefinition;

// One ROM image of the game's table and what was found for it.
struct RomAuditEntry {
  std::string name;
  uint32_t expected_length;
  uint32_t found_length;
  uint32_t expected_crc;
  uint32_t found_crc;
  uint32_t status;  // one of the AUD_ values
};

// Status of one image.
enum : uint32_t {
  AUD_ROM_GOOD = 1,           // found, length and CRC correct
  AUD_ROM_NEED_REDUMP = 2,    // found with the complement of the table's CRC
  AUD_ROM_NOT_FOUND = 4,
  AUD_NOT_AVAILABLE = 8,      // not found, and no good dump is known (table CRC 0)
  AUD_BAD_CHECKSUM = 16,
  AUD_MEM_ERROR = 32,
  AUD_LENGTH_MISMATCH = 64,
  AUD_ROM_NO_GOOD_DUMP = 128,  // found, but no good dump is known
};

// Verdicts of audit_report_set.
enum : int {
  AUDIT_GOOD = 0,
  AUDIT_NOT_FOUND = 1,
  AUDIT_BAD = 2,
  AUDIT_CLONE_NOT_FOUND = 3,  // a clone whose own ROMs are all missing
  AUDIT_BEST_AVAILABLE = 4,
};

// A clone is a game whose parent is a game; a game whose parent is the
// system definition ("neogeo") or the empty root is not one.
bool game_is_clone(const GameDefinition* game);

// A printf-style printer for the report lines.
using AuditPrinter = int (*)(const char* format, ...);

// Fills `table` with one entry per ROM image of game `game` of the game
// list (driver_list) and returns the number of entries: 0 when neither the
// game's set nor (for a clone) its parent's exists, or when this build does
// not know the game's ROM list; -1 when the game has no ROM table at all.
int audit_check_set(int game, std::vector<RomAuditEntry>& table);
// Prints the report lines through `printer` and returns one of the AUDIT_
// verdicts.
int audit_report_set(int game, AuditPrinter printer);
// 1 when none of the game's own ROMs (those whose CRC is not in its
// parent's table) was found; for a game without a parent, 1 when its set
// does not exist.
int audit_own_roms_missing(int game);
// 1 when the game's ROM table holds a ROM with that CRC.
int audit_crc_in_set(const GameDefinition* game, uint32_t crc);
// No game of this system has samples: both report nothing and return 0.
int audit_check_samples(int game);
int audit_report_samples(int game, AuditPrinter printer);
