// libFuzzer target for the PNG reader: every input is read through a memory
// handle twice, as given and with each chunk's CRC made right (so that the
// mutations reach the chunk handlers and the filters), then expanded to
// 8 bits and, for paletted pictures, stripped of unused pens; the "Screen"
// lookup walks the same bytes. An accepted picture must hold exactly the
// rows its header promises, and every pixel of a paletted one must index
// the kept tables.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "byteorder.h"
#include "fileio.h"
#include "support/file_handles.h"
#include "video/png.h"

namespace {

// The input with the CRC of every whole chunk after the signature rewritten.
std::vector<uint8_t> with_good_crcs(const uint8_t* data, size_t size) {
  std::vector<uint8_t> f(data, data + size);
  for (size_t pos = 8; pos + 12 <= f.size();) {
    const uint32_t length = get_be32(&f[pos]);
    if (length > f.size() - pos - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &f[pos + 4], length + 4));
    put_be32(&f[pos + 8 + length], crc);
    pos += 12 + length;
  }
  return f;
}

// Pictures larger than a megapixel only slow the search down; the reader's
// own limit is tested elsewhere.
bool too_large(const std::vector<uint8_t>& f) {
  if (f.size() < 8 + 8 + 13 || std::memcmp(&f[12], "IHDR", 4) != 0) return false;
  return uint64_t{get_be32(&f[16])} * get_be32(&f[20]) > (1u << 20);
}

void read(const std::vector<uint8_t>& f) {
  if (too_large(f)) return;
  FakeFileHandle* h = zolt_test::memory_handle(f);
  PngInfo p;
  if (png_load(h, &p)) {
    if (p.image.size() != uint64_t{p.height} * p.rowbytes) std::abort();
    const bool packed = p.bit_depth == 1 || p.bit_depth == 2 || p.bit_depth == 4;
    const bool expanded = png_expand_to_8bit(&p) != 0;
    if (expanded != (packed || p.bit_depth >= 8)) std::abort();
    if (packed && p.image.size() != uint64_t{p.width} * p.height) std::abort();
    if (expanded && p.color_type == 3 && p.bit_depth <= 8) {
      png_drop_unused_pens(&p);
      if (p.num_palette > 256 || p.num_trans > p.num_palette) std::abort();
      if (p.palette.size() < 768 || p.trans.size() < 256) std::abort();
    }
  }
  osd_fclose(h);
  h = zolt_test::memory_handle(f);
  PngInfo q;
  png_read_screen_location(h, &q);
  osd_fclose(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read(std::vector<uint8_t>(data, data + size));
  read(with_good_crcs(data, size));
  return 0;
}
