/*
 * Checks the 8 and 32 bit bitmap copies, the rotate-zoom copies and the scanline functions. The
 * copies run beside slow models that work out each destination pixel alone: both start from
 * identical storage, and the whole storage is compared afterwards. Further tests pin edge cases to
 * worked numbers. Orientation, pens and the priority layer are globals that the functions under
 * test read, so the fixtures set them before each test and restore them after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "support/bitmap_helper.h"
#include "support/log_capture.h"
#include "ui/ui.h"
#include "video/drawgfx.h"

using zolt_test::free_bitmap;
using zolt_test::make_bitmap;
using zolt_test::pixel;

namespace {

// Any depth but 8 is taken as 32 bits wide, so 16-bit bitmaps need their own reader. The cast only
// satisfies pixel's signature; nothing is written.
uint32_t read(const Bitmap* bm, int x, int y) {
  return bm->depth == 8 ? pixel<uint8_t>(const_cast<Bitmap*>(bm), x, y) : pixel<uint32_t>(const_cast<Bitmap*>(bm), x, y);
}
// At depth 8 the value is cut to its low byte, which the tests rely on: 0x1ff is stored as 0xff.
void write(Bitmap* bm, int x, int y, uint32_t v) {
  if (bm->depth == 8)
    pixel<uint8_t>(bm, x, y) = static_cast<uint8_t>(v);
  else
    pixel<uint32_t>(bm, x, y) = v;
}
// Comparing storage instead of the expected area also catches bytes changed where nothing should
// be drawn. The size comes from the first bitmap, so both must have the same dimensions and depth.
bool same_storage(const Bitmap* a, const Bitmap* b) {
  return std::memcmp(zolt_test::bitmap_storage_begin(a), zolt_test::bitmap_storage_begin(b),
                     zolt_test::bitmap_storage_bytes(a)) == 0;
}
void copy_storage(Bitmap* to, const Bitmap* from) {
  std::memcpy(zolt_test::bitmap_storage_begin(to), zolt_test::bitmap_storage_begin(from),
              zolt_test::bitmap_storage_bytes(from));
}
// A small linear congruential generator, so that each failure can be repeated. The shift drops the
// weak low bits and keeps results below 2^24, a limit that the all-ones transparent value depends
// on.
uint32_t next(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// Gives the copies a palette of 300 pens, and saves the machine state and priority layer when the
// fixture is constructed.
class Copy832Test : public ::testing::Test {
 protected:
  MachineState saved_machine = *Machine;
  Bitmap* saved_layer = priority_layer;
  MachineDefinition md{};
  std::vector<uint32_t> pens = std::vector<uint32_t>(300);

  void SetUp() override {
    // Pen i holds 0xc0de0000 + 3i, so pen 5 is 0xc0de000f. Even its low byte differs from the
    // index, which tells a looked-up pixel from a raw one at depth 8 too.
    for (size_t i = 0; i < pens.size(); i++) pens[i] = 0xc0de0000u + static_cast<uint32_t>(i * 3);
    // Must equal the size of pens: the cores take the palette's end from here, the model from the
    // vector.
    md.total_colors = 300;
    Machine->machine = &md;
    Machine->pens = pens.data();
    Machine->orientation = 0;
    ui_clear_message();
  }
  // Runs before the members are destroyed, so Machine no longer points at pens and md when they
  // go.
  void TearDown() override {
    *Machine = saved_machine;
    priority_layer = saved_layer;
  }
};

void copy_core(Bitmap* dest, Bitmap* src, int flipx, int flipy, int sx, int sy, const ClipRect* clip, int mode,
               uint32_t trans) {
  (dest->depth == 8 ? copybitmap_d8 : copybitmap_d32)(dest, src, flipx, flipy, sx, sy, clip, mode, trans);
}

// The copy rule pixel by pixel: which source pixel lands where, and each
// mode's effect (a pen index beyond the palette leaves the pixel).
void copy_model(Bitmap* dest, const Bitmap* src, int flipx, int flipy, int sx, int sy, const ClipRect* clip, int mode,
                uint32_t trans, const std::vector<uint32_t>& pens) {
  // Walks the destination, not the source, so parts of the source that hang over an edge are never
  // visited and need no special case.
  for (int y = 0; y < dest->height; y++)
    for (int x = 0; x < dest->width; x++) {
      // Both ends of the clip are inside it.
      if (clip && (x < clip->min_x || x > clip->max_x || y < clip->min_y || y > clip->max_y)) continue;
      const int c = x - sx, r = y - sy;
      if (c < 0 || r < 0 || c >= src->width || r >= src->height) continue;
      // c and r count from the placed top-left corner; a flip mirrors them within the source, so
      // in a source 5 wide c 0 reads column 4.
      const uint32_t s = read(src, flipx ? src->width - 1 - c : c, flipy ? src->height - 1 - r : r);
      const uint32_t d = read(dest, x, y);
      // The shift binds before the OR and uses only the low five bits of trans: 36 shifts by 4, so
      // 0x02 over 0x03 gives 0x23. Modes 9 and 10 use this value, 9 as a pen index and 10 as it
      // is.
      const uint32_t index = d | s << (trans & 31);
      switch (mode) {
        case 0:
          if (s < pens.size()) write(dest, x, y, pens[s]);
          break;
        case 1: write(dest, x, y, s); break;
        case 3:
          if (s != trans) write(dest, x, y, s);
          break;
        case 9:
          if (index < pens.size()) write(dest, x, y, pens[index]);
          break;
        // Stands for mode 10; the caller passes no other mode that would land here.
        default: write(dest, x, y, index); break;
      }
    }
}

// Both depths, every served mode and flip, sources larger and smaller than
// the destination at every edge, with and without a clip.
TEST_F(Copy832Test, CopiesMatchTheModel) {
  const ClipRect clip{3, 17, 2, 12};
  int compared = 0;
  for (int depth : {8, 32})
    for (int sw : {5, 13, 30})
      for (int mode : {0, 1, 3, 9, 10})
        for (int flips = 0; flips < 4; flips++)
          for (int sx : {-10, -1, 4, 16})
            for (int sy : {-3, 2})
              for (int clipped = 0; clipped < 2; clipped++) {
                // The seed leaves out the clip flag, so the clipped and the unclipped copy of a
                // case start from the same pixels.
                uint32_t seed = static_cast<uint32_t>(sw * 77 + mode * 13 + flips * 5 + sx + sy * 3 + depth);
                Bitmap* dest = make_bitmap(20, 15, depth);
                Bitmap* ref = make_bitmap(20, 15, depth);
                Bitmap* src = make_bitmap(sw, 9, depth);
                zolt_test::fill_storage(dest, 0x5a);
                // About three quarters of the destination is below 8, which keeps many combined
                // indices of mode 9 inside the palette.
                for (int y = 0; y < 15; y++)
                  for (int x = 0; x < 20; x++) write(dest, x, y, next(seed) % 4 ? next(seed) % 8 : next(seed));
                for (int y = 0; y < 9; y++)
                  for (int x = 0; x < sw; x++) {
                    const uint32_t roll = next(seed) % 8;
                    // Mixes the transparent value 2, small values and values up to 399. In mode 9
                    // a source of 18 gives at least 288, still a pen, while 19 gives 304, beyond
                    // the 300.
                    write(src, x, y, roll < 3 ? 2 : roll < 6 ? next(seed) % 64 : next(seed) % 400);
                  }
                copy_storage(ref, dest);
                // 36 rather than 4 makes the cores mask the shift count as the model does.
                const uint32_t trans = mode == 3 ? 2 : (mode >= 9 ? 36 : 0);
                copy_core(dest, src, flips & 1, flips >> 1, sx, sy, clipped ? &clip : nullptr, mode, trans);
                copy_model(ref, src, flips & 1, flips >> 1, sx, sy, clipped ? &clip : nullptr, mode, trans, pens);
                ASSERT_TRUE(same_storage(dest, ref)) << "depth " << depth << " width " << sw << " mode " << mode
                                                     << " flips " << flips << " at " << sx << "," << sy
                                                     << (clipped ? " clipped" : "");
                compared++;
                free_bitmap(src);
                free_bitmap(ref);
                free_bitmap(dest);
              }
  // Guards against loops that compare nothing; the lists give 2 * 3 * 5 * 4 * 4 * 2 * 2 = 1920
  // cases.
  EXPECT_GT(compared, 900);
  // Every mode in the list is a served one, so no refusal message may have appeared.
  EXPECT_STREQ(ui_last_message(), "");
}

TEST_F(Copy832Test, ModesAndTheirEdges) {
  for (int depth : {8, 32}) {
    SCOPED_TRACE(depth);
    Bitmap* dest = make_bitmap(8, 4, depth);
    Bitmap* src = make_bitmap(20, 2, depth);
    // Each pixel of row 0 holds its own column number, so a copied value tells where it was read.
    for (int x = 0; x < 20; x++) write(src, x, 0, static_cast<uint32_t>(x));
    // sx = -10 skips the first ten columns, the last ten under flip_x.
    copy_core(dest, src, 0, 0, -10, 0, nullptr, PEN_MODE_OPAQUE_RAW, 0);
    EXPECT_EQ(read(dest, 0, 0), 10u);
    copy_core(dest, src, 1, 0, -10, 0, nullptr, PEN_MODE_OPAQUE_RAW, 0);
    // Ten placed columns lie left of the destination, so x 0 shows placed column 10, which is
    // source column 19 - 10 = 9 when mirrored; x 7 shows 19 - 17 = 2.
    EXPECT_EQ(read(dest, 0, 0), 9u);
    EXPECT_EQ(read(dest, 7, 0), 2u);
    // Outside in an unserved mode: silent. Visible: the message, nothing copied.
    ui_clear_message();
    copy_core(dest, src, 0, 0, 8, 0, nullptr, PEN_MODE_TRANSPARENT_PEN, 0);
    EXPECT_STREQ(ui_last_message(), "");
    for (int mode : {2, 4, 5, 6, 7, 8, 11, -1}) {
      ui_clear_message();
      copy_core(dest, src, 0, 0, 0, 0, nullptr, mode, 0);
      EXPECT_STREQ(ui_last_message(), "copybitmap pen mode not supported") << mode;
      // The 9 of the flipped copy is still there, so the refused mode wrote nothing.
      EXPECT_EQ(read(dest, 0, 0), 9u);
    }
    // Mode 10 with 4, and with 36: 0x03 under 0x02 becomes 0x23.
    for (uint32_t n : {4u, 36u}) {
      write(dest, 0, 1, 0x03);
      write(src, 0, 1, 0x02);
      copy_core(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_BLEND_RAW, n);
      EXPECT_EQ(read(dest, 0, 1), 0x23u);
    }
    // Mode 3 with 0: zero pixels leave the destination.
    write(dest, 0, 0, 0x77);
    copy_core(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN_RAW, 0);
    EXPECT_EQ(read(dest, 0, 0), 0x77u);
    EXPECT_EQ(read(dest, 1, 0), 1u);
    // Mode 3 with 0x1ff: nothing matches at depth 8; at depth 32 0x1ff does.
    write(src, 0, 0, 0x1ff);
    write(dest, 0, 0, 0x77);
    copy_core(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_TRANSPARENT_PEN_RAW, 0x1ff);
    // At depth 8 the source pixel was stored as 0xff while the transparent value stays 0x1ff, so
    // they differ and the pixel is copied.
    EXPECT_EQ(read(dest, 0, 0), depth == 8 ? 0xffu : 0x77u);
    // Mode 0: a pixel beyond the palette is left out, with one log line.
    write(src, 0, 0, depth == 8 ? 0 : 400);
    write(src, 1, 0, depth == 8 ? 0 : 401);
    write(dest, 0, 0, 0x55);
    md.total_colors = depth == 8 ? 0 : 300;  // depth 8: no palette at all
    zolt_test::LogCapture log;
    copy_core(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0);
    log.stop();
    EXPECT_EQ(read(dest, 0, 0), 0x55u);
    // Several pixels are out of range at both depths, yet only the first is logged. The pen is
    // printed in hexadecimal: 400 is 190.
    EXPECT_EQ(log.lines, std::vector<std::string>{depth == 8 ? "copybitmap: pen 0 is beyond the palette; pixel left out\n"
                                                             : "copybitmap: pen 190 is beyond the palette; pixel left out\n"});
    // The next round draws with the full palette again.
    md.total_colors = 300;
    free_bitmap(src);
    free_bitmap(dest);
  }
}

// The public copies reach the cores at both depths; a source of another
// depth is not read.
TEST_F(Copy832Test, PublicCopiesReachTheCores) {
  for (int depth : {8, 32}) {
    SCOPED_TRACE(depth);
    Bitmap* dest = make_bitmap(4, 2, depth);
    Bitmap* src = make_bitmap(4, 2, depth);
    Bitmap* other = make_bitmap(4, 2, depth == 8 ? 32 : 8);
    // A nonzero fill, so that any pixel taken from the bitmap of the wrong depth would show in the
    // destination.
    zolt_test::fill_storage(other, 0x77);
    write(src, 1, 0, 5);
    copybitmap(dest, src, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0);
    // Through the public call the opaque mode stores the raw 5, not pen 5, whose low byte would be
    // 0x0f.
    EXPECT_EQ(read(dest, 1, 0), 5u);
    write(src, 2, 0, 6);
    // Start 0 and steps of 0x10000, one source pixel for each destination pixel, make this a plain
    // copy.
    copyrozbitmap(dest, src, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, PEN_MODE_OPAQUE, 0, 0);
    EXPECT_EQ(read(dest, 2, 0), 6u);
    copybitmap(dest, other, 0, 0, 0, 0, nullptr, PEN_MODE_OPAQUE, 0);
    copyrozbitmap(dest, other, 0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, PEN_MODE_OPAQUE, 0, 0);
    EXPECT_EQ(read(dest, 2, 0), 6u);
    EXPECT_EQ(read(dest, 3, 1), 0u);
    free_bitmap(other);
    free_bitmap(src);
    free_bitmap(dest);
  }
}

// ---- Rotate-zoom ----

struct Roz {
  // One rotate-zoom call. Start and steps are 16.16 fixed point: ixx and ixy move the source x and
  // y for each destination column, iyx and iyy for each row. A priority of 0 leaves the layer
  // alone, and wrap needs a source whose sides are powers of two.
  uint32_t startx, starty;
  int ixx, ixy, iyx, iyy;
  int wrap;
  const ClipRect* clip;
  uint32_t trans, priority;
};

void roz_core(Bitmap* dest, Bitmap* src, const Roz& r) {
  (dest->depth == 8 ? copyrozbitmap_d8 : copyrozbitmap_d32)(dest, src, r.startx, r.starty, r.ixx, r.ixy, r.iyx,
                                                            r.iyy, r.wrap, r.clip, 2, r.trans, r.priority);
}

// The map pixel by pixel, with the screen orientation applied to the start,
// the steps and the rectangle first.
void roz_model(Bitmap* dest, const Bitmap* src, Roz r, Bitmap* pri) {
  const uint32_t W = static_cast<uint32_t>(src->width) << 16, H = static_cast<uint32_t>(src->height) << 16;
  // Unsigned, so negative steps and positions wrap modulo 2^32 without signed overflow. A position
  // left of or above the source becomes a huge number, and the one test against W or H rejects
  // both sides.
  uint32_t sx = r.startx, sy = r.starty, ixx = r.ixx, ixy = r.ixy, iyx = r.iyx, iyy = r.iyy;
  int x0 = 0, x1 = dest->width - 1, y0 = 0, y1 = dest->height - 1;
  if (r.clip) {
    x0 = r.clip->min_x, x1 = r.clip->max_x, y0 = r.clip->min_y, y1 = r.clip->max_y;
    // The start belongs to destination pixel (0, 0), so it is moved on to the clip's corner: min_x
    // 2 with a unit step adds two source columns.
    sx += x0 * ixx + y0 * iyx;
    sy += x0 * ixy + y0 * iyy;
  }
  const int o = Machine->orientation;
  if (o & ORIENTATION_SWAP_XY) {
    std::swap(sx, sy), std::swap(ixx, iyy), std::swap(ixy, iyx);
    // The clip comes in unrotated coordinates and must be swapped; without one the rectangle is
    // already the destination as stored.
    if (r.clip) std::swap(x0, y0), std::swap(x1, y1);
  }
  if (o & ORIENTATION_FLIP_X) {
    const uint32_t w = static_cast<uint32_t>(x1 - x0);
    // The source counts as mirrored too, so the start is mirrored within W and moved back over the
    // width. With 16 source columns, start 0, unit steps and 24 destination columns, the last one
    // reads 0xfffff, source column 15.
    sx = W - sx - 1 - ixx * w;
    ixy = 0 - ixy;
    // ixy is already negated here, so this adds the original step times w, and the last column
    // gets the y that the first had before.
    sy -= ixy * w;
    iyx = 0 - iyx;
    // Mirrors the rectangle in the destination: in 24 columns, 2 to 19 becomes 4 to 21. Both new
    // ends are computed before either old one is overwritten.
    const int a = dest->width - 1 - x1, b = dest->width - 1 - x0;
    x0 = a, x1 = b;
  }
  // The same for rows, working on what the swap and the horizontal flip left behind; the order of
  // the three steps is part of the result. iyx is negated before it corrects sx.
  if (o & ORIENTATION_FLIP_Y) {
    const uint32_t h = static_cast<uint32_t>(y1 - y0);
    iyx = 0 - iyx;
    sy = H - sy - 1;
    sx -= iyx * h;
    sy -= iyy * h;
    ixy = 0 - ixy;
    const int a = dest->height - 1 - y1, b = dest->height - 1 - y0;
    y0 = a, y1 = b;
  }
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      // Offsets count from the rectangle's corner because the start has been moved there.
      const uint32_t i = static_cast<uint32_t>(x - x0), j = static_cast<uint32_t>(y - y0);
      uint32_t cx = sx + i * ixx + j * iyx, cy = sy + i * ixy + j * iyy;
      if (r.wrap) {
        // The mask works as a remainder for powers of two only: in a source 16 wide, column -1
        // becomes 15.
        cx = ((cx >> 16) & (src->width - 1)) << 16, cy = ((cy >> 16) & (src->height - 1)) << 16;
      } else if (cx >= W || cy >= H) {
        continue;
      }
      const uint32_t p = read(src, static_cast<int>(cx >> 16), static_cast<int>(cy >> 16));
      // A transparent pixel changes neither the destination nor the layer.
      if (p == r.trans) continue;
      write(dest, x, y, p);
      // The bits are added to what the layer holds: 0x04 on 0x21 leaves 0x25.
      if (r.priority) pixel<uint8_t>(pri, x, y) |= static_cast<uint8_t>(r.priority);
    }
}

// Adds a priority layer of the same 24x20 size as the destinations of the random test.
class Roz832Test : public Copy832Test {
 protected:
  Bitmap* layer = make_bitmap(24, 20, 8);
  void SetUp() override {
    Copy832Test::SetUp();
    priority_layer = layer;
  }
  // The base class puts the old priority_layer back first, so the global does not point at the
  // layer when it is freed.
  void TearDown() override {
    Copy832Test::TearDown();
    free_bitmap(layer);
  }
};

// The four paths against the model on seeded random maps, in every
// orientation, with and without a clip, both depths.
TEST_F(Roz832Test, EveryPathMatchesTheModel) {
  // No end is above 19, so the clip stays inside 24x20 even after x and y are swapped.
  const ClipRect clip{2, 19, 3, 16};
  Bitmap* pri_ref = make_bitmap(24, 20, 8);
  int compared = 0;
  for (int depth : {8, 32}) {
    Bitmap* src = make_bitmap(16, 16, depth);
    Bitmap* dest = make_bitmap(24, 20, depth);
    Bitmap* ref = make_bitmap(24, 20, depth);
    uint32_t seed = static_cast<uint32_t>(depth);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) write(src, x, y, next(seed) % 4 ? next(seed) : 3);
    for (int o = 0; o < 8; o++)
      for (int path = 0; path < 4; path++)
        for (int k = 0; k < 12; k++) {
          Machine->orientation = o;
          Roz r{};
          // Starts run from -12 to just under 28 pixels, so maps begin before, inside and beyond
          // the 16-pixel source.
          r.startx = static_cast<uint32_t>(static_cast<int>(next(seed) % (40 << 16)) - (12 << 16));
          r.starty = static_cast<uint32_t>(static_cast<int>(next(seed) % (40 << 16)) - (12 << 16));
          // Unit steps are the default, and path 2 keeps them as the plain unscaled copy.
          r.ixx = r.iyy = 0x10000;
          if (path == 0) {  // rotation and shear
            // Steps lie between -1.5 and just under 1.5 source pixels, so they shrink, enlarge and
            // mirror.
            r.ixx = static_cast<int>(next(seed) % 0x30000) - 0x18000;
            r.ixy = static_cast<int>(next(seed) % 0x30000) - 0x18000;
            r.iyx = static_cast<int>(next(seed) % 0x30000) - 0x18000;
            r.iyy = static_cast<int>(next(seed) % 0x30000) - 0x18000;
          } else if (path == 1) {  // wraparound
            r.wrap = 1;
            r.ixx = static_cast<int>(next(seed) % 0x30000) - 0x18000;
            // Odd cases drift a quarter of a source row per column; even ones stay on one row for
            // the whole line.
            r.ixy = k & 1 ? 0x4000 : 0;
          } else if (path == 3) {  // zoom
            r.ixx = static_cast<int>(next(seed) % 0x30000) - 0x18000;
            r.iyy = static_cast<int>(next(seed) % 0x30000) - 0x18000;
          }
          // The bits of k choose the options: 2 the clip, 4 the transparent value, 8 the priority.
          // So k 10 is clipped and marks the layer.
          r.clip = k & 2 ? &clip : nullptr;
          // No source pixel can be all ones, since the generator stays below 2^24, so this value
          // means that everything is drawn.
          r.trans = k & 4 ? 3 : 0xffffffffu;
          r.priority = k & 8 ? 0x04 : 0;
          zolt_test::fill_storage(dest, 0x5a);
          zolt_test::fill_storage(layer, 0x21);
          copy_storage(ref, dest);
          copy_storage(pri_ref, layer);
          roz_core(dest, src, r);
          roz_model(ref, src, r, pri_ref);
          // The layer is compared in cases without priority too, where it has to stay as filled.
          ASSERT_TRUE(same_storage(dest, ref) && same_storage(layer, pri_ref))
              << "depth " << depth << " orientation " << o << " path " << path << " case " << k;
          compared++;
        }
    free_bitmap(ref);
    free_bitmap(dest);
    free_bitmap(src);
  }
  free_bitmap(pri_ref);
  EXPECT_EQ(compared, 2 * 8 * 4 * 12);
}

TEST_F(Roz832Test, ListedCases) {
  for (int depth : {8, 32}) {
    SCOPED_TRACE(depth);
    Bitmap* src = make_bitmap(8, 4, depth);
    Bitmap* dest = make_bitmap(16, 4, depth);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 8; x++) write(src, x, y, 0x10u + static_cast<uint32_t>(x));
    // Clears the destination; source pixels start at 0x10, so 0 means not drawn.
    auto fresh = [&] { zolt_test::fill_storage(dest, 0); };
    // Unit scale from -5: column 0 lands at x 5.
    fresh();
    // -5 in 16.16 puts source column 0 at x 5 and column 7 at x 12; x 13 is past the source's
    // width.
    roz_core(dest, src, Roz{static_cast<uint32_t>(-5 * 65536), 0, 0x10000, 0, 0, 0x10000, 0, nullptr, 0xffffffffu, 0});
    EXPECT_EQ(read(dest, 4, 0), 0u);
    EXPECT_EQ(read(dest, 5, 0), 0x10u);
    EXPECT_EQ(read(dest, 12, 0), 0x17u);
    EXPECT_EQ(read(dest, 13, 0), 0u);
    // From the source's width: nothing.
    fresh();
    roz_core(dest, src, Roz{8u << 16, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, 0xffffffffu, 0});
    for (int x = 0; x < 16; x++) EXPECT_EQ(read(dest, x, 0), 0u);
    // Half steps: two columns per source column, from 0x4000 too.
    for (uint32_t start : {0u, 0x4000u}) {
      fresh();
      // From 0x4000, x 1 is at 0xc000, still column 0, and x 2 at 0x14000, column 1, so the
      // quarter-pixel start does not change the pairs.
      roz_core(dest, src, Roz{start, 0, 0x8000, 0, 0, 0x10000, 0, nullptr, 0xffffffffu, 0});
      for (int x = 0; x < 16; x++) EXPECT_EQ(read(dest, x, 0), 0x10u + static_cast<uint32_t>(x / 2)) << start << " " << x;
    }
    // -1: the all-ones pixel is transparent at depth 32 only.
    write(src, 0, 0, 0xffffffffu);
    fresh();
    roz_core(dest, src, Roz{0, 0, 0x10000, 0, 0, 0x10000, 0, nullptr, 0xffffffffu, 0});
    EXPECT_EQ(read(dest, 0, 0), depth == 8 ? 0xffu : 0u);
    free_bitmap(dest);
    free_bitmap(src);
  }
  // Wraparound on 256 x 256 from -1: column 255 first.
  Bitmap* big = make_bitmap(256, 256, 32);
  Bitmap* dest = make_bitmap(4, 2, 32);
  for (int x = 0; x < 256; x++) pixel<uint32_t>(big, x, 0) = static_cast<uint32_t>(x);
  priority_layer = layer;
  // Both row steps are 0, so each destination row reads source row 0. The start of -1 wraps to
  // column 255, and the next column is 0.
  roz_core(dest, big, Roz{static_cast<uint32_t>(-65536), 0, 0x10000, 0, 0, 0, 1, nullptr, 0xffffffffu, 0x04});
  EXPECT_EQ(pixel<uint32_t>(dest, 0, 0), 255u);
  EXPECT_EQ(pixel<uint32_t>(dest, 1, 0), 0u);
  EXPECT_EQ(pixel<uint8_t>(layer, 0, 0), 0x04);
  free_bitmap(dest);
  free_bitmap(big);
}

// ---- Scanlines ----

TEST_F(Copy832Test, ScanlinesOnEveryDepth) {
  const uint8_t line8[4] = {1, 2, 255, 7};
  const uint32_t line32[4] = {0x11223344u, 7, 0xffffffffu, 0x00000102u};
  Bitmap* layer = make_bitmap(6, 5, 8);
  priority_layer = layer;
  for (int depth : {8, 16, 32}) {
    SCOPED_TRACE(depth);
    // Adds the 16-bit case that read does not cover.
    auto at = [&](Bitmap* bm, int x, int y) -> uint32_t {
      return depth == 16 ? pixel<uint16_t>(bm, x, y) : read(bm, x, y);
    };
    // What a pixel of this depth can hold; wider values are expected to lose their upper bits.
    const uint32_t cut = depth == 8 ? 0xff : depth == 16 ? 0xffff : 0xffffffffu;
    struct Case {
      int orientation;
      int x0, y0, dx, dy;  // where the line of (2, 1) lands
    };
    // In a bitmap 6 wide, FLIP_X takes column 2 to 6 - 1 - 2 = 3 and the line runs left; SWAP_XY
    // starts it at (1, 2) and runs down.
    for (const Case& c : {Case{0, 2, 1, 1, 0}, Case{ORIENTATION_SWAP_XY, 1, 2, 0, 1}, Case{ORIENTATION_FLIP_X, 3, 1, -1, 0}}) {
      Machine->orientation = c.orientation;
      Bitmap* bm = make_bitmap(6, 6, depth);
      zolt_test::fill_storage(bm, 0);
      // Without pens the values are stored raw, and -1 makes nothing transparent: the 255 is
      // drawn.
      scanline_draw_8(bm, 2, 1, 4, line8, nullptr, -1);
      for (int i = 0; i < 4; i++) EXPECT_EQ(at(bm, c.x0 + i * c.dx, c.y0 + i * c.dy), line8[i]) << c.orientation;
      zolt_test::fill_storage(bm, 0);
      scanline_draw_32(bm, 2, 1, 4, line32, nullptr, 7);
      for (int i = 0; i < 4; i++)
        EXPECT_EQ(at(bm, c.x0 + i * c.dx, c.y0 + i * c.dy), i == 1 ? 0 : line32[i] & cut) << c.orientation;
      uint8_t out8[4];
      uint32_t out32[4];
      // Extraction follows the same orientation, so reading from (2, 1) gives back the line just
      // drawn, less the bits that the depth cut and the transparent pixel.
      scanline_extract_8(bm, 2, 1, 4, out8);
      scanline_extract_32(bm, 2, 1, 4, out32);
      for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out8[i], static_cast<uint8_t>(i == 1 ? 0 : line32[i]));
        EXPECT_EQ(out32[i], i == 1 ? 0 : line32[i] & cut);
      }
      free_bitmap(bm);
    }
    // A priority form whose orientation equals the machine's: untransformed,
    // with pens and the priority byte under each pixel drawn.
    Machine->orientation = ORIENTATION_FLIP_X | ORIENTATION_SWAP_XY;
    Bitmap* bm = make_bitmap(6, 5, depth);
    zolt_test::fill_storage(bm, 0);
    zolt_test::fill_storage(layer, 0);
    uint32_t pens[256] = {};
    // Pen 2 is nonzero so that the transparent pixel would show if drawn. Transparency is decided
    // by the line's value 2, not by the pen's colour.
    pens[1] = 0xabcdef01u, pens[2] = 0x0202u, pens[7] = 9, pens[255] = 0x12345678u;
    scanline_draw_priority_8(bm, 1, 3, 4, line8, pens, 2, ORIENTATION_FLIP_X | ORIENTATION_SWAP_XY, 0x15);
    EXPECT_EQ(at(bm, 1, 3), 0xabcdef01u & cut);
    EXPECT_EQ(at(bm, 2, 3), 0u);
    EXPECT_EQ(at(bm, 3, 3), 0x12345678u & cut);
    EXPECT_EQ(at(bm, 4, 3), 9u);
    EXPECT_EQ(pixel<uint8_t>(layer, 1, 3), 0x15);
    // The pixel left out keeps its old priority as well.
    EXPECT_EQ(pixel<uint8_t>(layer, 2, 3), 0);
    zolt_test::fill_storage(bm, 0);
    scanline_draw_priority_32(bm, 0, 0, 4, line32, nullptr, -1, ORIENTATION_FLIP_X | ORIENTATION_SWAP_XY, 0x15);
    // Unlike the rotate-zoom copy at depth 32, the scanline form with -1 still draws an all-ones
    // pixel.
    EXPECT_EQ(at(bm, 2, 0), 0xffffffffu & cut);
    free_bitmap(bm);
  }
  free_bitmap(layer);
}

}  // namespace
