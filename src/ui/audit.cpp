// The ROM audit: for every ROM image of a game's table the file is looked
// up in the game's set and then up the parent chain, its length and CRC-32
// taken from the archive's directory or the file, and compared with the
// table.
#include "ui/audit.h"

#include "driver.h"
#include "fileio.h"
#include "romload.h"

namespace {

// Differs from game_is_clone: a parent flagged NOT_A_DRIVER still counts here as long as it has a
// name, while the nameless root does not.
bool has_parent(const GameDefinition* game) { return game->parent && game->parent->name && *game->parent->name; }

bool set_exists(const GameDefinition* game) { return osd_faccess(game->name, FILETYPE_ROM) != 0; }

// Walks the list instead of indexing it, because the length is known only from the closing null: a
// number past the end stops there and gives null, as a negative number does at once.
const GameDefinition* game_at(int game) {
  if (game < 0 || !driver_list) return nullptr;
  for (int i = 0; driver_list[i]; i++)
    if (i == game) return driver_list[i];
  return nullptr;
}

}  // namespace

bool game_is_clone(const GameDefinition* game) {
  return game && game->parent && !(game->parent->flags & NOT_A_DRIVER);
}

// The match is by CRC alone, so a ROM that the parent holds under another file name still counts
// as shared.
int audit_crc_in_set(const GameDefinition* game, uint32_t crc) {
  if (!game) return 0;
  for (const RomModule* region = rom_region_first(game); region; region = rom_region_next(region))
    for (const RomModule* rom = rom_file_first(region); rom; rom = rom_file_next(rom))
      if (rom_file_crc(rom) == crc) return 1;
  return 0;
}

int audit_check_set(int game, std::vector<RomAuditEntry>& table) {
  table.clear();
  const GameDefinition* g = game_at(game);
  if (!g) return 0;
  if (rom_list_unknown(g)) return 0;  // nothing to check the files against
  if (!g->rom_table) return -1;
  // A clone can be audited with its parent's set alone, since shared ROMs are looked up there too;
  // without either set there is nothing to report on.
  if (!set_exists(g) && !(game_is_clone(g) && set_exists(g->parent))) return 0;

  for (const RomModule* region = rom_region_first(g); region; region = rom_region_next(region)) {
    for (const RomModule* rom = rom_file_first(region); rom; rom = rom_file_next(rom)) {
      RomAuditEntry e{};
      e.name = rom_file_name(rom);
      // An image may be loaded in several pieces, and the file must be as long as their sum: two
      // chunks of 0x8000 bytes expect a file of 0x10000.
      for (const RomModule* chunk = rom_chunk_first(rom); chunk; chunk = rom_chunk_next(chunk))
        e.expected_length += rom_file_length(chunk);
      e.expected_crc = rom_file_crc(rom);
      e.found_crc = e.expected_crc;

      bool found = false;
      // The nearest set that has the file decides. A file with a wrong CRC in the game's own set
      // ends the search, and the parent's copy is not tried.
      for (const GameDefinition* set = g; set && !found; set = set->parent) {
        if (!set->name || !*set->name) continue;
        unsigned length = 0, crc = e.expected_crc;
        if (osd_fchecksum(set->name, e.name.c_str(), &length, &crc) == 0) {
          e.found_length = length;
          e.found_crc = crc;
          found = true;
        }
      }

      // The order of the tests matters. A wrong length is reported before any CRC is looked at,
      // and a table CRC of 0 is tested before the complement, so that a found CRC of ffffffff then
      // reads as no good dump and not as a redump.
      if (!found)
        e.status = e.expected_crc ? AUD_ROM_NOT_FOUND : AUD_NOT_AVAILABLE;
      else if (e.found_length != e.expected_length)
        e.status = AUD_LENGTH_MISMATCH;
      else if (e.found_crc == e.expected_crc)
        e.status = AUD_ROM_GOOD;
      else if (e.expected_crc == 0)
        e.status = AUD_ROM_NO_GOOD_DUMP;
      else if (e.found_crc == ~e.expected_crc)
        e.status = AUD_ROM_NEED_REDUMP;
      else
        e.status = AUD_BAD_CHECKSUM;
      table.push_back(std::move(e));
    }
  }
  return static_cast<int>(table.size());
}

int audit_report_set(int game, AuditPrinter printer) {
  std::vector<RomAuditEntry> table;
  const int count = audit_check_set(game, table);
  if (count == 0) return AUDIT_NOT_FOUND;
  if (count < 0) return AUDIT_GOOD;
  const GameDefinition* g = game_at(game);

  if (game_is_clone(g)) {
    // Counts the images that the parent's table lacks. With three such images and none found the
    // clone itself is absent, and the verdict is given before any line is printed; a clone with no
    // images of its own goes on to the normal report.
    int own = 0, own_found = 0;
    for (const RomAuditEntry& e : table) {
      if (audit_crc_in_set(g->parent, e.expected_crc)) continue;
      own++;
      if (e.status != AUD_ROM_NOT_FOUND) own_found++;
    }
    if (own > 0 && own_found == 0) return AUDIT_CLONE_NOT_FOUND;
  }

  uint32_t sum = 0;
  for (const RomAuditEntry& e : table) {
    // The status values are single bits, so the OR remembers every kind of result met in the
    // table.
    sum |= e.status;
    const char* name = e.name.c_str();
    const unsigned long long length = e.expected_length;
    switch (e.status) {
      case AUD_ROM_NEED_REDUMP:
        printer("%-8s: %-12s %7llu bytes ROM NEEDS REDUMP\n", g->name, name, length);
        break;
      case AUD_ROM_NOT_FOUND:
        printer("%-8s: %-12s %7llu bytes %08x NOT FOUND\n", g->name, name, length, e.expected_crc);
        break;
      case AUD_NOT_AVAILABLE:
        printer("%-8s: %-12s %7llu bytes NOT FOUND - NO GOOD DUMP KNOWN\n", g->name, name, length);
        break;
      case AUD_BAD_CHECKSUM:
        printer("%-8s: %-12s %7llu bytes %08x INCORRECT CHECKSUM: %08x\n", g->name, name, length, e.expected_crc,
                e.found_crc);
        break;
      case AUD_MEM_ERROR:
        printer("Out of memory reading ROM %s\n", name);
        break;
      case AUD_LENGTH_MISMATCH:
        printer("%-8s: %-12s %7llu bytes %08x INCORRECT LENGTH: %8llu\n", g->name, name, length, e.expected_crc,
                static_cast<unsigned long long>(e.found_length));
        break;
      case AUD_ROM_NO_GOOD_DUMP:
        printer("%-8s: %-12s %7llu bytes NO GOOD DUMP KNOWN\n", g->name, name, length);
        break;
      default:
        break;
    }
  }
  // The worst kind wins: 1 | 2 | 4 = 7 holds AUD_ROM_NOT_FOUND and gives AUDIT_BAD, while 1 | 8 =
  // 9 gives AUDIT_BEST_AVAILABLE.
  if (sum & (AUD_ROM_NOT_FOUND | AUD_BAD_CHECKSUM | AUD_MEM_ERROR | AUD_LENGTH_MISMATCH)) return AUDIT_BAD;
  if (sum & (AUD_ROM_NEED_REDUMP | AUD_NOT_AVAILABLE | AUD_ROM_NO_GOOD_DUMP)) return AUDIT_BEST_AVAILABLE;
  return AUDIT_GOOD;
}

int audit_own_roms_missing(int game) {
  const GameDefinition* g = game_at(game);
  if (!g) return 1;
  if (!has_parent(g)) return set_exists(g) ? 0 : 1;
  std::vector<RomAuditEntry> table;
  const int count = audit_check_set(game, table);
  if (count == 0) return 1;
  if (count < 0) return 0;
  // One image that the parent lacks and that has any status but AUD_ROM_NOT_FOUND settles the
  // answer, even if its length or CRC is wrong.
  for (const RomAuditEntry& e : table)
    if (!audit_crc_in_set(g->parent, e.expected_crc) && e.status != AUD_ROM_NOT_FOUND) return 0;
  return 1;
}

int audit_check_samples(int) { return 0; }

int audit_report_samples(int, AuditPrinter) { return 0; }
