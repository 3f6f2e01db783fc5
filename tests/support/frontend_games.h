// A game list with ROM tables for the front end's listings, verification
// and identification: a system set, parents and clones, a merge and a wrong
// merge, a ROM with continuation pieces, a ROM with no good dump known, a
// vertical game, a fast game, a 150-ROM game, a vector game and a game whose
// ROM list is not known. The ROMs' contents are pattern(length, seed), so a
// test can build the sets on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"
#include "support/test_games.h"

namespace zolt_test {

// Indices into front_game_list.
enum : int {
  FG_ALPHA = 0,  // "The Alpha Mission (World)"
  FG_ALPHAJ,     // clone of alpha: an own ROM, a merge, a wrong merge, a renamed copy
  FG_VERT,       // vertical, year "199?", maker with 0xE9, a ROM named "a%s%n"
  FG_FAST,       // 59.185 fps, 250 lines; not working
  FG_FASTB,      // clone of fast, working; two YM2610s
  FG_BROKEN,     // not working, no working variant
  FG_BIG,        // 150 ROMs
  FG_VECGAME,    // vector screen
  FG_UNKNOWN,    // no ROM table while its parent has one
  FG_COUNT
};
extern const GameDefinition* const front_game_list[];
extern const GameDefinition front_system;  // "neogeo"

// One ROM file of a set: its name and contents.
struct RomFile {
  std::string name;
  std::vector<uint8_t> data;
};
// The files of a set as its table wants them.
std::vector<RomFile> rom_files(const GameDefinition* game);
// pattern(length, seed) and its CRC-32.
std::vector<uint8_t> rom_bytes(uint32_t length, unsigned seed);
uint32_t rom_crc(uint32_t length, unsigned seed);

// A start-up scene with front_game_list as the game list, the scratch
// directory as the ROM path, the stat and zip caches emptied.
class FrontScene {
 public:
  FrontScene();
  ~FrontScene();
  const TempDir& dir() const { return scene_.dir(); }
  // Writes the files as the set dir/<name>.zip or dir/<name>/ and empties
  // the file layer's caches.
  void zip_set(const std::string& name, const std::vector<RomFile>& files) const;
  void dir_set(const std::string& name, const std::vector<RomFile>& files) const;

 private:
  StartupScene scene_;
};

// What a front-end command gave: its exit code and all it printed.
struct FrontOutcome {
  int rc;
  std::string out, err;
};
// Runs frontend_command on "zolt" followed by args, capturing stdout and stderr.
FrontOutcome run_front(std::vector<std::string> args);

}  // namespace zolt_test
