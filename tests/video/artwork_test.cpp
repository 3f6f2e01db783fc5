/*
 * Loads small pictures and shape tables as artwork, composes them with an 8x8 game screen and
 * checks single output pixels against worked values. The fixture points the global machine,
 * options and artwork directory at its own objects and puts the old ones back after each test. A
 * test first picks a depth, which builds the screen and, at 16 bits, the palette; then it loads
 * artwork, fills the screen and composes into the artwork's output bitmap. Colours are compared as
 * five-bit channels at 15 and 16 bits, and as eight-bit channels at 32.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <zlib.h>

#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "options.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/log_capture.h"
#include "support/png_image.h"
#include "support/zipbuilder.h"
#include "video/artwork.h"
#include "video/palette.h"
#include "video/png.h"

namespace {

using zolt_test::RgbImage;

// Pens 0 to 255 belong to the game at 16 bits, so the artwork's colours begin here; it must agree
// with the total that use_depth gives the palette.
constexpr uint32_t kFirstPen = 256;

// A 4x4 picture of four 2x2 quarters: red, green, blue, dark grey.
RgbImage quarters() {
  RgbImage image{4, 4, std::vector<uint8_t>(48)};
  // 0xF8 has its upper five bits set, so it becomes exactly 31 in a five-bit channel and the
  // expected pixels need no rounding.
  const uint8_t colours[4][3] = {{0xF8, 0, 0}, {0, 0xF8, 0}, {0, 0, 0xF8}, {0x40, 0x40, 0x40}};
  // Quarter number is row half times two plus column half: x 3, y 0 gives 1, green; x 0, y 2 gives
  // 2, blue.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      for (int c = 0; c < 3; c++) image.rgb[static_cast<size_t>((y * 4 + x) * 3 + c)] = colours[(y / 2) * 2 + x / 2][c];
  return image;
}

class ArtworkTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  MachineDefinition md{};
  GameDefinition game{};
  zolt_test::SavedDirectories dirs;
  zolt_test::TempDir dir;
  int saved_option = options.use_artwork;
  Bitmap* screen = nullptr;

  void SetUp() override {
    state_save_clear_all();
    game.name = "artgame";
    Machine->game = &game;
    Machine->machine = &md;
    Machine->orientation = 0;
    artworkdir = dir.path().c_str();
    options.use_artwork = 1;
  }
  // The artwork, palette and screen go while Machine still points at this fixture's game and
  // machine; the saved state is copied back last.
  void TearDown() override {
    artwork_free_all();
    palette_destroy();
    bitmap_destroy(screen);
    state_save_clear_all();
    options.use_artwork = saved_option;
    dirs.restore();
    *Machine = saved;
  }
  // An 8x8 screen of that depth; at 16 bits a palette with the artwork's
  // 32768 colours after 256 game colours.
  void use_depth(int depth) {
    Machine->color_depth = depth;
    // On the first call screen is still null, and on later ones it is the bitmap of the previous
    // depth, so both must be accepted here.
    bitmap_destroy(screen);
    screen = osd_alloc_bitmap(8, 8, -depth);
    Machine->screen_bitmap = screen;
    if (depth == 16) {
      palette_destroy();
      md.total_colors = 256 + 32768;
      ASSERT_EQ(palette_create(), 0);
    }
  }
  void picture(const std::string& name, const RgbImage& image) {
    ASSERT_TRUE(zolt_test::png_save_rgb(dir / name, image));
  }
  // Anything but depth 32 is read as 16-bit pixels, which suits depths 15 and 16 only; the
  // eight-bit alpha bitmap is read by a direct cast instead.
  static uint32_t px(Bitmap* b, int x, int y) {
    return b->depth == 32 ? static_cast<uint32_t*>(b->line[y])[x] : static_cast<uint16_t*>(b->line[y])[x];
  }
  static void put(Bitmap* b, int x, int y, uint32_t v) {
    if (b->depth == 32) static_cast<uint32_t*>(b->line[y])[x] = v;
    else static_cast<uint16_t*>(b->line[y])[x] = static_cast<uint16_t>(v);
  }
};

// A name may carry its extension, as "back.PNG", or leave it out, as "front" for front.png. With
// the option off even an existing picture is passed over without a log line.
TEST_F(ArtworkTest, NamesOptionAndRefusedPictures) {
  use_depth(15);
  picture("back.PNG", quarters());
  picture("front.png", quarters());
  {
    options.use_artwork = 0;
    zolt_test::LogCapture log;
    artwork_load_backdrop("front", 0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(artwork_in_use(), 0);
    options.use_artwork = 1;
  }
  artwork_load_backdrop("back.PNG", 0);
  EXPECT_EQ(artwork_in_use(), 1);
  artwork_free_all();
  artwork_load_backdrop("front", 0);
  ASSERT_NE(artwork_backdrop, nullptr);
  ASSERT_NE(artwork_output_bitmap(), nullptr);
  artwork_free_all();
  EXPECT_EQ(artwork_in_use(), 0);

  // A grey picture: the RGB rows reread as grey rows three times as wide.
  std::FILE* f = std::fopen((dir / "front.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  // The IHDR data starts at byte 16, after the signature, length and type, so 19 is the low byte
  // of the width. Four RGB pixels and twelve grey ones both take 12 bytes, so the compressed rows
  // still fit the header.
  bytes[19] = 12;  // width 4 -> 12
  bytes[25] = 0;   // colour type 2 -> 0
  // The chunk's CRC covers its type and 13 data bytes, 17 from byte 12, and is stored at byte 29,
  // high byte first. Without a new one the reader could refuse the file for its CRC instead of its
  // colour type.
  const uLong crc = crc32(0, bytes.data() + 12, 17);
  for (int i = 0; i < 4; i++) bytes[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  dir.file("grey.png", bytes);
  zolt_test::LogCapture log;
  artwork_load_backdrop("grey", 0);
  artwork_load_overlay("absent", 0);
  log.stop();
  // The reader's own chunk lines come first.
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[log.lines.size() - 2], "Unsupported color type 0 \n");
  EXPECT_EQ(log.lines.back(), "Unable to open PNG absent\n");
  EXPECT_EQ(artwork_in_use(), 0);
}

TEST_F(ArtworkTest, BackdropKeepsBlackAndSaturatesWhiteAtEveryDepth) {
  picture("back.png", quarters());
  for (int depth : {15, 16, 32}) {
    SCOPED_TRACE(depth);
    use_depth(depth);
    const uint32_t first = depth == 16 ? kFirstPen : 0;
    artwork_load_backdrop("back", first);
    ASSERT_NE(artwork_backdrop, nullptr);
    Bitmap* out = artwork_output_bitmap();
    ASSERT_NE(out, nullptr);
    // Game pixels: black everywhere but a white column 7.
    uint32_t white = depth == 15 ? 0x7FFF : depth == 32 ? 0xFFFFFF : 1;
    if (depth == 16) {
      // At 16 bits the screen holds pen numbers, so black and white must exist as pens 0 and 1
      // before composing.
      palette_set_color(0, 0, 0, 0);
      palette_set_color(1, 255, 255, 255);
    }
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) put(screen, x, y, x == 7 ? white : 0);
    artwork_compose(out, screen);
    // The picture stretched twice: the top-left quarter is red.
    const uint32_t red = depth == 32 ? 0xF80000 : first + (31u << 10);
    const uint32_t blue = depth == 32 ? 0x0000F8 : first + 31u;
    const uint32_t full = depth == 32 ? 0xFFFFFF : first + 0x7FFF;
    EXPECT_EQ(px(out, 0, 0), red);
    EXPECT_EQ(px(out, 3, 3), red);
    EXPECT_EQ(px(out, 0, 4), blue);
    // Column 7 crosses the green and the dark grey quarters; full white over both shows that the
    // sum stops at the maximum in each channel.
    EXPECT_EQ(px(out, 7, 0), full);
    EXPECT_EQ(px(out, 7, 7), full);
    if (depth == 16) {
      uint8_t r, g, b;
      // Pen 256 + 31744 = 32000 is pure red, and its five-bit 31 is widened to 255, not 248.
      palette_color_get(static_cast<int>(red), &r, &g, &b);
      EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));
    }
    // The next round replaces the screen and palette, so artwork made for this depth must go
    // first.
    artwork_free_all();
  }
}

TEST_F(ArtworkTest, OverlayFromShapesBlendsByLuminance) {
  use_depth(15);
  // Rectangle ends are inclusive: x 0 to 3 is the left half of eight columns. A piece with a
  // negative first field ends the table.
  const ArtworkPiece pieces[] = {
      {0, 3, 0, 7, 255, 0, 0, ARTWORK_ALPHA_DEFAULT},  // left half red, alpha 24
      {-1, 0, 0, 0, 0, 0, 0, 0},
  };
  artwork_overlay_from_table(pieces, 0);
  ASSERT_NE(artwork_overlay, nullptr);
  Bitmap* out = artwork_output_bitmap();
  ASSERT_NE(out, nullptr);
  const uint32_t grey = 16u << 10 | 16u << 5 | 16u;  // luminance 16
  // Only row 0 is lit, so row 1 shows what the film looks like under black game pixels; for red
  // that is 31 * 24 / 255 = 2.9, cut to 2.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) put(screen, x, y, y == 0 ? grey : 0);
  artwork_compose(out, screen);
  // Red film: m 31, d 31 * (24 / 8) / 31 = 3, level 3 + 28 * 16 / 31 = 17.
  EXPECT_EQ(px(out, 0, 0), 17u << 10);
  // Clear film (white, alpha 0): level 16 of white.
  EXPECT_EQ(px(out, 5, 0), grey);
  // Unlit: the base, the film's colour at 24 / 255 of its value.
  EXPECT_EQ(px(out, 0, 1), 2u << 10);
  // With alpha 0 the clear film adds no base of its own, and black stays black.
  EXPECT_EQ(px(out, 5, 1), 0u);
}

TEST_F(ArtworkTest, DiscIsAMidpointCircleAndMergesLikeAFilter) {
  use_depth(15);
  // Radius 4 gives an 8x8 bitmap, with zero outside the disc. The caller owns it and destroys it
  // below.
  Bitmap* disc = artwork_make_circle(4, 1, 0);
  ASSERT_NE(disc, nullptr);
  const char* golden[8] = {"...##...", ".######.", ".######.", "########",
                           "########", ".######.", ".######.", "...##..."};
  for (int y = 0; y < 8; y++) {
    std::string row;
    for (int x = 0; x < 8; x++) row += px(disc, x, y) ? '#' : '.';
    EXPECT_EQ(row, golden[y]) << y;
  }
  bitmap_destroy(disc);

  // For a disc the fields are centre x, radius, centre y and the ARTWORK_CIRCLE marker. This one
  // reaches all four edges but not the corners, so pixel (4, 4) has both films and (0, 0) cyan
  // alone.
  const ArtworkPiece pieces[] = {
      {0, 7, 0, 7, 0, 255, 255, 100},        // cyan everywhere
      {4, 4, 4, ARTWORK_CIRCLE, 255, 255, 0, 100},  // a yellow disc on it
      {-1, 0, 0, 0, 0, 0, 0, 0},
  };
  artwork_overlay_from_table(pieces, 0);
  ASSERT_NE(artwork_overlay, nullptr);
  const Artwork* a = artwork_overlay;
  // Cyan under yellow lets green through; the alphas add up.
  EXPECT_EQ(px(a->image, 4, 4), 31u << 5);
  EXPECT_EQ(static_cast<uint8_t*>(a->alpha->line[4])[4], 200);
  EXPECT_EQ(px(a->image, 0, 0), 31u << 5 | 31u);
  EXPECT_EQ(static_cast<uint8_t*>(a->alpha->line[0])[0], 100);
  // The blend table is row by row, so x 4, y 4 is entry 36; its top byte equals the merged green's
  // level, 31.
  EXPECT_EQ(a->blend_table[4 * 8 + 4] >> 24, 31u);

  ArtworkPiece scaled[] = {{0, 319, 0, 239, 0, 0, 0, 0}, {160, 10, 120, ARTWORK_CIRCLE, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0, 0}};
  // From 320x240 to 640x480 the factor is 2: the end 319 becomes 638 and the radius 10 becomes 20.
  // The circle marker sits in y2 and must come through unscaled, or the piece would turn into a
  // rectangle.
  artwork_scale_overlay_rect(scaled, 640, 480);
  EXPECT_EQ(scaled[0].x2, 638);
  EXPECT_EQ(scaled[0].y2, 478);
  EXPECT_EQ(scaled[1].x, 320);
  EXPECT_EQ(scaled[1].x2, 20);
  EXPECT_EQ(scaled[1].y2, ARTWORK_CIRCLE);
}

}  // namespace
