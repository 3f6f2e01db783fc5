// The front end's command line: game listings and the help text. Commands
// that need the ROM audit or the info listing are recognised and end the
// program with nothing listed until those parts exist.
#include "ui/frontend.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "common.h"
#include "driver.h"
#include "romload.h"
#include "zolt.h"

namespace {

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

struct Command {
  const char* name;
  int listing;        // listing code, or 0
  int verify;         // verification bits, or 0
  int identify;       // 1 identify, 2 is-known, or 0
  bool needs_pattern;
};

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
    {"-verifyroms", 0, 1, 0, true},
    {"-verifysets", 0, 13, 0, true},
    {"-vset", 0, 5, 0, true},
    {"-verifysamples", 0, 6, 0, true},
    {"-vsam", 0, 6, 0, true},
    {"-romident", 0, 0, 1, true},
    {"-isknown", 0, 0, 2, true},
};

bool is_clone(const GameDefinition* game) { return game->parent && !(game->parent->flags & NOT_A_DRIVER); }

// The description cut before its first " (", a leading "The " moved behind.
std::string short_description(const char* description) {
  std::string text = description ? description : "";
  size_t note = text.find(" (");
  if (note != std::string::npos) text.erase(note);
  if (text.compare(0, 4, "The ") == 0) text = text.substr(4) + ", The";
  return text;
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

}  // namespace

int wildcard_name_compare(const char* pattern, const char* name) {
  auto prepare = [](const char* text, char out[8]) {
    std::string s = text && *text ? text : "*";
    s = s.substr(0, 8);
    bool star = false;
    for (int i = 0; i < 8; i++) {
      char c = i < static_cast<int>(s.size()) ? s[i] : ' ';
      if (c == '*') star = true;
      out[i] = star ? '?' : c;
    }
  };
  char a[8], b[8];
  prepare(pattern, a);
  prepare(name, b);
  for (int i = 0; i < 8; i++) {
    if (a[i] == '?' && b[i] != '?') a[i] = b[i];
    if (b[i] == '?' && a[i] != '?') b[i] = a[i];
  }
  return strncasecmp(a, b, 8);
}

int frontend_command(int argc, char** argv) {
  // On this platform a leading "/" starts an absolute path, not an option,
  // so arguments are taken as typed; the game pattern comes from the part
  // of the game argument after its last "/" or "\", as the game name does.
  std::string pattern;
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] != '-') {
      std::string name = argv[i];
      size_t cut = name.find_last_of("/\\");
      if (cut != std::string::npos) name.erase(0, cut + 1);
      if (!name.empty() && name[0] != '.') pattern = name.substr(0, name.find('.')).substr(0, 8);
      break;
    }
  }

  int listing = LIST_NONE, verify = 0, identify = 0;
  bool clones = true, help = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    for (const Command& c : commands) {
      if (strcasecmp(arg, c.name) != 0 || (c.needs_pattern && pattern.empty())) continue;
      if (c.listing) listing = c.listing;
      if (c.verify) verify = c.verify;
      if (c.identify) identify = c.identify;
    }
    if (strcasecmp(arg, "-noclones") == 0) clones = false;
    if (strcasecmp(arg, "-?") == 0 || strcasecmp(arg, "-h") == 0 || strcasecmp(arg, "-help") == 0) help = true;
  }
  if (pattern.empty() && listing == LIST_NONE && verify == 0) help = true;
  if (help) {
    print_help();
    return 0;
  }

  auto shown = [&](const GameDefinition* game) {
    return (clones || !is_clone(game)) && wildcard_name_compare(pattern.c_str(), game->name) == 0;
  };
  int total = 0;
  while (driver_list[total]) total++;

  switch (listing) {
    case LIST_SHORT: {
      std::printf("\nZOLT currently supports the following games:\n\n");
      int count = 0;
      for (int i = 0; i < total; i++) {
        if (!shown(driver_list[i])) continue;
        std::printf("%-8s", driver_list[i]->name);
        count++;
        std::printf(count % 8 ? "  " : "\n");
      }
      if (count % 8) std::printf("\n");
      std::printf("\n");
      if (count != total) std::printf("Total ROM sets displayed: %4d - ", count);
      std::printf("Total ROM sets supported: %4d\n", total);
      return 0;
    }
    case LIST_FULL:
      std::printf("Name:     Description:\n");
      for (int i = 0; i < total; i++) {
        const GameDefinition* game = driver_list[i];
        if (!shown(game)) continue;
        std::printf("%-10s\"%s", game->name, short_description(game->description).c_str());
        const char* note = game->description ? std::strchr(game->description, '(') : nullptr;
        if (clones && note) std::printf(" %s", note);
        std::printf("\"\n");
      }
      return 0;
    case LIST_CLONES:
      std::printf("Name:    Clone of:\n");
      for (int i = 0; i < total; i++) {
        const GameDefinition* game = driver_list[i];
        if (is_clone(game) && (wildcard_name_compare(pattern.c_str(), game->name) == 0 ||
                               wildcard_name_compare(pattern.c_str(), game->parent->name) == 0))
          std::printf("%-8s %-8s\n", game->name, game->parent->name);
      }
      return 0;
    case LIST_SAMDIR:
      std::printf("Name:     Samples dir:\n");
      return 0;
    case LIST_ROMS:
      for (int i = 0; i < total; i++) {
        const GameDefinition* game = driver_list[i];
        if (strcasecmp(pattern.c_str(), game->name) != 0) continue;
        if (rom_list_unknown(game)) {
          print_rom_list_unknown(game);
          return 1;
        }
        print_rom_list(game->rom_table, game->name);
        return 0;
      }
      std::fprintf(stderr, "Game \"%s\" not supported!\n", pattern.c_str());
      return 1;
    case LIST_SOURCEFILE:
      for (int i = 0; i < total; i++) {
        if (wildcard_name_compare(pattern.c_str(), driver_list[i]->name) == 0)
          std::printf("%-8s %s\n", driver_list[i]->name, driver_list[i]->source_file);
      }
      return 0;
    case LIST_NONE:
      break;
    default:
      return 0;  // listings of the audit and info parts: nothing to list yet
  }
  if (verify || identify) return 0;
  return FRONTEND_GO_ON;
}
