/*
 * Builds the complete PNG in memory and only then opens the file, so a rejected size or failed
 * compression leaves the disk untouched. One helper frames the three chunks, written in the order
 * the format demands.
 */
#include "platform/png_dump.h"

#include <cstdio>
#include <vector>
#include <zlib.h>

#include "byteorder.h"

namespace pcmodel {

namespace {

// The length counts the data alone but the CRC covers type and data, so start is taken after the
// length. An empty IEND still adds 12 bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  uint8_t b[4];
  put_be32(b, uint32_t(data.size()));
  out.insert(out.end(), b, b + 4);
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, &out[start], uInt(out.size() - start));
  put_be32(b, uint32_t(crc));
  out.insert(out.end(), b, b + 4);
}

}  // namespace

bool write_png(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(image.height) * (size_t(image.width) * 3 + 1));
  for (int y = 0; y < image.height; y++) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < image.width; x++) {
      uint32_t p = image.at(x, y);
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  // compress needs the worst-case room and overwrites packed_size with the real size, so the
  // resize must follow it.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress(packed.data(), &packed_size, raw.data(), uLong(raw.size())) != Z_OK) return false;
  packed.resize(packed_size);

  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> file(signature, signature + 8);
  std::vector<uint8_t> header(13, 0);
  put_be32(&header[0], uint32_t(image.width));
  put_be32(&header[4], uint32_t(image.height));
  header[8] = 8;  // bits per component
  header[9] = 2;  // RGB
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", {});

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose comes first so that it runs even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace pcmodel
