// Builds the running machine's gfx sets from its decode list at video start.
#include <cstdio>

#include "common.h"
#include "driver.h"
#include "video/gfx.h"

namespace {

// Whether a region is freed once the machine has started (found as
// memory_region_base finds it).
bool region_is_disposed(int number) {
  // Numbers from 0 up to MAX_MEMORY_REGIONS index the table directly; other values are matched
  // against the number field of the regions in use.
  if (number >= 0 && number < MAX_MEMORY_REGIONS) return Machine->regions[number].flags & ROMREGION_DISPOSE;
  for (const MemoryRegion& r : Machine->regions)
    if (r.base && r.number == number) return r.flags & ROMREGION_DISPOSE;
  return false;
}

}  // namespace

int gfx_decode_sets(const GfxDecodeEntry* list) {
  if (!list) return 0;
  for (int i = 0; i < MAX_GFX_ELEMENTS && list[i].memory_region != -1; i++) {
    const GfxDecodeEntry& entry = list[i];
    const uint8_t* base = memory_region_base(entry.memory_region);
    const uint32_t size = memory_region_size(entry.memory_region);
    // Widened before the multiplication: a region of 0x20000000 bytes holds 2^32 bits, which would
    // wrap to 0 in 32 bits.
    const uint64_t region_bits = static_cast<uint64_t>(size) * 8;
    GfxDecodeLayout layout;
    gfxlayout_resolve(entry.gfxlayout, region_bits, &layout);
    const char* problem = nullptr;
    GfxSet* set = nullptr;
    if (!base || size == 0)
      problem = "has no memory region";
    else if (layout.plane_offset[0] == GFX_RAW && region_is_disposed(entry.memory_region))
      problem = "draws from a region that is freed at start-up";  // it would point into freed memory
    else if (entry.start > size || !gfxlayout_fits(&layout, size - entry.start))
      problem = "reads past the end of its memory region";
    else
      set = gfxset_create(base + entry.start, size - entry.start, &layout);
    if (!set) {
      // One failed entry undoes the whole list: the sets built before entry i are freed and their
      // slots cleared, so no freed pointer stays in Machine->gfx.
      for (int j = 0; j < i; j++) {
        gfxset_free(Machine->gfx[j]);
        Machine->gfx[j] = nullptr;
      }
      if (problem)
        std::fprintf(stderr, "gfx set %d (region %d) %s\n", i, entry.memory_region, problem);
      else
        std::fprintf(stderr, "Out of memory decoding gfx\n");
      return 1;
    }
    // The set points into the shared table and owns no copy, so palette_create has to run first.
    // With color_codes_start 16, entry 0 of the set's table is entry 16 of the shared one.
    if (Machine->remapped_colortable) set->colortable = Machine->remapped_colortable + entry.color_codes_start;
    set->total_colors = static_cast<int32_t>(entry.total_color_codes);
    Machine->gfx[i] = set;
  }
  return 0;
}
