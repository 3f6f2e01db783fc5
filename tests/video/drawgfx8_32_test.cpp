/*
 * Draws elements through the 8-bit and 32-bit cores and checks the pixels and priority bytes they
 * leave. The broad tests fill a destination and a priority bitmap, copy both, let core draw on one
 * pair and a slow per-pixel model on the other, and compare the whole storage, so that stray
 * writes show as well. The function model states the rules for modes 0 to 3 and wide_model those
 * for modes 4 to 12; the smaller tests compare with values worked out by hand. The cores depend on
 * global state such as Machine, the shadow table, the pen table, the alpha rows and the priority
 * write value. The fixtures therefore save that state before a test changes it and put it back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "msdos/video.h"
#include "support/bitmap_helper.h"
#include "support/element_set.h"
#include "support/log_capture.h"
#include "ui/ui.h"
#include "video/blockmove.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;
using zolt_test::pixel;

namespace {

// Fill byte for pixels that a draw must leave alone. Four of them read as 0xa5a5a5a5 in a 32-bit
// bitmap, which is why the tests compare with that constant at depth 32.
constexpr uint8_t kCanary = 0xa5;

using Element = zolt_test::ElementSet;

// The arguments of one draw. The defaults describe an unflipped mode 0 draw at the origin with no
// clip and no priority bitmap. Tests name just the fields they change with designated
// initialisers, which must follow the declaration order, so moving a field here breaks those
// calls.
struct Draw {
  int code = 0;
  uint32_t color = 0;
  int flipx = 0, flipy = 0, sx = 0, sy = 0;
  const ClipRect* clip = nullptr;
  int mode = 0;
  // Its meaning depends on the mode: a pen compared as an int in modes 2, 3, 7, 8, 10 and 12, a
  // bit set indexed by pen & 31 in modes 4 and 5, a driver colour-table entry in mode 6. Mode 11
  // packs two pens: 0x0705 makes pen 5 transparent and blends pen 7.
  uint32_t trans = 0;
  // Null turns off the priority test, the shadow mark on drawn pixels and the write-back together.
  Bitmap* pri = nullptr;
  // Bit n refuses a pixel whose priority byte has n in its low five bits. The value 0x80000020
  // refuses bytes such as 0x05, 0x45 and 0x85 (bit 5) and 0x1f and 0xff (bit 31).
  uint32_t mask = 0;
};

// Calls the core for the destination's depth directly, so the priority bitmap and mask are the
// ones in d, not the priority_layer that pdrawgfx uses. A depth other than 8 goes to the 32-bit
// core.
void core(Bitmap* dest, const Element& el, const Draw& d) {
  (dest->depth == 8 ? drawgfx_d8 : drawgfx_d32)(dest, &el.set, d.code, d.color, d.flipx, d.flipy, d.sx, d.sy, d.clip,
                                                d.mode, d.trans, d.pri, d.mask);
}

// The rules pixel by pixel, for pen modes 0 to 3: which element pixel each
// destination pixel shows, the transparent pen compared as an int, the
// priority test, the shadow mark and the write-back, and what each depth
// keeps of the value.
template <typename Pixel>
void model(Bitmap* dest, const Element& el, const Draw& d) {
  const GfxSet& g = el.set;
  // Both ends are inclusive. An 8-pixel row at sx -3 gives x0 = 0 and x1 = min(4, width - 1), so
  // five columns remain.
  int x0 = std::max(d.sx, 0), x1 = std::min(d.sx + g.width - 1, dest->width - 1);
  int y0 = std::max(d.sy, 0), y1 = std::min(d.sy + g.height - 1, dest->height - 1);
  // The clip can narrow the rectangle but not widen it, because it is intersected with the
  // bitmap's own bounds. A clip larger than the bitmap therefore changes nothing.
  if (d.clip) {
    x0 = std::max(x0, d.clip->min_x), x1 = std::min(x1, d.clip->max_x);
    y0 = std::max(y0, d.clip->min_y), y1 = std::min(y1, d.clip->max_y);
  }
  // Raw modes add the pen to the colour; the others use the colour to choose a block of the colour
  // table.
  const bool raw = d.mode == 1 || d.mode == 3;
  // When clipping leaves nothing, a start lies beyond its end and no pixel is visited.
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      // Counts from the unclipped position, so cutting the left side skips element columns. With
      // width 8 and sx -3, destination column 0 shows element column 3, or column 4 when flipped.
      const int c = d.flipx ? g.width - 1 - (x - d.sx) : x - d.sx;
      const int r = d.flipy ? g.height - 1 - (y - d.sy) : y - d.sy;
      const unsigned pen = el.pen(d.code, c, r);
      // As ints, 0xffffffff is -1 and 256 stays 256, so neither equals a pen held in a byte. A
      // transparent pixel leaves its priority byte untouched as well.
      if ((d.mode == 2 || d.mode == 3) && static_cast<int>(pen) == static_cast<int>(d.trans)) continue;
      uint32_t value = raw ? d.color + pen : g.colortable[d.color * g.granularity + pen];
      if (d.pri) {
        uint8_t& p = pixel<uint8_t>(d.pri, x, y);
        // A refused pixel still reaches the write-back below, so a later draw sees it as claimed.
        if (!((d.mask >> (p & 31)) & 1)) {
          // The lookup uses the full 32-bit value and comes before the narrowing to Pixel.
          // Swapping the two would read another entry at depth 8, for example 0x10 in place of
          // 0x110.
          if ((p & 0x80) && palette_shadow_lookup && value < PALETTE_SHADOW_ENTRIES) value = palette_shadow_lookup[value];
          pixel<Pixel>(dest, x, y) = static_cast<Pixel>(value);
        }
        // Clears the shadow mark and merges the write value into the remaining bits, which are not
        // replaced. With a write value of 31, 0x45 becomes 0x5f and 0x83 becomes 0x1f.
        p = static_cast<uint8_t>((p & 0x7f) | (priority_write_value & 0xff));
      } else {
        pixel<Pixel>(dest, x, y) = static_cast<Pixel>(value);
      }
    }
}

void model(Bitmap* dest, const Element& el, const Draw& d) {
  if (dest->depth == 8)
    model<uint8_t>(dest, el, d);
  else
    model<uint32_t>(dest, el, d);
}

// The length comes from a alone, so both bitmaps must have the same size and depth.
bool same_storage(const Bitmap* a, const Bitmap* b) {
  return std::memcmp(zolt_test::bitmap_storage_begin(a), zolt_test::bitmap_storage_begin(b),
                     zolt_test::bitmap_storage_bytes(a)) == 0;
}

// The length comes from the source, so the target needs storage at least as large. It is used on
// pairs made with the same dimensions.
void copy_storage(Bitmap* to, const Bitmap* from) {
  std::memcpy(zolt_test::bitmap_storage_begin(to), zolt_test::bitmap_storage_begin(from),
              zolt_test::bitmap_storage_bytes(from));
}

// Widens an 8-bit pixel, so that one expectation can serve both depths.
uint32_t read(Bitmap* bm, int x, int y) {
  return bm->depth == 8 ? pixel<uint8_t>(bm, x, y) : pixel<uint32_t>(bm, x, y);
}

// Saves and restores the shared drawing state the tests change. The shadow
// table swaps the two bytes of a value, so that a shadowed pixel is easy to
// tell and its low byte depends on the value's high byte.
class Draw832Test : public ::testing::Test {
 protected:
  // These initialisers run when the fixture is constructed, before SetUp, so they hold the state
  // from before the test. The machine state is copied by value, which lets TearDown undo changes
  // to its fields in one assignment.
  MachineState saved_machine = *Machine;
  uint16_t* saved_shadow = palette_shadow_lookup;
  int saved_write = priority_write_value;
  Bitmap* saved_layer = priority_layer;
  // The global palette_shadow_lookup points into this vector during a test, so TearDown has to put
  // the old pointer back before the fixture is destroyed.
  std::vector<uint16_t> shadow = std::vector<uint16_t>(PALETTE_SHADOW_ENTRIES);
  // Four blocks of 256 entries, enough for colours 0 to 3 at a granularity of 256. Tests may
  // overwrite entries freely, since the table is rebuilt for the next test.
  std::vector<uint32_t> pal = std::vector<uint32_t>(4 * 256);

  void SetUp() override {
    // The cast drops the bits above 15: 0x0121 gives 0x12101 before the cast and 0x2101 after it.
    // Stored at depth 8 that is 0x01, while the unshadowed value would be 0x21.
    for (uint32_t v = 0; v < PALETTE_SHADOW_ENTRIES; v++) shadow[v] = static_cast<uint16_t>(v >> 8 | v << 8);
    palette_shadow_lookup = shadow.data();
    // Pens of every width: odd entries fit the shadow table, even ones have
    // bits above 15 (and so no shadow entry).
    for (size_t i = 0; i < pal.size(); i++)
      pal[i] = (i & 1) ? static_cast<uint32_t>(0x100 + i * 5) : static_cast<uint32_t>(0xab000000u + i * 0x10203);
    Machine->orientation = 0;
    // Tests that need a machine definition install their own. Some of these are locals, so Machine
    // must not keep pointing at them after the test; the restore in TearDown sees to that.
    Machine->machine = nullptr;
    zolt_video::block_simd = true;
    video.dirty_requests = {};
    // Cleared here so that a later check for an empty message tells about this test's draws and
    // not an earlier one's.
    ui_clear_message();
  }
  void TearDown() override {
    *Machine = saved_machine;
    palette_shadow_lookup = saved_shadow;
    priority_write_value = saved_write;
    priority_layer = saved_layer;
    zolt_video::block_simd = true;
    video.dirty_requests = {};
  }
};

// Every member and core loop of both depths against the model: row order and
// transposed, packed with odd and even starts, every flip, rows of 1 to 16
// pixels cut on every side by the bitmap or a clip (one clip larger than the
// bitmap), with and without priority and the shadow table, on the plain and
// the grouped paths; every byte outside the rectangle keeps its canary.
TEST_F(Draw832Test, EveryMemberMatchesTheModel) {
  constexpr int W = 40, H = 28;
  // Cuts elements inside the bitmap: a 9-pixel row at sx 30 would end at column 38 and stops at
  // 33, and one at sx 1 loses its first three columns.
  const ClipRect inner{4, 33, 3, 22};
  // Reaches past the bitmap on every side, so the bitmap's own edges must still limit the draw.
  const ClipRect huge{-50, 500, -50, 500};
  struct Spot {
    int sx, sy;
    const ClipRect* clip;
  };
  struct Shape {
    int w, h;
  };
  // Widths of one, just below, at and just above eight, and sixteen, so that rows hold whole
  // groups of pixels as well as leftovers.
  const Shape shapes[] = {{1, 3}, {7, 5}, {8, 8}, {9, 7}, {16, 9}};
  // Under the mask used below, the bytes with 5 or 31 in their low five bits are refused and the
  // others are drawn. Both kinds occur with and without bit 7: 0x05 and 0x85 are refused, 0x03 and
  // 0x83 are drawn.
  const uint8_t pri_values[] = {0x00, 0x03, 0x05, 0x1f, 0x45, 0x60, 0x83, 0x85, 0xe0, 0xff};
  int drawn = 0;
  for (int depth : {8, 32}) {
    Bitmap* dest = make_bitmap(W, H, depth);
    Bitmap* ref = make_bitmap(W, H, depth);
    Bitmap* pri = make_bitmap(W, H, 8);
    Bitmap* pri_ref = make_bitmap(W, H, 8);
    uint32_t seed = 7;
    for (const Shape& sh : shapes)
      for (int packed = 0; packed < 2; packed++)
        for (int transposed = 0; transposed < 2; transposed++) {
          // The last argument varies the start of the source data with the shape: seven columns in
          // transposed order give (7 + 1) & 3 = 0, nine give 2. Drawing code 1 of two elements
          // also checks the step from one element to the next.
          Element el(sh.w, sh.h, packed, transposed, 2, (sh.w + transposed) & 3);
          el.set.colortable = pal.data();
          // The second argument makes pen 5 frequent, so that the draws with trans 5 meet many
          // transparent pixels.
          el.fill_random(seed++, 5);
          // The fourth spot runs three columns and two rows past the bitmap's far corner. For the
          // one-pixel-wide shape it starts at column 42 of 40, and the first spot lies wholly left
          // of column 0, so those draws must change nothing.
          const Spot spots[] = {{-3, -2, nullptr},
                                {-2, -3, nullptr},
                                {5, 4, nullptr},
                                {W - sh.w + 3, H - sh.h + 2, nullptr},
                                {1, 1, &inner},
                                {2, 0, &inner},
                                {30, 20, &inner},
                                {-3, 25, &huge}};
          for (int mode = 0; mode < 4; mode++)
            for (uint32_t trans : {0u, 5u})
              for (int with_pri = 0; with_pri < 2; with_pri++)
                for (int with_shadow = 0; with_shadow < 2; with_shadow++)
                  for (int flips = 0; flips < 4; flips++)
                    for (const Spot& spot : spots)
                      for (int simd = 0; simd < 2; simd++) {
                        // Opaque modes do not look at the transparent pen, so a second value would
                        // repeat the same case.
                        if (mode < 2 && trans) continue;
                        // In modes 0 to 3 the shadow table matters just for a marked priority
                        // byte, so without priority the two settings are the same case.
                        if (!with_pri && with_shadow) continue;
                        // Steps a fixed sequence, so each case gets its own colour and priority
                        // pattern and a failure comes back in the next run.
                        seed = seed * 1103515245u + 12345u;
                        zolt_test::fill_storage(dest, kCanary);
                        // Filled and later compared even when the draw gets no priority bitmap. It
                        // then has to come through unchanged.
                        zolt_test::fill_storage(pri, kCanary);
                        // Steps of 7 through ten values make horizontal neighbours differ, so a
                        // group of adjacent pixels mixes refused, drawn and marked ones.
                        for (int y = 0; y < H; y++)
                          for (int x = 0; x < W; x++)
                            pixel<uint8_t>(pri, x, y) = pri_values[(x * 7 + y * 3 + seed) % sizeof pri_values];
                        copy_storage(ref, dest);
                        copy_storage(pri_ref, pri);
                        palette_shadow_lookup = with_shadow ? shadow.data() : nullptr;
                        Draw d;
                        d.code = 1;
                        // The raw bases are 0, 0xf8f0 and 0x1f1e0. With a pen added, the first two
                        // stay inside the shadow table of 0x10000 entries and the last lies beyond
                        // it. The other modes pick one of the four blocks in pal.
                        d.color = (mode & 1) ? (seed >> 8) % 3 * 0xf8f0 : (seed >> 8) % 4;
                        d.flipx = flips & 1;
                        d.flipy = flips >> 1;
                        d.sx = spot.sx;
                        d.sy = spot.sy;
                        d.clip = spot.clip;
                        d.mode = mode;
                        d.trans = trans;
                        d.mask = 0x80000020u;
                        // Copied before the priority bitmap is set, because the core and the model
                        // each need their own. With a shared one, the first draw's write-back
                        // would change the second draw's test.
                        Draw r = d;
                        if (with_pri) d.pri = pri, r.pri = pri_ref;
                        zolt_video::block_simd = simd == 1;
                        core(dest, el, d);
                        model(ref, el, r);
                        drawn++;
                        // Stops at the first mismatch and prints the combination that produced it.
                        // Comparing complete storage catches a wrong pixel and a write outside the
                        // rectangle alike.
                        ASSERT_TRUE(same_storage(dest, ref) && same_storage(pri, pri_ref))
                            << "depth " << depth << " " << sh.w << "x" << sh.h << " packed " << packed
                            << " transposed " << transposed << " mode " << mode << " trans " << trans << " pri "
                            << with_pri << " shadow " << with_shadow << " flips " << flips << " at " << spot.sx
                            << "," << spot.sy << (spot.clip ? " clipped" : "") << " simd " << simd;
                      }
        }
    free_bitmap(dest);
    free_bitmap(ref);
    free_bitmap(pri);
    free_bitmap(pri_ref);
  }
  // Guards against skip conditions that would quietly empty the loops. The real count is 2 depths
  // * 5 shapes * 4 layouts * 6 mode and pen pairs * 3 priority settings * 4 flips * 8 spots * 2
  // paths = 46080.
  EXPECT_GT(drawn, 10000);
  EXPECT_STREQ(ui_last_message(), "");
}

// Each pen encodes its own column, and raw mode with colour 0 stores the pen itself, so a pixel
// tells directly which element column it came from.
TEST_F(Draw832Test, ClipsAtNegativeXWithAndWithoutFlip) {
  Element el(8, 2, false, false);
  for (int c = 0; c < 8; c++)
    for (int r = 0; r < 2; r++) el.put(0, c, r, static_cast<unsigned>(0x10 + c));
  for (int depth : {8, 32})
    for (int flipx = 0; flipx < 2; flipx++) {
      Bitmap* dest = make_bitmap(12, 4, depth);
      zolt_test::fill_storage(dest, kCanary);
      core(dest, el, Draw{.flipx = flipx, .sx = -3, .sy = 1, .mode = PEN_MODE_OPAQUE_RAW});
      // skip_x 3, dst_width 5: columns 0-4 show element columns 3-7, or 4-0.
      for (int x = 0; x < 5; x++) EXPECT_EQ(read(dest, x, 1), 0x10u + (flipx ? 4 - x : 3 + x)) << depth << " " << x;
      // Column 5 is the first one past the clipped element, and row 0 lies just above it; both
      // must keep the canary.
      EXPECT_EQ(read(dest, 5, 1), depth == 8 ? kCanary : 0xa5a5a5a5u);
      EXPECT_EQ(read(dest, 0, 0), depth == 8 ? kCanary : 0xa5a5a5a5u);
      free_bitmap(dest);
    }
}

// Rejected modes mark the clipped rectangle and show their text; an element
// that clipping removes marks and shows nothing, whatever its mode.
TEST_F(Draw832Test, UnsupportedModesMarkTheRectangleAndShowTheirText) {
  // The marks are read from video.dirty_requests, so this machine declares support for dirty
  // rectangles.
  MachineDefinition md{};
  md.video_attributes = VIDEO_SUPPORTS_DIRTY;
  Machine->machine = &md;
  Element el(8, 8, false, false);
  el.set.colortable = pal.data();
  el.fill_random(3, 0);
  const ClipRect clip{2, 9, 0, 15};
  for (int depth : {8, 32}) {
    Bitmap* dest = make_bitmap(16, 16, depth);
    Bitmap* pri = make_bitmap(16, 16, 8);
    Bitmap* before = make_bitmap(16, 16, depth);
    zolt_test::fill_storage(dest, kCanary);
    copy_storage(before, dest);
    struct Case {
      int mode;
      Bitmap* pri;
      const char* text;
    };
    // The same core is called in all five cases. The text differs with the presence of a priority
    // bitmap, not with the public function a caller might have used.
    for (const Case& c : {Case{9, nullptr, "drawgfx pen mode not supported"},
                          Case{13, nullptr, "drawgfx pen mode not supported"},
                          Case{-1, nullptr, "drawgfx pen mode not supported"},
                          Case{9, pri, "pdrawgfx pen mode not supported"},
                          Case{-1, pri, "pdrawgfx pen mode not supported"}}) {
      SCOPED_TRACE(testing::Message() << depth << " mode " << c.mode);
      // Reset for each case so that the count below belongs to one draw.
      video.dirty_requests = {};
      ui_clear_message();
      // Columns -3 to 4 meet the clip at 2 and leave 2 to 4. Rows 11 to 18 end at 15, the last row
      // of both the clip and the bitmap.
      core(dest, el, Draw{.sx = -3, .sy = 11, .clip = &clip, .mode = c.mode, .pri = c.pri});
      EXPECT_STREQ(ui_last_message(), c.text);
      EXPECT_EQ(video.dirty_requests.calls, 1);
      EXPECT_EQ(video.dirty_requests.last.min_x, 2);
      EXPECT_EQ(video.dirty_requests.last.max_x, 4);
      EXPECT_EQ(video.dirty_requests.last.min_y, 11);
      EXPECT_EQ(video.dirty_requests.last.max_y, 15);
      EXPECT_TRUE(same_storage(dest, before));
      // Left of the bitmap, below it, outside the clip: nothing at all.
      video.dirty_requests = {};
      ui_clear_message();
      // Each of the three misses by exactly one pixel: the first ends at column -1, the second
      // starts at row 16 of a 16-row bitmap, and the third starts at column 10 beside a clip that
      // ends at 9.
      core(dest, el, Draw{.sx = -8, .sy = 0, .mode = c.mode, .pri = c.pri});
      core(dest, el, Draw{.sx = 0, .sy = 16, .mode = c.mode, .pri = c.pri});
      core(dest, el, Draw{.sx = 10, .sy = 0, .clip = &clip, .mode = c.mode, .pri = c.pri});
      EXPECT_EQ(video.dirty_requests.calls, 0);
      EXPECT_STREQ(ui_last_message(), "");
    }
    if (depth == 8) {
      // The alpha modes end at depth 8 without a pixel or a message.
      for (int mode : {11, 12}) {
        ui_clear_message();
        core(dest, el, Draw{.sx = 0, .sy = 0, .mode = mode, .trans = 0x0100});
        EXPECT_STREQ(ui_last_message(), "");
        EXPECT_TRUE(same_storage(dest, before)) << mode;
      }
    }
    free_bitmap(before);
    free_bitmap(pri);
    free_bitmap(dest);
  }
}

// A palettised machine without a colour table draws modes 0 and 2 as 1 and
// 3 from the colour's first pen: the same pixels with identity pens. With
// other pens in the table the sum shows that the shortcut was taken, and a
// direct-RGB machine or a set whose pens lie outside the table never takes it.
TEST_F(Draw832Test, RawShortcutOnPalettisedMachinesOnly) {
  MachineDefinition md{};
  md.total_colors = 1024;
  Machine->machine = &md;
  std::vector<uint32_t> pens(1024);
  // Identity pens: looking up entry n gives n, so a lookup and a raw sum agree.
  for (int n = 0; n < 1024; n++) pens[static_cast<size_t>(n)] = static_cast<uint32_t>(n);
  Machine->remapped_colortable = pens.data();
  Element el(9, 5, false, false);
  // The set's table starts 256 entries into the machine's, and that offset has to become part of
  // the raw base when the shortcut is taken.
  el.set.colortable = pens.data() + 256;
  el.fill_random(11, 0);
  for (int depth : {8, 32}) {
    Bitmap* a = make_bitmap(12, 8, depth);
    Bitmap* b = make_bitmap(12, 8, depth);
    for (int mode : {0, 2}) {
      zolt_test::fill_storage(a, kCanary);
      zolt_test::fill_storage(b, kCanary);
      // Colour 2 looks up entries 256 + 2 * 256 + pen, so the matching raw draw uses the base 768.
      // The highest entry is 1023, the last one in the table.
      core(a, el, Draw{.color = 2, .sx = 1, .sy = 1, .mode = mode});
      core(b, el, Draw{.color = 256 + 2 * 256, .sx = 1, .sy = 1, .mode = mode + 1});
      EXPECT_TRUE(same_storage(a, b)) << depth << " " << mode;
    }
    // Now a lookup and a sum differ by bit 6. That bit lies in the low byte, so the difference is
    // still visible in an 8-bit pixel.
    for (int n = 0; n < 1024; n++) pens[static_cast<size_t>(n)] = static_cast<uint32_t>(n) ^ 0x40;
    struct Case {
      uint32_t attributes;
      const uint32_t* colortable;
      bool shortcut;
    };
    // The same values at another address, outside the machine's table. It must be copied after the
    // change above, or its expected values would be wrong.
    std::vector<uint32_t> own(pens.begin() + 256, pens.end());
    for (const Case& c : {Case{0, pens.data() + 256, true}, Case{VIDEO_RGB_DIRECT, pens.data() + 256, false},
                          Case{0, own.data(), false}}) {
      md.video_attributes = c.attributes;
      el.set.colortable = const_cast<uint32_t*>(c.colortable);
      zolt_test::fill_storage(a, kCanary);
      core(a, el, Draw{.color = 1, .sx = 0, .sy = 0, .mode = PEN_MODE_OPAQUE});
      // The element is drawn at the origin, so pixel (4, 2) shows its column 4, row 2. Colour 1
      // makes the entry 256 + 256 + pen, which is the 512 used below.
      const unsigned pen = el.pen(0, 4, 2);
      const uint32_t sum = 512 + pen, looked_up = (512 + pen) ^ 0x40;
      const uint32_t want = c.shortcut ? sum : looked_up;
      EXPECT_EQ(read(a, 4, 2), depth == 8 ? want & 0xff : want) << c.attributes << " " << c.shortcut;
    }
    // The next depth starts with the identity comparison again, so the attributes, the set's table
    // and the pens go back to their first state.
    md.video_attributes = 0;
    el.set.colortable = pens.data() + 256;
    for (int n = 0; n < 1024; n++) pens[static_cast<size_t>(n)] = static_cast<uint32_t>(n);
    free_bitmap(a);
    free_bitmap(b);
  }
}

// The priority protocol's cases: a palettised 8-bit screen with a shadow
// table, then a 32-bit direct-colour screen without one.
TEST_F(Draw832Test, PriorityBytesAndTheShadowMark) {
  // One pen throughout, so the four pixels differ just in their priority bytes.
  Element el(4, 1, false, false);
  for (int c = 0; c < 4; c++) el.put(0, c, 0, 0x21);
  struct Case {
    uint8_t before;
    bool drawn, shadowed;
    uint8_t after;
  };
  // Mask bit 5 and bit 31 set, bit 3 and bit 0 clear.
  const Case cases[] = {{0x45, false, false, 0x5f}, {0x83, true, true, 0x1f}, {0xff, false, false, 0x7f},
                        {0x60, true, false, 0x7f}};
  for (int depth : {8, 32}) {
    // Without a table the mark on the second pixel has no effect on its colour, though the
    // write-back still clears it.
    palette_shadow_lookup = depth == 8 ? shadow.data() : nullptr;
    Bitmap* dest = make_bitmap(4, 1, depth);
    Bitmap* pri = make_bitmap(4, 1, 8);
    zolt_test::fill_storage(dest, kCanary);
    for (int x = 0; x < 4; x++) pixel<uint8_t>(pri, x, 0) = cases[x].before;
    core(dest, el, Draw{.color = 0x100, .mode = PEN_MODE_OPAQUE_RAW, .pri = pri, .mask = 0x80000020u});
    for (int x = 0; x < 4; x++) {
      const Case& c = cases[x];
      const uint32_t canary = depth == 8 ? kCanary : 0xa5a5a5a5u;
      // 0x121 shadowed is 0x2101; the 32-bit screen has no table and draws 0x121.
      const uint32_t value = !c.drawn ? canary : depth == 32 ? 0x121 : c.shadowed ? 0x01 : 0x21;
      EXPECT_EQ(read(dest, x, 0), value) << depth << " " << x;
      EXPECT_EQ(pixel<uint8_t>(pri, x, 0), c.after) << depth << " " << x;
    }
    free_bitmap(pri);
    free_bitmap(dest);
  }
  // The write-back merges the low byte of priority_write_value.
  Bitmap* dest = make_bitmap(4, 1, 32);
  Bitmap* pri = make_bitmap(4, 1, 8);
  pixel<uint8_t>(pri, 0, 0) = 0x45;
  // Bit 8 must be dropped: 0x45 | 0x08 gives 0x4d. No mask bit is set, so the pixel is drawn, but
  // the byte would be written back either way.
  priority_write_value = 0x108;
  core(dest, el, Draw{.mode = PEN_MODE_OPAQUE_RAW, .pri = pri});
  EXPECT_EQ(pixel<uint8_t>(pri, 0, 0), 0x4d);
  free_bitmap(pri);
  free_bitmap(dest);
}

// What each depth keeps of a value, and where the shadow table is read.
TEST_F(Draw832Test, DepthsStoreTheLowByteOrTheWholeValue) {
  Element el(2, 1, false, false);
  el.put(0, 0, 0, 0x20);
  el.put(0, 1, 0, 0x21);
  el.set.colortable = pal.data();
  // A value with different bytes all through, so that keeping the low byte (0xef) and keeping the
  // whole value are easy to tell apart.
  pal[0x20] = 0xdeadbeef;
  struct Case {
    int mode;
    uint32_t color;
    uint32_t d8, d32;
  };
  // The raw sums are 0x1f0 + 0x20 = 0x210 and 0xf0 + 0x20 = 0x110. Both leave 0x10 at depth 8,
  // since the carry into bit 8 is lost there.
  for (const Case& c : {Case{1, 0x1f0, 0x10, 0x210}, Case{3, 0xf0, 0x10, 0x110}, Case{0, 0, 0xef, 0xdeadbeef},
                        Case{2, 0, 0xef, 0xdeadbeef}}) {
    for (int depth : {8, 32}) {
      Bitmap* dest = make_bitmap(2, 1, depth);
      core(dest, el, Draw{.color = c.color, .mode = c.mode, .trans = 0x21});
      EXPECT_EQ(read(dest, 0, 0), depth == 8 ? c.d8 : c.d32) << c.mode << " " << depth;
      free_bitmap(dest);
    }
  }
  // Depth 8 with the shadow mark reads the table at 0x110, not at 0x10.
  Bitmap* dest = make_bitmap(2, 1, 8);
  Bitmap* pri = make_bitmap(2, 1, 8);
  pixel<uint8_t>(pri, 0, 0) = 0x80;
  core(dest, el, Draw{.color = 0xf0, .mode = PEN_MODE_TRANSPARENT_PEN_RAW, .trans = 0x21, .pri = pri});
  EXPECT_EQ(pixel<uint8_t>(dest, 0, 0), 0x01);  // 0x1001, where 0x10 would give 0x00
  EXPECT_EQ(pixel<uint8_t>(pri, 0, 0), 0x1f);
  free_bitmap(pri);
  free_bitmap(dest);
}

// A marked value beyond the shadow table (a raw base past the palette) is
// stored unshadowed, with one log line for the whole call.
TEST_F(Draw832Test, ValuesBeyondTheShadowTableStayUnshadowed) {
  Element el(6, 2, false, false);
  for (int c = 0; c < 6; c++)
    for (int r = 0; r < 2; r++) el.put(0, c, r, static_cast<unsigned>(c));
  for (int depth : {8, 32}) {
    Bitmap* dest = make_bitmap(6, 2, depth);
    Bitmap* pri = make_bitmap(6, 2, 8);
    zolt_test::fill_storage(pri, 0x80);
    zolt_test::LogCapture log;
    // Pens 0 to 3 give 0xfffc to 0xffff, inside the table; pens 4 and 5 give 0x10000 and 0x10001,
    // outside it. Over two rows, four marked pixels have no entry, yet one log line is expected,
    // naming the first value in hexadecimal.
    core(dest, el, Draw{.color = 0xfffc, .mode = PEN_MODE_OPAQUE_RAW, .pri = pri});
    log.stop();
    for (int r = 0; r < 2; r++)
      for (int c = 0; c < 6; c++) {
        const uint32_t v = 0xfffcu + static_cast<uint32_t>(c);
        // Inside the table the expected value has its bytes swapped, so 0xfffc becomes 0xfcff and
        // an 8-bit pixel keeps 0xff. Beyond the table the sum itself is expected.
        const uint32_t want = v < 0x10000 ? ((v >> 8) | (v << 8)) & 0xffff : v;
        EXPECT_EQ(read(dest, c, r), depth == 8 ? want & 0xff : want) << depth << " " << c;
        // The write-back does not depend on whether a shadow entry was found.
        EXPECT_EQ(pixel<uint8_t>(pri, c, r), 0x1f);
      }
    EXPECT_EQ(log.lines, std::vector<std::string>{"drawgfx: pen 10000 has no shadow entry, drawn unshadowed\n"});
    free_bitmap(pri);
    free_bitmap(dest);
  }
}

// s8 rows of 1 to 9 pixels at every source alignment, in every member of
// modes 2 and 3 without clipping, equal the per-pixel rule; so do the values
// of the transparent pen that no byte can hold.
TEST_F(Draw832Test, TransparentPenRowsAtEveryAlignment) {
  int compared = 0;
  for (int depth : {8, 32})
    for (int n = 1; n <= 9; n++)
      for (int align = 0; align < 4; align++)
        for (int transposed = 0; transposed < 2; transposed++)
          for (uint32_t trans : {0u, 7u, 256u, 0xffffffffu}) {
            // A transposed element is one column wide and n rows high, so in both storage orders
            // the n pens follow each other in the source.
            Element el(transposed ? 1 : n, transposed ? n : 1, false, transposed, 1, align);
            el.set.colortable = pal.data();
            uint32_t seed = static_cast<uint32_t>(n * 131 + align * 7 + transposed);
            for (int k = 0; k < n; k++) {
              seed = seed * 1103515245u + 12345u;
              // About two pens in three are 7, so long rows contain wholly transparent groups,
              // mixed groups and wholly drawn ones when trans is 7.
              const unsigned pen = (seed >> 16) % 3 ? 7u : (seed >> 8) & 0xffu;
              el.put(0, transposed ? 0 : k, transposed ? k : 0, pen);
            }
            for (int mode : {2, 3})
              for (int with_pri = 0; with_pri < 2; with_pri++)
                for (int flips = 0; flips < 4; flips++)
                  for (int simd = 0; simd < 2; simd++) {
                    Bitmap* dest = make_bitmap(10, 10, depth);
                    Bitmap* ref = make_bitmap(10, 10, depth);
                    Bitmap* pri = make_bitmap(10, 10, 8);
                    Bitmap* pri_ref = make_bitmap(10, 10, 8);
                    zolt_test::fill_storage(dest, kCanary);
                    zolt_test::fill_storage(ref, kCanary);
                    // Bit 7 is set and the draw's mask is 0, so with priority no pixel is refused
                    // and each drawn value goes through the shadow table if it has an entry.
                    zolt_test::fill_storage(pri, 0x83);
                    zolt_test::fill_storage(pri_ref, 0x83);
                    Draw d{.color = mode == 3 ? 0x300u : 1u, .flipx = flips & 1, .flipy = flips >> 1, .sx = 0,
                           .sy = 0, .mode = mode, .trans = trans, .pri = with_pri ? pri : nullptr};
                    Draw r = d;
                    r.pri = with_pri ? pri_ref : nullptr;
                    zolt_video::block_simd = simd == 1;
                    core(dest, el, d);
                    model(ref, el, r);
                    ASSERT_TRUE(same_storage(dest, ref) && same_storage(pri, pri_ref))
                        << depth << " n " << n << " align " << align << " transposed " << transposed << " trans "
                        << trans << " mode " << mode << " pri " << with_pri << " flips " << flips;
                    compared++;
                    free_bitmap(dest);
                    free_bitmap(ref);
                    free_bitmap(pri);
                    free_bitmap(pri_ref);
                  }
          }
  // Nothing is skipped in these loops, so the count is exact: depths, lengths, alignments, storage
  // orders, transparent pens, modes, priority, flips and paths multiply to 18432.
  EXPECT_EQ(compared, 2 * 9 * 4 * 2 * 4 * 2 * 2 * 4 * 2);
}

// Groups of four: the pens (t, 7, t, 9) change only the second and fourth
// pixels and priority bytes; -1 over 0xff and 256 over 0x00 and 0x01 are
// no transparent pens; a packed element under pen 16 is drawn whole.
TEST_F(Draw832Test, TransparentGroupsAndPensNoSourceHolds) {
  for (int depth : {8, 32})
    for (int with_pri = 0; with_pri < 2; with_pri++)
      for (int flipx = 0; flipx < 2; flipx++)
        for (int simd = 0; simd < 2; simd++) {
          SCOPED_TRACE(testing::Message() << depth << " pri " << with_pri << " flipx " << flipx << " simd " << simd);
          zolt_video::block_simd = simd == 1;
          Element el(4, 1, false, false);
          // The four pens must start on a four-byte boundary to form a single aligned group;
          // otherwise the cases below would test something else.
          ASSERT_EQ(reinterpret_cast<uintptr_t>(el.set.gfxdata) & 3, 0u);
          const unsigned pens[] = {0x33, 7, 0x33, 9};
          for (int c = 0; c < 4; c++) el.put(0, c, 0, pens[c]);
          Bitmap* dest = make_bitmap(4, 1, depth);
          Bitmap* pri = make_bitmap(4, 1, 8);
          zolt_test::fill_storage(dest, kCanary);
          zolt_test::fill_storage(pri, 0x83);
          // The priority bytes carry the shadow mark, but the expected values are plain sums, so
          // the table has to be out of the way.
          palette_shadow_lookup = nullptr;
          core(dest, el,
               Draw{.color = 0x1000, .flipx = flipx, .mode = 3, .trans = 0x33, .pri = with_pri ? pri : nullptr});
          for (int c = 0; c < 4; c++) {
            const int x = flipx ? 3 - c : c;
            // The odd columns hold pens 7 and 9 and are drawn; the even ones hold the transparent
            // pen 0x33.
            const bool drawn = c & 1;
            const uint32_t canary = depth == 8 ? kCanary : 0xa5a5a5a5u;
            const uint32_t v = 0x1000 + pens[c];
            EXPECT_EQ(read(dest, x, 0), drawn ? (depth == 8 ? v & 0xff : v) : canary) << c;
            // A drawn pixel's byte goes from 0x83 to 0x03 | 0x1f = 0x1f, while a transparent one
            // keeps its mark.
            EXPECT_EQ(pixel<uint8_t>(pri, x, 0), with_pri && drawn ? 0x1f : 0x83) << c;
          }
          struct NoPen {
            uint32_t trans;
            unsigned pens[4];
          };
          // Cut to a byte, -1 would equal pen 0xff and 256 would equal pen 0. Compared as ints
          // they match no pen, so all four pixels must be drawn.
          for (const NoPen& np : {NoPen{0xffffffffu, {0xff, 0xff, 0xff, 0xff}}, NoPen{256, {0, 1, 1, 1}}}) {
            for (int c = 0; c < 4; c++) el.put(0, c, 0, np.pens[c]);
            zolt_test::fill_storage(dest, kCanary);
            zolt_test::fill_storage(pri, 0x00);
            core(dest, el, Draw{.color = 0x40, .flipx = flipx, .mode = 3, .trans = np.trans,
                                .pri = with_pri ? pri : nullptr});
            for (int c = 0; c < 4; c++)
              EXPECT_EQ(read(dest, flipx ? 3 - c : c, 0), (0x40 + np.pens[c]) & (depth == 8 ? 0xffu : ~0u))
                  << np.trans << " " << c;
          }
          // Five 4-bit pens (0, 3, 6, 9, 12) make an odd row length. No such pen can be 16, so
          // even a transparent mode has to draw all of them.
          Element packed(5, 1, true, false);
          for (int c = 0; c < 5; c++) packed.put(0, c, 0, static_cast<unsigned>(c * 3) & 15);
          Bitmap* wide = make_bitmap(5, 1, depth);
          Bitmap* wide_pri = make_bitmap(5, 1, 8);
          core(wide, packed, Draw{.color = 0x40, .flipx = flipx, .mode = 3, .trans = 16,
                                  .pri = with_pri ? wide_pri : nullptr});
          for (int c = 0; c < 5; c++) EXPECT_EQ(read(wide, flipx ? 4 - c : c, 0), 0x40u + ((c * 3) & 15)) << c;
          free_bitmap(wide_pri);
          free_bitmap(wide);
          free_bitmap(pri);
          free_bitmap(dest);
        }
}

// Two overlapping priority draws with bit 31 in the mask: the second draws
// nothing where the first had a pen that was not transparent, drawn or
// refused; where the first was transparent, the byte it left is tested.
TEST_F(Draw832Test, OverlappingPriorityDrawsClaimTheirPixels) {
  Machine->orientation = 0;
  for (int depth : {8, 32}) {
    // The first element has holes at columns 1 and 3, while the second is solid. Columns 0 and 1
    // start from a byte that passes the mask, columns 2 and 3 from one that is refused.
    Element first(4, 1, false, false), second(4, 1, false, false);
    std::vector<uint32_t> pens(256);
    for (int i = 0; i < 256; i++) pens[static_cast<size_t>(i)] = static_cast<uint32_t>(0x200 + i);
    first.set.colortable = second.set.colortable = pens.data();
    const unsigned a[] = {1, 0, 2, 0};
    for (int c = 0; c < 4; c++) first.put(0, c, 0, a[c]), second.put(0, c, 0, 9);
    Bitmap* dest = make_bitmap(4, 1, depth);
    Bitmap* layer = make_bitmap(4, 1, 8);
    const uint8_t bytes[] = {0x02, 0x02, 0x05, 0x05};  // mask bit 5: refused under 0x05
    for (int x = 0; x < 4; x++) pixel<uint8_t>(layer, x, 0) = bytes[x];
    // The public pdrawgfx takes its priority bitmap from this global, unlike the core, which gets
    // it as an argument.
    priority_layer = layer;
    zolt_test::fill_storage(dest, kCanary);
    // The mask passed here has just bit 5. Column 0 is left at 0x1f by this draw and the second
    // one is expected to be refused there, which needs bit 31 to be in force as well.
    pdrawgfx(dest, &first.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0, 0x20);
    pdrawgfx(dest, &second.set, 0, 0, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0, 0x20);
    const uint32_t canary = depth == 8 ? kCanary : 0xa5a5a5a5u;
    EXPECT_EQ(read(dest, 0, 0), depth == 8 ? 0x01u : 0x201u);  // first drawn, second refused
    EXPECT_EQ(read(dest, 1, 0), depth == 8 ? 0x09u : 0x209u);  // first transparent, byte 0x02 lets the second in
    EXPECT_EQ(read(dest, 2, 0), canary);                        // first refused but claimed it
    EXPECT_EQ(read(dest, 3, 0), canary);                        // both tested against 0x05
    // The four columns end alike for different reasons: each met at least one pen that was not
    // transparent, and the write-back turns 0x02 as well as 0x05 into 0x1f, whether the pixel was
    // drawn or refused.
    const uint8_t after[] = {0x1f, 0x1f, 0x1f, 0x1f};
    for (int x = 0; x < 4; x++) EXPECT_EQ(pixel<uint8_t>(layer, x, 0), after[x]) << x;
    free_bitmap(layer);
    free_bitmap(dest);
  }
}

// The fix layer's case through the public call: a decoded 8x8 4-plane
// element in mode 2 with pen 0 on a 32-bit screen.
TEST_F(Draw832Test, FixLayerCharacterOnAThirtyTwoBitScreen) {
  GfxDecodeLayout l{};
  l.width = l.height = 8;
  l.total = 1;
  l.planes = 4;
  // Offsets count bits: each plane takes 64 bits, or 8 bytes, so the four planes fill the 32 bytes
  // of one element, which is the 256 bits of char_increment.
  for (int i = 0; i < 4; i++) l.plane_offset[i] = 64u * i;
  for (int i = 0; i < 8; i++) l.x_offset[i] = i, l.y_offset[i] = 8u * i;
  l.char_increment = 256;
  std::vector<uint8_t> pens(64);
  for (int i = 0; i < 64; i++) pens[static_cast<size_t>(i)] = static_cast<uint8_t>((i % 3) ? (i * 5) % 16 : 0);
  std::vector<uint8_t> rom(32);
  // Plane 0 holds the highest bit of a pen, and bit 7 of a byte is the leftmost pixel. Pixel 1 of
  // row 0 has pen 5 (binary 0101), which sets 0x40 in the first byte of planes 1 and 3, at offsets
  // 8 and 24.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      for (int i = 0; i < 4; i++)
        if (pens[static_cast<size_t>(y * 8 + x)] >> (3 - i) & 1) rom[static_cast<size_t>(i * 8 + y)] |= 0x80 >> x;
  GfxSet* set = gfxset_create(rom.data(), rom.size(), &l);
  ASSERT_NE(set, nullptr);
  std::vector<uint32_t> colours(16 * 16);
  for (size_t i = 0; i < colours.size(); i++) colours[i] = 0xff000000u | static_cast<uint32_t>(i * 0x030507);
  set->colortable = colours.data();
  set->total_colors = 16;
  Bitmap* screen = make_bitmap(24, 16, 32);
  zolt_test::fill_storage(screen, kCanary);
  // Colour 5 with 16 pens to a colour starts at entry 80. The element covers columns 8 to 15 and
  // rows 4 to 11, so it lies wholly inside the screen.
  drawgfx(screen, set, 0, 5, 0, 0, 8, 4, nullptr, PEN_MODE_TRANSPARENT_PEN, 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      const unsigned pen = pens[static_cast<size_t>(y * 8 + x)];
      EXPECT_EQ(pixel<uint32_t>(screen, 8 + x, 4 + y), pen ? colours[5 * 16 + pen] : 0xa5a5a5a5u) << x << "," << y;
    }
  // Checks the storage around the visible pixels, which the loop above does not read.
  EXPECT_TRUE(zolt_test::margins_hold(screen, kCanary));
  free_bitmap(screen);
  gfxset_free(set);
}

// A packed set in a mode that reads one pen per byte would be read past its
// data: the core marks the rectangle, draws nothing and logs the first such
// call of the run.
TEST_F(Draw832Test, PackedSetsInByteModesAreRefused) {
  MachineDefinition md{};
  md.video_attributes = VIDEO_SUPPORTS_DIRTY;
  Machine->machine = &md;
  Element el(8, 8, true, false);
  el.set.colortable = pal.data();
  el.fill_random(5, 1);
  for (int depth : {8, 32}) {
    Bitmap* dest = make_bitmap(8, 8, depth);
    Bitmap* before = make_bitmap(8, 8, depth);
    zolt_test::fill_storage(dest, kCanary);
    copy_storage(before, dest);
    // The refusal is logged once until this flag is cleared, so without the reset the second depth
    // would log nothing and fail.
    drawgfx_packed_refusal_logged = 0;
    zolt_test::LogCapture log;
    // Mode 6 is left out because it can draw packed elements, as the model comparison for the wide
    // modes shows. The alpha modes join at depth 32, since at depth 8 they end without drawing.
    std::vector<int> modes = {4, 5, 7, 8, 10};
    if (depth == 32) modes.insert(modes.end(), {11, 12});
    for (int mode : modes) {
      video.dirty_requests = {};
      core(dest, el, Draw{.mode = mode, .trans = 1});
      EXPECT_EQ(video.dirty_requests.calls, 1) << mode;
      EXPECT_TRUE(same_storage(dest, before)) << mode;
    }
    log.stop();
    // Every refused call marks the rectangle, but the text names just mode 4, the first in the
    // list.
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"drawgfx: pen mode 4 does not draw packed elements; nothing drawn\n"});
    EXPECT_STREQ(ui_last_message(), "");
    free_bitmap(before);
    free_bitmap(dest);
  }
}

}  // namespace

// ---- Pen modes 4 to 12 ----

// The rules pixel by pixel for every pen mode of the wide families: the
// transparency test of each mode, the pen-table actions and the shadow mark,
// the blend and the alpha sums (rows a_src and a_dst), the priority protocol
// and what each depth keeps.
struct WideModel {
  const uint16_t* key = nullptr;  // driver colour-table entries, parallel to the set's colour table
  // Weights out of 256 for the source and the destination. The defaults take the source whole and
  // ignore the destination.
  int a_src = 256, a_dst = 0;
  // Stands for shadow_mark_disabled: when set, a shadowing pen clears bit 7 of the priority byte
  // where it would otherwise set it.
  int mark_disabled = 0;
};

// Each 8-bit channel is scaled and rounded down by itself, so 255 at weight 128 gives 127. The two
// results are then added as whole words, and a channel that overflows carries into the next: 0xff
// + 0x01 at full weights gives 0x100. Bits 24 to 31 of both inputs are ignored.
uint32_t blend_model(uint32_t c, uint32_t d, int a, int b) {
  uint32_t s = 0, t = 0;
  for (int k = 0; k < 3; k++) {
    s += (((c >> (8 * k)) & 0xff) * a >> 8) << (8 * k);
    t += (((d >> (8 * k)) & 0xff) * b >> 8) << (8 * k);
  }
  return s + t;
}

// Applies the rules in a fixed order for each pixel: first transparency, then the pen table, then
// the value, and last the priority test with its shadow lookup and write-back. A step that ends a
// pixel early leaves the later ones undone, so the order decides which priority bytes change.
template <typename Pixel>
void wide_model(Bitmap* dest, const Element& el, const Draw& d, const WideModel& m) {
  const GfxSet& g = el.set;
  int x0 = std::max(d.sx, 0), x1 = std::min(d.sx + g.width - 1, dest->width - 1);
  int y0 = std::max(d.sy, 0), y1 = std::min(d.sy + g.height - 1, dest->height - 1);
  if (d.clip) {
    x0 = std::max(x0, d.clip->min_x), x1 = std::min(x1, d.clip->max_x);
    y0 = std::max(y0, d.clip->min_y), y1 = std::min(y1, d.clip->max_y);
  }
  const int mode = d.mode;
  const bool raw = mode == 1 || mode == 3 || mode == 5 || mode == 8 || mode == 10;
  const int trans = mode == 11 ? static_cast<int>(d.trans & 0xff) : static_cast<int>(d.trans);
  const unsigned alpha_pen = (d.trans >> 8) & 0xff;
  const uint16_t* sh = palette_shadow_lookup;
  // Lives across pixels on purpose: a shadowing pen sets it to 31 and later pixels of the same
  // draw write that back.
  int write = priority_write_value & 0xff;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      const int c = d.flipx ? g.width - 1 - (x - d.sx) : x - d.sx;
      const int r = d.flipy ? g.height - 1 - (y - d.sy) : y - d.sy;
      const unsigned pen = el.pen(d.code, c, r);
      Pixel& out = pixel<Pixel>(dest, x, y);
      uint8_t* q = d.pri ? &pixel<uint8_t>(d.pri, x, y) : nullptr;
      // Decided from the byte as it was before this pixel changes it.
      const bool refused = q && ((d.mask >> (*q & 31)) & 1);
      if ((mode == 2 || mode == 3 || mode == 7 || mode == 8 || mode == 10 || mode == 11 || mode == 12) &&
          static_cast<int>(pen) == trans)
        continue;
      // Pens that differ by 32 share a bit. With trans 0x80000021, pens 0, 5 and 31 are
      // transparent, and so are 32, 37 and 63.
      if ((mode == 4 || mode == 5) && ((d.trans >> (pen & 31)) & 1)) continue;
      const size_t entry = static_cast<size_t>(d.color) * g.granularity + pen;
      // Compares the driver's table entry, not the pen, so several pens can be transparent at
      // once. A trans above 0xffff matches no 16-bit entry.
      if (mode == 6 && uint32_t{m.key[entry]} == d.trans) continue;
      if (mode == 7 || mode == 8) {
        // Action 1 draws the pen and action 2 shadows what is already on the screen. Other values
        // skip the pixel and leave its priority byte alone.
        const uint8_t a = pen_draw_mode_table[pen];
        if (a == 2) {
          // The destination pixel itself is the table index here, so it must lie inside the table.
          // Refusal protects the pixel but not the byte, which is marked below either way.
          if (!refused && sh && uint32_t{out} < PALETTE_SHADOW_ENTRIES) {
            uint32_t v = sh[out];
            // A byte that is already marked sends the pixel through the table a second time. With
            // a table that halves, 0x40 becomes 0x20 and then 0x10.
            if (q && (*q & 0x80)) v = sh[v];
            out = static_cast<Pixel>(v);
          }
          if (q) *q = static_cast<uint8_t>((*q & 0x7f) | (m.mark_disabled ? 0 : 0x80));
          write = 31;
          continue;
        }
        if (a != 1) continue;
      }
      uint32_t v, index;
      const uint32_t sum = d.color + pen;
      // The sum keeps all its bits for the shadow lookup, while the stored value is cut to the
      // pixel's width first. At depth 8, 0x0f combined with 0x111 stores 0x1f but reads the shadow
      // table at 0x11f.
      if (mode == 10) {
        v = uint32_t{out} | static_cast<Pixel>(sum);
        index = uint32_t{out} | sum;
      } else if (mode == 11 || mode == 12) {
        // Mode 11 blends just the alpha pen and stores other pens as they are; mode 12 blends
        // every pen that is not transparent.
        v = (mode == 11 && pen != alpha_pen) ? g.colortable[entry]
                                              : blend_model(g.colortable[d.color * g.granularity +
                                                                         (mode == 11 ? alpha_pen : pen)],
                                                            out, m.a_src, m.a_dst);
        index = v;
      } else {
        v = index = raw ? sum : g.colortable[entry];
      }
      if (q) {
        if (!refused) {
          // The lookup goes by index and not by v, which may already have lost its high bits.
          if ((*q & 0x80) && sh && index < PALETTE_SHADOW_ENTRIES) v = sh[index];
          out = static_cast<Pixel>(v);
        }
        *q = static_cast<uint8_t>((*q & 0x7f) | write);
      } else {
        out = static_cast<Pixel>(v);
      }
    }
}

void wide_model(Bitmap* dest, const Element& el, const Draw& d, const WideModel& m) {
  if (dest->depth == 8)
    wide_model<uint8_t>(dest, el, d, m);
  else
    wide_model<uint32_t>(dest, el, d, m);
}

// Adds the state that modes 4 to 12 depend on: a machine with a driver colour table, the pen
// table, the shadow mark switch and the alpha rows.
class Draw832ModesTest : public Draw832Test {
 protected:
  // A member and not a local of SetUp, because Machine points at it for the length of the test.
  MachineDefinition md{};
  std::vector<uint16_t> key = std::vector<uint16_t>(4 * 256);
  // Filled in SetUp, before the pen table is overwritten, and copied back in TearDown.
  uint8_t saved_table[256];
  int saved_mark = shadow_mark_disabled;
  uint8_t* saved_src_row = alpha_source_row;
  uint8_t* saved_dst_row = alpha_dest_row;

  void SetUp() override {
    // The base has to run first: it sets Machine->machine to null, which would undo the assignment
    // below.
    Draw832Test::SetUp();
    std::memcpy(saved_table, pen_draw_mode_table, sizeof saved_table);
    alpha_tables_init();
    // A driver colour table: entries repeat every 64 pens, so that pens
    // with different pens share a key.
    for (size_t i = 0; i < key.size(); i++) key[i] = static_cast<uint16_t>((i % 64) * 3);
    md.color_table_len = static_cast<int>(key.size());
    md.total_colors = 1024;
    Machine->machine = &md;
    Machine->game_colortable = key.data();
    // The sets draw from pal, which has as many entries as key. The same index therefore finds a
    // pen's colour in one and its driver entry in the other, as wide_model assumes for mode 6.
    Machine->remapped_colortable = pal.data();
    // draw, shadow, skip with 0 and with 3.
    for (int p = 0; p < 256; p++) pen_draw_mode_table[p] = static_cast<uint8_t>(p % 4 == 3 ? 3 : (p * 5 / 3) % 3);
    shadow_mark_disabled = 0;
  }
  // Puts back this class's globals and then lets the base restore the machine, in the reverse
  // order of SetUp.
  void TearDown() override {
    std::memcpy(pen_draw_mode_table, saved_table, sizeof saved_table);
    shadow_mark_disabled = saved_mark;
    alpha_source_row = saved_src_row;
    alpha_dest_row = saved_dst_row;
    Draw832Test::TearDown();
  }
};

// Every member and core loop of modes 4 to 12 against the model, on the
// shapes, positions, flips and priority bytes of the opaque test; pens at
// random with one frequent pen, so that rows hold whole groups of it.
TEST_F(Draw832ModesTest, EveryMemberMatchesTheModel) {
  constexpr int W = 40, H = 28;
  const ClipRect inner{4, 33, 3, 22};
  struct Spot {
    int sx, sy;
    const ClipRect* clip;
  };
  struct Shape {
    int w, h;
  };
  const Shape shapes[] = {{1, 3}, {7, 5}, {9, 7}, {16, 9}};
  const uint8_t pri_values[] = {0x00, 0x03, 0x05, 0x1f, 0x45, 0x60, 0x83, 0x85, 0xe0, 0xff};
  struct ModeCase {
    int mode;
    uint32_t trans;
    int a_src, a_dst;
  };
  // The weights matter just to modes 11 and 12. Mask 0 in mode 4 hides no pen and 0xffffffff hides
  // all of them; 15 in mode 6 is the key of pens 5, 69, 133 and 197; 0x0505 in mode 11 names one
  // pen as both transparent and blended, and transparency wins.
  const ModeCase modes[] = {{4, 0, 0, 0},        {4, 0xffffffffu, 0, 0}, {4, 2, 0, 0},          {5, 0x80000021u, 0, 0},
                            {6, 15, 0, 0},       {6, 0x10000, 0, 0},     {7, 5, 0, 0},          {7, 0xffffffffu, 0, 0},
                            {8, 5, 0, 0},        {8, 256, 0, 0},         {10, 5, 0, 0},         {10, 256, 0, 0},
                            {11, 0x0705, 128, 128}, {11, 0x0505, 256, 0}, {12, 5, 256, 256},    {12, 256, 100, 156}};
  int drawn = 0;
  for (int depth : {8, 32}) {
    Bitmap* dest = make_bitmap(W, H, depth);
    Bitmap* ref = make_bitmap(W, H, depth);
    Bitmap* pri = make_bitmap(W, H, 8);
    Bitmap* pri_ref = make_bitmap(W, H, 8);
    uint32_t seed = 11;
    for (const Shape& sh : shapes)
      for (int packed = 0; packed < 2; packed++)
        for (int transposed = 0; transposed < 2; transposed++) {
          Element el(sh.w, sh.h, packed, transposed, 2, (sh.w + transposed) & 3);
          el.set.colortable = pal.data();
          el.fill_random(seed++, 5);
          const Spot spots[] = {{-3, -2, nullptr}, {5, 4, nullptr}, {W - sh.w + 3, H - sh.h + 2, nullptr},
                                {1, 1, &inner},    {30, 20, &inner}};
          for (const ModeCase& mc : modes)
            for (int with_pri = 0; with_pri < 2; with_pri++)
              for (int with_shadow = 0; with_shadow < 2; with_shadow++)
                for (int mark = 0; mark < 2; mark++)
                  for (int flips = 0; flips < 4; flips++)
                    for (const Spot& spot : spots) {
                      // Of these modes, just mode 6 draws packed elements.
                      if (packed && mc.mode != 6) continue;
                      // The alpha modes draw nothing at depth 8, so there is no result for the
                      // model to match.
                      if (depth == 8 && mc.mode >= 11) continue;
                      // The mark switch acts through shadowing pens, which occur in modes 7 and 8
                      // alone.
                      if (mark && mc.mode != 7 && mc.mode != 8) continue;
                      seed = seed * 1103515245u + 12345u;
                      zolt_test::fill_storage(dest, kCanary);
                      zolt_test::fill_storage(pri, kCanary);
                      // The 32-bit destination is varied along with the priority bytes, because
                      // shadowing, the OR of mode 10 and blending all read the old pixel.
                      for (int y = 0; y < H; y++)
                        for (int x = 0; x < W; x++) {
                          pixel<uint8_t>(pri, x, y) = pri_values[(x * 7 + y * 3 + seed) % sizeof pri_values];
                          // Destination pixels of every width, some beyond the shadow table.
                          if (depth == 32)
                            pixel<uint32_t>(dest, x, y) = (x + y) % 5 ? (x * 0x1357u + y * 0x2468u) & 0xffff
                                                                      : 0xa5a50000u + x;
                        }
                      copy_storage(ref, dest);
                      copy_storage(pri_ref, pri);
                      palette_shadow_lookup = with_shadow ? shadow.data() : nullptr;
                      shadow_mark_disabled = mark;
                      if (mc.mode >= 11) {
                        // Row n has to scale a byte by n / 256, since the model receives the same
                        // numbers as plain weights.
                        alpha_source_row = alpha_tables[mc.a_src];
                        alpha_dest_row = alpha_tables[mc.a_dst];
                      }
                      Draw d;
                      d.code = 1;
                      d.color = (mc.mode == 5 || mc.mode == 8 || mc.mode == 10) ? (seed >> 8) % 3 * 0xf8f0
                                                                                : (seed >> 8) % 4;
                      d.flipx = flips & 1;
                      d.flipy = flips >> 1;
                      d.sx = spot.sx;
                      d.sy = spot.sy;
                      d.clip = spot.clip;
                      d.mode = mc.mode;
                      d.trans = mc.trans;
                      d.mask = 0x80000020u;
                      Draw r = d;
                      if (with_pri) d.pri = pri, r.pri = pri_ref;
                      // A shadowing pen works with a write value of 31 for the rest of the draw.
                      // Starting from 31 keeps that step from changing the result with the order
                      // in which pixels are visited.
                      priority_write_value = 31;
                      core(dest, el, d);
                      EXPECT_EQ(priority_write_value, 31);
                      wide_model(ref, el, r, WideModel{key.data(), mc.a_src, mc.a_dst, mark});
                      drawn++;
                      ASSERT_TRUE(same_storage(dest, ref) && same_storage(pri, pri_ref))
                          << "depth " << depth << " " << sh.w << "x" << sh.h << " packed " << packed
                          << " transposed " << transposed << " mode " << mc.mode << " trans " << mc.trans
                          << " pri " << with_pri << " shadow " << with_shadow << " mark " << mark << " flips "
                          << flips << " at " << spot.sx << "," << spot.sy << (spot.clip ? " clipped" : "");
                    }
        }
    free_bitmap(dest);
    free_bitmap(ref);
    free_bitmap(pri);
    free_bitmap(pri_ref);
  }
  // The loops run 25600 cases in all, 14080 of them at depth 32, so a skip condition that became
  // too wide would show here.
  EXPECT_GT(drawn, 5000);
  EXPECT_STREQ(ui_last_message(), "");
}

// The shadow sequences on a palettised 8-bit machine with shadows: pen 1
// shadows, pen 2 draws (mode 8), pen 4 (entry 3) skips.
TEST_F(Draw832ModesTest, ShadowSequencesThroughThePenTable) {
  std::vector<uint16_t> halves(PALETTE_SHADOW_ENTRIES);
  // Halving makes the number of lookups visible in the result: 0x40 becomes 0x20 after one and
  // 0x10 after two. A drawn pen 2 gives 0x80 + 2 = 0x82, which is stored as 0x41 when the byte is
  // marked.
  for (uint32_t v = 0; v < PALETTE_SHADOW_ENTRIES; v++) halves[v] = static_cast<uint16_t>(v / 2);
  palette_shadow_lookup = halves.data();
  std::memset(pen_draw_mode_table, 0, 256);
  pen_draw_mode_table[1] = DRAWMODE_SHADOW;
  pen_draw_mode_table[2] = DRAWMODE_SOURCE;
  pen_draw_mode_table[4] = 3;
  Element el(1, 1, false, false);
  Bitmap* dest = make_bitmap(1, 1, 8);
  Bitmap* pri = make_bitmap(1, 1, 8);
  struct Case {
    unsigned pen;
    int mark_disabled;
    uint8_t byte_before;
    uint32_t mask;
    uint8_t pixel_after, byte_after;
  };
  const Case cases[] = {
      {1, 0, 0x05, 0, 0x20, 0x85},           // shadowed once, marked
      {1, 1, 0x05, 0, 0x20, 0x05},           // shadowed, not marked
      {1, 0, 0x85, 0, 0x10, 0x85},           // the table twice
      {1, 0, 0x05, 1u << 5, 0x40, 0x85},     // refused: the pixel stays, the byte is marked
      {2, 0, 0x85, 0, 0x41, 0x1f},           // drawn over the mark: shadowed value
      {4, 0, 0x85, 0, 0x40, 0x85},           // entry 3: skipped, no write-back
      {2, 0, 0x85, 1u << 5, 0x40, 0x1f},     // refused draw: the byte is claimed
  };
  for (const Case& c : cases) {
    el.put(0, 0, 0, c.pen);
    pixel<uint8_t>(dest, 0, 0) = 0x40;
    pixel<uint8_t>(pri, 0, 0) = c.byte_before;
    shadow_mark_disabled = c.mark_disabled;
    // Set for each case, as the bytes expected after a draw depend on it.
    priority_write_value = 31;
    core(dest, el, Draw{.color = 0x80, .mode = PEN_MODE_PEN_TABLE_RAW, .trans = 0, .pri = pri, .mask = c.mask});
    EXPECT_EQ(pixel<uint8_t>(dest, 0, 0), c.pixel_after) << c.pen << " " << int{c.byte_before};
    EXPECT_EQ(pixel<uint8_t>(pri, 0, 0), c.byte_after) << c.pen << " " << int{c.byte_before};
    EXPECT_EQ(priority_write_value, 31);
  }
  // Without priority the shadow puts 31 back whatever was there before.
  el.put(0, 0, 0, 1);
  priority_write_value = 0x55;
  core(dest, el, Draw{.mode = PEN_MODE_PEN_TABLE, .trans = 0});
  EXPECT_EQ(priority_write_value, 31);
  // An all-zero table draws nothing and touches no priority byte.
  std::memset(pen_draw_mode_table, 0, 256);
  pixel<uint8_t>(pri, 0, 0) = 0x05;
  core(dest, el, Draw{.mode = PEN_MODE_PEN_TABLE_RAW, .trans = 0, .pri = pri});
  EXPECT_EQ(pixel<uint8_t>(pri, 0, 0), 0x05);
  free_bitmap(pri);
  free_bitmap(dest);
}

// Stored values of modes 8 and 10, and the alpha sums.
TEST_F(Draw832ModesTest, ListedValues) {
  Element el(1, 1, false, false);
  el.set.colortable = pal.data();
  std::memset(pen_draw_mode_table, 0, 256);
  pen_draw_mode_table[3] = DRAWMODE_SOURCE;
  for (int depth : {8, 32}) {
    Bitmap* dest = make_bitmap(1, 1, depth);
    el.put(0, 0, 0, 3);
    core(dest, el, Draw{.color = 0x100, .mode = PEN_MODE_PEN_TABLE_RAW, .trans = 0});
    EXPECT_EQ(read(dest, 0, 0), depth == 8 ? 0x03u : 0x103u);
    // The sum is 0xf0 + 0x21 = 0x111, and OR with the old 0x0f gives 0x11f, or 0x1f in a byte. A
    // trans of 5 or 256 does not match the pen; 0x21 does and leaves the pixel alone.
    el.put(0, 0, 0, 0x21);
    for (uint32_t trans : {5u, 256u, 0x21u}) {
      if (depth == 8)
        pixel<uint8_t>(dest, 0, 0) = 0x0f;
      else
        pixel<uint32_t>(dest, 0, 0) = 0x0f;
      core(dest, el, Draw{.color = 0xf0, .mode = PEN_MODE_BLEND_RAW, .trans = trans});
      EXPECT_EQ(read(dest, 0, 0), trans == 0x21 ? 0x0fu : depth == 8 ? 0x1fu : 0x11fu) << trans;
    }
    free_bitmap(dest);
  }
  // Depth 8 marked: the table is read at 0x11f (its swapped bytes 0x1f01).
  Bitmap* dest = make_bitmap(1, 1, 8);
  Bitmap* pri = make_bitmap(1, 1, 8);
  pixel<uint8_t>(dest, 0, 0) = 0x0f;
  pixel<uint8_t>(pri, 0, 0) = 0x80;
  core(dest, el, Draw{.color = 0xf0, .mode = PEN_MODE_BLEND_RAW, .trans = 5, .pri = pri});
  EXPECT_EQ(pixel<uint8_t>(dest, 0, 0), 0x01);
  free_bitmap(pri);
  free_bitmap(dest);
  // Alpha: 0x0000ff onto 0x000001 at rows 256/256 carries into bits 8-15;
  // 255, 0, 255 onto 0 at 128/128 gives 127, 0, 127; the default rows clear bits 24-31.
  struct Case {
    int a, b;
    uint32_t pen, before, after;
  };
  dest = make_bitmap(1, 1, 32);
  el.put(0, 0, 0, 1);
  for (const Case& c : {Case{256, 256, 0x0000ff, 0x000001, 0x000100}, Case{128, 128, 0xff00ff, 0, 0x7f007f},
                        Case{256, 0, 0xab123456u, 0xffffffffu, 0x123456}}) {
    alpha_source_row = alpha_tables[c.a];
    alpha_dest_row = alpha_tables[c.b];
    // Pen 1 of colour 0 reads this entry, so the case's colour reaches the blend without touching
    // the element.
    pal[1] = c.pen;
    for (int mode : {PEN_MODE_ALPHA, PEN_MODE_ALPHA_ONE_PEN}) {
      pixel<uint32_t>(dest, 0, 0) = c.before;
      // With trans 0x0100 in mode 11, pen 1 is the blended pen and pen 0 the transparent one. Mode
      // 12 with trans 0 treats pen 1 the same way, so one expected value serves both.
      core(dest, el, Draw{.mode = mode, .trans = mode == PEN_MODE_ALPHA ? 0u : 0x0100u});
      EXPECT_EQ(pixel<uint32_t>(dest, 0, 0), c.after) << mode << " " << c.a;
    }
  }
  // Mode 11, trans_pen equal to alpha_pen: transparent.
  pixel<uint32_t>(dest, 0, 0) = 7;
  core(dest, el, Draw{.mode = PEN_MODE_ALPHA_ONE_PEN, .trans = 0x0101u});
  EXPECT_EQ(pixel<uint32_t>(dest, 0, 0), 7u);
  free_bitmap(dest);
}

// A direct-colour 32-bit machine has no shadow table: pdrawgfx in the
// pen-table modes leaves the pixels and marks the bytes; a mode-6 draw on a
// machine without a driver colour table draws nothing.
TEST_F(Draw832ModesTest, DirectColourShadowsAndMissingColourTables) {
  palette_shadow_lookup = nullptr;
  md.color_table_len = 0;
  md.video_attributes = VIDEO_RGB_DIRECT;
  Machine->game_colortable = nullptr;
  // With every pen set to shadow, neither mode has a pixel of its own to draw; just the priority
  // bytes can change.
  std::memset(pen_draw_mode_table, DRAWMODE_SHADOW, 256);
  Element el(4, 2, false, false);
  el.set.colortable = pal.data();
  el.set.total = 1;
  el.set.total_colors = 1;
  // Pen 6 is frequent here and is also the transparent pen of the calls below, so the element has
  // holes.
  el.fill_random(3, 6);
  Bitmap* dest = make_bitmap(6, 3, 32);
  Bitmap* layer = make_bitmap(6, 3, 8);
  priority_layer = layer;
  for (int mode : {PEN_MODE_PEN_TABLE, PEN_MODE_PEN_TABLE_RAW}) {
    zolt_test::fill_storage(dest, kCanary);
    zolt_test::fill_storage(layer, 0x03);
    pdrawgfx(dest, &el.set, 0, 0, 0, 0, 1, 1, nullptr, mode, 6, 0);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 6; x++) {
        EXPECT_EQ(pixel<uint32_t>(dest, x, y), 0xa5a5a5a5u);
        // The element covers columns 1 to 4 and rows 1 and 2. Under its solid pens the byte gains
        // bit 7 and nothing else, 0x03 to 0x83, because a shadowing pen does not write back 31.
        const bool under = x >= 1 && x < 5 && y >= 1 && el.pen(0, x - 1, y - 1) != 6;
        EXPECT_EQ(pixel<uint8_t>(layer, x, y), under ? 0x83 : 0x03) << mode << " " << x << "," << y;
      }
  }
  zolt_test::fill_storage(dest, kCanary);
  // No 16-bit entry can equal 0x10000, so transparency cannot explain an untouched pixel; it has
  // to come from the absent table.
  core(dest, el, Draw{.mode = PEN_MODE_TRANSPARENT_COLOR, .trans = 0x10000});
  EXPECT_TRUE(zolt_test::margins_hold(dest, kCanary));
  EXPECT_EQ(pixel<uint32_t>(dest, 0, 0), 0xa5a5a5a5u);
  free_bitmap(layer);
  free_bitmap(dest);
}

// Rows of 1 to 9 pixels at every source alignment, in both storage orders,
// in the modes that read four pens at once, equal the per-pixel rule.
TEST_F(Draw832ModesTest, FourAtOnceRowsAtEveryAlignment) {
  struct ModeCase {
    int mode;
    uint32_t trans;
  };
  // For most rows the list gives both frequent pens, 7 and 9, a role: 7 is transparent in modes
  // 10, 11 and 12, and mode 11 blends 9. The masks of modes 4 and 5 and the value 256 leave both
  // to be drawn.
  const ModeCase modes[] = {{4, 0x22}, {5, 0x80000001u}, {10, 7}, {10, 256}, {11, 0x0907}, {12, 7}, {12, 256}};
  // The weights add up to 256, so no channel overflows: 255 gives 159 + 95 = 254.
  alpha_source_row = alpha_tables[160];
  alpha_dest_row = alpha_tables[96];
  int compared = 0;
  for (int depth : {8, 32})
    for (const ModeCase& mc : modes)
      for (int n = 1; n <= 9; n++)
        for (int align = 0; align < 4; align++)
          for (int transposed = 0; transposed < 2; transposed++)
            for (int with_pri = 0; with_pri < 2; with_pri++) {
              if (depth == 8 && mc.mode >= 11) continue;
              Element el(transposed ? 1 : n, transposed ? n : 1, false, transposed, 1, align);
              el.set.colortable = pal.data();
              uint32_t seed = static_cast<uint32_t>(n * 131 + align * 7 + transposed + mc.mode);
              for (int k = 0; k < n; k++) {
                seed = seed * 1103515245u + 12345u;
                // Half the rolls give pen 7, a quarter give 9 and the rest a random byte, so
                // groups of four equal pens turn up beside mixed ones.
                const unsigned roll = (seed >> 16) % 4;
                el.put(0, transposed ? 0 : k, transposed ? k : 0, roll < 2 ? 7 : roll == 2 ? 9 : (seed >> 8) & 0xff);
              }
              Bitmap* dest = make_bitmap(12, 12, depth);
              Bitmap* ref = make_bitmap(12, 12, depth);
              Bitmap* pri = make_bitmap(12, 12, 8);
              Bitmap* pri_ref = make_bitmap(12, 12, 8);
              zolt_test::fill_storage(dest, kCanary);
              zolt_test::fill_storage(pri, 0x83);
              copy_storage(ref, dest);
              copy_storage(pri_ref, pri);
              const bool raw = mc.mode == 5 || mc.mode == 10;
              // Nine pixels from column 1 or row 2 end at 9 or 10, inside the 12 by 12 bitmap.
              // Nothing is clipped, and the row's length is the element's own.
              Draw d{.color = raw ? 0x40u : 1u, .sx = 1, .sy = 2, .mode = mc.mode, .trans = mc.trans};
              Draw r = d;
              if (with_pri) d.pri = pri, r.pri = pri_ref;
              core(dest, el, d);
              wide_model(ref, el, r, WideModel{key.data(), 160, 96, 0});
              ASSERT_TRUE(same_storage(dest, ref) && same_storage(pri, pri_ref))
                  << "depth " << depth << " mode " << mc.mode << " n " << n << " align " << align << " transposed "
                  << transposed << " pri " << with_pri;
              compared++;
              free_bitmap(pri_ref);
              free_bitmap(pri);
              free_bitmap(ref);
              free_bitmap(dest);
            }
  // The exact number is 1584: 144 row shapes with and without priority, times four mode cases at
  // depth 8 and seven at depth 32.
  EXPECT_GT(compared, 1000);
}
