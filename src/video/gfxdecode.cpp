// Builds the running machine's gfx sets from its decode list at video start.
#include <cstdio>

#include "common.h"
#include "driver.h"
#include "video/gfx.h"

namespace {

// Whether a region is freed once the machine has started (found as
// memory_region_base finds it).
bool region_is_disposed(int number) {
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
    const uint64_t region_bits = static_cast<uint64_t>(memory_region_size(entry.memory_region)) * 8;
    GfxDecodeLayout layout;
    gfxlayout_resolve(entry.gfxlayout, region_bits, &layout);
    // A raw set draws straight from its region: one that is disposed would
    // leave the set pointing into freed memory.
    if (layout.plane_offset[0] == GFX_RAW && region_is_disposed(entry.memory_region)) {
      for (int j = 0; j < i; j++) {
        gfxset_free(Machine->gfx[j]);
        Machine->gfx[j] = nullptr;
      }
      std::fprintf(stderr, "gfx set %d draws from region %d, which is disposed at start-up\n", i,
                   entry.memory_region);
      return 1;
    }
    GfxSet* set = gfxset_create(memory_region_base(entry.memory_region) + entry.start, &layout);
    if (!set) {
      for (int j = 0; j < i; j++) {
        gfxset_free(Machine->gfx[j]);
        Machine->gfx[j] = nullptr;
      }
      std::fprintf(stderr, "Out of memory decoding gfx\n");
      return 1;
    }
    if (Machine->remapped_colortable) set->colortable = Machine->remapped_colortable + entry.color_codes_start;
    set->total_colors = static_cast<int32_t>(entry.total_color_codes);
    Machine->gfx[i] = set;
  }
  return 0;
}
