/*
 * Defines invented games with ROM tables, builds their sets on disk and runs front-end commands on
 * them. While the static tables initialise, rom() records each ROM's length and seed under its
 * CRC. rom_files() later walks a game's table and uses that record to make the bytes again, so the
 * tables hold no data. A test creates a FrontScene, writes sets through zip_set() or dir_set(),
 * then calls run_front().
 */
#include "support/frontend_games.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "drivers/neogeo.h"
#include "fileio.h"
#include "romload.h"
#include "strformat.h"
#include "ui/frontend.h"
#include "unzip.h"

namespace zolt_test {

namespace {

// The contents of every ROM with a good dump, by CRC: {length, seed}.
std::map<uint32_t, std::pair<uint32_t, unsigned>>& contents() {
  // Created on the first call, which comes from the ROM tables' own initialisation at start-up, so
  // the map exists before its first entry is written.
  static std::map<uint32_t, std::pair<uint32_t, unsigned>> by_crc;
  return by_crc;
}

// A ROM whose file is pattern(file_length, seed); the load reads `length`
// bytes of it (the rest comes by continuation pieces).
RomModule rom(const char* name, uint32_t offset, uint32_t length, unsigned seed, uint32_t file_length = 0,
              uint32_t flags = 0) {
  // Zero means that one piece loads the whole file. alpha_p1.rom passes 0x1000 with a length of
  // 0x800, so its CRC covers both halves and not just the first piece.
  if (!file_length) file_length = length;
  const uint32_t crc = rom_crc(file_length, seed);
  // A ROM listed by several tables, such as sfix.rom, has the same length and seed each time and
  // just rewrites its own entry.
  contents()[crc] = {file_length, seed};
  return ROMX_LOAD(name, offset, length, crc, flags);
}
// A ROM whose table CRC is the complement of its file's.
RomModule rom_redump(const char* name, uint32_t offset, uint32_t length, unsigned seed) {
  RomModule r = rom(name, offset, length, seed);
  // Inverted only after rom() has filed the contents under the true CRC; rom_files() inverts it
  // back to find them.
  r.crc = ~r.crc;
  return r;
}

constexpr uint32_t BE16 = ROMREGION_16BIT | ROMREGION_BE;

// board() stores the pointer and not the numbers, so these arrays must live as long as the machine
// definitions.
const int32_t one_ym2610[2] = {1, 8000000};
const int32_t two_ym2610[2] = {2, 4000000};

MachineDefinition board(ClipRect visible, float fps, uint32_t video, const int32_t* sound_chips, bool stereo) {
  MachineDefinition m{};
  m.cpu[0] = {CPU_M68000, 12000000, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
  // A null sound_chips leaves out both the sound CPU and the YM2610, so a board has either both or
  // neither.
  if (sound_chips)
    m.cpu[1] = {CPU_Z80 | CPU_AUDIO_CPU, 6000000, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  m.fps = fps;
  m.screen_width = 320;
  m.screen_height = 256;
  m.default_visible_area = visible;
  m.total_colors = 4096;
  m.video_attributes = video;
  m.sound_attributes = stereo ? uint32_t{SOUND_SUPPORTS_STEREO} : 0u;
  if (sound_chips) m.sound[0] = {SOUND_YM2610, sound_chips};
  return m;
}

const MachineDefinition neo_like = board({8, 311, 16, 239}, 60.0f, 0, one_ym2610, true);
const MachineDefinition tall = board({0, 223, 0, 287}, 60.0f, VIDEO_SUPPORTS_DIRTY, one_ym2610, false);
const MachineDefinition fast_board = board({0, 319, 0, 249}, 59.185f, 0, one_ym2610, true);
const MachineDefinition fast_two_chips = board({0, 319, 0, 249}, 59.185f, 0, two_ym2610, true);
const MachineDefinition vector_board = board({0, 399, 0, 299}, 40.0f, VIDEO_TYPE_VECTOR, nullptr, false);

// sfix.rom comes back in the tables of alpha and alphaj with the same name and CRC, which makes it
// a ROM shared with the system set.
const RomModule system_roms[] = {
    ROM_REGION(0x1000, REGION_USER1, BE16),
    rom("sys.rom", 0, 0x1000, 1),
    ROM_REGION(0x1000, REGION_GFX1),
    rom("sfix.rom", 0, 0x800, 2),
    ROM_END,
};

// alpha_p1.rom is split: file bytes 0 to 0x7ff load at 0, and the continuation puts bytes 0x800 to
// 0xfff at 0x1000. The CRC of 0 on alpha_n1.rom matches no entry in contents(), so rom_files()
// gives it filler bytes.
const RomModule alpha_roms[] = {
    ROM_REGION(0x2000, REGION_CPU1, BE16),
    rom("alpha_p1.rom", 0x0000, 0x800, 10, 0x1000),
    ROM_CONTINUE(0x1000, 0x800),
    ROM_REGION(0x1000, REGION_GFX1),
    rom("sfix.rom", 0, 0x800, 2),
    rom("alpha_s1.rom", 0x800, 0x800, 13),
    ROM_REGION(0x1000, REGION_SOUND1, ROMREGION_SOUNDONLY),
    rom("alpha_v1.rom", 0, 0x1000, 11),
    ROM_REGION(0x600, REGION_CPU2),
    rom("alpha_m1.rom", 0, 0x400, 12),
    ROM_LOAD("alpha_n1.rom", 0x400, 0x200, 0),  // no good dump known
    ROM_END,
};

// Each way a clone can relate to its parent: alphaj_p1.rom is its own, sfix.rom is identical, and
// alpha_s1.rom has the parent's name and length but the inverted CRC.
const RomModule alphaj_roms[] = {
    ROM_REGION(0x2000, REGION_CPU1, BE16),
    rom("alphaj_p1.rom", 0, 0x1000, 20),
    ROM_REGION(0x1000, REGION_GFX1),
    rom("sfix.rom", 0, 0x800, 2),
    rom_redump("alpha_s1.rom", 0x800, 0x800, 13),
    ROM_REGION(0x1000, REGION_SOUND1, ROMREGION_SOUNDONLY),
    rom("alpha_v1.rom", 0, 0x1000, 21),  // the parent's name with another CRC
    ROM_REGION(0x400, REGION_CPU2, ROMREGION_DISPOSE),
    rom("alphaj_m1.rom", 0, 0x400, 12),  // the parent's alpha_m1.rom renamed
    ROM_END,
};

// The name "a%s%n" shows whether a listing prints names as plain text: used as a printf format, it
// would be read as conversions.
const RomModule vert_roms[] = {
    ROM_REGION(0x1000, REGION_CPU1, BE16),
    rom("vert_p1.rom", 0, 0x1000, 30),
    ROM_REGION(0x100, REGION_PROMS),
    rom("a%s%n", 0, 0x100, 31),
    ROM_END,
};

const RomModule fast_roms[] = {
    ROM_REGION(0x1000, REGION_CPU1, BE16),
    rom("fast_p1.rom", 0, 0x1000, 40),
    ROM_END,
};

const RomModule fastb_roms[] = {
    ROM_REGION(0x1000, REGION_CPU1, BE16),
    rom("fastb_p1.rom", 0, 0x1000, 41),
    ROM_REGION(0x100, 0x50, 0x100),
    rom("fastb_k1.rom", 0, 0x100, 42),
    ROM_END,
};

const RomModule broken_roms[] = {
    ROM_REGION(0x1000, REGION_CPU1, BE16),
    rom("broken_p1.rom", 0, 0x1000, 50),
    ROM_END,
};

const RomModule vec_roms[] = {
    ROM_REGION(0x1000, REGION_CPU1, BE16),
    rom("vec_p1.rom", 0, 0x1000, 60),
    ROM_END,
};

// 150 ROMs of 256 bytes: big000.rom to big149.rom.
const std::vector<std::string> big_names = [] {
  std::vector<std::string> names;
  // Three digits with leading zeros keep alphabetical order the same as table order.
  for (int i = 0; i < 150; i++) names.push_back(string_printf("big%03d.rom", i));
  return names;
}();
// The entries keep c_str() pointers into big_names, which must therefore be defined first and
// never change afterwards.
const std::vector<RomModule> big_roms = [] {
  std::vector<RomModule> t{ROM_REGION(150 * 0x100, REGION_CPU1)};
  // ROM i loads at i * 0x100, so big149.rom starts at 0x9500 and ends exactly at the region's size
  // of 0x9600. The seeds run from 100 to 249, giving each ROM its own seed.
  for (int i = 0; i < 150; i++) t.push_back(rom(big_names[i].c_str(), i * 0x100, 0x100, 100 + i));
  t.push_back(ROM_END);
  return t;
}();

constexpr const char* SRC = "src/drivers/neogeo.c";

const GameDefinition alpha = {SRC, &front_system, "alpha", "The Alpha Mission (World)", "1991", "SNK",
                              &neo_like, neo_ports_standard, nullptr, alpha_roms, 0};
const GameDefinition alphaj = {SRC, &alpha, "alphaj", "The Alpha Mission (Japan)", "1991", "SNK",
                               &neo_like, neo_ports_standard, nullptr, alphaj_roms, 0};
// The byte 0xE9 is an accented e in Latin-1 but not valid UTF-8 on its own. The space after it
// also ends the hex escape, which would otherwise swallow any hex digit that followed.
const GameDefinition vert = {SRC, &front_system, "vert", "Vertical Shooter", "199?", "Caf\xe9 Soft",
                             &tall, neo_ports_trackball, nullptr, vert_roms, ROT90};
const GameDefinition fast = {SRC, &front_system, "fast", "Fast Racer", "1993", "SNK", &fast_board,
                             neo_ports_standard, nullptr, fast_roms,
                             GAME_NOT_WORKING | GAME_IMPERFECT_COLORS | GAME_IMPERFECT_SOUND};
const GameDefinition fastb = {SRC, &fast, "fastb", "Fast Racer (bootleg)", "1993", "bootleg", &fast_two_chips,
                              neo_ports_standard, nullptr, fastb_roms,
                              GAME_WRONG_COLORS | GAME_NO_SOUND | GAME_NO_COCKTAIL};
const GameDefinition broken = {SRC, &front_system, "broken", "Broken Test", "1994", "SNK", &neo_like,
                               neo_ports_standard, nullptr, broken_roms, GAME_UNEMULATED_PROTECTION};
// data() is read while this object is initialised, so big_roms has to be defined above it.
const GameDefinition big = {SRC, &front_system, "big", "Big Set", "1995", "SNK", &neo_like,
                            neo_ports_standard, nullptr, big_roms.data(), 0};
const GameDefinition vecgame = {SRC, &front_system, "vecgame", "Vector Test", "1982", "SNK", &vector_board,
                                nullptr, nullptr, vec_roms, 0};
const GameDefinition unknown = {SRC, &front_system, "unknown", "Unknown Set", "1990", "SNK", &neo_like,
                                neo_ports_standard, nullptr, nullptr, 0};

}  // namespace

// Not an entry of front_game_list: it is reached through the parent pointers of the games. The
// extern declaration in the header gives this const object external linkage.
const GameDefinition front_system = {SRC, &root_game_definition, "neogeo", "Neo-Geo", "1990", "SNK",
                                     &neo_like, neo_ports_standard, nullptr, system_roms, NOT_A_DRIVER};

// The order must match the FG_ constants, which index this array; the null at index FG_COUNT ends
// the list.
const GameDefinition* const front_game_list[] = {&alpha, &alphaj, &vert,    &fast,    &fastb,
                                                 &broken, &big,   &vecgame, &unknown, nullptr};

std::vector<uint8_t> rom_bytes(uint32_t length, unsigned seed) { return pattern(length, seed); }

uint32_t rom_crc(uint32_t length, unsigned seed) { return ZipBuilder::crc_of(rom_bytes(length, seed)); }

std::vector<RomFile> rom_files(const GameDefinition* game) {
  std::vector<RomFile> files;
  for (const RomModule* region = rom_region_first(game); region; region = rom_region_next(region)) {
    for (const RomModule* r = rom_file_first(region); r; r = rom_file_next(r)) {
      uint32_t length = 0;
      // Adds up the pieces, so a split ROM counts in full. The sum is used only when no contents
      // are on record, as for alpha_n1.rom with 0x200 bytes.
      for (const RomModule* c = rom_chunk_first(r); c; c = rom_chunk_next(c)) length += rom_file_length(c);
      auto it = contents().find(rom_file_crc(r));
      // The second lookup finds the ROMs made by rom_redump(), whose true CRC is the complement of
      // the one in the table.
      if (it == contents().end()) it = contents().find(~rom_file_crc(r));
      // A ROM with no good dump known: any bytes of the right length.
      std::vector<uint8_t> data = it != contents().end() ? rom_bytes(it->second.first, it->second.second)
                                                         : rom_bytes(length, 999);
      files.push_back({rom_file_name(r), std::move(data)});
    }
  }
  return files;
}

FrontScene::FrontScene() {
  // scene_ is constructed before this body runs, so the game list and ROM path set here replace
  // whatever it set up.
  driver_list = front_game_list;
  decompose_rom_sample_path(".", ".");  // the sets lie in the scratch directory
  stat_cache_clear();
  zip_cache_clear();
}

FrontScene::~FrontScene() {
  stat_cache_clear();
  zip_cache_clear();
}

void FrontScene::zip_set(const std::string& name, const std::vector<RomFile>& files) const {
  ZipBuilder zip;
  for (const RomFile& f : files) zip.member(f.name, f.data, true);
  zip.write(dir() / (name + ".zip"));
  stat_cache_clear();  // the file layer caches what it saw
  zip_cache_clear();
}

void FrontScene::dir_set(const std::string& name, const std::vector<RomFile>& files) const {
  for (const RomFile& f : files) dir().file(name + "/" + f.name, f.data);
  stat_cache_clear();
  zip_cache_clear();
}

FrontOutcome run_front(std::vector<std::string> args) {
  // args is taken by value because the program name is added to it and argv needs writable
  // strings. It must not grow once the pointers below are collected, since they point into its
  // strings.
  args.insert(args.begin(), "zolt");
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  // Ends the array as main's argv ends, without being counted: one argument gives an argc of 2 and
  // three pointers.
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  FrontOutcome r;
  r.rc = frontend_command(static_cast<int>(args.size()), argv.data());
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

}  // namespace zolt_test
