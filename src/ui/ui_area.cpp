/*
 * Turns the visible area into UI coordinates and stores its corner and size in Machine; vector
 * games take just the axis swap.
 */
#include <utility>

#include "common.h"
#include "driver.h"
#include "ui/ui.h"

void ui_set_area(int min_x, int min_y, int max_x, int max_y) {
  const MachineDefinition* drv = Machine->machine;
  const int ui = Machine->ui_orientation;
  if (drv && (drv->video_attributes & VIDEO_TYPE_VECTOR)) {
    if (ui & ORIENTATION_SWAP_XY) {
      std::swap(min_x, min_y);
      std::swap(max_x, max_y);
    }
  } else {
    int w = drv ? drv->screen_width : 0, h = drv ? drv->screen_height : 0;
    if (ui & ORIENTATION_SWAP_XY) std::swap(w, h);
    if (ui & ORIENTATION_FLIP_X) {
      // Mirroring also exchanges the two ends: in a width of 320, 0..255 becomes 64..319.
      const int t = w - min_x - 1;
      min_x = w - max_x - 1;
      max_x = t;
    }
    if (ui & ORIENTATION_FLIP_Y) {
      const int t = h - min_y - 1;
      min_y = h - max_y - 1;
      max_y = t;
    }
    if (ui & ORIENTATION_SWAP_XY) {
      std::swap(min_x, min_y);
      std::swap(max_x, max_y);
    }
  }
  Machine->ui_x = min_x;
  Machine->ui_y = min_y;
  // Both ends are inclusive, hence the added 1.
  Machine->ui_width = max_x - min_x + 1;
  Machine->ui_height = max_y - min_y + 1;
}
