/*
 * Turns ROM graphics into sets the drawing code can read. A layout has its region fractions
 * resolved first, since the fit check and the decoder take its values as plain numbers. Set
 * creation then checks the layout against the data length and either points into the source or
 * unpacks its bit planes to one byte per pixel. Both routes end in a mask of used pens per
 * element, and both follow the machine's orientation as it stands at creation.
 */
#include "video/gfx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "driver.h"
#include "log.h"

namespace {

// Half of a 65536-bit region plus 4 resolves to 32772; the product is 64-bit so that it cannot
// wrap before the division.
uint32_t resolve_offset(uint32_t value, uint64_t region_bits) {
  if (!(value & GFX_FRACTION)) return value;
  const uint64_t num = (value >> 27) & 15, den = (value >> 23) & 15, add = value & 0x7fffff;
  if (den == 0) {
    log_printf("gfx layout fraction with denominator 0\n");
    return static_cast<uint32_t>(add);
  }
  return static_cast<uint32_t>(num * region_bits / den + add);
}

// Counts the whole elements in the region before taking the fraction: 65536 bits at 256 per
// element, halved, give 128. The addend is ignored.
uint32_t resolve_total(uint32_t value, uint64_t region_bits, uint32_t char_increment) {
  if (!(value & GFX_FRACTION)) return value;
  const uint64_t num = (value >> 27) & 15, den = (value >> 23) & 15;
  if (den == 0 || char_increment == 0) {
    log_printf("gfx layout fraction with denominator 0\n");
    return 0;
  }
  return static_cast<uint32_t>(region_bits / char_increment * num / den);
}

bool swap_xy() { return Machine && (Machine->orientation & ORIENTATION_SWAP_XY); }

}  // namespace

void gfxlayout_resolve(const GfxDecodeLayout* in, uint64_t region_bits, GfxDecodeLayout* out) {
  *out = *in;
  out->total = resolve_total(in->total, region_bits, in->char_increment);
  // (A raw layout's marker has bit 31 clear and stays as it is.)
  for (auto& v : out->plane_offset) v = resolve_offset(v, region_bits);
  for (auto& v : out->x_offset) v = resolve_offset(v, region_bits);
  for (auto& v : out->y_offset) v = resolve_offset(v, region_bits);
}

void gfxset_pen_usage(GfxSet* set, int element) {
  if (!set->pen_usage) return;
  const bool swapped = set->flags & GFX_SWAPXY;
  // Width and height are as drawn, so a swapped set has one stored row per drawn column.
  const int rows = swapped ? set->width : set->height;
  const int pixels = swapped ? set->height : set->width;
  const uint8_t* row = set->gfxdata + static_cast<size_t>(element) * set->char_modulo;
  uint32_t mask = 0;
  for (int y = 0; y < rows; y++, row += set->line_modulo) {
    if (set->flags & GFX_PACKED) {
      for (int x = 0; x < pixels; x++) mask |= 1u << (((row[x >> 1] >> ((x & 1) * 4)) & 15) & 31);
    } else {
      // The mask has 32 bits, so the pen is folded to keep the shift in range.
      for (int x = 0; x < pixels; x++) mask |= 1u << (row[x] & 31);
    }
  }
  set->pen_usage[element] = mask;
}

void gfxset_decode_element(GfxSet* set, int element, const uint8_t* source, const GfxDecodeLayout* layout) {
  const uint32_t* col_table = layout->x_offset;
  const uint32_t* row_table = layout->y_offset;
  // The set's width and height were swapped at creation, so exchanging the tables transposes the
  // element while it is decoded.
  if (swap_xy()) std::swap(col_table, row_table);
  uint8_t* dst = set->gfxdata + static_cast<size_t>(element) * set->char_modulo;
  // Planes are ORed in below, so pixels from an earlier decode must go first.
  std::memset(dst, 0, set->char_modulo);
  const uint64_t base = static_cast<uint64_t>(element) * layout->char_increment;
  for (int plane = 0; plane < layout->planes; plane++) {
    // With 4 planes, plane 0 contributes 8 and plane 3 contributes 1.
    const uint8_t value = static_cast<uint8_t>(1u << (layout->planes - 1 - plane));
    const uint64_t plane_base = base + layout->plane_offset[plane];
    for (int y = 0; y < set->height; y++) {
      const uint64_t row_base = plane_base + row_table[y];
      uint8_t* out = dst + y * set->line_modulo;
      for (int x = 0; x < set->width; x++) {
        const uint64_t bit = row_base + col_table[x];
        // Bits count from the top of each byte: bit 10 is mask 0x20 of byte 1.
        if (source[bit >> 3] & (0x80 >> (bit & 7))) out[x] |= value;
      }
    }
  }
  gfxset_pen_usage(set, element);
}

bool gfxlayout_fits(const GfxDecodeLayout* layout, size_t length) {
  // Also keeps total - 1 from wrapping.
  if (layout->total == 0 || layout->width == 0 || layout->height == 0) return true;
  const uint64_t last = layout->total - 1;
  if (layout->plane_offset[0] == GFX_RAW) {
    // Stored rows of one element: height rows of width pixels, whatever the
    // orientation (a swapped raw set keeps the ROM's rows).
    const uint64_t row_bytes = layout->planes <= 4 ? (layout->width + 1u) / 2 : layout->width;
    const uint64_t end = layout->x_offset[0] / 8 + last * (layout->char_increment / 8) +
                         uint64_t(layout->height - 1) * (layout->y_offset[0] / 8) + row_bytes;
    return end <= length;
  }
  if (layout->planes == 0) return true;
  auto top = [](const uint32_t* v, int n) { return *std::max_element(v, v + n); };
  // Every plane, row and column combination is read, so the largest offsets add up to the last bit
  // touched.
  const uint64_t bit = last * layout->char_increment + top(layout->plane_offset, layout->planes) +
                       top(layout->y_offset, layout->height) + top(layout->x_offset, layout->width);
  return bit / 8 < length;
}

GfxSet* gfxset_create(const uint8_t* source, size_t length, const GfxDecodeLayout* layout) {
  const bool raw = layout->plane_offset[0] == GFX_RAW;
  // Must precede the fit check, which walks the offset tables by these counts. Raw layouts use
  // only entry 0, so their size is not limited.
  if (layout->planes > MAX_GFX_PLANES ||
      (!raw && (layout->width > MAX_GFX_SIZE || layout->height > MAX_GFX_SIZE))) {
    log_printf("gfxset_create(): layout out of range (%dx%d, %d planes)\n", layout->width, layout->height,
               layout->planes);
    return nullptr;
  }
  if (!source || !gfxlayout_fits(layout, length)) {
    log_printf("gfxset_create(): %u elements read past the %zu bytes of their data\n", layout->total, length);
    return nullptr;
  }
  auto* set = static_cast<GfxSet*>(std::calloc(1, sizeof(GfxSet)));
  if (!set) return nullptr;
  set->width = layout->width;
  set->height = layout->height;
  if (swap_xy()) std::swap(set->width, set->height);
  set->total = static_cast<int32_t>(layout->total);
  set->granularity = 1 << layout->planes;
  // One mask bit per pen allows up to 5 planes. If the allocation fails, the set simply has no
  // masks.
  if (set->granularity <= 32 && set->total > 0)
    set->pen_usage = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * set->total));

  // The pixels stay in the source, which must outlive the set; a swap is only flagged for the
  // reader to apply.
  if (raw) {
    set->flags = GFX_DONT_FREE_GFXDATA;
    if (layout->planes <= 4) set->flags |= GFX_PACKED;
    if (swap_xy()) set->flags |= GFX_SWAPXY;
    set->line_modulo = static_cast<int32_t>(layout->y_offset[0] / 8);
    set->char_modulo = layout->char_increment / 8;
    set->gfxdata = const_cast<uint8_t*>(source) + layout->x_offset[0] / 8;
    for (int e = 0; e < set->total; e++) gfxset_pen_usage(set, e);
    return set;
  }

  set->line_modulo = set->width;
  set->char_modulo = set->width * set->height;
  const size_t bytes = static_cast<size_t>(set->char_modulo) * (set->total > 0 ? set->total : 0);
  // Asking for at least one byte keeps an empty set from looking like a failed allocation.
  set->gfxdata = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  if (!set->gfxdata) {
    std::free(set->pen_usage);
    std::free(set);
    return nullptr;
  }
  for (int e = 0; e < set->total; e++) gfxset_decode_element(set, e, source, layout);
  return set;
}

// The colour table is not released here.
void gfxset_free(GfxSet* set) {
  if (!set) return;
  std::free(set->pen_usage);
  if (!(set->flags & GFX_DONT_FREE_GFXDATA)) std::free(set->gfxdata);
  std::free(set);
}
