// PNG reader and writer: pictures built here with zlib, read back through a
// memory handle; snapshots written to a temporary file and split into chunks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byteorder.h"
#include "driver.h"
#include "fileio.h"
#include "support/bitmap_helper.h"
#include "support/file_handles.h"
#include "support/log_capture.h"
#include "state.h"
#include "video/palette.h"
#include "video/png.h"
#include "zolt.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests copy these eight bytes whole, cut them to five, or change one to make a file that has to
// be refused.
const uint8_t kSig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The length field is passed apart from the data, so a test can declare more bytes than it
// supplies. The CRC covers the type and the data but not the length, so a false length still comes
// with a CRC that matches the bytes present.
void put_chunk(Bytes& f, const char* type, const Bytes& data, uint32_t length_field, bool good_crc = true) {
  uint8_t b[4];
  put_be32(b, length_field);
  f.insert(f.end(), b, b + 4);
  f.insert(f.end(), type, type + 4);
  f.insert(f.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // An empty vector may hand zlib a null pointer, and crc32 answers a null buffer with its start
  // value. Skipping the call keeps the CRC of the type for chunks such as IEND.
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  // Flipping the lowest bit guarantees a stored value that differs from the computed one.
  put_be32(b, static_cast<uint32_t>(crc) ^ (good_crc ? 0 : 1));
  f.insert(f.end(), b, b + 4);
}
void put_chunk(Bytes& f, const char* type, const Bytes& data) {
  put_chunk(f, type, data, static_cast<uint32_t>(data.size()));
}

// Width fills bytes 0 to 3 and height 4 to 7, both big-endian. The last three bytes, for
// compression, filter method and interlace, stay 0. Nothing is range-checked here, so tests can
// ask for width 0 or a depth of 3.
Bytes ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type) {
  Bytes d(13, 0);
  put_be32(&d[0], w);
  put_be32(&d[4], h);
  d[8] = depth;
  d[9] = type;
  return d;
}

// compressBound gives the worst-case size. compress then overwrites n with the length really used,
// and the buffer is cut to that, so no stray bytes end up in an IDAT chunk.
Bytes deflate(const Bytes& raw) {
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(n);
  EXPECT_EQ(compress(out.data(), &n, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(n);
  return out;
}

// A PNG of the given filtered rows (each with its filter byte), the IDAT
// data split into `pieces` chunks, with extra chunks before the image data.
Bytes make_png(const Bytes& header, const Bytes& filtered, int pieces = 1,
               const std::vector<std::pair<std::string, Bytes>>& extra = {}) {
  Bytes f(kSig, kSig + 8);
  put_chunk(f, "IHDR", header);
  for (const auto& [type, data] : extra) put_chunk(f, type.c_str(), data);
  const Bytes z = deflate(filtered);
  // Rounding up keeps the number of chunks at or below `pieces`: 50 bytes in 3 pieces gives a step
  // of 17 and chunks of 17, 17 and 16. A zlib stream has at least a header, so the step is not 0
  // and the loop ends.
  const size_t step = (z.size() + pieces - 1) / pieces;
  for (size_t pos = 0; pos < z.size(); pos += step)
    put_chunk(f, "IDAT", Bytes(z.begin() + pos, z.begin() + std::min(z.size(), pos + step)));
  put_chunk(f, "IEND", {});
  return f;
}

// The handle is closed whether or not the load succeeded. What the reader stored stays in the
// caller's PngInfo, so a test can also look at it after a failure.
int load(const Bytes& file, PngInfo* p) {
  FakeFileHandle* h = zolt_test::memory_handle(file);
  const int r = png_load(h, p);
  osd_fclose(h);
  return r;
}

// The whole line has to match, including its newline; a line that merely contains the text does
// not count.
bool logged(const zolt_test::LogCapture& log, const std::string& line) {
  return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
}

// The filter of a row as an encoder computes it (bpp bytes a pixel).
Bytes filter_row(int type, const Bytes& row, const Bytes& prev, int bpp) {
  // The filter type goes in front of the row, so the result is one byte longer than the pixels.
  Bytes out{static_cast<uint8_t>(type)};
  for (size_t x = 0; x < row.size(); x++) {
    // a is the byte one pixel to the left, b the one above, c the one above a. Neighbours outside
    // the picture count as 0, which is why the first row is passed an empty prev.
    const int a = x >= size_t(bpp) ? row[x - bpp] : 0, b = prev.empty() ? 0 : prev[x],
              c = (x >= size_t(bpp) && !prev.empty()) ? prev[x - bpp] : 0;
    int pred = 0;
    if (type == 1) pred = a;
    if (type == 2) pred = b;
    // The sum is taken in int, so 200 and 100 average to 150 instead of wrapping at 256 first.
    if (type == 3) pred = (a + b) / 2;
    // Paeth takes the neighbour closest to a + b - c. The order of the comparisons settles ties: a
    // before b, b before c.
    if (type == 4) {
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      pred = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
    }
    // The cast wraps modulo 256, and the reader's addition wraps back: 5 with a prediction of 250
    // is stored as 11, and 11 + 250 = 261 gives 5 again.
    out.push_back(static_cast<uint8_t>(row[x] - pred));
  }
  return out;
}

// Chunk borders carry no meaning inside the zlib stream, so a stream cut at arbitrary bytes has to
// decode like the unbroken one. The first file also carries three ancillary chunks, whose values
// are checked below.
TEST(PngReader, IdatInOneOrThreeChunksReadsTheSame) {
  Bytes raw;
  for (int y = 0; y < 4; y++) {
    raw.push_back(0);
    // The largest value is 14 * 17 + 3 * 5 = 253, so no byte wraps and the expected values can be
    // worked out directly.
    for (int x = 0; x < 5 * 3; x++) raw.push_back(static_cast<uint8_t>(x * 17 + y * 5));
  }
  zolt_test::LogCapture log;
  PngInfo one, three;
  // gAMA holds the gamma times 100000: 0xB18F is 45455, read back as 0.45455. The NUL in tEXt
  // parts keyword from text. pHYs gives 9 and 7 pixels per unit, followed by unit 1, the metre.
  const std::vector<std::pair<std::string, Bytes>> extra = {
      {"gAMA", {0, 0, 0xB1, 0x8F}}, {"tEXt", {'K', 0, 'v'}}, {"pHYs", {0, 0, 0, 9, 0, 0, 0, 7, 1}}};
  ASSERT_EQ(load(make_png(ihdr(5, 4, 8, 2), raw, 1, extra), &one), 1);
  ASSERT_EQ(load(make_png(ihdr(5, 4, 8, 2), raw, 3), &three), 1);
  EXPECT_EQ(one.image, three.image);
  ASSERT_EQ(one.image.size(), 60u);
  // Byte 2 of row 1: rows are 15 bytes long once the filter byte is gone, and the value is 39.
  EXPECT_EQ(one.image[15 + 2], 2 * 17 + 5);
  EXPECT_EQ(one.rowbytes, 15u);
  EXPECT_EQ(one.bpp, 3);
  EXPECT_NEAR(one.source_gamma, 0.45455, 1e-6);
  EXPECT_EQ(one.xres, 9u);
  EXPECT_EQ(one.resolution_unit, 1);
  for (const char* line : {"Reading PNG chunk IDAT\n", "Width: 5, Height: 4\n", "Keyword: K\n", "Text: v\n",
                           "Unit is meter\n", "Pixel per unit, Y axis: 7\n"})
    EXPECT_TRUE(logged(log, line)) << line;
}

// Width 5 at 4 bits: three bytes a row, the fifth pixel in the high nibble
// of the last; filter 1 adds the byte just to the left.
TEST(PngReader, FourBitPalettedOddWidthWithSubFilter) {
  const uint8_t pix[2][5] = {{1, 2, 3, 4, 5}, {15, 0, 7, 8, 9}};
  Bytes filtered;
  for (const auto& r : pix) {
    // Two pixels share a byte, the left one in the high nibble: 1 2 3 4 5 packs to 0x12 0x34 0x50.
    const Bytes row = {static_cast<uint8_t>(r[0] << 4 | r[1]), static_cast<uint8_t>(r[2] << 4 | r[3]),
                       static_cast<uint8_t>(r[4] << 4)};
    // Pixels smaller than a byte are filtered at a distance of one byte, hence bpp 1. The first
    // row becomes 0x12, 0x22, 0x1C.
    const Bytes f = filter_row(1, row, {}, 1);
    filtered.insert(filtered.end(), f.begin(), f.end());
  }
  Bytes plte;
  for (int i = 0; i < 16; i++) plte.insert(plte.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
  PngInfo p;
  ASSERT_EQ(load(make_png(ihdr(5, 2, 4, 3), filtered, 1, {{"PLTE", plte}}), &p), 1);
  // Five pixels of 4 bits are 20 bits, rounded up to 3 bytes.
  EXPECT_EQ(p.rowbytes, 3u);
  EXPECT_EQ(p.num_palette, 16u);
  ASSERT_EQ(png_expand_to_8bit(&p), 1);
  // Expansion yields one byte a pixel and drops the padding nibble of each row: 2 rows of 5, not 2
  // rows of 6.
  ASSERT_EQ(p.image.size(), 10u);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 5; x++) EXPECT_EQ(p.image[y * 5 + x], pix[y][x]) << x << "," << y;
  // Found by the fuzzer: a depth whose pixels would straddle bytes is not
  // expanded.
  PngInfo odd;
  // Three pixels of 3 bits take 9 bits, so two bytes follow the filter byte. Loading accepts this
  // depth; the refusal comes from the expansion step.
  ASSERT_EQ(load(make_png(ihdr(3, 1, 3, 0), {0, 0xFF, 0xFF}), &odd), 1);
  zolt_test::LogCapture log;
  EXPECT_EQ(png_expand_to_8bit(&odd), 0);
  EXPECT_TRUE(logged(log, "Unsupported bit depth 3\n"));
}

TEST(PngReader, EveryFilterTypeUndoes) {
  // Two bytes a pixel (grey with alpha), three rows of four pixels.
  std::vector<Bytes> rows(3);
  // The mix of x and y makes neighbouring bytes differ, so a predictor taken from the wrong
  // neighbour shows up in the result.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 8; x++) rows[y].push_back(static_cast<uint8_t>((x * 37 + y * 101) ^ (x * y * 13)));
  for (int type = 0; type <= 4; type++) {
    Bytes filtered;
    for (int y = 0; y < 3; y++) {
      // The predictions use the unfiltered row above, because the reader has already restored that
      // row when it reaches this one. A distance of 2 matches the grey and alpha bytes of a pixel.
      const Bytes f = filter_row(type, rows[y], y ? rows[y - 1] : Bytes{}, 2);
      filtered.insert(filtered.end(), f.begin(), f.end());
    }
    PngInfo p;
    ASSERT_EQ(load(make_png(ihdr(4, 3, 8, 4), filtered), &p), 1) << type;
    Bytes want;
    for (const Bytes& r : rows) want.insert(want.end(), r.begin(), r.end());
    EXPECT_EQ(p.image, want) << "filter " << type;
  }
}

// Paeth ties: with pa = pc < pb the predictor is a, with pb = pc < pa it is b.
TEST(PngReader, PaethTiesPreferAThenB) {
  struct Case {
    uint8_t a, b, c, predicted;
  };
  // With a 0, b 30, c 20 the estimate is 10, and the distances are 10, 20, 10: a and c tie, a
  // wins. With c 10 the estimate is 20 and the distances are 20, 10, 10: b and c tie, b wins.
  for (const Case k : {Case{0, 30, 20, 0}, Case{0, 30, 10, 30}}) {
    // Row 0: c b; row 1: a x, x filtered with type 4 against the expected predictor.
    const uint8_t x = 77;
    // Row 1's first byte predicts from the byte above (c).
    const Bytes filtered = {0, k.c, k.b, 4, static_cast<uint8_t>(k.a - k.c), static_cast<uint8_t>(x - k.predicted)};
    PngInfo p;
    ASSERT_EQ(load(make_png(ihdr(2, 2, 8, 0), filtered), &p), 1);
    ASSERT_EQ(p.image.size(), 4u);
    // Pixel 3 is the second one of row 1, the one whose predictor is the tie.
    EXPECT_EQ(p.image[3], x) << int(k.a) << " " << int(k.b) << " " << int(k.c);
  }
}

// The case of a chunk type's first letter tells critical (upper) from ancillary (lower). Both
// kinds are skipped when unknown, with different log lines, and a row with filter type 9 keeps its
// bytes as stored.
TEST(PngReader, UnknownChunksAreSkippedAndAnUnknownFilterAddsNothing) {
  zolt_test::LogCapture log;
  PngInfo p;
  ASSERT_EQ(load(make_png(ihdr(2, 1, 8, 0), {9, 5, 6}, 1, {{"ABCD", {1, 2}}, {"zzTp", {}}}), &p), 1);
  EXPECT_TRUE(logged(log, "Ignoring critical chunk ABCD!\n"));
  EXPECT_TRUE(logged(log, "Ignoring ancillary chunk zzTp\n"));
  EXPECT_TRUE(logged(log, "Unknown filter type 9\n"));
  EXPECT_EQ(p.image, (Bytes{5, 6}));
}

TEST(PngReader, BadCrcFailsWithItsTwoLines) {
  Bytes f(kSig, kSig + 8);
  // The length of 13 is right, so the CRC is the one thing wrong with this chunk.
  put_chunk(f, "IHDR", ihdr(1, 1, 8, 0), 13, false);
  zolt_test::LogCapture log;
  PngInfo p;
  EXPECT_EQ(load(f, &p), 0);
  EXPECT_TRUE(logged(log, "CRC check failed while reading PNG chunk IHDR\n"));
  ASSERT_FALSE(log.lines.empty());
  // rfind with position 0 tests for a prefix. The values after "Found: " are left unchecked.
  EXPECT_EQ(log.lines.back().rfind("Found: ", 0), 0u);
  EXPECT_EQ(load(Bytes(kSig, kSig + 5), &p), 0);
  EXPECT_TRUE(logged(log, "Unable to read PNG signature (EOF)\n"));
  Bytes bad(kSig, kSig + 8);
  // 'Q' is 0x51, which is the 51 in the expected line where the signature has 50.
  bad[1] = 'Q';
  EXPECT_EQ(load(bad, &p), 0);
  EXPECT_TRUE(logged(log, "PNG signature mismatch found: 89514E470D0A1A0A expected: 89504E470D0A1A0A\n"));
}

// Hostile pictures end cleanly: nothing is allocated for what the file
// cannot hold, and indices stay within the kept tables.
TEST(PngReader, HostileLengthsAndSizesAreRefused) {
  // `what` labels a failing case, and `line` is the log line that shows which check refused the
  // file.
  struct Case {
    const char* what;
    Bytes file;
    const char* line;
  };
  std::vector<Case> cases;
  {
    Bytes f(kSig, kSig + 8);
    // The chunk claims 4 GiB less one byte while 13 bytes and a CRC follow.
    put_chunk(f, "IHDR", ihdr(1, 1, 8, 0), 0xFFFFFFFF);
    cases.push_back({"length 0xFFFFFFFF", f, "Out of memory\n"});
  }
  {
    Bytes f(kSig, kSig + 8);
    // Eight bytes stand behind a claim of 1 MiB, so the reader runs out of file in the middle of
    // the chunk.
    put_chunk(f, "IDAT", Bytes(8, 1), 0x100000);
    cases.push_back({"length beyond the file", f, "Unexpected EOF in PNG file\n"});
  }
  {
    Bytes f(kSig, kSig + 8);
    Bytes h = ihdr(1, 1, 8, 0);
    h.pop_back();
    // Here the length field and CRC agree with the 12 bytes, so the refusal has to come from the
    // IHDR size check itself.
    put_chunk(f, "IHDR", h);
    cases.push_back({"12-byte IHDR", f, "Bad IHDR length 12\n"});
  }
  // 65536 * 65536 * 4 is 2^34, which would wrap to 0 in 32-bit arithmetic and pass for a tiny
  // image.
  cases.push_back({"65536 x 65536 RGBA", make_png(ihdr(65536, 65536, 8, 6), Bytes(5, 0)), "Out of memory\n"});
  cases.push_back({"width 0", make_png(ihdr(0, 5, 8, 0), Bytes(5, 0)), "Out of memory\n"});
  {
    Bytes f(kSig, kSig + 8);
    put_chunk(f, "IHDR", ihdr(4, 4, 8, 0));
    // IEND straight after IHDR leaves nothing to inflate for a 4 x 4 picture.
    put_chunk(f, "IEND", {});
    cases.push_back({"no image data", f, "Error while inflating image\n"});
  }
  for (const Case& c : cases) {
    zolt_test::LogCapture log;
    PngInfo p;
    EXPECT_EQ(load(c.file, &p), 0) << c.what;
    EXPECT_TRUE(logged(log, c.line)) << c.what;
    // A failed load must also leave no partial image for a caller to pick up.
    EXPECT_TRUE(p.image.empty()) << c.what;
  }
}

// A stream shorter than the image leaves the rest of the rows 0.
TEST(PngReader, AShortStreamDecodesTheSameEachTime) {
  // A full 3 x 3 picture needs 12 filtered bytes and the stream holds 4. The load still reports
  // success, and the zeros expected below rule out leftover memory contents.
  PngInfo p;
  ASSERT_EQ(load(make_png(ihdr(3, 3, 8, 0), {0, 1, 2, 3}), &p), 1);
  EXPECT_EQ(p.image, (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(PngReader, ShortAncillaryChunksAreSkippedAndTextStaysInItsChunk) {
  zolt_test::LogCapture log;
  PngInfo p;
  // gAMA needs 4 bytes, tIME 7 and pHYs 9, so these three are too short. The tEXt with no NUL has
  // to stop at the end of its chunk: all of it becomes the keyword and the text is empty.
  const Bytes file = make_png(ihdr(1, 1, 8, 0), {0, 42}, 1,
                              {{"gAMA", {1, 2}}, {"tIME", {7}}, {"pHYs", {1}}, {"tEXt", {'a', 'b', 'c'}}, {"tEXt", {}}, {"PLTE", {}}});
  // (The empty tEXt and PLTE were found by the fuzzer.)
  ASSERT_EQ(load(file, &p), 1);
  // The two bytes of the short gAMA must not reach the gamma, which stays 0.
  EXPECT_EQ(p.source_gamma, 0);
  for (const char* line : {"Ignoring short chunk gAMA\n", "Ignoring short chunk tIME\n", "Ignoring short chunk pHYs\n",
                           "Keyword: abc\n", "Text: \n"})
    EXPECT_TRUE(logged(log, line)) << line;
}

TEST(PngReader, PaletteAndTransparencyAreBoundedAndStrayIndicesReadBlack) {
  // 300 entries and 400 alpha bytes both exceed the 256 that an 8-bit index can reach, so both
  // counts are capped there.
  Bytes plte(300 * 3);
  for (size_t i = 0; i < plte.size(); i++) plte[i] = static_cast<uint8_t>(i / 3 + 1);
  PngInfo big;
  ASSERT_EQ(load(make_png(ihdr(1, 1, 8, 3), {0, 0}, 1, {{"PLTE", plte}, {"tRNS", Bytes(400, 7)}}), &big), 1);
  EXPECT_EQ(big.num_palette, 256u);
  EXPECT_EQ(big.num_trans, 256u);

  // Four entries, two alpha bytes given as ten; pixels 1, 200 and 3.
  const Bytes four = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
  PngInfo p;
  // The alpha count is also held to the size of the palette, so ten bytes for four entries count
  // as 4.
  ASSERT_EQ(load(make_png(ihdr(3, 1, 8, 3), {0, 1, 200, 3}, 1, {{"PLTE", four}, {"tRNS", Bytes(10, 0x80)}}), &p), 1);
  EXPECT_EQ(p.num_trans, 4u);
  zolt_test::LogCapture log;
  // Pens 1 and 3 are in use, 0 and 2 are not. Pen 1 moves to 0 and pen 3 to 1, so palette[3], the
  // first component of new entry 1, is 40.
  png_drop_unused_pens(&p);
  EXPECT_TRUE(logged(log, "2 unused pen(s) deleted\n"));
  EXPECT_EQ(p.num_palette, 2u);
  ASSERT_EQ(p.image.size(), 3u);
  EXPECT_EQ(p.image[0], 0);
  EXPECT_EQ(p.image[2], 1);
  EXPECT_EQ(p.palette[3], 40);
  // The stray index points at an entry past the kept ones: black, opaque.
  const int stray = p.image[1];
  EXPECT_GE(stray, 2);
  EXPECT_EQ(p.palette[stray * 3], 0);
  EXPECT_EQ(p.trans[stray], 0xFF);
  EXPECT_EQ(p.trans[0], 0x80);
}

TEST(PngReader, ScreenLocationText) {
  // The text after the NUL is "01 2,3 4", and its last two numbers have to land in screen[2] and
  // screen[3]. Each of the 8 rows is 10 bytes: a filter byte and 9 pixels.
  Bytes with = make_png(ihdr(9, 8, 8, 0), Bytes(8 * 10, 0), 1, {{"tEXt", {'S', 'c', 'r', 'e', 'e', 'n', 0, '1', ' ', '2', ',', '3', ' ', '4'}}});
  FakeFileHandle* h = zolt_test::memory_handle(with);
  PngInfo p;
  EXPECT_EQ(png_read_screen_location(h, &p), 1);
  osd_fclose(h);
  EXPECT_EQ(p.width, 9u);
  EXPECT_EQ(p.screen[2], 3);
  EXPECT_EQ(p.screen[3], 4);
  // The same picture without the text has to return 0, so the result tells whether a location was
  // found.
  h = zolt_test::memory_handle(make_png(ihdr(9, 8, 8, 0), Bytes(8 * 10, 0)));
  EXPECT_EQ(png_read_screen_location(h, &p), 0);
  osd_fclose(h);
}

struct Chunk {
  std::string type;
  Bytes data;
};

// Splits a PNG file into chunks, checking the signature and every CRC.
std::vector<Chunk> read_chunks(const Bytes& f) {
  std::vector<Chunk> out;
  EXPECT_GE(f.size(), 8u);
  EXPECT_EQ(0, memcmp(f.data(), kSig, 8));
  size_t pos = 8;
  // Twelve bytes is the smallest chunk: length, type and CRC around no data.
  while (pos + 12 <= f.size()) {
    const uint32_t len = get_be32(&f[pos]);
    // A length running past the end stops the walk early. pos then falls short of the file size
    // and the last check reports it, as it does for stray bytes after the final chunk.
    if (pos + 12 + len > f.size()) break;
    Chunk c{std::string(reinterpret_cast<const char*>(&f[pos + 4]), 4), {}};
    c.data.assign(f.begin() + pos + 8, f.begin() + pos + 8 + len);
    // Type and data lie next to each other in the file, so one call over len + 4 bytes covers
    // both.
    EXPECT_EQ(get_be32(&f[pos + 8 + len]), crc32(0, &f[pos + 4], len + 4)) << c.type;
    out.push_back(c);
    pos += 12 + len;
  }
  EXPECT_EQ(pos, f.size());
  return out;
}

// A snapshot machine: a game of `colors` colours, colour i = (i, 2i, 3i).
class PngWriter : public ::testing::Test {
 protected:
  // Copied when the fixture is constructed, before a test changes Machine, and written back at the
  // end of TearDown.
  MachineState saved = *Machine;
  MachineDefinition md{};
  GameDefinition game{};
  uint32_t masks[3] = {};

  void SetUp() override { std::memcpy(masks, palette_component_masks(), sizeof masks); }
  void TearDown() override {
    // The palette goes first, while Machine still describes the test's game. The masks are copied
    // back after that, so the saved values are the last ones written.
    palette_destroy();
    state_save_clear_all();
    std::memcpy(palette_component_masks(), masks, sizeof masks);
    *Machine = saved;
  }
  // Points Machine at the fixture's own definitions, then creates the palette from them.
  // Components wrap at 256: colour 200 is stored as 200, 144, 88. A failed ASSERT leaves this
  // helper, not the test that called it.
  void game_of(int colors, int depth) {
    md.total_colors = colors;
    game.manufacturer = "Maker";
    game.description = "A Game";
    Machine->machine = &md;
    Machine->game = &game;
    Machine->color_depth = depth;
    state_save_clear_all();
    ASSERT_EQ(palette_create(), 0);
    for (int i = 0; i < colors; i++)
      palette_set_color(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 2), static_cast<uint8_t>(i * 3));
  }
  Bytes write(Bitmap* bm, int* result) {
    // The size is read from the file position, which relies on the writer leaving it at the end of
    // its output. The handle is closed here, while the bitmap stays with the caller.
    FakeFileHandle* h = zolt_test::temp_handle();
    *result = png_write_bitmap_file(h, bm);
    Bytes bytes(static_cast<size_t>(std::ftell(h->file)));
    std::rewind(h->file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), h->file), bytes.size());
    osd_fclose(h);
    return bytes;
  }
};

TEST_F(PngWriter, SnapshotLayoutPalettedWithSystemAndSoftwareText) {
  game_of(256, 16);
  Bitmap* bm = zolt_test::make_bitmap(7, 3, 16);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++) zolt_test::pixel<uint16_t>(bm, x, y) = static_cast<uint16_t>(x % 3 == 0 ? 40 : x % 3 == 1 ? 9 : 200);
  int result = 0;
  const std::vector<Chunk> chunks = read_chunks(write(bm, &result));
  zolt_test::free_bitmap(bm);
  EXPECT_EQ(result, 1);
  std::vector<std::string> types;
  for (const Chunk& c : chunks) types.push_back(c.type);
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "tEXt", "tEXt", "IEND"}));
  ASSERT_EQ(chunks.size(), 6u);
  // Width 7, height 3, 2 bits a pixel, colour type 3 (palette).
  EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 7, 0, 0, 0, 3, 2, 3, 0, 0, 0}));
  // Pens 9, 40 and 200 kept in palette order.
  EXPECT_EQ(chunks[1].data, (Bytes{9, 18, 27, 40, 80, 120, 200, 144, 88}));
  // The NUL is appended as a char, because a string literal would be cut at an embedded one.
  const std::string soft = std::string("Software") + '\0' + "ZOLT " + build_version;
  EXPECT_EQ(std::string(chunks[3].data.begin(), chunks[3].data.end()), std::string("System") + '\0' + "Maker A Game");
  EXPECT_EQ(std::string(chunks[4].data.begin(), chunks[4].data.end()), soft);
  // Seven pixels of 2 bits are 14 bits, so a row is a filter byte and 2 data bytes.
  Bytes rows(3 * 3);
  uLongf n = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &n, chunks[2].data.data(), static_cast<uLong>(chunks[2].data.size())), Z_OK);
  ASSERT_EQ(n, 9u);
  // Indices 1 0 2 1 0 2 1 at two bits: 0100 1001 0010 0100, the last byte's
  // low bits 0.
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 0x49);
  EXPECT_EQ(rows[2], 0x24);
}

TEST_F(PngWriter, BitDepthFollowsThePensUsed) {
  struct Case {
    int pens, bit_depth;
  };
  game_of(256, 16);
  // The pen counts sit on both sides of each limit: 2 pens fit in 1 bit, 4 in 2 bits, 16 in 4
  // bits, and one more pen needs the next depth.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 4}, Case{16, 4}, Case{17, 8}, Case{256, 8}}) {
    // 272 pixels are enough for all 256 pens to occur. The odd width makes rows end inside a byte
    // at 1, 2 and 4 bits.
    Bitmap* bm = zolt_test::make_bitmap(17, 16, 16);
    // Pens are taken from the top of the palette, so 3 pens means 253 to 255. The writer has to
    // renumber them before they fit in 2 bits.
    for (int i = 0; i < 17 * 16; i++) zolt_test::pixel<uint16_t>(bm, i % 17, i / 17) = static_cast<uint16_t>(255 - i % c.pens);
    int result = 0;
    const Bytes file = write(bm, &result);
    const std::vector<Chunk> chunks = read_chunks(file);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(chunks[0].data[8], c.bit_depth) << c.pens << " pens";
    EXPECT_EQ(chunks[1].data.size(), 3u * c.pens);
    // Back through the reader: each pixel's palette entry is its colour.
    PngInfo p;
    ASSERT_EQ(load(file, &p), 1);
    ASSERT_EQ(png_expand_to_8bit(&p), 1);
    for (int i = 0; i < 17 * 16; i++) {
      const int pen = zolt_test::pixel<uint16_t>(bm, i % 17, i / 17);
      // The third component alone identifies the pen, since multiplying by 3 modulo 256 gives a
      // different value for each of the 256 pens.
      ASSERT_EQ(p.palette[p.image[i] * 3 + 2], static_cast<uint8_t>(pen * 3)) << c.pens << " pens, pixel " << i;
    }
    zolt_test::free_bitmap(bm);
  }
}

TEST_F(PngWriter, MoreThan256ColoursAndDirectDepthsAreRgb) {
  struct Case {
    int colors, depth;
    uint32_t masks[3];
  };
  const Case cases[] = {{257, 16, {}}, {4096, 15, {0x001F, 0x03E0, 0x7C00}}, {4096, 32, {0x0000FF, 0x00FF00, 0xFF0000}}};
  for (const Case& c : cases) {
    game_of(c.colors, c.depth);
    // Set after game_of, so that these masks, not whatever palette_create left there, are in force
    // when the picture is written.
    std::memcpy(palette_component_masks(), c.masks, sizeof c.masks);
    Bitmap* bm = zolt_test::make_bitmap(3, 2, c.depth);
    // Colours 100-102 (16-bit), or red 2, green full, blue 1 or 0 in the BGR layouts.
    for (int x = 0; x < 3; x++)
      for (int y = 0; y < 2; y++) {
        // 0x0100FF02 has red 2, green 0xFF and blue 0, plus a top byte outside every mask that
        // must not leak into the output. Adding x changes red alone.
        if (c.depth == 32)
          zolt_test::pixel<uint32_t>(bm, x, y) = 0x0100FF02u + x;
        else
          zolt_test::pixel<uint16_t>(bm, x, y) = static_cast<uint16_t>(c.depth == 16 ? 100 + x : 0x0402 | 0x3E0);
      }
    int result = 0;
    const Bytes file = write(bm, &result);
    zolt_test::free_bitmap(bm);
    ASSERT_EQ(result, 1);
    const std::vector<Chunk> chunks = read_chunks(file);
    // IDAT directly after IHDR shows that no palette was written.
    EXPECT_EQ(chunks[1].type, "IDAT") << c.depth;
    PngInfo p;
    ASSERT_EQ(load(file, &p), 1);
    EXPECT_EQ(p.color_type, 2);
    EXPECT_EQ(p.bit_depth, 8);
    ASSERT_EQ(p.image.size(), 18u);
    const Bytes first(p.image.begin(), p.image.begin() + 3);
    // Colour 100 has 300 as its third component, stored as 44. In the 15-bit layout red 2 becomes
    // 16 and blue 1 becomes 8, while full green 31 has to reach 255, not 248.
    const Bytes want = c.depth == 16 ? Bytes{100, 200, 44} : c.depth == 15 ? Bytes{0x10, 0xFF, 0x08} : Bytes{2, 0xFF, 0};
    EXPECT_EQ(first, want) << c.depth;
    palette_destroy();
  }
}

// A palette's gun masks end with it: a 32-bit picture written after a
// 15-bit game's palette is gone reads its own guns, not the old layout.
TEST_F(PngWriter, ADestroyedPalettesMasksDoNotReachLaterPictures) {
  game_of(4096, 15);
  const uint32_t bgr15[3] = {0x001F, 0x03E0, 0x7C00};
  std::memcpy(palette_component_masks(), bgr15, sizeof bgr15);
  palette_destroy();
  Machine->machine = nullptr;
  Bitmap* bm = zolt_test::make_bitmap(1, 1, 32);
  // Red is expected from the top byte, the reverse of the layout above. Read through the 15-bit
  // masks, this value would give red 0, green 2, blue 0.
  zolt_test::pixel<uint32_t>(bm, 0, 0) = 0xF80040u;
  int result = 0;
  const Bytes file = write(bm, &result);
  zolt_test::free_bitmap(bm);
  ASSERT_EQ(result, 1);
  PngInfo p;
  ASSERT_EQ(load(file, &p), 1);
  EXPECT_EQ(Bytes(p.image.begin(), p.image.end()), (Bytes{0xF8, 0x00, 0x40}));
}

TEST_F(PngWriter, WithoutAGameAndOnAFailedWrite) {
  Machine->game = nullptr;
  Machine->machine = nullptr;
  Bitmap* bm = zolt_test::make_bitmap(2, 2, 8);
  zolt_test::LogCapture log;
  // Starts at 1 so that the 0 checked below must have been stored by the failed write.
  int result = 1;
  write(bm, &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(logged(log, "Unknown color depth\n"));
  zolt_test::free_bitmap(bm);
  // The next snapshot carries only its own text.
  bm = zolt_test::make_bitmap(2, 2, 32);
  const std::vector<Chunk> chunks = read_chunks(write(bm, &result));
  EXPECT_EQ(result, 1);
  int texts = 0;
  for (const Chunk& c : chunks) texts += c.type == "tEXt";
  // A text left over from the failed write would raise this count above one.
  EXPECT_EQ(texts, 1);
  zolt_test::free_bitmap(bm);
}

}  // namespace
