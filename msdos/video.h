// The display of a game run: the PC mode chosen and set for the game (VESA
// through the card's drivers), the refresh measurement of "vsync", the pens
// behind the game's pen numbers, the dirty grid, the part of the game bitmap
// that is shown, gamma, brightness and pause dimming, and the blitter
// choice. One static record holds it for the mode code, the per-frame update
// and the blitters.
#pragma once

#include <cstdint>
#include <vector>

#include "common.h"

struct Bitmap;
struct VgaRegEntry;
struct Svga15KhzDriver;

// A screen blitter copies the shown part of a bitmap to the screen.
using BlitFunction = void (*)(Bitmap* bitmap);

// 48 slots: (xmultiply - 1) x 12 + (ymultiply - 1) x 4 + 2 x scanlines + dirty.
constexpr int BLITTER_SLOTS = 48;
struct BlitterTable {
  BlitFunction slot[BLITTER_SLOTS];
};
// One table per pixel kind; every empty slot holds blitscreen_undefined.
extern BlitterTable blitters_8bpp, blitters_16bpp, blitters_16bpp_lookup, blitters_32bpp;
// Logs that the multiplies have no blitter and draws nothing.
void blitscreen_undefined(Bitmap* bitmap);

// The dirty grid: one byte per 16x16 block of the displayed area, 256
// blocks a row.
constexpr int DIRTY_GRID_COLUMNS = 256;
constexpr size_t DIRTY_GRID_MIN_SIZE = 10000;

struct VideoState {
  // The PC mode.
  int gfx_width, gfx_height;  // 0 x 0: not chosen yet
  int use_vesa;               // -1 undecided, 0 VGA register mode, 1 VESA
  int vesa_auto;              // the VESA size was chosen here: it may grow
  int unchained;              // planar VGA register mode
  int half;                   // 15.75 kHz row shows the game at half height
  const VgaRegEntry* mode_registers;
  int mode_register_count;
  int vga_clock;  // dot-clock select 0-3
  int arcade_monitor;
  const Svga15KhzDriver* svga15khz_driver;
  uint32_t vesa_driver_id;  // 'VBE3', 'VB2L', 'VB2B' or 'VBE1'
  int virtual_width;        // scan-line width asked of the driver
  int video_fps;            // the game's rate, or the measured refresh
  int display_opened;
  int leds_dirty;
  // Pixel doubling for the 8-bit blitters: i | i << 8, and i in all bytes.
  uint16_t double_byte[256];
  uint32_t replicate_byte[256];

  // The game's request.
  int depth;  // 8, 16 or 32 (15 counts as 16)
  int direct_15bit;
  int fps, attributes, orientation;
  int vector_game;

  // The frame update's state that the open and close touch.
  int warming_up;
  int debugger_focus;
  int visible_area_changed;
  int frames_displayed;
  uint64_t start_time, end_time;

  // Pens (freed at close).
  std::vector<int> pen_dirty;
  // The pens marked since the last pens_to_screen, each once; all of them
  // when all_pens_dirty is set.
  std::vector<int> dirty_pen_list;
  int all_pens_dirty;
  std::vector<uint8_t> current_palette;         // r, g, b per pen
  std::vector<uint32_t> palette_16bit_lookup;   // the PC colour in both halves
  int pen_count;
  int dirty_colors, dirty_bright;
  int direct_mode;
  int ui_white_pen;  // -1 when there is none
  uint8_t debug_colors[16][3];
  int bright_lookup[256];
  int brightness;      // percent
  float dimming;       // 1.0, 0.65 while paused

  // Dirty grid and displayed area.
  std::vector<uint8_t> dirty_grid;
  int xmultiply, ymultiply;
  int gfx_xoffset, gfx_yoffset;
  int gfx_display_columns, gfx_display_lines;
  int max_skipcolumns, max_skiplines;
  // The "skipcolumns" and "skiplines" options as the open found them: each
  // visible area starts from them (the options' settings are the shown
  // values, which panning changes).
  int skipcolumns_option, skiplines_option;
  ClipRect game_visible_area;

  // What the drawing code asked to mark (a test-facing view): the calls of
  // osd_mark_dirty_area and the last rectangle, whether or not the display
  // tracks dirty blocks.
  struct {
    int calls;
    ClipRect last;  // min_x = x1, max_x = x2, ...
  } dirty_requests;

  // Triple buffering: the page width in pixels and the page the next
  // full-frame blit draws into (0, page_width, 2 x page_width).
  int page_width, page_offset;

  BlitFunction update_screen, debug_update_screen;
  const BlitterTable* blitter_table;  // none before the first choice
  int blitter_slot;
  int use_mmx;
};

extern VideoState video;

// Mode choice and setting (the open sequence's own steps).
void video_choose_mode(int width, int height, int depth, int attributes, int orientation);
int video_set_mode(int width, int height, int depth, int attributes, int orientation);  // 1 success

// The displayed area for a visible area of the game bitmap (or the
// debugger's bitmap); logs its choices and tells the user interface.
void video_apply_visible_area(int xmin, int xmax, int ymin, int ymax, bool debugger);
// Direct-colour pens: 32768 RGB555 pens (depth 16) or 2 packed ones (32).
int video_setup_direct_palette(uint32_t* component_masks, uint32_t* debug_pens);
// Brings the changed pens to the screen: the DAC at depth 8, the lookup
// table at 15 and 16 bits. Each drawn frame, before the blit.
void video_pens_to_screen();
// Picks update_screen, debug_update_screen and use_mmx for the mode set.
void video_choose_blitters();
// Every pen dirty.
void video_mark_all_pens();
// Every block of the dirty grid dirty.
void video_mark_whole_grid();
// The dirty grid's byte for block row r, column c (0 when outside it).
inline uint8_t dirty_block(int r, int c) {
  size_t at = size_t(r) * DIRTY_GRID_COLUMNS + size_t(c);
  return r >= 0 && c >= 0 && c < DIRTY_GRID_COLUMNS && at < video.dirty_grid.size() ? video.dirty_grid[at] : 0;
}
// Frees the three pen tables.
void video_free_pens();
// Resets the record to its state before any open (tests).
void video_reset();
