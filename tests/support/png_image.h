// RGB images for golden-frame tests: read from the PNG files that the
// project's own writer makes (8-bit RGB, rows unfiltered) and written the
// same way, through the writer, for a failing test to leave behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zolt_test {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top down
  bool operator==(const RgbImage&) const = default;
};

// False when the file is missing or is not such a PNG image.
bool png_load_rgb(const std::string& path, RgbImage* image);
// False when the file cannot be written.
bool png_save_rgb(const std::string& path, const RgbImage& image);

}  // namespace zolt_test
