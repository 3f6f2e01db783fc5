// Weak stand-ins for services the graphics tests call that live in parts of
// the program not built yet; a real definition replaces each of them.
#include "support/standins_issue11.h"

namespace zolt_test {
DirtyLog dirty_log;
}

__attribute__((weak)) void osd_mark_dirty_area(int x1, int y1, int x2, int y2) {
  zolt_test::dirty_log.standin = true;
  zolt_test::dirty_log.calls++;
  zolt_test::dirty_log.last = {x1, x2, y1, y2};
}
