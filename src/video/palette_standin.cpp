// Stand-in palette: the pen tables the gfx sets and the drawing calls read,
// without colour management. On a palettised screen pen i is i; on a
// direct-colour screen pens stay 0 until a real palette sets them.
#include <cstdlib>

#include "common.h"
#include "driver.h"
#include "video/video_standin.h"

// Allocates the pens and, if the driver has a colour table, its raw and remapped forms, all held
// in Machine. palette_create must come before palette_init_colors, which lets the driver fill the
// raw table and then translates it into pens. palette_destroy frees everything and also clears up
// after a failed palette_create.
int palette_create() {
  palette_destroy();
  const MachineDefinition* drv = Machine->machine;
  // A driver without colours still gets one pen, so the array is never empty.
  const int colors = drv->total_colors > 0 ? drv->total_colors : 1;
  Machine->pens = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(colors), sizeof(uint32_t)));
  if (!Machine->pens) return 1;
  const bool direct = Machine->color_depth == 15 || Machine->color_depth == 32;
  if (!direct)
    for (int i = 0; i < colors; i++) Machine->pens[i] = static_cast<uint32_t>(i);
  if (drv->color_table_len > 0) {
    const size_t len = static_cast<size_t>(drv->color_table_len);
    Machine->game_colortable = static_cast<uint16_t*>(std::calloc(len, sizeof(uint16_t)));
    Machine->remapped_colortable = static_cast<uint32_t*>(std::calloc(len, sizeof(uint32_t)));
    if (!Machine->game_colortable || !Machine->remapped_colortable) {
      palette_destroy();
      return 1;
    }
  } else {
    // Shares the pen array; palette_destroy checks for this so that it is freed once.
    Machine->remapped_colortable = Machine->pens;
  }
  return 0;
}

int palette_init_colors() {
  const MachineDefinition* drv = Machine->machine;
  if (drv->palette_init) drv->palette_init(Machine->game_colortable, memory_region_base(REGION_PROMS));
  if (Machine->game_colortable && Machine->remapped_colortable != Machine->pens) {
    const int colors = drv->total_colors > 0 ? drv->total_colors : 1;
    for (int i = 0; i < drv->color_table_len; i++) {
      int pen = Machine->game_colortable[i];
      // A colour number past the pens becomes 0 and is not used as an index.
      Machine->remapped_colortable[i] = pen < colors ? Machine->pens[pen] : 0;
    }
  }
  return 0;
}

void palette_destroy() {
  if (Machine->remapped_colortable != Machine->pens) std::free(Machine->remapped_colortable);
  std::free(Machine->game_colortable);
  std::free(Machine->pens);
  Machine->remapped_colortable = nullptr;
  Machine->game_colortable = nullptr;
  Machine->pens = nullptr;
}
