// The game definitions, the game list, the two port sets and the ROM tables,
// with the test cartridge loaded through the ROM loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "drivers/neogeo.h"
#include "drivers/neogeo_games.h"
#include "fileio.h"
#include "options.h"
#include "romload.h"
#include "support/cart.h"
#include "support/machine_scene.h"
#include "support/test_games.h"
#include "tests/support/inptport_rig.h"
#include "ui/frontend.h"
#include "unzip.h"

namespace {

using namespace zolt_test;

// Every definition's short name in table order.
const char* const definition_order =
    "neogeo nam1975 bstars tpgolf mahretsu ridhero ridheroh alpham2 cyberlip superspy mutnat kotm sengoku sengokh "
    "burningf burningh lbowling gpilots joyjoy quizdais lresort eightman legendos 2020bb 2020bbh socbrawl fatfury1 "
    "roboarmy fbfrenzy kotm2 sengoku2 bstars2 quizdai2 3countb aof samsho tophuntr fatfury2 ssideki kof94 aof2 "
    "fatfursp savagere ssideki2 samsho2 fatfury3 ssideki3 kof95 samsho3 rbff1 aof3 kof96 ssideki4 kizuna samsho4 "
    "rbffspec kof97 lastblad irrmaze rbff2 mslug2 kof98 lastbld2 neocup98 mslugx kof99 kof99n kof99p garou garouo "
    "garoup s1945p mslug3 kof2000 sengoku3 maglord maglordh ncombat bjourney crsword trally ncommand wh1 wh2 wh2j "
    "aodk whp mosyougi overtop ninjamas twinspri janshin pulstar spinmast wjammers karnovr strhoop magdrop2 "
    "magdrop3 nitd gururin miexchng panicbom kabukikl neobombe minasan bakatono turfmast mslug zedblade viewpoin "
    "quizkof stakwin ragnagrd pgoal stakwin2 shocktro shocktrj shocktr2 galaxyfg wakuwak7 pbobblen pbobbl2n "
    "marukodq doubledr gowcaizr sdodgeb tws96 blazstar preisle2 fightfev pspikes2 sonicwi2 sonicwi3 popbounc "
    "androdun puzzledp neomrdo goalx3 neodrift breakers puzzldpr breakrev flipshot ctomaday ganryu diggerma";

// Names that occur in definition_order but must be absent from game_list: the system set plus the
// five games kept in neo_unlisted_games. A game that moves into the list has to leave this set, or
// the order test fails.
const std::set<std::string> unlisted = {"neogeo", "s1945p", "mslug3", "kof2000", "sengoku3", "nitd"};

// Splits at white space. The string pieces of definition_order are joined by the compiler, so
// every piece but the last has to end with a space; otherwise two names would fuse into one.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Walks game_list up to its closing null pointer, keeping the list's order, which the order and
// -listfull tests compare entry by entry.
std::vector<const GameDefinition*> listed_games() {
  std::vector<const GameDefinition*> out;
  for (int i = 0; game_list[i]; i++) out.push_back(game_list[i]);
  return out;
}

// Looks a definition up in three places: the system set, which is in neither array, then the
// listed games, then the unlisted ones. An unknown name gives null, so callers that go on to use
// the result rely on the name coming from the table.
const GameDefinition* find_definition(const std::string& name) {
  if (name == "neogeo") return &driver_neogeo;
  for (int i = 0; game_list[i]; i++)
    if (name == game_list[i]->name) return game_list[i];
  for (int i = 0; neo_unlisted_games[i]; i++)
    if (name == neo_unlisted_games[i]->name) return neo_unlisted_games[i];
  return nullptr;
}

TEST(NeoGames, ListHoldsTheListedGamesInTableOrder) {
  std::vector<std::string> expected;
  // The expected list is the name table without the unlisted names: 147 names less 6 leave the 141
  // checked below. Comparing vectors rather than sets makes the order count too.
  for (const std::string& n : words(definition_order))
    if (!unlisted.count(n)) expected.push_back(n);
  std::vector<std::string> got;
  for (const GameDefinition* g : listed_games()) got.push_back(g->name);
  EXPECT_EQ(got.size(), 141u);
  EXPECT_EQ(got, expected);

  // The five defined but unlisted games, all descending from the system set.
  std::vector<std::string> hidden;
  for (int i = 0; neo_unlisted_games[i]; i++) {
    hidden.push_back(neo_unlisted_games[i]->name);
    EXPECT_EQ(neo_unlisted_games[i]->parent, &driver_neogeo);
  }
  // The null-terminated array of hidden games is compared as a vector as well, so its order is
  // fixed just like that of the listed games.
  EXPECT_EQ(hidden, (std::vector<std::string>{"s1945p", "mslug3", "kof2000", "sengoku3", "nitd"}));
  for (const std::string& n : words(definition_order)) EXPECT_NE(find_definition(n), nullptr) << n;
}

TEST(NeoGames, SystemSetIsTheParentOfEveryGameAndNoGame) {
  EXPECT_STREQ(driver_neogeo.name, "neogeo");
  EXPECT_STREQ(driver_neogeo.description, "Neo-Geo");
  EXPECT_STREQ(driver_neogeo.year, "1990");
  EXPECT_EQ(driver_neogeo.flags, static_cast<uint32_t>(NOT_A_DRIVER));
  EXPECT_EQ(driver_neogeo.parent, &root_game_definition);
  EXPECT_EQ(driver_neogeo.machine, &neo_machine_vblank);
  EXPECT_EQ(driver_neogeo.input_ports, neo_ports_standard);
  EXPECT_NE(driver_neogeo.rom_table, nullptr);
  for (const std::string& n : words(definition_order)) {
    const GameDefinition* g = find_definition(n);
    ASSERT_NE(g, nullptr);
    // Climbs from a game towards the system set and stops at the ancestor directly below it. For
    // kof99n that is kof99, whose parent is driver_neogeo. A chain that missed the system set
    // would end at a null parent and fail the check, and the system set itself stops the loop at
    // once.
    const GameDefinition* top = g;
    while (top->parent && top->parent != &driver_neogeo && top != &driver_neogeo) top = top->parent;
    EXPECT_TRUE(g == &driver_neogeo || top->parent == &driver_neogeo) << n;
  }
}

TEST(NeoGames, ClonesFlagsMachinesAndPorts) {
  // Maps a clone to the game it derives from. A name without an entry is expected to hang directly
  // under the system set, so a new clone has to be added here.
  const std::map<std::string, std::string> clones = {
      {"ridheroh", "ridhero"}, {"sengokh", "sengoku"},   {"burningh", "burningf"}, {"2020bbh", "2020bb"},
      {"kof99n", "kof99"},     {"kof99p", "kof99"},      {"garouo", "garou"},      {"garoup", "garou"},
      {"maglordh", "maglord"}, {"shocktrj", "shocktro"}, {"puzzldpr", "puzzledp"},
  };
  // The flag is held by each definition and does not follow from the parent: garou and garouo are
  // expected to carry it, while their sibling garoup is expected to have no flags.
  const std::set<std::string> not_working = {"garou", "garouo", "s1945p", "mslug3", "kof2000", "sengoku3"};
  for (const std::string& n : words(definition_order)) {
    // The system set is left out because its parent, flags and missing game status differ; the
    // test before this one covers it.
    if (n == "neogeo") continue;
    const GameDefinition* g = find_definition(n);
    SCOPED_TRACE(n);
    auto clone = clones.find(n);
    EXPECT_STREQ(g->parent->name, clone == clones.end() ? "neogeo" : clone->second.c_str());
    EXPECT_EQ(g->flags, not_working.count(n) ? static_cast<uint32_t>(GAME_NOT_WORKING) : 0u);
    // One game differs from the rest in its machine, mosyougi, and one in its ports, irrmaze. The
    // other names must share the same machine and port objects, as the pointers are compared, not
    // the contents.
    EXPECT_EQ(g->machine, n == "mosyougi" ? &neo_machine_raster_polled : &neo_machine_vblank);
    EXPECT_EQ(g->input_ports, n == "irrmaze" ? neo_ports_trackball : neo_ports_standard);
    EXPECT_EQ(g->init, &neo_driver_init);
    EXPECT_STREQ(g->source_file, "src/drivers/neogeo.c");
    // The pointer is tested before its first character is read, so a missing text fails the
    // expectation instead of crashing the test.
    EXPECT_TRUE(g->description && *g->description && g->year && *g->year && g->manufacturer && *g->manufacturer);
    // A ROM table is expected for nam1975 alone, and rom_list_unknown must say the opposite for
    // every name. Giving another game its table means changing both expectations.
    EXPECT_EQ(g->rom_table != nullptr, n == "nam1975");
    EXPECT_EQ(rom_list_unknown(g), n != "nam1975");
  }
}

// Samples of different kinds of record: a plain game, clones such as kof99p, and the unlisted
// sengoku3, which is reached through find_definition. Years are strings, so a year that is not
// fully known can be written as "199?".
TEST(NeoGames, RecordsKeepThePublishedFacts) {
  struct Case {
    const char* name;
    const char* description;
    const char* year;
    const char* maker;
  } cases[] = {
      {"nam1975", "NAM-1975", "1990", "SNK"},
      {"ridheroh", "Riding Hero (set 2)", "1990", "SNK"},
      {"kof99p", "The King of Fighters '99 (set 3)", "1999", "SNK"},
      {"sengoku3", "Sengoku 3 / Sengoku Densho 2001", "2001", "SNK Playmore"},
      {"wh2j", "World Heroes 2 Jet", "1994", "ADK / SNK"},
      {"pbobbl2n", "Puzzle Bobble 2 / Bust-A-Move Again (Neo-Geo version)", "199?", "Taito"},
      {"diggerma", "Digger Man (unreleased prototype)", "200?", "Kyle Hodgetts"},
  };
  for (const Case& c : cases) {
    const GameDefinition* g = find_definition(c.name);
    ASSERT_NE(g, nullptr) << c.name;
    EXPECT_STREQ(g->description, c.description);
    EXPECT_STREQ(g->year, c.year);
    EXPECT_STREQ(g->manufacturer, c.maker);
  }
}

// What a front-end command writes: standard output, then standard error.
std::string front_end(std::initializer_list<std::string> args, int* result) {
  // Args supplies the argc and argv that the command expects. The two streams are captured
  // separately and joined afterwards, so the result does not show how their lines were
  // interleaved.
  Args a(args);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  *result = frontend_command(a.argc(), a.argv());
  std::string out = testing::internal::GetCapturedStdout();
  return out + testing::internal::GetCapturedStderr();
}

TEST(NeoGames, ListFullShowsEveryListedGame) {
  int result = -1;
  const std::string out = front_end({"-listfull"}, &result);
  EXPECT_EQ(result, 0);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // One heading line and 141 games. This has to be an ASSERT, because the loop below indexes
  // lines[i + 1] for every listed game.
  ASSERT_EQ(lines.size(), 142u);
  EXPECT_EQ(lines[0], "Name:     Description:");
  const std::vector<const GameDefinition*> games = listed_games();
  for (size_t i = 0; i < games.size(); i++) {
    std::string d = games[i]->description;  // shown with a leading "The " moved behind
    std::string note;
    // Cuts off a note in brackets first, so that the article lands before it. "The King of
    // Fighters '99 (set 3)" becomes the title "The King of Fighters '99" and the note " (set 3)",
    // and is expected as "King of Fighters '99, The (set 3)".
    if (size_t p = d.find(" ("); p != std::string::npos) note = d.substr(p), d.erase(p);
    // Searching backwards from position 0 can match at the very start alone, so a "The " further
    // inside a title is left where it is.
    if (d.rfind("The ", 0) == 0) d = d.substr(4) + ", The";
    char name[16];
    // The name is padded to ten characters, the width of the heading's first column. The listed
    // names have at most eight, so at least two blanks follow.
    std::snprintf(name, sizeof name, "%-10s", games[i]->name);
    EXPECT_EQ(lines[i + 1], std::string(name) + "\"" + d + note + "\"");
  }
  // A fixed line beside the computed ones: superspy is the ninth listed game, and the heading
  // takes index 0. It would catch a mistake shared by the rule rebuilt above and the command.
  EXPECT_EQ(lines[9], "superspy  \"Super Spy, The\"");
}

TEST(NeoGames, ListRomsOfTheBiosLessGameAndOfAnUnknownOne) {
  int result = -1;
  std::string out = front_end({"-listroms", "nam1975"}, &result);
  EXPECT_EQ(result, 0);
  // Matching at position 0 checks the start of the output and leaves the remaining ROM lines open.
  // The last two files shown have real checksums, the first two have none.
  EXPECT_EQ(out.rfind("This is the list of the ROMs required for driver \"nam1975\".\n"
                      "Name              Size       Checksum\n"
                      "nam_p1.rom     524288 bytes  NO GOOD DUMP KNOWN\n"
                      "nam_s1.rom      65536 bytes  NO GOOD DUMP KNOWN\n"
                      "ng-sfix.rom    131072 bytes  354029fc\n"
                      "neo-geo.rom    131072 bytes  9036d879\n",
                      0),
            0u)
      << out;
  // Two failures that share the result 1 but not the message: kof98 is a defined game without a
  // ROM table, while nosuch has no definition at all.
  out = front_end({"-listroms", "kof98"}, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, "kof98: the ROM list of this game is not known to this build\n");
  out = front_end({"-listroms", "nosuch"}, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, "Game \"nosuch\" not supported!\n");
}

// The port sets: default values, DIP switch defaults and the own keys.
class NeoPorts : public InputPortRig {
 protected:
  // Runs the vblank update before reading, so that the values reflect the keys set by the latest
  // hold(). The ports are returned in index order from 0.
  std::vector<uint16_t> values(int ports) {
    input_ports_vblank_update();
    std::vector<uint16_t> v;
    for (int i = 0; i < ports; i++) v.push_back(input_port_read(i));
    return v;
  }
  // The default setting's name of the DIP switch named `name`.
  std::string dip_default(const char* name) {
    // In the port list a switch's name entry is followed directly by its settings. The name entry
    // holds the default bits, and the setting whose value equals those bits under the mask
    // supplies the text.
    const InputPort* in = Machine->input_ports;
    for (; in->type != IPT_END; in++) {
      // The type is checked before the name is turned into a string, so entries of other kinds,
      // which may have no name, are skipped without touching it.
      if (ip_base_type(in->type) != IPT_DIPSWITCH_NAME || std::string(in->name) != name) continue;
      // Ends at the first entry that is not a setting, which keeps the search inside this switch.
      // If no setting matches, the outer loop goes on and may end with the empty string.
      for (const InputPort* s = in + 1; ip_base_type(s->type) == IPT_DIPSWITCH_SETTING; s++)
        if (s->default_value == (in->default_value & in->mask)) return s->name;
    }
    return "";
  }
};

TEST_F(NeoPorts, StandardDefaultsAndOwnKeys) {
  load(neo_ports_standard);
  // Inputs are active low, so an idle control reads as a set bit and a pressed key clears its own.
  // With key 5 held, port 4 goes from 0x27 to 0x26; with key 9 it goes to 0x23.
  EXPECT_EQ(values(7), (std::vector<uint16_t>{0xff, 0xff, 0xff, 0xff, 0x27, 0x02, 0xc0}));
  EXPECT_EQ(dip_default("Territory"), "Europe");
  EXPECT_EQ(dip_default("Test Switch"), "Off");
  EXPECT_EQ(dip_default("Coin Chutes?"), "2?");
  EXPECT_EQ(dip_default("Autofire (in some games)"), "Off");
  EXPECT_EQ(dip_default("COMM Setting"), "Off");
  EXPECT_EQ(dip_default("Free Play"), "Off");
  EXPECT_EQ(dip_default("Freeze"), "Off");

  struct Press {
    InputCode key;
    int port;
    uint16_t value;
  } presses[] = {
      {KEYCODE_UP, 0, 0xfe},       {KEYCODE_LCONTROL, 0, 0xef}, {KEYCODE_R, 1, 0xfe},
      {KEYCODE_1, 2, 0xfe},        {KEYCODE_6, 2, 0xfd},        {KEYCODE_2, 2, 0xfb},
      {KEYCODE_7, 2, 0xf7},        {KEYCODE_5, 4, 0x26},        {KEYCODE_9, 4, 0x23},
      {KEYCODE_F2, 6, 0x40},
  };
  for (const Press& p : presses) {
    // A new hold() replaces the keys held before: key 6 gives 0xfd on port 2, with the bit of the
    // preceding key 1 set again.
    hold({p.key});
    EXPECT_EQ(values(7)[p.port], p.value) << "key " << p.key;
  }
  hold({});
}

TEST_F(NeoPorts, TrackballSet) {
  load(neo_ports_trackball);
  // This set has an eighth port, and ports 0 and 7 rest at 0x7f instead of 0xff. Both players'
  // first buttons share port 1: left control clears bit 4 (0xef) and A clears bit 6 (0xbf).
  EXPECT_EQ(values(8), (std::vector<uint16_t>{0x7f, 0xff, 0xff, 0xff, 0x27, 0x02, 0xc0, 0x7f}));
  hold({KEYCODE_LCONTROL});
  EXPECT_EQ(values(8)[1], 0xef);
  hold({KEYCODE_A});  // player 2 button 1
  EXPECT_EQ(values(8)[1], 0xbf);
  hold({});
}

// The test cartridge through the ROM loader, from its zip archives and from
// its directories.
class NeoCartLoad : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The whole machine state is copied before its regions are emptied. The loader then starts
    // from blank regions, and the earlier ones come back with the copy in TearDown.
    saved_ = *Machine;
    for (MemoryRegion& r : Machine->regions) r = MemoryRegion{};
    game_ = find_definition("nam1975");
    Machine->game = game_;
    Machine->machine = game_->machine;
    Machine->sample_rate = 44100;
    // The parameter picks the form of the same cartridge, true for the zip archives and false for
    // the directories. The zip cache is cleared next, so nothing kept from an earlier search path
    // is used.
    decompose_rom_sample_path((GetParam() ? cart_zip_dir() : cart_set_dir()).c_str(), "");
    zip_cache_clear();
    run_failure_flag = 0;
  }
  void TearDown() override {
    // The loaded regions have to be freed before the saved state is copied back. In the other
    // order the loop would free the saved regions and lose the pointers to the loaded ones.
    for (int i = 0; i < MAX_MEMORY_REGIONS; i++) memory_region_free(i);
    *Machine = saved_;
    zip_cache_clear();
    decompose_rom_sample_path("", "");
    run_failure_flag = 0;
  }
  // The 68000 word at a byte offset of a region (host-order words).
  static uint16_t word(int region, uint32_t offset) {
    // Words are kept in host order, so reading a uint16_t gives the 68000's value on any host. The
    // offset is in bytes and should be even, as the division by two drops bit 0.
    return reinterpret_cast<const uint16_t*>(memory_region_base(region))[offset / 2];
  }

  const GameDefinition* game_ = nullptr;
  MachineState saved_{};
};

std::string without_progress(const std::string& out) { return console_text(out); }

TEST_P(NeoCartLoad, LoadsWithOnlyChecksumWarnings) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(readroms(), 0);
  const std::string out = without_progress(testing::internal::GetCapturedStderr());
  // The warnings are expected in loading order. The text stops before the checksum of ng-sfix.rom,
  // so the contents of the test ROM may change without touching this check.
  std::string expected;
  for (const char* f : {"nam_p1.rom", "nam_s1.rom"}) expected += std::string(f) + "   NO GOOD DUMP KNOWN\n";
  expected += "ng-sfix.rom  WRONG CRC";
  EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
  EXPECT_EQ(out.find("NOT FOUND"), std::string::npos) << out;
  EXPECT_NE(out.find("neo-geo.rom  WRONG CRC (expected: 9036d879 found: "), std::string::npos) << out;
  EXPECT_NE(out.find("nam_c6.rom   NO GOOD DUMP KNOWN\nWARNING: the game might not run correctly.\n"),
            std::string::npos)
      << out;

  // The program's vectors and the system ROM's jump table as 68000 words.
  EXPECT_EQ(memory_region_size(NEO_REGION_PROGRAM), 0x100000u);
  // The first four words are the 68000's reset vectors: stack pointer 0x0010f300 and start address
  // 0x00c00402. The latter points into the system ROM at offset 0x402, where the jmp is checked
  // below.
  EXPECT_EQ(word(NEO_REGION_PROGRAM, 0), 0x0010);
  EXPECT_EQ(word(NEO_REGION_PROGRAM, 2), 0xf300);
  EXPECT_EQ(word(NEO_REGION_PROGRAM, 4), 0x00c0);
  EXPECT_EQ(word(NEO_REGION_PROGRAM, 6), 0x0402);
  EXPECT_EQ(word(NEO_REGION_PROGRAM, 0x100), 0x4e45);  // "NE"
  EXPECT_EQ(word(NEO_REGION_BIOS, 0x402), 0x4ef9);     // jmp
  // The sound program over the board's; the shrink table; both fix sets.
  EXPECT_EQ(memory_region_base(NEO_REGION_AUDIO)[0], 0xf3);  // di
  // The table is read as rows of 256 entries. Row 255 maps entry 17 to 17, while row 127 maps
  // entry 64 to 128, twice as far.
  EXPECT_EQ(memory_region_base(NEO_REGION_SHRINK)[255 * 256 + 17], 17);
  EXPECT_EQ(memory_region_base(NEO_REGION_SHRINK)[127 * 256 + 64], 128);
  const uint8_t* fix = memory_region_base(NEO_REGION_FIX);
  for (uint32_t base : {0x0u, 0x20000u}) {
    int lit = 0;
    // A fix character takes 32 bytes, so 'Z' (90) starts at 2880 in a set. Some nonzero byte
    // there, in the set at 0 and in the one at 0x20000, shows that both were loaded.
    for (int i = 0; i < 32; i++) lit += fix[base + 'Z' * 32 + i] != 0;
    EXPECT_GT(lit, 0) << base;
  }
  EXPECT_EQ(memory_region_size(NEO_REGION_SPRITES), 0x300000u);
  EXPECT_EQ(memory_region_size(NEO_REGION_ADPCMA), 0x80000u);
  EXPECT_EQ(memory_region_size(NEO_REGION_DELTAT), 0x180000u);
}

// Runs the load test once per form, and the name function makes the two runs appear as Directory
// and Zip instead of as numbers.
INSTANTIATE_TEST_SUITE_P(Forms, NeoCartLoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Zip" : "Directory"; });

TEST(NeoCart, MissingSystemRomEndsTheRunWithTheReport) {
  TempDir dir;
  const std::string roms = dir.mkdir("roms");
  // The set is copied because a file is about to be removed; the shared cartridge directory has to
  // stay whole for the other tests.
  std::filesystem::copy(cart_set_dir(), roms, std::filesystem::copy_options::recursive);
  std::filesystem::remove(roms + "/neogeo/neo-geo.rom");
  std::string out;
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg nam1975 -rompath roms", out), 1);
  out = console_text(out);
  EXPECT_NE(out.find("neo-geo.rom  NOT FOUND\n"), std::string::npos) << out;
  const std::string tail = "ERROR: required files are missing, the game cannot be run.\n";
  // Guards the subtraction below: with output shorter than the tail, the unsigned difference would
  // wrap round and substr would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

}  // namespace
