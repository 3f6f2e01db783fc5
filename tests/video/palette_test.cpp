#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "fileio.h"
#include "msdos/video.h"
#include "osdepend.h"
#include "state.h"
#include "support/display_rig.h"
#include "support/file_handles.h"
#include "support/state_file.h"
#include "support/log_capture.h"
#include "ui/ui.h"
#include "video/drawgfx.h"
#include "video/palette.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb color_of(int c) {
  uint8_t r, g, b;
  palette_color_get(c, &r, &g, &b);
  return {r, g, b};
}

Rgb display_pen(int pen) {
  const std::vector<uint8_t>& v = video.current_palette;
  return {v[3 * pen], v[3 * pen + 1], v[3 * pen + 2]};
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// One machine definition per test, a fresh registry and display log, and the
// machine record put back afterwards.
class PaletteTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  std::unique_ptr<zolt_test::DisplayRig> display = std::make_unique<zolt_test::DisplayRig>();
  int pen_changes = 0;

  void SetUp() override {
    state_save_clear_all();
    ui_clear_message();
    Machine->machine = &md;
    Machine->color_depth = 16;
  }
  void TearDown() override {
    palette_destroy();
    state_save_clear_all();
    display.reset();
    *Machine = saved;
  }
  // Opens the display as the video start does, then builds the palette.
  int start(int colors, uint32_t attributes, int depth = 16, int table_len = 0) {
    md.total_colors = colors;
    md.video_attributes = attributes;
    md.color_table_len = table_len;
    Machine->color_depth = depth;
    osd_open_display(320, 224, depth, 60, static_cast<int>(attributes), 0);
    if (palette_create() != 0) return 1;
    const int result = palette_init_colors();
    set_up_pens = static_cast<int>(video.pen_dirty.size());
    zolt_test::DisplayRig::changed_pens();
    pen_changes = 0;
    return result;
  }
  // The pens the display was told to change since the set-up.
  int changes() { return pen_changes += zolt_test::DisplayRig::changed_pens(); }
  // Closes the display and opens it afresh for the next start.
  void restart() {
    palette_destroy();
    state_save_clear_all();
    display.reset();
    display = std::make_unique<zolt_test::DisplayRig>();
  }
  int set_up_pens = 0;
};

TEST_F(PaletteTest, SizesCountShadowsAndHighlightsUpTo65536) {
  struct Case {
    int colors;
    uint32_t attributes;
    int table_len;
    int total;  // 0: refused
    const char* log;
  };
  const Case cases[] = {
      {4096, VIDEO_HAS_SHADOWS | VIDEO_HAS_HIGHLIGHTS, 0, 12288, nullptr},
      {32768, VIDEO_HAS_SHADOWS, 0, 65536, nullptr},
      {65536, 0, 0, 65536, nullptr},
      {65537, 0, 0, 0, "Error: palette has more than 65536 colors.\n"},
      {32769, VIDEO_HAS_SHADOWS, 0, 0, "Error: palette has more than 65536 colors.\n"},
      {256, VIDEO_RGB_DIRECT, 16, 0, "Error: VIDEO_RGB_DIRECT requires color_table_len to be 0.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    md.total_colors = c.colors;
    md.video_attributes = c.attributes;
    md.color_table_len = c.table_len;
    zolt_test::LogCapture log;
    const int result = palette_create();
    log.stop();
    if (c.total == 0) {
      EXPECT_EQ(result, 1);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_EQ(log.lines[0], c.log);
      EXPECT_EQ(Machine->pens, nullptr);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(log.lines.empty());
    // The last colour is there, the next one is not.
    palette_set_color(c.total - 1, 1, 2, 3);
    EXPECT_EQ(color_of(c.total - 1), (Rgb{1, 2, 3}));
    zolt_test::LogCapture refused;
    palette_set_color(c.total, 1, 2, 3);
    ASSERT_EQ(refused.lines.size(), 1u);
    EXPECT_EQ(refused.lines[0], "error: palette_set_color() called with color " + std::to_string(c.total) +
                                    ", but only " + std::to_string(c.total) + " allocated.\n");
    EXPECT_EQ(Machine->remapped_colortable, Machine->pens);
    palette_destroy();
    state_save_clear_all();
  }
}

TEST_F(PaletteTest, ShadowsAndHighlightsFollowTheirDriverColour) {
  const int n = 4096;
  ASSERT_EQ(start(n, VIDEO_HAS_SHADOWS | VIDEO_HAS_HIGHLIGHTS), 0);
  palette_set_color(5, 255, 128, 0);
  EXPECT_EQ(color_of(5), (Rgb{255, 128, 0}));
  EXPECT_EQ(color_of(n + 5), (Rgb{153, 77, 0}));       // 0.6 of each gun, rounded half up
  EXPECT_EQ(color_of(2 * n + 5), (Rgb{255, 128, 0}));  // clamped: the factor becomes 255 / 255
  palette_set_color(6, 100, 50, 0);
  EXPECT_EQ(color_of(2 * n + 6), (Rgb{167, 83, 0}));
  // The copies themselves derive nothing.
  palette_set_color(n + 7, 10, 20, 30);
  EXPECT_EQ(color_of(2 * n + 7), (Rgb{255, 255, 255}));  // colour 7's default copy
  // The shadow lookup turns a driver pen into its shadow and leaves the rest.
  ASSERT_NE(palette_shadow_lookup, nullptr);
  EXPECT_EQ(palette_shadow_lookup[5], n + 5);
  EXPECT_EQ(palette_shadow_lookup[n + 5], n + 5);
  EXPECT_EQ(palette_shadow_lookup[2 * n + 5], 2 * n + 5);
  EXPECT_EQ(palette_shadow_lookup[0xffff], 0xffff);

  // Highlights without shadows follow at N.
  palette_destroy();
  state_save_clear_all();
  ASSERT_EQ(start(16, VIDEO_HAS_HIGHLIGHTS), 0);
  palette_set_color(3, 100, 50, 0);
  EXPECT_EQ(color_of(16 + 3), (Rgb{167, 83, 0}));
  EXPECT_EQ(palette_shadow_lookup[3], 3);
}

TEST_F(PaletteTest, DefaultColoursColourTableAndPensChanges) {
  // A palette init that leaves entry 2 naming a colour past the palette.
  md.palette_init = [](uint8_t* palette, uint16_t* colortable, const uint8_t*) {
    palette[3 * 1 + 1] = 0x40;  // colour 1 becomes (255, 64, 0)
    colortable[2] = 20;
    colortable[3] = 1;
  };
  ASSERT_EQ(start(8, VIDEO_HAS_SHADOWS, 16, 6), 0);
  EXPECT_EQ(color_of(5), (Rgb{255, 0, 255}));  // bits 0, 1, 2: red, green, blue
  EXPECT_EQ(color_of(6), (Rgb{0, 255, 255}));
  EXPECT_EQ(color_of(1), (Rgb{255, 64, 0}));
  EXPECT_EQ(color_of(8 + 1), (Rgb{153, 38, 0}));  // the shadow of the init's colour
  EXPECT_STREQ(ui_last_message(), "colortable[2] (=20) out of range (total_colors = 16)");
  const uint16_t game_table[6] = {0, 1, 20, 1, 4, 5};
  const uint32_t remapped[6] = {0, 1, 0, 1, 4, 5};  // entry 2 left as it was
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(Machine->game_colortable[i], game_table[i]) << i;
    EXPECT_EQ(Machine->remapped_colortable[i], remapped[i]) << i;
  }
  for (int c = 0; c < 16; c++) EXPECT_EQ(Machine->pens[c], static_cast<uint32_t>(c));
  // Nothing reached the display before the palette was ready; it got the
  // game colours at set-up.
  EXPECT_EQ(set_up_pens, 16 + 2);
  EXPECT_EQ(changes(), 0);
  EXPECT_EQ(display_pen(1), (Rgb{255, 64, 0}));
  EXPECT_EQ(display_pen(16 + 1), (Rgb{255, 255, 255}));  // the display's white

  // A change reaches the display once, with its shadow; the same colour
  // again sends nothing.
  palette_set_color(4, 10, 20, 30);
  EXPECT_EQ(changes(), 2);
  EXPECT_EQ(display_pen(4), (Rgb{10, 20, 30}));
  EXPECT_EQ(display_pen(12), (Rgb{6, 12, 18}));
  palette_set_color(4, 10, 20, 30);
  EXPECT_EQ(changes(), 2);
  // A copy set to its own value sends nothing either.
  palette_set_color(12, 6, 12, 18);
  EXPECT_EQ(changes(), 2);
}

TEST_F(PaletteTest, OneChangeWithoutCopiesAndBrightnessScalesTheShownColour) {
  ASSERT_EQ(start(64, 0), 0);
  palette_set_color(9, 200, 100, 50);
  palette_set_color(9, 200, 100, 50);
  EXPECT_EQ(changes(), 1);
  palette_brightness()[9] = 0.5;
  palette_set_color(9, 201, 100, 51);
  EXPECT_EQ(color_of(9), (Rgb{201, 100, 51}));  // the game colour stays unscaled
  EXPECT_EQ(display_pen(9), (Rgb{101, 50, 26}));
}

TEST_F(PaletteTest, DirectModesPackPensFromTheDisplayMasks) {
  struct Case {
    int depth;
    uint32_t pen_255_128_8;
    uint32_t default_white;
  };
  for (const Case& c : {Case{15, 31u << 10 | 16u << 5 | 1u, 0x7fff}, Case{32, 0xff8008, 0xffffff}}) {
    SCOPED_TRACE(c.depth);
    ASSERT_EQ(start(256, VIDEO_RGB_DIRECT, c.depth), 0);
    zolt_test::LogCapture log;
    EXPECT_EQ(palette_shadow_lookup, nullptr);
    EXPECT_EQ(video.direct_mode, 1);
    EXPECT_EQ(set_up_pens, c.depth == 15 ? 32768 : 2);
    EXPECT_EQ(Machine->pens[7], c.default_white);
    EXPECT_EQ(Machine->pens[0], 0u);
    palette_set_color(3, 255, 128, 8);
    EXPECT_EQ(Machine->pens[3], c.pen_255_128_8);
    EXPECT_EQ(log.lines, std::vector<std::string>{});  // no pen was changed on a direct display
    log.stop();
    restart();
  }
}

TEST_F(PaletteTest, AStateLoadGivesBackTheSavedPens) {
  const int n = 32;
  ASSERT_EQ(start(n, VIDEO_HAS_SHADOWS), 0);
  for (int c = 0; c < n; c++) palette_set_color(c, static_cast<uint8_t>(c * 7), static_cast<uint8_t>(255 - c), 90);
  const std::vector<uint8_t> file = zolt_test::save_state_bytes();
  const std::vector<uint8_t> shown = video.current_palette;
  for (int c = 0; c < n; c++) palette_set_color(c, 1, 2, 3);
  ASSERT_NE(video.current_palette, shown);
  zolt_test::load_state_bytes(file);
  EXPECT_EQ(video.current_palette, shown);
  for (int c = 0; c < n; c++) {
    EXPECT_EQ(color_of(c), (Rgb{c * 7, 255 - c, 90})) << c;
    EXPECT_EQ(color_of(n + c), (Rgb{static_cast<int>(c * 7 * 0.6 + 0.5), static_cast<int>((255 - c) * 0.6 + 0.5), 54}))
        << c;
  }
  // After the load the palette goes on from the loaded colours: setting one
  // to its loaded value changes nothing.
  const int before = changes();
  palette_set_color(3, 21, 252, 90);
  EXPECT_EQ(changes(), before);

  // A direct-colour palette recomputes its pens.
  restart();
  ASSERT_EQ(start(16, VIDEO_RGB_DIRECT, 32), 0);
  palette_set_color(2, 0x12, 0x34, 0x56);
  const std::vector<uint8_t> direct = zolt_test::save_state_bytes();
  palette_set_color(2, 0, 0, 0);
  ASSERT_EQ(Machine->pens[2], 0u);
  zolt_test::load_state_bytes(direct);
  EXPECT_EQ(Machine->pens[2], 0x123456u);
}

// Brightness factors a file holds out of range come back finite and from 0
// to 1; one that is no number scales a colour set before the bound to 0.
TEST_F(PaletteTest, AStateLoadBoundsTheBrightnessFactors) {
  ASSERT_EQ(start(8, 0), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  palette_brightness()[1] = nan;
  palette_brightness()[2] = -3.0;
  palette_brightness()[3] = 1e300;
  palette_brightness()[4] = 0.25;
  palette_set_color(1, 200, 100, 50);
  EXPECT_EQ(display_pen(1), (Rgb{0, 0, 0}));
  zolt_test::load_state_bytes(zolt_test::save_state_bytes());
  const double want[] = {1.0, 1.0, 0.0, 1.0, 0.25};
  for (int c = 0; c < 5; c++) EXPECT_EQ(palette_brightness()[c], want[c]) << c;
  palette_set_color(3, 200, 100, 50);
  EXPECT_EQ(display_pen(3), (Rgb{200, 100, 50}));
}

}  // namespace
