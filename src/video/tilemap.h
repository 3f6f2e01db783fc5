// Tilemaps: scrolling layers of equal tiles whose codes a driver keeps in its
// video memory. Each tile's pixels are cached, once rendered, in a pixmap
// that covers the whole layer; only tiles marked dirty are rendered again, and
// the layer is copied to the screen with scrolling, flips, clipping,
// transparency categories and a priority value.
#pragma once

#include <cstdint>

#include "common.h"

// Tilemap types (tested in this order: bitmask, split by pen bits, split,
// exactly transparent pen, exactly transparent colour, else opaque).
enum : int {
  TILEMAP_OPAQUE = 0x00,
  TILEMAP_TRANSPARENT = 0x01,
  TILEMAP_SPLIT = 0x02,
  TILEMAP_BITMASK = 0x04,
  TILEMAP_TRANSPARENT_COLOR = 0x08,
  TILEMAP_SPLIT_PENBIT = 0x10,
};
// Tilemap flip attributes and draw flags.
enum : int {
  TILEMAP_FLIPX = 0x1,
  TILEMAP_FLIPY = 0x2,
  TILEMAP_IGNORE_TRANSPARENCY = 0x10,
  TILEMAP_BACK = 0x20,
  TILEMAP_ALPHA = 0x80,
};
// TileInfo flags.
enum : uint32_t {
  TILE_FLIPX = 0x01,
  TILE_FLIPY = 0x02,
  TILE_SWAPXY = 0x04,
  TILE_IGNORE_TRANSPARENCY = 0x08,
  TILE_4BPP = 0x10,
};
inline constexpr uint32_t TILE_SPLIT(int group) { return static_cast<uint32_t>(group & 3) << 5; }
// A column- or row-scroll value that leaves its band undrawn.
inline constexpr int32_t TILE_LINE_DISABLED = static_cast<int32_t>(0x80000000u);

// What the tile-info callback fills for the tile being rendered.
struct TileInfo {
  const uint8_t* pen_data;
  const uint32_t* pal_data;
  uint32_t flags;
  int32_t skip;  // the pen data's row modulo minus the tile width
  uint32_t tile_number;
  uint32_t pen_usage;
  uint32_t priority;  // category 0-15
  const uint8_t* mask_data;  // 1 bit per pixel, MSB first (bitmask type)
};
extern TileInfo tile_info;

struct Tilemap;
using TileInfoFn = void (*)(int memory_offset);
using TileMapperFn = uint32_t (*)(uint32_t col, uint32_t row, uint32_t num_cols, uint32_t num_rows);
using TileRenderFn = uint8_t (*)(Tilemap* tilemap, int x, int y, uint32_t flags);
using TileSpanFn = void (*)(Tilemap* tilemap, int x, int y);

struct Tilemap {
  TileMapperFn mapper;
  int32_t* memory_offset_to_cached_index;
  uint32_t* cached_index_to_memory_offset;
  uint32_t logical_flip_to_cached_flip[4];
  TileInfoFn tile_get_info;
  uint32_t max_memory_offset;  // size of the memory-to-cached map
  uint32_t num_tiles;
  uint32_t num_pens;
  uint32_t num_logical_rows, num_logical_cols;
  uint32_t num_cached_rows, num_cached_cols;
  uint32_t cached_tile_width, cached_tile_height;
  uint32_t logical_tile_width, logical_tile_height;
  uint32_t cached_width, cached_height;
  int32_t dx, dx_if_flipped, dy, dy_if_flipped;
  int32_t scrollx_delta, scrolly_delta;
  int32_t enable;
  int32_t attributes;
  int32_t type;
  int32_t transparent_pen;
  uint32_t fgmask[4], bgmask[4];
  uint32_t* pen_to_pixel[8];
  TileRenderFn render_tile;
  TileSpanFn draw_span;
  int32_t cached_scroll_rows, cached_scroll_cols;
  int32_t* cached_rowscroll;
  int32_t* cached_colscroll;
  int32_t logical_scroll_rows, logical_scroll_cols;
  int32_t* logical_rowscroll;
  int32_t* logical_colscroll;
  int32_t orientation;
  int32_t clip_left, clip_right, clip_top, clip_bottom;  // ends exclusive
  ClipRect logical_clip;
  uint16_t color_shift_value, color_shift;
  uint8_t* color_shift_table;
  Bitmap* pixmap;
  int32_t pixmap_pitch_line, pixmap_pitch_row;
  Bitmap* transparency_bitmap;
  int32_t transparency_bitmap_pitch_line, transparency_bitmap_pitch_row;
  uint8_t* transparency_data;
  uint8_t** transparency_data_row;
  Tilemap* next;
};

// At video start: 0, or -1 when priority_layer cannot be had.
int tm_init();
// At teardown: every tilemap and priority_layer go.
void tm_close();

// None when a table cannot be had or a tile is larger than 32 pixels.
Tilemap* tm_create(TileInfoFn tile_get_info, TileMapperFn mapper, int type, int tile_width, int tile_height,
                   int num_cols, int num_rows);
void tm_dispose(Tilemap* tilemap);

void tm_mark_tile_dirty(Tilemap* tilemap, uint32_t memory_offset);
// none = every tilemap.
void tm_mark_all_tiles_dirty(Tilemap* tilemap);
void tm_post_load();

void tm_set_transparent_pen(Tilemap* tilemap, int pen);
void tm_set_transmask(Tilemap* tilemap, int group, uint32_t fgmask, uint32_t bgmask);
void tm_set_enable(Tilemap* tilemap, int enable);
void tm_set_color_shift_table(Tilemap* tilemap, int value, int shift);

void tm_set_scroll_rows(Tilemap* tilemap, int n);
void tm_set_scroll_cols(Tilemap* tilemap, int n);
void tm_set_scrolldx(Tilemap* tilemap, int dx, int dx_if_flipped);
void tm_set_scrolldy(Tilemap* tilemap, int dy, int dy_if_flipped);
void tm_set_scrollx(Tilemap* tilemap, int row, int value);
void tm_set_scrolly(Tilemap* tilemap, int col, int value);
// none = every tilemap; bit 0 flip X, bit 1 flip Y.
void tm_set_flip(Tilemap* tilemap, int attributes);
// none = the visible area.
void tm_set_clip(Tilemap* tilemap, const ClipRect* clip);

uint32_t tm_scan_row_major(uint32_t col, uint32_t row, uint32_t num_cols, uint32_t num_rows);
uint32_t tm_scan_column_major(uint32_t col, uint32_t row, uint32_t num_cols, uint32_t num_rows);

Bitmap* tm_get_pixmap(Tilemap* tilemap);
Bitmap* tm_get_flag_bitmap(Tilemap* tilemap);

void tm_index_maps_update(Tilemap* tilemap);
void tm_scroll_update(Tilemap* tilemap);

// Rendering.
void tm_render_tile(Tilemap* tilemap, uint32_t cached_index, uint32_t col, uint32_t row);
void tm_choose_routines(Tilemap* tilemap);
// dest none = only priority_layer is written.
void tm_draw(Bitmap* dest, Tilemap* tilemap, uint32_t flags, uint32_t priority);
void tm_draw_span_d16(Tilemap* tilemap, int x, int y);
void tm_draw_span_d32(Tilemap* tilemap, int x, int y);
// Start and increments in 16.16.
void tm_draw_roz(Bitmap* dest, Tilemap* tilemap, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
                 int incyy, int wraparound, uint32_t flags, uint32_t priority);
