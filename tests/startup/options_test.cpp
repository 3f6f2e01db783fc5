/*
 * Checks how a configuration file, a game's own section of it and the command line are resolved
 * into global settings such as options and dos_settings. Most tests pass a file text and arguments
 * to the fixture's parse and then read those globals. Because the globals and the configuration
 * file outlive one call, later steps of a test build on the file the earlier ones left behind.
 * Tests of what is written back go through written, which has to stop Allegro before the file on
 * disk can be read. Messages are checked through a log sink that collects text in one shared
 * string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "msdos/config.h"
#include "options.h"
#include "platform/allegro_start.h"
#include "support/test_games.h"

using namespace zolt_test;

namespace {

// Kept at namespace scope because the sink is a plain function with no context argument. It keeps
// growing across parses within a test, so a test that wants only the latest messages clears it
// first.
std::string g_log;
void capture(const char* text) { g_log += text; }

// section -> key -> value of an Allegro-format configuration text.
using ConfigText = std::map<std::string, std::map<std::string, std::string>>;

// Keys that stand before the first header are filed under the empty section name, which is how
// emulate_three is looked up below. A repeated key keeps its last value, and a line without an
// equals sign is dropped.
ConfigText parse_config(const std::string& text) {
  ConfigText out;
  std::istringstream in(text);
  std::string line, section;
  auto trim = [](std::string s) {
    // A blank string finds no first character and gives an empty result; testing that first keeps
    // the subtraction below from running on npos.
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // For "[config]" the bracket is found at 7, so 6 characters from position 1 give "config".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    // Splits at the first equals sign, so a value may itself contain one.
    if (eq != std::string::npos) out[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return out;
}

// The scene is a member, so it exists before SetUp runs and is destroyed only after TearDown has
// removed the sink.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    log_set_sink(capture);
  }
  void TearDown() override { log_set_sink(nullptr); }

  // Writes zolt.cfg, then resolves the options of a game from it.
  void parse(const std::string& cfg, Args args, int game = TG_NAM1975, const char* romdir = "") {
    // An empty cfg means "keep the file as it is", not "write an empty file". That lets several
    // calls in a test resolve different arguments against the same settings.
    if (!cfg.empty()) {
      // The stop has to come before the new text is written, or the old contents would be saved
      // over it.
      platform_allegro_stop();  // writes the file held so far, then forgets it
      scene.dir().file("zolt.cfg", cfg);
      platform_allegro_start();
    }
    // Has to follow the restart above, since stopping forgot which file was in use.
    platform_set_config_file(CONFIG_FILE_NAME);
    parse_options(args.argc(), args.argv(), game, romdir);
  }
  // Stops Allegro (which writes the file back) and reads zolt.cfg.
  std::string written() {
    // Allegro stays stopped after this, so a test that goes on to parse with an empty cfg must
    // start it again itself.
    platform_allegro_stop();
    return scene.read("zolt.cfg");
  }

  StartupScene scene;
};

}  // namespace

// The headless flag follows the running state: true once started, false after a stop, true again
// after a restart.
TEST(Platform, AllegroStartsHeadlessWithConfigFunctions) {
  StartupScene scene;  // DISPLAY unset, started
  EXPECT_TRUE(platform_allegro_headless());
  platform_allegro_stop();
  EXPECT_FALSE(platform_allegro_headless());
  EXPECT_EQ(platform_allegro_start(), 0);
  EXPECT_TRUE(platform_allegro_headless());
}

TEST_F(Options, EveryMissingKeyIsWrittenBackIntoAnEmptyFile) {
  // Made by hand because parse skips the writing when its text is empty.
  scene.dir().file("zolt.cfg", "");
  parse("", Args{});
  ConfigText cfg = parse_config(written());

  const std::set<std::string> config_keys = {
      "scanlines", "stretch", "artwork", "samples", "vsync", "waitvsync", "triplebuffer", "tweak",
      "vesamode", "mmx", "dirty", "antialias", "translucency", "vgafreq", "alwayssynced", "depth",
      "skiplines", "skipcolumns", "beam", "flicker", "gamma", "frameskip", "norotate", "ror",
      "rol", "flipx", "flipy", "soundcard", "ym3812opl", "samplerate", "stereo", "volume",
      "sampleratedetect", "resamplefilter", "mouse", "joystick", "steadykey", "hotrod", "hotrodse", "cheat",
      "cheatfile", "historyfile", "zoltinfofile", "resolution", "vectorres", "language", "monitor", "centerx",
      "centery", "waitinterlace"};
  std::set<std::string> got;
  for (auto& [k, v] : cfg["config"]) got.insert(k);
  // Comparing whole sets catches an unexpected extra key as well as a missing one.
  EXPECT_EQ(got, config_keys);

  std::map<std::string, std::string> dirs = {{"hi", "HI"},           {"sta", "STA"},         {"cheat", "."},
                                             {"memcard", "MEMCARD"}, {"nvram", "NVRAM"},     {"artwork", "ARTWORK"},
                                             {"cfg", "CFG"},         {"snap", "SNAP"},       {"rompath", ".;ROMS"},
                                             {"samplepath", ".;SAMPLES"}};
  EXPECT_EQ(cfg["directory"], dirs);
  EXPECT_EQ(cfg["tweaked"].size(), 56u);
  EXPECT_EQ(cfg["tweaked"]["224x288_h"], "95");
  EXPECT_EQ(cfg["tweaked"]["256x256_hor_v"], "96");
  EXPECT_EQ(cfg["tweaked"]["640x480arc_v"], "9");
  EXPECT_EQ(cfg[""]["emulate_three"], "no");
  // Defaults as texts, numbers and yes/no/auto.
  EXPECT_EQ(cfg["config"]["scanlines"], "yes");
  EXPECT_EQ(cfg["config"]["vsync"], "no");
  EXPECT_EQ(cfg["config"]["mmx"], "auto");
  EXPECT_EQ(cfg["config"]["samplerate"], "44100");
  EXPECT_EQ(cfg["config"]["soundcard"], "-1");
  EXPECT_EQ(cfg["config"]["vesamode"], "vesa3");
  EXPECT_EQ(cfg["config"]["cheatfile"], "CHEAT.DAT");
  // Compared as a number so that the test does not depend on how many decimals are written.
  EXPECT_FLOAT_EQ(std::stof(cfg["config"]["gamma"]), 1.0f);
  EXPECT_TRUE(cfg["nam1975"].empty());  // the game's section is only read

  // A second run finds every key and changes nothing.
  std::string first = scene.read("zolt.cfg");
  // written stopped Allegro above, and parse with an empty text does not start it.
  platform_allegro_start();
  parse("", Args{});
  EXPECT_EQ(written(), first);
}

TEST_F(Options, IgnorecfgLeavesTheFileByteIdentical) {
  // The comment line, the uneven spacing and the many absent keys would all show up as a
  // difference if the file were rewritten.
  const std::string text = "# my settings\n[config]\nsamplerate=22050\nstereo =   no\n\n[nam1975]\nvolume=-5\n";
  ignorecfg = 1;
  parse(text, Args{"-sr", "11025"});
  EXPECT_EQ(written(), text);
  EXPECT_EQ(options.sample_rate, 11025);    // the command line still counts
  EXPECT_EQ(dos_settings.stereo, 1);        // the file is not read
  EXPECT_EQ(dos_settings.volume, 0);
  EXPECT_STREQ(nvdir, "NVRAM");
}

TEST_F(Options, GameSectionOverridesCommonSectionAndCommandLineOverridesBoth) {
  const std::string cfg =
      "[config]\nsamplerate = 22050\nstereo = no\nvolume = -3\n[nam1975]\nsamplerate = 32000\nstereo = yes\n";
  parse(cfg, Args{});
  EXPECT_EQ(options.sample_rate, 32000);
  EXPECT_EQ(dos_settings.stereo, 1);
  // Only [config] has a volume, so the common value still counts for a key the game's section
  // leaves out.
  EXPECT_EQ(dos_settings.volume, -3);

  parse("", Args{}, TG_RIDHERO);  // another game: only [config]
  EXPECT_EQ(options.sample_rate, 22050);
  EXPECT_EQ(dos_settings.stereo, 0);

  parse("", Args{"-sr", "11025"});
  EXPECT_EQ(options.sample_rate, 11025);
  parse("", Args{"-samplerate", "12000", "-SR", "13000", "-nostereo"});
  EXPECT_EQ(options.sample_rate, 13000);  // the last pair wins, any case
  // The nam1975 section says yes, so this 0 has to come from -nostereo.
  EXPECT_EQ(dos_settings.stereo, 0);
  // The game section's value is not written back into [config].
  EXPECT_EQ(parse_config(written())["config"]["samplerate"], "22050");
}

TEST_F(Options, RangesAndConversions) {
  struct Case {
    std::vector<std::string> args;
    // A function rather than a value, because the setting must be read after parse has run, not
    // when the table is built.
    std::function<double()> field;
    double expected;
  };
  auto rate = [] { return double(options.sample_rate); };
  auto volume = [] { return double(dos_settings.volume); };
  auto gamma = [] { return double(dos_settings.gamma); };
  // The beam width is held as 16.16 fixed point: 2.5 * 65536 = 0x28000. The limits are 1.0 and
  // 16.0, so 0.5 becomes 0x10000 and 20 becomes 0x100000.
  auto beam = [] { return double(options.beam); };
  auto flicker = [] { return double(options.vector_flicker); };
  // An unsupported depth such as 24 ends as 0, the same value as auto, instead of moving to the
  // nearest valid depth.
  auto depth = [] { return double(options.color_depth); };
  const Case cases[] = {
      {{"-samplerate", "100"}, rate, 5000},      {{"-sr", "60000"}, rate, 50000},
      {{"-sr", "22050"}, rate, 22050},           {{"-volume", "-50"}, volume, -32},
      {{"-volume", "5"}, volume, 0},             {{"-volume", "-7"}, volume, -7},
      {{"-gamma", "3"}, gamma, 2.0},             {{"-gamma", "0.1"}, gamma, 0.5},
      {{"-gamma", "1.25"}, gamma, 1.25},         {{"-beam", "0.5"}, beam, 0x10000},
      {{"-beam", "20"}, beam, 0x100000},         {{"-beam", "2.5"}, beam, 0x28000},
      {{"-flicker", "150"}, flicker, 100},       {{"-flicker", "-1"}, flicker, 0},
      {{"-depth", "24"}, depth, 0},              {{"-depth", "15"}, depth, 15},
      {{"-depth", "32"}, depth, 32},             {{"-depth", "auto"}, depth, 0},
      {{"-samplerate", "abc"}, rate, 5000},  // not a number: 0, then clamped
  };
  for (const Case& c : cases) {
    Args args{};
    // Each case needs exactly two arguments: another count would be parsed as no arguments, and
    // the failure message indexes both.
    if (c.args.size() == 2) args = Args{c.args[0], c.args[1]};
    parse("", args);
    EXPECT_DOUBLE_EQ(c.field(), c.expected) << c.args[0] << " " << c.args[1];
  }
}

TEST_F(Options, FrameskipAutoOrFixedLevel) {
  parse("[config]\nframeskip = auto\n", Args{});
  EXPECT_EQ(dos_settings.autoframeskip, 1);
  EXPECT_EQ(dos_settings.frameskip, 0);
  // The file still says auto, so a level on the command line has to clear the automatic flag as
  // well as set the number.
  parse("", Args{"-fs", "3"});
  EXPECT_EQ(dos_settings.autoframeskip, 0);
  EXPECT_EQ(dos_settings.frameskip, 3);
  parse("", Args{"-frameskip", "15"});  // no range check here
  EXPECT_EQ(dos_settings.frameskip, 15);
}

TEST_F(Options, YesNoAutoLastFormWins) {
  struct Case {
    std::vector<std::string> args;
    int expected;
  };
  const Case cases[] = {
      {{"-noscanlines", "-scanlines"}, 1}, {{"-scanlines", "-noscanlines"}, 0},
      {{"-autoscanlines"}, -1},            {{"-NOSCANLINES"}, 0},
      {{"-noscanlines", "-AutoScanlines"}, -1}, {{}, 0},  // the file says no
  };
  for (const Case& c : cases) {
    Args args{};
    if (c.args.size() == 1) args = Args{c.args[0]};
    if (c.args.size() == 2) args = Args{c.args[0], c.args[1]};
    // The file is rewritten with "no" for every case, so a 1 or -1 can come only from the
    // arguments.
    parse("[config]\nscanlines = no\n", args);
    EXPECT_EQ(dos_settings.scanlines, c.expected) << (c.args.empty() ? "" : c.args[0]);
  }
  parse("[config]\nscanlines = AUTO\nstretch = 7\ntweak = Yes\n", Args{});
  EXPECT_EQ(dos_settings.scanlines, -1);
  // A number in the file is kept as it stands and not reduced to 1.
  EXPECT_EQ(dos_settings.stretch, 7);
  EXPECT_EQ(dos_settings.tweak, 1);

  EXPECT_EQ(get_bool_option("config", "tweak", nullptr, 0), 1);
  parse("", Args{"-hotrod"});
  EXPECT_EQ(dos_settings.hotrod_remap, 1);
  parse("", Args{"-hotrod", "-hotrodse"});
  EXPECT_EQ(dos_settings.hotrod_remap, 2);
  parse("", Args{"-ym3812opl"});
  // The sense is inverted: asking for the OPL chip turns the emulated one off.
  EXPECT_EQ(options.use_emulated_ym3812, 0);
}

TEST_F(Options, ResolutionFromTheSizeArgument) {
  // The size is part of the switch itself, and it sets both the screen size and the vector size.
  parse("", Args{"-640x480"});
  EXPECT_EQ(dos_settings.gfx_width, 640);
  EXPECT_EQ(dos_settings.gfx_height, 480);
  EXPECT_EQ(options.vector_width, 640);
  EXPECT_EQ(options.vector_height, 480);

  parse("[config]\nresolution = auto\n", Args{});
  EXPECT_EQ(dos_settings.gfx_width, 0);
  EXPECT_EQ(dos_settings.gfx_height, 0);

  parse("", Args{"-resolution", "800X600", "-512x384"});  // the size argument wins
  EXPECT_EQ(dos_settings.gfx_width, 512);
  EXPECT_EQ(dos_settings.gfx_height, 384);

  parse("", Args{"-resolution", "1024"});
  EXPECT_EQ(dos_settings.gfx_width, 1024);
  // A lone number gives the width and leaves the height at 0.
  EXPECT_EQ(dos_settings.gfx_height, 0);

  // "vectorres" applies to vector games only, and then wins.
  const std::string cfg = "[config]\nresolution = 640x480\nvectorres = 1024x768\n";
  parse(cfg, Args{}, TG_VECGAME);
  EXPECT_EQ(dos_settings.gfx_width, 1024);
  EXPECT_EQ(options.vector_height, 768);
  parse(cfg, Args{}, TG_NAM1975);
  EXPECT_EQ(dos_settings.gfx_width, 640);
  // For a game that is not a vector game the vector size follows resolution, so this is 480 and
  // not 768.
  EXPECT_EQ(options.vector_height, 480);
}

TEST_F(Options, VesamodeJoystickAndMonitorTables) {
  parse("", Args{"-vesamode", "VESA2L", "-joystick", "SideWinder", "-monitor", "Arcade"});
  EXPECT_EQ(dos_settings.vesa_driver, driver_id('V', 'B', '2', 'L'));
  EXPECT_EQ(dos_settings.joystick, int32_t(driver_id('S', 'W', 'A', 'G')));
  // The log shows the id in hexadecimal with the first letter in the highest byte: S, W, A, G are
  // 53, 57, 41, 47. The name appears as typed, although the lookup ignores case.
  EXPECT_NE(g_log.find("using joystick SideWinder = 53574147\n"), std::string::npos) << g_log;
  EXPECT_EQ(dos_settings.monitor, MONITOR_ARCADE);

  // Cleared so that the searches below see only the messages of the next parse.
  g_log.clear();
  parse("", Args{"-vesamode", "vesa9", "-joy", "xyz", "-monitor", "tv"});
  // Unknown names fall back instead of failing: the mode to the vesa3 driver, the joystick to 0
  // and the monitor to standard.
  EXPECT_EQ(dos_settings.vesa_driver, driver_id('V', 'B', 'E', '3'));
  EXPECT_NE(g_log.find("vesa9 is not a valid entry for vesamode\n"), std::string::npos) << g_log;
  EXPECT_EQ(dos_settings.joystick, 0);
  EXPECT_NE(g_log.find("xyz is not a valid entry for a joystick\n"), std::string::npos) << g_log;
  EXPECT_EQ(dos_settings.monitor, MONITOR_STANDARD);

  parse("", Args{"-joy", "auto", "-monitor", "pal"});
  EXPECT_EQ(dos_settings.joystick, -1);
  EXPECT_EQ(dos_settings.monitor, MONITOR_PAL);
  EXPECT_EQ(joystick_name_count, 31);
}

TEST_F(Options, CheatAndArtworkTakeTheNextArgumentAsTheirDirectory) {
  parse("", Args{"-cheat", "mycheats", "-artwork", "art2", "-cf", "a.dat;b.dat"});
  EXPECT_EQ(options.cheat, 1);
  EXPECT_STREQ(cheatdir, "mycheats");
  EXPECT_EQ(options.use_artwork, 1);
  EXPECT_STREQ(artworkdir, "art2");
  EXPECT_STREQ(cheatfile, "a.dat;b.dat");
  EXPECT_NE(g_log.find("cheatfile = a.dat;b.dat - cheatdir = mycheats\n"), std::string::npos) << g_log;

  parse("", Args{"-cheat"});  // alone: only the switch
  EXPECT_EQ(options.cheat, 1);
  // The directory returns to its default; "mycheats" from the previous parse does not linger.
  EXPECT_STREQ(cheatdir, ".");
}

TEST_F(Options, DirectoryTweakedAndPathKeys) {
  parse(
      "[directory]\nnvram = mynv\nrompath = r1;r2\n"
      "[tweaked]\n224x288_h = 300\n256x256_hor_v = -1\n"
      "[nam1975]\nhi = gamehi\n",
      Args{"-snap", "shots", "-romdir", "other"});
  // These four directories each come from a different source: the [directory] section, the game's
  // section, the command line and the built-in default.
  EXPECT_STREQ(nvdir, "mynv");
  EXPECT_STREQ(hidir, "gamehi");
  EXPECT_STREQ(screenshotdir, "shots");
  EXPECT_STREQ(cfgdir, "CFG");
  // Values are stored in a byte without a range check, so 300 wraps to 44 and -1 to 255.
  EXPECT_EQ(dos_settings.tweaked[0][0], 300 % 256);
  EXPECT_EQ(dos_settings.tweaked[4][1], 255);
  EXPECT_EQ(dos_settings.tweaked[27][0], 193);
  ASSERT_EQ(rom_search_count(), 2);
  EXPECT_STREQ(rom_search_entry(0), "r1");
  EXPECT_STREQ(rom_search_entry(1), "r2");
  ASSERT_NE(alternate_name, nullptr);
  EXPECT_STREQ(alternate_name, "other");

  // The ROM directory override from the game argument replaces rompath.
  parse("", Args{"-rompath", "cmdline"}, TG_NAM1975, "/srv/roms");
  ASSERT_EQ(rom_search_count(), 1);
  // The override beats even -rompath on the command line, which applies again in the next parse
  // without it.
  EXPECT_STREQ(rom_search_entry(0), "/srv/roms");
  EXPECT_EQ(alternate_name, nullptr);
  parse("", Args{"-rompath", "cmdline"});
  EXPECT_STREQ(rom_search_entry(0), "cmdline");
  EXPECT_EQ(sample_search_count(), 2);
}

TEST_F(Options, InputLogDirectoryIgnoresGameSections) {
  scene.dir().file("zolt.cfg", "[directory]\ninp = logs\n[nam1975]\ninp = never\n");
  platform_set_config_file(CONFIG_FILE_NAME);
  Args none{};
  // parse is bypassed here, so the arguments must be handed over before set_input_log_dir looks
  // for -inp.
  options_set_arguments(none.argc(), none.argv());
  set_input_log_dir();
  EXPECT_STREQ(inpdir, "logs");
  Args cmd{"nam1975", "-inp", "dir2"};
  options_set_arguments(cmd.argc(), cmd.argv());
  set_input_log_dir();
  EXPECT_STREQ(inpdir, "dir2");
}

TEST_F(Options, LanguageFileOpensFromItsName) {
  // The option gives only "deutsch"; the .lng ending is added when the file is opened.
  scene.dir().file("deutsch.lng", "[LangInfo]\n");
  parse("[config]\nlanguage = deutsch\n", Args{});
  EXPECT_NE(options.language_file, nullptr);
  parse("", Args{"-language", "klingon"});
  // A language without a file leaves a null pointer, not the file opened by the parse before.
  EXPECT_EQ(options.language_file, nullptr);
}
