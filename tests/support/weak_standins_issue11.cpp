// Weak stand-ins for services the graphics tests call that live in parts of
// the program not built yet; a real definition replaces each of them.
#include "driver.h"
#include "support/standins_issue11.h"

namespace zolt_test {
DirtyLog dirty_log;
}

__attribute__((weak)) void osd_mark_dirty_area(int x1, int y1, int x2, int y2) {
  zolt_test::dirty_log.standin = true;
  zolt_test::dirty_log.calls++;
  zolt_test::dirty_log.last = {x1, x2, y1, y2};
}

__attribute__((weak)) uint8_t* memory_region_base(int num) {
  if (num >= 0 && num < MAX_MEMORY_REGIONS) return Machine->regions[num].base;
  for (auto& r : Machine->regions)
    if (r.base && r.number == num) return r.base;
  return nullptr;
}

__attribute__((weak)) uint32_t memory_region_size(int num) {
  if (num >= 0 && num < MAX_MEMORY_REGIONS) return Machine->regions[num].length;
  for (auto& r : Machine->regions)
    if (r.base && r.number == num) return r.length;
  return 0;
}
