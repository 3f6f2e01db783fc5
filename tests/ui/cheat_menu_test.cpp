// The cheat pages under scripted keys (nothing drawn): the enable list, the
// value prompt, the code editor, the search results and areas, the watch
// pages.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cpuintrf.h"
#include "drivers/neogeo_games.h"
#include "input.h"
#include "memory.h"
#include "msdos/input_script.h"
#include "support/cheat_rig.h"
#include "ui/cheat.h"
#include "ui/cheat_search.h"
#include "ui/ui_text.h"

using namespace zolt_test;

namespace {

// Runs one menu page by hand. A page is a function that takes its state, handles the keys held in
// that frame and returns the next state. Passing 0 opens it. A positive result is the selected row
// plus 1, 0 means the page was left for its caller, and -1 closes the whole menu. Tests call
// load() first, then open(), then tap(), and read the outcome from state and the cheat globals.
class CheatMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(code_init(), 0);
    input_script_release_all();
    Machine->sample_rate = 44100;
    saved_ui_ = {Machine->ui_width, Machine->ui_height, Machine->ui_font_height};
    Machine->ui_width = 320;
    Machine->ui_height = 48;  // pages of 48 / 12 - 1 = 3 rows
    Machine->ui_font_height = 8;
  }
  void TearDown() override {
    Machine->ui_width = saved_ui_[0];
    Machine->ui_height = saved_ui_[1];
    Machine->ui_font_height = saved_ui_[2];
    cheat_exit();
    input_script_release_all();
    code_close();
  }
  void load(const std::string& text) {
    rig.write_file("cheat.dat", text);
    cheat_init();
  }
  // Opens a page (state 0).
  void open(std::function<int(int)> p) {
    page = std::move(p);
    state = page(0);
  }
  // One frame with the codes held, then one with them released.
  void tap(std::initializer_list<InputCode> codes) {
    for (InputCode c : codes) input_script_set_code(c, true);
    state = page(state);
    for (InputCode c : codes) input_script_set_code(c, false);
    // This second call gives the page a frame with nothing held, which separates two taps of the
    // same key. It is skipped at 0 because passing 0 would open the page afresh.
    if (state > 0) state = page(state);  // a page left stays left
  }
  void tap(InputCode code) { tap({code}); }

  std::array<int, 3> saved_ui_{};
  CheatRig rig;
  std::function<int(int)> page;
  int state = 0;
};

TEST_F(CheatMenu, EnableListSkipsTextRows) {
  load("nam1975:0:0:0:999:Text first\n"
       "nam1975:0:10:1:000:A\n"
       "nam1975:0:0:0:999:Text\n"
       "nam1975:0:10:1:000:B\n"
       "nam1975:0:0:0:999:Text last\n");
  open([](int s) { return cheat_menu_enable(nullptr, s); });
  std::vector<int> rows{state - 1};
  for (InputCode key : {KEYCODE_DOWN, KEYCODE_DOWN, KEYCODE_DOWN, KEYCODE_UP, KEYCODE_UP, KEYCODE_UP,
                        KEYCODE_PGUP, KEYCODE_PGDN}) {
    tap(key);
    rows.push_back(state - 1);
  }
  // Rows 0, 2 and 4 are text and row 5 is the way back. The third DOWN wraps from 5 to 1, the
  // first UP from 1 to 5, and PGUP stays on 1 instead of resting on text row 0.
  EXPECT_EQ(rows, (std::vector<int>{1, 3, 5, 1, 5, 3, 1, 1, 5}));
  // Left / Right switch a plain cheat; Select on the last row goes back.
  tap(KEYCODE_UP);
  tap(KEYCODE_UP);
  ASSERT_EQ(state - 1, 1);
  tap(KEYCODE_RIGHT);
  EXPECT_TRUE(cheat_table[1].flags & CHEAT_FLAG_ACTIVE);
  tap(KEYCODE_LEFT);
  EXPECT_FALSE(cheat_table[1].flags & CHEAT_FLAG_ACTIVE);
  tap(KEYCODE_UP);
  tap(KEYCODE_ENTER);
  EXPECT_EQ(state, 0);
}

TEST_F(CheatMenu, ValuePromptRangeFromTheOptionByteToTheLoadedByte) {
  load("nam1975:0:10:05:062:Pick\n");
  ASSERT_EQ(cheat_table[0].subcheat[0].option, 1);
  std::vector<int> chosen;
  for (int presses = 1; presses <= 6; presses++) {
    // ENTER stores the pick in data and leaves the cheat active, so both are put back before each
    // round; the prompt opens from an inactive cheat.
    cheat_table[0].subcheat[0].data = 5;
    cheat_deactivate(0);
    open([](int s) { return cheat_menu_enable(nullptr, s); });
    tap(KEYCODE_RIGHT);  // an inactive prompt cheat opens the prompt
    for (int i = 0; i < presses; i++) tap(KEYCODE_RIGHT);
    tap(KEYCODE_ENTER);
    chosen.push_back(cheat_table[0].subcheat[0].data);
    EXPECT_TRUE(cheat_table[0].flags & CHEAT_FLAG_ACTIVE);
  }
  // The range runs from 1 (option) to 5 (loaded data): the first press gives 1, the fifth 5, and
  // the sixth wraps to 1.
  EXPECT_EQ(chosen, (std::vector<int>{1, 2, 3, 4, 5, 1}));
  // data now holds the last pick, 1, so the upper end has to be kept apart from it.
  EXPECT_EQ(cheat_table[0].subcheat[0].prompt_default, 5);
}

TEST_F(CheatMenu, CodeEditor) {
  load("nam1975:0:10:05:075:Lives\n");
  open([](int s) { return cheat_menu_code_editor(nullptr, s, 0); });
  // Row 6: the first sub-cheat's "Code".
  for (int i = 0; i < 6; i++) tap(KEYCODE_DOWN);
  ASSERT_EQ(state - 1, 6);
  std::vector<int> types;
  // Type numbers have gaps, and a step jumps over them: 75 goes to 80 and 122 to 998. Right from
  // 999 wraps to 0, and Left from 0 goes to 999.
  for (int from : {75, 122, 999, 0}) {
    cheat_set_type(&cheat_table[0].subcheat[0], from, 0, 0);
    tap(from == 0 ? KEYCODE_LEFT : KEYCODE_RIGHT);
    types.push_back(cheat_table[0].subcheat[0].type);
  }
  EXPECT_EQ(types, (std::vector<int>{80, 998, 0, 999}));

  // A single sub-cheat stays; a second one can go.
  tap(KEYCODE_D);
  // last_sub is the index of the last sub-cheat, so 0 means one is left and D does nothing.
  EXPECT_EQ(cheat_table[0].last_sub, 0);
  tap(KEYCODE_A);
  EXPECT_EQ(cheat_table[0].last_sub, 1);
  tap(KEYCODE_D);
  EXPECT_EQ(cheat_table[0].last_sub, 0);

  // The activation key: ENTER is refused, K taken.
  for (int i = 0; i < 4; i++) tap(KEYCODE_UP);
  ASSERT_EQ(state - 1, 2);
  tap(KEYCODE_ENTER);
  ASSERT_EQ(cheat_code_editor_edit_mode(), 1);
  state = page(state);  // the key is taken from the next frame on
  tap(KEYCODE_ENTER);
  EXPECT_EQ(cheat_table[0].activation_key, CHEAT_NO_KEY);
  EXPECT_EQ(cheat_code_editor_edit_mode(), 1);
  tap(KEYCODE_K);
  EXPECT_EQ(cheat_table[0].activation_key, KEYCODE_K);
  EXPECT_EQ(cheat_code_editor_edit_mode(), 0);
  EXPECT_STREQ(cheat_key_name(cheat_table[0].activation_key), "K");

  // The name typed in the edit mode.
  tap(KEYCODE_UP);
  tap(KEYCODE_UP);
  ASSERT_EQ(state - 1, 0);
  tap(KEYCODE_ENTER);
  ASSERT_EQ(cheat_code_editor_edit_mode(), 1);
  // Typing appends to the loaded name: "Lives" gains PL1, the backspace takes the 1 away, and 2!
  // follows. One page call takes in all six characters.
  input_script_type("PL1\b2!");
  state = page(state);
  EXPECT_STREQ(cheat_table[0].name, "LivesPL2!");
  tap(KEYCODE_ESC);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(cheat_code_editor_edit_mode(), 0);
}

TEST_F(CheatMenu, ResultsListFiveHundredAndShiftAddsThose) {
  load("");
  // The 0x77 fill keeps the value 5 out of the rest of the RAM, so just the 600 bytes from 0x1000
  // match.
  std::fill(&rig.z80(0), &rig.z80(0) + CheatRig::RAM_SIZE, 0x77);
  for (uint32_t a = 0; a < 600; a++) rig.z80(0x1000 + a) = 5;
  search.cpu = 1;
  search.speed = 1;
  cheat_search_select_areas(1);
  search.value = 5;
  ASSERT_EQ(cheat_search_start(SEARCH_LIVES, true), 600);
  open([](int s) { return cheat_menu_search_results(nullptr, s); });
  tap(KEYCODE_UP);  // wraps to "Return to Prior Menu"
  EXPECT_EQ(state - 1, SEARCH_RESULTS_MAX);
  tap({KEYCODE_LSHIFT, KEYCODE_A});
  ASSERT_EQ(cheat_count, SEARCH_RESULTS_MAX);
  EXPECT_STREQ(cheat_table[0].name, "1000 (1) = 05");
  // Entry 499 is address 0x1000 + 499 = 0x11F3; the matches beyond the listed ones stay candidates
  // but are not added.
  EXPECT_STREQ(cheat_table[499].name, "11F3 (1) = 05");
  tap(KEYCODE_DOWN);
  tap({KEYCODE_LSHIFT, KEYCODE_W});
  // No slot is free any more, and slot 19 watches the twentieth result, 0x1000 + 19 = 0x1013.
  EXPECT_EQ(cheat_watch_find_free(), -1);
  EXPECT_EQ(watches[19].address, 0x1013u);
  tap(KEYCODE_D);  // the first result stops being a candidate
  EXPECT_EQ(cheat_search_candidates(nullptr, nullptr, nullptr, 1000), 599);
}

// Write maps of their own for the area choice (no memory system needed).
TEST(CheatAreas, BySpeedAndAtMostThirtyTwo) {
  static uint8_t* base;
  static const MemoryWriteRange map[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_16),
                                         {0x000000, 0x0fffff, MWA_ROM},
                                         {0x100000, 0x10ffff, MWA_RAM},
                                         {0x200000, 0x2fffff, MWA_BANK(1)},
                                         {0x300000, 0x3000ff, MWA_NOP},
                                         {0x400000, 0x4000ff, MemHandler(unmapped_mem_write16), &base},
                                         {0x500000, 0x5000ff, MemHandler(unmapped_mem_write16)},
                                         {0x600000, 0x6000ff, MWA_RAMROM},
                                         MEMORY_END};
  MachineDefinition machine{};
  machine.cpu[0].memory_write = map;
  MachineInPlace in_place(&machine, "tests/ui/cheat_menu_test.cpp", "nam1975");
  // The flags follow the map's ranges in order. Speed 0 takes RAM, plus the bank when the game's
  // parent is driver_neogeo; speed 1 takes the bank for the other games too. Speed 2 adds RAMROM
  // and the handler that has a base pointer, speed 3 the handler without one, and speed 4 ROM and
  // NOP as well.
  struct Case {
    int speed;
    bool neogeo;
    std::vector<int> flags;
  } cases[] = {
      {0, false, {0, 1, 0, 0, 0, 0, 0}}, {0, true, {0, 1, 1, 0, 0, 0, 0}}, {1, false, {0, 1, 1, 0, 0, 0, 0}},
      {2, false, {0, 1, 1, 0, 1, 0, 1}}, {3, false, {0, 1, 1, 0, 1, 1, 1}}, {4, false, {1, 1, 1, 1, 1, 1, 1}},
  };
  GameDefinition* game = const_cast<GameDefinition*>(Machine->game);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.neogeo ? " neogeo" : ""));
    game->parent = c.neogeo ? &driver_neogeo : nullptr;
    search.speed = c.speed;
    cheat_search_select_areas(0);
    EXPECT_EQ(std::vector<int>(search_area_flags, search_area_flags + 7), c.flags);
  }
  game->parent = nullptr;

  std::vector<MemoryWriteRange> many{MEMORY_WRITE_START(MEMPORT_WIDTH_8)};
  for (uint32_t i = 0; i < 40; i++) many.push_back({i * 0x100, i * 0x100 + 0xff, MWA_RAM});
  many.push_back(MEMORY_END);
  // The machine points into the vector, so the list has to be complete, end marker included,
  // before data() is taken. Its 40 ranges exceed the limit, and the count stops at
  // SEARCH_AREA_MAX.
  machine.cpu[0].memory_write = many.data();
  EXPECT_EQ(cheat_search_range_count(0), SEARCH_AREA_MAX);
  // search is global, so the speed left by the loop must not reach later tests.
  search = SearchSettings{};
}

TEST_F(CheatMenu, WatchEditorAndList) {
  load("");
  for (int i = 0; i < 3; i++) ASSERT_TRUE(cheat_watch_add(0, 0xffff00 + static_cast<uint32_t>(i)));
  open([](int s) { return cheat_menu_watch_edit(nullptr, s, 0); });
  tap(KEYCODE_DOWN);
  tap(KEYCODE_DOWN);  // "Number of bytes"
  // One step down from 1 byte gives 0, and the next wraps to 16.
  tap(KEYCODE_LEFT);
  EXPECT_EQ(watches[0].bytes, 0);  // the slot is free
  tap(KEYCODE_LEFT);
  EXPECT_EQ(watches[0].bytes, 16);
  tap(KEYCODE_UP);
  tap(KEYCODE_UP);  // "CPU": the Z80 masks the address
  // 0xffff00 cut to the Z80's 16 address bits is 0xff00.
  tap(KEYCODE_RIGHT);
  EXPECT_EQ(watches[0].cpu, 1);
  EXPECT_EQ(watches[0].address, 0xff00u);
  tap(KEYCODE_ESC);
  EXPECT_EQ(state, 0);

  open([](int s) { return cheat_menu_watches(nullptr, s); });
  tap({KEYCODE_LSHIFT, KEYCODE_D});
  for (const WatchSlot& w : watches) EXPECT_EQ(w.bytes, 0);
  EXPECT_EQ(watches_present, 0);
}

TEST_F(CheatMenu, MainMenuOpensPagesAndGoesBack) {
  load("nam1975:0:10:1:000:A\n");
  open([](int s) { return cheat_main_menu(nullptr, s); });
  tap(KEYCODE_ENTER);  // "Enable/Disable a Cheat"
  tap(KEYCODE_RIGHT);
  EXPECT_TRUE(cheat_table[0].flags & CHEAT_FLAG_ACTIVE);
  tap(KEYCODE_ESC);  // back to the main page
  // The open page took the ESC, so the main page stays, on row 0; a state of 0 would mean that it
  // had closed too.
  EXPECT_EQ(state, 1);
  for (int i = 0; i < 5; i++) tap(KEYCODE_DOWN);
  tap(KEYCODE_ENTER);  // "Restore Previous Results"
  EXPECT_STREQ(ui_last_message(), "Search not initialized");
  tap(KEYCODE_TAB);  // "Config Menu" closes all
  EXPECT_EQ(state, -1);
}

}  // namespace
