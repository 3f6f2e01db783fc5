// PNG files: the reader behind the artwork pictures and the writer behind
// screen snapshots, on top of zlib's compress, uncompress and crc32.
#pragma once

#include <cstdint>
#include <vector>

struct Bitmap;
struct FakeFileHandle;

// One image being read or written.
struct PngInfo {
  uint32_t width = 0, height = 0;
  uint32_t xres = 0, yres = 0;  // pixels per unit (pHYs)
  int32_t screen[4] = {};       // the "Screen" text's four integers
  double source_gamma = 0;      // gAMA
  uint8_t resolution_unit = 0;  // 0 unknown, else metre
  uint8_t bit_depth = 0, color_type = 0, compression_method = 0, filter_method = 0, interlace_method = 0;
  uint32_t num_palette = 0;
  std::vector<uint8_t> palette;  // 3 bytes per entry
  uint32_t num_trans = 0;
  std::vector<uint8_t> trans;    // one alpha byte per palette entry
  std::vector<uint8_t> image;    // the unfiltered rows
  uint8_t bpp = 0;               // bytes per pixel, at least 1
  uint32_t rowbytes = 0;
  std::vector<uint8_t> zimage;   // the joined IDAT data
  std::vector<uint8_t> fimage;   // the inflated rows, each after its filter byte
};

// Largest inflated image the reader takes (rows with their filter bytes).
constexpr uint64_t PNG_MAX_INFLATED = uint64_t{256} << 20;

// Reads a whole PNG from an open file; 1 read, 0 failed. The file stays open.
int png_load(FakeFileHandle* file, PngInfo* p);
// Walks the chunks up to IEND for a "Screen" text; 1 when a valid one was
// found (width, height and the four integers kept), else 0.
int png_read_screen_location(FakeFileHandle* file, PngInfo* p);
int png_undo_filters(PngInfo* p);
int png_expand_to_8bit(PngInfo* p);
void png_drop_unused_pens(PngInfo* p);
int png_pack_pixels(PngInfo* p);

// Queues a tEXt chunk for the next write (new entries in front).
void png_add_text(const char* keyword, const char* text);
// Writes the whole bitmap as a PNG snapshot to a file open for writing;
// 1 written, 0 failed.
int png_write_bitmap_file(FakeFileHandle* file, Bitmap* bitmap);
int png_build_image(FakeFileHandle* file, Bitmap* bitmap);
int png_write_chunks(FakeFileHandle* file, PngInfo* p);
