// The window titled "zolt" as the X server shows it, through xwd: for
// tests that run under Xvfb.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "byteorder.h"
#include "platform/image.h"
#include "support/fixtures.h"

namespace zolt_test {

// Reads an X window dump (big-endian header; pixels as its byte order says)
// into an image; false when the file is not one or its format is not a
// 24- or 32-bit true-colour one.
inline bool read_xwd(const std::vector<uint8_t>& f, pcmodel::Image& out) {
  if (f.size() < 100) return false;
  auto field = [&](int i) { return get_be32(&f[size_t(i) * 4]); };
  const uint32_t header_size = field(0), width = field(4), height = field(5), byte_order = field(7);
  const uint32_t bits_per_pixel = field(11), bytes_per_line = field(12);
  const uint32_t masks[3] = {field(14), field(15), field(16)}, ncolors = field(19);
  if (bits_per_pixel != 32 && bits_per_pixel != 24) return false;
  const size_t data = size_t(header_size) + size_t(ncolors) * 12;
  if (data + size_t(bytes_per_line) * height > f.size()) return false;
  out.resize(int(width), int(height));
  const uint32_t bpp = bits_per_pixel / 8;
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t* p = &f[data + size_t(y) * bytes_per_line + size_t(x) * bpp];
      uint32_t v = 0;
      for (uint32_t i = 0; i < bpp; i++) v |= uint32_t(p[i]) << (byte_order == 0 ? 8 * i : 8 * (bpp - 1 - i));
      uint32_t rgb = 0;
      for (int c = 0; c < 3; c++) {
        uint32_t m = masks[c];
        if (!m) return false;
        int shift = __builtin_ctz(m);
        rgb = rgb << 8 | (((v & m) >> shift) & 0xFF);
      }
      out.pixels[size_t(y) * width + x] = rgb;
    }
  return true;
}

// Dumps the window titled "zolt"; false when there is none.
inline bool dump_window(pcmodel::Image& out) {
  std::string path = std::filesystem::temp_directory_path() / ("zolt_window_" + std::to_string(getpid()) + ".xwd");
  std::string command = "xwd -silent -name zolt -out '" + path + "' 2>/dev/null";
  bool ok = std::system(command.c_str()) == 0 && read_xwd(read_file(path), out);
  std::filesystem::remove(path);
  return ok;
}

}  // namespace zolt_test
