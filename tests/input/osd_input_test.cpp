// The platform's input layer on the scripted source: lists, steady keys,
// Pause, joysticks, trackballs, typed characters and the hotrod layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "inptport.h"
#include "input.h"
#include "msdos/config.h"
#include "msdos/input_script.h"
#include "osdepend.h"
#include "support/log_capture.h"

namespace {

// Tests drive the platform layer through input_script_* calls and read it back with osd_* calls.
// The script, the settings and the Machine are shared by the whole program, so the fixture puts
// them back after each test.
class OsdInput : public ::testing::Test {
 protected:
  // Member initialisers run when the fixture object is built, before SetUp, so these copies hold
  // the state from before the test body changes it.
  DosSettings saved_settings = dos_settings;
  MachineState saved_machine = *Machine;
  void SetUp() override {
    input_script_release_all();
    // The script needs its joysticks before osd_input_open runs. Tests that want another layout
    // call this again after the open.
    input_script_set_joysticks(4, 1, 2, 8);
    osd_input_open();
  }
  void TearDown() override {
    osd_input_close();
    dos_settings = saved_settings;
    *Machine = saved_machine;
    input_script_release_all();
    input_script_set_second_mouse(false);
    input_script_set_joysticks(4, 1, 2, 8);
  }
  // Counts the rows up to the entry with a null name, which ends the list and is not counted.
  int joy_rows() {
    int n = 0;
    for (const OsdCodeEntry* e = osd_joy_list(); e->name; e++) n++;
    return n;
  }
};

TEST_F(OsdInput, TheKeyListHasItsRowsInOrder) {
  const OsdCodeEntry* keys = osd_key_list();
  int rows = 0;
  std::set<std::string> names;
  // The set drops repeated names, so its size equals the row count only when no two rows share a
  // name.
  for (const OsdCodeEntry* e = keys; e->name; e++, rows++) names.insert(e->name);
  EXPECT_EQ(rows, 105);
  EXPECT_EQ(names.size(), 105u);
  // Rows 1-93: key numbers 1-93 and standard codes 0-92.
  for (int i = 0; i < 93; i++) {
    EXPECT_EQ(keys[i].code, i + 1) << keys[i].name;
    EXPECT_EQ(keys[i].standardcode, i) << keys[i].name;
  }
  // From index 93 on, key numbers jump ahead: code is index + 22, so LSHIFT is 93 + 22 = 115 and
  // CAPSLOCK 104 + 22 = 126. The three CODE_OTHER rows use up no standard code, so SCRLOCK at
  // index 102 carries on with 99.
  struct Row {
    int index;
    const char* name;
    int code, standard;
  } table[] = {
      {0, "A", 1, 0},          {25, "Z", 26, 25},          {26, "0", 27, 26},        {36, "0 PAD", 37, 36},
      {46, "F1", 47, 46},      {58, "ESC", 59, 58},        {59, "~", 60, 59},        {67, ";", 68, 67},
      {68, ":", 69, 68},       {69, "\\", 70, 69},         {70, "<", 71, 70},        {74, "SPACE", 75, 74},
      {90, "ENTER PAD", 91, 90}, {92, "PAUSE", 93, 92},    {93, "LSHIFT", 115, 93},  {94, "RSHIFT", 116, 94},
      {95, "LCTRL", 117, 95},  {96, "RCTRL", 118, 96},     {97, "ALT", 119, 97},     {98, "ALTGR", 120, 98},
      {99, "LWIN", 121, CODE_OTHER}, {100, "RWIN", 122, CODE_OTHER}, {101, "MENU", 123, CODE_OTHER},
      {102, "SCRLOCK", 124, 99}, {103, "NUMLOCK", 125, 100}, {104, "CAPSLOCK", 126, 101},
  };
  for (const Row& r : table) {
    EXPECT_STREQ(keys[r.index].name, r.name);
    EXPECT_EQ(keys[r.index].code, r.code) << r.name;
    EXPECT_EQ(keys[r.index].standardcode, r.standard) << r.name;
  }
  // Keys at or above the key array's end read 0.
  input_script_set_key(126, true);
  // 126 is the highest key number in the list and must still read. 127 and -1 lie just outside the
  // range on either side.
  EXPECT_EQ(osd_key_pressed(126), 1);
  EXPECT_EQ(osd_key_pressed(127), 0);
  EXPECT_EQ(osd_key_pressed(-1), 0);
}

TEST_F(OsdInput, SteadyKeysKeepAPressWithinAFrameUntilAFrameWithoutChange) {
  Bitmap screen{};
  Machine->screen_bitmap = &screen;  // the snapshot is taken per frame
  dos_settings.steadykey = 1;
  const int a = 1, b = 2;
  std::vector<int> got;
  // Packs both keys into one number per frame: 10 is A alone, 1 is B alone, 11 would be both. The
  // poll comes after the key changes, so it sees them as having happened since the previous frame.
  auto frame = [&](bool a_down, bool b_down) {
    input_script_set_key(a, a_down);
    input_script_set_key(b, b_down);
    input_frame_poll();
    got.push_back(osd_key_pressed(a) * 10 + osd_key_pressed(b));
  };
  frame(true, false);   // A changed: the snapshot stays (A not yet)
  frame(false, false);  // A released within the frames: kept as pressed
  frame(false, false);  // no change: the snapshot is the key array
  frame(false, true);   // B pressed: not yet
  frame(false, true);   // no change: B
  frame(true, true);    // A pressed, B held: B only
  // A is down for a single frame and shows up as 10 one frame late. Without that, a tap that ends
  // before a frame without change would be lost. In the last frame A's change holds the snapshot
  // back, so B alone gives 1.
  EXPECT_EQ(got, (std::vector<int>{0, 10, 0, 0, 1, 1}));
  // Without "steadykey" the key array is read at once.
  dos_settings.steadykey = 0;
  // A has been down since the last frame, but the snapshot does not have it yet. Reading 1 with no
  // further poll shows that the snapshot is bypassed.
  EXPECT_EQ(osd_key_pressed(a), 1);
}

TEST_F(OsdInput, PauseReadsPressedOnThe11CallsAfterEachChange) {
  // Sums the results to count how many of n calls read pressed. The calls themselves use up the
  // count of 11, so an extra query of key 93 anywhere in this test would shift the later numbers.
  auto calls = [](int n) {
    int pressed = 0;
    for (int i = 0; i < n; i++) pressed += osd_key_pressed(93);
    return pressed;
  };
  EXPECT_EQ(calls(20), 0);
  input_script_set_key(93, true);
  EXPECT_EQ(osd_key_pressed(93), 1);
  EXPECT_EQ(calls(10), 10);
  EXPECT_EQ(calls(20), 0);  // still down: no change
  input_script_set_key(93, false);
  // A release counts as a change just like a press: 11 of the 30 calls read pressed although the
  // key is up.
  EXPECT_EQ(calls(30), 11);
}

TEST_F(OsdInput, JoystickRowsFollowTheMouseRowsWithStandardCodes) {
  input_script_set_joysticks(1, 2, 2, 8);
  const OsdCodeEntry* list = osd_joy_list();
  // Six mouse buttons, then 2 sticks x 2 axes x 2 directions = 8 axis rows, then 8 buttons.
  ASSERT_EQ(joy_rows(), 6 + 8 + 8);
  const char* mice[] = {"MOUSE1 B1", "MOUSE1 B2", "MOUSE1 B3", "MOUSE2 B1", "MOUSE2 B2", "MOUSE2 B3"};
  for (int i = 0; i < 6; i++) {
    EXPECT_STREQ(list[i].name, mice[i]);
    EXPECT_EQ(list[i].code, 0x4101 + 0x100 * i);
    EXPECT_EQ(list[i].standardcode, CODE_OTHER);
  }
  // A button code is the button number times 0x100 plus the joystick number: B6 of joystick 1 is
  // 0x601. An axis code adds 0x4000 for minus or 0x8000 for plus, the axis times 0x100 and the
  // stick times 8. Stick 2 Y + is therefore 0x8000 + 0x200 + 0x10 + 1 = 0x8211.
  struct Row {
    const char* name;
    int code, standard;
  } rows[] = {
      {"J1 Stick X -", 0x4109, JOYCODE_1_LEFT}, {"J1 Stick X +", 0x8109, JOYCODE_1_RIGHT},
      {"J1 Stick Y -", 0x4209, JOYCODE_1_UP},   {"J1 Stick Y +", 0x8209, JOYCODE_1_DOWN},
      {"J1 Stick 2 X -", 0x4111, CODE_OTHER},   {"J1 Stick 2 X +", 0x8111, CODE_OTHER},
      {"J1 Stick 2 Y -", 0x4211, CODE_OTHER},   {"J1 Stick 2 Y +", 0x8211, CODE_OTHER},
      {"J1 B1", 0x101, JOYCODE_1_BUTTON1},      {"J1 B6", 0x601, JOYCODE_1_BUTTON6},
      {"J1 B7", 0x701, CODE_OTHER},             {"J1 B8", 0x801, CODE_OTHER},
  };
  std::vector<const OsdCodeEntry*> found;
  for (const Row& r : rows) {
    // The search starts behind the six mouse rows and stops at the null name, so a missing row
    // fails the assertion below instead of running off the list.
    const OsdCodeEntry* e = list + 6;
    while (e->name && strcmp(e->name, r.name) != 0) e++;
    ASSERT_NE(e->name, nullptr) << r.name;
    EXPECT_EQ(e->code, r.code) << r.name;
    EXPECT_EQ(e->standardcode, r.standard) << r.name;
  }
  EXPECT_STREQ(list[6].name, "J1 Stick X -");   // the axes first,
  EXPECT_STREQ(list[14].name, "J1 B1");         // then the buttons

  // States: buttons, axis directions, joysticks that are not there.
  input_script_set_joy(0x301, true);
  input_script_set_joy(0x8209, true);
  EXPECT_EQ(osd_joy_code_pressed(0x301), 1);
  EXPECT_EQ(osd_joy_code_pressed(0x201), 0);
  EXPECT_EQ(osd_joy_code_pressed(0x8209), 1);
  EXPECT_EQ(osd_joy_code_pressed(0x4209), 0);
  EXPECT_EQ(osd_joy_code_pressed(0x300), 0);   // joystick 0
  EXPECT_EQ(osd_joy_code_pressed(0x302), 0);   // joystick 2 of 1
  // 0x21 is 33, one more than the 32 buttons that the capacity test below asks for per joystick.
  EXPECT_EQ(osd_joy_code_pressed(0x2101), 0);  // button 33
  input_script_set_joy(SCRIPT_MOUSE1_BUTTON1 + 0x100, true);
  EXPECT_EQ(osd_joy_code_pressed(0x4201), 1);
  EXPECT_EQ(osd_joy_code_pressed(0x4101), 0);
}

TEST_F(OsdInput, CodesFollowARebuiltJoystickList) {
  // The code table is set up while the fixture's list with eight buttons is in place. A name
  // remembered from then would still give "J1 B3" after the list shrinks to two buttons, where
  // "n/a" is expected.
  ASSERT_EQ(code_init(), 0);
  input_script_set_joysticks(1, 1, 2, 2);
  EXPECT_STREQ(code_get_name(JOYCODE_1_BUTTON1), "J1 B1");
  EXPECT_STREQ(code_get_name(JOYCODE_1_BUTTON3), "n/a");
  EXPECT_STREQ(code_get_name(KEYCODE_A), "A");
  input_script_set_joy(0x201, true);
  EXPECT_EQ(code_query_state(JOYCODE_1_BUTTON2), 1);
  // A joystick with more buttons: the table answers from the new list.
  input_script_set_joysticks(1, 1, 2, 4);
  EXPECT_STREQ(code_get_name(JOYCODE_1_BUTTON3), "J1 B3");
  EXPECT_STREQ(code_get_name(JOYCODE_1_BUTTON1), "J1 B1");
  input_script_set_joysticks(0, 1, 2, 4);
  EXPECT_STREQ(code_get_name(JOYCODE_1_BUTTON1), "n/a");
  // The test never releases 0x201, but with no joysticks left there is no row for this standard
  // code, so its state reads 0.
  EXPECT_EQ(code_query_state(JOYCODE_1_BUTTON2), 0);
  code_close();
}

TEST_F(OsdInput, TheJoystickListStopsAtItsCapacityWithOneLogLine) {
  // The capture has to exist before the list is rebuilt, or the log line could be missed.
  zolt_test::LogCapture log;
  input_script_set_joysticks(8, 5, 3, 32);  // 6 + 8 x (30 + 32) rows wanted
  // 502 rows are wanted and 256 are kept. joy_rows() stops at a null name, so the end entry has to
  // fit behind the last kept row.
  EXPECT_EQ(joy_rows(), 256);
  EXPECT_EQ(log.lines.size(), 1u);
  const OsdCodeEntry* last = osd_joy_list() + 255;
  EXPECT_LT(strlen(last->name), 40u);
}

TEST_F(OsdInput, TrackballsHalveTheMotionAndKeepTheRest) {
  input_script_set_second_mouse(true);
  osd_input_open();  // finds both mice
  // Calls for player 0 alternate between reading the motion and handing out the rest, so two calls
  // add up to the whole motion: 7 gives 3 then 4, and -5 gives -2 then -3. The half is rounded
  // towards zero, as -9 giving -4 first shows.
  struct Step {
    int move_x, move_y;
    int player;
    int x, y;
  } steps[] = {
      {7, -5, 0, 3, -2},   // read: half, the rest kept
      {0, 0, 0, 4, -3},    // the rest
      {-9, 1, 0, -4, 0},
      {100, 0, 0, -5, 1},  // the rest; the new motion waits for the next read
      {0, 0, 0, 50, 0},
  };
  for (const Step& s : steps) {
    input_script_move_mouse(1, s.move_x, s.move_y);
    int x, y;
    osd_trackball_read(s.player, &x, &y);
    EXPECT_EQ(x, s.x);
    EXPECT_EQ(y, s.y);
  }
  // The second mouse: every second call reads the motion, shifted right by
  // one, and both calls return it.
  input_script_move_mouse(2, 9, -7);
  int x, y;
  osd_trackball_read(1, &x, &y);
  EXPECT_EQ(x, 4);
  // A right shift rounds down, so -7 becomes -4 here, where the halving for player 0 would give
  // -3.
  EXPECT_EQ(y, -4);
  input_script_move_mouse(2, 20, 20);
  osd_trackball_read(1, &x, &y);
  // This is the second call of the pair, so it repeats 4 and -4. The motion of 20 waits for the
  // next call, which returns 10.
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, -4);
  osd_trackball_read(1, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  osd_trackball_read(2, &x, &y);
  EXPECT_EQ(x, 0);
  // Analog sticks: stick 1's two axes of the player's joystick.
  dos_settings.joystick = -1;
  input_script_set_analog(1, -60, 33);
  osd_analog_joy_read(1, &x, &y);
  EXPECT_EQ(x, -60);
  EXPECT_EQ(y, 33);
  osd_analog_joy_read(4, &x, &y);
  EXPECT_EQ(x, 0);
}

TEST_F(OsdInput, TypedCharactersAndTheFlush) {
  input_script_type("ab");
  EXPECT_EQ(osd_read_key_char(0), 'a');
  // The 'b' still waiting is thrown away and 0 comes back. With argument 0 the call takes one
  // character, or returns 0 when none is left.
  EXPECT_EQ(osd_read_key_char(1), 0);  // flushed
  input_script_type("c");
  EXPECT_EQ(osd_read_key_char(0), 'c');
  EXPECT_EQ(osd_read_key_char(0), 0);
}

// The default key table after the hotrod layouts.
TEST_F(OsdInput, HotrodLayoutsRewriteTheDefaultKeys) {
  auto game = [](const GameDefinition* parent_game, const char* name) {
    GameDefinition g{};
    g.parent = parent_game;
    g.name = name;
    return g;
  };
  // Two chains of parents, so that the same mode can be tried on games that differ in the name at
  // the root: clone leads to "neogeo" in two steps, game to "other" in one.
  static const GameDefinition root = game(nullptr, "neogeo");
  static const GameDefinition parent = game(&root, "parent");
  static const GameDefinition clone = game(&parent, "clone");
  static const GameDefinition other_root = game(nullptr, "other");
  static const GameDefinition other = game(&other_root, "game");
  // Returns a copy of the first entry whose type matches exactly, player flag included. Being a
  // copy, a sequence taken before the remap stays as it was when the table is rewritten.
  auto seq_of = [](uint32_t type) {
    for (const InputPortDefault* e = inputport_defaults; e->type != IPT_END; e++)
      if (e->type == type) return e->seq;
    return InputSeq{};
  };
  auto one = [](InputCode c) {
    InputSeq s;
    seq_set_one(&s, c);
    return s;
  };
  // Compares the whole sequence, unused slots included, so old codes left behind the new key would
  // make the comparison fail.
  auto same = [](const InputSeq& a, const InputSeq& b) { return memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    int mode;
    const GameDefinition* game;
    uint32_t type;
    // CODE_NONE is a real expectation here: the layout leaves that button without a key.
    InputCode expected;  // CODE_DEFAULT: unchanged
  } cases[] = {
      {0, &parent, IPT_BUTTON1, CODE_DEFAULT},
      {1, &parent, IPT_UI_SELECT, KEYCODE_LCONTROL},
      {1, &parent, IPT_START1, KEYCODE_1},
      {1, &parent, IPT_COIN2, KEYCODE_4},
      {1, &parent, IPT_JOYSTICKLEFT_RIGHT, KEYCODE_6_PAD},
      {1, &parent, IPT_BUTTON2, KEYCODE_LALT},
      {1, &parent, IPT_BUTTON6 | IPF_PLAYER2, KEYCODE_OPENBRACE},
      {2, &other, IPT_BUTTON1, KEYCODE_LCONTROL},  // not a Neo-Geo game
      {2, &parent, IPT_BUTTON1, KEYCODE_C},
      {2, &clone, IPT_BUTTON2, KEYCODE_LSHIFT},    // through the grandparent
      {2, &parent, IPT_BUTTON5, CODE_NONE},
      {2, &parent, IPT_BUTTON1 | IPF_PLAYER2, KEYCODE_CLOSEBRACE},
      {2, &parent, IPT_BUTTON8 | IPF_PLAYER2, CODE_NONE},
      {2, &parent, IPT_START2, KEYCODE_2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type 0x" << std::hex << c.type);
    // The remap rewrites the table in place, so every case starts from fresh defaults, and the
    // sequence for "unchanged" is taken between the reset and the remap.
    inputport_defaults_reset();
    const InputSeq before = seq_of(c.type);
    dos_settings.hotrod_remap = c.mode;
    Machine->game = c.game;
    osd_apply_hotrod_remap(inputport_defaults);
    EXPECT_TRUE(same(seq_of(c.type), c.expected == CODE_DEFAULT ? before : one(c.expected)));
  }
  // Everywhere else the cursor keys become the keypad's.
  inputport_defaults_reset();
  dos_settings.hotrod_remap = 1;
  osd_apply_hotrod_remap(inputport_defaults);
  const InputSeq up = seq_of(IPT_UI_UP);
  EXPECT_EQ(up.code[0], KEYCODE_8_PAD);
  for (const InputPortDefault* e = inputport_defaults; e->type != IPT_END; e++)
    for (InputCode code : e->seq.code)
      EXPECT_TRUE(code != KEYCODE_UP && code != KEYCODE_DOWN && code != KEYCODE_LEFT && code != KEYCODE_RIGHT)
          << e->name;
  // TearDown does not restore this table, so without the reset the hotrod keys would stay in it
  // for later tests.
  inputport_defaults_reset();
}

}  // namespace
