#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "fileio.h"
#include "support/bitmap_helper.h"
#include "video/png.h"

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Splits a PNG file into chunks, checking the signature and every CRC.
std::vector<Chunk> read_chunks(const std::vector<uint8_t>& f) {
  static const uint8_t sig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<Chunk> out;
  EXPECT_GE(f.size(), 8u);
  EXPECT_EQ(0, memcmp(f.data(), sig, 8));
  size_t pos = 8;
  while (pos + 12 <= f.size()) {
    const uint32_t len = be32(&f[pos]);
    if (pos + 12 + len > f.size()) break;
    Chunk c{std::string(reinterpret_cast<const char*>(&f[pos + 4]), 4), {}};
    c.data.assign(f.begin() + pos + 8, f.begin() + pos + 8 + len);
    EXPECT_EQ(be32(&f[pos + 8 + len]), crc32(0, &f[pos + 4], len + 4)) << c.type;
    out.push_back(c);
    pos += 12 + len;
  }
  EXPECT_EQ(pos, f.size());
  return out;
}

std::vector<uint8_t> write_png(Bitmap* bm, int* result) {
  FILE* tmp = std::tmpfile();
  FakeFileHandle fh{tmp, nullptr, 0, 0, FAKEFILE_PLAIN, 0, nullptr, nullptr};
  *result = png_write_bitmap_file(&fh, bm);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(tmp)));
  std::rewind(tmp);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), tmp), bytes.size());
  std::fclose(tmp);
  return bytes;
}

TEST(PngWriter, SixteenBitPensAndFifteenBitColours) {
  struct Case {
    int depth;
    uint8_t color_type, bit_depth;
  };
  for (const Case c : {Case{16, 0, 16}, Case{15, 2, 8}}) {
    Bitmap* bm = zolt_test::make_bitmap(5, 3, c.depth);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 5; x++) zolt_test::pixel<uint16_t>(bm, x, y) = static_cast<uint16_t>(0x7c00 * (x == 1) + y * 0x21 + x);
    int result = 0;
    const std::vector<Chunk> chunks = read_chunks(write_png(bm, &result));
    EXPECT_EQ(result, 1);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(be32(&chunks[0].data[0]), 5u);
    EXPECT_EQ(be32(&chunks[0].data[4]), 3u);
    EXPECT_EQ(chunks[0].data[8], c.bit_depth);
    EXPECT_EQ(chunks[0].data[9], c.color_type);
    std::vector<uint8_t> rows(3 * (1 + 5 * (c.depth == 16 ? 2 : 3)));
    uLongf len = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &len, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
    ASSERT_EQ(len, rows.size());
    const size_t stride = rows.size() / 3;
    for (int y = 0; y < 3; y++) {
      EXPECT_EQ(rows[y * stride], 0);  // no filter
      for (int x = 0; x < 5; x++) {
        const uint16_t v = zolt_test::pixel<uint16_t>(bm, x, y);
        const uint8_t* p = &rows[y * stride + 1 + x * (c.depth == 16 ? 2 : 3)];
        if (c.depth == 16) {
          EXPECT_EQ(p[0] << 8 | p[1], v);
        } else {
          const int r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
          EXPECT_EQ(p[0], r << 3 | r >> 2);
          EXPECT_EQ(p[1], g << 3 | g >> 2);
          EXPECT_EQ(p[2], b << 3 | b >> 2);
        }
      }
    }
    zolt_test::free_bitmap(bm);
  }
}

}  // namespace
