// The palette: game colours, shown colours, pens and colour tables.
#include "video/palette.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "log.h"
#include "osdepend.h"
#include "state.h"
#include "ui/ui.h"
#include "video/drawgfx.h"

namespace {

// Keeps two values per colour, the one the game asked for and the one shown after brightness, and
// turns the shown one into a display entry or a direct pixel value. palette_create allocates and
// registers the tables, then palette_init_colors fills them, sets up the display and marks the
// palette ready. From then on changes go through palette_set_color, which also rewrites the shadow
// and highlight copies of a driver colour. The lists live in the file's one PaletteState, while
// the pens and colour tables hang off Machine, and palette_destroy releases both.
enum ColorMode : int { MODE_PALETTIZED = 0, MODE_DIRECT15 = 1, MODE_DIRECT32 = 2 };

// The shadow lookup covers every 16-bit pixel value, so that a destination
// pixel outside the palette (the display's own pens, a raw value) reads a
// table entry too; those entries stay the identity.
constexpr int kShadowLookupEntries = PALETTE_SHADOW_ENTRIES;

// Colour numbers run in blocks of driver_colors: the driver's own first, then the shadows if
// enabled, then the highlights if enabled. The three pointers are owned here and freed by
// palette_destroy.
struct PaletteState {
  int total_colors;    // driver colours, their shadows and highlights
  int driver_colors;   // N
  uint8_t* game_colors;   // 3 per colour: what the game last set
  uint8_t* shown_colors;  // 3 per colour: what each pen shows, after brightness
  double* brightness;     // per driver colour
  int color_mode;
  double shadow_factor;
  double highlight_factor;
  // Set at the end of palette_init_colors; while it is 0, palettized changes update the lists
  // without a call to osd_modify_pen.
  int ready;
  uint32_t component_masks[3];
  uint32_t gun_factor[3];  // mask / 31 or mask / 255 per gun of the direct modes
};

PaletteState palette{};

// Asks for at least one element, because calloc may return null for a count of 0 and
// palette_create takes null as out of memory.
void* alloc_zeroed(size_t count, size_t size) { return std::calloc(count > 0 ? count : 1, size); }

uint32_t attributes() { return Machine->machine ? Machine->machine->video_attributes : 0; }

// Adds up the three guns, each moved to its place by its factor. With 15-bit masks 0x7C00, 0x3E0
// and 0x1F the factors are 0x400, 0x20 and 1, so (255, 128, 0) gives 31 * 0x400 + 16 * 0x20 =
// 0x7E00.
uint32_t direct_pen(const uint8_t* rgb) {
  if (palette.color_mode == MODE_DIRECT15)
    return (rgb[0] >> 3) * palette.gun_factor[0] + (rgb[1] >> 3) * palette.gun_factor[1] +
           (rgb[2] >> 3) * palette.gun_factor[2];
  return rgb[0] * palette.gun_factor[0] + rgb[1] * palette.gun_factor[1] + rgb[2] * palette.gun_factor[2];
}

// Dividing a mask by its largest gun value leaves the mask's lowest bit, so 0xFF0000 / 255 is
// 0x10000. The display must have filled component_masks before this runs.
void set_direct_factors() {
  const uint32_t scale = palette.color_mode == MODE_DIRECT15 ? 31 : 255;
  for (int i = 0; i < 3; i++) palette.gun_factor[i] = palette.component_masks[i] / scale;
}

// A gun scaled by factor, rounded, and kept within its byte (a factor that
// is no number, as a damaged state file can hold before the palette's own
// post-load has bounded it, gives 0).
uint8_t scaled_gun(uint8_t gun, double factor) {
  const double v = gun * factor + 0.5;
  // Both comparisons are false for a NaN, which is how it ends at 0; the cast only meets values
  // from 0 to below 255.
  return v >= 255.0 ? 255 : v >= 0.0 ? static_cast<uint8_t>(v) : 0;
}

// A copy of a driver colour scaled by factor, kept at or below full intensity
// when the factor brightens.
void set_scaled_copy(int color, const uint8_t* rgb, double factor) {
  const int m = rgb[0] > rgb[1] ? (rgb[0] > rgb[2] ? rgb[0] : rgb[2]) : (rgb[1] > rgb[2] ? rgb[1] : rgb[2]);
  double f = factor;
  // Lowers the factor for all three guns together so that their ratio survives. For (240, 120, 0)
  // and 1 / 0.6 the largest gun would reach 400, so f becomes 1.0625 and the copy is (255, 128,
  // 0). A black colour never gets here, so m is not 0 in the division.
  if (f > 1.0 && static_cast<int>(f * m + 0.5) > 255) f = 255.0 / m;
  palette_set_color(color, scaled_gun(rgb[0], f), scaled_gun(rgb[1], f), scaled_gun(rgb[2], f));
}

}  // namespace

// Writing a factor through this pointer changes nothing on screen until palette_set_color next
// runs for that colour.
double* palette_brightness() { return palette.brightness; }

uint32_t* palette_component_masks() { return palette.component_masks; }

int palette_create() {
  const MachineDefinition* drv = Machine->machine;
  const uint32_t attr = drv->video_attributes;
  if ((attr & VIDEO_RGB_DIRECT) && drv->color_table_len != 0) {
    log_printf("Error: VIDEO_RGB_DIRECT requires color_table_len to be 0.\n");
    return 1;
  }
  const long n = drv->total_colors > 0 ? drv->total_colors : 0;
  long total = n;
  // Each kind of copy adds a full block: 24000 colours with shadows and highlights make 72000 and
  // are refused. Up to 65536, every colour number fits the 16-bit entries of the colour table and
  // the shadow lookup.
  if (attr & VIDEO_HAS_SHADOWS) total += n;
  if (attr & VIDEO_HAS_HIGHLIGHTS) total += n;
  if (total > 65536) {
    log_printf("Error: palette has more than 65536 colors.\n");
    return 1;
  }
  // Drops the tables of an earlier palette before their pointers are overwritten. The checks above
  // return first, so a refused setup leaves that palette as it was.
  palette_destroy();
  palette.driver_colors = static_cast<int>(n);
  palette.total_colors = static_cast<int>(total);
  palette.shadow_factor = 0.6;
  palette.highlight_factor = 1.0 / 0.6;
  const size_t colors = static_cast<size_t>(total);
  palette.game_colors = static_cast<uint8_t*>(alloc_zeroed(colors * 3, 1));
  palette.shown_colors = static_cast<uint8_t*>(alloc_zeroed(colors * 3, 1));
  palette.brightness = static_cast<double*>(alloc_zeroed(static_cast<size_t>(n), sizeof(double)));
  palette.color_mode = Machine->color_depth == 15 ? MODE_DIRECT15 : Machine->color_depth == 32 ? MODE_DIRECT32
                                                                                                 : MODE_PALETTIZED;

  Machine->pens = static_cast<uint32_t*>(alloc_zeroed(colors, sizeof(uint32_t)));
  Machine->debug_pens = static_cast<uint32_t*>(alloc_zeroed(16, sizeof(uint32_t)));
  bool tables_ok = true;
  if (drv->color_table_len > 0) {
    const size_t len = static_cast<size_t>(drv->color_table_len);
    Machine->game_colortable = static_cast<uint16_t*>(alloc_zeroed(len, sizeof(uint16_t)));
    Machine->remapped_colortable = static_cast<uint32_t*>(alloc_zeroed(len, sizeof(uint32_t)));
    tables_ok = Machine->game_colortable && Machine->remapped_colortable;
  } else {
    Machine->game_colortable = nullptr;
    // Without a colour table the remapped table is the pen array itself, not a copy, so a changed
    // pen is seen through both. palette_destroy compares the two pointers to avoid freeing the
    // block twice.
    Machine->remapped_colortable = Machine->pens;
  }
  Machine->debug_colortable = static_cast<uint32_t*>(alloc_zeroed(256 * 2, sizeof(uint32_t)));

  if (palette.color_mode == MODE_PALETTIZED) {
    palette_shadow_lookup = static_cast<uint16_t*>(alloc_zeroed(kShadowLookupEntries, sizeof(uint16_t)));
    if (!palette_shadow_lookup) {
      palette_destroy();
      return 1;
    }
    // With 256 driver colours and shadows on, pixel 5 maps to 261 while pixel 300 stays 300. The
    // sum i + n stays below the total checked above, so the 16-bit cast loses nothing.
    const bool shadows = attr & VIDEO_HAS_SHADOWS;
    for (int i = 0; i < kShadowLookupEntries; i++)
      palette_shadow_lookup[i] = static_cast<uint16_t>(shadows && i < n ? i + n : i);
  } else {
    palette_shadow_lookup = nullptr;
  }
  // The allocations are checked together here; palette_destroy copes with those that failed, since
  // freeing null does nothing.
  if (!tables_ok || !palette.game_colors || !palette.shown_colors || !palette.brightness || !Machine->pens ||
      !Machine->debug_pens || !Machine->debug_colortable) {
    palette_destroy();
    return 1;
  }

  for (long i = 0; i < n; i++) palette.brightness[i] = 1.0;
  const unsigned bytes = static_cast<unsigned>(total * 3);
  state_save_add_u8("palette", 0, "colors", palette.game_colors, bytes);
  state_save_add_u8("palette", 0, "actual_colors", palette.shown_colors, bytes);
  state_save_add_double("palette", 0, "brightness", palette.brightness, static_cast<unsigned>(n));
  // The modes need different work after a load: a palettized display has to be sent its colours
  // again, while direct pens are recomputed in memory.
  switch (palette.color_mode) {
    case MODE_PALETTIZED: state_save_add_postload(palette_post_load_palettized); break;
    case MODE_DIRECT15: state_save_add_postload(palette_post_load_direct15); break;
    default: state_save_add_postload(palette_post_load_direct32); break;
  }
  return 0;
}

int palette_init_colors() {
  const MachineDefinition* drv = Machine->machine;
  const int total = palette.total_colors;
  for (int c = 0; c < total; c++) {
    uint8_t* rgb = palette.game_colors + 3 * c;
    // The three low bits of the number pick the guns, so colour 5 starts as (255, 0, 255) and the
    // pattern repeats every 8 colours.
    rgb[0] = (c & 1) ? 255 : 0;
    rgb[1] = (c & 2) ? 255 : 0;
    rgb[2] = (c & 4) ? 255 : 0;
    std::memcpy(palette.shown_colors + 3 * c, rgb, 3);
  }
  if (Machine->game_colortable)
    for (int i = 0; i < drv->color_table_len; i++)
      Machine->game_colortable[i] = static_cast<uint16_t>(total > 0 ? i % total : 0);
  if (drv->palette_init)
    drv->palette_init(palette.game_colors, Machine->game_colortable, memory_region_base(REGION_PROMS));

  if (palette.color_mode == MODE_PALETTIZED) {
    if (osd_setup_palette(total, palette.game_colors, nullptr, nullptr, nullptr) != 0) return 1;
    for (int c = 0; c < total; c++) Machine->pens[c] = static_cast<uint32_t>(c);
    for (int c = 0; c < palette.driver_colors; c++) {
      const uint8_t* rgb = palette.game_colors + 3 * c;
      palette_set_color(c, rgb[0], rgb[1], rgb[2]);
    }
  } else {
    static const uint8_t guns[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The order matters here: this call fills component_masks, the factors are derived from the
    // masks, and the pens from the factors.
    if (osd_setup_palette(3, guns, palette.component_masks, nullptr, nullptr) != 0) return 1;
    set_direct_factors();
    for (int c = 0; c < total; c++) Machine->pens[c] = direct_pen(palette.game_colors + 3 * c);
  }

  // Runs after the pens are set because it copies their values. An entry naming a colour outside
  // the palette is reported and left at the 0 it was allocated with.
  if (Machine->game_colortable) {
    for (int i = 0; i < drv->color_table_len; i++) {
      const int j = Machine->game_colortable[i];
      if (j < total)
        Machine->remapped_colortable[i] = Machine->pens[j];
      else
        ui_show_message("colortable[%d] (=%d) out of range (total_colors = %d)", i, j, total);
    }
  }
  // Pair k holds pen k / 16 followed by pen k % 16: k = 0x2F puts pens 2 and 15 in entries 94 and
  // 95.
  for (int k = 0; k < 256; k++) {
    Machine->debug_colortable[2 * k] = Machine->debug_pens[k / 16];
    Machine->debug_colortable[2 * k + 1] = Machine->debug_pens[k % 16];
  }
  palette.ready = 1;
  return 0;
}

void palette_destroy() {
  std::free(palette.game_colors);
  std::free(palette.shown_colors);
  std::free(palette.brightness);
  palette.game_colors = nullptr;
  palette.shown_colors = nullptr;
  palette.brightness = nullptr;
  palette.total_colors = 0;
  palette.driver_colors = 0;
  palette.ready = 0;
  // The masks belong to the display this palette was made for; a picture
  // written later must not read its pixels through them.
  for (uint32_t& m : palette.component_masks) m = 0;
  // Has to be tested while both pointers are still set, before pens is freed and cleared.
  if (Machine->remapped_colortable != Machine->pens) std::free(Machine->remapped_colortable);
  std::free(Machine->game_colortable);
  std::free(Machine->pens);
  std::free(Machine->debug_pens);
  std::free(Machine->debug_colortable);
  Machine->remapped_colortable = nullptr;
  Machine->game_colortable = nullptr;
  Machine->pens = nullptr;
  Machine->debug_pens = nullptr;
  Machine->debug_colortable = nullptr;
  std::free(palette_shadow_lookup);
  palette_shadow_lookup = nullptr;
}

// Calls itself through set_scaled_copy for the shadow and highlight. Those numbers lie at or above
// driver_colors, so the inner call takes no brightness and returns before making copies of its
// own.
void palette_set_color(int color, uint8_t r, uint8_t g, uint8_t b) {
  if (color < 0 || color >= palette.total_colors) {
    log_printf("error: palette_set_color() called with color %d, but only %d allocated.\n", color,
               palette.total_colors);
    return;
  }
  uint8_t* game = palette.game_colors + 3 * color;
  game[0] = r, game[1] = g, game[2] = b;
  const bool driver_color = color < palette.driver_colors;
  if (driver_color) {
    // The brightness list has entries for driver colours only, so the index must stay below
    // driver_colors.
    const double f = palette.brightness[color];
    if (f != 1.0) r = scaled_gun(r, f), g = scaled_gun(g, f), b = scaled_gun(b, f);
  }
  uint8_t* shown = palette.shown_colors + 3 * color;
  // An unchanged shown colour costs no display call. In palettized mode the pen number stays and
  // the display entry changes; in the direct modes the pen value itself changes, so pixels already
  // drawn keep the old colour.
  if (shown[0] != r || shown[1] != g || shown[2] != b) {
    shown[0] = r, shown[1] = g, shown[2] = b;
    if (palette.color_mode == MODE_PALETTIZED) {
      if (palette.ready) osd_modify_pen(static_cast<int>(Machine->pens[color]), r, g, b);
    } else {
      Machine->pens[color] = direct_pen(shown);
    }
  }
  if (!driver_color) return;
  // The copies start from the dimmed guns: a gun of 200 at brightness 0.5 shows 100, and its
  // shadow at 0.6 is 60.
  const uint8_t rgb[3] = {r, g, b};
  const uint32_t attr = attributes();
  const int n = palette.driver_colors;
  if (attr & VIDEO_HAS_SHADOWS) set_scaled_copy(color + n, rgb, palette.shadow_factor);
  // Highlights follow the shadows if there are any. With 256 driver colours, colour 10 has its
  // highlight at 522, or at 266 when shadows are off.
  if (attr & VIDEO_HAS_HIGHLIGHTS)
    set_scaled_copy(color + ((attr & VIDEO_HAS_SHADOWS) ? 2 * n : n), rgb, palette.highlight_factor);
}

void palette_color_get(int color, uint8_t* r, uint8_t* g, uint8_t* b) {
  if (color < 0 || color >= palette.total_colors) {
    *r = *g = *b = 0;
    return;
  }
  const uint8_t* rgb = palette.game_colors + 3 * color;
  *r = rgb[0], *g = rgb[1], *b = rgb[2];
}

// After a load the shown colours are those of the state file: the display
// (or the direct pens) must show them again.
// A state file's brightness factors: finite and from 0 to 1 (a factor
// beyond would take a gun past its byte).
static void bound_loaded_brightness() {
  for (int c = 0; c < palette.driver_colors; c++) {
    double& f = palette.brightness[c];
    // The NaN test must come first, since a NaN fails both range comparisons and would be kept.
    f = std::isnan(f) ? 1.0 : f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
  }
}

void palette_post_load_palettized() {
  bound_loaded_brightness();
  if (!palette.ready) return;
  // Sends the restored shown colours as they are; brightness is already in them and must not be
  // applied again.
  for (int c = 0; c < palette.total_colors; c++) {
    const uint8_t* rgb = palette.shown_colors + 3 * c;
    osd_modify_pen(static_cast<int>(Machine->pens[c]), rgb[0], rgb[1], rgb[2]);
  }
}

void palette_post_load_direct15() {
  bound_loaded_brightness();
  for (int c = 0; c < palette.total_colors; c++) Machine->pens[c] = direct_pen(palette.shown_colors + 3 * c);
}

// The same loop serves both direct modes because direct_pen chooses the packing from color_mode.
void palette_post_load_direct32() { palette_post_load_direct15(); }
