/*
 * Draws small elements and bitmaps through the 16-bit drawing code and checks the resulting
 * pixels, priority bytes, dirty rectangles and messages. Expected results come from slow per-pixel
 * models in bitmap coordinates, from a second drawing path, or from values worked out by hand.
 * TestSet builds the element data, and the DrawTest fixture swaps shared state such as Machine,
 * the shadow table and the alpha rows in and out around a test. Bitmaps are often filled with a
 * canary byte first, so that a write outside the expected area shows up when whole storages or
 * margins are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cpuexec.h"
#include "driver.h"
#include "msdos/video.h"
#include "support/bitmap_helper.h"
#include "ui/ui.h"
#include "video/blockmove.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;
using zolt_test::pixel;

namespace {

// Fills storage byte by byte, so an untouched 16-bit pixel reads as 0xa5a5 in either byte order.
// Test patterns that are compared against it are masked or chosen to stay clear of that value.
constexpr uint8_t kCanary = 0xa5;
constexpr uint16_t kCanary16 = 0xa5a5;

// A hand-built set of `total` elements, W x H as drawn. Stored rows carry
// padding so that rows start at varying alignments.
struct TestSet {
  // set.gfxdata points into data, so both must live together: a copied TestSet would still refer
  // to the original's buffer. The tests also change set directly, for example to give it a colour
  // table.
  GfxSet set{};
  std::vector<uint8_t> data;
  int stored_rows = 0, row_pixels = 0;

  // The size is given as drawn. With GFX_SWAPXY a stored row holds one drawn column, so a swapped
  // 13 x 9 element is stored as 13 rows of 9 pixels.
  TestSet(int w, int h, bool packed, bool swapped, int planes, uint32_t seed, int total = 2) {
    set.width = w;
    set.height = h;
    set.total = total;
    // One colour spans a full range of pens, 16 for four planes and 256 for eight. A colour table
    // must therefore hold 4 * granularity entries if all four colours are drawn.
    set.granularity = 1 << planes;
    set.total_colors = 4;
    set.flags = (packed ? uint32_t{GFX_PACKED} : 0u) | (swapped ? uint32_t{GFX_SWAPXY} : 0u);
    stored_rows = swapped ? w : h;
    row_pixels = swapped ? h : w;
    // Packed rows take half a byte per pixel, rounded up, plus three bytes of padding. A 13-pixel
    // row needs 7 + 3 = 10 bytes packed and 13 + 3 = 16 unpacked.
    set.line_modulo = (packed ? (row_pixels + 1) / 2 : row_pixels) + 3;
    // Five more bytes separate the elements, so element 1 of an unpacked 13 x 9 set starts at 9 *
    // 16 + 5 = 149, an odd offset. Code that assumed aligned or tightly packed elements would read
    // the wrong pens.
    set.char_modulo = stored_rows * set.line_modulo + 5;
    data.assign(static_cast<size_t>(set.char_modulo) * total + 8, 0);
    set.gfxdata = data.data();
    uint32_t s = seed;
    const int maxpen = (1 << planes) - 1;
    for (int e = 0; e < total; e++)
      for (int r = 0; r < stored_rows; r++)
        for (int k = 0; k < row_pixels; k++) {
          // Unsigned overflow wraps, so a seed gives the same pens in each run. Pixels 4 to 7, 16
          // to 19 and so on of a row are forced to pen 0, which gives four adjacent transparent
          // pixels; elsewhere about three in eight are.
          s = s * 1103515245u + 12345u;
          // Runs of pen 0 (so aligned groups of four occur), else any pen.
          const int pen = ((s >> 16) % 8 < 3 || (k / 4) % 3 == 1) ? 0 : static_cast<int>((s >> 8) % (maxpen + 1));
          set_pen(e, r, k, pen);
        }
  }
  // Works in stored coordinates, row r and pixel k, not in drawn ones. A caller with a swapped set
  // would have to exchange x and y first, as pen() does.
  void set_pen(int e, int r, int k, int pen) {
    uint8_t* row = data.data() + static_cast<size_t>(e) * set.char_modulo + r * set.line_modulo;
    if (set.flags & GFX_PACKED) {
      uint8_t& b = row[k / 2];
      // An even pixel sits in the low nibble and an odd one in the high nibble; the other nibble
      // is kept. Writing pen 5 at k = 3 into a byte holding 0x02 gives 0x52. Pens above 15 don't
      // fit here.
      b = (k & 1) ? static_cast<uint8_t>((b & 0x0f) | pen << 4) : static_cast<uint8_t>((b & 0xf0) | pen);
    } else {
      row[k] = static_cast<uint8_t>(pen);
    }
  }
  // Pen of drawn column x, row y of element e.
  unsigned pen(int e, int x, int y, bool read_packed) const {
    const bool swapped = set.flags & GFX_SWAPXY;
    // For a swapped set the drawn column selects the stored row, the reverse of what set_pen()
    // takes.
    const int r = swapped ? x : y, k = swapped ? y : x;
    const uint8_t* row = data.data() + static_cast<size_t>(e) * set.char_modulo + r * set.line_modulo;
    if (read_packed && (set.flags & GFX_PACKED)) return (k & 1) ? row[k / 2] >> 4 : row[k / 2] & 15;
    return row[k];
  }
};

// Scales each of the three 5-bit guns through a table row and adds the two results. Nothing clamps
// the sum, so the source and destination rows must be a pair whose parts stay within 31 per gun,
// or a carry would run into the next gun. The tests use the pairs 160 and 96, and 128 and 128.
uint16_t ref_alpha(uint32_t s, uint32_t d) {
  auto ch = [](const uint8_t* row, uint32_t v) {
    return static_cast<uint32_t>(row[v & 31] | row[(v >> 5) & 31] << 5 | row[(v >> 10) & 31] << 10);
  };
  return static_cast<uint16_t>(ch(alpha_source_row, s) + ch(alpha_dest_row, d));
}

// Straight per-pixel model of the element core, in bitmap coordinates.
void ref_drawgfx(Bitmap* dest, const TestSet& ts, int code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int mode, uint32_t t, Bitmap* pri, uint32_t mask) {
  const GfxSet& g = ts.set;
  // Only these modes read nibbles. The callers don't pass packed sets in the other modes, which
  // keeps the byte reads of pen() inside the data.
  const bool packed_modes = mode <= 3 || mode == 6;
  // Stays null for a set without a colour table, which is fine for raw modes since they add the
  // pen to the colour instead of looking it up.
  const uint32_t* pal = g.colortable ? g.colortable + color * g.granularity : nullptr;
  for (int y = 0; y < dest->height; y++)
    for (int x = 0; x < dest->width; x++) {
      if (x < sx || x >= sx + g.width || y < sy || y >= sy + g.height) continue;
      if (clip && (x < clip->min_x || x > clip->max_x || y < clip->min_y || y > clip->max_y)) continue;
      // Where the priority bitmap is smaller than the destination, pixels without a priority byte
      // are left alone.
      if (pri && (x >= pri->width || y >= pri->height)) continue;
      // Flipping mirrors within the element, not within the clip. For a 13-wide element at sx = 5,
      // x = 5 reads column 5 + 13 - 1 - 5 = 12 and x = 17 reads column 0.
      const int col = flipx ? sx + g.width - 1 - x : x - sx;
      const int row = flipy ? sy + g.height - 1 - y : y - sy;
      const unsigned p = ts.pen(code, col, row, packed_modes);
      uint16_t& d = pixel<uint16_t>(dest, x, y);
      const bool raw = pen_mode_is_raw(mode);
      // Table entries are 32 bits wide, and the cast drops the upper half: 0x51003 is drawn as
      // 0x1003.
      const uint16_t src = static_cast<uint16_t>(raw ? color + p : pal[p]);
      bool skip = false, shadow = false;
      uint16_t v = src;
      switch (mode) {
        // The comparison uses the full value of t, so t = 0x100 matches no byte pen and the mode
        // then draws each pixel.
        case 2: case 3: case 12: case 10: skip = p == t; break;
        // The mask has 32 bits, so pens are taken modulo 32: with t = 0x8021, pens 0, 5, 15, 32
        // and 37 are among those skipped.
        case 4: case 5: skip = (t >> (p & 31)) & 1; break;
        // Transparency is decided by the game colour at the same index, not by the pen. The
        // pointer difference needs the set's colour table to lie inside
        // Machine->remapped_colortable. With 16 pens per colour, colour 1 and pen 4 look at entry
        // 20.
        case 6: skip = Machine->game_colortable[(pal - Machine->remapped_colortable) + p] == t; break;
        case 7: case 8:
          // A table value of 0 hides the pen, 2 turns it into a shadow, and other values draw it
          // normally. The pen equal to t is hidden whatever the table says.
          skip = p == t || pen_draw_mode_table[p] == 0;
          shadow = pen_draw_mode_table[p] == 2;
          break;
        // Two pens share t: the low byte is the transparent pen and the next byte the blended one.
        // With 0x0500, pen 0 is skipped, pen 5 is blended and the rest are drawn opaque.
        case 11: skip = p == (t & 0xff); break;
        default: break;
      }
      if (skip) continue;
      // Both blending forms need the old destination pixel, so v is finished before anything is
      // written to d.
      if (mode == 10) v = static_cast<uint16_t>(d | src);
      if (mode == 12 || (mode == 11 && p == ((t >> 8) & 0xff))) v = ref_alpha(src, d);
      uint8_t* q = pri ? &pixel<uint8_t>(pri, x, y) : nullptr;
      // A shadow darkens what is already there and ignores the source colour. Unlike a drawn
      // pixel, a masked shadow leaves its priority byte unchanged.
      if (shadow) {
        if (!q) {
          d = palette_shadow_lookup[d];
        } else if (!((mask >> (*q & 31)) & 1)) {
          // Bit 7 of the priority byte records that a shadow lies here. A second shadow on such a
          // pixel goes through the table twice, and the level in the low bits is kept: 0x03
          // becomes 0x83.
          d = (*q & 0x80) ? palette_shadow_lookup[palette_shadow_lookup[d]] : palette_shadow_lookup[d];
          *q = static_cast<uint8_t>((*q & 0x7f) | 0x80);
        }
        continue;
      }
      if (!q) {
        d = v;
      } else {
        // The byte is updated even when the mask blocks the pixel, so a hidden sprite still claims
        // its place against later ones. Setting the low five bits gives level 31 and clearing bit
        // 7 drops the shadow mark: 0x02 and 0x83 both become 0x1f.
        if (!((mask >> (*q & 31)) & 1)) d = (*q & 0x80) ? palette_shadow_lookup[v] : v;
        *q = static_cast<uint8_t>((*q & 0x7f) | 31);
      }
    }
}

// Compares margins and row padding as well as visible pixels, so a stray write beside a row counts
// as a difference. Both bitmaps must have the same size and depth, because the byte count comes
// from the first one.
bool same_storage(const Bitmap* a, const Bitmap* b) {
  return std::memcmp(zolt_test::bitmap_storage_begin(a), zolt_test::bitmap_storage_begin(b),
                     zolt_test::bitmap_storage_bytes(a)) == 0;
}

// Saves and restores the shared drawing state that the tests change.
class DrawTest : public ::testing::Test {
 protected:
  // These initializers run when the fixture is constructed, before SetUp() changes anything, so
  // they hold the state as the test found it. The table has to be copied separately because it is
  // an array.
  MachineState saved_machine = *Machine;
  uint8_t saved_table[256];
  uint16_t* saved_shadow = palette_shadow_lookup;
  uint8_t* saved_arow = alpha_source_row;
  uint8_t* saved_brow = alpha_dest_row;
  int saved_alpha = alpha_enabled;
  Bitmap* saved_pri = priority_layer;
  // The replacement shadow table belongs to the fixture. TearDown() puts the old pointer back
  // before this vector is destroyed.
  std::vector<uint16_t> shadow = std::vector<uint16_t>(65536);

  void SetUp() override {
    std::memcpy(saved_table, pen_draw_mode_table, 256);
    // Adding 0x100 makes each pass through the table visible: 0x40 becomes 0x140 after one shadow
    // and 0x240 after two. Values from 0xff00 up wrap round in 16 bits.
    for (int v = 0; v < 65536; v++) shadow[v] = static_cast<uint16_t>(v + 0x100);
    palette_shadow_lookup = shadow.data();
    Machine->orientation = 0;
    // A test that needs a machine definition points this at a local one. That local ends with the
    // test body, and TearDown() then replaces the pointer.
    Machine->machine = nullptr;
    ui_clear_message();
  }
  void TearDown() override {
    *Machine = saved_machine;
    std::memcpy(pen_draw_mode_table, saved_table, 256);
    palette_shadow_lookup = saved_shadow;
    alpha_source_row = saved_arow;
    alpha_dest_row = saved_brow;
    alpha_enabled = saved_alpha;
    priority_layer = saved_pri;
  }
};

// Runs the movers over combinations of mode, storage format, flip, position and clip, with and
// without a priority bitmap. After each draw the full storage of both bitmaps must match the
// model, so the first mismatch ends the test and names its case.
TEST_F(DrawTest, EveryMoverMatchesTheModelAndStaysInsideTheBitmap) {
  alpha_tables_init();
  alpha_source_row = alpha_tables[160];
  alpha_dest_row = alpha_tables[96];
  // Cycles through hidden, drawn and shadow, so that modes 7 and 8 meet the three kinds of pen in
  // one element.
  for (int p = 0; p < 256; p++) pen_draw_mode_table[p] = static_cast<uint8_t>(p % 3);
  // Four colours of 256 pens, enough for colour 1 of an eight-plane set, which uses entries 256 to
  // 511.
  std::vector<uint32_t> colortable(4 * 256);
  std::vector<uint16_t> game_colortable(colortable.size());
  for (size_t i = 0; i < colortable.size(); i++) {
    colortable[i] = static_cast<uint32_t>(0x51000 + i * 3);  // the low 16 bits are drawn
    // Repeats the values 0 to 6, so that mode 6 with t = 3 skips about one pen in seven, at places
    // unrelated to the pen number.
    game_colortable[i] = static_cast<uint16_t>(i % 7);
  }
  Machine->remapped_colortable = colortable.data();
  Machine->game_colortable = game_colortable.data();

  struct ModeCase {
    int mode;
    uint32_t t;
  };
  // In mode 8 pen 4 would be drawn by the table (4 % 3 is 1), so only t = 4 can hide it. The last
  // case gives mode 2 a t above the byte range, where no pen is transparent.
  const ModeCase modes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0x8021}, {5, 0x8021}, {6, 3}, {7, 0}, {8, 4},
                            {10, 0}, {11, 0x0500}, {12, 0}, {2, 0x100}};
  // On the 40 x 24 bitmap, a 13 x 9 element crosses the top left corner, lies fully inside,
  // crosses the bottom right corner, and lies wholly off the left side.
  const int positions[][2] = {{-3, -2}, {5, 4}, {33, 19}, {-20, 3}};
  // The order is min_x, max_x, min_y, max_y, both ends included. The second rectangle is larger
  // than the bitmap, so the bitmap edges have to limit the drawing too.
  const ClipRect clips[] = {{2, 33, 1, 20}, {-10, 100, -10, 100}};
  Bitmap* dest = make_bitmap(40, 24, 16);
  Bitmap* ref = make_bitmap(40, 24, 16);
  Bitmap* pri = make_bitmap(40, 24, 8);
  Bitmap* pri_ref = make_bitmap(40, 24, 8);
  // Mixes levels blocked by the mask (2 and 31), open levels, and bytes with the shadow bit set.
  // The cycle of seven fits neither the width nor the height, so rows and columns see different
  // mixes.
  const uint8_t pri_values[] = {0x00, 0x02, 0x03, 0x1f, 0x82, 0x83, 0x05};
  for (const ModeCase& mc : modes)
    for (int packed = 0; packed < 2; packed++) {
      if (packed && !(mc.mode <= 3 || mc.mode == 6)) continue;
      for (int swapped = 0; swapped < 2; swapped++) {
        // The set holds two elements and the second is drawn, so a wrong char_modulo would show.
        // The seed changes with mode and format to vary the pens.
        TestSet ts(13, 9, packed, swapped, packed ? 4 : 8, 77u + mc.mode * 7 + packed * 3 + swapped);
        ts.set.colortable = colortable.data();
        for (int use_pri = 0; use_pri < 2; use_pri++)
          for (int flips = 0; flips < 4; flips++)
            for (const auto& pos : positions)
              for (int c = 0; c < 3; c++) {
                const ClipRect* clip = c ? &clips[c - 1] : nullptr;
                // Fills the margins too. The loop below then gives the visible pixels varied
                // values, since OR, blend and shadow results depend on what was there before.
                zolt_test::fill_storage(dest, kCanary);
                for (int y = 0; y < 24; y++)
                  for (int x = 0; x < 40; x++) {
                    pixel<uint16_t>(dest, x, y) = static_cast<uint16_t>(0x0400 + x * 3 + y * 97);
                    pixel<uint8_t>(pri, x, y) = pri_values[(x + 2 * y) % 7];
                  }
                std::memcpy(zolt_test::bitmap_storage_begin(ref), zolt_test::bitmap_storage_begin(dest),
                            zolt_test::bitmap_storage_bytes(dest));
                std::memcpy(zolt_test::bitmap_storage_begin(pri_ref), zolt_test::bitmap_storage_begin(pri),
                            zolt_test::bitmap_storage_bytes(pri));
                const uint32_t color = pen_mode_is_raw(mc.mode) ? 0x2000 : 1;
                // Blocks levels 2 and 31. Without bit 31, pixels already marked 0x1f by an earlier
                // sprite would be drawn over.
                const uint32_t mask = 0x80000004u;
                drawgfx_d16(dest, &ts.set, 1, color, flips & 1, flips >> 1, pos[0], pos[1], clip, mc.mode, mc.t,
                            use_pri ? pri : nullptr, use_pri ? mask : 0);
                ref_drawgfx(ref, ts, 1, color, flips & 1, flips >> 1, pos[0], pos[1], clip, mc.mode, mc.t,
                            use_pri ? pri_ref : nullptr, mask);
                // Loops this deep need the full case in the failure text, or a mismatch couldn't
                // be traced back to its arguments.
                const std::string what = "mode " + std::to_string(mc.mode) + " packed " + std::to_string(packed) +
                                         " swapped " + std::to_string(swapped) + " pri " + std::to_string(use_pri) +
                                         " flips " + std::to_string(flips) + " at " + std::to_string(pos[0]) + "," +
                                         std::to_string(pos[1]) + " clip " + std::to_string(c);
                ASSERT_TRUE(same_storage(dest, ref)) << what;
                ASSERT_TRUE(same_storage(pri, pri_ref)) << what;
              }
      }
    }
  // A refused mode would leave a message behind, so an empty one shows that the draws above were
  // accepted.
  EXPECT_STREQ(ui_last_message(), "");
  free_bitmap(dest);
  free_bitmap(ref);
  free_bitmap(pri);
  free_bitmap(pri_ref);
}

// Every element of a set, in every mode, flip, clip and orientation of the
// set, drawn through the movers' 8-pixel steps and through their plain
// paths: the two give the same pixels and priority bytes.
TEST_F(DrawTest, EveryElementDrawsTheSameThroughTheFastAndThePlainPaths) {
  alpha_tables_init();
  alpha_source_row = alpha_tables[160];
  alpha_dest_row = alpha_tables[96];
  for (int p = 0; p < 256; p++) pen_draw_mode_table[p] = static_cast<uint8_t>(p % 3);
  // Colour 3 with 256 pens reaches entry 3 * 256 + 255 = 1023, the last one here. Lowering the
  // size or raising the colour count would read past the table.
  std::vector<uint32_t> colortable(4 * 256);
  std::vector<uint16_t> game_colortable(colortable.size());
  for (size_t i = 0; i < colortable.size(); i++) {
    // The odd factor keeps the low 16 bits distinct over the 1024 entries, so two pens can't look
    // alike in the comparison.
    colortable[i] = static_cast<uint32_t>(0x51000 + i * 0x0123);
    game_colortable[i] = static_cast<uint16_t>(i % 7);
  }
  Machine->remapped_colortable = colortable.data();
  Machine->game_colortable = game_colortable.data();
  struct ModeCase {
    int mode;
    uint32_t t;
  };
  const ModeCase modes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 7}, {3, 0x100}, {4, 0x8021}, {5, 0x8021},
                            {6, 3}, {7, 0}, {8, 4}, {10, 0}, {11, 0x0500}, {12, 0}};
  // Positions cut the element at the top left, leave it whole, and cut it at the right edge: 27 +
  // 16 = 43 passes column 39.
  const int positions[][2] = {{-5, -3}, {4, 2}, {27, 13}};
  const ClipRect clip{3, 30, 2, 21};
  Bitmap* fast = make_bitmap(40, 24, 16);
  Bitmap* plain = make_bitmap(40, 24, 16);
  Bitmap* fast_pri = make_bitmap(40, 24, 8);
  Bitmap* plain_pri = make_bitmap(40, 24, 8);
  int draws = 0;
  // Width 16 divides into two 8-pixel steps, while 21 leaves five pixels over, so the code for the
  // remainder is compared as well.
  for (const ModeCase& mc : modes)
    for (int width : {16, 21})
      for (int planes : {4, 8})
        for (int packed = 0; packed < 2; packed++) {
          if (packed && (planes > 4 || !(mc.mode <= 3 || mc.mode == 6))) continue;
          for (int swapped = 0; swapped < 2; swapped++) {
            TestSet ts(width, 11, packed, swapped, planes, 5u + mc.mode + width + planes + packed + swapped, 6);
            ts.set.colortable = colortable.data();
            for (int code = 0; code < ts.set.total; code++)
              for (int use_pri = 0; use_pri < 2; use_pri++)
                for (int flips = 0; flips < 4; flips++)
                  for (const auto& pos : positions)
                    for (int c = 0; c < 2; c++) {
                      // Both destinations restart from the same picture before each pair of draws;
                      // otherwise an earlier result would feed into the blending modes.
                      for (Bitmap* bm : {fast, plain})
                        for (int y = 0; y < 24; y++)
                          for (int x = 0; x < 40; x++) pixel<uint16_t>(bm, x, y) = uint16_t(0x0400 + x * 3 + y * 97);
                      for (Bitmap* bm : {fast_pri, plain_pri})
                        for (int y = 0; y < 24; y++)
                          for (int x = 0; x < 40; x++) pixel<uint8_t>(bm, x, y) = uint8_t((x + 2 * y) % 7 == 3 ? 0x83 : x % 5);
                      const uint32_t color = pen_mode_is_raw(mc.mode) ? 0x2000 : uint32_t(code % 4);
                      for (int simd = 0; simd < 2; simd++) {
                        // This switch is global and isn't among the values the fixture saves, so
                        // the loop itself has to set it back.
                        zolt_video::block_simd = simd == 1;
                        drawgfx_d16(simd ? fast : plain, &ts.set, code, color, flips & 1, flips >> 1, pos[0], pos[1],
                                    c ? &clip : nullptr, mc.mode, mc.t, use_pri ? (simd ? fast_pri : plain_pri) : nullptr,
                                    0x80000004u);
                      }
                      // Restored before the assertion, because a failing ASSERT leaves the test at
                      // once and later tests would run with the switch off.
                      zolt_video::block_simd = true;
                      ++draws;
                      ASSERT_TRUE(same_storage(fast, plain) && same_storage(fast_pri, plain_pri))
                          << "mode " << mc.mode << " t " << mc.t << " width " << width << " planes " << planes
                          << " packed " << packed << " swapped " << swapped << " code " << code << " pri " << use_pri
                          << " flips " << flips << " at " << pos[0] << "," << pos[1] << " clip " << c;
                    }
          }
        }
  // Guards the loops themselves: a condition that skipped too much would otherwise let the test
  // pass with little drawn. The present lists give 40320 pairs.
  EXPECT_GT(draws, 10000);
  EXPECT_STREQ(ui_last_message(), "");
  free_bitmap(fast);
  free_bitmap(plain);
  free_bitmap(fast_pri);
  free_bitmap(plain_pri);
}

// An element whose pen in column c of row r is c + 1 + 16 r, drawn raw at
// colour 0 so that each pixel shows where it came from.
TEST_F(DrawTest, ClipsAtNegativeXWithAndWithoutFlip) {
  TestSet ts(16, 16, false, false, 8, 1, 1);
  // Row numbers are taken modulo 8 so that pens fit a byte: column 15 of row 7 gives 128, whereas
  // 16 + 16 * 15 = 256 would wrap to 0.
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 16; c++) ts.set_pen(0, r, c, c + 1 + 16 * (r % 8));
  Bitmap* dest = make_bitmap(24, 20, 16);
  for (int flipx = 0; flipx < 2; flipx++) {
    zolt_test::fill_storage(dest, kCanary);
    drawgfx_d16(dest, &ts.set, 0, 0, flipx, 0, -3, 2, nullptr, PEN_MODE_OPAQUE_RAW, 0, nullptr, 0);
    // Three columns fall off the left side. Unflipped, x = 0 shows column 3, pen 4; flipped, it
    // shows column 15 - 3 = 12, pen 13. In both cases x = 12 is the last pixel drawn and x = 13
    // keeps the canary.
    const uint16_t expect_row0[2][14] = {
        {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, kCanary16},
        {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, kCanary16},
    };
    for (int x = 0; x < 14; x++) {
      EXPECT_EQ(pixel<uint16_t>(dest, x, 2), expect_row0[flipx][x]) << flipx << " " << x;
      EXPECT_EQ(pixel<uint16_t>(dest, x, 3), expect_row0[flipx][x] == kCanary16 ? kCanary16 : expect_row0[flipx][x] + 16);
    }
    // The rows just above and below the element, 1 and 18, must stay untouched. Row 17 is the last
    // drawn one and holds element row 15, whose pens are those of row 7.
    EXPECT_EQ(pixel<uint16_t>(dest, 0, 1), kCanary16);
    EXPECT_EQ(pixel<uint16_t>(dest, 0, 17), 1 + (flipx ? 12 : 3) + 16 * 7);
    EXPECT_EQ(pixel<uint16_t>(dest, 0, 18), kCanary16);
    EXPECT_TRUE(zolt_test::margins_hold(dest, kCanary));
  }
  free_bitmap(dest);
}

TEST_F(DrawTest, TransparentPenSkipsSinglePixelsAndAlignedGroups) {
  TestSet ts(16, 1, false, false, 8, 1, 1);
  // Groups 0 to 3 and 8 to 11 are fully transparent, while the other two mix drawn and skipped
  // pens. A mover that tests four bytes at once must skip the first kind and still look inside the
  // second.
  const uint8_t pens[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3};
  for (int k = 0; k < 16; k++) ts.set_pen(0, 0, k, pens[k]);
  ts.set.line_modulo = 16;
  // The groups above count from the start of the data, so they are aligned only if the data is;
  // the test stops here if the buffer doesn't begin on a 4-byte boundary.
  ASSERT_EQ(reinterpret_cast<uintptr_t>(ts.set.gfxdata) & 3, 0u);
  std::vector<uint32_t> pal(256);
  for (int i = 0; i < 256; i++) pal[i] = 0x100u + i;
  ts.set.colortable = pal.data();
  Bitmap* dest = make_bitmap(20, 1, 16);
  // Clipping one or two columns makes the first pixel read an unaligned one, so single pixels come
  // before the first aligned group. The start at 3 shifts the destination instead of the source.
  for (int sx : {0, -1, -2, 3}) {
    for (int flipx = 0; flipx < 2; flipx++) {
      zolt_test::fill_storage(dest, kCanary);
      drawgfx_d16(dest, &ts.set, 0, 0, flipx, 0, sx, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0, nullptr, 0);
      for (int x = 0; x < 20; x++) {
        const int col = flipx ? sx + 15 - x : x - sx;
        const uint16_t expect = (col < 0 || col > 15 || pens[col] == 0) ? kCanary16 : 0x100 + pens[col];
        EXPECT_EQ(pixel<uint16_t>(dest, x, 0), expect) << sx << " " << flipx << " " << x;
      }
    }
  }
  free_bitmap(dest);
}

TEST_F(DrawTest, TransparentMaskSkipsPensModuloThirtyTwo) {
  TestSet ts(8, 1, false, false, 8, 1, 1);
  // With mask 0x8001, pens 0 and 15 are skipped, and so are 32 and 47, which equal them modulo 32.
  // Pen 33 counts as 1 and 255 as 31, so both are drawn.
  const uint8_t pens[8] = {0, 15, 32, 47, 1, 16, 33, 255};
  for (int k = 0; k < 8; k++) ts.set_pen(0, 0, k, pens[k]);
  Bitmap* dest = make_bitmap(8, 1, 16);
  zolt_test::fill_storage(dest, kCanary);
  drawgfx_d16(dest, &ts.set, 0, 0x4000, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_MASK_RAW, 0x8001, nullptr, 0);
  const uint16_t expect[8] = {kCanary16, kCanary16, kCanary16, kCanary16, 0x4001, 0x4010, 0x4021, 0x40ff};
  for (int x = 0; x < 8; x++) EXPECT_EQ(pixel<uint16_t>(dest, x, 0), expect[x]) << x;
  free_bitmap(dest);
}

// Draws twice on the same priority bytes, because the second result depends on what the first one
// left there. The expected values use the fixture's shadow table, which adds 0x100.
TEST_F(DrawTest, PriorityAndShadowBytes) {
  // One row of four pixels: pens 1 (drawn), 2 (shadow), 1, 1.
  TestSet ts(4, 1, false, false, 8, 1, 1);
  const uint8_t pens[4] = {1, 2, 1, 1};
  for (int k = 0; k < 4; k++) ts.set_pen(0, 0, k, pens[k]);
  std::vector<uint32_t> pal(256);
  for (int i = 0; i < 256; i++) pal[i] = 0x10u + i;
  ts.set.colortable = pal.data();
  pen_draw_mode_table[1] = DRAWMODE_SOURCE;
  pen_draw_mode_table[2] = DRAWMODE_SHADOW;
  Bitmap* dest = make_bitmap(4, 1, 16);
  Bitmap* pri = make_bitmap(4, 1, 8);
  for (int x = 0; x < 4; x++) pixel<uint16_t>(dest, x, 0) = 0x40;
  const uint8_t start[4] = {0x02, 0x03, 0x00, 0x83};
  for (int x = 0; x < 4; x++) pixel<uint8_t>(pri, x, 0) = start[x];

  // Mask bit 2: the pixel over level 2 stays, yet its byte becomes 0x1f.
  drawgfx_d16(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_PEN_TABLE, 0, pri, 0x80000004u);
  // Pen 1 maps to 0x11. Pixel 0 is blocked at level 2; pixel 1 shadows 0x40 into 0x140; pixel 2 is
  // drawn plainly; pixel 3 finds the shadow bit set and gets 0x11 + 0x100.
  const uint16_t d1[4] = {0x40, 0x140, 0x11, 0x111};  // 0x83: drawn through the shadow table
  const uint8_t q1[4] = {0x1f, 0x83, 0x1f, 0x1f};
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(pixel<uint16_t>(dest, x, 0), d1[x]) << x;
    EXPECT_EQ(pixel<uint8_t>(pri, x, 0), q1[x]) << x;
  }
  // A second sprite with mask bit 31 does not draw over level 31, but does
  // draw over the shadow, through the shadow table, and leaves 0x1f there.
  const uint8_t opaque[4] = {1, 1, 1, 1};
  for (int k = 0; k < 4; k++) ts.set_pen(0, 0, k, opaque[k]);
  for (int x = 0; x < 4; x++) pixel<uint16_t>(dest, x, 0) = 0x40;
  drawgfx_d16(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0, pri, 0x80000000u);
  // Pixels 0, 2 and 3 are at level 31 and stay 0x40. Pixel 1 holds 0x83, which is level 3 with the
  // shadow bit, so it is drawn as 0x111.
  const uint16_t d2[4] = {0x40, 0x111, 0x40, 0x40};
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(pixel<uint16_t>(dest, x, 0), d2[x]) << x;
    EXPECT_EQ(pixel<uint8_t>(pri, x, 0), 0x1f) << x;
  }
  free_bitmap(dest);
  free_bitmap(pri);
}

TEST_F(DrawTest, AlphaOnePenBlendsOnePenAndSkipsAnother) {
  alpha_tables_init();
  alpha_source_row = alpha_tables[128];
  alpha_dest_row = alpha_tables[128];
  TestSet ts(4, 1, false, false, 8, 1, 1);
  const uint8_t pens[4] = {0, 5, 1, 7};
  for (int k = 0; k < 4; k++) ts.set_pen(0, 0, k, pens[k]);
  std::vector<uint32_t> pal(256);
  // White, 0x7fff, has 31 in each gun, which makes the blend easy to check by hand. Other entries
  // stay 0.
  pal[1] = 0x7fff, pal[5] = 0x7fff, pal[7] = 0x1234;
  ts.set.colortable = pal.data();
  Bitmap* dest = make_bitmap(4, 1, 16);
  // The second value swaps the roles: pen 5 is now transparent and pen 1 blended, so each pen is
  // seen in two treatments. The destination is reset for each pass because blending reads it.
  for (uint32_t t : {0x0500u, 0x0105u}) {
    for (int x = 0; x < 4; x++) pixel<uint16_t>(dest, x, 0) = 0x0842;  // 2, 2, 2
    drawgfx_d16(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_ALPHA_ONE_PEN, t, nullptr, 0);
    // Half of 31 plus half of 2 per gun: 15 + 1 = 16.
    const uint16_t blended = 16 | 16 << 5 | 16 << 10;
    const uint16_t e0500[4] = {0x0842, blended, 0x7fff, 0x1234};
    const uint16_t e0105[4] = {0, 0x0842, blended, 0x1234};  // pen 0 is drawn (pal[0] is 0)
    const uint16_t* expect = t == 0x0500 ? e0500 : e0105;
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(pixel<uint16_t>(dest, x, 0), expect[x]) << std::hex << t << " " << x;
    }
  }
  free_bitmap(dest);
}

// Checks the normal modes 0, 2 and 4 against their raw partners, which are one higher. When table
// entries equal their own index, looking up colour 2 and adding raw colour 48 must give the same
// pixels.
TEST_F(DrawTest, IdentityPensDrawLikeRawColours) {
  MachineDefinition md{};
  md.total_colors = 64;
  md.color_table_len = 0;
  Machine->machine = &md;
  std::vector<uint32_t> pens(64);
  for (int i = 0; i < 64; i++) pens[i] = static_cast<uint32_t>(i);
  Machine->remapped_colortable = pens.data();
  TestSet ts(8, 8, false, false, 4, 9, 1);
  ts.set.colortable = pens.data() + 16;  // colour_codes_start 16
  Bitmap* a = make_bitmap(8, 8, 16);
  Bitmap* b = make_bitmap(8, 8, 16);
  for (int mode : {0, 2, 4}) {
    zolt_test::fill_storage(a, 0);
    zolt_test::fill_storage(b, 0);
    drawgfx_d16(a, &ts.set, 0, 2, 0, 1, 0, 0, nullptr, mode, mode == 4 ? 0x3u : 0u, nullptr, 0);
    // The table starts 16 entries in and colour 2 adds 2 * 16, so the matching raw colour is 48.
    // Pens run to 48 + 15 = 63, the last entry of the table.
    drawgfx_d16(b, &ts.set, 0, 16 + 2 * 16, 0, 1, 0, 0, nullptr, mode + 1, mode == 4 ? 0x3u : 0u, nullptr, 0);
    EXPECT_TRUE(same_storage(a, b)) << mode;
    // Equal bitmaps could both be empty, so the drawn pixels are counted as well. Zero means
    // skipped, since a drawn pixel is at least 48.
    int drawn = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        if (const uint16_t v = pixel<uint16_t>(a, x, y)) {
          EXPECT_EQ(v & ~15, 48) << x << "," << y;  // colour 2 of a set starting at pen 16
          drawn++;
        }
    EXPECT_GT(drawn, 0);
  }
  free_bitmap(a);
  free_bitmap(b);
}

TEST_F(DrawTest, DirtyAreaIsTheClippedRectangle) {
  MachineDefinition md{};
  md.video_attributes = VIDEO_SUPPORTS_DIRTY;
  Machine->machine = &md;
  TestSet ts(16, 16, false, false, 8, 1, 1);
  Bitmap* dest = make_bitmap(32, 32, 16);
  // The fixture doesn't save this counter, so it is cleared before the first draw and the counts
  // below start from zero.
  video.dirty_requests = {};
  drawgfx_d16(dest, &ts.set, 0, 0, 0, 0, -3, 20, nullptr, PEN_MODE_OPAQUE_RAW, 0, nullptr, 0);
  // The element covers x from -3 to 12 and y from 20 to 35; cut to the 32 x 32 bitmap that leaves
  // 0 to 12 and 20 to 31, both ends included.
  EXPECT_EQ(video.dirty_requests.calls, 1);
  EXPECT_EQ(video.dirty_requests.last.min_x, 0);
  EXPECT_EQ(video.dirty_requests.last.max_x, 12);
  EXPECT_EQ(video.dirty_requests.last.min_y, 20);
  EXPECT_EQ(video.dirty_requests.last.max_y, 31);
  // The element ends at column 15 and the clip begins at 17, so nothing is left to draw and no
  // further request may be made.
  const ClipRect beyond{17, 31, 0, 31};
  drawgfx_d16(dest, &ts.set, 0, 0, 0, 0, 0, 0, &beyond, PEN_MODE_OPAQUE_RAW, 0, nullptr, 0);
  EXPECT_EQ(video.dirty_requests.calls, 1);
  free_bitmap(dest);
}

TEST_F(DrawTest, UnsupportedModesShowTheirMessages) {
  TestSet ts(4, 4, false, false, 8, 1, 1);
  std::vector<uint32_t> pal(256);
  ts.set.colortable = pal.data();
  Bitmap* dest = make_bitmap(8, 8, 16);
  Bitmap* pri = make_bitmap(8, 8, 8);
  zolt_test::fill_storage(dest, kCanary);
  struct Case {
    int mode;
    Bitmap* pri;
    const char* message;
  };
  // Modes 9 and 13 have no element mover. The wording of the message depends on whether a priority
  // bitmap was passed, which is why mode 9 appears twice.
  for (const Case& c : {Case{9, nullptr, "drawgfx pen mode not supported"},
                        Case{13, nullptr, "drawgfx pen mode not supported"},
                        Case{9, pri, "pdrawgfx pen mode not supported"}}) {
    ui_clear_message();
    drawgfx_d16(dest, &ts.set, 0, 0, 0, 0, 1, 1, nullptr, c.mode, 0, c.pri, 0);
    EXPECT_STREQ(ui_last_message(), c.message);
  }
  // A packed set has movers only in modes 0-3 and 6; the others refuse it
  // (a mover reading a byte per pixel would run past its 32 bytes).
  std::vector<uint8_t> packed_data(32, 0x21);
  GfxSet packed{};
  packed.width = 16;
  packed.height = 4;
  packed.total = 1;
  packed.granularity = 16;
  packed.total_colors = 1;
  packed.colortable = pal.data();
  packed.gfxdata = packed_data.data();
  packed.line_modulo = 8;
  packed.char_modulo = 32;
  packed.flags = GFX_PACKED;
  Bitmap* wide = make_bitmap(16, 4, 16);
  Bitmap* wide_pri = make_bitmap(16, 4, 8);
  zolt_test::fill_storage(wide, kCanary);
  for (int mode : {4, 5, 7, 8, 10, 11, 12})
    for (Bitmap* p : {static_cast<Bitmap*>(nullptr), wide_pri}) {
      ui_clear_message();
      drawgfx_d16(wide, &packed, 0, 0, 0, 0, 0, 0, nullptr, mode, 0x0100, p, 0);
      EXPECT_STREQ(ui_last_message(), p ? "pdrawgfx pen mode not supported" : "drawgfx pen mode not supported")
          << "mode " << mode;
    }
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 16; x++) ASSERT_EQ(pixel<uint16_t>(wide, x, y), kCanary16);
  free_bitmap(wide);
  free_bitmap(wide_pri);

  Bitmap* src = make_bitmap(4, 4, 16);
  ui_clear_message();
  // The core function refuses mode 2 here, although copybitmap() accepts it: that outer call
  // translates modes before it reaches the core.
  copybitmap_d16(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0);
  EXPECT_STREQ(ui_last_message(), "copybitmap pen mode not supported");
  ui_clear_message();
  copyrozbitmap(dest, src, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, PEN_MODE_TRANSPARENT_MASK, 0, 0);
  EXPECT_STREQ(ui_last_message(), "copyrozbitmap unsupported trans 04");
  EXPECT_TRUE(zolt_test::margins_hold(dest, kCanary));
  // dest was filled once, before the first refused call, and not refilled since. One look at the
  // end therefore covers the element draws and both bitmap copies.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(pixel<uint16_t>(dest, x, y), kCanary16);
  free_bitmap(src);
  free_bitmap(dest);
  free_bitmap(pri);
}


// Writes only visible pixels, so a canary placed in the margins beforehand survives. The mask
// limits the range of values and so decides how often a given transparent value turns up.
void fill_pattern(Bitmap* bm, uint32_t seed, uint16_t mask) {
  uint32_t s = seed;
  for (int y = 0; y < bm->height; y++)
    for (int x = 0; x < bm->width; x++) {
      s = s * 1103515245u + 12345u;
      pixel<uint16_t>(bm, x, y) = static_cast<uint16_t>((s >> 12) & mask);
    }
}

// Copies margins along with pixels, which same_storage() relies on later. The two bitmaps must
// have the same size and depth.
void copy_storage(Bitmap* to, const Bitmap* from) {
  std::memcpy(zolt_test::bitmap_storage_begin(to), zolt_test::bitmap_storage_begin(from),
              zolt_test::bitmap_storage_bytes(from));
}

// Models the core modes, where 3 is the transparent copy. It does no bounds check on the pen
// table, so Machine->pens must cover each index used; the test that calls it supplies 0x10000
// entries.
void ref_copybitmap(Bitmap* dest, Bitmap* src, int flipx, int flipy, int sx, int sy, const ClipRect* clip, int mode,
                    uint32_t t) {
  for (int y = 0; y < dest->height; y++)
    for (int x = 0; x < dest->width; x++) {
      if (x < sx || x >= sx + src->width || y < sy || y >= sy + src->height) continue;
      if (clip && (x < clip->min_x || x > clip->max_x || y < clip->min_y || y > clip->max_y)) continue;
      const uint16_t s = pixel<uint16_t>(src, flipx ? sx + src->width - 1 - x : x - sx,
                                         flipy ? sy + src->height - 1 - y : y - sy);
      uint16_t& d = pixel<uint16_t>(dest, x, y);
      switch (mode) {
        case 0: d = static_cast<uint16_t>(Machine->pens[s]); break;
        case 1: d = s; break;
        case 3: if (s != t) d = s; break;
        // The source is shifted above the destination bits and ORed in, and the result picks a
        // pen. Mode 10 stores the same combined value without a lookup.
        case 9: d = static_cast<uint16_t>(Machine->pens[d | s << (t & 31)]); break;
        case 10: d = static_cast<uint16_t>(d | s << (t & 31)); break;
      }
    }
}

// Modes 0 and 9 index the pen table, which holds one pen per colour of the
// machine: a pixel (or blend index) beyond it leaves the destination as it is.
TEST_F(DrawTest, CopyBitmapKeepsPenIndicesInsideThePenTable) {
  std::vector<uint32_t> pens(16);
  for (size_t i = 0; i < pens.size(); i++) pens[i] = static_cast<uint32_t>(0x100 + i);
  Machine->pens = pens.data();
  MachineDefinition md{};
  md.total_colors = 16;
  Machine->machine = &md;
  Bitmap* src = make_bitmap(4, 1, 16);
  Bitmap* dest = make_bitmap(4, 1, 16);
  // The values 15 and 16 stand on either side of the limit of 16 pens, and 0xffff is far beyond
  // it.
  const uint16_t source[4] = {3, 15, 16, 0xffff};
  for (int x = 0; x < 4; x++) pixel<uint16_t>(src, x, 0) = source[x];
  for (int x = 0; x < 4; x++) pixel<uint16_t>(dest, x, 0) = 0x0777;
  copybitmap_d16(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0);
  const uint16_t opaque[4] = {0x103, 0x10f, 0x0777, 0x0777};
  for (int x = 0; x < 4; x++) EXPECT_EQ(pixel<uint16_t>(dest, x, 0), opaque[x]) << "mode 0, x " << x;
  // Mode 9, shift 2: index d | s << 2.
  const uint16_t dest9[4] = {1, 2, 0, 3};
  const uint16_t source9[4] = {3, 4, 0x4000, 1};
  for (int x = 0; x < 4; x++) pixel<uint16_t>(dest, x, 0) = dest9[x], pixel<uint16_t>(src, x, 0) = source9[x];
  copybitmap_d16(dest, src, 0, 0, 0, 0, nullptr, 9, 2);
  const uint16_t blended[4] = {0x10d, 2, 0, 0x107};
  for (int x = 0; x < 4; x++) EXPECT_EQ(pixel<uint16_t>(dest, x, 0), blended[x]) << "mode 9, x " << x;
  free_bitmap(src);
  free_bitmap(dest);
}

TEST_F(DrawTest, CopyBitmapModesFlipsAndClips) {
  std::vector<uint32_t> pens(0x10000);
  // No entry equals its own index in the low 16 bits for the small values used here, so mode 0
  // can't pass by copying the source unchanged.
  for (size_t i = 0; i < pens.size(); i++) pens[i] = static_cast<uint32_t>(0x30000 + i * 7 + 3);
  Machine->pens = pens.data();
  MachineDefinition md{};
  md.total_colors = 0x10000;
  Machine->machine = &md;
  Bitmap* src = make_bitmap(11, 7, 16);
  fill_pattern(src, 3, 0x7);  // many 5s for mode 3
  Bitmap* dest = make_bitmap(24, 16, 16);
  Bitmap* ref = make_bitmap(24, 16, 16);
  // The 11 x 7 source crosses the top left corner, lies inside, crosses the bottom right corner,
  // and starts to the right of the 24-wide destination.
  const int positions[][2] = {{-3, -2}, {4, 5}, {18, 12}, {30, 0}};
  const ClipRect clips[] = {{2, 15, 3, 13}, {-5, 50, -5, 50}};
  struct Case {
    int mode;
    uint32_t t;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 5}, Case{9, 4}, Case{10, 4}})
    for (int flips = 0; flips < 4; flips++)
      for (const auto& pos : positions)
        for (int k = 0; k < 3; k++) {
          const ClipRect* clip = k ? &clips[k - 1] : nullptr;
          zolt_test::fill_storage(dest, kCanary);
          fill_pattern(dest, 9, 0x0fff);
          copy_storage(ref, dest);
          copybitmap_d16(dest, src, flips & 1, flips >> 1, pos[0], pos[1], clip, c.mode, c.t);
          ref_copybitmap(ref, src, flips & 1, flips >> 1, pos[0], pos[1], clip, c.mode, c.t);
          ASSERT_TRUE(same_storage(dest, ref)) << c.mode << " flips " << flips << " at " << pos[0] << "," << pos[1]
                                               << " clip " << k;
        }
  // Mode 10, shift 4, by hand.
  pixel<uint16_t>(dest, 0, 0) = 0x0003;
  pixel<uint16_t>(src, 0, 0) = 0x0021;
  copybitmap_d16(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_BLEND_RAW, 4);
  // 0x0003 | 0x0021 << 4 is 0x0213.
  EXPECT_EQ(pixel<uint16_t>(dest, 0, 0), 0x0213);
  free_bitmap(src);
  free_bitmap(dest);
  free_bitmap(ref);
}

// The rotate and zoom copy in bitmap coordinates (no orientation): pixel
// (x, y) of the area reads the source at start + dx * inc_x + dy * inc_y.
void ref_copyroz(Bitmap* dest, Bitmap* src, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
                 int incyy, bool wrap, const ClipRect* clip, uint32_t t, Bitmap* pri, uint8_t priority) {
  const int x0 = clip ? std::max(clip->min_x, 0) : 0, x1 = clip ? std::min(clip->max_x, dest->width - 1) : dest->width - 1;
  const int y0 = clip ? std::max(clip->min_y, 0) : 0, y1 = clip ? std::min(clip->max_y, dest->height - 1) : dest->height - 1;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      uint32_t cx = startx + static_cast<uint32_t>(x) * incxx + static_cast<uint32_t>(y) * incyx;
      uint32_t cy = starty + static_cast<uint32_t>(x) * incxy + static_cast<uint32_t>(y) * incyy;
      if (wrap) {
        // Masking gives the remainder only for power-of-two sizes, so a wrapped source must have
        // such a width and height.
        cx = ((cx >> 16) & (src->width - 1)) << 16;
        // A coordinate left of or above the source has wrapped to a huge unsigned value, so the
        // single comparison in the other branch rejects both sides.
        cy = ((cy >> 16) & (src->height - 1)) << 16;
      } else if (cx >= static_cast<uint32_t>(src->width) << 16 || cy >= static_cast<uint32_t>(src->height) << 16) {
        continue;
      }
      const uint16_t v = pixel<uint16_t>(src, cx >> 16, cy >> 16);
      if (v == t) continue;
      pixel<uint16_t>(dest, x, y) = v;
      // Priority bits are added to the byte, not stored over it, and only where a pixel was really
      // written. A priority of 0 leaves the layer alone.
      if (pri && priority) pixel<uint8_t>(pri, x, y) |= priority;
    }
}

TEST_F(DrawTest, CopyRozOneToOneAndItsEdges) {
  Bitmap* src = make_bitmap(8, 6, 16);
  fill_pattern(src, 5, 0x7fff);
  Bitmap* dest = make_bitmap(12, 10, 16);
  struct Case {
    int startx;
    int expect_first_col;  // first destination column drawn, or -1 for none
  };
  // Starting at -5 puts source column 0 at destination column 5. Starting at 8 is already past the
  // 8-wide source, so nothing is drawn, and starting at 3 draws only destination columns 0 to 4.
  for (const Case c : {Case{0, 0}, Case{-5, 5}, Case{8, -1}, Case{3, 0}}) {
    zolt_test::fill_storage(dest, kCanary);
    // A transparent value of 0xffffffff can't equal a 16-bit pixel, so mode 2 copies the full
    // source here.
    copyrozbitmap_d16(dest, src, static_cast<uint32_t>(c.startx) << 16, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, 2,
                      0xffffffffu, 0);
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 12; x++) {
        const int col = x + c.startx;
        const bool drawn = c.expect_first_col >= 0 && y < 6 && col >= 0 && col < 8;
        ASSERT_EQ(pixel<uint16_t>(dest, x, y), drawn ? pixel<uint16_t>(src, col, y) : kCanary16)
            << c.startx << " " << x << "," << y;
      }
    if (c.expect_first_col > 0) {
      EXPECT_EQ(pixel<uint16_t>(dest, c.expect_first_col - 1, 0), kCanary16);
    }
    EXPECT_TRUE(zolt_test::margins_hold(dest, kCanary));
  }
  free_bitmap(src);
  free_bitmap(dest);
}

TEST_F(DrawTest, CopyRozMatchesTheModelWithZoomRotationWrapAndPriority) {
  Bitmap* small = make_bitmap(16, 8, 16);
  fill_pattern(small, 11, 0x0f);  // pen 3 is transparent below
  Bitmap* big = make_bitmap(256, 256, 16);
  fill_pattern(big, 12, 0x1f);
  Bitmap* dest = make_bitmap(40, 30, 16);
  Bitmap* ref = make_bitmap(40, 30, 16);
  Bitmap* pri = make_bitmap(40, 30, 8);
  Bitmap* pri_ref = make_bitmap(40, 30, 8);
  // The copy finds the priority bitmap through this global, while the model is given its own copy.
  // The fixture restores the pointer afterwards.
  priority_layer = pri;
  struct Case {
    Bitmap* src;
    int32_t startx, starty;
    int incxx, incxy, incyx, incyy;
    int wrap;
    uint8_t priority;
  };
  // Both wrapped sources, 16 x 8 and 256 x 256, have power-of-two sides as the masks require.
  // Steps below 0x10000 magnify, larger ones shrink, and a negative one mirrors: the third case
  // moves left by 0x9000 per pixel and leaves the source after four.
  const Case cases[] = {
      {small, 0, 0, 0x10000, 0, 0, 0x10000, 0, 0x10},         // one to one
      {small, -0x38000, 0x4000, 0x8000, 0, 0, 0xc000, 0, 0},  // zoom, row-wise
      {small, 0x20000, -0x10000, -0x9000, 0, 0, 0x6000, 0, 0x01},
      {small, 0x40000, 0x10000, 0xe000, 0x3000, -0x2800, 0xd000, 0, 0x04},  // rotation
      {big, 0x0a0000, 0x030000, 0x10000, 0, 0, 0x10000, 1, 0x08},           // wrap, one to one
      {big, -0x500000, 0x7f0000, 0x2c000, 0x9000, -0x7000, 0x30000, 1, 0},  // wrap, rotated
      {small, 0, 0, 0x10000, 0, 0, 0x10000, 1, 0},
  };
  const ClipRect clips[] = {{3, 31, 2, 25}, {-4, 60, -3, 44}};
  for (const Case& c : cases)
    for (int k = 0; k < 3; k++) {
      const ClipRect* clip = k ? &clips[k - 1] : nullptr;
      zolt_test::fill_storage(dest, kCanary);
      zolt_test::fill_storage(pri, 0x5a);
      // Small starting values in the low two bits show whether priority is ORed in: priority 0x04
      // over 3 must give 7.
      for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) pixel<uint8_t>(pri, x, y) = static_cast<uint8_t>(x & 3);
      copy_storage(ref, dest);
      copy_storage(pri_ref, pri);
      copyrozbitmap_d16(dest, c.src, static_cast<uint32_t>(c.startx), static_cast<uint32_t>(c.starty), c.incxx,
                        c.incxy, c.incyx, c.incyy, c.wrap, clip, 2, 3, c.priority);
      // The clip moves the start to its corner; the model works from (0, 0).
      ref_copyroz(ref, c.src, static_cast<uint32_t>(c.startx), static_cast<uint32_t>(c.starty), c.incxx, c.incxy,
                  c.incyx, c.incyy, c.wrap, clip, 3, pri_ref, c.priority);
      ASSERT_TRUE(same_storage(dest, ref)) << (&c - cases) << " clip " << k;
      ASSERT_TRUE(same_storage(pri, pri_ref)) << (&c - cases) << " clip " << k;
    }
  // Wrap on a 256x256 source repeats it in both directions.
  zolt_test::fill_storage(dest, kCanary);
  Bitmap* wide = make_bitmap(600, 300, 16);
  // The destination is larger than the source both ways, so the picture has to repeat. Column 246
  // reads (246 + 10) & 255 = 0, the first seam.
  copyrozbitmap_d16(wide, big, 10u << 16, 3u << 16, 0x10000, 0, 0, 0x10000, 1, nullptr, 2, 0xffffffffu, 0);
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 600; x += 5)
      ASSERT_EQ(pixel<uint16_t>(wide, x, y), pixel<uint16_t>(big, (x + 10) & 255, (y + 3) & 255)) << x << "," << y;
  free_bitmap(wide);
  free_bitmap(small);
  free_bitmap(big);
  free_bitmap(dest);
  free_bitmap(ref);
  free_bitmap(pri);
  free_bitmap(pri_ref);
}

TEST_F(DrawTest, CopyRozUnderFlipXCopiesAMirroredScreenOneToOne) {
  Machine->orientation = ORIENTATION_FLIP_X;
  Bitmap* src = make_bitmap(16, 8, 16);
  fill_pattern(src, 21, 0x7fff);
  Bitmap* dest = make_bitmap(16, 8, 16);
  zolt_test::fill_storage(dest, kCanary);
  // Source and destination are both stored mirrored, so a one-to-one copy must come out pixel for
  // pixel equal in bitmap coordinates.
  copyrozbitmap(dest, src, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, PEN_MODE_OPAQUE, 0, 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++) ASSERT_EQ(pixel<uint16_t>(dest, x, y), pixel<uint16_t>(src, x, y)) << x << "," << y;
  // Game column 2 onward, clipped: bitmap columns 13 down to 0 read source columns 13 down to 0.
  zolt_test::fill_storage(dest, kCanary);
  // The clip is given in game coordinates. Under the flip, game column 2 is bitmap column 15 - 2 =
  // 13, so bitmap columns 14 and 15 must keep the canary.
  const ClipRect clip{2, 15, 0, 7};
  copyrozbitmap(dest, src, 0, 0, 0x10000, 0, 0, 0x10000, 0, &clip, PEN_MODE_OPAQUE, 0, 0);
  for (int x = 0; x < 16; x++) EXPECT_EQ(pixel<uint16_t>(dest, x, 3), x <= 13 ? pixel<uint16_t>(src, x, 3) : kCanary16) << x;
  EXPECT_TRUE(zolt_test::margins_hold(dest, kCanary));
  free_bitmap(src);
  free_bitmap(dest);
}

// Where game pixel (gx, gy) lies in a bitmap of the given orientation.
void to_bitmap(int orientation, int bw, int bh, int gx, int gy, int* x, int* y) {
  *x = gx, *y = gy;
  if (orientation & ORIENTATION_SWAP_XY) std::swap(*x, *y);
  if (orientation & ORIENTATION_FLIP_X) *x = bw - 1 - *x;
  if (orientation & ORIENTATION_FLIP_Y) *y = bh - 1 - *y;
}

TEST_F(DrawTest, DrawingCallsApplyTheOrientation) {
  // A 12x8 four-plane layout (packed nibbles), decoded per orientation.
  GfxDecodeLayout l{};
  l.width = 12;
  l.height = 8;
  l.total = 3;
  l.planes = 4;
  // Offsets are in bits: four per pixel, 12 * 4 = 48 per row, and 48 * 8 per element, which makes
  // 48 bytes for each of the three elements.
  for (int i = 0; i < 4; i++) l.plane_offset[i] = i;
  for (int i = 0; i < 12; i++) l.x_offset[i] = 4u * i;
  for (int i = 0; i < 8; i++) l.y_offset[i] = 48u * i;
  l.char_increment = 48 * 8;
  std::vector<uint8_t> rom(3 * 48);
  for (size_t i = 0; i < rom.size(); i++) rom[i] = static_cast<uint8_t>(i * 29 + 7);
  std::vector<uint32_t> pal(64);
  for (int i = 0; i < 64; i++) pal[i] = 0x200u + i;
  const int gw = 30, gh = 20;
  const ClipRect clip{1, 25, 2, 17};
  Bitmap* game = nullptr;
  for (int orientation : {0, int{ORIENTATION_FLIP_X}, int{ORIENTATION_FLIP_Y}, int{ROT180}, int{ORIENTATION_SWAP_XY},
                          int{ROT90}, int{ROT270}}) {
    Machine->orientation = orientation;
    // The set is rebuilt after the orientation has changed, because decoding depends on it.
    // Reusing one set would draw elements laid out for another orientation.
    GfxSet* set = gfxset_create(rom.data(), rom.size(), &l);
    ASSERT_NE(set, nullptr);
    set->colortable = pal.data();
    set->total_colors = 4;
    const bool swap = orientation & ORIENTATION_SWAP_XY;
    Bitmap* bm = make_bitmap(swap ? gh : gw, swap ? gw : gh, 16);
    // Code and colour wrap modulo the set's counts.
    drawgfx(bm, set, 3 + 1, 4 + 2, 0, 0, -2, 3, &clip, PEN_MODE_TRANSPARENT_PEN, 0);
    drawgfx(bm, set, 2, 1, 1, 0, 14, -1, &clip, PEN_MODE_OPAQUE, 0);
    drawgfx(bm, set, 0, 3, 1, 1, 20, 15, &clip, PEN_MODE_TRANSPARENT_PEN, 5);
    EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
    // Orientation 0 comes first in the list, and its bitmap is kept as the reference for the
    // others. Moving it from the first place would break the comparison, which reads the reference
    // in game coordinates.
    if (!game) {
      game = bm;
    } else {
      for (int gy = 0; gy < gh; gy++)
        for (int gx = 0; gx < gw; gx++) {
          int x, y;
          to_bitmap(orientation, bm->width, bm->height, gx, gy, &x, &y);
          ASSERT_EQ(pixel<uint16_t>(bm, x, y), pixel<uint16_t>(game, gx, gy)) << orientation << " " << gx << "," << gy;
        }
      free_bitmap(bm);
    }
    gfxset_free(set);
  }
  ASSERT_NE(game, nullptr);
  // Shows that the reference isn't blank: the first draw covers this point, and the colour table
  // holds no zero.
  EXPECT_NE(pixel<uint16_t>(game, 5, 5), 0);
  free_bitmap(game);
}

TEST_F(DrawTest, CopyBitmapMapsModesAndOrientation) {
  std::vector<uint32_t> pens(256);
  // The table flips bit 6, so a value that went through it differs visibly from one that didn't.
  for (int i = 0; i < 256; i++) pens[i] = static_cast<uint32_t>(i ^ 0x40);
  Machine->pens = pens.data();
  Bitmap* src = make_bitmap(6, 4, 16);
  fill_pattern(src, 2, 0x47);
  // Makes sure that at least one source pixel matches the translated transparent value of the mode
  // 6 case.
  pixel<uint16_t>(src, 1, 1) = 0x45;
  struct Case {
    int mode;
    uint32_t t, core_t;
  };
  const int gw = 14, gh = 9;
  for (int orientation : {0, int{ORIENTATION_FLIP_X}, int{ROT90}}) {
    Machine->orientation = orientation;
    const bool swap = orientation & ORIENTATION_SWAP_XY;
    // core_t is what the transparent value becomes. Mode 6 sends it through the pen table, 5 ^
    // 0x40 = 0x45, so pixels of value 5 must still be drawn. Mode 0 copies values as they are,
    // without the table.
    for (const Case c : {Case{0, 0, 0}, Case{2, 3, 3}, Case{6, 5, 0x45}}) {
      // The source lies in the screen's orientation: build it from game pixels.
      Bitmap* s = make_bitmap(swap ? 4 : 6, swap ? 6 : 4, 16);
      for (int gy = 0; gy < 4; gy++)
        for (int gx = 0; gx < 6; gx++) {
          int x, y;
          to_bitmap(orientation, s->width, s->height, gx, gy, &x, &y);
          pixel<uint16_t>(s, x, y) = pixel<uint16_t>(src, gx, gy);
        }
      Bitmap* bm = make_bitmap(swap ? gh : gw, swap ? gw : gh, 16);
      zolt_test::fill_storage(bm, kCanary);
      const ClipRect clip{0, 11, 1, 8};
      copybitmap(bm, s, 0, 0, 7, 2, &clip, c.mode, c.t);
      for (int gy = 0; gy < gh; gy++)
        for (int gx = 0; gx < gw; gx++) {
          int x, y;
          to_bitmap(orientation, bm->width, bm->height, gx, gy, &x, &y);
          uint16_t expect = kCanary16;
          // The source covers game columns 7 to 12, and the clip cuts off column 12. The lower
          // clip limit in y has no effect, since the source starts at row 2.
          if (gx >= 7 && gx < 13 && gx <= 11 && gy >= 2 && gy < 6) {
            const uint16_t v = pixel<uint16_t>(src, gx - 7, gy - 2);
            if (c.mode == 0 || v != c.core_t) expect = v;
          }
          ASSERT_EQ(pixel<uint16_t>(bm, x, y), expect) << orientation << " mode " << c.mode << " " << gx << "," << gy;
        }
      EXPECT_TRUE(zolt_test::margins_hold(bm, kCanary));
      free_bitmap(bm);
      free_bitmap(s);
    }
  }
  free_bitmap(src);
}

TEST_F(DrawTest, DrawgfxChecksItsSetAndFallsBackWithoutAlpha) {
  Bitmap* dest = make_bitmap(8, 1, 16);
  ui_clear_message();
  drawgfx(dest, nullptr, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0);
  EXPECT_STREQ(ui_last_message(), "drawgfx() gfx == 0");
  TestSet ts(4, 1, false, false, 8, 1, 1);
  const uint8_t pens[4] = {0, 5, 1, 7};
  for (int k = 0; k < 4; k++) ts.set_pen(0, 0, k, pens[k]);
  ts.set.total_colors = 1;
  ui_clear_message();
  drawgfx(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0);
  EXPECT_STREQ(ui_last_message(), "drawgfx() gfx->colortable == 0");
  ui_clear_message();
  // The raw colour isn't reduced by the set's single colour either: pen 7 arrives as 0x100 + 7.
  drawgfx(dest, &ts.set, 0, 0x100, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE_RAW, 0);  // raw modes need no table
  EXPECT_STREQ(ui_last_message(), "");
  EXPECT_EQ(pixel<uint16_t>(dest, 3, 0), 0x107);

  std::vector<uint32_t> pal(256);
  for (int i = 0; i < 256; i++) pal[i] = 0x300u + i;
  ts.set.colortable = pal.data();
  alpha_enabled = 0;
  {
    // Mode 11 falls back by the frame's parity: a mask of both pens on odd
    // frames, the transparent pen alone on even ones.
    const bool odd = cpu_frame_number() & 1;
    for (int x = 0; x < 8; x++) pixel<uint16_t>(dest, x, 0) = 0x42;
    drawgfx(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_ALPHA_ONE_PEN, 0x0500);
    EXPECT_EQ(pixel<uint16_t>(dest, 0, 0), 0x42);
    EXPECT_EQ(pixel<uint16_t>(dest, 1, 0), odd ? 0x42 : 0x305);
    EXPECT_EQ(pixel<uint16_t>(dest, 2, 0), 0x301);
    for (int x = 0; x < 8; x++) pixel<uint16_t>(dest, x, 0) = 0x42;
    drawgfx(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_ALPHA, 0x0501);
    EXPECT_EQ(pixel<uint16_t>(dest, 0, 0), 0x300);  // the low byte, 1, is transparent
    EXPECT_EQ(pixel<uint16_t>(dest, 2, 0), 0x42);
  }

  // pdrawgfx draws against the priority layer with bit 31 added.
  Bitmap* pri = make_bitmap(8, 1, 8);
  priority_layer = pri;
  // Byte 1 at level 31 can be blocked only by the added bit 31, byte 2 by the mask 0x4 passed in.
  // The blocked pixels keep 0x42, but their bytes become 0x1f like the others.
  pixel<uint8_t>(pri, 1, 0) = 0x1f;
  pixel<uint8_t>(pri, 2, 0) = 0x02;
  for (int x = 0; x < 8; x++) pixel<uint16_t>(dest, x, 0) = 0x42;
  pdrawgfx(dest, &ts.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0, 0x4);
  const uint16_t expect[4] = {0x300, 0x42, 0x42, 0x307};
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(pixel<uint16_t>(dest, x, 0), expect[x]) << x;
    EXPECT_EQ(pixel<uint8_t>(pri, x, 0), 0x1f) << x;
  }
  free_bitmap(pri);
  free_bitmap(dest);
}


TEST_F(DrawTest, ScanlinesFollowTheOrientationOnEveryDepth) {
  // The value 7 is the transparent one and appears twice, so gaps inside a run are checked as well
  // as its start and end.
  const uint16_t line[5] = {0x101, 7, 0x2345, 7, 0x0f0f};
  std::vector<uint32_t> pens(0x10000);
  // Bits above the low 16 are set, so a 32-bit bitmap shows whether the full pen was stored, while
  // an 8-bit one keeps only the low byte.
  for (size_t i = 0; i < pens.size(); i++) pens[i] = static_cast<uint32_t>(0x120000 + i);
  struct Case {
    int orientation;
    int x, y, dx, dy;  // where pixel 0 lands in a 10x6 bitmap and the step
  };
  // Game (2, 1) on a 10x6 game screen; swapped bitmaps are 6x10.
  const Case cases[] = {{0, 2, 1, 1, 0},
                        {ORIENTATION_FLIP_X, 7, 1, -1, 0},
                        {ORIENTATION_FLIP_Y, 2, 4, 1, 0},
                        {ORIENTATION_SWAP_XY, 1, 2, 0, 1},
                        {ROT90, 4, 2, 0, 1},
                        {ROT270, 1, 7, 0, -1}};
  for (const Case& c : cases)
    for (int depth : {8, 16, 32}) {
      Machine->orientation = c.orientation;
      const bool swap = c.orientation & ORIENTATION_SWAP_XY;
      Bitmap* bm = make_bitmap(swap ? 6 : 10, swap ? 10 : 6, depth);
      zolt_test::fill_storage(bm, 0);
      // At depth 16 no table is passed and the line values are stored as they are; the other
      // depths go through the pens.
      scanline_draw_16(bm, 2, 1, 5, line, depth == 16 ? nullptr : pens.data(), 7);
      uint16_t back[5];
      scanline_extract_16(bm, 2, 1, 5, back);
      for (int i = 0; i < 5; i++) {
        const int x = c.x + i * c.dx, y = c.y + i * c.dy;
        uint32_t got = depth == 8 ? pixel<uint8_t>(bm, x, y) : depth == 16 ? pixel<uint16_t>(bm, x, y) : pixel<uint32_t>(bm, x, y);
        const uint32_t want = line[i] == 7 ? 0 : depth == 16 ? line[i] : depth == 8 ? (pens[line[i]] & 0xff) : pens[line[i]];
        EXPECT_EQ(got, want) << c.orientation << " depth " << depth << " pixel " << i;
        // Reading back returns the stored pixel cut to 16 bits, not the original line value, and
        // gives 0 where the transparent value was skipped.
        EXPECT_EQ(back[i], static_cast<uint16_t>(want)) << c.orientation << " depth " << depth << " pixel " << i;
      }
      EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
      free_bitmap(bm);
    }
  // The priority form: its own orientation XOR the machine's; priority written where drawn.
  Machine->orientation = ORIENTATION_FLIP_X;
  Bitmap* bm = make_bitmap(10, 6, 16);
  Bitmap* pri = make_bitmap(10, 6, 8);
  priority_layer = pri;
  // The two flips cancel, so the run goes to the right from column 8. Column 8 gets 0x101, column
  // 9 meets the transparent 7 and stays 0 with no priority, and the other three pixels fall
  // outside the 10-wide bitmap.
  scanline_draw_priority_16(bm, 8, 0, 5, line, nullptr, 7, ORIENTATION_FLIP_X, 0x11);  // runs past the edge
  const uint16_t expect[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0x101, 0};
  for (int x = 0; x < 10; x++) {
    EXPECT_EQ(pixel<uint16_t>(bm, x, 0), expect[x]) << x;
    EXPECT_EQ(pixel<uint8_t>(pri, x, 0), expect[x] ? 0x11 : 0) << x;
  }
  EXPECT_TRUE(zolt_test::margins_hold(bm, 0));
  free_bitmap(bm);
  free_bitmap(pri);
}

TEST_F(DrawTest, CopyRozGivesTheSameGamePictureInEveryOrientation) {
  // The source sides are powers of two, also after swapping, because one case wraps.
  const int sw = 32, sh = 16, gw = 28, gh = 20;
  Bitmap* game_src = make_bitmap(sw, sh, 16);
  // Values stay below 0x400, so a copied pixel can't be mistaken for the canary when the drawn
  // ones are counted.
  fill_pattern(game_src, 31, 0x3ff);
  struct Case {
    int32_t startx, starty;
    int incxx, incxy, incyx, incyy;
    int wrap;
    bool clipped;
  };
  // Plain shift, rotation, wrapped rotation and a mirror-free zoom, with starts and steps given in
  // game coordinates. Only the first two use the clip, so the unclipped start is turned through
  // the orientations too.
  const Case cases[] = {
      {0x18000, 0x8000, 0x10000, 0, 0, 0x10000, 0, true},
      {0x30000, -0x20000, 0xd000, 0x4000, -0x3800, 0xc000, 0, true},
      {0x50000, 0x70000, 0x12000, -0x5000, 0x6000, 0xf000, 1, false},
      {-0x20000, 0x10000, 0xc000, 0, 0, 0x14000, 0, false},
  };
  const ClipRect clip{3, 24, 2, 16};
  for (const Case& c : cases) {
    Bitmap* game = nullptr;
    for (int orientation : {0, int{ORIENTATION_FLIP_X}, int{ORIENTATION_FLIP_Y}, int{ROT180},
                            int{ORIENTATION_SWAP_XY}, int{ROT90}, int{ROT270}}) {
      Machine->orientation = orientation;
      const bool swap = orientation & ORIENTATION_SWAP_XY;
      // The source is rearranged to match the orientation, just as a game bitmap would be stored;
      // the copy then has to transform its start and steps to fit.
      Bitmap* src = make_bitmap(swap ? sh : sw, swap ? sw : sh, 16);
      for (int gy = 0; gy < sh; gy++)
        for (int gx = 0; gx < sw; gx++) {
          int x, y;
          to_bitmap(orientation, src->width, src->height, gx, gy, &x, &y);
          pixel<uint16_t>(src, x, y) = pixel<uint16_t>(game_src, gx, gy);
        }
      Bitmap* dest = make_bitmap(swap ? gh : gw, swap ? gw : gh, 16);
      zolt_test::fill_storage(dest, kCanary);
      copyrozbitmap(dest, src, static_cast<uint32_t>(c.startx), static_cast<uint32_t>(c.starty), c.incxx, c.incxy,
                    c.incyx, c.incyy, c.wrap, c.clipped ? &clip : nullptr, PEN_MODE_TRANSPARENT_PEN, 5, 0);
      EXPECT_TRUE(zolt_test::margins_hold(dest, kCanary));
      free_bitmap(src);
      // The first pass, at orientation 0, supplies the reference picture and keeps its bitmap
      // alive until the case ends. Later passes free theirs after comparing.
      if (!game) {
        game = dest;
        int drawn = 0;
        for (int gy = 0; gy < gh; gy++)
          for (int gx = 0; gx < gw; gx++) drawn += pixel<uint16_t>(game, gx, gy) != kCanary16;
        // Without this count, a copy that drew nothing in any orientation would pass, as blank
        // pictures are equal.
        EXPECT_GT(drawn, 100) << (&c - cases);
        continue;
      }
      for (int gy = 0; gy < gh; gy++)
        for (int gx = 0; gx < gw; gx++) {
          int x, y;
          to_bitmap(orientation, dest->width, dest->height, gx, gy, &x, &y);
          ASSERT_EQ(pixel<uint16_t>(dest, x, y), pixel<uint16_t>(game, gx, gy))
              << (&c - cases) << " orientation " << orientation << " at " << gx << "," << gy;
        }
      free_bitmap(dest);
    }
    free_bitmap(game);
  }
  free_bitmap(game_src);
}
}  // namespace
