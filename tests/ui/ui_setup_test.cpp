// The setup menu, its pages and the sliders, driven by scripted keys on a
// 320 x 224 screen with the 6 x 8 font, one call a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "input.h"
#include "inptport.h"
#include "msdos/input_script.h"
#include "options.h"
#include "osdepend.h"
#include "drivers/neogeo.h"
#include "support/bitmap_helper.h"
#include "support/file_handles.h"
#include "support/fixtures.h"
#include "support/zipbuilder.h"
#include "ui/datafile.h"
#include "ui/ui_setup.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"
#include "video/gfx.h"
#include "video/pixel.h"

namespace {

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;

// All slots become CODE_NONE before the first one is set, so nothing follows c in the sequence.
// Passing CODE_NONE therefore gives an empty sequence.
InputSeq one_code(InputCode c) {
  InputSeq s;
  for (InputCode& x : s.code) x = CODE_NONE;
  s.code[0] = c;
  return s;
}

// The member initialisers copy Machine and options before SetUp changes them, and TearDown copies
// them back, so a test may alter both freely. Other globals, such as driver_list or the history
// file names, are not covered: a test that changes them has to put them back itself.
class SetupMenu : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  GameOptions saved_options = options;
  MachineDefinition md{};
  GameDefinition neogeo{}, game{};
  Bitmap* bm = nullptr;
  // Machine->input_ports points into this vector, so it must be filled through set_ports; growing
  // it directly could leave that pointer dangling.
  std::vector<InputPort> ports;

  void SetUp() override {
    md.fps = 60;
    md.screen_width = 320;
    md.screen_height = 224;
    // The bounds are inclusive: 8 to 311 is 304 of the 320 columns, the same area that ui_set_area
    // gets below in another argument order.
    md.default_visible_area = {8, 311, 0, 223};
    neogeo.name = "neogeo";
    game.name = "nam1975";
    game.description = "NAM-1975";
    game.year = "1990";
    game.manufacturer = "SNK";
    game.machine = &md;
    Machine->machine = &md;
    Machine->game = &game;
    Machine->orientation = 0;
    Machine->ui_orientation = 0;
    Machine->color_depth = 16;
    // Rate 0 means no sound, which keeps the volume and channel sliders out of the list until a
    // test sets a rate.
    Machine->sample_rate = 0;
    bm = make_bitmap(320, 224, 16);
    Machine->screen_bitmap = bm;
    select_pixel_functions();
    uisting_init(nullptr);
    ui_set_area(8, 0, 311, 223);
    Machine->ui_font = ui_build_font();
    ASSERT_NE(Machine->ui_font, nullptr);
    ui_orientation_reset();
    ASSERT_EQ(code_init(), 0);
    input_script_release_all();
    options.cheat = 0;
    set_ports({});
  }
  void TearDown() override {
    input_script_release_all();
    code_close();
    // This has to come before Machine is copied back: after that, ui_font is the saved pointer and
    // the font built in SetUp could no longer be reached.
    gfxset_free(Machine->ui_font);
    free_bitmap(bm);
    *Machine = saved;
    options = saved_options;
    // Chosen again because Machine now holds its earlier state, while the choice made in SetUp was
    // for the 16-bit test screen.
    select_pixel_functions();
  }
  void set_ports(std::vector<InputPort> list) {
    ports = std::move(list);
    // The IPT_END entry closes the list, so an empty argument still gives a valid port list. It is
    // appended before data() is taken because push_back may move the storage.
    ports.push_back({0, 0, IPT_END, nullptr, one_code(CODE_NONE)});
    Machine->input_ports = ports.data();
  }
  // One frame with the key held, one with it let go.
  int press(const std::function<int(int)>& page, int state, InputCode key, InputCode held = CODE_NONE) {
    if (held != CODE_NONE) input_script_set_code(held, true);
    input_script_set_code(key, true);
    state = page(state);
    input_script_set_code(key, false);
    if (held != CODE_NONE) input_script_set_code(held, false);
    // 0 and -1 mean that the page has closed. A second call with such a state would open it again,
    // since the tests open pages with 0 and the main menu with -1, so the frame with the key let
    // go is left out.
    if (state == 0 || state == -1) return state;
    return page(state);
  }
  std::vector<int> entry_strings() {
    std::vector<int> out;
    for (int i = 0; i < ui_setup_entry_count(); i++) out.push_back(ui_setup_entry_string(i));
    return out;
  }
};

TEST_F(SetupMenu, TheEntriesFollowTheGame) {
  const int calibrate = osd_joy_calibration_needed();
  // Entry 52 depends on the platform's joystick support, so it is added to the expected list when
  // needed. It goes after 51 if that is present and otherwise after 50: {49, 54, 50, 53, ...} has
  // 53 at index 3 and becomes {49, 54, 50, 52, 53, ...}.
  auto with_calibration = [&](std::vector<int> v) {
    if (calibrate) v.insert(v.begin() + (v[3] == 51 ? 4 : 3), 52);
    return v;
  };
  ui_setup_menu_build();
  EXPECT_EQ(entry_strings(), with_calibration({49, 54, 50, 53, 55, 56, 57, 58}));

  // A Neo-Geo child with an analog port and cheats on.
  game.parent = &neogeo;
  options.cheat = 1;
  set_ports({{0xff, 0x80, IPT_PADDLE, "Paddle", one_code(CODE_DEFAULT)},
             {0x00, 0xff, IPT_EXTENSION | (10u << 8) | (4u << 16), nullptr, one_code(CODE_NONE)}});
  ui_setup_menu_build();
  // Compared with the first list, 51 comes from the analog port, 59 from the cheat option and 60
  // from the Neo-Geo parent.
  EXPECT_EQ(entry_strings(), with_calibration({49, 54, 50, 51, 53, 55, 56, 59, 60, 57, 58}));
  // A cheat-only analog port counts only with cheats on; a grandchild of
  // the system is a Neo-Geo game too.
  options.cheat = 0;
  // The port is changed in place, so Machine->input_ports sees it without another set_ports call.
  // With cheats off, 51 and 59 leave the list while 60 stays.
  ports[0].type |= IPF_CHEAT;
  GameDefinition clone = game;
  // The copy still has neogeo as its parent; this makes the chain clone, game, neogeo, so the
  // system is found two steps up.
  clone.parent = &game;
  Machine->game = &clone;
  ui_setup_menu_build();
  EXPECT_EQ(entry_strings(), with_calibration({49, 54, 50, 53, 55, 56, 60, 57, 58}));
}

TEST_F(SetupMenu, SelectionCancelReturnAndAPageWithNothingToShow) {
  ui_setup_menu_build();
  auto menu = [&](int s) { return ui_setup_menu(bm, s); };
  int state = menu(-1);
  // An open menu's state is the selected row plus one, which leaves 0 free to mean closed. Hence
  // the index state - 1 into the drawn items below.
  EXPECT_EQ(state, 1);
  EXPECT_EQ(ui_setup_drawn_items()[0], "Input (general)");
  state = press(menu, state, KEYCODE_DOWN);
  state = press(menu, state, KEYCODE_DOWN);
  EXPECT_EQ(state, 3);  // "Dip Switches"
  // No DIP switches: the page goes back to the list at once.
  state = press(menu, state, KEYCODE_ENTER);
  EXPECT_EQ(state, 3);
  // Cancel closes and remembers; the next opening starts there.
  EXPECT_EQ(press(menu, state, KEYCODE_ESC), 0);
  EXPECT_EQ(menu(-1), 3);
  // Up from the first row wraps to "Return to Game", which forgets.
  state = 1;
  state = press(menu, state, KEYCODE_UP);
  EXPECT_EQ(ui_setup_drawn_items()[state - 1], "Return to Game");
  EXPECT_EQ(press(menu, state, KEYCODE_ENTER), 0);
  EXPECT_EQ(menu(-1), 1);
}

TEST_F(SetupMenu, TheCheatEntryOpensTheCheatMenus) {
  options.cheat = 1;
  ui_setup_menu_build();
  // The row is searched for because the calibration entry, where present, moves it down by one.
  int cheat_row = -1;
  for (int i = 0; i < ui_setup_entry_count(); i++)
    if (ui_setup_entry_string(i) == 59) cheat_row = i;  // "Cheat"
  ASSERT_GE(cheat_row, 0);
  auto menu = [&](int s) { return ui_setup_menu(bm, s); };
  int state = menu(-1);
  while (state - 1 != cheat_row) state = press(menu, state, KEYCODE_DOWN);
  state = press(menu, state, KEYCODE_ENTER);
  // The bits from UI_SETUP_PAGE_SHIFT up hold the open page's own state, and the bits below keep
  // the main list's row. Down takes the upper part from 1 to 2; Esc clears it, leaving cheat_row +
  // 1.
  EXPECT_EQ(state >> UI_SETUP_PAGE_SHIFT, 1);  // the cheat menu's first row
  state = press(menu, state, KEYCODE_DOWN);
  EXPECT_EQ(state >> UI_SETUP_PAGE_SHIFT, 2);
  state = press(menu, state, KEYCODE_ESC);  // back to the setup list
  EXPECT_EQ(state, cheat_row + 1);
}

TEST_F(SetupMenu, DipSwitchesShowInvalidAndStepThroughTheirSettings) {
  // The default 0x03 matches none of the three settings 0, 1 and 2, so the switch first shows as
  // invalid. "Secret" is a cheat-only switch and stays hidden until cheats are on.
  set_ports({{0x03, 0x03, IPT_DIPSWITCH_NAME, "Lives", one_code(CODE_NONE)},
             {0, 0x00, IPT_DIPSWITCH_SETTING, "1", one_code(CODE_NONE)},
             {0, 0x01, IPT_DIPSWITCH_SETTING, "2", one_code(CODE_NONE)},
             {0, 0x02, IPT_DIPSWITCH_SETTING | IPF_CHEAT, "9", one_code(CODE_NONE)},
             {0x04, 0x00, IPT_DIPSWITCH_NAME | IPF_CHEAT, "Secret", one_code(CODE_NONE)},
             {0, 0x00, IPT_DIPSWITCH_SETTING, "Off", one_code(CODE_NONE)}});
  auto page = [&](int s) { return ui_page_dipswitches(bm, s); };
  int state = page(0);
  EXPECT_EQ(ui_setup_drawn_items(), (std::vector<std::string>{"Lives", "Return to Main Menu"}));
  EXPECT_EQ(ui_setup_drawn_subitems()[0], "INVALID");
  state = press(page, state, KEYCODE_RIGHT);
  EXPECT_EQ(ports[0].default_value, 0x00);
  EXPECT_EQ(ui_setup_drawn_subitems()[0], "1");
  state = press(page, state, KEYCODE_RIGHT);
  // The value is already 0x01 here. The one setting after it is cheat-only, so the step has
  // nowhere to go and the value stays.
  state = press(page, state, KEYCODE_RIGHT);  // the cheat-only "9" is skipped
  EXPECT_EQ(ports[0].default_value, 0x01);
  EXPECT_EQ(ui_setup_drawn_subitems()[0], "2");
  state = press(page, state, KEYCODE_DOWN);
  EXPECT_EQ(press(page, state, KEYCODE_ENTER), 0);
  options.cheat = 1;
  page(0);
  EXPECT_EQ(ui_setup_drawn_items(), (std::vector<std::string>{"Lives", "Secret", "Return to Main Menu"}));
  // "Config Menu" closes all.
  EXPECT_EQ(press(page, 1, KEYCODE_TAB), -1);
}

// It stands outside the test because a lambda without captures can read it here but could not read
// a local variable. It is not reset between the two passes, so the second starts at 100.
long fake_clock = 0;

TEST_F(SetupMenu, RecordingAKeyOnBothInputPagesAndCancellingOne) {
  set_ports({{0x10, 0x10, IPT_BUTTON1, "Fire", one_code(CODE_DEFAULT)},
             {0x20, 0x20, IPT_BUTTON2 | IPF_UNUSED, "Unused", one_code(CODE_DEFAULT)}});
  input_set_record_clock([] { return fake_clock; });
  for (bool general : {false, true}) {
    auto page = [&](int s) { return ui_page_input(bm, s, general); };
    // The general page edits the global table of defaults, which outlives the test, while the
    // game's page edits the fixture's port. That is why the sequence is saved first and put back
    // at the end of each pass.
    InputSeq* seq = general ? &inputport_defaults[0].seq : &ports[0].seq;
    const InputSeq before = *seq;
    int state = page(0);
    if (!general) {
      EXPECT_EQ(ui_setup_drawn_items(), (std::vector<std::string>{"Fire", "Return to Main Menu"}));
      // A line on its default shows the keys of its type's default.
      char text[96];
      seq_to_text(port_type_default_seq(IPT_BUTTON1), text, sizeof text);
      EXPECT_EQ(std::string(text), "LCTRL or J1 B1");
      EXPECT_EQ(ui_setup_drawn_subitems()[0], text);
    }
    state = press(page, state, KEYCODE_ENTER);
    // The capture flag is added to the row number, so the row is still known when the recording
    // ends and the state returns to plain 1.
    EXPECT_EQ(state, 1 | UI_SETUP_CAPTURE);
    EXPECT_EQ(ui_setup_drawn_subitems()[0], "    ");
    // The clock stands still during both frames of this press, so the recording stays open until
    // the clock is moved on.
    state = press(page, state, KEYCODE_B);
    fake_clock += 100;  // the recording ends after a pause
    state = page(state);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(seq->code[0], KEYCODE_B) << general;
    EXPECT_EQ(seq->code[1], CODE_NONE);
    state = page(state);  // a frame with every key up
    // Cancelled: "none" on the general page, "default" on the game's.
    state = press(page, state, KEYCODE_ENTER);
    state = press(page, state, KEYCODE_ESC);
    EXPECT_EQ(state, 1);
    // The slot held KEYCODE_B from the first recording, so this shows that cancelling replaces the
    // old sequence instead of keeping it.
    EXPECT_EQ(seq->code[0], general ? CODE_NONE : CODE_DEFAULT);
    *seq = before;
  }
  // Takes the scripted clock out again, so that later recordings do not wait on a time that stands
  // still.
  input_set_record_clock(nullptr);
}

TEST_F(SetupMenu, MemoryCardNumbersWrapAndTheOperationsTellTheirResults) {
  zolt_test::TempDir dir;
  zolt_test::SavedDirectories saved_dirs;
  const std::string cards = dir.mkdir("MEMCARD");
  // memcarddir borrows the characters of cards, so cards must live as long as the directory is in
  // use; the restore call at the end comes before cards is destroyed.
  memcarddir = cards.c_str();
  ASSERT_EQ(neo_memcard_alloc(), 0);
  neo_memcard.menu_number = 0;
  neo_memcard.inserted = 0;
  neo_memcard.number = -1;
  neo_memcard.manager_request = 0;
  auto page = [&](int s) { return ui_page_memcard(bm, s); };
  int state = page(0);
  EXPECT_EQ(ui_setup_drawn_items()[0], "Load Memory Card 000");
  state = press(page, state, KEYCODE_LEFT);
  // The numbers run from 0 to 999 and wrap both ways. The test ends on 1, which is why the file
  // checked later is MEMCARD.001.
  EXPECT_EQ(neo_memcard.menu_number, 999);
  EXPECT_EQ(ui_setup_drawn_items()[0], "Load Memory Card 999");
  state = press(page, state, KEYCODE_RIGHT);
  EXPECT_EQ(neo_memcard.menu_number, 0);
  state = press(page, state, KEYCODE_RIGHT);
  EXPECT_EQ(neo_memcard.menu_number, 1);

  struct Step {
    int row;
    int result;
  };
  // Load of a missing card, create, create again, load, eject.
  const Step steps[] = {{0, MEMCARD_RESULT_LOAD_FAILED}, {2, MEMCARD_RESULT_CREATED}, {2, MEMCARD_RESULT_CREATE_FAILED},
                        {0, MEMCARD_RESULT_LOADED},      {1, MEMCARD_RESULT_EJECTED}};
  for (const Step& s : steps) {
    while (state - 1 != s.row) state = press(page, state, KEYCODE_DOWN);
    state = press(page, state, KEYCODE_ENTER);
    EXPECT_EQ(neo_memcard.menu_result, s.result) << s.row;
    // The message stays until Select.
    EXPECT_EQ(page(state), state);
    state = press(page, state, KEYCODE_ENTER);
    EXPECT_EQ(neo_memcard.menu_result, MEMCARD_RESULT_NONE);
  }
  EXPECT_EQ(zolt_test::read_file(cards + "/MEMCARD.001").size(), size_t(NEO_MEMCARD_SIZE));

  // The card manager: requested with a reset, and the menu closes.
  while (state - 1 != 3) state = press(page, state, KEYCODE_DOWN);
  EXPECT_EQ(ui_setup_drawn_items()[3], "Call Memory Card Manager (RESET)");
  EXPECT_EQ(press(page, state, KEYCODE_ENTER), -1);
  EXPECT_EQ(neo_memcard.manager_request, 1);
  neo_memcard.manager_request = 0;
  neo_memcard_free();
  saved_dirs.restore();
}

TEST_F(SetupMenu, TheHistoryPageShowsTheDataFileText) {
  zolt_test::TempDir dir;
  // The $info line names the game by its short name, which must equal game.name for the page to
  // find the text.
  const std::string path = dir.file("history.dat", std::string("$info=nam1975\n$bio\n\nA war game.\n\n$end\n"));
  const char* saved_history = history_filename;
  const char* saved_info = zoltinfo_filename;
  history_filename = path.c_str();
  zoltinfo_filename = "";
  const GameDefinition* const* saved_list = driver_list;
  const GameDefinition* const list[] = {&game, nullptr};
  driver_list = list;
  // Forgotten before the page is opened, so that the text is looked up in this file, and again
  // afterwards, so that nothing learned from the temporary file or the one-game list is used
  // later.
  datafile_forget_indexes();
  EXPECT_EQ(ui_page_history(bm, 0), 1);
  EXPECT_EQ(press([&](int s) { return ui_page_history(bm, s); }, 1, KEYCODE_ESC), 0);
  datafile_forget_indexes();
  driver_list = saved_list;
  history_filename = saved_history;
  zoltinfo_filename = saved_info;
}

TEST_F(SetupMenu, SlidersStayInTheirRanges) {
  osd_master_volume_set(0);
  osd_brightness_set(100);
  osd_gamma_set(1.0f);
  ui_sliders_build();
  ASSERT_EQ(ui_slider_count(), 2);  // no sound, no cheats: brightness and gamma
  // Steps of 5 take 100 down to 0 in 20 calls; the other five push against the lower limit and
  // must change nothing.
  for (int i = 0; i < 25; i++) ui_slider_run(bm, 0, -1);
  EXPECT_EQ(osd_brightness_get(), 0);
  EXPECT_STREQ(ui_slider_run(bm, 0, 1), "Brightness   5%");
  for (int i = 0; i < 25; i++) ui_slider_run(bm, 0, 1);
  EXPECT_EQ(osd_brightness_get(), 100);
  EXPECT_STREQ(ui_slider_run(bm, 1, 1), "Gamma 1.05");
  // From 1.05 the upper limit is 19 steps of 0.05 away, and from there the lower one is 30, so 40
  // calls pass either end.
  for (int i = 0; i < 40; i++) ui_slider_run(bm, 1, 1);
  // A step of 0 draws the slider and returns its text without changing the value.
  EXPECT_STREQ(ui_slider_run(bm, 1, 0), "Gamma 2.00");
  for (int i = 0; i < 40; i++) ui_slider_run(bm, 1, -1);
  EXPECT_STREQ(ui_slider_run(bm, 1, 0), "Gamma 0.50");
  osd_gamma_set(1.0f);

  // With sound: the volume first, then the named channels.
  Machine->sample_rate = 22050;
  options.cheat = 1;
  ui_sliders_build();
  // The named channels are counted from the mixer itself, so the expected total does not rely on
  // the state in which the mixer was left.
  const int channels = [] {
    int n = 0;
    for (int c = 0; c < MIXER_MAX_CHANNELS; c++) n += mixer_get_channel_name(c) != nullptr;
    return n;
  }();
  // One volume slider, the named channels, one for each CPU because cheats are on, then brightness
  // and gamma.
  EXPECT_EQ(ui_slider_count(), 1 + channels + cpu_gettotalcpu() + 2);
  for (int i = 0; i < 40; i++) ui_slider_run(bm, 0, -1);
  EXPECT_EQ(osd_master_volume_get(), -32);
  EXPECT_STREQ(ui_slider_run(bm, 0, 0), "Volume -32dB");
  for (int i = 0; i < 40; i++) ui_slider_run(bm, 0, 1);
  EXPECT_STREQ(ui_slider_run(bm, 0, 0), "Volume   0dB");
  Machine->sample_rate = 0;
}

TEST_F(SetupMenu, MixerSlidersShiftForAllAndTheRelativeModeKeepsEveryChannelAt100OrBelow) {
  Machine->sample_rate = 22050;
  ASSERT_EQ(mixer_start(), 0);
  const int levels[3] = {50, 80, 20};
  // The result 0 is the number of the first reserved channel. With the volume at slider 0, channel
  // c is at slider c + 1.
  ASSERT_EQ(mixer_reserve_channels(3, levels), 0);
  const char* names[3] = {"FM", "SSG", "PCM"};
  for (int c = 0; c < 3; c++) mixer_set_channel_name(c, names[c]);
  ui_sliders_build();
  ASSERT_EQ(ui_slider_count(), 1 + 3 + 2);
  EXPECT_STREQ(ui_slider_run(bm, 1, 1), "FM Volume  55%");
  EXPECT_EQ(mixer_get_level(0), 55);
  EXPECT_STREQ(ui_slider_run(bm, 1, -1), "FM Volume  50%");
  // With Ctrl held a step is 1 instead of 5, so 80 becomes 81.
  input_script_set_code(KEYCODE_LCONTROL, true);
  EXPECT_STREQ(ui_slider_run(bm, 2, 1), "SSG Volume  81%");
  input_script_set_code(KEYCODE_LCONTROL, false);
  // Shift: every channel gets the stepped level.
  input_script_set_code(KEYCODE_LSHIFT, true);
  // The new level comes from the slider in use: PCM goes from 20 to 25, and the other two, at 50
  // and 81, are set to 25 as well.
  EXPECT_STREQ(ui_slider_run(bm, 3, 1), "ALL CHANNELS Volume  25%");
  input_script_set_code(KEYCODE_LSHIFT, false);
  EXPECT_EQ(mixer_get_level(0), 25);
  EXPECT_EQ(mixer_get_level(1), 25);
  EXPECT_EQ(mixer_get_level(2), 25);
  // Relative: each channel scales from the levels remembered at first use.
  mixer_set_level(0, 50);
  mixer_set_level(1, 80);
  mixer_set_level(2, 20);
  // Drops any remembered levels, so the next relative step takes 50, 80 and 20 as its base.
  ui_sliders_reset();
  input_script_set_code(KEYCODE_LALT, true);
  EXPECT_STREQ(ui_slider_run(bm, 3, 1), "ALL CHANNELS Relative  25%");
  EXPECT_EQ(mixer_get_level(0), 63);  // 50 x 25 / 20, rounded
  EXPECT_EQ(mixer_get_level(1), 100);
  // One more step would take the second channel past 100: nothing changes.
  ui_slider_run(bm, 3, 1);
  EXPECT_EQ(mixer_get_level(2), 25);
  EXPECT_EQ(mixer_get_level(1), 100);
  input_script_set_code(KEYCODE_LALT, false);
  mixer_stop();
  Machine->sample_rate = 0;
}

// The drawn part of the bitmap as text ('.' background, '#' text), compared
// with tests/ui/golden/NAME.txt; ZOLT_UPDATE_GOLDEN=1 writes it anew.
void expect_golden(const Bitmap* bm, const std::string& name) {
  // The bounds start inverted, so the first drawn pixel sets all four. If nothing is drawn, x1
  // stays -1, which gives "empty", and the row loop below does not run.
  int x0 = bm->width, y0 = bm->height, x1 = -1, y1 = -1;
  for (int y = 0; y < bm->height; y++)
    for (int x = 0; x < bm->width; x++)
      if (static_cast<const uint16_t*>(bm->line[y])[x]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  std::ostringstream out;
  if (x1 < 0) out << "empty\n";
  else out << "at " << x0 << "," << y0 << "\n";
  for (int y = y0; y <= y1; y++) {
    // The cast requires a 16-bit bitmap, as made in SetUp; another depth would be misread.
    const uint16_t* row = static_cast<const uint16_t*>(bm->line[y]);
    // Pen 0 is an untouched pixel, 1 the background and anything else text. The caller has to give
    // the font these pens before drawing.
    for (int x = x0; x <= x1; x++) out << (row[x] == 0 ? ' ' : row[x] == 1 ? '.' : '#');
    out << "\n";
  }
  const std::string path = std::string(ZOLT_SOURCE_DIR) + "/tests/ui/golden/" + name + ".txt";
  // With the variable set, the function returns before the comparison, so such a run checks no
  // picture.
  if (std::getenv("ZOLT_UPDATE_GOLDEN")) {
    std::ofstream(path) << out.str();
    return;
  }
  std::ifstream in(path);
  // A failed ASSERT leaves this helper but not the calling test, which goes on to its next
  // picture.
  ASSERT_TRUE(in) << "no golden picture " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_TRUE(expected.str() == out.str()) << name << ": the picture differs; drawn:\n" << out.str();
}

TEST_F(SetupMenu, GoldenMainListAndVolumeSlider) {
  uint32_t* pens = Machine->ui_font->colortable;
  // Two colours of two pens, the second being the first reversed. Neither uses 0, so a drawn
  // background differs from the cleared bitmap and counts towards the picture's bounds.
  pens[0] = 1, pens[1] = 2, pens[2] = 2, pens[3] = 1;
  game.parent = &neogeo;
  ui_setup_menu_build();
  ui_setup_menu(bm, -1);
  expect_golden(bm, "setup_main_list");
  // Without clearing, the pixels of the main list would widen the bounds and show up in the
  // slider's picture.
  std::memset(zolt_test::bitmap_storage_begin(bm), 0, zolt_test::bitmap_storage_bytes(bm));
  Machine->sample_rate = 22050;
  osd_master_volume_set(-10);
  ui_sliders_build();
  ui_slider_run(bm, 0, 0);
  expect_golden(bm, "setup_volume_slider");
  osd_master_volume_set(0);
  Machine->sample_rate = 0;
}

TEST_F(SetupMenu, TheGraphicsViewerPagesThroughThePaletteAndTheSets) {
  for (GfxSet*& g : Machine->gfx) g = nullptr;
  Machine->pens = nullptr;
  md.total_colors = 300;
  UiGfxViewer v{};
  // The viewer keeps its position in v, so the state argument is ignored and the presses below can
  // pass a plain 1.
  auto frame = [&](int) { return ui_gfx_viewer_frame(bm, &v); };
  EXPECT_EQ(frame(0), 1);
  EXPECT_STREQ(ui_gfx_header(), "PALETTE");
  std::vector<uint32_t> pens(300);
  for (int i = 0; i < 300; i++) pens[i] = static_cast<uint32_t>(i);
  Machine->pens = pens.data();
  // The font as set 0: 256 elements of 6 x 8, two colours.
  Machine->gfx[0] = Machine->ui_font;
  press(frame, 1, KEYCODE_RIGHT);
  EXPECT_STREQ(ui_gfx_header(), "GFXSET 0 COLOR  0 CODE 0-FF");
  press(frame, 1, KEYCODE_DOWN);
  // Shift makes Page Down move by one element instead of a page. The set ends at FF, so the range
  // becomes 1-FF.
  press(frame, 1, KEYCODE_PGDN, KEYCODE_LSHIFT);
  EXPECT_STREQ(ui_gfx_header(), "GFXSET 0 COLOR  1 CODE 1-FF");
  press(frame, 1, KEYCODE_DOWN);  // two colours: back to 0
  EXPECT_STREQ(ui_gfx_header(), "GFXSET 0 COLOR  0 CODE 1-FF");
  press(frame, 1, KEYCODE_RIGHT);  // wraps to the palette
  EXPECT_STREQ(ui_gfx_header(), "PALETTE");
  // Without Shift it moves a whole page of 256 entries; the 300 colours make a second page of 44.
  press(frame, 1, KEYCODE_PGDN);
  // The second page starts at colour 0x100.
  EXPECT_EQ(v.first[0], 256);
  EXPECT_EQ(press(frame, 1, KEYCODE_F4), 0);
  // The set was borrowed from ui_font, which TearDown frees, so the second pointer to it is
  // removed first.
  Machine->gfx[0] = nullptr;
}

}  // namespace
