// The VESA screen blitters against a reference scaler: every defined slot of
// every pixel kind, full frame and dirty blocks, the fast copy loops and
// the plain path, on random bitmaps, skips, offsets and pitches, into a
// framebuffer filled with guard bytes; the page flip of triple buffering
// and the empty slots.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common.h"
#include "msdos/blit.h"
#include "msdos/config.h"
#include "msdos/video.h"
#include "platform/pc_models.h"
#include "platform/vesa.h"
#include "support/log_capture.h"

using namespace zolt_test;

namespace {

// One row per pixel kind. The two 16-bit kinds share depth and byte size and differ only in their
// table and in whether source pixels pass through the palette.
struct KindCase {
  const char* name;
  BlitterTable* table;
  int depth;  // of the screen
  int bytes;  // per pixel, source and screen
  // True when a source pixel is an index into video.palette_16bit_lookup rather than a colour to
  // copy as it stands.
  bool lookup;
};

const KindCase kinds[] = {
    {"8bpp", &blitters_8bpp, 8, 1, false},
    {"16bpp", &blitters_16bpp, 16, 2, false},
    {"16bpp_lookup", &blitters_16bpp_lookup, 16, 2, true},
    {"32bpp", &blitters_32bpp, 32, 4, false},
};

// Googletest finds this overload by argument lookup and prints the kind's name instead of a dump
// of the struct's bytes.
void PrintTo(const KindCase& k, std::ostream* os) { *os << k.name; }

// A bitmap with a row pitch of its own (rows need not follow each other
// tightly).
struct TestBitmap {
  // The bitmap points into lines, and lines points into storage, so this object must outlive every
  // blit. A plain copy would still point at the source's vectors; random_area returns a fresh
  // temporary, which is built in place.
  std::vector<uint8_t> storage;
  std::vector<void*> lines;
  Bitmap bitmap{};
  TestBitmap(int width, int height, int bytes, int pitch, std::mt19937& rng) {
    // Sized once before any row pointer is taken, since a later resize could move the bytes.
    storage.resize(size_t(pitch) * size_t(height));
    for (uint8_t& b : storage) b = uint8_t(rng());
    for (int y = 0; y < height; y++) lines.push_back(storage.data() + size_t(y) * size_t(pitch));
    bitmap.width = width;
    bitmap.height = height;
    bitmap.depth = bytes * 8;
    bitmap.line = lines.data();
    bitmap.base = storage.data();
    // Exact only when the pitch is a whole number of pixels, which random_area ensures by
    // multiplying by the pixel size last.
    bitmap.rowpixels = pitch / bytes;
    bitmap.rowbytes = pitch;
  }
};

// The framebuffer as bytes, line after line of framebuffer_pitch().
std::vector<uint8_t> framebuffer() {
  const int pitch = pcmodel::framebuffer_pitch();
  std::vector<uint8_t> out;
  for (int y = 0; y < dos::screen->virtual_h; y++) {
    const uint8_t* l = pcmodel::framebuffer_line(y);
    out.insert(out.end(), l, l + pitch);
  }
  return out;
}

void guard_fill() {
  const int pitch = pcmodel::framebuffer_pitch();
  for (int y = 0; y < dos::screen->virtual_h; y++)
    std::memset(dos::screen->write_bank(dos::screen, y), 0x5A ^ (y * 13), size_t(pitch));
}

// What the slot should write: nearest neighbour, scan lines leaving the
// last line of each row's group alone; for the dirty kind only the blocks
// marked, cut at the copied columns and lines.
void reference(std::vector<uint8_t>& fb, const KindCase& k, const Bitmap& bm, int x, int y, bool scanlines,
               bool dirty, int page) {
  const int pitch = pcmodel::framebuffer_pitch();
  // With y = 3 and scan lines, two of three lines are painted and the third keeps its guard bytes.
  // Callers pass scanlines only with y above 1, so at least one line is drawn.
  const int lines = scanlines ? y - 1 : y;
  for (int r = 0; r < video.gfx_display_lines; r++) {
    const auto* row = static_cast<const uint8_t*>(bm.line[dos_settings.skiplines + r]);
    for (int c = 0; c < video.gfx_display_columns; c++) {
      // Blocks are 16 x 16 source pixels counted from the first copied pixel, not from the
      // bitmap's corner: row 35, column 20 looks at grid row 2, column 1, whatever the skips are.
      if (dirty && !video.dirty_grid[size_t(r / 16) * DIRTY_GRID_COLUMNS + size_t(c / 16)]) continue;
      uint8_t px[4];
      std::memcpy(px, row + size_t(dos_settings.skipcolumns + c) * size_t(k.bytes), size_t(k.bytes));
      if (k.lookup) {
        uint16_t p;
        std::memcpy(&p, px, 2);
        // Table entries are 32 bits wide; the screen pixel is the low half.
        const uint16_t colour = uint16_t(video.palette_16bit_lookup[p]);
        std::memcpy(px, &colour, 2);
      }
      for (int l = 0; l < lines; l++) {
        uint8_t* line = &fb[size_t(video.gfx_yoffset + r * y + l) * size_t(pitch)];
        // The page is a horizontal offset in pixels, so it is added before scaling by the pixel
        // size.
        for (int j = 0; j < x; j++)
          std::memcpy(line + size_t(page + video.gfx_xoffset + c * x + j) * size_t(k.bytes), px, size_t(k.bytes));
      }
    }
  }
}

::testing::AssertionResult same_bytes(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
  if (want.size() != got.size()) return ::testing::AssertionFailure() << "framebuffer sizes differ";
  const int pitch = pcmodel::framebuffer_pitch();
  for (size_t i = 0; i < want.size(); i++)
    if (want[i] != got[i])
      return ::testing::AssertionFailure() << "first difference at line " << i / size_t(pitch) << " byte "
                                           << i % size_t(pitch) << ": want " << int(want[i]) << ", got "
                                           << int(got[i]);
  return ::testing::AssertionSuccess();
}

class Blit : public PcModels, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    PcModels::SetUp();
    video_reset();
    dos_settings.triplebuffer = 0;
  }
  // The text mode is set while the models are still up; the base class is torn down last,
  // mirroring SetUp.
  void TearDown() override {
    dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0);
    video_reset();
    PcModels::TearDown();
  }

  void set_mode(const KindCase& k, int driver, int virtual_w = 0) {
    dos::set_color_depth(k.depth);
    ASSERT_EQ(dos::set_gfx_mode(driver, 640, 480, virtual_w, 0), 0) << dos::allegro_error;
    // Tables that repeat a byte: 0xAB becomes 0xABAB in the first and 0xABABABAB in the second.
    for (int i = 0; i < 256; i++) {
      video.double_byte[i] = uint16_t(i | i << 8);
      video.replicate_byte[i] = uint32_t(i) * 0x01010101u;
    }
    video.palette_16bit_lookup.resize(0x10000);
    std::mt19937 rng(7);
    // The same colour sits in both halves, for example 0x1234 gives 0x12341234. There are 0x10000
    // entries because the random source pixels can take any 16-bit value.
    for (uint32_t& e : video.palette_16bit_lookup) e = (rng() & 0xFFFF) * 0x10001u;
    video.dirty_grid.assign(DIRTY_GRID_MIN_SIZE, 0);
  }

  // A random picture for the slot's multiplies: skips, offsets, copied
  // size and row pitch.
  TestBitmap random_area(const KindCase& k, int x, int y, std::mt19937& rng) {
    video.xmultiply = x;
    video.ymultiply = y;
    video.gfx_xoffset = int(rng() % 9) * 8;
    video.gfx_yoffset = int(rng() % 21);
    // The division by 4 applies to the minimum, so the copied width is a multiple of 4 up to 160.
    // For x = 4 and an offset of 64, (640 - 64) / 4 = 144 columns, which end exactly at pixel 640.
    const int max_columns = std::min(160, (640 - video.gfx_xoffset) / x) / 4;
    const int max_lines = std::min(70, (480 - video.gfx_yoffset) / y);
    video.gfx_display_columns = 4 * (1 + int(rng() % unsigned(max_columns)));
    video.gfx_display_lines = 1 + int(rng() % unsigned(max_lines));
    // Skips need not be multiples of 16 or of 4, so copies also start at unaligned source pixels.
    dos_settings.skipcolumns = int(rng() % 24);
    dos_settings.skiplines = int(rng() % 24);
    const int width = dos_settings.skipcolumns + video.gfx_display_columns + int(rng() % 16);
    const int height = dos_settings.skiplines + video.gfx_display_lines + int(rng() % 4) + 1;
    const int pitch = (width + int(rng() % 8)) * k.bytes;
    return TestBitmap(width, height, k.bytes, pitch, rng);
  }
};

std::string kind_name(const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; }

TEST_P(Blit, EveryDefinedSlotWritesWhatTheReferenceScalerWrites) {
  const KindCase& k = GetParam();
  std::mt19937 rng(1234);
  int defined = 0;
  struct Path {
    const char* name;
    int driver;
    int mmx;
    bool avx2;  // where the processor has it
  } paths[] = {{"linear, copy loops", dos::GFX_DRIVER_VBE3, 1, true},
               {"linear, copy loops, SSE2 only", dos::GFX_DRIVER_VBE3, 1, false},
               {"linear, plain", dos::GFX_DRIVER_VB2L, 0, true},
               {"banked", dos::GFX_DRIVER_VB2B, 1, true}};
  const struct KeepAvx2 {
    // The destructor restores the global flag even when an ASSERT leaves the test early.
    bool was = blit_avx2;
    ~KeepAvx2() { blit_avx2 = was; }
  } keep;
  for (const Path& path : paths) {
    set_mode(k, path.driver);
    video.use_mmx = path.mmx;
    // AVX2 can only be switched off here, never on where the flag was off at the start.
    blit_avx2 = keep.was && path.avx2;
    for (int slot = 0; slot < BLITTER_SLOTS; slot++) {
      BlitFunction f = k.table->slot[slot];
      if (f == blitscreen_undefined) continue;
      defined++;
      // A slot number is 12 * (x - 1) + 4 * (y - 1) + 2 for scan lines + 1 for dirty. Slot 19 is
      // therefore 2 x 2, scan lines, dirty.
      const int x = slot / 12 + 1, y = slot / 4 % 3 + 1;
      const bool scanlines = (slot & 2) && y > 1, dirty = slot & 1;
      for (int trial = 0; trial < 4; trial++) {
        SCOPED_TRACE(std::string(path.name) + ", " + blitter_name(k.table, slot) + ", trial " +
                     std::to_string(trial));
        TestBitmap bm = random_area(k, x, y, rng);
        // Trial 0 an empty grid, 1 a full one, then random blocks.
        for (uint8_t& b : video.dirty_grid) b = trial == 0 ? 0 : trial == 1 ? 1 : (rng() % 3 == 0);
        guard_fill();
        // The expectation starts from the guard bytes, so the comparison also covers everything
        // the blitter must leave alone.
        std::vector<uint8_t> want = framebuffer();
        reference(want, k, bm.bitmap, x, y, scanlines, dirty, 0);
        f(&bm.bitmap);
        ASSERT_TRUE(same_bytes(want, framebuffer()));
        if (dirty && trial == 1) {
          // A full grid copies what the slot's full-frame blitter copies.
          guard_fill();
          // Clearing bit 0 gives the full-frame slot with the same multiplies. The second run of f
          // reuses the grid, so this also needs the blitter to leave the marks set.
          k.table->slot[slot - 1](&bm.bitmap);
          const std::vector<uint8_t> full = framebuffer();
          guard_fill();
          f(&bm.bitmap);
          ASSERT_TRUE(same_bytes(full, framebuffer()));
        }
      }
    }
  }
  // Counted once per path and slot, not per trial: 4 paths times 38 filled slots.
  EXPECT_EQ(defined, 4 * 38);  // 34 functions; two pairs of slots share theirs
}

TEST_P(Blit, TripleBufferingShowsEachPageInTurn) {
  const KindCase& k = GetParam();
  std::mt19937 rng(99);
  // Three pages of 1024 pixels side by side; the last visible pixel of the third is below 2048 +
  // 640, inside the 3072.
  set_mode(k, dos::GFX_DRIVER_VBE3, 3 * 1024);
  dos_settings.triplebuffer = 1;
  video.page_width = 1024;
  video.page_offset = 0;
  video.use_mmx = 1;
  const int slot = 16 + 2;  // 2 x 2 with scan lines
  TestBitmap bm = random_area(k, 2, 2, rng);
  std::vector<int> starts;
  for (int frame = 0; frame < 4; frame++) {
    // Read before the blit, because the blitter moves page_offset on to the next page.
    const int page = video.page_offset;
    guard_fill();
    std::vector<uint8_t> want = framebuffer();
    reference(want, k, bm.bitmap, 2, 2, true, false, page);
    k.table->slot[slot](&bm.bitmap);
    ASSERT_TRUE(same_bytes(want, framebuffer())) << "frame " << frame;
    starts.push_back(pcmodel::display_start_x());
  }
  // The display start after each frame is the page just drawn, and the fourth frame wraps to the
  // first.
  EXPECT_EQ(starts, (std::vector<int>{0, 1024, 2048, 0}));
  // The dirty blitter draws into the first page and never flips.
  guard_fill();
  std::vector<uint8_t> want = framebuffer();
  std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), 1);
  reference(want, k, bm.bitmap, 2, 2, true, true, 0);
  k.table->slot[slot + 1](&bm.bitmap);
  EXPECT_TRUE(same_bytes(want, framebuffer()));
  EXPECT_EQ(pcmodel::display_start_x(), 0);
  // The fourth full frame drew page 0 and left 1024 as the next page; the dirty blit must not
  // change that.
  EXPECT_EQ(video.page_offset, 1024);
}

TEST_P(Blit, EmptySlotsLogEveryFrameAndDrawNothing) {
  const KindCase& k = GetParam();
  std::mt19937 rng(5);
  set_mode(k, dos::GFX_DRIVER_VBE3);
  std::vector<int> empty;
  for (int slot = 0; slot < BLITTER_SLOTS; slot++)
    if (k.table->slot[slot] == blitscreen_undefined) empty.push_back(slot);
  // These are 1 x 3, 3 x 1 with scan lines, and 4 x 1, each with its dirty partner.
  EXPECT_EQ(empty, (std::vector<int>{8, 9, 10, 11, 26, 27, 36, 37, 38, 39}));
  // The single-line scan-line slots are the plain ones.
  for (int slot : {0, 1, 12, 13}) EXPECT_EQ(k.table->slot[slot + 2], k.table->slot[slot]) << slot;
  // Slot 15 has the scan-line bit set, but with y = 1 its name carries no scan-line suffix.
  EXPECT_EQ(blitter_name(k.table, 18), std::string("blitscreen_dirty0_vesa_2x2_scanlines_") + k.name);
  EXPECT_EQ(blitter_name(k.table, 15), std::string("blitscreen_dirty1_vesa_2x1_") + k.name);
  // The empty slots share one function, so the size in its message cannot come from the slot
  // number; the multiplies set here must match slot 37, which is 4 x 1.
  TestBitmap bm = random_area(k, 4, 1, rng);
  guard_fill();
  const std::vector<uint8_t> before = framebuffer();
  LogCapture log;
  for (int frame = 0; frame < 3; frame++) k.table->slot[37](&bm.bitmap);
  EXPECT_EQ(log.lines, std::vector<std::string>(3, "msdos/video: undefined update_screen() function for 4 x 1!\n"));
  EXPECT_TRUE(same_bytes(before, framebuffer()));
}

// The kind's name becomes the end of each test's name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, Blit, ::testing::ValuesIn(kinds), kind_name);

}  // namespace
