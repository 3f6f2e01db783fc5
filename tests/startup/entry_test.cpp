#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver.h"
#include "fileio.h"
#include "msdos/msdos.h"
#include "options.h"
#include "platform/clock.h"
#include "support/file_handles.h"
#include "support/test_games.h"

using namespace zolt_test;

namespace {

std::vector<uint8_t> header_bytes(const std::string& name, size_t size = 32) {
  std::vector<uint8_t> h(size, 0);
  std::memcpy(h.data(), name.data(), std::min(name.size(), size));
  return h;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The runner that zolt_main hands the game to, recording what it saw.
struct RunnerSpy {
  static inline int game = -2;
  static inline int result = 0;
  static inline int playback_position = -1;
  static inline int sample_rate = -1;
  static inline std::string rompath;
  static int run(int g) {
    game = g;
    playback_position = options.playback ? osd_ftell(options.playback) : -1;
    sample_rate = options.sample_rate;
    rompath = rom_search_count() > 0 ? rom_search_entry(0) : "";
    return result;
  }
};

class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    RunnerSpy::game = -2;
    RunnerSpy::result = 0;
    RunnerSpy::playback_position = -1;
    old_runner_ = zolt_game_runner;
    zolt_game_runner = RunnerSpy::run;
    if (!std::freopen("/dev/null", "r", stdin)) FAIL();  // the playback prompt reads a character
    scene.dir().mkdir("INP");
  }
  void TearDown() override { zolt_game_runner = old_runner_; }

  int run(Args args, std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = zolt_main(args.argc(), args.argv());
    std::string errors = testing::internal::GetCapturedStderr();
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text + errors;  // standard output, then standard error
    return rc;
  }

  StartupScene scene;
  int (*old_runner_)(int) = nullptr;
};

}  // namespace

TEST(FuzzyCompare, CountsRunsOfMismatchesAndLeftoverCharacters) {
  struct Case {
    const char* typed;
    const char* description;
    int score;
  } cases[] = {
      {"nam", "NAM-1975", 0},           // case-insensitive prefix
      {"NAM-1975", "nam-1975", 0},      //
      {"", "Anything", 0},              //
      {"abc", "", 3},                   // every typed character left over
      {"rh", "Riding Hero", 1},         // one run of mismatches between R and H
      {"ace", "abcde", 2},              // two runs
      {"xr", "Riding", 3},              // a mismatch on the first character counts
      {"riding", "Riding Hero (set 2)", 0},
      {"hero", "Riding Hero", 1},
      {"game1", "Game", 1},             // description ends first
  };
  for (const Case& c : cases) EXPECT_EQ(fuzzy_compare(c.typed, c.description), c.score) << c.typed;
}

TEST_F(Entry, ExactThenFuzzySelectionWithTheTieRule) {
  EXPECT_EQ(find_game_exact("NAM1975"), TG_NAM1975);
  EXPECT_EQ(find_game_exact("ridherob"), TG_RIDHEROB);
  EXPECT_EQ(find_game_exact("neogeo"), -1);  // the system definition is not listed
  EXPECT_EQ(find_game_exact("nam"), -1);
  // Tie between set 1 and its working clone: the clone wins; the not-working
  // bootleg after it does not.
  EXPECT_EQ(find_game_fuzzy("riding"), TG_RIDHEROH);
  // A lower score always wins, wherever it is.
  EXPECT_EQ(find_game_fuzzy("the game of tests (j"), TG_THEGAME);
  EXPECT_EQ(find_game_fuzzy("the game"), TG_THEGAMEC);  // tie: the working clone
  EXPECT_EQ(find_game_fuzzy("vector"), TG_VECGAME);
  // Every description scores the same: the last working clone of a game wins.
  EXPECT_EQ(find_game_fuzzy("zzz"), TG_THEGAMEC);

  std::string out;
  EXPECT_EQ(run(Args{"-ignorecfg", "NAM1975"}, &out), 0);
  EXPECT_EQ(RunnerSpy::game, TG_NAM1975);
  EXPECT_EQ(out, "");
  EXPECT_EQ(run(Args{"-ignorecfg", "riding"}, &out), 0);
  EXPECT_EQ(RunnerSpy::game, TG_RIDHEROH);
  EXPECT_EQ(out, "fuzzy name compare, running ridheroh\n");
}

TEST_F(Entry, UnknownGameWithAnEmptyListEndsWithCodeOne) {
  static const GameDefinition* const empty[] = {nullptr};
  driver_list = empty;  // put back by the scene
  std::string out;
  EXPECT_EQ(run(Args{"-ignorecfg", "nosuchgame"}, &out), 1);
  EXPECT_EQ(out, "Game \"nosuchgame\" not supported\n");
  EXPECT_EQ(RunnerSpy::game, -2);
}

TEST_F(Entry, GameArgumentWithADirectoryGivesTheRomDirectory) {
  struct Case {
    const char* argument;
    const char* name;
    const char* romdir;
  } cases[] = {
      {"c:\\roms\\nam1975.zip", "nam1975", "c:\\roms"},
      {"/srv/arcade/roms/nam1975.zip", "nam1975", "/srv/arcade/roms"},
      {"roms/sub\\nam1975", "nam1975", "roms/sub"},
      {"nam1975.zip", "nam1975", ""},
      {"nam1975.a.b", "nam1975", ""},
  };
  for (const Case& c : cases) {
    std::string romdir = "unset";
    EXPECT_EQ(split_game_argument(c.argument, romdir), c.name) << c.argument;
    EXPECT_EQ(romdir, c.romdir) << c.argument;
  }
  // A leading "/" is a path, not an option: the run picks the game and uses
  // the directory as the ROM path.
  EXPECT_EQ(run(Args{"-ignorecfg", "/srv/arcade/roms/NAM1975.ZIP"}), 0);
  EXPECT_EQ(RunnerSpy::game, TG_NAM1975);
  EXPECT_EQ(RunnerSpy::rompath, "/srv/arcade/roms");
  EXPECT_EQ(run(Args{"-ignorecfg", "-rompath", "elsewhere", "nam1975"}), 0);
  EXPECT_EQ(RunnerSpy::rompath, "elsewhere");
}

TEST_F(Entry, PlaybackHeaderKnownUnknownAndHeaderless) {
  const std::vector<uint8_t> inputs = {0x12, 0x34, 0x56};
  scene.dir().file("INP/known.inp", concat(header_bytes("ridhero"), inputs));
  scene.dir().file("INP/unknown.inp", concat(header_bytes("nosuch"), inputs));
  scene.dir().file("INP/raw.inp", concat({0x00, 0x01}, inputs));
  scene.dir().file("INP/short.inp", std::vector<uint8_t>{'r', 'i', 'd'});
  inpdir = "INP";

  struct Case {
    const char* file;
    int game;
    int position;
  } cases[] = {{"known", TG_RIDHERO, 32}, {"unknown", -1, 32}, {"raw", -1, 0}, {"short", -1, 3}};
  for (const Case& c : cases) {
    FakeFileHandle* f = osd_fopen(c.file, nullptr, FILETYPE_INPUTLOG, 0);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_EQ(playback_header_game(f), c.game) << c.file;
    EXPECT_EQ(osd_ftell(f), c.position) << c.file;
    osd_fclose(f);
  }

  // Through the program entry: a known header chooses the game, the
  // command line's game is not used, and the prompt is shown.
  std::string out;
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-playback", "known"}, &out), 0);
  EXPECT_EQ(RunnerSpy::game, TG_RIDHERO);
  EXPECT_EQ(RunnerSpy::playback_position, 32);
  EXPECT_EQ(out, "Playing back previously recorded game ridhero (Riding Hero (set 1)) [press return]\n");
  // Unknown: the game from the command line, inputs from byte 33 on.
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-playback", "unknown"}, &out), 0);
  EXPECT_EQ(RunnerSpy::game, TG_NAM1975);
  EXPECT_EQ(RunnerSpy::playback_position, 32);
  EXPECT_EQ(out, "");
  // Headerless: rewound.
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-playback", "raw"}), 0);
  EXPECT_EQ(RunnerSpy::playback_position, 0);
  // Missing file (told on the console) or "-playback" as the last
  // argument: no playback, and the run goes on.
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-playback", "missing"}, &out), 0);
  EXPECT_EQ(RunnerSpy::game, TG_NAM1975);
  EXPECT_EQ(RunnerSpy::playback_position, -1);
  EXPECT_EQ(out, "Could not open the input log INP/missing.inp: nothing is played back\n");
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-playback"}), 0);
  EXPECT_EQ(RunnerSpy::playback_position, -1);
}

TEST_F(Entry, PlaybackHeaderIsComparedAsAtMost32Bytes) {
  // A 32-byte name fills the header with no end byte; a longer name agrees
  // on those 32 bytes but is not the same name.
  const std::string n32(32, 'a'), n36(36, 'a');
  const GameDefinition long36 = {"t", nullptr, n36.c_str(), "Long", "", "", nullptr, nullptr, nullptr, nullptr, 0};
  const GameDefinition long32 = {"t", nullptr, n32.c_str(), "Long", "", "", nullptr, nullptr, nullptr, nullptr, 0};
  const GameDefinition* const list[] = {&long36, &long32, nullptr};
  driver_list = list;
  scene.dir().file("INP/full.inp", concat(header_bytes(n36, 32), {'a', 'a', 'a', 'a', 0}));
  inpdir = "INP";
  FakeFileHandle* f = osd_fopen("full", nullptr, FILETYPE_INPUTLOG, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(playback_header_game(f), 1);
  osd_fclose(f);
}

TEST_F(Entry, RecordFileHoldsItsHeaderEvenWhenTheRunFails) {
  RunnerSpy::result = 1;
  EXPECT_EQ(run(Args{"-ignorecfg", "ridherob", "-record", "rec"}), 1);
  std::string rec = scene.read("INP/rec.inp");
  ASSERT_EQ(rec.size(), 32u);
  EXPECT_EQ(rec, std::string("ridherob") + std::string(24, '\0'));
  // Options are read for the chosen game; soundcard 0 turns sound off.
  RunnerSpy::result = 0;
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-soundcard", "0"}), 0);
  EXPECT_EQ(RunnerSpy::sample_rate, 0);
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-sr", "22050"}), 0);
  EXPECT_EQ(RunnerSpy::sample_rate, 22050);
}

// Recording over the log that is played back would cut it: the pair is
// refused before either file is opened, under any spelling of the name.
TEST_F(Entry, RecordAndPlaybackOfOneFileAreRefused) {
  const std::vector<uint8_t> log = concat(header_bytes("nam1975"), {1, 2, 3, 4});
  scene.dir().file("INP/mine.inp", log);
  for (const char* other : {"mine", "MINE", "./mine"}) {
    SCOPED_TRACE(other);
    std::string out;
    EXPECT_EQ(run(Args{"-ignorecfg", "-playback", "mine", "-record", other}, &out), 1);
    EXPECT_EQ(out, std::string("-record and -playback name the same input log ") + other +
                       ": nothing is recorded or played back\n");
    EXPECT_EQ(RunnerSpy::game, -2);
    EXPECT_EQ(scene.read("INP/mine.inp"), std::string(log.begin(), log.end()));
  }
  // Two different files go ahead.
  EXPECT_EQ(run(Args{"-ignorecfg", "-playback", "mine", "-record", "copy"}), 0);
  EXPECT_EQ(RunnerSpy::game, TG_NAM1975);
  EXPECT_EQ(scene.read("INP/copy.inp"), "nam1975" + std::string(25, '\0'));
}

// The input-log directory is made for the first recording; a log that
// still cannot be created is told on the console.
TEST_F(Entry, RecordMakesItsDirectoryOrSaysWhyNot) {
  std::filesystem::remove_all(scene.dir() / "INP");
  std::string out;
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-record", "first"}, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(scene.read("INP/first.inp"), "nam1975" + std::string(25, '\0'));
  std::filesystem::remove_all(scene.dir() / "INP");
  scene.dir().file("INP", std::string("a file in the way"));
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-record", "second"}, &out), 0);
  EXPECT_EQ(out, "Could not create the input log INP/second.inp\n");
  std::filesystem::remove(scene.dir() / "INP");
  scene.dir().mkdir("INP");
}

// The README lists every key that a run writes into zolt.cfg, in its own
// section's table, with the default the run wrote; the help text names it.
TEST_F(Entry, ReadmeListsEveryOptionWithItsDefault) {
  std::string help;
  EXPECT_EQ(run(Args{"-help"}, &help), 0);
  EXPECT_NE(help.find("See README.md for a complete list of options.\n"), std::string::npos) << help;
  const std::string readme = read_text_file(std::string(ZOLT_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());

  EXPECT_EQ(run(Args{"nam1975"}), 0);
  std::istringstream cfg(scene.read("zolt.cfg"));
  std::string line, section;
  int keys = 0;
  // The table rows of a section ("### `[name]`" up to the next heading).
  auto rows_of = [&](const std::string& name) {
    size_t from = readme.find("### `[" + name + "]`");
    if (from == std::string::npos) return std::string();
    size_t to = readme.find("\n#", from + 1);
    return readme.substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  // The backticked text in column n (0-based) of the row whose first column is `first`.
  auto column = [](const std::string& rows, const std::string& first, int n) -> std::string {
    size_t at = rows.find("| `" + first + "` |");
    if (at == std::string::npos) return "?";
    std::string row = rows.substr(at, rows.find('\n', at) - at);
    size_t cell = 0;
    for (int i = 0; i <= n; i++) cell = row.find('|', cell) + 1;
    size_t a = row.find('`', cell), b = row.find('`', a + 1);
    return a == std::string::npos || b == std::string::npos ? "?" : row.substr(a + 1, b - a - 1);
  };
  auto same_value = [](const std::string& a, const std::string& b) {
    if (a == b) return true;
    char* end_a = nullptr;
    char* end_b = nullptr;
    double x = std::strtod(a.c_str(), &end_a), y = std::strtod(b.c_str(), &end_b);
    return !a.empty() && !b.empty() && *end_a == 0 && *end_b == 0 && x == y;
  };
  while (std::getline(cfg, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find(" = ");
    ASSERT_NE(eq, std::string::npos) << line;
    std::string key = line.substr(0, eq), value = line.substr(eq + 3);
    keys++;
    if (section.empty()) {
      EXPECT_NE(readme.find("`" + key + " = " + value + "`"), std::string::npos) << key;
    } else if (section == "tweaked") {
      std::string mode = key.substr(0, key.size() - 2);
      EXPECT_EQ(column(rows_of(section), mode, key.back() == 'h' ? 1 : 2), value) << key;
    } else {
      std::string listed = column(rows_of(section), key, 2);
      EXPECT_TRUE(same_value(listed, value)) << "[" << section << "] " << key << ": README " << listed << ", file " << value;
    }
  }
  EXPECT_GT(keys, 100);
}

// An editor's UTF-8 byte-order mark before the first section: the section is
// read as written, not added again with defaults.
TEST_F(Entry, ByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  scene.dir().file("zolt.cfg", std::string("\xEF\xBB\xBF[config]\nsamplerate = 22050\n"));
  EXPECT_EQ(run(Args{"nam1975"}), 0);
  EXPECT_EQ(RunnerSpy::sample_rate, 22050);
  std::string cfg = scene.read("zolt.cfg");
  size_t first = cfg.find("[config]");
  ASSERT_NE(first, std::string::npos) << cfg;
  EXPECT_EQ(cfg.find("[config]", first + 1), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("samplerate = 22050"), std::string::npos) << cfg;
  // With -ignorecfg the file is left as it is, mark and all.
  const std::string kept = "\xEF\xBB\xBF[config]\nsamplerate = 11025\n";
  scene.dir().file("zolt.cfg", kept);
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975"}), 0);
  EXPECT_EQ(scene.read("zolt.cfg"), kept);
}

// A zolt.cfg that is a FIFO would block the reader: it is left alone and the
// run goes on with the defaults.
TEST_F(Entry, ConfigurationFileThatIsNoRegularFileIsNotOpened) {
  const std::string fifo = scene.dir() / "zolt.cfg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto done = std::async(std::launch::async, [this] { return run(Args{"nam1975"}); });
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    int fd = ::open(fifo.c_str(), O_RDWR);  // let the blocked open go on
    done.wait();
    if (fd >= 0) ::close(fd);
    FAIL() << "the run waited on the FIFO";
  }
  EXPECT_EQ(done.get(), 0);
  EXPECT_EQ(RunnerSpy::sample_rate, 44100);
}

// Found by the fuzzer: a byte of 0xf8-0xff with continuation bytes after it
// (no UTF-8 text holds one) sent the library's reader into an endless loop.
// Such a file is neither read nor written; other 8-bit text still reads.
TEST_F(Entry, ConfigurationFileTheReaderWouldLoopOnIsLeftAlone) {
  static const unsigned char input[] = {
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0x9d, 0x9d, 0x9d, 0x9d, 0x9d, 0x9d, 0x9d};
  const std::string damaged(reinterpret_cast<const char*>(input), sizeof input);
  const std::string with_section = "[config]\nsamplerate = 22050\nrompath = " + damaged + "\n";
  for (const std::string& text : {damaged, with_section}) {
    scene.dir().file("zolt.cfg", text);
    // On a thread of its own, left behind if it loops, so the test fails.
    std::packaged_task<int()> task([this] { return run(Args{"nam1975"}); });
    std::future<int> done = task.get_future();
    std::thread(std::move(task)).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the reader loops";
    EXPECT_EQ(done.get(), 0);
    EXPECT_EQ(RunnerSpy::sample_rate, 44100);
    EXPECT_EQ(scene.read("zolt.cfg"), text);
  }
  // A Latin-1 letter followed by plain text is no such sequence.
  scene.dir().file("zolt.cfg", std::string("[config]\nsamplerate = 22050\nrompath = M\xfcll\n"));
  EXPECT_EQ(run(Args{"nam1975"}), 0);
  EXPECT_EQ(RunnerSpy::sample_rate, 22050);
}

// "-cheat" and "-artwork" are switches too: an option after them is never
// taken for their directory.
TEST_F(Entry, CheatAndArtworkNeverTakeAnOptionForTheirDirectory) {
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-cheat", "-log", "-artwork", "-noscanlines"}), 0);
  EXPECT_EQ(options.cheat, 1);
  EXPECT_STREQ(cheatdir, ".");
  EXPECT_EQ(options.use_artwork, 1);
  EXPECT_STREQ(artworkdir, "ARTWORK");
  EXPECT_NE(scene.read("error.log").find("cheatfile = CHEAT.DAT - cheatdir = .\n"), std::string::npos);
  EXPECT_EQ(run(Args{"-ignorecfg", "nam1975", "-cheat", "mine", "-artwork", "art"}), 0);
  EXPECT_STREQ(cheatdir, "mine");
  EXPECT_STREQ(artworkdir, "art");
}

// zolt.cfg is written only when the run changed it, and then whole: a
// write that fails keeps the old file and is told on standard error and in
// the log. Here the temporary file cannot be made (a directory is in its
// way), or the library's text is cut (as on a full disk).
TEST_F(Entry, ConfigurationFileIsWrittenWholeAndOnlyWhenItChanges) {
  const std::string line = "Could not save zolt.cfg: Is a directory\n";
  scene.dir().file("zolt.cfg", std::string("# mine\n[config]\nsamplerate = 22050\n"));
  std::string out;
  EXPECT_EQ(run(Args{"nam1975"}, &out), 0);
  const std::string complete = scene.read("zolt.cfg");
  EXPECT_NE(complete.find("# mine\n[config]\nsamplerate = 22050\n"), std::string::npos) << complete;
  EXPECT_NE(complete.find("[directory]"), std::string::npos) << complete;
  // Nothing changes: the file is not written at all (its time stays).
  const std::string cfg = scene.dir() / "zolt.cfg";
  const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, cfg.c_str(), long_ago, 0), 0);
  scene.dir().mkdir("zolt.cfg.tmp");
  EXPECT_EQ(run(Args{"nam1975"}, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(scene.read("zolt.cfg"), complete);
  struct stat st;
  ASSERT_EQ(stat(cfg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 946684800);
  // The run adds the missing keys, and the write fails.
  const std::string partial = "[config]\nsamplerate = 11025\n";
  scene.dir().file("zolt.cfg", partial);
  EXPECT_EQ(run(Args{"-log", "nam1975"}, &out), 0);
  EXPECT_EQ(RunnerSpy::sample_rate, 11025);
  EXPECT_EQ(out, line);
  EXPECT_EQ(scene.read("zolt.cfg"), partial);
  EXPECT_NE(scene.read("error.log").find(line), std::string::npos);
  std::filesystem::remove(scene.dir() / "zolt.cfg.tmp");
  {
    FileSizeLimit full(1024);  // the text of every key is longer
    EXPECT_EQ(run(Args{"nam1975"}, &out), 0);
  }
  EXPECT_EQ(out, "Could not save zolt.cfg: Input/output error\n");
  EXPECT_EQ(scene.read("zolt.cfg"), partial);
  EXPECT_EQ(run(Args{"nam1975"}, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_NE(scene.read("zolt.cfg").find(partial), std::string::npos);
  EXPECT_GT(scene.read("zolt.cfg").size(), 1024u);
}

// A zolt.cfg that is not UTF-8 text (UTF-16 with or without its byte-order
// mark, NUL bytes) is neither read for options nor written back.
TEST_F(Entry, ConfigurationFileThatIsNoUtf8TextIsLeftAlone) {
  auto utf16 = [](const std::string& text, bool big_endian) {
    std::string out;
    for (char c : text) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string text = "[config]\nsamplerate = 22050\n";
  struct Case {
    std::string bytes;
    long offset;
  } cases[] = {
      {"\xFF\xFE" + utf16(text, false), 0},
      {"\xFE\xFF" + utf16(text, true), 0},
      {utf16(text, false), 1},
      {utf16(text, true), 0},
      {"[config]\nsamplerate = 22050\n" + std::string(1, '\0') + "\n", 28},
  };
  for (const Case& c : cases) {
    scene.dir().file("zolt.cfg", c.bytes);
    std::string out;
    EXPECT_EQ(run(Args{"nam1975"}, &out), 0);
    EXPECT_EQ(RunnerSpy::sample_rate, 44100) << c.offset;
    EXPECT_EQ(out, "zolt.cfg: byte " + std::to_string(c.offset) +
                       " is not UTF-8 text; the file is neither read nor written\n");
    EXPECT_EQ(scene.read("zolt.cfg"), c.bytes);
  }
}

TEST_F(Entry, LogOptionAppendsToErrorLog) {
  scene.dir().file("error.log", "earlier\n");
  EXPECT_EQ(run(Args{"-log", "-log", "nam1975", "-joy", "xyz"}), 0);
  std::string log = scene.read("error.log");
  EXPECT_EQ(log.rfind("earlier\n", 0), 0u) << log;
  EXPECT_NE(log.find("xyz is not a valid entry for a joystick\n"), std::string::npos) << log;
  // Without "-ignorecfg" the file gained the keys of the run.
  EXPECT_NE(scene.read("zolt.cfg").find("samplerate = 44100"), std::string::npos);
}

TEST(Binary, FrontEndAndStartupMessagesWithoutADisplay) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(run_zolt(dir.path(), "", out), 0);
  EXPECT_EQ(out.rfind("Z.O.L.T. v", 0), 0u) << out;
  EXPECT_NE(out.find("Usage:  ZOLT gamename [options]\n"), std::string::npos) << out;
  EXPECT_EQ(run_zolt(dir.path(), "-listfull", out), 0);
  EXPECT_EQ(out.rfind("Name:     Description:\nnam1975   \"NAM-1975\"\n", 0), 0u) << out;
  EXPECT_EQ(run_zolt(dir.path(), "-list", out), 0);
  EXPECT_NE(out.find("\nTotal ROM sets supported:  141\n"), std::string::npos) << out;
  // A game whose ROM list this build does not know ends at once.
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg kof98", out), 1);
  EXPECT_EQ(out, "kof98: the ROM list of this game is not known to this build\n");
  EXPECT_EQ(run_zolt(dir.path(), "-listroms kof98", out), 1);
  EXPECT_EQ(out, "kof98: the ROM list of this game is not known to this build\n");
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg /abs/roms/kof98.zip", out), 1);
  EXPECT_EQ(out, "kof98: the ROM list of this game is not known to this build\n");
  // "-ignorecfg": zolt.cfg stays byte-identical; without it the input-log
  // directory is written back.
  const std::string cfg = "[directory]\r\ninp=logs ; mine\r\n";
  dir.file("zolt.cfg", cfg);
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg kof98", out), 1);
  std::string now = zolt_test::read_text_file(dir / "zolt.cfg");
  EXPECT_EQ(now, cfg);
}

// Errors go to standard error, the help text and listings to standard
// output; the exit codes stay.
TEST(Binary, ErrorsOnStandardErrorListingsOnStandardOutput) {
  TempDir dir;
  std::string out, err;
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg kof98", out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "kof98: the ROM list of this game is not known to this build\n");
  EXPECT_EQ(run_zolt(dir.path(), "-help", out, err), 0);
  EXPECT_NE(out.find("Usage:  ZOLT gamename [options]\n"), std::string::npos) << out;
  EXPECT_EQ(err, "");
  EXPECT_EQ(run_zolt(dir.path(), "-listfull", out, err), 0);
  EXPECT_EQ(out.rfind("Name:     Description:\nnam1975   \"NAM-1975\"\n", 0), 0u) << out;
  EXPECT_EQ(err, "");
}

// The binary reads "-cheat -log" as two switches: the cheat directory stays
// the default (the run then ends for want of a display).
TEST(Binary, AnOptionAfterCheatIsNeverItsDirectory) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg nam1975 -cheat -log -artwork -noscanlines", out), 1);
  const std::string log = read_text_file(dir / "error.log");
  EXPECT_NE(log.find("cheatfile = CHEAT.DAT - cheatdir = .\n"), std::string::npos) << log;
}

// A playback file that does not open is told; the run goes on without it.
TEST(Binary, APlaybackFileThatDoesNotOpenIsTold) {
  TempDir dir;
  std::string out, err;
  EXPECT_EQ(run_zolt(dir.path(), "-ignorecfg -playback missing nam1975", out, err), 1);  // no display
  EXPECT_EQ(err.rfind("Could not open the input log INP/missing.inp: nothing is played back\n", 0), 0u) << err;
}

// A listing that cannot be written (a full disk) is a failed command: exit
// code 1 and one line on standard error, whatever the listing.
TEST(Binary, ListingsWhoseOutputCannotBeWrittenFail) {
  TempDir dir;
  for (const char* command : {"-listfull", "-listinfo", "-help", "-listroms nam1975"}) {
    const std::string err_path = dir / "err";
    const std::string line = "cd '" + dir.path() + "' && env -u DISPLAY '" + ZOLT_BINARY + "' -ignorecfg " + command +
                             " > /dev/full 2> '" + err_path + "' < /dev/null";
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 1) << command;
    const std::string err = read_text_file(err_path);
    EXPECT_EQ(err.rfind("zolt: could not write the standard output", 0), 0u) << command << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << command << ": " << err;
  }
}

TEST(Clock, CountsNinetyOneTicksASecond) {
  EXPECT_EQ(DOS_CLOCKS_PER_SEC, 91);
  int64_t a = dos_clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(220));
  int64_t b = dos_clock();
  EXPECT_GE(b - a, 19);  // 0.22 s = 20 ticks
  EXPECT_LE(b - a, 26);
}
