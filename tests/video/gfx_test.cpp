#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver.h"
#include "video/gfx.h"

namespace {

// Planar 8x8 layout: each plane is 8 bytes, one byte per row, MSB leftmost.
GfxDecodeLayout planar_layout(int planes, uint32_t total) {
  GfxDecodeLayout l{};
  l.width = 8;
  l.height = 8;
  l.total = total;
  l.planes = static_cast<uint16_t>(planes);
  for (int i = 0; i < planes; i++) l.plane_offset[i] = 64u * i;
  for (int i = 0; i < 8; i++) l.x_offset[i] = i, l.y_offset[i] = 8u * i;
  l.char_increment = static_cast<uint16_t>(64 * planes);
  return l;
}

// Encodes pens (elements of 8x8, row by row) into the planar layout above.
std::vector<uint8_t> encode_planar(const std::vector<uint8_t>& pens, int planes) {
  const size_t elements = pens.size() / 64;
  std::vector<uint8_t> rom(elements * 8 * planes);
  for (size_t e = 0; e < elements; e++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        for (int i = 0; i < planes; i++)
          if (pens[e * 64 + y * 8 + x] >> (planes - 1 - i) & 1) rom[e * 8 * planes + i * 8 + y] |= 0x80 >> x;
  return rom;
}

struct OrientationGuard {
  int saved = Machine->orientation;
  explicit OrientationGuard(int o) { Machine->orientation = o; }
  ~OrientationGuard() { Machine->orientation = saved; }
};

TEST(GfxDecode, FractionsResolveIn64Bits) {
  GfxDecodeLayout l = planar_layout(4, gfx_frac(1, 1));
  l.plane_offset[1] = gfx_frac(1, 2);
  l.plane_offset[2] = gfx_frac(1, 2, 12);
  l.x_offset[3] = gfx_frac(15, 15, 3);
  GfxDecodeLayout out;
  gfxlayout_resolve(&l, 8192, &out);
  EXPECT_EQ(out.total, 8192u / 256);
  EXPECT_EQ(out.plane_offset[0], 0u);
  EXPECT_EQ(out.plane_offset[1], 4096u);
  EXPECT_EQ(out.plane_offset[2], 4108u);
  EXPECT_EQ(out.x_offset[3], 8195u);
  EXPECT_EQ(out.y_offset[7], 56u);  // plain values stand as they are
  EXPECT_EQ(l.plane_offset[1], gfx_frac(1, 2));  // the driver's record is untouched

  // 15 x (2^29 bits) overflows 32 bits on the way; the result fits.
  l.total = gfx_frac(1, 2);
  gfxlayout_resolve(&l, uint64_t{1} << 29, &out);
  EXPECT_EQ(out.x_offset[3], (uint32_t{1} << 29) + 3);
  EXPECT_EQ(out.total, (uint32_t{1} << 29) / 256 / 2);
}

TEST(GfxDecode, PlanesPensAndPenUsage) {
  std::vector<uint8_t> pens(3 * 64);
  for (int i = 0; i < 64; i++) pens[i] = static_cast<uint8_t>((i * 7 + 3) & 15);  // element 0: a mix
  pens[64 + 9] = 5;                                                                 // element 1: pens 0 and 5
  pens[128 + 2] = 8;                                                                // element 2: pens 0 and 8
  std::vector<uint8_t> rom = encode_planar(pens, 4);
  ASSERT_EQ(rom[2 * 32 + 0 * 8 + 0], 0x20);  // element 2: only plane 0 is set at (2, 0)

  GfxDecodeLayout l = planar_layout(4, 3);
  GfxSet* set = gfxset_create(rom.data(), rom.size(), &l);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->granularity, 16);
  EXPECT_EQ(set->line_modulo, 8);
  EXPECT_EQ(set->char_modulo, 64);
  EXPECT_EQ(set->flags, 0u);
  EXPECT_EQ(0, std::memcmp(set->gfxdata, pens.data(), pens.size()));
  EXPECT_EQ(set->gfxdata[128 + 2], 8);
  ASSERT_NE(set->pen_usage, nullptr);
  EXPECT_EQ(set->pen_usage[1], 0x21u);
  EXPECT_EQ(set->pen_usage[2], 0x101u);
  EXPECT_EQ(set->pen_usage[0], 0xffffu);
  gfxset_free(set);

  // 8 planes: 256 colour entries per colour and no pen usage.
  std::vector<uint8_t> pens8(64);
  for (int i = 0; i < 64; i++) pens8[i] = static_cast<uint8_t>(i * 4 + 1);
  std::vector<uint8_t> rom8 = encode_planar(pens8, 8);
  GfxDecodeLayout l8 = planar_layout(8, 1);
  set = gfxset_create(rom8.data(), rom8.size(), &l8);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->granularity, 256);
  EXPECT_EQ(set->pen_usage, nullptr);
  EXPECT_EQ(0, std::memcmp(set->gfxdata, pens8.data(), 64));
  gfxset_free(set);
  gfxset_free(nullptr);
}

// 8 wide, 16 high, one plane: row y is the two bytes at 2y.
GfxDecodeLayout tall_layout() {
  GfxDecodeLayout l{};
  l.width = 8;
  l.height = 16;
  l.total = 2;
  l.planes = 1;
  for (int i = 0; i < 8; i++) l.x_offset[i] = i;
  for (int i = 0; i < 16; i++) l.y_offset[i] = 8u * i;
  l.char_increment = 128;
  return l;
}

TEST(GfxDecode, SwapXYStoresTheElementTransposed) {
  std::vector<uint8_t> rom(32);
  for (size_t i = 0; i < rom.size(); i++) rom[i] = static_cast<uint8_t>(i * 37 + 11);
  GfxDecodeLayout l = tall_layout();
  GfxSet* plain = gfxset_create(rom.data(), rom.size(), &l);
  GfxSet* swapped;
  {
    OrientationGuard g(ORIENTATION_SWAP_XY);
    swapped = gfxset_create(rom.data(), rom.size(), &l);
  }
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(plain->width, 8);
  EXPECT_EQ(plain->height, 16);
  EXPECT_EQ(swapped->width, 16);
  EXPECT_EQ(swapped->height, 8);
  EXPECT_EQ(swapped->line_modulo, 16);
  EXPECT_EQ(swapped->flags, 0u);
  for (int e = 0; e < 2; e++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 16; x++)
        ASSERT_EQ(swapped->gfxdata[e * 128 + y * 16 + x], plain->gfxdata[e * 128 + x * 8 + y]) << e << " " << x << "," << y;
  EXPECT_EQ(swapped->pen_usage[1], plain->pen_usage[1]);
  gfxset_free(plain);
  gfxset_free(swapped);
}

GfxDecodeLayout raw_layout(int planes) {
  GfxDecodeLayout l{};
  l.width = 8;
  l.height = 16;
  l.total = 3;
  l.planes = static_cast<uint16_t>(planes);
  l.plane_offset[0] = GFX_RAW;
  l.x_offset[0] = 16;               // element 0 begins 2 bytes in
  l.y_offset[0] = planes <= 4 ? 32 : 64;  // bytes per stored row, in bits
  l.char_increment = static_cast<uint16_t>(l.y_offset[0] * 16);
  return l;
}

TEST(GfxDecode, RawSetsPointIntoTheRegion) {
  std::vector<uint8_t> region(2 + 3 * 128 + 8);
  for (size_t i = 0; i < region.size(); i++) region[i] = static_cast<uint8_t>(i);
  region[2 + 64] = 0x5a;  // element 1, row 0: pens 10 and 5
  const std::vector<uint8_t> before = region;
  const uint8_t* start = region.data() + 4;  // the entry's start offset

  GfxDecodeLayout l = raw_layout(4);
  GfxSet* set = gfxset_create(start, region.size() - 4, &l);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->flags, uint32_t{GFX_PACKED | GFX_DONT_FREE_GFXDATA});
  EXPECT_EQ(set->gfxdata, start + 2);
  EXPECT_EQ(set->line_modulo, 4);
  EXPECT_EQ(set->char_modulo, 64);
  EXPECT_EQ(set->granularity, 16);
  ASSERT_NE(set->pen_usage, nullptr);
  // Element 0, row 0 holds bytes 6..9: nibbles 6,0 7,0 8,0 9,0.
  uint32_t expect = 0;
  for (int row = 0; row < 16; row++)
    for (int b = 0; b < 4; b++) {
      const uint8_t v = start[2 + row * 4 + b];
      expect |= 1u << (v & 15) | 1u << (v >> 4);
    }
  EXPECT_EQ(set->pen_usage[0], expect);
  gfxset_free(set);
  EXPECT_EQ(region, before);

  {
    OrientationGuard g(ORIENTATION_SWAP_XY);
    set = gfxset_create(start, region.size() - 4, &l);
  }
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->width, 16);
  EXPECT_EQ(set->height, 8);
  EXPECT_EQ(set->flags, uint32_t{GFX_PACKED | GFX_SWAPXY | GFX_DONT_FREE_GFXDATA});
  EXPECT_EQ(set->gfxdata, start + 2);
  EXPECT_EQ(set->pen_usage[0], expect);  // still 16 stored rows of 8 pixels
  gfxset_free(set);

  GfxDecodeLayout l8 = raw_layout(8);
  set = gfxset_create(region.data(), region.size(), &l8);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->flags, uint32_t{GFX_DONT_FREE_GFXDATA});
  EXPECT_EQ(set->pen_usage, nullptr);
  gfxset_free(set);
  EXPECT_EQ(region, before);
}

TEST(GfxDecode, DecodeListBuildsTheMachineSets) {
  std::vector<uint8_t> pens(32 * 64);
  for (size_t i = 0; i < pens.size(); i++) pens[i] = static_cast<uint8_t>((i / 64 + i) & 3);
  // Two planes, the second in the second half of the region.
  std::vector<uint8_t> rom(32 * 16);
  for (size_t e = 0; e < 32; e++)
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        const uint8_t p = pens[e * 64 + y * 8 + x];
        if (p & 2) rom[e * 8 + y] |= 0x80 >> x;
        if (p & 1) rom[256 + e * 8 + y] |= 0x80 >> x;
      }
  GfxDecodeLayout l = planar_layout(2, gfx_frac(1, 2));
  l.plane_offset[1] = gfx_frac(1, 2);
  l.char_increment = 64;
  GfxDecodeLayout part = l;
  part.total = 16;
  uint32_t colortable[64] = {};
  MachineState saved = *Machine;
  Machine->regions[3] = {rom.data(), static_cast<uint32_t>(rom.size()), REGION_GFX2, 0};
  Machine->remapped_colortable = colortable;
  const GfxDecodeEntry list[] = {
      {REGION_GFX2, 0, &l, 8, 5},
      {REGION_GFX2, 128, &part, 0, 1},
      {-1, 0, nullptr, 0, 0},
  };
  ASSERT_EQ(gfx_decode_sets(list), 0);
  GfxSet* set = Machine->gfx[0];
  ASSERT_NE(set, nullptr);
  // (L / char_increment) / 2: 4096 bits / 64 / 2 = 32 elements.
  EXPECT_EQ(set->total, 32);
  EXPECT_EQ(set->colortable, colortable + 8);
  EXPECT_EQ(set->total_colors, 5);
  EXPECT_EQ(0, std::memcmp(set->gfxdata, pens.data(), pens.size()));
  ASSERT_NE(Machine->gfx[1], nullptr);
  EXPECT_EQ(0, std::memcmp(Machine->gfx[1]->gfxdata, pens.data() + 16 * 64, 16 * 64));
  EXPECT_EQ(Machine->gfx[1]->total, 16);
  EXPECT_EQ(Machine->gfx[2], nullptr);
  for (auto& g : Machine->gfx) {
    gfxset_free(g);
    g = nullptr;
  }
  *Machine = saved;
}

// A raw layout's fractions resolve like any other layout's: element 0 in
// the second half of the region, rows and elements a fraction apart.
TEST(GfxDecode, RawLayoutFractionsResolve) {
  std::vector<uint8_t> region(4096);
  for (size_t i = 0; i < region.size(); i++) region[i] = static_cast<uint8_t>(i & 0x0f);
  GfxDecodeLayout l = raw_layout(8);
  l.total = gfx_frac(1, 4);            // (32768 bits / 1024) / 4 = 8 elements
  l.x_offset[0] = gfx_frac(1, 2);      // 2048 bytes in
  l.y_offset[0] = gfx_frac(0, 1, 64);  // no part of the region, 64 bits: 8 bytes a row
  l.char_increment = 1024;
  GfxDecodeLayout out;
  gfxlayout_resolve(&l, region.size() * 8, &out);
  EXPECT_EQ(out.plane_offset[0], GFX_RAW);
  EXPECT_EQ(out.total, 8u);
  EXPECT_EQ(out.x_offset[0], 16384u);
  EXPECT_EQ(out.y_offset[0], 64u);
  GfxSet* set = gfxset_create(region.data(), region.size(), &out);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->gfxdata, region.data() + 2048);
  EXPECT_EQ(set->line_modulo, 8);
  EXPECT_EQ(set->total, 8);
  gfxset_free(set);
}

// Sets whose last element would read past the data they are given, or whose
// region is missing, are refused (and stop the video start) instead of
// decoding from outside memory; a set that ends exactly at the end builds.
TEST(GfxDecode, LayoutsMustStayInsideTheirRegion) {
  // Planar: 4 elements of 8 bytes a plane, 2 planes: 64 bytes exactly.
  std::vector<uint8_t> rom(64);
  GfxDecodeLayout l = planar_layout(2, 4);
  GfxSet* set = gfxset_create(rom.data(), rom.size(), &l);
  ASSERT_NE(set, nullptr);
  gfxset_free(set);
  l.total = 5;
  EXPECT_EQ(gfxset_create(rom.data(), rom.size(), &l), nullptr);
  l.total = 4;
  l.x_offset[7] = 8;  // the last element's last pixel is then bit 512
  EXPECT_EQ(gfxset_create(rom.data(), rom.size(), &l), nullptr);
  // Raw, packed: 3 elements of 16 rows of 4 bytes, 2 bytes in: 194 bytes.
  std::vector<uint8_t> raw_rom(194);
  GfxDecodeLayout r = raw_layout(4);
  set = gfxset_create(raw_rom.data(), raw_rom.size(), &r);
  ASSERT_NE(set, nullptr);
  gfxset_free(set);
  EXPECT_EQ(gfxset_create(raw_rom.data(), raw_rom.size() - 1, &r), nullptr);

  // Through the decode list: a set past its region, then a missing region.
  MachineState saved = *Machine;
  Machine->regions[3] = {rom.data(), static_cast<uint32_t>(rom.size()), REGION_GFX2, 0};
  GfxDecodeLayout fits = planar_layout(2, 2);
  const GfxDecodeEntry past[] = {
      {REGION_GFX2, 0, &fits, 0, 1},
      {REGION_GFX2, 48, &fits, 0, 1},  // 32 bytes from 48 in a region of 64
      {-1, 0, nullptr, 0, 0},
  };
  EXPECT_EQ(gfx_decode_sets(past), 1);
  EXPECT_EQ(Machine->gfx[0], nullptr);  // the sets built so far are freed
  EXPECT_EQ(Machine->gfx[1], nullptr);
  const GfxDecodeEntry beyond[] = {{REGION_GFX2, 100, &fits, 0, 1}, {-1, 0, nullptr, 0, 0}};
  EXPECT_EQ(gfx_decode_sets(beyond), 1);
  const GfxDecodeEntry missing[] = {{REGION_GFX3, 0, &fits, 0, 1}, {-1, 0, nullptr, 0, 0}};
  EXPECT_EQ(gfx_decode_sets(missing), 1);
  EXPECT_EQ(Machine->gfx[0], nullptr);
  *Machine = saved;
}

TEST(GfxDecode, LayoutsOutOfRangeGiveNoSet) {
  std::vector<uint8_t> rom(4096);
  GfxDecodeLayout wide = planar_layout(1, 1);
  wide.width = 65;  // beyond the 64 column offsets
  EXPECT_EQ(gfxset_create(rom.data(), rom.size(), &wide), nullptr);
  GfxDecodeLayout deep = planar_layout(1, 1);
  deep.planes = 9;
  EXPECT_EQ(gfxset_create(rom.data(), rom.size(), &deep), nullptr);
  GfxDecodeLayout raw = raw_layout(8);
  raw.width = 200;  // raw sets may be larger
  raw.total = 1;
  raw.y_offset[0] = 8 * 200;
  GfxSet* set = gfxset_create(rom.data(), rom.size(), &raw);
  ASSERT_NE(set, nullptr);
  gfxset_free(set);
  // A zero denominator resolves to the addend instead of dividing by zero.
  GfxDecodeLayout l = planar_layout(1, gfx_frac(1, 0));
  l.plane_offset[0] = gfx_frac(1, 0, 9);
  GfxDecodeLayout out;
  gfxlayout_resolve(&l, 4096, &out);
  EXPECT_EQ(out.total, 0u);
  EXPECT_EQ(out.plane_offset[0], 9u);
}

// A raw set reads its region while the game runs: over a region that is
// disposed at start-up it is refused, and the sets built before it freed.
TEST(GfxDecode, RawSetOverADisposedRegionIsRefused) {
  std::vector<uint8_t> rom(4096), kept(4096);
  GfxDecodeLayout raw = raw_layout(8);
  raw.total = 4;
  MachineState saved = *Machine;
  Machine->regions[2] = {kept.data(), static_cast<uint32_t>(kept.size()), REGION_GFX1, 0};
  Machine->regions[3] = {rom.data(), static_cast<uint32_t>(rom.size()), REGION_GFX2, ROMREGION_DISPOSE};
  const GfxDecodeEntry list[] = {
      {REGION_GFX1, 0, &raw, 0, 1},
      {REGION_GFX2, 0, &raw, 0, 1},
      {-1, 0, nullptr, 0, 0},
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(gfx_decode_sets(list), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "gfx set 1 (region 138) draws from a region that is freed at start-up\n");
  EXPECT_EQ(Machine->gfx[0], nullptr);
  // Decoded sets copy their pixels and may come from a disposed region.
  GfxDecodeLayout planar = planar_layout(1, 1);
  const GfxDecodeEntry decoded[] = {{REGION_GFX2, 0, &planar, 0, 1}, {-1, 0, nullptr, 0, 0}};
  ASSERT_EQ(gfx_decode_sets(decoded), 0);
  gfxset_free(Machine->gfx[0]);
  Machine->gfx[0] = nullptr;
  *Machine = saved;
}

}  // namespace
