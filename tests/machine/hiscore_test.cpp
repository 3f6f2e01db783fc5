// High scores: the "hiscore.dat" description, and whole runs of the test
// driver whose game builds its table at a known frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpuexec.h"
#include "hiscore.h"
#include "support/machine_scene.h"
#include "support/test_driver.h"
#include "support/ui_script.h"
#include "ui/cheat.h"
#include "ui/usrintrf.h"

using namespace zolt_test;

namespace {

struct Entry {
  int cpu;
  uint32_t address, length;
  int start, end;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.cpu << ", 0x" << std::hex << e.address << ", 0x" << e.length << ", 0x" << e.start << ", 0x"
            << e.end << std::dec << "}";
}

std::vector<Entry> entries() {
  std::vector<Entry> list;
  for (int i = 0; i < hiscore_entry_count(); i++) {
    const HiscoreEntry* e = hiscore_entry(i);
    list.push_back({e->cpu, e->address, e->length, e->start_byte, e->end_byte});
  }
  return list;
}

TEST(HiscoreDescription, FindsTheGamesBlock) {
  StartupScene scene;
  struct Case {
    const char* name;
    const char* game;
    const char* database;
    std::vector<Entry> expected;
  } cases[] = {
      {"one entry", "nam1975", "nam1975:\n0:2000:0a:00:1f\n", {{0, 0x2000, 10, 0x00, 0x1f}}},
      {"upper-case digits, other games around", "nam1975",
       "ridhero:\n0:1000:2:1:2\n\nnam1975:\n1:D0A0:1F:AA:BB\n0:e000:4:0:0\n\nthegame:\n0:3000:1:0:0\n",
       {{1, 0xd0a0, 0x1f, 0xaa, 0xbb}, {0, 0xe000, 4, 0, 0}}},
      {"first of two name lines", "ridhero", "ridhero:\nridheroh:\n0:100:8:11:22\n", {{0, 0x100, 8, 0x11, 0x22}}},
      {"second of two name lines", "ridheroh", "ridhero:\nridheroh:\n0:100:8:11:22\n", {{0, 0x100, 8, 0x11, 0x22}}},
      {"the block ends at the first line that is no entry", "nam1975",
       "nam1975:\n0:10:1:0:0\n; note\n0:20:1:0:0\n", {{0, 0x10, 1, 0, 0}}},
      {"names are case-sensitive", "nam1975", "NAM1975:\n0:10:1:0:0\n", {}},
      {"a longer name is another game", "nam1975", "nam1975b:\n0:10:1:0:0\n", {}},
      {"an entry of length 0 is skipped", "nam1975", "nam1975:\n0:d000:0:0:0\n0:d010:2:aa:bb\n",
       {{0, 0xd010, 2, 0xaa, 0xbb}}},
      {"a skipped entry still belongs to the block", "nam1975", "nam1975:\n0:d000:0:0:0\n; note\n0:20:1:0:0\n", {}},
      {"game missing", "nam1975", "ridhero:\n0:10:1:0:0\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.dir().file("hiscore.dat", std::string(c.database));
    hiscore_read_description(c.game);
    EXPECT_EQ(entries(), c.expected);
  }
  std::remove((scene.dir() / "hiscore.dat").c_str());
  hiscore_read_description("nam1975");  // no database at all
  EXPECT_EQ(hiscore_entry_count(), 0);
}

// The game of the test driver keeps a 16-byte table at TD_HISCORE, first
// byte 0xa5 and last byte 0x5a once built. It builds it (a default table
// of 0x11 bytes) on frame `build_frame`, scores 0x77 in byte 1 on frame 9,
// and the user quits on frame 12. The table is sampled on every frame.
constexpr uint32_t TABLE = TD_HISCORE;
constexpr int TABLE_SIZE = 16;

struct GameScript {
  static inline int build_frame;
  static inline bool built;
  static inline bool cheat_on_frame_2;
  static inline std::vector<std::vector<uint8_t>> seen;  // by frame
  static inline uint8_t before_table;

  static void slice(int frame) {
    uint8_t* ram = testdrv_ram();
    if (frame == 2 && cheat_on_frame_2) cheat_used = 1;
    if (build_frame > 0 && frame >= build_frame && !built) {
      built = true;
      std::memset(ram + TABLE, 0x11, TABLE_SIZE);
      ram[TABLE] = 0xa5;
      ram[TABLE + TABLE_SIZE - 1] = 0x5a;
    }
    if (frame == 9) ram[TABLE + 1] = 0x77;
    if (seen.size() <= static_cast<size_t>(frame)) seen.resize(static_cast<size_t>(frame) + 1);
    seen[static_cast<size_t>(frame)].assign(ram + TABLE, ram + TABLE + TABLE_SIZE);
    before_table = ram[TABLE - 1];
  }
};

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(static_cast<uint8_t>(b));
  return v;
}

std::vector<uint8_t> as_bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class HiscoreRun : public MachineScene {
 protected:
  void SetUp() override {
    scene.dir().file("hiscore.dat", std::string("testdrv:\n0:d000:10:a5:5a\n"));
    arm_script(5);
  }
  void arm_script(int build_frame) {
    GameScript::build_frame = build_frame;
    GameScript::built = false;
    GameScript::cheat_on_frame_2 = false;
    GameScript::seen.clear();
    testdrv_script.on_slice = GameScript::slice;
    zolt_test::ui_script_quit_after(12);
  }
  std::vector<uint8_t> frame(int n) const {
    return static_cast<size_t>(n) < GameScript::seen.size() ? GameScript::seen[static_cast<size_t>(n)]
                                                              : std::vector<uint8_t>{};
  }
  // The default table, or the saved one, with the score of frame 9.
  static std::vector<uint8_t> default_table() {
    std::vector<uint8_t> t(TABLE_SIZE, 0x11);
    t[0] = 0xa5;
    t[TABLE_SIZE - 1] = 0x5a;
    return t;
  }
};

TEST_F(HiscoreRun, SavedTableIsRestoredOnceTheGameBuiltItsOwnAndSavedAtExit) {
  std::vector<uint8_t> saved = pattern(TABLE_SIZE, 0x40);
  scene.dir().file("HI/testdrv.hi", saved);
  std::string out;
  EXPECT_EQ(run_main({"testdrv"}, &out), 0);
  EXPECT_EQ(out, "");
  // Armed at reset: the first and last bytes hold the complements.
  std::vector<uint8_t> armed = frame(1);
  ASSERT_EQ(armed.size(), static_cast<size_t>(TABLE_SIZE));
  EXPECT_EQ(armed[0], 0x5a);
  EXPECT_EQ(armed[TABLE_SIZE - 1], 0xa5);
  EXPECT_EQ(frame(4), armed);             // nothing put back before the table exists
  EXPECT_EQ(frame(5), default_table());   // built on this frame, checked at its vblank
  EXPECT_EQ(frame(6), saved);             // put back
  std::vector<uint8_t> expected = saved;
  expected[1] = 0x77;
  EXPECT_EQ(frame(11), expected);
  EXPECT_EQ(as_bytes(scene.read("HI/testdrv.hi")), expected);  // the live table, no header
}

TEST_F(HiscoreRun, WithoutSavedFileTheGamesTableIsSaved) {
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(frame(6), default_table());
  std::vector<uint8_t> expected = default_table();
  expected[1] = 0x77;
  EXPECT_EQ(as_bytes(scene.read("HI/testdrv.hi")), expected);
}

// Found by the fuzzer: entries of a CPU the game lacks, or larger than the
// CPU's memory (16 MB on CPU 0x1e, 4 GB on CPU 0), made the save at exit walk
// them byte by byte for minutes. They are dropped; the good entry still
// loads and saves.
TEST_F(HiscoreRun, EntriesLargerThanTheCpusMemoryAreDropped) {
  scene.dir().file("hiscore.dat", std::string("testdrv:\n1e::fffff8:1game:\n0:0:ffffffff:0:0\n"
                                              "0:d000:10:a5:5a\n0:0:ffffff:0:0\n"));
  std::vector<uint8_t> saved = pattern(TABLE_SIZE, 0x40);
  scene.dir().file("HI/testdrv.hi", saved);
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(frame(6), saved);
  saved[1] = 0x77;
  EXPECT_EQ(as_bytes(scene.read("HI/testdrv.hi")), saved);
}

TEST_F(HiscoreRun, TableNeverBuiltLoadsAndSavesNothing) {
  arm_script(0);
  std::vector<uint8_t> old = pattern(TABLE_SIZE, 0x40);
  scene.dir().file("HI/testdrv.hi", old);
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(frame(11)[0], 0x5a);  // still armed
  EXPECT_EQ(as_bytes(scene.read("HI/testdrv.hi")), old);
}

// A short file puts back only the bytes it holds; the rest of the table
// keeps what the game wrote.
TEST_F(HiscoreRun, ShortFileRestoresOnlyItsBytes) {
  scene.dir().file("HI/testdrv.hi", bytes({0xa5, 0x01, 0x02, 0x03}));
  EXPECT_EQ(run_main({"testdrv"}), 0);
  std::vector<uint8_t> expected = default_table();
  expected[1] = 0x01;
  expected[2] = 0x02;
  expected[3] = 0x03;
  EXPECT_EQ(frame(6), expected);
}

// Recording an input log or using a cheat keeps the high-score file out of
// the run: the game keeps its own table and the old file survives.
TEST_F(HiscoreRun, NeverTouchedWhileRecordingOrAfterACheat) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool cheat;
  } cases[] = {
      {"recording", {"testdrv", "-record", "take1"}, false},
      {"cheat", {"testdrv", "-cheat"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_logs();
    arm_script(5);
    GameScript::cheat_on_frame_2 = c.cheat;
    std::vector<uint8_t> old = pattern(TABLE_SIZE, 0x40);
    scene.dir().file("HI/testdrv.hi", old);
    EXPECT_EQ(run_main(c.args), 0);
    EXPECT_EQ(frame(6), default_table());
    EXPECT_EQ(as_bytes(scene.read("HI/testdrv.hi")), old);
  }
  EXPECT_EQ(scene.read("INP/take1.inp").substr(0, 7), "testdrv");
}

// An entry of length 0 has no last byte: nothing is armed in front of the
// table.
TEST_F(HiscoreRun, ZeroLengthEntryArmsNothing) {
  scene.dir().file("hiscore.dat", std::string("testdrv:\n0:d000:0:0:0\n"));
  EXPECT_EQ(run_main({"testdrv"}), 0);
  EXPECT_EQ(GameScript::before_table, 0);
  EXPECT_EQ(frame(1), std::vector<uint8_t>(TABLE_SIZE, 0));
}

}  // namespace
