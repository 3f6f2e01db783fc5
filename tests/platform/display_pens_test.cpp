// The display's pens, brightness table, dirty grid, displayed area and
// blitter choice on the PC models.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/display_fixture.h"
#include "platform/vga.h"
#include "video/gfx.h"

using namespace zolt_test;

namespace {

class DisplayPens : public DisplayLayer {};

// Counts the per-pen flags rather than the length of dirty_pen_list, so the tests can check the
// two records against each other.
int dirty_pens() {
  int n = 0;
  for (int d : video.pen_dirty) n += d != 0;
  return n;
}

// Follows pens from the palette through the dirty marks to the 16-bit lookup table. The order
// matters: osd_setup_palette marks every pen, video_pens_to_screen writes the marked ones and
// clears the marks, and only then can a single change be told apart.
TEST_F(DisplayPens, GamePensThenTheUiBlackAndWhiteReachTheLookupTable) {
  // The 9s are filler that the palette setup must overwrite. Two colours of granularity 2 make
  // four entries: black and white, then the pair swapped.
  uint32_t font_colors[4] = {9, 9, 9, 9};
  GfxSet font{};
  font.colortable = font_colors;
  font.granularity = 2;
  font.total_colors = 2;
  Machine->ui_font = &font;
  std::vector<uint8_t> rgb(4096 * 3, 0);
  rgb[3 * 5] = 255;                            // pen 5 red
  rgb[3 * 4095 + 1] = rgb[3 * 4095 + 2] = 128;  // pen 4095 a grey-cyan
  ASSERT_EQ(osd_open_display(304, 224, 16, 60, 0, 0), 0);
  ASSERT_EQ(osd_setup_palette(4096, rgb.data(), nullptr, nullptr, nullptr), 0);
  // 4096 game pens and the two UI pens.
  EXPECT_EQ(video.pen_count, 4098);
  EXPECT_EQ(video.ui_white_pen, 4097);
  EXPECT_EQ(std::vector<uint8_t>(&video.current_palette[3 * 4096], &video.current_palette[3 * 4098]),
            (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(std::vector<uint32_t>(font_colors, font_colors + 4), (std::vector<uint32_t>{4096, 4097, 4097, 4096}));
  EXPECT_EQ(dirty_pens(), 4098);

  video_pens_to_screen();  // 565 on the 16-bit VESA mode
  EXPECT_EQ(dirty_pens(), 0);
  // Each entry holds the 16-bit pixel twice, once in either half. Full red is the top five bits,
  // 0xF800.
  EXPECT_EQ(video.palette_16bit_lookup[5], 0xF800F800u);
  // In 565 a gun of 128 gives 32 in the six green bits (0x0400) and 16 in the five blue bits
  // (0x0010), together 0x0410.
  EXPECT_EQ(video.palette_16bit_lookup[4095], 0x04100410u);
  EXPECT_EQ(video.palette_16bit_lookup[4096], 0u);
  EXPECT_EQ(video.palette_16bit_lookup[4097], 0xFFFFFFFFu);
  // The lookup blitters index the table with any 16-bit pixel: past the
  // pens it is black.
  ASSERT_EQ(video.palette_16bit_lookup.size(), 0x10000u);
  EXPECT_EQ(video.palette_16bit_lookup[0xFFFF], 0u);

  // An unchanged colour marks nothing; a change marks its pen.
  osd_modify_pen(5, 255, 0, 0);
  EXPECT_EQ(video.dirty_colors, 0);
  EXPECT_EQ(dirty_pens(), 0);
  osd_modify_pen(5, 0, 255, 0);
  osd_modify_pen(70000, 1, 2, 3);  // no such pen
  osd_modify_pen(9, 0, 0, 255);
  // Pen 5 is marked by now, so this change and the next must not list it a second time. The last
  // call leaves it pure green, the colour checked after the flush.
  osd_modify_pen(5, 0, 255, 8);
  osd_modify_pen(5, 0, 255, 0);
  EXPECT_EQ(dirty_pens(), 2);
  EXPECT_EQ(video.pen_dirty[5], 1);
  // The frame's work is the list of marked pens, each once.
  EXPECT_EQ(video.dirty_pen_list, (std::vector<int>{5, 9}));
  video_pens_to_screen();
  EXPECT_EQ(video.palette_16bit_lookup[5], 0x07E007E0u);
  EXPECT_EQ(video.palette_16bit_lookup[9], 0x001F001Fu);
  EXPECT_EQ(dirty_pens(), 0);
  EXPECT_TRUE(video.dirty_pen_list.empty());
  // Marking every pen (a mode set) brings the whole table back.
  video.palette_16bit_lookup[4095] = 0;
  video_mark_all_pens();
  // Changes a pen that is already marked by the call above; the new colour must still reach the
  // table.
  osd_modify_pen(6, 255, 255, 255);
  video_pens_to_screen();
  EXPECT_EQ(video.palette_16bit_lookup[4095], 0x04100410u);
  EXPECT_EQ(video.palette_16bit_lookup[6], 0xFFFFFFFFu);
  EXPECT_EQ(dirty_pens(), 0);
}

// In direct 15-bit mode the pen number is itself the RGB555 colour, so there are 32768 pens
// whatever count the caller passes, no UI pens are added, and a pen can't be redefined.
TEST_F(DisplayPens, DirectFifteenBitPensAreEveryRgb555ColourAndRefuseChanges) {
  ASSERT_EQ(osd_open_display(304, 224, 15, 60, VIDEO_RGB_DIRECT, 0), 0);
  EXPECT_TRUE(logged("width 304, height 224 depth 15\n"));
  uint32_t masks[3] = {};
  uint8_t debug_palette[16 * 3] = {};
  debug_palette[3 * 1] = 255;  // debugger colour 1 red
  uint32_t debug_pens[16] = {};
  ASSERT_EQ(osd_setup_palette(3, nullptr, masks, debug_palette, debug_pens), 0);
  EXPECT_EQ(std::vector<uint32_t>(masks, masks + 3), (std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F}));
  EXPECT_EQ(debug_pens[1], 0x7C00u);
  EXPECT_EQ(debug_pens[0], 0u);
  EXPECT_EQ(video.pen_count, 32768);
  EXPECT_EQ(video.direct_mode, 1);
  // 0x4210 has 16 in each of its three 5-bit guns. Repeating the top bits below gives 16 x 8 + 16
  // / 4 = 132.
  EXPECT_EQ(std::vector<uint8_t>(&video.current_palette[3 * 0x4210], &video.current_palette[3 * 0x4210 + 3]),
            (std::vector<uint8_t>{132, 132, 132}));  // 16 of 31 expanded
  video_pens_to_screen();
  EXPECT_EQ(video.palette_16bit_lookup[0x7FFF], 0xFFFFFFFFu);  // 555 white on the 565 screen
  EXPECT_EQ(video.palette_16bit_lookup[0x7C00], 0xF800F800u);
  EXPECT_EQ(video.blitter_table, &blitters_16bpp_lookup);
  osd_modify_pen(3, 1, 2, 3);
  EXPECT_TRUE(logged("error: osd_modify_pen() called with rgb direct mode\n"));
  // The flush above cleared the marks, so any mark here would come from the refused call.
  EXPECT_EQ(dirty_pens(), 0);
}

TEST_F(DisplayPens, ThirtyTwoBitDirectPensPackTheGunsWithGammaAndBrightness) {
  ASSERT_EQ(osd_open_display(304, 224, 32, 60, VIDEO_RGB_DIRECT, 0), 0);
  // Set before the palette, because the brightness is already worked into the masks that
  // osd_setup_palette returns: half of 255 comes out as 0x7F in each gun.
  osd_brightness_set(50);
  uint32_t masks[3] = {};
  ASSERT_EQ(osd_setup_palette(3, nullptr, masks, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<uint32_t>(masks, masks + 3), (std::vector<uint32_t>{0x7F0000, 0x007F00, 0x00007F}));
  // Only the UI black and white need pens here; game pixels carry their colour themselves.
  EXPECT_EQ(video.pen_count, 2);
  EXPECT_EQ(video.blitter_table, &blitters_32bpp);
}

// Checks one brightness formula at two scales: 0 to 63 for the VGA DAC of an 8-bit screen, 0 to
// 255 for the colours of a 16-bit one. For intensity 64 the square root of 64 / 255 is 0.501,
// times 0.325 is 0.163, which gives 10 of 63 and 42 of 255.
TEST_F(DisplayPens, GammaBrightnessAndDimmingGiveTheTableAtBothScales) {
  struct Value {
    int intensity, at63, at255;
  };
  // 63 (or 255) x (i / 255) ^ (1 / 2.0) x 50 x 0.65 / 100, rounded.
  const Value values[] = {{0, 0, 0}, {1, 1, 5}, {64, 10, 42}, {128, 15, 59}, {200, 18, 73}, {255, 20, 83}};
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    TearDown();
    SetUp();
    ASSERT_EQ(osd_open_display(304, 224, depth, 60, 0, 0), 0);
    // Two game pens put the UI black at pen 2 and the UI white at pen 3.
    std::vector<uint8_t> rgb = {200, 64, 255, 0, 0, 0};
    ASSERT_EQ(osd_setup_palette(2, rgb.data(), nullptr, nullptr, nullptr), 0);
    osd_gamma_set(2.0f);
    osd_brightness_set(50);
    osd_set_pause_dimming(1);
    EXPECT_EQ(osd_gamma_get(), 2.0f);
    EXPECT_EQ(osd_brightness_get(), 50);
    video_pens_to_screen();
    for (const Value& v : values)
      EXPECT_EQ(video.bright_lookup[v.intensity], depth == 8 ? v.at63 : v.at255) << v.intensity;
    if (depth == 8) {
      // Pen 0 through the table; the UI white (pen 3) raw, in 6 bits.
      const pcmodel::VgaDevice& vga = pcmodel::vga();
      EXPECT_EQ(std::vector<int>({vga.dac[0][0], vga.dac[0][1], vga.dac[0][2]}), (std::vector<int>{18, 10, 20}));
      EXPECT_EQ(std::vector<int>({vga.dac[3][0], vga.dac[3][1], vga.dac[3][2]}), (std::vector<int>{63, 63, 63}));
    } else {
      // Multiplying by 0x10001 copies the 16-bit colour into the upper half as well.
      EXPECT_EQ(video.palette_16bit_lookup[0], uint32_t(dos::makecol(73, 42, 83)) * 0x10001u);
      EXPECT_EQ(video.palette_16bit_lookup[3], 0xFFFFFFFFu);  // the UI white without gamma
    }
  }
}

TEST_F(DisplayPens, AGammaChangeWhilePausedRebuildsTheTableOnceAtTheNextDrawnFrame) {
  ASSERT_EQ(osd_open_display(304, 224, 16, 60, 0, 0), 0);
  ASSERT_EQ(osd_setup_palette(16, nullptr, nullptr, nullptr, nullptr), 0);
  osd_set_pause_dimming(1);
  video_pens_to_screen();
  const int paused_255 = video.bright_lookup[255];
  EXPECT_EQ(paused_255, 166);  // 255 x 0.65, rounded
  EXPECT_EQ(video.bright_lookup[64], 42);
  // The exponent is 1 / gamma, so 0.5 squares the intensity: 255 x (64 / 255)^2 = 16.06, times
  // 0.65 is 10.4, stored as 10.
  osd_gamma_set(0.5f);
  EXPECT_EQ(video.dirty_bright, 1);
  EXPECT_EQ(video.bright_lookup[64], 42);  // nothing until the frame
  // The 16 game pens and the two UI pens all depend on the table, so a gamma change marks them
  // all.
  EXPECT_EQ(dirty_pens(), 18);
  video_pens_to_screen();
  EXPECT_EQ(video.dirty_bright, 0);
  EXPECT_EQ(video.bright_lookup[64], 10);  // 255 x (64 / 255)^2 x 0.65
  // Full intensity is 1 before the power is taken, so gamma can't move it.
  EXPECT_EQ(video.bright_lookup[255], paused_255);
  EXPECT_EQ(dirty_pens(), 0);
  // The next frame has nothing to do.
  video.bright_lookup[64] = -1;
  video_pens_to_screen();
  EXPECT_EQ(video.bright_lookup[64], -1);
}

TEST_F(DisplayPens, DebuggerFocusShowsTheDebuggerColoursOnAnEightBitScreen) {
  ASSERT_EQ(osd_open_display(304, 224, 8, 60, 0, 0), 0);
  uint8_t debug_palette[16 * 3];
  for (int i = 0; i < 16 * 3; i++) debug_palette[i] = uint8_t(i * 5);
  uint32_t debug_pens[16] = {};
  std::vector<uint8_t> rgb(3 * 16, 200);
  ASSERT_EQ(osd_setup_palette(16, rgb.data(), nullptr, debug_palette, debug_pens), 0);
  EXPECT_EQ(debug_pens[15], 15u);
  EXPECT_EQ(video.blitter_table, &blitters_8bpp);
  video_pens_to_screen();
  const pcmodel::VgaDevice& vga = pcmodel::vga();
  EXPECT_EQ(int(vga.dac[2][0]), 49);  // 63 x 200 / 255, rounded
  osd_set_debugger_focus(1);
  EXPECT_EQ(video.visible_area_changed, 1);
  // All 256 DAC entries are marked, not just the 18 pens in use, since the debugger's colours take
  // over entries from 0 up.
  EXPECT_EQ(dirty_pens(), 256);
  video_pens_to_screen();
  // Compares the green gun of each debugger colour: byte 3i + 1 of the palette is (3i + 1) x 5,
  // and dividing by 4 brings 8 bits down to the DAC's 6.
  for (int i = 0; i < 16; i++) EXPECT_EQ(int(vga.dac[i][1]), (i * 3 + 1) * 5 / 4) << i;
}

// Blocks are 16x16 pixels, counted from the corner of the displayed area and not of the bitmap. A
// request in game coordinates is shifted and clipped to that area first.
TEST_F(DisplayPens, TheDirtyGridMarksTheBlocksOfTheDisplayedArea) {
  auto marked = [] {
    std::vector<std::pair<int, int>> blocks;
    for (int r = 0; r < 64; r++)
      for (int c = 0; c < DIRTY_GRID_COLUMNS; c++)
        if (dirty_block(r, c)) blocks.push_back({r, c});
    return blocks;
  };
  auto clear = [] { std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{0}); };
  ASSERT_EQ(open_neogeo(VIDEO_SUPPORTS_DIRTY), 0);
  // SetUp leaves the option at -1, automatic; a game that supports dirty updates turns it to 1,
  // and one that does not turns it to 0.
  EXPECT_EQ(dos_settings.dirty, 1);
  EXPECT_EQ(video.blitter_slot, 19);
  clear();
  osd_mark_dirty_area(0, 0, 0xFFFF, 0xFFFF);
  std::vector<std::pair<int, int>> all;
  for (int r = 0; r < 14; r++)  // 224 lines and 304 columns
    for (int c = 0; c < 19; c++) all.push_back({r, c});
  EXPECT_EQ(marked(), all);

  // Game coordinates: the shown area starts at column 8, line 16.
  clear();
  osd_mark_dirty_area(0, 0, 7, 100);  // wholly left of the shown columns
  EXPECT_TRUE(marked().empty());
  osd_mark_dirty_area(8 + 20, 16 + 40, 8 + 40, 16 + 40);
  EXPECT_EQ(marked(), (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
  clear();
  osd_modify_pen(3, 1, 2, 3);
  video_pens_to_screen();  // a palette change refreshes everything
  EXPECT_EQ(std::count(video.dirty_grid.begin(), video.dirty_grid.end(), 0), 0);

  // Without "dirty" nothing is marked.
  TearDown();
  SetUp();
  ASSERT_EQ(open_neogeo(0), 0);
  EXPECT_EQ(dos_settings.dirty, 0);
  clear();
  osd_mark_dirty_area(0, 0, 0xFFFF, 0xFFFF);
  EXPECT_TRUE(marked().empty());
  // The request is still counted even though it marks no block.
  EXPECT_EQ(video.dirty_requests.calls, 1);

  // A 1024x768 shown area has 48 block rows; the last is inside the grid.
  TearDown();
  SetUp();
  dos_settings.gfx_width = 1024;
  dos_settings.gfx_height = 768;
  dos_settings.dirty = 1;
  ASSERT_EQ(osd_open_display(1024, 768, 16, 60, 0, 0), 0);
  ASSERT_EQ(osd_setup_palette(16, nullptr, nullptr, nullptr, nullptr), 0);
  osd_set_display_area(0, 1023, 0, 767);
  EXPECT_EQ(video.gfx_display_lines, 768);
  ASSERT_GE(video.dirty_grid.size(), size_t(48 * DIRTY_GRID_COLUMNS));
  clear();
  osd_mark_dirty_area(0, 0, 0xFFFF, 0xFFFF);
  // 768 / 16 = 48 rows and 1024 / 16 = 64 columns, so the last block shown is (47, 63) and column
  // 64 must stay unmarked.
  EXPECT_EQ(dirty_block(47, 63), 1);
  EXPECT_EQ(dirty_block(47, 64), 0);
  EXPECT_EQ(marked().size(), size_t(48 * 64));
}

TEST_F(DisplayPens, SkippedColumnsCentreAWideGameAndClampBetweenTheEdgeAndTheirMaximum) {
  // A 384-wide game on 320x240: 64 columns do not fit.
  struct Case {
    int option, skipcolumns;
  } cases[] = {{0, 32}, {100, 64}, {-100, 0}, {10, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    TearDown();
    SetUp();
    dos_settings.gfx_width = 320;
    dos_settings.gfx_height = 240;
    dos_settings.skipcolumns = c.option;
    dos_settings.skiplines = 50;  // the game's lines all fit: no room to skip
    ASSERT_EQ(osd_open_display(384, 224, 16, 60, 0, 0), 0);
    osd_set_display_area(0, 383, 16, 239);
    EXPECT_EQ(video.gfx_xoffset, 0);
    EXPECT_EQ(video.gfx_yoffset, 8);
    EXPECT_EQ(video.gfx_display_columns, 320);
    EXPECT_EQ(video.max_skipcolumns, 64);
    EXPECT_EQ(dos_settings.skipcolumns, c.skipcolumns);
    // All 224 lines fit in 240, so the option of 50 is dropped and the area's own first line is
    // used.
    EXPECT_EQ(dos_settings.skiplines, 16);
    EXPECT_TRUE(logged("set visible area 0-383 16-239\n"));
    EXPECT_EQ(Machine->ui_x, c.skipcolumns);
    EXPECT_EQ(Machine->ui_y, 16);
    EXPECT_EQ(Machine->ui_width, 320);
    EXPECT_EQ(Machine->ui_height, 224);
    // The same area again shows the same columns.
    osd_set_display_area(0, 383, 16, 239);
    EXPECT_EQ(dos_settings.skipcolumns, c.skipcolumns);
    EXPECT_EQ(dos_settings.skiplines, 16);
  }
}

// A picture of no size fits at any multiple, so the search for the largest one needs a limit of
// its own; it stops at 4.
TEST_F(DisplayPens, AnEmptyAreaEndsItsChoiceAndShowsNothing) {
  // With dirty updates off, the empty grid at the end would prove nothing.
  dos_settings.dirty = 1;
  ASSERT_EQ(open_neogeo(), 0);
  osd_set_display_area(20, 19, 30, 29);  // no columns, no lines
  EXPECT_EQ(video.xmultiply, 4);
  EXPECT_EQ(video.gfx_display_lines, 0);
  std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{0});
  osd_mark_dirty_area(0, 0, 0xFFFF, 0xFFFF);
  EXPECT_EQ(std::count(video.dirty_grid.begin(), video.dirty_grid.end(), 1), 0);
}

TEST_F(DisplayPens, UiAreaUndoesTheUiOrientation) {
  Machine->ui_orientation = ORIENTATION_FLIP_X | ORIENTATION_FLIP_Y;
  ASSERT_EQ(open_neogeo(), 0);
  // The displayed 8..311 x 16..239 of a 320x256 screen, mirrored.
  EXPECT_EQ(Machine->ui_x, 320 - 311 - 1);
  EXPECT_EQ(Machine->ui_y, 256 - 239 - 1);
  EXPECT_EQ(Machine->ui_width, 304);
  EXPECT_EQ(Machine->ui_height, 224);
}

// The automatic setting (-1) wants an MMX processor, a linear mode and a picture no larger than 2
// x 2. Asking for MMX (1) lifts the ban on banked modes but can't do without the processor
// feature, and 0 turns it off.
TEST_F(DisplayPens, MmxLoopsServeLinearModesUpToTwoByTwo) {
  struct Case {
    const char* name;
    int mmx_option;
    bool cpu_mmx;
    uint32_t driver;
    int gfx_width, gfx_height;
    int use_mmx;
  } cases[] = {
      {"auto", -1, true, driver_id('V', 'B', 'E', '3'), 0, 0, 1},
      {"auto, banked", -1, true, driver_id('V', 'B', '2', 'B'), 0, 0, 0},
      {"auto, no MMX", -1, false, driver_id('V', 'B', 'E', '3'), 0, 0, 0},
      {"auto, 3 x 3", -1, true, driver_id('V', 'B', 'E', '3'), 1024, 768, 0},
      {"on, banked", 1, true, driver_id('V', 'B', '2', 'B'), 0, 0, 1},
      {"on, no MMX", 1, false, driver_id('V', 'B', 'E', '3'), 0, 0, 0},
      {"off", 0, true, driver_id('V', 'B', 'E', '3'), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The processor features and options must be set after SetUp and before the open, which makes
    // the choice.
    pcmodel::set_cpu_features(true, true, c.cpu_mmx);
    dos_settings.mmx = c.mmx_option;
    dos_settings.vesa_driver = c.driver;
    dos_settings.gfx_width = c.gfx_width;
    dos_settings.gfx_height = c.gfx_height;
    ASSERT_EQ(open_neogeo(), 0);
    EXPECT_EQ(video.use_mmx, c.use_mmx);
  }
}

}  // namespace
