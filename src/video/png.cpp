// A plain PNG writer: 8-bit depths become grey, 16-bit pens 16-bit grey,
// 15-bit (5-5-5) and 32-bit (8-8-8) pixels RGB. Rows are stored unfiltered.
#include "video/png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "byteorder.h"
#include "common.h"
#include "fileio.h"
#include "log.h"

namespace {

bool write_chunk(FakeFileHandle* file, const char* type, const uint8_t* data, uint32_t length) {
  uint8_t head[8];
  put_be32(head, length);
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (length) crc = crc32(crc, data, length);
  uint8_t tail[4];
  put_be32(tail, static_cast<uint32_t>(crc));
  int written = osd_fwrite(file, head, 8);
  if (length) written += osd_fwrite(file, data, static_cast<int>(length));
  written += osd_fwrite(file, tail, 4);
  if (written != static_cast<int>(12 + length)) {
    log_printf("Chunk write failed\n");
    return false;
  }
  return true;
}

}  // namespace

int png_write_bitmap_file(FakeFileHandle* file, Bitmap* bitmap) {
  static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (!file || !bitmap || bitmap->width <= 0 || bitmap->height <= 0) return 0;
  uint8_t bit_depth, color_type;
  size_t pixel_bytes;
  switch (bitmap->depth) {
    case 8: bit_depth = 8, color_type = 0, pixel_bytes = 1; break;
    case 16: bit_depth = 16, color_type = 0, pixel_bytes = 2; break;
    case 15:
    case 32: bit_depth = 8, color_type = 2, pixel_bytes = 3; break;
    default: log_printf("Unknown color depth\n"); return 0;
  }
  const size_t row_bytes = pixel_bytes * bitmap->width + 1;
  const size_t raw_length = row_bytes * bitmap->height;
  std::unique_ptr<uint8_t, decltype(&std::free)> raw(static_cast<uint8_t*>(std::malloc(raw_length)), &std::free);
  if (!raw) {
    log_printf("Out of memory\n");
    return 0;
  }
  for (int y = 0; y < bitmap->height; y++) {
    uint8_t* out = raw.get() + row_bytes * y;
    *out++ = 0;  // filter type: none
    for (int x = 0; x < bitmap->width; x++) {
      switch (bitmap->depth) {
        case 8: *out++ = static_cast<const uint8_t*>(bitmap->line[y])[x]; break;
        case 16: {
          const uint16_t v = static_cast<const uint16_t*>(bitmap->line[y])[x];
          *out++ = static_cast<uint8_t>(v >> 8);
          *out++ = static_cast<uint8_t>(v);
          break;
        }
        case 15: {
          const uint16_t v = static_cast<const uint16_t*>(bitmap->line[y])[x];
          for (int shift : {10, 5, 0}) {
            const unsigned c = (v >> shift) & 31;
            *out++ = static_cast<uint8_t>(c << 3 | c >> 2);
          }
          break;
        }
        default: {
          const uint32_t v = static_cast<const uint32_t*>(bitmap->line[y])[x];
          *out++ = static_cast<uint8_t>(v >> 16);
          *out++ = static_cast<uint8_t>(v >> 8);
          *out++ = static_cast<uint8_t>(v);
          break;
        }
      }
    }
  }
  uLongf packed_length = compressBound(raw_length);
  std::unique_ptr<uint8_t, decltype(&std::free)> packed(static_cast<uint8_t*>(std::malloc(packed_length)), &std::free);
  if (!packed) {
    log_printf("Out of memory\n");
    return 0;
  }
  if (compress(packed.get(), &packed_length, raw.get(), raw_length) != Z_OK) {
    log_printf("Error while deflating image\n");
    return 0;
  }
  if (osd_fwrite(file, signature, 8) != 8) {
    log_printf("PNG sig write failed\n");
    return 0;
  }
  uint8_t ihdr[13];
  put_be32(ihdr, static_cast<uint32_t>(bitmap->width));
  put_be32(ihdr + 4, static_cast<uint32_t>(bitmap->height));
  ihdr[8] = bit_depth;
  ihdr[9] = color_type;
  ihdr[10] = ihdr[11] = ihdr[12] = 0;
  if (!write_chunk(file, "IHDR", ihdr, 13)) return 0;
  if (!write_chunk(file, "IDAT", packed.get(), static_cast<uint32_t>(packed_length))) return 0;
  if (!write_chunk(file, "IEND", nullptr, 0)) return 0;
  return 1;
}
