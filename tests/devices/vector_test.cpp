// The vector display: pictures drawn from a fixed point list into 15- and
// 32-bit bitmaps (compared with golden texts in tests/devices/golden, one
// character group a pixel, "..." or "......" for black; ZOLT_UPDATE_GOLDEN=1
// writes them anew), the orientations, the incremental erase with its dirty
// grid, the list limits and the settings.
#include "devices/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "msdos/video.h"
#include "options.h"
#include "support/bitmap_helper.h"
#include "support/golden_text.h"
#include "support/log_capture.h"

using namespace zolt_test;

namespace {

// start() passes the matching shift of 16 to the display. A coordinate falls on the pixel of the
// same number only where the visible maximum equals the bitmap size, as in the 64 x 64 tests.
constexpr int P = 1 << 16;  // one pixel in vector coordinates

// An entry is an end point, not a whole segment: the beam runs from the entry before it to this
// one, drawing in this entry's colour and intensity. Intensity 0 moves the beam without drawing.
struct Seg {
  int x, y, colour, intensity;
};

// A square, a diagonal, an intensity-0 move and two overlapping segments
// whose colours add past full.
const std::vector<Seg> kPicture = {
    {8 * P, 8 * P, 0, 0},           {24 * P, 8 * P, 0xffffff, 255}, {24 * P, 24 * P, 0xffffff, 255},
    {8 * P, 24 * P, 0xffffff, 255}, {8 * P, 8 * P, 0xffffff, 255},  {30 * P, 4 * P, 0, 0},
    {60 * P, 40 * P, 0x00ff00, 200}, {4 * P, 40 * P, 0, 0},          {20 * P, 44 * P, 0xff0000, 255},
    {30 * P, 30 * P, 0, 0},          {58 * P, 30 * P, 0xc0c0c0, 255}, {30 * P, 30 * P, 0xc0c0c0, 255},
};

// The display works on process-wide state, so the fixture copies Machine, options and the dirty
// grid while it is constructed, before a test can alter them, and TearDown puts them back.
class VectorDisplayTest : public ::testing::Test {
 protected:
  MachineState saved = *Machine;
  GameOptions saved_options = options;
  std::vector<uint8_t> saved_grid = video.dirty_grid;
  // Owned by the fixture and replaced by each start(). It stays null in a test that never calls
  // start().
  Bitmap* bm = nullptr;

  // The same seed before every test keeps whatever draws on std::rand repeatable from run to run.
  void SetUp() override { std::srand(1); }
  // This runs after a failed ASSERT too, so the globals are restored either way. The display is
  // stopped while Machine and options still hold the test's values.
  void TearDown() override {
    vector_video_stop();
    free_bitmap(bm);
    *Machine = saved;
    options = saved_options;
    video.dirty_grid = saved_grid;
  }

  // Starts the display for a bitmap of w x h at `depth` over the visible
  // area (0, vmax_x, 0, vmax_y).
  void start(int depth, int w, int h, int vmax_x, int vmax_y, int antialias = 0, int beam = 0x10000,
             int screen_orientation = 0) {
    // Machine and options are filled in before vector_video_start(), which runs under these
    // settings.
    Machine->color_depth = depth;
    Machine->visible_area = ClipRect{0, vmax_x, 0, vmax_y};
    Machine->orientation = screen_orientation;
    options.antialias = antialias;
    options.beam = beam;
    options.vector_flicker = 0;
    options.translucency = 0;
    // Intensity and gamma outlive a stop and a start, so without these two calls the values set by
    // one test would carry over into the next.
    vector_intensity_set(1.5f);
    vector_gamma_set(1.2f);
    // A failed ASSERT returns from start() only. The calling test goes on with the earlier bitmap,
    // or with a null one.
    ASSERT_EQ(vector_video_start(), 0);
    vector_set_shift(16);
    // A test may call start() several times. The previous bitmap goes here, so pixels needed for a
    // comparison must be copied out with pixels() first.
    free_bitmap(bm);
    bm = make_bitmap(w, h, depth);
    video.dirty_grid.assign(DIRTY_GRID_MIN_SIZE, 0);
  }
  // Replaces the current list without drawing it, which lets a test look at the stored points or
  // leave a list undrawn.
  static void add(const std::vector<Seg>& list) {
    vector_list_reset();
    for (const Seg& s : list) vector_list_add_point(s.x, s.y, s.colour, s.intensity);
  }
  // With full_refresh at 0 the bitmap is not cleared first, so a second draw() exercises the
  // incremental erase of the picture before it.
  void draw(const std::vector<Seg>& list, int full_refresh = 0) {
    add(list);
    vector_video_update(bm, full_refresh);
  }
  // A 15-bit pixel is stored in 16 bits, so the access width has to follow the bitmap's depth.
  uint32_t at(int x, int y) const {
    return bm->depth == 32 ? pixel<uint32_t>(bm, x, y) : pixel<uint16_t>(bm, x, y);
  }
  // Row by row, so pixel (x, y) is at y * width + x. The result is a copy and stays valid after
  // the next start().
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < bm->height; y++)
      for (int x = 0; x < bm->width; x++) out.push_back(at(x, y));
    return out;
  }
  int marked_cells() const {
    int n = 0;
    for (uint8_t c : video.dirty_grid) n += c != 0;
    return n;
  }
};

// A 15-bit pixel becomes three base-32 digits, one for each five-bit field from the top down:
// 0x7fff gives "vvv" and 0x7c00 gives "v00". A 32-bit pixel becomes at least six hex digits.
std::string picture_text(const Bitmap* bm) {
  std::ostringstream out;
  const char* digits = "0123456789abcdefghijklmnopqrstuv";
  for (int y = 0; y < bm->height; y++) {
    for (int x = 0; x < bm->width; x++) {
      char cell[16];
      if (bm->depth == 32) {
        const uint32_t p = static_cast<const uint32_t*>(bm->line[y])[x];
        if (p)
          std::snprintf(cell, sizeof cell, "%06x", p);
        else
          std::snprintf(cell, sizeof cell, "......");
      } else {
        const uint16_t p = static_cast<const uint16_t*>(bm->line[y])[x];
        if (p)
          std::snprintf(cell, sizeof cell, "%c%c%c", digits[(p >> 10) & 31], digits[(p >> 5) & 31], digits[p & 31]);
        else
          std::snprintf(cell, sizeof cell, "...");
      }
      out << cell;
    }
    out << "\n";
  }
  return out.str();
}

void expect_golden(const Bitmap* bm, const std::string& name) {
  zolt_test::expect_golden_text("tests/devices/golden", name, picture_text(bm));
}

// The name is used twice, as the test's suffix and in the golden text's name. The beam is a width
// with 16 fraction bits: 0x10000 is 1.0 and 0x28000 is 2.5.
struct GoldenCase {
  const char* name;
  int depth, antialias, beam;
};

class VectorGolden : public VectorDisplayTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(VectorGolden, PictureMatchesItsGoldenText) {
  const GoldenCase& c = GetParam();
  start(c.depth, 64, 48, 63, 47, c.antialias, c.beam);
  draw(kPicture);
  expect_golden(bm, std::string("vector_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Modes, VectorGolden,
                         ::testing::Values(GoldenCase{"plain15", 15, 0, 0x10000}, GoldenCase{"plain32", 32, 0, 0x10000},
                                           GoldenCase{"aa10_15", 15, 1, 0x10000}, GoldenCase{"aa10_32", 32, 1, 0x10000},
                                           GoldenCase{"aa25_15", 15, 1, 0x28000}, GoldenCase{"aa25_32", 32, 1, 0x28000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VectorDisplayTest, OverlapSaturatesEachGun) {
  start(15, 64, 48, 63, 47);
  draw(kPicture);
  // 0xc0 scaled by 255/256 is 0xbf, 23 in five bits: twice is past 31.
  EXPECT_EQ(at(40, 30), 0x7fffu);
  // The 32-bit pass needs its own start, since the depth is set there. Twice 0xbf is 382, past
  // 255, so each gun must stop at 0xff and not carry into its neighbour.
  start(32, 64, 48, 63, 47);
  draw(kPicture);
  EXPECT_EQ(at(40, 30), 0xffffffu);
  // The beam moved without drawing from the diagonal's end to (4, 40).
  EXPECT_EQ(at(30, 38), 0u);
}

// Under a mirrored or swapped orientation the plain picture is the plain one
// mirrored or transposed (a square area whose scale is exact).
struct OrientCase {
  // vector_bits go through the display's own flip and swap setters, screen_bits through
  // Machine->orientation. Both routes must give the same picture.
  const char* name;
  int vector_bits, screen_bits;
};

class VectorOrientation : public VectorDisplayTest, public ::testing::WithParamInterface<OrientCase> {};

TEST_P(VectorOrientation, MirrorsOrTransposesThePicture) {
  const OrientCase& c = GetParam();
  const std::vector<Seg> list = {{5 * P, 3 * P, 0, 0},
                                 {40 * P, 3 * P, 0xffffff, 255},
                                 {50 * P, 20 * P, 0x00ff00, 255},
                                 {10 * P, 60 * P, 0xff0000, 255}};
  start(32, 64, 64, 64, 64);
  draw(list);
  const std::vector<uint32_t> plain = pixels();
  start(32, 64, 64, 64, 64, 0, 0x10000, c.screen_bits);
  // The setters come after start(), because a restart puts the display's own orientation back to
  // 0.
  vector_set_flip_x(c.vector_bits & ORIENTATION_FLIP_X);
  vector_set_flip_y(c.vector_bits & ORIENTATION_FLIP_Y);
  vector_set_swap_xy(c.vector_bits & ORIENTATION_SWAP_XY);
  draw(list);
  const int bits = c.vector_bits ^ c.screen_bits;  // each flip is applied once here
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      // Works back from a drawn pixel to its source in the plain picture. Under FlipX, (0, 5) must
      // match plain (63, 5); under SwapXY, (3, 10) must match plain (10, 3).
      int sx = x, sy = y;
      if (bits & ORIENTATION_FLIP_X) sx = 63 - sx;
      if (bits & ORIENTATION_FLIP_Y) sy = 63 - sy;
      if (bits & ORIENTATION_SWAP_XY) std::swap(sx, sy);
      ASSERT_EQ(at(x, y), plain[size_t(sy) * 64 + size_t(sx)]) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, VectorOrientation,
                         ::testing::Values(OrientCase{"FlipX", ORIENTATION_FLIP_X, 0},
                                           OrientCase{"FlipY", ORIENTATION_FLIP_Y, 0},
                                           OrientCase{"SwapXY", ORIENTATION_SWAP_XY, 0},
                                           OrientCase{"ScreenSwap", 0, ORIENTATION_SWAP_XY},
                                           OrientCase{"ScreenFlipX", 0, ORIENTATION_FLIP_X}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VectorDisplayTest, WideBeamSpanHasGammaEdges) {
  // A horizontal line at y 10 with a beam of 2.5: the span 0x28000 starts
  // 1.25 pixels above, so each column covers a quarter of row 8, rows 9 and
  // 10 and a quarter of row 11.
  start(32, 64, 64, 64, 64, 1, 0x28000);
  draw({{10 * P, 10 * P, 0, 0}, {20 * P, 10 * P, 0xffffff, 255}});
  const VectorDisplay& v = vector_display;
  // 0xff * 0xff is 0xfe01, and its high byte is 0xfe: a fully covered pixel stays one step below
  // full white.
  const uint32_t full = 0xfefefe;  // 0xff x gamma_table[255] >> 8
  auto grey = [](uint32_t c) { return c * 0x010101u; };
  for (int x = 10; x <= 20; x++) {
    // The span runs from 8.75 to 11.25. Row 8 is entered at fraction 0xc0, and the reversed table
    // turns that into the coverage left, entry 255 - 192 = 63 of gamma_table. Row 11 is left at
    // fraction 0x40 and uses gamma_table directly.
    EXPECT_EQ(at(x, 8), grey((0xfe * v.gamma_reverse[0xc0]) >> 8)) << x;
    EXPECT_EQ(at(x, 9), full) << x;
    EXPECT_EQ(at(x, 10), full) << x;
    EXPECT_EQ(at(x, 11), grey((0xfe * v.gamma_table[0x40]) >> 8)) << x;
    EXPECT_EQ(at(x, 7), 0u);
    EXPECT_EQ(at(x, 12), 0u);
  }
  // The beam widens the line across its direction only; the columns just past both ends stay
  // black.
  EXPECT_EQ(at(9, 10), 0u);
  EXPECT_EQ(at(21, 10), 0u);
}

TEST_F(VectorDisplayTest, UnchangedPictureMarksOnlyTheFirstOfEachRun) {
  start(15, 64, 48, 63, 47);
  draw(kPicture);
  const std::vector<uint32_t> a = pixels();
  // Cleared so that the marks counted below come from the second draw alone.
  std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{0});
  draw(kPicture);
  EXPECT_EQ(pixels(), a);
  const VectorDisplay& v = vector_display;
  ASSERT_EQ(v.new_count, int(kPicture.size()));
  EXPECT_EQ(v.new_list[0].status, VECTOR_STATUS_CHANGED);
  for (int i = 1; i < v.new_count; i++) EXPECT_EQ(v.new_list[i].status, VECTOR_STATUS_UNCHANGED) << i;
  // Only the cells of the first segment (an intensity-0 move: none) are
  // marked.
  EXPECT_EQ(marked_cells(), 0);

  // Picture B lacks the diagonal: its pixels go and their cells are marked.
  std::vector<Seg> b = kPicture;
  // Entry 6 is the diagonal's end point. Setting its intensity to 0 turns it into a move, so the
  // list keeps its length and every other point.
  b[6].intensity = 0;
  std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{0});
  draw(b);
  const std::vector<uint32_t> after = pixels();
  const std::vector<uint8_t> marks = video.dirty_grid;
  // B alone on a new bitmap is the reference. start() also replaces the grid, which is why the
  // pixels and marks were copied first.
  start(15, 64, 48, 63, 47);
  draw(b);
  EXPECT_EQ(after, pixels()) << "B drawn over A differs from B alone";
  int gone = 0;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++)
      if (a[size_t(y) * 64 + size_t(x)] && !after[size_t(y) * 64 + size_t(x)]) {
        // A cell covers 16 x 16 pixels and a grid row has 256 cells: pixel (40, 20) belongs to
        // cell 1 * 256 + 2 = 258.
        EXPECT_NE(marks[size_t(y / 16) * 256 + size_t(x / 16)], 0) << x << "," << y;
        gone++;
      }
  // Without this the loop would also pass if no pixel had gone.
  EXPECT_GT(gone, 20);
}

TEST_F(VectorDisplayTest, SeveralResetsKeepTheLastDrawnPictureAsTheOldList) {
  start(15, 64, 48, 63, 47);
  draw(kPicture);
  // This list is never drawn. Were it taken as the old list, the next picture would be compared
  // with it and its points would come out as changed.
  add({{1 * P, 1 * P, 0xffffff, 255}, {40 * P, 40 * P, 0xff, 255}});
  draw(kPicture);  // a reset after one that was never drawn
  const VectorDisplay& v = vector_display;
  for (int i = 1; i < v.new_count; i++) EXPECT_EQ(v.new_list[i].status, VECTOR_STATUS_UNCHANGED) << i;
}

TEST_F(VectorDisplayTest, FullRefreshClearsEverything) {
  start(32, 64, 48, 63, 47);
  draw(kPicture);
  // No segment of the picture passes here, so erasing only the recorded pixels would leave it
  // standing.
  pixel<uint32_t>(bm, 50, 5) = 0x123456;  // not drawn by the display
  draw({}, 1);
  for (uint32_t p : pixels()) ASSERT_EQ(p, 0u);
}

TEST_F(VectorDisplayTest, ListKeeps4999PointsAndWarnsOnce) {
  start(15, 64, 48, 63, 47);
  LogCapture log;
  vector_list_reset();
  // One call more than fits: the last point is dropped and gives the single warning.
  for (int i = 0; i < 5000; i++) vector_list_add_point(i, i, 0xffffff, 100);
  EXPECT_EQ(vector_display.new_count, 4999);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "*** Warning! Vector list overflow!\n");
}

TEST_F(VectorDisplayTest, EmptyClipLogsAndClipsToTheWholeBitmap) {
  start(15, 64, 48, 63, 47);
  vector_video_update(bm, 0);
  vector_set_clip(10 * P, 10 * P, 20 * P, 20 * P);
  EXPECT_EQ(vector_display.clip_min_x, 10);
  EXPECT_EQ(vector_display.clip_max_y, 20);
  LogCapture log;
  // Both x values are equal, so the area has no width, although its y range is valid.
  vector_set_clip(10 * P, 0, 10 * P, 20 * P);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "Error in clipping parameters.\n");
  const VectorDisplay& v = vector_display;
  EXPECT_EQ(v.clip_min_x, 0);
  EXPECT_EQ(v.clip_min_y, 0);
  // The maxima are exclusive: 64 is one past the last column.
  EXPECT_EQ(v.clip_max_x, 64);
  EXPECT_EQ(v.clip_max_y, 48);
}

TEST_F(VectorDisplayTest, ClipEntryLimitsTheFollowingSegments) {
  start(32, 64, 64, 64, 64);
  vector_list_reset();
  vector_list_add_point(0, 10 * P, 0, 0);
  vector_list_add_clip(10 * P, 0, 20 * P, 64 * P);
  // The clip entry does not move the beam. The line still starts at x 0, and only columns 10 to 19
  // of it appear.
  vector_list_add_point(60 * P, 10 * P, 0xffffff, 255);
  vector_video_update(bm, 0);
  for (int x = 0; x < 64; x++) EXPECT_EQ(at(x, 10) != 0, x >= 10 && x < 20) << x;
}

TEST_F(VectorDisplayTest, NothingIsWrittenAtTheWidth) {
  start(15, 64, 64, 64, 64);
  fill_storage(bm, 0);
  draw({{50 * P, 10 * P, 0, 0}, {90 * P, 10 * P, 0xffffff, 255}});
  // Shows that the line did reach the last column, so the margin check is not met merely because
  // nothing was drawn there.
  EXPECT_NE(at(63, 10), 0u);
  EXPECT_TRUE(margins_hold(bm, 0));
}

TEST_F(VectorDisplayTest, AntialiasedDotDrawsOneColumn) {
  start(32, 64, 48, 64, 48, 1, 0x28000);
  // The segment is 1/32 of a pixel long, so both ends fall in column 10. A recorded pixel keeps x
  // in its upper 16 bits and y in the lower.
  draw({{10 * P, 10 * P, 0, 0}, {10 * P + P / 32, 10 * P, 0xffffff, 255}});
  const VectorDisplay& v = vector_display;
  ASSERT_GT(v.pixel_count, 2);
  for (int i = 0; i < v.pixel_count; i++) EXPECT_EQ(v.pixels[i] >> 16, 10u);
}

TEST_F(VectorDisplayTest, StartAtDepth16FailsAndAllocatesNothing) {
  // start() is not used here, as it asserts that the display starts.
  Machine->color_depth = 16;
  LogCapture log;
  EXPECT_EQ(vector_video_start(), 1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "Vector games have to use direct RGB modes!\n");
  const VectorDisplay& v = vector_display;
  EXPECT_EQ(v.new_list, nullptr);
  EXPECT_EQ(v.old_list, nullptr);
  EXPECT_EQ(v.pixels, nullptr);
  EXPECT_EQ(v.cosine, nullptr);
}

TEST_F(VectorDisplayTest, FlickerZeroRepeatsAndFlickerVariesIntensity) {
  start(15, 64, 48, 63, 47);
  std::srand(7);
  add(kPicture);
  std::vector<int> first;
  for (int i = 0; i < vector_display.new_count; i++) first.push_back(vector_display.new_list[i].intensity);
  // A different seed must give the same intensities: at flicker 0 the random numbers have no
  // influence.
  std::srand(99);
  add(kPicture);
  for (int i = 0; i < vector_display.new_count; i++) EXPECT_EQ(vector_display.new_list[i].intensity, first[size_t(i)]);

  // 100 x 2.55 is 255, the highest level. The points added below are identical, so differing
  // intensities can come only from the flicker.
  vector_flicker_set(100.0f);
  EXPECT_EQ(vector_display.flicker_level, 255);
  vector_list_reset();
  std::set<int> seen;
  for (int i = 0; i < 50; i++) {
    vector_list_add_point(0, 0, 0xffffff, 100);
    const int got = vector_display.new_list[vector_display.new_count - 1].intensity;
    EXPECT_GE(got, 0);
    EXPECT_LE(got, 255);
    seen.insert(got);
  }
  EXPECT_GT(seen.size(), 5u);
}

TEST_F(VectorDisplayTest, SettersStoreValuesAndGammaRebuildsTheTables) {
  start(15, 64, 48, 63, 47);
  vector_flicker_set(37.5f);
  EXPECT_EQ(vector_flicker_get(), 37.5f);
  EXPECT_EQ(vector_display.flicker_level, 95);  // trunc(37.5 x 2.55)
  vector_intensity_set(2.25f);
  EXPECT_EQ(vector_intensity_get(), 2.25f);
  vector_gamma_set(2.0f);
  EXPECT_EQ(vector_get_gamma(), 2.0f);
  const VectorDisplay& v = vector_display;
  for (int i : {0, 1, 64, 128, 200, 255}) {
    // The exponent is 1 / gamma, here 1 / 2.0. For i = 64 the root of 64 / 255 is about 0.501,
    // times 255 is 127.7, stored as 127 in gamma_table[64] and gamma_reverse[191].
    const int want = std::min(255, int(std::pow(i / 255.0, 0.5) * 255.0));
    EXPECT_EQ(v.gamma_table[i], want) << i;
    EXPECT_EQ(v.gamma_reverse[255 - i], want) << i;
  }
  // Intensity and gamma survive a restart; the vector flips do not.
  vector_set_flip_x(1);
  // Restarted directly, because start() would set intensity and gamma itself and hide whether they
  // survive.
  vector_video_stop();
  ASSERT_EQ(vector_video_start(), 0);
  EXPECT_EQ(vector_intensity_get(), 2.25f);
  EXPECT_EQ(vector_get_gamma(), 2.0f);
  EXPECT_EQ(v.orientation, 0);
  // Entries carry 28 fraction bits, so 1 << 28 is 1.0. Entry 2048 is the square root of 2, which
  // is 1 / cos 45°: the table holds reciprocals of the cosine.
  EXPECT_EQ(v.cosine[0], 1u << 28);
  EXPECT_EQ(v.cosine[2048], uint32_t(268435456.0 * std::sqrt(2.0) + 0.5));
}

TEST_F(VectorDisplayTest, DegenerateAreaAndSmallerBitmapRunClean) {
  start(32, 64, 48, 0, 0);
  draw(kPicture);  // a span of 0 counts as 1
  start(32, 64, 48, 63, 47);
  draw(kPicture);
  Bitmap* small = make_bitmap(16, 16, 32);
  // draw() always targets bm, so the list is added and drawn by hand for the other bitmap. The
  // pixels recorded from the 64 x 48 picture reach far outside 16 x 16.
  add(kPicture);
  vector_video_update(small, 0);  // the larger bitmap's pixels are skipped
  const VectorDisplay& v = vector_display;
  ASSERT_GT(v.pixel_count, 0);
  // Afterwards the record must hold only pixels inside the small bitmap, because the next erase
  // works from it.
  for (int i = 0; i < v.pixel_count; i++) {
    EXPECT_LT(v.pixels[i] >> 16, 16u);
    EXPECT_LT(v.pixels[i] & 0xffff, 16u);
  }
  free_bitmap(small);
}

}  // namespace
