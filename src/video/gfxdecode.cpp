// Builds the running machine's gfx sets from its decode list at video start.
#include <cstdio>

#include "common.h"
#include "driver.h"
#include "video/gfx.h"

int gfx_decode_sets(const GfxDecodeEntry* list) {
  if (!list) return 0;
  for (int i = 0; i < MAX_GFX_ELEMENTS && list[i].memory_region != -1; i++) {
    const GfxDecodeEntry& entry = list[i];
    const uint64_t region_bits = static_cast<uint64_t>(memory_region_size(entry.memory_region)) * 8;
    GfxDecodeLayout layout;
    gfxlayout_resolve(entry.gfxlayout, region_bits, &layout);
    GfxSet* set = gfxset_create(memory_region_base(entry.memory_region) + entry.start, &layout);
    if (!set) {
      for (int j = 0; j < i; j++) {
        gfxset_free(Machine->gfx[j]);
        Machine->gfx[j] = nullptr;
      }
      std::printf("Out of memory decoding gfx\n");
      return 1;
    }
    if (Machine->remapped_colortable) set->colortable = Machine->remapped_colortable + entry.color_codes_start;
    set->total_colors = static_cast<int32_t>(entry.total_color_codes);
    Machine->gfx[i] = set;
  }
  return 0;
}
