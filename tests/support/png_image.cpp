/*
 * Moves 8-bit RGB pictures between memory and PNG files. Loading reads the whole file, walks its
 * chunks to collect the size and the compressed data, inflates that in one call and drops the
 * filter byte in front of each row. Saving packs the pixels into a 32-bit bitmap and leaves the
 * encoding to the project's writer.
 */
#include "support/png_image.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "byteorder.h"
#include "common.h"
#include "fileio.h"
#include "support/bitmap_helper.h"
#include "video/png.h"

namespace zolt_test {

bool png_load_rgb(const std::string& path, RgbImage* image) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> file;
  uint8_t buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) file.insert(file.end(), buffer, buffer + n);
  std::fclose(f);

  static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return false;
  std::vector<uint8_t> packed;
  uint32_t width = 0, height = 0;
  for (size_t pos = 8; pos + 12 <= file.size();) {
    const uint32_t length = get_be32(&file[pos]);
    // The loop condition keeps this subtraction from wrapping; the 12 bytes are the length, type
    // and CRC fields around the data.
    if (length > file.size() - pos - 12) return false;
    const char* type = reinterpret_cast<const char*>(&file[pos + 4]);
    const uint8_t* data = &file[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] || data[11] || data[12]) return false;
      width = get_be32(data);
      height = get_be32(data + 4);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The compressed stream may be split over several IDAT chunks, so it is joined before
      // inflating.
      packed.insert(packed.end(), data, data + length);
    }
    pos += 12 + length;
  }
  // Also catches a file without IHDR, since both sizes are then still 0.
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return false;
  // One filter byte, then the pixels: a width of 320 gives 961 bytes.
  const size_t row = 1 + 3 * static_cast<size_t>(width);
  std::vector<uint8_t> raw(row * height);
  uLongf raw_length = raw.size();
  if (uncompress(raw.data(), &raw_length, packed.data(), packed.size()) != Z_OK || raw_length != raw.size())
    return false;
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->rgb.clear();
  for (uint32_t y = 0; y < height; y++) {
    if (raw[y * row] != 0) return false;  // only unfiltered rows
    image->rgb.insert(image->rgb.end(), raw.begin() + y * row + 1, raw.begin() + (y + 1) * row);
  }
  return true;
}

bool png_save_rgb(const std::string& path, const RgbImage& image) {
  Bitmap* bm = make_bitmap(image.width, image.height, 32);
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) {
      const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      pixel<uint32_t>(bm, x, y) = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = false;
  if (f) {
    FakeFileHandle fh{f, nullptr, 0, 0, FAKEFILE_PLAIN, 0, nullptr, nullptr, 0};
    ok = png_write_bitmap_file(&fh, bm) == 1;
    // fclose comes first in the expression so that it runs even after a failed write.
    ok = std::fclose(f) == 0 && ok;
  }
  free_bitmap(bm);
  return ok;
}

}  // namespace zolt_test
