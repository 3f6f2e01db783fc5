// Graphics decoding: layouts that describe where each bit of a tile or sprite
// lies in ROM, and the decoded graphics sets that the drawing code reads.
#pragma once

#include <cstddef>
#include <cstdint>

// plane_offset[0] of a layout whose ROM data already holds one pen per byte
// (or per nibble); such a set points into the region instead of a copy.
inline constexpr uint32_t GFX_RAW = 0x12345678;

// A layout value with bit 31 set is a fraction of the memory region:
// numerator in bits 27-30, denominator in bits 23-26, an addend in bits 0-22.
inline constexpr uint32_t GFX_FRACTION = 0x80000000u;
constexpr uint32_t gfx_frac(uint32_t num, uint32_t den, uint32_t add = 0) {
  return GFX_FRACTION | (num & 15) << 27 | (den & 15) << 23 | (add & 0x7fffff);
}

enum : int { MAX_GFX_PLANES = 8, MAX_GFX_SIZE = 64 };

struct GfxDecodeLayout {
  uint16_t width;   // pixels
  uint16_t height;  // pixels
  uint32_t total;   // elements, or a fraction of the region
  uint16_t planes;  // bits per pixel
  uint32_t plane_offset[MAX_GFX_PLANES];  // plane 0 is the pen's top bit
  uint32_t x_offset[MAX_GFX_SIZE];        // bit offset of each column
  uint32_t y_offset[MAX_GFX_SIZE];        // bit offset of each row
  uint16_t char_increment;                // bits from one element to the next
};

// One entry of a machine's gfx decode list; a region of -1 ends the list.
struct GfxDecodeEntry {
  int32_t memory_region;
  uint32_t start;  // byte offset of the set's data in the region
  const GfxDecodeLayout* gfxlayout;
  uint32_t color_codes_start;  // first colour-table entry of the set
  uint32_t total_color_codes;  // colours the set may be drawn in
};

// GfxSet flags.
enum : uint32_t {
  GFX_PACKED = 0x01,             // two pixels per byte, even pixel in the low nibble
  GFX_SWAPXY = 0x02,             // stored rows run along the drawn x axis
  GFX_DONT_FREE_GFXDATA = 0x04,  // gfxdata points into a memory region
};

struct GfxSet {
  int32_t width, height;  // element size as drawn
  int32_t total;          // elements
  int32_t granularity;    // colour-table entries per colour (1 << planes)
  uint32_t* colortable;   // the set's part of the remapped colour table
  int32_t total_colors;
  uint32_t* pen_usage;  // one mask of used pens per element, or none
  uint8_t* gfxdata;     // pixels of element 0
  int32_t line_modulo;  // bytes between stored rows
  int32_t char_modulo;  // bytes between elements
  uint32_t flags;
};

// Copies `in` to `out` with every fractional value resolved against a region
// of `region_bits` bits.
void gfxlayout_resolve(const GfxDecodeLayout* in, uint64_t region_bits, GfxDecodeLayout* out);

// Whether every element of a resolved layout reads inside `length` bytes.
bool gfxlayout_fits(const GfxDecodeLayout* layout, size_t length);

// Builds a set from `source` (region base plus start, with `length` bytes of
// the region from there on) with a resolved layout; none when memory runs
// out, the layout is out of range or its elements would read past `length`.
GfxSet* gfxset_create(const uint8_t* source, size_t length, const GfxDecodeLayout* layout);
void gfxset_decode_element(GfxSet* set, int element, const uint8_t* source, const GfxDecodeLayout* layout);
void gfxset_pen_usage(GfxSet* set, int element);
// Accepts none.
void gfxset_free(GfxSet* set);

// Builds Machine->gfx[] from a decode list (up to region -1 or 32 entries).
// Returns 0, or 1 after printing a message on the console ("Out of memory
// decoding gfx", or which set lacks its region or reads past its end) and
// freeing the sets built so far.
int gfx_decode_sets(const GfxDecodeEntry* list);
