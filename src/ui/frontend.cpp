// The front end's command line: the listings of the game list, the
// verification of ROM sets on disk, the identification of loose ROM files
// and the help text. None of them starts a game or opens a display.
#include "ui/frontend.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>
#include <zlib.h>

#include "audio/sndintrf.h"
#include "common.h"
#include "cpuintrf.h"
#include "driver.h"
#include "options.h"
#include "osdepend.h"
#include "romload.h"
#include "ui/audit.h"
#include "ui/info.h"
#include "unzip.h"
#include "zolt.h"

namespace {

// Codes that the commands table hands to Listings::run. Zero is kept for "no listing", because a
// table row for another kind of command carries 0 in that field; 7 is not assigned.
enum Listing : int {
  LIST_NONE = 0,
  LIST_SHORT = 1,
  LIST_INFO = 2,
  LIST_FULL = 3,
  LIST_SAMDIR = 4,
  LIST_ROMS = 5,
  LIST_SAMPLES = 6,
  LIST_DETAILS = 8,
  LIST_GAMELIST = 9,
  LIST_GAMES = 10,
  LIST_CLONES = 11,
  LIST_WRONGORIENTATION = 12,
  LIST_WRONGFPS = 13,
  LIST_CRC = 14,
  LIST_DUPCRC = 15,
  LIST_WRONGMERGE = 16,
  LIST_ROMSIZE = 17,
  LIST_CPU = 18,
  LIST_SOURCEFILE = 19,
};

// Verification bits.
enum : int {
  // Bits, so one command can combine them: "-verifysets" is 1 + 4 + 8 = 13, "-vset" is 1 + 4 = 5.
  VERIFY_ROMS = 1,
  VERIFY_SAMPLES = 2,
  VERIFY_VERBOSE = 4,  // good sets are reported too
  VERIFY_TERSE = 8,    // the audit's detail lines are silenced
};

// One command line word and what it selects. run_command copies a field only when it is nonzero,
// so a later command of the same kind replaces an earlier one, while commands of different kinds
// stay side by side until the order of tests at its end decides.
struct Command {
  const char* name;
  int listing;        // listing code, or 0
  int verify;         // verification bits, or 0
  int identify;       // 1 identify, 2 is-known, or 0
  bool needs_pattern;
};

// Words are compared whole and without case, and the scan does not stop at a match, so the order
// of the rows has no effect.
constexpr Command commands[] = {
    {"-list", LIST_SHORT, 0, 0, false},
    {"-listinfo", LIST_INFO, 0, 0, false},
    {"-listfull", LIST_FULL, 0, 0, false},
    {"-listdetails", LIST_DETAILS, 0, 0, false},
    {"-gamelist", LIST_GAMELIST, 0, 0, false},
    {"-listgames", LIST_GAMES, 0, 0, false},
    {"-listclones", LIST_CLONES, 0, 0, false},
    {"-listsamdir", LIST_SAMDIR, 0, 0, false},
    {"-listcrc", LIST_CRC, 0, 0, false},
    {"-listdupcrc", LIST_DUPCRC, 0, 0, false},
    {"-listwrongmerge", LIST_WRONGMERGE, 0, 0, false},
    {"-listromsize", LIST_ROMSIZE, 0, 0, false},
    {"-listcpu", LIST_CPU, 0, 0, false},
    {"-wrongorientation", LIST_WRONGORIENTATION, 0, 0, false},
    {"-wrongfps", LIST_WRONGFPS, 0, 0, false},
    {"-listroms", LIST_ROMS, 0, 0, true},
    {"-listsamples", LIST_SAMPLES, 0, 0, true},
    {"-sourcefile", LIST_SOURCEFILE, 0, 0, true},
    {"-verifyroms", 0, VERIFY_ROMS, 0, true},
    {"-verifysets", 0, VERIFY_ROMS | VERIFY_VERBOSE | VERIFY_TERSE, 0, true},
    {"-vset", 0, VERIFY_ROMS | VERIFY_VERBOSE, 0, true},
    {"-verifysamples", 0, VERIFY_SAMPLES | VERIFY_VERBOSE, 0, true},
    {"-vsam", 0, VERIFY_SAMPLES | VERIFY_VERBOSE, 0, true},
    {"-romident", 0, 0, 1, true},
    {"-isknown", 0, 0, 2, true},
};

// Raster games whose screens are meant to be taller than wide.
constexpr const char* orientation_exempt[] = {
    "crater",   "mpatrol",  "troangel", "travrusa", "kungfum",  "battroad", "vigilant", "sonson",   "brkthru",
    "darwin",   "exprraid", "sidetrac", "targ",     "spectar",  "venture",  "mtrap",    "pepper2",  "hardhat",
    "fax",      "circus",   "robotbwl", "crash",    "ripcord",  "starfire", "fireone",  "renegade", "battlane",
    "megatack", "killcom",  "challeng", "kaos",     "formatz",  "bankp",    "liberatr", "toki",     "stactics",
    "sprint1",  "sprint2",  "nitedrvr", "punchout", "spnchout", "armwrest", "route16",  "stratvox", "irobot",
    "leprechn", "starcrus", "astrof",   "tomahawk",
};

// For optional text fields: a null pointer may be neither printed with "%s" nor turned into a
// std::string.
const char* text_or_empty(const char* s) { return s ? s : ""; }

// The description cut before its first " (", a leading "The " moved behind.
std::string short_description(const char* description) {
  // "The Foo (set 1)" becomes "Foo, The". The note has to go first, or ", The" would land behind
  // it.
  std::string text = text_or_empty(description);
  size_t note = text.find(" (");
  if (note != std::string::npos) text.erase(note);
  if (text.compare(0, 4, "The ") == 0) text = text.substr(4) + ", The";
  return text;
}

// The description's note from its first "(" on, or null.
const char* description_note(const GameDefinition* game) {
  // The result points into the game's own description; nothing is copied.
  return game->description ? std::strchr(game->description, '(') : nullptr;
}

// Both bounds belong to the visible area, hence the + 1: 0 to 223 is 224 wide.
int visible_width(const MachineDefinition* m) {
  return m->default_visible_area.max_x - m->default_visible_area.min_x + 1;
}
int visible_height(const MachineDefinition* m) {
  return m->default_visible_area.max_y - m->default_visible_area.min_y + 1;
}
// False for a game without a machine as well, so callers may read game->machine once this has
// returned true.
bool is_raster(const GameDefinition* game) {
  return game->machine && !(game->machine->video_attributes & VIDEO_TYPE_VECTOR);
}

// Every ROM image of a game's own table.
template <typename F>
void for_each_rom(const GameDefinition* game, F f) {
  // The visitor cannot end the walk: a return inside the lambdas below skips one ROM, not the rest
  // of the game.
  for (const RomModule* region = rom_region_first(game); region; region = rom_region_next(region))
    for (const RomModule* rom = rom_file_first(region); rom; rom = rom_file_next(rom)) f(rom);
}

uint32_t rom_image_length(const RomModule* rom) {
  // An image may be loaded in several chunks, and its length is their sum: two chunks of 0x2000
  // bytes give 0x4000.
  uint32_t length = 0;
  for (const RomModule* chunk = rom_chunk_first(rom); chunk; chunk = rom_chunk_next(chunk))
    length += rom_file_length(chunk);
  return length;
}

void print_help() {
  std::printf("Z.O.L.T. v%s\n\n", build_version);
  print_disclaimer();
  std::printf(
      "Usage:  ZOLT gamename [options]\n\n"
      "        ZOLT -list      for a brief list of supported games\n"
      "        ZOLT -listfull  for a full list of supported games\n\n"
      "See README.md for a complete list of options.\n");
}

// The sort options reorder the game list; the sorted copy stays the list
// for the rest of the run.
std::vector<const GameDefinition*> sorted_list;

// Sorts a copy of the pointers, not the games, and then points driver_list at it. Positions in the
// list change, so this has to run before anything counts or indexes the list.
void sort_game_list(int (*compare)(const void*, const void*)) {
  std::vector<const GameDefinition*> games;
  for (int i = 0; driver_list[i]; i++) games.push_back(driver_list[i]);
  // Stable, so games that compare equal keep their earlier order. The compare functions have the
  // qsort form and expect pointers to the list's elements, which is why the addresses of a and b
  // are passed.
  std::stable_sort(games.begin(), games.end(),
                   [compare](const GameDefinition* const& a, const GameDefinition* const& b) {
                     return compare(&a, &b) < 0;
                   });
  // The terminator is added after the sort because the compare functions would read through it.
  games.push_back(nullptr);
  sorted_list = std::move(games);
  // driver_list now points into the vector's storage: sorted_list must not grow, shrink or be
  // destroyed while the list is in use.
  driver_list = sorted_list.data();
}

// ---------------------------------------------------------------------------
// Listings.

struct Listings {
  // At most eight characters, as cut by run_command. It may be empty, which wildcard_name_compare
  // takes as "*", so a listing without a game name covers the whole list.
  std::string pattern;
  bool clones;
  // The number of games before the null in driver_list. run_command counts it before calling run;
  // left at 0, the loops below would list nothing.
  int total = 0;

  bool name_matches(const char* name) const { return wildcard_name_compare(pattern.c_str(), name) == 0; }
  // The common filter: "-noclones" and the name pattern must both let the game through.
  bool shown(const GameDefinition* game) const {
    return (clones || !game_is_clone(game)) && name_matches(game->name);
  }

  void list_short() const {
    std::printf("\nZOLT currently supports the following games:\n\n");
    int count = 0;
    for (int i = 0; i < total; i++) {
      if (!shown(driver_list[i])) continue;
      std::printf("%-8s", driver_list[i]->name);
      count++;
      // Eight names to a row: the 8th and 16th end a line, the others are followed by two blanks.
      std::printf(count % 8 ? "  " : "\n");
    }
    // Closes a row that was not filled. With 19 names there are two full rows and one of three,
    // and 19 % 8 = 3 asks for the line end.
    if (count % 8) std::printf("\n");
    std::printf("\n");
    if (count != total) std::printf("Total ROM sets displayed: %4d - ", count);
    std::printf("Total ROM sets supported: %4d\n", total);
  }

  void list_full() const {
    std::printf("Name:     Description:\n");
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (!shown(game)) continue;
      // The quote opened here is closed after the optional note, so the note stands inside the
      // quotes.
      std::printf("%-10s\"%s", game->name, short_description(game->description).c_str());
      const char* note = description_note(game);
      if (clones && note) std::printf(" %s", note);
      std::printf("\"\n");
    }
  }

  void list_details() const {
    std::printf(" romname driver     ");
    for (int j = 1; j <= MAX_CPU; j++) std::printf("cpu %d    ", j);
    for (int j = 1; j <= MAX_SOUND; j++) std::printf("sound %d     ", j);
    std::printf("name\n");
    std::printf("-------- ---------- ");
    for (int j = 0; j < MAX_CPU; j++) std::printf("-------- ");
    for (int j = 0; j < MAX_SOUND; j++) std::printf("----------- ");
    std::printf("--------------------------\n");
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      // The CPU and sound columns are read from the machine, so a game without one gets no line.
      if (!shown(game) || !game->machine) continue;
      const char* source = text_or_empty(game->source_file);
      // Shows the source name from its 13th character on. The length test keeps the pointer inside
      // the string; a name of 12 characters or fewer leaves the column blank.
      std::printf("%-8s %-10s ", game->name, std::strlen(source) > 12 ? source + 12 : "");
      for (const CpuSlot& cpu : game->machine->cpu) {
        const char* name = cputype_name(cpu.cpu_type);
        // A CPU flagged for audio is put in brackets. Both forms take nine characters, so the
        // columns stay aligned.
        if (cpu.cpu_type & CPU_AUDIO_CPU)
          std::printf("[%-6s] ", name);
        else
          std::printf("%-8s ", name);
      }
      for (const SoundSlot& sound : game->machine->sound) {
        // "2x" and a name padded to 9 fill the same width as a name padded to 11, as long as the
        // count has one digit.
        if (int count = sound_chip_count(&sound)) {
          std::printf("%dx", count);
          std::printf("%-9s ", sound_chip_name(&sound));
        } else {
          std::printf("%-11s ", sound_chip_name(&sound));
        }
      }
      std::printf("%s\n", text_or_empty(game->description));
    }
  }

  // Whether the family of a game (its parent when that is a game, else the
  // game itself) has a member that works.
  bool family_works(const GameDefinition* game) const {
    // Going up to the parent first makes the answer the same for each member: a clone that works
    // also marks its parent and its sibling clones.
    const GameDefinition* root = game_is_clone(game) ? game->parent : game;
    for (int j = 0; j < total; j++) {
      const GameDefinition* g = driver_list[j];
      if ((g == root || g->parent == root) && !(g->flags & (GAME_NOT_WORKING | GAME_UNEMULATED_PROTECTION)))
        return true;
    }
    return false;
  }

  void list_gamelist() const {
    std::printf("This is the complete list of games supported by ZOLT %s.\n", build_version);
    if (!clones)
      std::printf(
          "Variants of the same game are not included, you can use the -listclones command\n"
          "to get a list of the alternate versions of a given game.\n");
    std::fputs(
        "\n"
        "The list is made automatically from the game definitions and is not 100%\n"
        "accurate; the Screen Flip column in particular may be wrong. Please report\n"
        "any mistakes you find.\n"
        "\n"
        "What the columns mean:\n"
        "\n"
        "Working\n"
        "=======\n"
        "  NO: the emulation is still in progress and the game does not run\n"
        "  correctly; this can be anything from small faults to a blank screen.\n"
        "\n"
        "Correct Colors\n"
        "==============\n"
        "    YES: the colours are right.\n"
        "  CLOSE: the colours are nearly right.\n"
        "     NO: the colours are completely wrong.\n"
        "\n"
        "Sound\n"
        "=====\n"
        "  PARTIAL: some sounds are missing or not right.\n"
        "\n"
        "Screen Flip\n"
        "===========\n"
        "  Many games can turn the picture upside down for the second player of a\n"
        "  cocktail cabinet. This is often not emulated.\n"
        "\n"
        "Internal Name\n"
        "=============\n"
        "  The name to give on the command line to run the game. The game's ROM set\n"
        "  goes into the ROM path as a zip file or a directory of that name.\n"
        "\n",
        stdout);
    const char* frame = "+----------------------------------+-------+-------+-------+-------+----------+\n";
    std::printf("%s", frame);
    std::printf("|                                  |       |Correct|       |Screen | Internal |\n");
    std::printf("| Game Name                        |Working|Colors | Sound | Flip  |   Name   |\n");
    std::printf("%s", frame);
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (!shown(game)) continue;
      std::string name = text_or_empty(game->description);
      if (size_t cut = name.find(" ("); cut != std::string::npos) name.erase(cut);
      // The trailing blank separates the title from the note added next: "The Foo (set 1)" becomes
      // "Foo, The (set 1)". The table cell then cuts or pads the result to 33 characters.
      name = name.compare(0, 4, "The ") == 0 ? name.substr(4) + ", The " : name + " ";
      if (const char* note = description_note(game); clones && note) name += note;
      std::printf("| %-33.33s", name.c_str());
      const uint32_t flags = game->flags;
      // family_works goes through the whole list, so it is asked only for games that do not work
      // themselves. "No(1)" refers to the footnote printed below the table.
      if (flags & (GAME_NOT_WORKING | GAME_UNEMULATED_PROTECTION))
        std::printf(family_works(game) ? "| No(1) " : "|   No  ");
      else
        std::printf("|  Yes  ");
      // The worse state is tested first: a game with both the wrong and the imperfect flag shows
      // "No". The sound column works the same way.
      std::printf(flags & GAME_WRONG_COLORS ? "|   No  " : flags & GAME_IMPERFECT_COLORS ? "| Close " : "|  Yes  ");
      std::printf(flags & GAME_NO_SOUND ? "|   No  " : flags & GAME_IMPERFECT_SOUND ? "|Partial" : "|  Yes  ");
      std::printf(flags & GAME_NO_COCKTAIL ? "|   No  " : "|  Yes  ");
      std::printf("| %-8s |\n", game->name);
    }
    std::printf("%s\n", frame);
    std::printf("(1) There are variants of the game (usually bootlegs) that work correctly\n");
  }

  void list_games() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      // Here the pattern is held against the description instead of the set name, so shown()
      // cannot be used. As with names, only the first eight characters count.
      if ((!clones && game_is_clone(game)) || !name_matches(text_or_empty(game->description))) continue;
      std::printf("%-5s%-36s ", text_or_empty(game->year), text_or_empty(game->manufacturer));
      std::printf("%s", short_description(game->description).c_str());
      if (const char* note = description_note(game); clones && note) std::printf(" %s", note);
      std::printf("\n");
    }
  }

  void list_clones() const {
    std::printf("Name:    Clone of:\n");
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      // Matching the parent's name too means that giving a parent lists its clones. The parent is
      // read only after game_is_clone has said yes. "-noclones" has no effect here.
      if (game_is_clone(game) && (name_matches(game->name) || name_matches(game->parent->name)))
        std::printf("%-8s %-8s\n", game->name, game->parent->name);
    }
  }

  // Neither the pattern nor "-noclones" is applied: the ROMs of every game in the list are
  // printed.
  void list_crc() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      for_each_rom(game, [&](const RomModule* rom) {
        std::printf("%08x %-12s %s\n", rom_file_crc(rom), rom_file_name(rom), text_or_empty(game->description));
      });
    }
  }

  // Finds equal checksums stored under different file names in two games.
  void list_dupcrc() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* a = driver_list[i];
      for_each_rom(a, [&](const RomModule* rom) {
        const uint32_t crc = rom_file_crc(rom);
        // A zero checksum is left out, since it would pair with every other zero entry.
        if (!crc) return;
        // Starting behind i reports a pair of games once and never compares a game with itself.
        for (int j = i + 1; j < total; j++) {
          const GameDefinition* b = driver_list[j];
          for_each_rom(b, [&](const RomModule* other) {
            if (rom_file_crc(other) == crc && std::strcmp(rom_file_name(rom), rom_file_name(other)) != 0)
              std::printf("%08x %-12s %-8s <-> %-12s %-8s\n", crc, rom_file_name(rom), a->name, rom_file_name(other),
                          b->name);
          });
        }
      });
    }
  }

  // Compares each game with its clones, and clones of one parent with each other, looking for
  // files that share a name but not the contents, or the contents but not the name.
  void list_wrongmerge() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* a = driver_list[i];
      for_each_rom(a, [&](const RomModule* rom) {
        const uint32_t crc = rom_file_crc(rom);
        const char* name = rom_file_name(rom);
        if (!crc) return;
        for (int j = 0; j < total; j++) {
          const GameDefinition* b = driver_list[j];
          // Parent and clone are compared from the parent's side, in either list order; two clones
          // only from the one listed first. With a parent at 5 and clones at 2 and 8, the pairs
          // are 5-2, 5-8 and 2-8.
          if (j == i || !game_is_clone(b) || !(b->parent == a || (i < j && b->parent == a->parent))) continue;
          bool merged = false;
          for_each_rom(b, [&](const RomModule* other) {
            if (std::strcmp(name, rom_file_name(other)) != 0) return;
            const uint32_t other_crc = rom_file_crc(other);
            // An equal checksum, a zero one or the bitwise complement counts as a proper merge;
            // romident_match reports the complement as a bad dump of the same ROM. Any other value
            // is printed as a conflict.
            if (other_crc && other_crc != crc && other_crc != ~crc)
              std::printf("%-12s %08x %-8s <-> %08x %-8s\n", name, crc, a->name, other_crc, b->name);
            else
              merged = true;
          });
          // The search for the same contents under another name is needed only when the file was
          // not found under its own name. After a conflict it still runs.
          if (merged) continue;
          for_each_rom(b, [&](const RomModule* other) {
            if (std::strcmp(name, rom_file_name(other)) != 0 && rom_file_crc(other) == crc)
              std::printf("%08x %-12s %-8s <-> %-12s %-8s\n", crc, name, a->name, rom_file_name(other), b->name);
          });
        }
      });
    }
  }

  void list_romsize() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (game_is_clone(game)) continue;
      unsigned size = 0;
      // Adds up image lengths from the game's own table, which need not equal the size of its
      // files on disk.
      for_each_rom(game, [&](const RomModule* rom) { size += rom_image_length(rom); });
      std::printf("%-8s\t%-5s\t%u\n", game->name, text_or_empty(game->year), size);
    }
  }

  void list_cpu() const {
    constexpr int first_year = 1980, last_year = 1995;
    // One row per year, 16 in all, and one column per CPU type. The {} matters: a local array
    // would otherwise start with arbitrary counts.
    int count[last_year - first_year + 1][CPU_COUNT] = {};
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (game_is_clone(game) || !game->machine) continue;
      const int year = std::atoi(text_or_empty(game->year));
      // Only the first CPU slot is counted, and the mask reduces its type to the low byte that
      // serves as column index.
      const int type = game->machine->cpu[0].cpu_type & 0xff;
      // The limits are checked before the array is touched; 1987 goes into row 7.
      if (year >= first_year && year <= last_year && type < CPU_COUNT) count[year - first_year][type]++;
    }
    for (int t = 1; t < CPU_COUNT; t++) std::printf("\t%s", cputype_name(t));
    std::printf("\n");
    for (int year = first_year; year <= last_year; year++) {
      std::printf("%d", year);
      // Starts at type 1 like the heading above, so that numbers and names stay in the same
      // columns.
      for (int t = 1; t < CPU_COUNT; t++) std::printf("\t%d", count[year - first_year][t]);
      std::printf("\n");
    }
  }

  void list_wrongorientation() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (game_is_clone(game) || !is_raster(game)) continue;
      const int w = visible_width(game->machine), h = visible_height(game->machine);
      // Screens wider than tall are as expected. Square ones are not skipped: 256x256 is printed
      // unless the game is in the exempt list.
      if (w > h) continue;
      bool exempt = false;
      for (const char* name : orientation_exempt) exempt |= std::strcmp(game->name, name) == 0;
      if (!exempt) std::printf("%s %dx%d\n", game->name, w, h);
    }
  }

  void list_wrongfps() const {
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (game_is_clone(game) || !is_raster(game)) continue;
      const MachineDefinition* m = game->machine;
      const int h = visible_height(m);
      // Picks games faster than 57 frames per second with 245 to 256 visible lines: 60 at 256
      // lines is printed, 60 at 244 is not.
      if (m->fps > 57 && h > 244 && h <= 256)
        std::printf("%s %dx%d %fHz\n", game->name, visible_width(m), h, static_cast<double>(m->fps));
    }
  }

  // "-listroms" and "-listsamples": the game of exactly that name.
  int list_roms(bool samples) const {
    // A full comparison without case; "*" and "?" are not wildcards here. The first match ends the
    // search, and its result is passed back through run.
    for (int i = 0; i < total; i++) {
      const GameDefinition* game = driver_list[i];
      if (strcasecmp(pattern.c_str(), game->name) != 0) continue;
      if (samples) return 0;  // no game of this system has samples
      if (rom_list_unknown(game)) {
        print_rom_list_unknown(game);
        return 1;
      }
      print_rom_list(game->rom_table, game->name);
      return 0;
    }
    std::fprintf(stderr, "Game \"%s\" not supported!\n", pattern.c_str());
    return 1;
  }

  // Uses the name pattern alone, so clones are listed even with "-noclones".
  void list_sourcefile() const {
    for (int i = 0; i < total; i++)
      if (name_matches(driver_list[i]->name))
        std::printf("%-8s %s\n", driver_list[i]->name, text_or_empty(driver_list[i]->source_file));
  }

  // Returns 0 except for the two listings that look for one named game and can fail.
  int run(int listing) const {
    switch (listing) {
      case LIST_SHORT: list_short(); break;
      // Gets the whole list: the pattern and "-noclones" are not passed on.
      case LIST_INFO: info_print_all(stdout, driver_list); break;
      case LIST_FULL: list_full(); break;
      case LIST_SAMDIR: std::printf("Name:     Samples dir:\n"); break;
      case LIST_ROMS: return list_roms(false);
      case LIST_SAMPLES: return list_roms(true);
      case LIST_DETAILS: list_details(); break;
      case LIST_GAMELIST: list_gamelist(); break;
      case LIST_GAMES: list_games(); break;
      case LIST_CLONES: list_clones(); break;
      case LIST_WRONGORIENTATION: list_wrongorientation(); break;
      case LIST_WRONGFPS: list_wrongfps(); break;
      case LIST_CRC: list_crc(); break;
      case LIST_DUPCRC: list_dupcrc(); break;
      case LIST_WRONGMERGE: list_wrongmerge(); break;
      case LIST_ROMSIZE: list_romsize(); break;
      case LIST_CPU: list_cpu(); break;
      case LIST_SOURCEFILE: list_sourcefile(); break;
      default: break;
    }
    return 0;
  }
};

// ---------------------------------------------------------------------------
// Verification.

// The "NN%" progress on standard error, shown only on a terminal; it is
// blanked before anything else is printed over it.
bool progress_shown = false;

void clear_progress() {
  if (!progress_shown) return;
  // Four blanks cover the longest text, "100%", and the carriage return puts the cursor back for
  // whatever is printed next.
  std::fputs("    \r", stderr);
  progress_shown = false;
}

void show_progress(int percent) {
  if (!osd_stderr_is_terminal()) return;
  // Ends in a carriage return without a line feed, so the next percentage overwrites this one.
  std::fprintf(stderr, "%d%%\r", percent);
  progress_shown = true;
}

int verify_printf(const char* format, ...) ZOLT_PRINTF(1, 2);
// Blanks the progress before the text goes out. It has the same form as silent_printf, so
// verify_sets can hand either one to the audit.
int verify_printf(const char* format, ...) {
  clear_progress();
  va_list ap;
  va_start(ap, format);
  int n = std::vprintf(format, ap);
  va_end(ap);
  return n;
}

// Audits every set that matches the pattern. Returns 0 when all sets found were good or best
// available, 2 when at least one was bad and 1 when none was found.
int verify_sets(int argc, char** argv, const std::string& pattern, int verify) {
  progress_shown = false;
  // Counted in a pass of its own because the percentage needs the total: three sets show 33, 66
  // and 100. It cannot be 0 at the division, which is reached only for a matching game.
  int matching = 0;
  for (int i = 0; driver_list[i]; i++)
    if (wildcard_name_compare(pattern.c_str(), driver_list[i]->name) == 0) matching++;

  int good = 0, bad = 0, not_found = 0, done = 0;
  for (int i = 0; driver_list[i]; i++) {
    const GameDefinition* game = driver_list[i];
    if (wildcard_name_compare(pattern.c_str(), game->name) != 0) continue;
    set_rom_sample_paths(argc, argv, i, nullptr);
    std::fflush(stdout);
    // -1 means that there is no verdict to print or count.
    int result = -1;
    if (verify & VERIFY_ROMS) {
      if (rom_list_unknown(game)) {
        // Nothing to check the set against: never reported good.
        clear_progress();
        print_rom_list_unknown(game);
        result = AUDIT_NOT_FOUND;
      } else {
        // The terse bit silences only what the audit prints through this function; the verdicts
        // below still appear.
        result = audit_report_set(i, verify & VERIFY_TERSE ? silent_printf : verify_printf);
      }
      // A set that is absent gets no line of its own. It is only counted, to choose between the
      // two messages at the end.
      if (result == AUDIT_NOT_FOUND || result == AUDIT_CLONE_NOT_FOUND) {
        not_found++;
        result = -1;
      } else if (result == AUDIT_BAD || result == AUDIT_BEST_AVAILABLE || (verify & VERIFY_VERBOSE)) {
        // Begins a line that the verdict below completes. A good set gets both halves only in
        // verbose mode, so the two conditions have to stay in step.
        verify_printf("romset %s ", game->name);
        if (game_is_clone(game)) std::printf("[%s] ", game->parent->name);
      }
    }
    // No game of this system has samples, so a sample set is never audited.
    if (verify & VERIFY_SAMPLES) result = -1;
    if (result == AUDIT_BAD) {
      verify_printf("is bad\n");
      bad++;
    } else if (result == AUDIT_GOOD) {
      if (verify & VERIFY_VERBOSE) verify_printf("is good\n");
      good++;
    } else if (result == AUDIT_BEST_AVAILABLE) {
      // Best available counts as good in the totals and in the return value, but unlike a good set
      // it is reported without the verbose bit too.
      verify_printf("is best available\n");
      good++;
    }
    done++;
    // Standard output is flushed before the progress goes to standard error, so that the two
    // streams appear in order on a terminal.
    std::fflush(stdout);
    show_progress(100 * done / matching);
  }

  std::fflush(stdout);
  clear_progress();
  const char* kind = verify & VERIFY_SAMPLES ? "sampleset" : "romset";
  if (good + bad == 0) {
    std::fprintf(stderr, "%s ", kind);
    // No set was missing either, so for ROM sets the pattern matched no game at all.
    if (not_found == 0)
      std::fprintf(stderr, "\"%8s\" not supported!\n", pattern.c_str());
    else
      std::fprintf(stderr, "\"%8s\" not found!\n", pattern.c_str());
    return 1;
  }
  std::printf("%d %s found, %d were OK.\n", good + bad, verify & VERIFY_SAMPLES ? "samplesets" : "romsets", good);
  return bad ? 2 : 0;
}

// ---------------------------------------------------------------------------
// Identification.

int ident_state = 0;  // bit 0 something matched, bit 1 something did not
// Set for "-isknown": the lines for the single files are left out and only the verdict is printed.
bool ident_quiet = false;

bool has_zip_extension(const std::string& path) {
  // The length is tested first, because the subtraction would leave the string for a shorter path.
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".zip") == 0;
}

}  // namespace

// ---------------------------------------------------------------------------

int silent_printf(const char*, ...) { return 0; }

// Chosen by "-sortname". The arguments point to list elements, which are pointers themselves. The
// order is by bytes, so capitals come before small letters.
int compare_by_description(const void* a, const void* b) {
  const GameDefinition* x = *static_cast<const GameDefinition* const*>(a);
  const GameDefinition* y = *static_cast<const GameDefinition* const*>(b);
  return std::strcmp(text_or_empty(x->description), text_or_empty(y->description));
}

// Chosen by "-sortdriver"; it takes its arguments in the same form as compare_by_description.
int compare_by_name(const void* a, const void* b) {
  const GameDefinition* x = *static_cast<const GameDefinition* const*>(a);
  const GameDefinition* y = *static_cast<const GameDefinition* const*>(b);
  return std::strcmp(text_or_empty(x->name), text_or_empty(y->name));
}

// romident_match only adds bits to the state, so this has to be called before each new
// identification.
void romident_reset(bool quiet) {
  ident_state = 0;
  ident_quiet = quiet;
}

int romident_state() { return ident_state; }

// Looks a checksum up in the ROM tables of all games, prints each hit and notes the outcome in
// ident_state. The name is used for display only.
void romident_match(const char* name, uint32_t crc, uint64_t length) {
  if (!ident_quiet) {
    // Keeps what follows the last separator of either kind: "set.zip/a.bin" is shown as "a.bin".
    const char* base = name;
    for (const char* p = name; *p; p++)
      if (*p == '/' || *p == '\\') base = p + 1;
    std::printf("%-12s ", base);
  }
  int found = 0;
  for (int i = 0; driver_list[i]; i++) {
    const GameDefinition* game = driver_list[i];
    for_each_rom(game, [&](const RomModule* rom) {
      const uint32_t want = rom_file_crc(rom);
      // A table entry matches directly or as its bitwise complement, which marks a bad dump: a
      // file with 12345678 also matches an entry of edcba987.
      const char* form = want == crc ? "= %-12s  %s\n" : want == ~crc ? "= (BAD) %-12s  %s\n" : nullptr;
      if (!form) return;
      if (!ident_quiet) {
        // The first hit follows the file name on its line; further hits are indented to the same
        // column.
        if (found) std::printf("             ");
        std::printf(form, rom_file_name(rom), text_or_empty(game->description));
      }
      found++;
    });
  }
  if (found) {
    ident_state |= 1;
  } else if (length == 0 || (length & (length - 1)) != 0) {
    if (!ident_quiet) std::printf("NOT A ROM\n");
  } else {
    if (!ident_quiet) std::printf("NO MATCH\n");
    ident_state |= 2;
  }
}

void romident_file(const char* path) {
  // Read in pieces: a file of any size is identified in little memory.
  FILE* f = std::fopen(path, "rb");
  if (!f) return;
  std::vector<unsigned char> piece(1 << 16);
  // With a null buffer zlib's crc32 returns the start value; each piece then continues from the
  // previous result, which gives the same checksum as one call over the whole file.
  uLong crc = crc32(0, nullptr, 0);
  uint64_t length = 0;
  for (;;) {
    size_t n = std::fread(piece.data(), 1, piece.size(), f);
    if (n == 0) break;
    crc = crc32(crc, piece.data(), static_cast<uInt>(n));
    length += n;
  }
  // Must be read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // fread returns 0 on an error just as at the end of the file, so without this test a partly read
  // file would be looked up by the wrong checksum.
  if (failed || length == 0) return;
  romident_match(path, static_cast<uint32_t>(crc), length);
}

// Takes checksums and lengths from the archive's entries; nothing is unpacked here.
void romident_zip(const char* path) {
  ZipFile* zip = zip_open(path);
  if (!zip) return;
  while (ZipEntry* entry = zip_read_next_entry(zip)) {
    // Entries without contents, such as directories, cannot be ROMs.
    if (entry->uncompressed_size == 0) continue;
    const std::string name = std::string(path) + "/" + entry->name;
    romident_match(name.c_str(), entry->crc32, entry->uncompressed_size);
  }
  zip_close(zip);
}

void romident_directory(const char* path) {
  std::error_code error;
  std::vector<std::string> names;
  // The error_code forms are used so that a failure ends the loop instead of throwing.
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  // After a failure part way through, the names already read are dropped too: the directory is
  // reported and none of its files is identified.
  if (error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", path, error.message().c_str());
    return;
  }
  std::sort(names.begin(), names.end());  // byte-wise: the same tree always lists the same way
  for (const std::string& name : names) {
    if (name[0] == '.') continue;
    const std::string entry = std::string(path) + "/" + name;
    // False keeps the search to one level: archives and files are identified, subdirectories are
    // passed over.
    romident_path(entry.c_str(), false);
  }
}

void romident_path(const char* path, bool descend) {
  std::error_code error;
  // Follows symbolic links, so a link is treated as the file or directory it leads to.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", path, error.message().c_str());
    return;
  }
  if (std::filesystem::is_directory(status)) {
    if (descend) romident_directory(path);
  } else if (has_zip_extension(path)) {
    romident_zip(path);
  } else {
    romident_file(path);
  }
}

int wildcard_name_compare(const char* pattern, const char* name) {
  auto prepare = [](const char* text, char out[8]) {
    // A null or empty text stands for "*" and so matches anything.
    std::string s = text && *text ? text : "*";
    s = s.substr(0, 8);
    bool star = false;
    for (int i = 0; i < 8; i++) {
      char c = i < static_cast<int>(s.size()) ? s[i] : ' ';
      // From the first "*" on every place is a "?", so text behind the star is ignored: "p*n"
      // means the same as "p*".
      if (c == '*') star = true;
      out[i] = star ? '?' : c;
    }
  };
  char a[8], b[8];
  prepare(pattern, a);
  prepare(name, b);
  for (int i = 0; i < 8; i++) {
    // A "?" takes over the character opposite it, after which a plain comparison is enough. Where
    // both sides have "?", they are equal already.
    if (a[i] == '?' && b[i] != '?') a[i] = b[i];
    if (b[i] == '?' && a[i] != '?') b[i] = a[i];
  }
  // The arrays have no terminating zero, so the length limit is required.
  return strncasecmp(a, b, 8);
}

namespace {

// Makes two passes over the arguments, first for the game name and then for the commands and
// switches, because a command may stand before the name it needs. Help comes before everything
// else, then a listing, verification and identification; just one of them runs.
int run_command(int argc, char** argv) {
  // On this platform a leading "/" starts an absolute path, not an option,
  // so arguments are taken as typed; the game pattern comes from the part
  // of the game argument after its last "/" or "\", as the game name does.
  std::string pattern;
  // The argument as typed, for identification, which needs the full path. It is not null there,
  // because both identification commands require a pattern, and a pattern comes only from this
  // argument.
  const char* path = nullptr;
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] != '-') {
      path = argv[i];
      std::string name = argv[i];
      size_t cut = name.find_last_of("/\\");
      if (cut != std::string::npos) name.erase(0, cut + 1);
      // "roms/PacMan.zip" gives "PacMan". A path ending in a slash or a name beginning with a dot
      // gives no pattern.
      if (!name.empty() && name[0] != '.') pattern = name.substr(0, name.find('.')).substr(0, 8);
      break;
    }
  }

  int listing = LIST_NONE, verify = 0, identify = 0, sort = 0;
  bool clones = true, help = false, named_command_without_name = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    for (const Command& c : commands) {
      if (strcasecmp(arg, c.name) != 0) continue;
      if (c.needs_pattern && pattern.empty()) {
        // Remembered so that the missing name does not bring up the help text below.
        named_command_without_name = true;
        continue;
      }
      if (c.listing) listing = c.listing;
      if (c.verify) verify = c.verify;
      if (c.identify) identify = c.identify;
    }
    if (strcasecmp(arg, "-noclones") == 0) clones = false;
    if (strcasecmp(arg, "-sortname") == 0) sort = 1;
    if (strcasecmp(arg, "-sortdriver") == 0) sort = 2;
    if (strcasecmp(arg, "-?") == 0 || strcasecmp(arg, "-h") == 0 || strcasecmp(arg, "-help") == 0) help = true;
  }
  // A command that needs a game name and has none is not a command: the
  // program goes on (a played-back input log may name the game).
  if (pattern.empty() && listing == LIST_NONE && verify == 0 && !named_command_without_name) help = true;
  if (help) {
    print_help();
    return 0;
  }

  // Sorting comes before the commands because listings and verification work by position in
  // driver_list. It also takes effect when no command is given and the program goes on.
  if (sort == 1) sort_game_list(compare_by_description);
  if (sort == 2) sort_game_list(compare_by_name);

  if (listing != LIST_NONE) {
    Listings l{pattern, clones};
    while (driver_list[l.total]) l.total++;
    int result = l.run(listing);
    std::fflush(stdout);
    return result;
  }
  if (verify) return verify_sets(argc, argv, pattern, verify);
  if (identify) {
    // The quiet form is for "-isknown", which prints one verdict for the whole path.
    romident_reset(identify == 2);
    // A directory named on the command line is opened; the ones inside it are not.
    romident_path(path, true);
    if (identify == 2) {
      // Indexed by the two state bits: 0 when nothing counted as a ROM, 1 when all that counted
      // matched, 2 when none did, 3 for a mixture.
      static const char* const verdicts[] = {"ERROR     %s\n", "KNOWN     %s\n", "UNKNOWN   %s\n",
                                             "PARTKNOWN %s\n"};
      std::printf(verdicts[ident_state & 3], path);
    }
    std::fflush(stdout);
    // The verdict is only printed; identification returns 0 whatever it found.
    return 0;
  }
  // No command was carried out, so the caller continues with its normal start.
  return FRONTEND_GO_ON;
}

}  // namespace

// Runs the command and then checks that its output was written. When the program is to go on,
// standard output is left unchecked.
int frontend_command(int argc, char** argv) {
  int result = run_command(argc, argv);
  if (result == FRONTEND_GO_ON) return result;
  // A listing that could not be written (a full disk, a closed pipe) is a
  // failed command, whatever it found.
  int reason = std::fflush(stdout) != 0 ? errno : 0;
  // The stream's error flag also shows a write that failed earlier, when the last flush may have
  // succeeded and errno says nothing about the cause.
  if (std::ferror(stdout)) {
    // The reason is known when the last flush is what failed.
    if (reason)
      std::fprintf(stderr, "zolt: could not write the standard output: %s\n", std::strerror(reason));
    else
      std::fprintf(stderr, "zolt: could not write the standard output\n");
    std::clearerr(stdout);
    // Replaces the command's own result, even a 0.
    return 1;
  }
  return result;
}
