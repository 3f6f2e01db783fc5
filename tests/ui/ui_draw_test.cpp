// UI drawing on the Neo-Geo's screen: a 320 x 224 bitmap whose visible part
// (x 8-311) is the 304 x 224 UI area, with the 6 x 8 font. Pictures are
// compared with golden texts in tests/ui/golden: the drawn part of the
// bitmap, '.' the background pen, '#' the text pen, ' ' untouched.
// ZOLT_UPDATE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "support/display_rig.h"
#include "support/bitmap_helper.h"
#include "support/golden_text.h"
#include "ui/ui.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"
#include "video/gfx.h"
#include "video/pixel.h"

namespace {

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;

// The drawn part of a 16-bit bitmap as text.
std::string picture(const Bitmap* bm) {
  // The bounds start inside out, so the first non-zero pixel sets all four. If there is none, x1
  // stays -1, which marks an empty bitmap.
  int x0 = bm->width, y0 = bm->height, x1 = -1, y1 = -1;
  for (int y = 0; y < bm->height; y++)
    for (int x = 0; x < bm->width; x++)
      if (static_cast<const uint16_t*>(bm->line[y])[x]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return "empty\n";
  std::ostringstream out;
  // The origin is part of the text, so the same shape drawn one pixel further right does not
  // match.
  out << "at " << x0 << "," << y0 << "\n";
  for (int y = y0; y <= y1; y++) {
    const uint16_t* row = static_cast<const uint16_t*>(bm->line[y]);
    for (int x = x0; x <= x1; x++) out << (row[x] == 0 ? ' ' : row[x] == 1 ? '.' : '#');
    out << "\n";
  }
  return out.str();
}

void expect_golden(const Bitmap* bm, const std::string& name) {
  zolt_test::expect_golden_text("tests/ui/golden", name, picture(bm));
}

// Sets the global Machine up as a 320 x 224, 16-bit screen for each test and puts the old state
// back afterwards, so tests may change its fields freely.
class UiDraw : public ::testing::Test {
 protected:
  // A copy of the whole structure, taken when the fixture is constructed and so before SetUp
  // changes anything.
  MachineState saved = *Machine;
  MachineDefinition md{};
  Bitmap* bm = nullptr;

  void SetUp() override {
    md.fps = 60;
    md.screen_width = 320;
    md.screen_height = 224;
    // The bounds are inclusive: 311 - 8 + 1 gives the 304 columns of the UI area.
    md.default_visible_area = {8, 311, 0, 223};
    Machine->machine = &md;
    Machine->orientation = 0;
    Machine->ui_orientation = 0;
    Machine->color_depth = 16;
    bm = make_bitmap(320, 224, 16);
    Machine->screen_bitmap = bm;
    // Chooses put_pixel for the orientation in Machine, so it has to follow the assignments above
    // and be repeated whenever they change.
    select_pixel_functions();
    uisting_init(nullptr);
    // Comes before the font is built, because the size of the font depends on the area.
    ui_set_area(8, 0, 311, 223);
    Machine->ui_font = ui_build_font();
    ASSERT_NE(Machine->ui_font, nullptr);
    uint32_t* pens = Machine->ui_font->colortable;
    // Two pairs of background and text pen, the second one inverted. None is 0, so a drawn
    // background can be told from an untouched pixel.
    pens[0] = 1, pens[1] = 2, pens[2] = 2, pens[3] = 1;
    ui_orientation_reset();
    ui_clear_message();
    zolt_test::display_run_reset();
  }
  void TearDown() override {
    // Freed while Machine still points at this font; restoring the saved state first would lose
    // the pointer.
    gfxset_free(Machine->ui_font);
    free_bitmap(bm);
    *Machine = saved;
    // Machine has its old orientation again, so the pixel functions have to be chosen anew to
    // match it.
    select_pixel_functions();
    ui_clear_message();
  }
  void clear() { std::memset(zolt_test::bitmap_storage_begin(bm), 0, zolt_test::bitmap_storage_bytes(bm)); }
};

TEST_F(UiDraw, TheFontAndTheAreaOfTheNeoGeoScreen) {
  EXPECT_EQ(Machine->ui_font_width, 6);
  EXPECT_EQ(Machine->ui_font_height, 8);
  EXPECT_EQ(Machine->ui_x, 8);
  EXPECT_EQ(Machine->ui_y, 0);
  EXPECT_EQ(Machine->ui_width, 304);
  EXPECT_EQ(Machine->ui_height, 224);
  ui_draw_text(bm, "Hello, World! 0123456789 {|}~", 0, 0);
  const UiTextItem items[] = {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 0, 10},
                              {"abcdefghijklmnopqrstuvwxyz", 0, 0, 20},
                              {"\x10\x11\x18\x19\x1a\x1b !\"#$%&'()*+,-./:;<=>?@[\\]^_`", 0, 0, 30},
                              {nullptr, 0, 0, 0}};
  ui_draw_text_list(bm, items);
  expect_golden(bm, "font");
}

TEST_F(UiDraw, TheFontLayoutsFollowTheAreaAndThePixelAspect) {
  // The font doubles only if both sides of the area are large enough: 640 x 419 keeps 6 x 8, while
  // 640 x 480 gives 12 x 16. The 1:2 pixel aspect doubles the width alone, and with the axes
  // swapped it doubles the height instead.
  struct Case {
    uint32_t attributes;
    int orientation, ui_width, ui_height, width, height;
  } cases[] = {
      {0, 0, 304, 224, 6, 8},
      {0, 0, 640, 419, 6, 8},
      {0, 0, 640, 480, 12, 16},
      {VIDEO_PIXEL_ASPECT_RATIO_1_2, 0, 304, 224, 12, 8},
      {VIDEO_PIXEL_ASPECT_RATIO_1_2, ORIENTATION_SWAP_XY, 304, 224, 6, 16},
  };
  for (const Case& c : cases) {
    md.video_attributes = c.attributes;
    Machine->orientation = c.orientation;
    Machine->ui_width = c.ui_width;
    Machine->ui_height = c.ui_height;
    GfxSet* font = ui_build_font();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Machine->ui_font_width, c.width);
    EXPECT_EQ(Machine->ui_font_height, c.height);
    // The fixture's own font stays in Machine->ui_font and is freed by TearDown, so only the font
    // built in this turn is released.
    gfxset_free(font);
  }
}

TEST_F(UiDraw, APopupLongerThan79CharactersIsCutAndShownAsAWindow) {
  std::string text;
  // Every piece, such as "word0abcd " with its blank, has 10 characters, which makes 100 in all
  // and puts the cut at 79 inside the eighth word.
  for (int i = 0; i < 10; i++) text += "word" + std::to_string(i) + "abcd ";
  ASSERT_EQ(text.size(), 100u);
  ui_show_message("%s", text.c_str());
  EXPECT_EQ(std::string(ui_last_message()), text.substr(0, 79));
  // Two seconds at the 60 frames per second set in SetUp. Drawing the message uses up one frame,
  // and the timed call below asks for 3 seconds, or 180 frames.
  EXPECT_EQ(ui_message_frames_left(), 120);
  EXPECT_FALSE(ui_message_draw(bm));
  EXPECT_EQ(ui_message_frames_left(), 119);
  expect_golden(bm, "popup79");
  ui_show_message_timed(3, "%d", 5);
  EXPECT_EQ(ui_message_frames_left(), 180);
}

TEST_F(UiDraw, AOneLineMessageFitsInABoxNearTheBottom) {
  ui_show_message_line(bm, "Load from position a");
  expect_golden(bm, "message_line");
}

TEST_F(UiDraw, AOneLineMessageWiderThanTheAreaIsAMessageWindow) {
  const std::string wide(51, 'w');  // 306 pixels
  ui_show_message_line(bm, (wide + " and more").c_str());
  // Kept as text before the bitmap is cleared, so the two calls are compared with each other and
  // need no golden file.
  const std::string as_line = picture(bm);
  clear();
  ui_message_window(bm, (wide + " and more").c_str());
  EXPECT_EQ(as_line, picture(bm));
}

TEST_F(UiDraw, AMessageWindowWrapsAtBlanksAndCentresTabLedLines) {
  // Covers an empty line, a line led by a tab and a run of 62 characters without a blank. At 6
  // pixels each that run takes 372 pixels, more than the 304 of the area, so it cannot be wrapped
  // at a blank.
  ui_message_window(bm,
                    "There are known problems with this game:\n\nThe colors aren't 100% accurate. "
                    "The sound emulation isn't 100% accurate.\n\tType OK to continue\n"
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  expect_golden(bm, "message_window");
}

TEST_F(UiDraw, ALongMenuKeepsTheSelectionInTheMiddleWithArrowsWhereRowsAreHidden) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; i++) names.push_back("Item " + std::to_string(i));
  std::vector<const char*> items;
  // The pointers refer to the strings in names, so that vector has to be complete before this
  // loop; growing it later could move them.
  for (const std::string& n : names) items.push_back(n.c_str());
  items.push_back(nullptr);
  // 224 / 12 - 1 = 17 rows are shown.
  for (int selected : {0, 15, 29}) {
    SCOPED_TRACE(selected);
    clear();
    // At 0 and 29 rows are hidden on one side only, at 15 on both.
    ui_draw_menu(bm, items.data(), nullptr, nullptr, selected, 0);
    expect_golden(bm, "menu_long_" + std::to_string(selected));
  }
}

TEST_F(UiDraw, MenuSubItemsHighlightsArrowsAndACutSubItemInASecondBox) {
  // 60 characters take 360 pixels, so this sub item cannot fit in the 304 pixels of the area.
  const std::string long_sub(60, 'v');
  const char* items[] = {"Dip Switch A", "Dip Switch B", "Lives", "Difficulty", nullptr};
  const char* subs[] = {"On", long_sub.c_str(), "3", "Hardest of all", nullptr};
  const char highlights[] = {0, 0, 1, 0};
  ui_draw_menu(bm, items, subs, highlights, 1, 3);
  expect_golden(bm, "menu_cut");
  clear();
  ui_draw_menu(bm, items, subs, highlights, 3, 1);
  expect_golden(bm, "menu_arrows");
}

TEST_F(UiDraw, BoxesAndSliderBarsStayInsideTheArea) {
  // The box would span x -5 to 394 and y 200 to 239, past the area on three sides.
  ui_box_draw(bm, -5, 200, 400, 40);  // left and bottom parts cut
  ui_draw_slider_bar(bm, 20, 100, 200, 16, 50, 100);
  expect_golden(bm, "box_slider");
  int w, h;
  // At most 9 characters fit on a line: "one two" has 7, and adding "three" would make 13. The
  // three lines give a height of 40: 8 for the first, 12 for each further one and 8 for the
  // border.
  ui_multitext_size(&w, &h, "one two three four", nullptr, 9);
  EXPECT_EQ(w, (7 + 1) * 6);  // "one two", "three", "four"
  EXPECT_EQ(h, 8 + 8 * 2 * 3 / 2 + 8);
}

TEST_F(UiDraw, NestedDrawingCallsChangeTheOrientationOnlyAtTheOutermostLevel) {
  // The two orientations differ, so a push that changed nothing would show up in both
  // Machine->orientation and put_pixel.
  Machine->orientation = ROT90;
  Machine->ui_orientation = ROT270;
  select_pixel_functions();
  const PutPixelFn game_pixels = put_pixel;
  ui_orientation_push();
  const PutPixelFn ui_pixels = put_pixel;
  EXPECT_NE(ui_pixels, game_pixels);
  EXPECT_EQ(Machine->orientation, ROT270);
  ui_orientation_push();
  ui_orientation_push();
  EXPECT_EQ(Machine->orientation, ROT270);
  // Pushes are counted, so the two inner pops below leave the UI orientation in force and only the
  // third brings the game's back.
  EXPECT_EQ(ui_orientation_depth(), 3);
  ui_orientation_pop();
  ui_orientation_pop();
  EXPECT_EQ(Machine->orientation, ROT270);
  EXPECT_EQ(put_pixel, ui_pixels);
  ui_orientation_pop();
  EXPECT_EQ(Machine->orientation, ROT90);
  EXPECT_EQ(put_pixel, game_pixels);
  // A drawing call inside a bracket leaves it as it found it.
  ui_orientation_push();
  ui_draw_text(bm, "x", 0, 0);
  EXPECT_EQ(Machine->orientation, ROT270);
  ui_orientation_pop();
  EXPECT_EQ(Machine->orientation, ROT90);
}

}  // namespace
