#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "drivers/neogeo.h"
#include "support/display_rig.h"
#include "osdepend.h"
#include "support/bitmap_helper.h"
#include "support/neo_rig.h"
#include "support/neo_video_scene.h"
#include "support/state_file.h"
#include "drivers/neogeo_games.h"
#include "ui/ui.h"
#include "video/gfx.h"
#include "video/palette.h"
#include "video/pixel.h"

using zolt_test::NeoVideoScene;

namespace {

// Sprite tile 1: a wedge of pens 1 and 2, a row of every pen and a solid
// last row.
const std::vector<std::string> kWedge = {
    "1...............", "11..............", "121.............", "1221............",
    "12221...........", "122221..........", "1222221.........", "12222221........",
    "122222221.......", "1222222221......", "12222222221.....", "122222222221....",
    "1222222222221...", "12222222222221..", ".123456789abcdef", "1111111111111111",
};

// Fix tile 1 of the game's bank: a frame of pen 1 around a box of pen 2.
const std::vector<std::string> kFixBox = {
    "11111111", "1......1", "1.2222.1", "1.2..2.1", "1.2..2.1", "1.2222.1", "1......1", "11111111",
};

std::string join(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + '\n';
  return s;
}

std::vector<std::string> repeat(const std::string& row, int n) { return std::vector<std::string>(n, row); }

class NeoVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zolt_test::display_run_reset();
    ui_clear_message();
    scene.sprite_art(1, kWedge);
    scene.sprite_solid(2, 1);
    scene.sprite_solid(3, 3);
    for (int n = 0; n < 8; n++) scene.sprite_solid(8 + n, n + 1);  // animation frames
    scene.fix_art(0, 1, kFixBox);
  }
  void TearDown() override { zolt_test::display_run_reset(); }

  bool start(const MachineDefinition* md = &neo_machine_vblank, int depth = 16, int orientation = 0) {
    return scene.start(md, depth, orientation);
  }
  void draw() { neo_vh_update(scene.bitmap(), 1); }

  // The visible area holds `rows` at (x0, y0) and colour 4095 everywhere else.
  void expect_frame(int x0, int y0, const std::vector<std::string>& rows) {
    const int w = static_cast<int>(rows.empty() ? 0 : rows[0].size()), h = static_cast<int>(rows.size());
    const std::string want = join(rows), got = scene.picture(x0, y0, w, h);
    EXPECT_EQ(want, got) << "want:\n" << want << "got:\n" << got;
    const ClipRect& v = Machine->visible_area;
    int stray = 0;
    std::string first;
    for (int y = v.min_y; y <= v.max_y; y++)
      for (int x = v.min_x; x <= v.max_x; x++) {
        if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) continue;
        if (scene.legend(get_pixel(scene.bitmap(), x, y)) != '.' && stray++ == 0)
          first = std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(0, stray) << "first stray pixel at " << first;
  }

  NeoVideoScene scene;
};

// --- Golden frames --------------------------------------------------------------

TEST_F(NeoVideoTest, BackgroundIsColour4095InsideTheVisibleAreaOnly) {
  ASSERT_TRUE(start());
  zolt_test::fill_storage(scene.bitmap(), 0xee);
  draw();
  expect_frame(8, 16, {});
  EXPECT_EQ(0xeeeeu, get_pixel(scene.bitmap(), 7, 100));
  EXPECT_EQ(0xeeeeu, get_pixel(scene.bitmap(), 100, 15));
  EXPECT_EQ(0xeeeeu, get_pixel(scene.bitmap(), 312, 240));
  uint8_t r, g, b;
  palette_color_get(4095, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{0x52, 0x52, 0x52}), (std::vector<int>{r, g, b}));
}

TEST_F(NeoVideoTest, ASingleSprite) {
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 1, 15, 255, {{1, 0x0100}});
  draw();
  expect_frame(40, 48, kWedge);
}

TEST_F(NeoVideoTest, ChainedSpritesFollowThePreviousShrinkAndKeepItsHeight) {
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 2, 15, 255, {{2, 0x0100}, {2, 0x0100}});
  scene.chained(1, 7, {{2, 0x0200}, {2, 0x0200}});
  scene.chained(2, 3, {{2, 0x0300}, {3, 0x0100}});
  draw();
  std::vector<std::string> want = repeat("1111111111111111ggggggggAAAA", 16);
  for (const std::string& r : repeat("1111111111111111gggggggg3333", 16)) want.push_back(r);
  expect_frame(40, 48, want);
}

TEST_F(NeoVideoTest, HorizontalShrinkPacksTheDrawnCandidates) {
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 1, 0, 255, {{1, 0x0100}});
  scene.sprite(1, 50, 48, 1, 7, 255, {{1, 0x0100}});
  scene.sprite(2, 60, 48, 1, 15, 255, {{1, 0x0100}});
  draw();
  // Columns 40 (zx 0: candidate 8), 50-57 (zx 7) and 60-75 (zx 15).
  const std::string zx0 = "........12222281";
  const std::vector<std::string> zx7 = {
      "1.......", "1.......", "11......", "12......", "121.....", "122.....", "1221....", "1222....",
      "12221...", "12222...", "122221..", "122222..", "1222221.", "1222222.", ".2468ace", "11111111",
  };
  std::vector<std::string> want;
  for (int l = 0; l < 16; l++) want.push_back(zx0[l] + std::string(9, '.') + zx7[l] + ".." + kWedge[l]);
  expect_frame(40, 48, want);
}

TEST_F(NeoVideoTest, VerticalShrinkFollowsTheLineTable) {
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 1, 15, 255, {{1, 0x0100}, {3, 0x0100}});
  scene.sprite(1, 60, 48, 1, 15, 128, {{1, 0x0100}, {3, 0x0100}});
  draw();
  // zy 128 shows source lines 0 1 3 5 ... 29 of the 32 in the two tiles.
  std::vector<std::string> want;
  const int shrunk[16] = {0, 1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1};
  for (int l = 0; l < 16; l++)
    want.push_back(kWedge[l] + "...." + (shrunk[l] >= 0 ? kWedge[shrunk[l]] : std::string(16, '3')));
  expect_frame(40, 48, want);
}

TEST_F(NeoVideoTest, FlipXAndFlipY) {
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 1, 15, 255, {{1, 0x0101}});
  scene.sprite(1, 60, 48, 1, 15, 255, {{1, 0x0102}});
  scene.sprite(2, 80, 48, 1, 7, 255, {{1, 0x0103}});
  draw();
  expect_frame(40, 48,
               {
                   "...............1....1111111111111111....11111111",
                   "..............11.....123456789abcdef....fdb97531",
                   ".............121....12222222222221.......1222222",
                   "............1221....1222222222221.........222222",
                   "...........12221....122222222221..........122222",
                   "..........122221....12222222221............22222",
                   ".........1222221....1222222221.............12222",
                   "........12222221....122222221...............2222",
                   ".......122222221....12222221................1222",
                   "......1222222221....1222221..................222",
                   ".....12222222221....122221...................122",
                   "....122222222221....12221.....................22",
                   "...1222222222221....1221......................12",
                   "..12222222222221....121........................2",
                   "fedcba987654321.....11.........................1",
                   "1111111111111111....1...........................",
               });
}

TEST_F(NeoVideoTest, AutoAnimationCountsEightFramesBeforeFour) {
  // Tiles 8-15 are solid in pens 1-8: the drawn pen tells the frame.
  struct Case {
    int counter;
    const char* row;  // 4-frame, 8-frame, both, none
  };
  const Case cases[] = {{0, "1.1.1.1"}, {1, "2.2.2.1"}, {5, "2.6.6.1"}, {14, "3.7.7.1"}};
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 1, 0, 255, {{8, 0x0104}});
  scene.sprite(1, 42, 48, 1, 0, 255, {{8, 0x0108}});
  scene.sprite(2, 44, 48, 1, 0, 255, {{8, 0x010c}});
  scene.sprite(3, 46, 48, 1, 0, 255, {{8, 0x0100}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    neo_irq.animation_counter = c.counter;
    draw();
    expect_frame(40, 48, repeat(c.row, 16));
  }
}

TEST_F(NeoVideoTest, TheFixLayerLiesOverTheSpritesAndFollowsItsBank) {
  ASSERT_TRUE(start());
  scene.sprite(0, 40, 48, 1, 15, 255, {{2, 0x0100}});
  scene.fix_tile(5, 6, 1, 3);   // over the sprite's top left corner
  scene.fix_tile(20, 2, 1, 3);  // on rows 16-23 alone
  scene.fix_tile(21, 2, 0, 3);  // an empty tile draws nothing
  draw();
  // Rows 16-63 from column 40: the fix tile alone at column 160, and over
  // the sprite at (40, 48).
  std::vector<std::string> want(48, std::string(128, '.'));
  const std::vector<std::string> fix_alone = {"AAAAAAAA", "A......A", "A.BBBB.A", "A.B..B.A",
                                              "A.B..B.A", "A.BBBB.A", "A......A", "AAAAAAAA"};
  const std::vector<std::string> fix_over_sprite = {"AAAAAAAA11111111", "A111111A11111111", "A1BBBB1A11111111",
                                                    "A1B11B1A11111111", "A1B11B1A11111111", "A1BBBB1A11111111",
                                                    "A111111A11111111", "AAAAAAAA11111111"};
  for (int r = 0; r < 8; r++) {
    want[r].replace(120, 8, fix_alone[r]);
    want[32 + r].replace(0, 16, fix_over_sprite[r]);
    want[40 + r].replace(0, 16, std::string(16, '1'));
  }
  expect_frame(40, 16, want);
  const std::string sprite_area = scene.picture(40, 48, 16, 16);

  neo_fix_select_board_16_w(0, 0, 0);  // the board's tiles are empty here
  draw();
  expect_frame(40, 48, repeat("1111111111111111", 16));
  neo_fix_select_game_16_w(0, 0, 0);
  draw();
  EXPECT_EQ(sprite_area, scene.picture(40, 48, 16, 16));
}

TEST_F(NeoVideoTest, FixTilesAreStoredByColumnPairs) {
  // Tile 2 from its bytes: pixels (0,0) (1,0) in byte 16, (2,1) (3,1) in
  // byte 25, (4,2) (5,2) in byte 2, (6,3) (7,3) in byte 11.
  uint8_t* t = scene.fix_rom().data() + 2 * 32;
  t[16] = 0x21, t[25] = 0x43, t[2] = 0x65, t[11] = 0x87;
  ASSERT_TRUE(start());
  scene.fix_tile(5, 6, 2, 1);
  draw();
  expect_frame(40, 48, {"12......", "..34....", "....56..", "......78"});
}

// --- Placement ------------------------------------------------------------------

TEST_F(NeoVideoTest, HeightIsCutTo32TilesAndWrapsAroundTheLines) {
  ASSERT_TRUE(start());
  auto frame_with_height = [&](int height) {
    scene.sprite(0, 40, 116, height, 15, 255, {});
    for (int t = 0; t < 32; t++) {
      neo_video.vram[2 * t] = 2;
      neo_video.vram[2 * t + 1] = 0x0100;
    }
    draw();
    return scene.picture(8, 16, 304, 224);
  };
  const std::string h31 = frame_with_height(31), h32 = frame_with_height(32), h33 = frame_with_height(33);
  EXPECT_EQ(h32, h33);
  // 512 lines from line 116 cover every line; 31 tiles leave lines 100-115.
  expect_frame(40, 16, repeat("1111111111111111", 224));
  for (int y = 16; y <= 239; y++) {
    const bool gap = y >= 100 && y <= 115;
    EXPECT_EQ(std::string(16, gap ? '.' : '1'), h31.substr((y - 16) * 305 + 32, 16)) << y;
  }
}

TEST_F(NeoVideoTest, XWrapsFrom0x1f0AndNothingIsDrawnFrom320OrAtMinus16) {
  ASSERT_TRUE(start());
  zolt_test::fill_storage(scene.bitmap(), 0xee);
  scene.sprite(0, 0x1fc, 48, 1, 15, 255, {{1, 0x0100}});  // x -4
  scene.sprite(1, 319, 80, 1, 15, 255, {{2, 0x0100}});
  scene.sprite(2, 320, 112, 1, 15, 255, {{2, 0x0100}});
  scene.sprite(3, 0x1f0, 144, 1, 15, 255, {{2, 0x0100}});  // x -16
  draw();
  std::vector<std::string> left;
  for (const std::string& r : kWedge) left.push_back(r.substr(12));
  expect_frame(8, 48, left);
  Bitmap* bm = scene.bitmap();
  // Outside the visible area the sprite goes on into the bitmap and its margin.
  EXPECT_EQ('1', scene.legend(get_pixel(bm, 0, 48 + 15)));
  EXPECT_EQ('3', scene.legend(zolt_test::pixel<uint16_t>(bm, -1, 48 + 14)));
  EXPECT_EQ('1', scene.legend(zolt_test::pixel<uint16_t>(bm, 319, 80)));
  EXPECT_EQ('1', scene.legend(zolt_test::pixel<uint16_t>(bm, 334, 80)));
  for (int x = -16; x < 336; x++) {
    if (x >= 8 && x <= 311) continue;  // the background there
    EXPECT_EQ(0xeeeeu, zolt_test::pixel<uint16_t>(bm, x, 112)) << x;
    EXPECT_EQ(0xeeeeu, zolt_test::pixel<uint16_t>(bm, x, 144)) << x;
  }
}

TEST_F(NeoVideoTest, TileBankBitsCountOnlyForSetsLargeEnough) {
  // Tile 5 is pen 1, tile 0x10005 pen 2; attribute bit 4 asks for the second.
  for (uint32_t tiles : {0x10000u, 0x10010u}) {
    SCOPED_TRACE(tiles);
    NeoVideoScene big(tiles);
    big.sprite_solid(5, 1);
    if (tiles > 0x10005) big.sprite_solid(0x10005, 2);
    ASSERT_TRUE(big.start(&neo_machine_vblank));
    EXPECT_EQ(tiles > 0x10000, neo_video.sprite_bank1 != 0);
    big.sprite(0, 40, 48, 1, 0, 255, {{5, 0x0110}});
    neo_vh_update(big.bitmap(), 1);
    EXPECT_EQ(tiles > 0x10000 ? "2\n" : "1\n", big.picture(40, 50, 1, 1));
  }
}

// The row paths and the per-pixel paths draw the same frames, margins
// included, in whole frames and in bands.
TEST(NeoVideoPaths, RowAndPixelPathsDrawTheSameFrames) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::vector<uint8_t> frames[2];
    for (int rows = 0; rows < 2; rows++) {
      NeoVideoScene s(0x400);
      s.random_tiles(seed);
      ASSERT_TRUE(s.start(&neo_machine_vblank));
      s.random_scene(seed * 77);
      neo_irq.animation_counter = static_cast<int>(seed * 3);
      neo_draw_row_paths = rows;
      zolt_test::fill_storage(s.bitmap(), 0x5a);
      neo_vh_update(s.bitmap(), 1);
      for (int line : {40, 41, 100, 187, 239}) neo_partial_refresh(s.bitmap(), line);
      neo_draw_row_paths = 1;
      const uint8_t* begin = zolt_test::bitmap_storage_begin(s.bitmap());
      frames[rows].assign(begin, begin + zolt_test::bitmap_storage_bytes(s.bitmap()));
    }
    EXPECT_TRUE(frames[0] == frames[1]);
  }
}

// A 32-bit screen shows the sprites as a 15-bit one does.
TEST(NeoVideoPaths, ThirtyTwoBitScreensDrawTheSamePicture) {
  std::string pictures[2];
  for (int deep = 0; deep < 2; deep++) {
    NeoVideoScene s(0x400);
    s.random_tiles(9);
    ASSERT_TRUE(s.start(&neo_machine_raster, deep ? 32 : 15));
    s.random_scene(99);
    for (int c = 0; c < 0x40; c++) s.set_color(c, static_cast<uint16_t>(c));
    s.set_color(4095, 0x0555);
    for (int i = 0x7000; i < 0x7500; i++) {  // the fix layer in colours 1-3 too
      uint16_t& a = neo_video.vram[i];
      a = static_cast<uint16_t>((a & 0x0fff) | (1 + (a >> 12) % 3) << 12);
    }
    for (int i = 0; i < 384; i++)
      for (int w = 1; w < 64; w += 2) {  // colours 1-3, which the legend names
        uint16_t& a = neo_video.vram[i * 64 + w];
        a = static_cast<uint16_t>((a & 0xff) | (1 + (a >> 8) % 3) << 8);
      }
    neo_vh_update(s.bitmap(), 1);
    pictures[deep] = s.picture(8, 16, 304, 224);
  }
  EXPECT_EQ(std::string::npos, pictures[0].find('?'));
  EXPECT_EQ(pictures[0], pictures[1]);
}

// The same scene in every orientation of the screen gives the same game
// picture.
class NeoVideoOrientation : public NeoVideoTest, public ::testing::WithParamInterface<int> {};

TEST_P(NeoVideoOrientation, GivesTheSameGamePicture) {
  auto scene_picture = [&](NeoVideoScene& s, int orientation) {
    if (!s.start(&neo_machine_vblank, 16, orientation)) return std::string("start failed");
    s.sprite(0, 20, 30, 2, 15, 255, {{1, 0x0100}, {1, 0x0103}});
    s.chained(1, 7, {{1, 0x0201}, {2, 0x0300}});
    s.sprite(2, 300, 200, 1, 11, 200, {{1, 0x0102}});
    s.sprite(3, 0x1fa, 100, 1, 15, 255, {{1, 0x0100}});
    s.fix_tile(3, 4, 1, 3);
    s.fix_tile(38, 28, 1, 3);
    neo_vh_update(s.bitmap(), 1);
    return s.picture(0, 0, 320, 256);
  };
  std::string plain;
  {
    NeoVideoScene s;
    s.sprite_art(1, kWedge);
    s.sprite_solid(2, 1);
    s.fix_art(0, 1, kFixBox);
    plain = scene_picture(s, 0);
  }
  ASSERT_NE(std::string::npos, plain.find("A.BBBB.A"));
  ASSERT_NE(std::string::npos, plain.find("1222222"));
  NeoVideoScene s;
  s.sprite_art(1, kWedge);
  s.sprite_solid(2, 1);
  s.fix_art(0, 1, kFixBox);
  EXPECT_EQ(plain, scene_picture(s, GetParam()));
}

std::string orientation_name(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[8] = {"none", "flip_x",      "flip_y",      "flip_xy",
                                       "swap", "swap_flip_x", "swap_flip_y", "swap_flip_xy"};
  return names[info.param & 7];
}

INSTANTIATE_TEST_SUITE_P(Orientations, NeoVideoOrientation, ::testing::Range(1, 8), orientation_name);

// --- Palette and bands -----------------------------------------------------

TEST_F(NeoVideoTest, PaletteWordsBecomeColoursAtOnce) {
  ASSERT_TRUE(start());
  struct Case {
    uint16_t word;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {0x0f00, 247, 0, 0},       {0x0000, 0, 0, 0},     {0x4f00, 255, 0, 0},     {0x00f0, 0, 247, 0},
      {0x2000, 0, 8, 0},         {0x0001, 0, 0, 16},    {0x1001, 0, 0, 24},      {0x7fff, 255, 255, 255},
      {0x8000, 0, 0, 0},         {0x0842, 132, 66, 33}, {0x0fff, 247, 247, 247},
  };
  for (const Case& c : cases) {
    scene.set_color(100, c.word);
    uint8_t r, g, b;
    palette_color_get(100, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{r, g, b})) << std::hex << c.word;
    EXPECT_EQ(c.word, neo_palette_16_r(100, 0));
  }
}

// The shown colours are those of the words in palette RAM from the start and
// after a state load: an entry never written, or first written with the 0 it
// already holds, is black, not the palette's start-up colour.
TEST_F(NeoVideoTest, ColoursFollowPaletteRamAtStartAndAfterALoad) {
  ASSERT_TRUE(start());
  auto color = [](int c) {
    uint8_t r, g, b;
    palette_color_get(c, &r, &g, &b);
    return std::vector<int>{r, g, b};
  };
  const std::vector<int> black = {0, 0, 0};
  for (int c : {0x07, 0x47, 0x4f, 0x777, 4094}) EXPECT_EQ(black, color(c)) << c;
  scene.set_color(0x47, 0x0000);
  scene.set_color(4095, 0x0000);
  scene.sprite(0, 40, 48, 1, 15, 255, {{2, 0x0400}});  // solid pen 1 of palette 4: entry 0x41
  draw();
  const uint32_t black_pen = Machine->pens[0x41];
  EXPECT_EQ(black, color(0x41));
  EXPECT_EQ(Machine->pens[4095], get_pixel(scene.bitmap(), 20, 100));
  EXPECT_EQ(black, color(4095));
  EXPECT_EQ(black_pen, get_pixel(scene.bitmap(), 44, 50));

  // A load brings back words that did not come through the port.
  Machine->game = &driver_neogeo;
  const std::vector<uint8_t> saved = zolt_test::save_state_bytes();
  scene.set_color(0x41, 0x0f00);
  scene.set_color(4095, 0x00f0);
  EXPECT_EQ((std::vector<int>{247, 0, 0}), color(0x41));
  zolt_test::load_state_bytes(saved);
  EXPECT_EQ(black, color(0x41));
  EXPECT_EQ(black, color(4095));
}

TEST_F(NeoVideoTest, BankSwitchRecomputesOnlyOnARealChange) {
  ASSERT_TRUE(start());
  // Both banks start cleared; the scene wrote only its own colours.
  for (uint32_t c = 0; c < 4096; c++) {
    ASSERT_EQ(0, neo_video.palette_bank[1][c]) << c;
    if (c < 0x10 || (c >= 0x40 && c < 4095)) {
      ASSERT_EQ(0, neo_video.palette_bank[0][c]) << c;
    }
  }
  auto color = [](int c) {
    uint8_t r, g, b;
    palette_color_get(c, &r, &g, &b);
    return std::vector<int>{r, g, b};
  };
  // Word 0x15 of bank 0 (set by the scene) is green 1, blue 5.
  const std::vector<int> grey = {0x52, 0x52, 0x52}, black = {0, 0, 0}, c15 = {0, 16, 82};
  neo_palette_bank1_16_w(0, 0, 0);
  EXPECT_EQ(1, neo_video.palette_dirty);
  scene.set_color(4095, 0x0f00);  // into bank 1, shown at once
  EXPECT_EQ((std::vector<int>{247, 0, 0}), color(4095));
  EXPECT_EQ(c15, color(0x15));  // bank 0's word until the frame
  draw();
  EXPECT_EQ(0, neo_video.palette_dirty);
  EXPECT_EQ(black, color(0x15));

  // Back to bank 0: its words return as colours at the next frame.
  neo_palette_bank0_16_w(0, 0, 0);
  draw();
  EXPECT_EQ(grey, color(4095));
  EXPECT_EQ(c15, color(0x15));

  // The bank already selected: nothing is recomputed, so a word that did
  // not come through the port stays unseen.
  neo_video.palette_bank[0][0x15] = 0x0f00;
  neo_palette_bank0_16_w(0, 0, 0);
  EXPECT_EQ(0, neo_video.palette_dirty);
  draw();
  EXPECT_EQ(c15, color(0x15));
}

TEST_F(NeoVideoTest, RasterBandsKeepTheColoursOfTheirTimeAndMode2MarksTheirLastLine) {
  ASSERT_TRUE(start(&neo_machine_raster, 15));
  GfxSet font{};
  uint32_t font_pens[2] = {0, 0x7fff};
  font.colortable = font_pens;
  Machine->ui_font = &font;
  Bitmap* bm = scene.bitmap();
  scene.sprite(0, 40, 90, 1, 15, 255, {{2, 0x0100}});
  scene.fix_tile(10, 11, 1, 3);  // lines 88-95 at x 80: cut by the bands

  neo_irq.raster_mode = 1;
  neo_partial_refresh(bm, 91);
  const uint32_t first_bg = Machine->pens[4095], first_sprite = Machine->pens[0x11], first_fix = Machine->pens[0x31];
  scene.set_color(4095, 0x0f00);
  scene.set_color(0x11, 0x00f0);
  scene.set_color(0x31, 0x000f);
  neo_irq.raster_mode = 2;
  neo_partial_refresh(bm, 239);
  const uint32_t second_bg = Machine->pens[4095], second_sprite = Machine->pens[0x11],
                 second_fix = Machine->pens[0x31];
  ASSERT_NE(first_bg, second_bg);
  ASSERT_NE(first_sprite, second_sprite);
  ASSERT_NE(first_fix, second_fix);

  for (int y = 16; y <= 239; y++) {
    const bool early = y <= 91;
    EXPECT_EQ(early ? first_bg : second_bg, get_pixel(bm, 100, y)) << y;
    if (y >= 90 && y < 106) {
      EXPECT_EQ(early ? first_sprite : second_sprite, get_pixel(bm, 45, y)) << y;
    }
    if (y >= 88 && y < 96) {  // the tile's frame column
      EXPECT_EQ(early ? first_fix : second_fix, get_pixel(bm, 80, y)) << y;
    }
  }
  // Mode 2 dashes the band's last line: columns with bit 3 set.
  for (int x = 8; x <= 311; x++)
    EXPECT_EQ((x & 8) ? 0x7fffu : second_bg, get_pixel(bm, x, 239)) << x;
  EXPECT_EQ(240, neo_video.last_drawn_line);

  // A line above the last band starts a new frame from the top.
  scene.set_color(4095, 0x000f);
  neo_irq.raster_mode = 1;
  neo_partial_refresh(bm, 20);
  EXPECT_EQ(Machine->pens[4095], get_pixel(bm, 100, 16));
  EXPECT_EQ(first_bg, get_pixel(bm, 100, 21));
  Machine->ui_font = nullptr;
}

// The raster machine under the real 68000: the raster interrupt draws the
// band above its line before the program changes the colour, so one frame
// shows the colour of each band.
TEST(NeoVideoRaster, TheRasterInterruptDrawsTheBandsOfAFrameInTheirOwnColours) {
  zolt_test::NeoRig::Options o;
  o.machine = &neo_machine_raster;
  o.program = zolt_test::NeoRig::fixture("neo_raster_palette");
  o.audio = zolt_test::NeoRig::fixture("neo_sound");
  zolt_test::NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  zolt_test::display_run_reset();
  Machine->color_depth = 15;
  select_pixel_functions();  // whatever ran before may have left another depth's
  ASSERT_EQ(0, osd_open_display(304, 224, 15, 60, VIDEO_RGB_DIRECT, 0));
  ASSERT_EQ(0, palette_create());
  ASSERT_EQ(0, palette_init_colors());
  Bitmap* bm = zolt_test::make_bitmap(320, 256, 15);
  Machine->screen_bitmap = bm;
  Machine->visible_area = neo_machine_raster.default_visible_area;
  neo_irq.raster_mode = 1;
  // Frame 1 has no raster interrupt yet (the frame start arms it).
  rig.run(3);
  const uint32_t red = 30u << 10, blue = 30u;  // words 0x0f00 and 0x000f on a 15-bit screen
  for (int y = 16; y <= 239; y++) EXPECT_EQ(y <= 78 ? red : blue, get_pixel(bm, 160, y)) << y;
  Machine->screen_bitmap = nullptr;
  palette_destroy();
  osd_close_display();
  zolt_test::free_bitmap(bm);
  zolt_test::display_run_reset();
}

}  // namespace
