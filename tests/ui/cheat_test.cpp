// The cheat engine on a 68000 (CPU 0) and a Z80 (CPU 1) over RAM: cheat
// files read and written, the per-frame actions by type, the direct writes
// kept inside their memory, the keys, the watches and the memory search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpuintrf.h"
#include "devices/eeprom.h"
#include "input.h"
#include "msdos/input_script.h"
#include "support/cheat_rig.h"
#include "options.h"
#include "strformat.h"
#include "support/log_capture.h"
#include "ui/cheat.h"
#include "ui/cheat_search.h"
#include "ui/profiler.h"
#include "ui/ui_text.h"

using namespace zolt_test;

namespace {

// Comparable picture of one cheat table entry: its name and the type of each sub-cheat. The
// defaulted operator== lets a test check the whole table with one EXPECT_EQ on a vector.
struct Loaded {
  std::string name;
  std::vector<int> types;
  bool operator==(const Loaded&) const = default;
};

// googletest prints through this when lists differ, so a failure shows names and type numbers
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Loaded& l) {
  os << "{" << l.name << ":";
  for (int t : l.types) os << " " << t;
  return os << "}";
}

std::vector<Loaded> loaded() {
  std::vector<Loaded> list;
  for (int i = 0; i < cheat_count; i++) {
    // A null name would be undefined behaviour for std::string, so it is taken as an empty one.
    Loaded l{cheat_table[i].name ? cheat_table[i].name : "", {}};
    // last_sub is the index of the last sub-cheat, not a count, hence <=: a cheat with last_sub 0
    // still yields one type.
    for (int k = 0; k <= cheat_table[i].last_sub; k++) l.types.push_back(cheat_table[i].subcheat[k].type);
    list.push_back(l);
  }
  return list;
}

class Cheat : public ::testing::Test {
 protected:
  // The destructor body runs before the members are destroyed, so the engine shuts down while the
  // rig's CPUs and memory still exist.
  ~Cheat() override { cheat_exit(); }
  // The file has to be on disk before cheat_init(), which reads it. A test that loads twice calls
  // cheat_exit() in between.
  void load(const std::string& text) {
    rig.write_file("cheat.dat", text);
    cheat_init();
  }
  // Each pass is one video frame for the engine. The null argument means that nothing is drawn.
  void frames(int n) {
    for (int i = 0; i < n; i++) cheat_frame_update(nullptr);
  }
  CheatRig rig;
};

// Four cheats must survive from twelve lines. "nam1975x" shows that the whole game name is
// compared, not a prefix. Type 501 is type 1 plus 500, which joins the line to the cheat before
// it, so "Once" has two sub-cheats and "More of once" is no entry of its own. CPU 2 and CPU -1 are
// refused for a bus write, but with type 100 the number selects a memory region, and 5 is
// accepted. "Once" ends in CR LF and must load without the CR.
TEST_F(Cheat, FileLinesOfTheGameOnly) {
  std::string text =
      "; a comment line\n"
      "nam1975:0:1000:05:000:Lives:Keeps the lives\n"
      "nam1975x:0:1000:05:000:Longer name\n"
      "ridhero:0:1000:05:000:Other game\n"
      "nam1975:1:20:7:001:Once\r\n"
      "nam1975:1:21:08:501:More of once\n"
      ";nam1975:0:10:1:0:Commented\n"
      "nam1975:0:10:1::Type missing\n"
      "nam1975:2:10:1:000:No such CPU\n"
      "nam1975:-1:10:1:000:Negative CPU\n"
      "nam1975:5:10:1:100:Region of CPU 5\n"
      "nam1975:1:123456:FF:000:Masked\n";
  load(text);
  EXPECT_EQ(loaded(), (std::vector<Loaded>{
                          {"Lives", {0}}, {"Once", {1, 1}}, {"Region of CPU 5", {100}}, {"Masked", {0}}}));
  EXPECT_STREQ(cheat_table[0].comment, "Keeps the lives");
  EXPECT_EQ(cheat_table[1].comment, nullptr);
  EXPECT_EQ(cheat_table[1].subcheat[1].address, 0x21u);
  EXPECT_EQ(cheat_table[1].subcheat[1].data, 8);
  // The file says 123456; cut to 16 bits that is 3456.
  EXPECT_EQ(cheat_table[3].subcheat[0].address, 0x3456u);  // the Z80's 16 bits
  // Loading a file must not switch a cheat on or bind a key to it.
  for (int i = 0; i < cheat_count; i++) {
    EXPECT_FALSE(cheat_table[i].flags & CHEAT_FLAG_ACTIVE);
    EXPECT_EQ(cheat_table[i].activation_key, CHEAT_NO_KEY);
  }
}

// "Many" gets 1 + 80 sub-cheats, one above the limit. The 3000 single cheats after it make 3001 in
// all, so Cn sits at index n + 1 and the last slot, 2999, holds C2998.
TEST_F(Cheat, SubCheatAndCheatLimits) {
  std::string text = "nam1975:0:0:1:000:Many\n";
  for (int i = 1; i <= 80; i++) text += "nam1975:0:" + std::to_string(i) + ":1:500:Many\n";
  for (int i = 0; i < 3000; i++) text += "nam1975:0:10:1:000:C" + std::to_string(i) + "\n";
  load(text);
  ASSERT_EQ(cheat_count, CHEAT_MAX);
  EXPECT_EQ(cheat_table[0].last_sub, SUBCHEAT_MAX - 1);  // the 81st is dropped
  EXPECT_EQ(cheat_table[0].subcheat[79].address, 0x79u);  // hexadecimal
  EXPECT_STREQ(cheat_table[1].name, "C0");
  EXPECT_STREQ(cheat_table[CHEAT_MAX - 1].name, "C2998");  // C2999 was the 3001st
}

// Loading reads the files in the order of the list. Saving goes to the first one, whichever file
// the cheat came from.
TEST_F(Cheat, SeveralFilesAndSavingAppendsToTheFirst) {
  rig.write_file("a.dat", "nam1975:0:00FF00:10:000:First\n");
  rig.write_file("b.dat", "nam1975:1:0020:03:062:Prompt:Pick\nnam1975:1:30:ff:512:Prompt\n");
  cheatfile = "a.dat;b.dat";
  cheat_init();
  // 512 is held as type 12: the 500 that links a line to its cheat is taken off on loading and put
  // back on saving.
  ASSERT_EQ(loaded(), (std::vector<Loaded>{{"First", {0}}, {"Prompt", {62, 12}}}));
  cheat_table[1].subcheat[0].data = 2;  // a chosen value: the file keeps the maximum
  cheat_save_to_file(1);
  cheat_save_to_file(0);
  // Saved lines have a fixed form: six address digits for the 68000 and four for the Z80, so 30
  // becomes 0030, and data in upper case, so ff becomes FF. The cheat's comment "Pick" goes on
  // each of its lines, and the chosen value 2 does not replace 03.
  EXPECT_EQ(rig.read_file("a.dat"),
            "nam1975:0:00FF00:10:000:First\n"
            "nam1975:1:0020:03:062:Prompt:Pick\n"
            "nam1975:1:0030:FF:512:Prompt:Pick\n"
            "nam1975:0:00FF00:10:000:First\n");
  // The slot is cleared first so that the new watch goes into slot 0, the one saved below.
  watches[0] = WatchSlot{};
  ASSERT_TRUE(cheat_watch_add(1, 0x1234));
  cheat_save_watch(0);
  // A watch is stored as a line of type 998 with data 00; its name carries the address and, in
  // brackets, the CPU.
  EXPECT_NE(rig.read_file("a.dat").find("nam1975:1:1234:00:998:Watch - 1234 (1)\n"), std::string::npos);
  // The second file keeps even its own spelling, "30" and "ff", as nothing writes to it.
  EXPECT_EQ(rig.read_file("b.dat"), "nam1975:1:0020:03:062:Prompt:Pick\nnam1975:1:30:ff:512:Prompt\n");
}

// One sub-cheat on the Z80 byte at 0x100 (or the 68000's): the byte the
// game holds before each frame and what it holds after.
struct TypeCase {
  const char* name;
  int type;
  uint8_t data;
  std::vector<int> game;      // the game's byte before each frame (-1: keep)
  // Must be as long as game: the loop counts over game and uses the same index here without a
  // check.
  std::vector<int> expected;  // after each frame
  bool active_at_end;
};

// Each case puts the game's byte in place, runs one frame and compares. Types 60 and 80 show the
// method: both see 4, 4, 3, 2 with data 9. The change to 3 makes both write 9 in the third frame;
// 60 is then finished and leaves the 2, while 80 stays active and turns the 2 into 9 as well. For
// the bit types, 0x10 OR 0x81 gives 0x91, and clearing 0x0f from 0x3c gives 0x30.
TEST_F(Cheat, ActionsByType) {
  // fps 60: delay 1 s = 60 frames; the long cases check the first frames.
  const TypeCase cases[] = {
      {"0 every frame", 0, 9, {1, 2, 3}, {9, 9, 9}, true},
      {"1 once, then off", 1, 9, {1, 2}, {9, 2}, false},
      {"2 then a second", 2, 9, {1, 2, 3}, {9, 2, 3}, true},
      {"5 rewrites a change after the delay", 5, 9, {9, 4, -1, -1}, {9, 4, 4, 4}, true},
      {"8 writes unless one less", 8, 9, {5, 4, 5, 6}, {5, 4, 5, 9}, true},
      {"9 writes unless unchanged", 9, 9, {5, 5, 5, 6}, {5, 5, 5, 9}, true},
      {"10 writes unless one more", 10, 9, {5, 6, 5, 5}, {5, 6, 5, 9}, true},
      {"11 writes unless two more", 11, 9, {5, 7, 5, 5}, {5, 7, 5, 9}, true},
      {"20 OR every frame", 20, 0x81, {0x10, 0x20}, {0x91, 0xa1}, true},
      {"21 OR once", 21, 0x81, {0x10, 0x20}, {0x91, 0x20}, false},
      {"40 clear every frame", 40, 0x0f, {0xff, 0x3c}, {0xf0, 0x30}, true},
      {"41 clear once", 41, 0x0f, {0xff, 0x3c}, {0xf0, 0x3c}, false},
      {"60 writes on the first change, then done", 60, 9, {4, 4, 3, 2}, {4, 4, 9, 2}, false},
      {"80 writes every frame the byte left the backup", 80, 9, {4, 4, 3, 2}, {4, 4, 9, 9}, true},
      {"90 every frame", 90, 7, {1, 2}, {7, 7}, true},
      {"70 once", 70, 7, {1, 2}, {7, 2}, false},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The line needs data in hexadecimal but the type in decimal, which is why the two numbers are
    // formatted differently.
    load("nam1975:1:100:" + string_printf("%02X", c.data) + ":" + std::to_string(c.type) + ":Case\n");
    ASSERT_EQ(cheat_count, 1);
    cheat_activate(0);
    for (size_t f = 0; f < c.game.size(); f++) {
      // -1 leaves the byte as the last frame left it, so a write by the cheat or a pending change
      // carries over.
      if (c.game[f] >= 0) rig.z80(0x100) = static_cast<uint8_t>(c.game[f]);
      frames(1);
      EXPECT_EQ(rig.z80(0x100), c.expected[f]) << "frame " << f;
    }
    EXPECT_EQ((cheat_table[0].flags & CHEAT_FLAG_ACTIVE) != 0, c.active_at_end);
    // Ends this case so that the next load() starts from an empty table. The fixture's destructor
    // calls cheat_exit() once more after the last case, so a second call has to be harmless.
    cheat_exit();
  }
}

TEST_F(Cheat, DelaysOfOneTwoAndFiveSeconds) {
  // 22 and 42 are the OR and clear forms of type 2 and share its delay of one second.
  for (auto [type, seconds] : {std::pair{2, 1}, {3, 2}, {4, 5}, {22, 1}, {42, 1}}) {
    SCOPED_TRACE(type);
    load("nam1975:1:100:01:" + std::to_string(type) + ":Delay\n");
    cheat_activate(0);
    int writes = 0;
    // Just long enough for the third write: with one second the frames run from 0 to 122, and the
    // writes fall on 0, 61 and 122.
    for (int f = 0; f < 60 * seconds * 2 + 3; f++) {
      // The byte is set back before each frame to a value that the write must alter. Type 42
      // clears bit 0, which shows only from 0xff; the other types set it, which shows only from 0.
      rig.z80(0x100) = type == 42 ? 0xff : 0;
      frames(1);
      if (rig.z80(0x100) != (type == 42 ? 0xff : 0)) writes++;
    }
    EXPECT_EQ(writes, 3);  // frame 0, 60 s + 1, 120 s + 2
    EXPECT_EQ(cheat_table[0].subcheat[0].frame_delay, 60 * seconds);
  }
}

// Unlike type 5, which stays active, type 15 ends itself after its one delayed write. The frame
// that notices the 3 starts the wait, 60 more frames leave the 3 alone, and the next one writes 9.
TEST_F(Cheat, FifteenToSeventeenRewriteOnceThenStop) {
  load("nam1975:1:100:09:015:Once more\n");
  cheat_activate(0);
  rig.z80(0x100) = 3;
  frames(1);  // the change is seen: wait a second
  frames(60);
  EXPECT_EQ(rig.z80(0x100), 3);
  frames(1);
  EXPECT_EQ(rig.z80(0x100), 9);
  EXPECT_FALSE(cheat_table[0].flags & CHEAT_FLAG_ACTIVE);
}

TEST_F(Cheat, ByteLanesAndDirectWrites) {
  int length = 0;
  // The pointer leads to the live EEPROM contents, so the test can both prepare bytes and read
  // back what the cheats wrote.
  uint8_t* eeprom = eeprom_memory_pointer(&length);
  ASSERT_EQ(length, 1024);
  eeprom[0x10] = 0xf0;
  eeprom[0x11] = 0xf0;
  eeprom[0x12] = 0xf0;
  // The hundreds digit picks the way to memory: 0 is the CPU's bus, 1 a direct write. 621 and 622
  // are 121 and 122 plus 500, so "Or" and "Clear" become sub-cheats of "Set" and the table has six
  // entries, not eight.
  load("nam1975:0:2000:11:000:Bus\n"
       "nam1975:0:2002:22:110:Lanes\n"
       "nam1975:0:2004:33:100:Region\n"
       "nam1975:1:f010:44:112:Block\n"
       "nam1975:1:0102:55:102:Region of number 1\n"
       "nam1975:0:10:0c:120:Set\nnam1975:0:11:0c:621:Or\nnam1975:0:12:30:622:Clear\n");
  for (int i = 0; i < cheat_count; i++) cheat_activate(i);
  frames(1);
  // The 68000's words are kept in host order, so the byte it sees at 0x2000 is found at host index
  // 0x2001. Type 110 applies the same swap, whereas type 100 below uses its address as a plain
  // index.
  EXPECT_EQ(rig.m68k_host()[0x2000 ^ 1], 0x11);
  EXPECT_EQ(rig.m68k_host()[0x2002 ^ 1], 0x22);
  EXPECT_EQ(rig.m68k_host()[0x2004], 0x33);  // the region as it stands
  EXPECT_EQ(rig.z80(0xf010), 0x44);
  EXPECT_EQ(rig.z80(0x0102), 0x55);
  EXPECT_EQ(eeprom[0x10], 0x0c);
  // 0xf0 OR 0x0c is 0xfc; on the next line, 0xf0 with the bits of 0x30 cleared is 0xc0.
  EXPECT_EQ(eeprom[0x11], 0xfc);
  EXPECT_EQ(eeprom[0x12], 0xc0);
  // Reading over the bus confirms that the swapped direct write reached the byte the game would
  // read.
  EXPECT_EQ(cpunum_read_byte(0, 0x2002), 0x22);
  EXPECT_FALSE(cheat_table[5].flags & CHEAT_FLAG_ACTIVE);  // EEPROM writes are once
}

// The EEPROM has 1024 bytes, so 0x400 is the first address outside and 0x3FF the last one inside.
// The other bad lines name a region that does not exist, an address beyond its region, or a memory
// block without a base.
TEST_F(Cheat, WritesOutsideTheirMemoryDoNothingAndLogOnce) {
  // A copy, not a reference; otherwise the comparison after the frames would hold whatever had
  // been written.
  const std::vector<uint8_t> before = rig.m68k_host();
  int length;
  uint8_t* eeprom = eeprom_memory_pointer(&length);
  eeprom[1023] = 0;
  load("nam1975:0:10000:11:100:Past the region\n"
       "nam1975:0:FFFFFF:11:110:Past the region by lanes\n"
       "nam1975:5:0:11:100:CPU 5 has no region\n"
       "nam1975:1:1000:11:112:Entry without a base\n"
       "nam1975:0:400:11:120:Past the EEPROM\n"
       "nam1975:0:3FF:11:120:Last EEPROM byte\n");
  for (int i = 0; i < cheat_count; i++) cheat_activate(i);
  LogCapture log;
  // Three frames, to show that a failing cheat does not log again on each one.
  frames(3);
  log.stop();
  EXPECT_EQ(rig.m68k_host(), before);
  EXPECT_EQ(eeprom[1023], 0x11);
  // Five bad cheats give one line each, not fifteen, and the valid EEPROM write gives none.
  EXPECT_EQ(log.lines.size(), 5u);
}

TEST_F(Cheat, ActivationKeyAndToggleCheat) {
  // Key state goes through the input code layer, which must be up before the first frame asks for
  // a key.
  ASSERT_EQ(code_init(), 0);
  input_script_release_all();
  load("nam1975:1:100:09:000:Keyed\n");
  cheat_table[0].activation_key = KEYCODE_K;
  input_script_set_code(KEYCODE_K, true);
  // The key acts when it goes down, not while it is held. Were it to act in each frame, the three
  // frames would toggle three times; the two-frame F6 check below tells the cases apart better.
  frames(3);  // held: one toggle
  EXPECT_TRUE(cheat_table[0].flags & CHEAT_FLAG_ACTIVE);
  EXPECT_TRUE(cheat_used);
  input_script_set_code(KEYCODE_K, false);
  // This frame lets the engine see the key up. Without it the next press would look like the same
  // one, still held.
  frames(1);
  input_script_set_code(KEYCODE_K, true);
  frames(1);
  EXPECT_FALSE(cheat_table[0].flags & CHEAT_FLAG_ACTIVE);
  input_script_set_code(KEYCODE_K, false);

  ui_clear_message();
  input_script_set_code(KEYCODE_F6, true);
  // Held for two frames, F6 must switch once; a second switch would turn the cheats on again.
  frames(2);
  EXPECT_STREQ(ui_last_message(), "Cheats Off");
  EXPECT_EQ(ui_message_frames_left(), 60);
  EXPECT_EQ(cheats_enabled, 0);
  input_script_set_code(KEYCODE_F6, false);
  frames(1);
  // Shift goes down before F6, so the frame that sees the new press already has both keys and
  // picks the watchpoints. cheats_enabled must therefore stay 0.
  input_script_set_code(KEYCODE_LSHIFT, true);
  input_script_set_code(KEYCODE_F6, true);
  frames(1);
  EXPECT_STREQ(ui_last_message(), "Watchpoints Off");
  EXPECT_EQ(cheats_enabled, 0);
  EXPECT_EQ(watches_displayed, 0);
  // Keys and input layer are global, so they are put back for later tests.
  input_script_release_all();
  code_close();
}

// Fills the slots in order, then checks the text of three watches with different settings, and
// last the cheat made from a watch.
TEST_F(Cheat, WatchText) {
  load("");
  for (int i = 0; i < WATCH_MAX; i++) {
    EXPECT_EQ(cheat_watch_find_free(), i);
    ASSERT_TRUE(cheat_watch_add(0, 0x100 + static_cast<uint32_t>(i)));
  }
  // With each slot taken, adding fails and the search for a free slot gives -1.
  EXPECT_FALSE(cheat_watch_add(0, 0x200));
  EXPECT_EQ(cheat_watch_find_free(), -1);
  for (uint32_t a = 0; a < 16; a++) rig.m68k(0x100 + a) = static_cast<uint8_t>(0xa0 + a);
  char text[512];
  watches[0].bytes = 16;
  watches[0].display_type = 2;
  cheat_watch_text(0, text, sizeof text);
  std::string binary = text;
  // Sixteen groups of eight digits with a blank between them: 16 * 9 - 1 = 143 characters, with no
  // blank at the end.
  EXPECT_EQ(binary.size(), 16u * 9 - 1);
  EXPECT_EQ(binary.substr(0, 18), "10100000 10100001 ");
  watches[1].bytes = 2;
  watches[1].display_type = 1;
  watches[1].label_type = 1;
  cheat_watch_text(1, text, sizeof text);
  // Watch 1 starts at 0x101 and shows two bytes in decimal: 0xa1 is 161 and 0xa2 is 162. Label
  // type 1 adds the address.
  EXPECT_STREQ(text, "161 162 (000101)");
  watches[2].label_type = 2;
  snprintf(watches[2].label, sizeof watches[2].label, "lives");
  cheat_watch_text(2, text, sizeof text);
  EXPECT_STREQ(text, "A2 (lives)");
  EXPECT_EQ(watches[3].y, 3 * Machine->ui_font_height);

  cheat_add_from_watch(2);
  ASSERT_EQ(cheat_count, 1);
  EXPECT_STREQ(cheat_table[0].name, "Watch - 000102 (0)");
  // The new cheat takes the value in memory at that moment, 0xa2, as its data.
  EXPECT_EQ(cheat_table[0].subcheat[0].data, 0xa2);
}

// The search on the Z80's memory ("Fast": its RAM ranges).
class Search : public Cheat {
 protected:
  // Runs after the fixture is built. The empty cheat file matters because a search with a single
  // match adds a cheat, and the tests count from zero.
  void SetUp() override {
    load("");
    search.cpu = 1;
    search.speed = 4;
  }
  int candidates() { return cheat_search_candidates(nullptr, nullptr, nullptr, 1 << 20); }
};

// The searches run one after another on the same memory, so bytes changed for one are still there
// for the next. Each cheat_search_start() takes a new set of start values, which makes the old
// changes irrelevant.
TEST_F(Search, LivesTimersEnergyStatusSlow) {
  // All memory of the Z80: 64 KB of zeros but four bytes.
  rig.z80(0x10) = 3, rig.z80(0x11) = 2, rig.z80(0x12) = 1, rig.z80(0x13) = 255;
  search.value = 3;
  // Without the exact flag both the value and one less match, here 3 and 2.
  EXPECT_EQ(cheat_search_start(SEARCH_LIVES, false), 2);
  EXPECT_EQ(cheat_search_start(SEARCH_LIVES, true), 1);  // only 3: added at once
  EXPECT_STREQ(ui_last_message(), "One match found - added to list");
  ASSERT_EQ(cheat_count, 1);
  EXPECT_STREQ(cheat_table[0].name, "0010 (1) = 03");
  search.value = 0;
  // One less than 0 wraps to 255. All 65536 bytes match except the 3, 2 and 1, which leaves 65533.
  EXPECT_EQ(cheat_search_start(SEARCH_LIVES, false), 0x10000 - 3);  // 0 and 255
  EXPECT_STREQ(ui_last_message(), "Matches found: 65533");

  // No value is asked for here, so the start only saves memory and returns -1 instead of a number
  // of matches.
  EXPECT_EQ(cheat_search_start(SEARCH_TIMERS, false), -1);
  EXPECT_STREQ(ui_last_message(), "All values saved");
  rig.z80(0x10) = 2;      // 3 -> 2 kept
  rig.z80(0x20) = 255;    // 0 -> 255 wraps: dropped
  search.delta = -1;
  EXPECT_EQ(cheat_search_continue(SEARCH_TIMERS, false), 1);
  EXPECT_STREQ(ui_last_message(), "One match found - added to list");

  cheat_search_start(SEARCH_ENERGY, false);
  rig.z80(0x30) = 0xff;  // 0 -> ff: not "FE"
  rig.z80(0x11) = 1;     // 2 -> 1 kept
  search.energy = ENERGY_FE;
  // This mode keeps bytes that fell or stayed the same, so the untouched zeros remain and only
  // 0x30, which rose, drops out.
  EXPECT_EQ(cheat_search_continue(SEARCH_ENERGY, false), 0x10000 - 1);

  cheat_search_start(SEARCH_STATUS, false);
  rig.z80(0x40) = 0xff;  // every bit changed: dropped in "E"
  rig.z80(0x41) = 0x7f;  // bit 7 kept its value
  search.status_mode = 0;
  EXPECT_EQ(cheat_search_continue(SEARCH_STATUS, false), 0x10000 - 1);
  rig.z80(0x41) = 0xff;
  // Bit 7 was the last bit of 0x41 that still had its first value. Now that it has changed too,
  // the address goes as 0x40 did.
  EXPECT_EQ(cheat_search_continue(SEARCH_STATUS, false), 0x10000 - 2);

  cheat_search_start(SEARCH_SLOW, false);
  rig.z80(0x50) = 1;
  search.slow_mode = 1;
  EXPECT_EQ(cheat_search_continue(SEARCH_SLOW, false), 1);
  rig.z80(0x50) = 0;
  rig.z80(0x51) = 4;
  // 0x50 is back at its start value, so it no longer counts as changed. 0x51 did change, but it
  // had left the search one step earlier.
  EXPECT_EQ(cheat_search_continue(SEARCH_SLOW, false), 0);  // against the start values

  cheat_search_restore();
  EXPECT_STREQ(ui_last_message(), "Restoration successful");
  EXPECT_EQ(candidates(), 1);
  // Only one step can be taken back: the second call reports so and leaves the candidate in place.
  cheat_search_restore();
  EXPECT_STREQ(ui_last_message(), "Previous values already restored");
  EXPECT_EQ(candidates(), 1);
}

// With speed 0 the search covers the two RAM ranges of the Z80 instead of all 64 KB. Both are
// selected, and the 5 at 0x10 has to be found inside them.
TEST_F(Search, FastSearchesTheRamRanges) {
  search.speed = 0;
  cheat_search_select_areas(1);
  EXPECT_EQ(cheat_search_range_count(1), 2);
  EXPECT_EQ(search_area_flags[0], 1);
  EXPECT_EQ(search_area_flags[1], 1);
  search.cpu = 1;
  rig.z80(0x10) = 5;
  search.value = 5;
  EXPECT_EQ(cheat_search_start(SEARCH_LIVES, true), 1);
}

// Restoring or continuing before any start must end in a message and no matches.
TEST_F(Search, SearchNotInitialized) {
  cheat_search_restore();
  EXPECT_STREQ(ui_last_message(), "Search not initialized");
  EXPECT_EQ(cheat_search_continue(SEARCH_LIVES, false), 0);
  EXPECT_STREQ(ui_last_message(), "Matches found: 0");
}

}  // namespace

namespace {

// The test moves this clock by hand, so the shares come out exact whatever the speed of the
// machine.
uint64_t fake_time;
uint64_t fake_clock() { return fake_time; }

TEST(Profiler, StackLimitsAndShares) {
  profiler_set_clock(fake_clock);
  profiler_on();
  char lines[32][32];
  // Drawing once per history slot pushes out whatever an earlier run left, so the percentages rest
  // on this test's times alone.
  for (int i = 0; i < PROFILER_HISTORY; i++) profiler_draw(nullptr);  // an empty history
  EXPECT_EQ(profiler_lines(lines, 32), 0);
  {
    LogCapture log;
    // An end without a start is logged and leaves the depth at 0. Likewise, the push beyond
    // PROFILER_STACK below is logged and dropped.
    profiler_switch(PROFILER_END);
    EXPECT_EQ(profiler_depth(), 0);
    for (int i = 0; i < PROFILER_STACK; i++) profiler_switch(PROFILER_VIDEO);
    profiler_switch(PROFILER_SOUND);
    EXPECT_EQ(profiler_depth(), PROFILER_STACK);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Profiler error: FILO buffer underflow\n",
                                                   "Profiler error: FILO buffer overflow\n"}));
    // Empties the stack again, so the timed part starts from depth 0. The clock has not moved, so
    // these entries add no time.
    for (int i = 0; i < PROFILER_STACK; i++) profiler_switch(PROFILER_END);
  }
  fake_time = 0;
  profiler_switch(PROFILER_CPU1);
  fake_time = 300;
  profiler_switch(PROFILER_CPU1 + 1);
  fake_time = 400;
  // Ending an entry resumes the one below it. CPU 1 therefore gets 0 to 300 and 400 to 500, CPU 2
  // gets 300 to 400 and the video 500 to 1000.
  profiler_switch(PROFILER_END);  // back to CPU 1
  fake_time = 500;
  profiler_switch(PROFILER_VIDEO);
  fake_time = 1000;
  profiler_switch(PROFILER_END);
  profiler_switch(PROFILER_END);
  int n = profiler_lines(lines, 32);
  ASSERT_EQ(n, 4);
  // The first figure is the share of all time, 400 of 1000. The second leaves the video out: 400
  // of 500 is 80%, and CPU 2 has 100 of 500.
  EXPECT_STREQ(lines[0], "CPU 1   40% 80%");
  EXPECT_STREQ(lines[1], "CPU 2   10% 20%");
  EXPECT_STREQ(lines[2], "Video   50%");
  EXPECT_STREQ(lines[3], "CPU switches   0");  // 3 switches over six frames
  profiler_off();
  // Takes the fake clock away again, as the setting is global.
  profiler_set_clock(nullptr);
}

}  // namespace
