// Tilemaps: creation, disposal, the maps between memory offsets and cached
// tiles, dirty marking, scroll, flip and clip.
#include "video/tilemap.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "driver.h"
#include "state.h"
#include "video/drawgfx.h"


// A single object serves all tilemaps, so what it holds belongs to the drawing pass under way.
TileInfo tile_info;

namespace {

// Links the finished tilemaps through next. A null tilemap passed to tm_set_flip or
// tm_mark_all_tiles_dirty means this whole list.
Tilemap* first_tilemap = nullptr;
// Taken from the screen bitmap in tm_init. Scroll positions and clips are mirrored against these
// sizes, so tm_init must come first.
int screen_width = 0;
int screen_height = 0;

// Besides being the limit, this is the row step in the pen_to_pixel tables.
constexpr int kMaxTileSize = 32;

template <typename T>
T* alloc_cleared(size_t count) {
  // A count of 0 still asks for one element, so a null result can only mean that memory ran out.
  return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// The orientation of a flip attribute pair applied to the machine's.
int orientation_for(int attributes) {
  // The flips are toggled, not set: a tilemap flip on a machine that is flipped the same way
  // cancels out. Swapping the axes comes from the machine alone.
  int orientation = Machine->orientation;
  if (attributes & TILEMAP_FLIPY) orientation ^= ORIENTATION_FLIP_Y;
  if (attributes & TILEMAP_FLIPX) orientation ^= ORIENTATION_FLIP_X;
  return orientation;
}

// Also takes a half-built tilemap: the structure starts zeroed, free accepts null, and the bitmaps
// are tested. It does not unlink the tilemap, which tm_dispose does beforehand.
void free_tables(Tilemap* t) {
  for (uint32_t*& table : t->pen_to_pixel) {
    std::free(table);
    table = nullptr;
  }
  std::free(t->logical_rowscroll);
  std::free(t->cached_rowscroll);
  std::free(t->logical_colscroll);
  std::free(t->cached_colscroll);
  std::free(t->transparency_data);
  std::free(t->transparency_data_row);
  std::free(t->memory_offset_to_cached_index);
  std::free(t->cached_index_to_memory_offset);
  std::free(t->color_shift_table);
  if (t->pixmap) bitmap_destroy(t->pixmap);
  if (t->transparency_bitmap) bitmap_destroy(t->transparency_bitmap);
  std::free(t);
}

}  // namespace

// Returns 0, or -1 without a screen bitmap or memory. The list is only reset, not freed, so
// tilemaps of an earlier run must have gone through tm_close.
int tm_init() {
  first_tilemap = nullptr;
  Bitmap* screen = Machine->screen_bitmap;
  if (!screen) return -1;
  screen_width = screen->width;
  screen_height = screen->height;
  state_save_add_postload(tm_post_load);
  priority_layer = osd_alloc_bitmap(screen_width, screen_height, -8);
  return priority_layer ? 0 : -1;
}

void tm_close() {
  while (first_tilemap) tm_dispose(first_tilemap);
  if (priority_layer) bitmap_destroy(priority_layer);
  priority_layer = nullptr;
}

// Returns null for sizes out of range or when memory runs out, with everything already taken given
// back. "Logical" sizes are the game's; "cached" ones follow the screen's orientation and describe
// the pixmap.
Tilemap* tm_create(TileInfoFn tile_get_info, TileMapperFn mapper, int type, int tile_width, int tile_height,
                   int num_cols, int num_rows) {
  // The pixel-offset tables keep a tile coordinate in 5 bits.
  if (tile_width <= 0 || tile_height <= 0 || tile_width > kMaxTileSize || tile_height > kMaxTileSize ||
      num_cols <= 0 || num_rows <= 0)
    return nullptr;
  Tilemap* t = alloc_cleared<Tilemap>(1);
  if (!t) return nullptr;
  const bool swap = (Machine->orientation & ORIENTATION_SWAP_XY) != 0;
  t->mapper = mapper;
  t->tile_get_info = tile_get_info;
  t->num_logical_cols = static_cast<uint32_t>(num_cols);
  t->num_logical_rows = static_cast<uint32_t>(num_rows);
  t->logical_tile_width = static_cast<uint32_t>(tile_width);
  t->logical_tile_height = static_cast<uint32_t>(tile_height);
  // With swapped axes, a map of 64 columns and 32 rows of 8x8 tiles is cached as 32 columns and 64
  // rows, 256 pixels wide and 512 high.
  t->num_cached_cols = static_cast<uint32_t>(swap ? num_rows : num_cols);
  t->num_cached_rows = static_cast<uint32_t>(swap ? num_cols : num_rows);
  t->cached_tile_width = static_cast<uint32_t>(swap ? tile_height : tile_width);
  t->cached_tile_height = static_cast<uint32_t>(swap ? tile_width : tile_height);
  t->cached_width = t->cached_tile_width * t->num_cached_cols;
  t->cached_height = t->cached_tile_height * t->num_cached_rows;
  t->num_tiles = t->num_cached_cols * t->num_cached_rows;
  t->num_pens = t->cached_tile_width * t->cached_tile_height;

  t->orientation = Machine->orientation;
  t->enable = 1;
  t->type = type;
  // One scroll row and one scroll column: the map moves as a whole until the counts are raised.
  t->logical_scroll_rows = t->cached_scroll_rows = 1;
  t->logical_scroll_cols = t->cached_scroll_cols = 1;
  t->transparent_pen = -1;

  t->logical_rowscroll = alloc_cleared<int32_t>(t->cached_height);
  t->cached_rowscroll = alloc_cleared<int32_t>(t->cached_height);
  t->logical_colscroll = alloc_cleared<int32_t>(t->cached_width);
  t->cached_colscroll = alloc_cleared<int32_t>(t->cached_width);
  t->transparency_data = alloc_cleared<uint8_t>(t->num_tiles);
  t->transparency_data_row = alloc_cleared<uint8_t*>(t->num_cached_rows);
  t->pixmap = osd_alloc_bitmap(static_cast<int>(t->cached_width), static_cast<int>(t->cached_height), -16);
  t->transparency_bitmap =
      osd_alloc_bitmap(static_cast<int>(t->cached_width), static_cast<int>(t->cached_height), -8);
  for (uint32_t*& table : t->pen_to_pixel) table = alloc_cleared<uint32_t>(t->num_pens);
  bool ok = t->logical_rowscroll && t->cached_rowscroll && t->logical_colscroll && t->cached_colscroll &&
            t->transparency_data && t->transparency_data_row && t->pixmap && t->transparency_bitmap;
  for (uint32_t* table : t->pen_to_pixel) ok = ok && table;
  if (ok) {
    // The mapper may leave gaps, so the table is sized by the largest offset it gives and not by
    // the number of tiles. For tm_scan_row_major with 64 by 32 tiles that is 2047, hence 2048
    // entries.
    uint32_t largest = 0;
    for (uint32_t row = 0; row < t->num_logical_rows; row++)
      for (uint32_t col = 0; col < t->num_logical_cols; col++) {
        const uint32_t offset = mapper(col, row, t->num_logical_cols, t->num_logical_rows);
        if (offset > largest) largest = offset;
      }
    t->max_memory_offset = largest + 1;
    t->memory_offset_to_cached_index = alloc_cleared<int32_t>(t->max_memory_offset);
    t->cached_index_to_memory_offset = alloc_cleared<uint32_t>(t->num_tiles);
    ok = t->memory_offset_to_cached_index && t->cached_index_to_memory_offset;
  }
  if (!ok) {
    free_tables(t);
    return nullptr;
  }
  t->pixmap_pitch_line = t->pixmap->rowpixels;
  t->pixmap_pitch_row = t->pixmap->rowpixels * static_cast<int32_t>(t->cached_tile_height);
  t->transparency_bitmap_pitch_line = t->transparency_bitmap->rowpixels;
  t->transparency_bitmap_pitch_row =
      t->transparency_bitmap->rowpixels * static_cast<int32_t>(t->cached_tile_height);
  // The row pointers lead into transparency_data, so a flag set through either is seen through
  // both.
  for (uint32_t row = 0; row < t->num_cached_rows; row++)
    t->transparency_data_row[row] = t->transparency_data + row * t->num_cached_cols;

  tm_choose_routines(t);
  tm_index_maps_update(t);
  tm_set_clip(t, &Machine->visible_area);
  // Bit 0x80 marks a tile as dirty; with it set everywhere, the first tm_get_pixmap draws the
  // whole map.
  std::memset(t->transparency_data, 0x80, t->num_tiles);
  // Linked only once nothing can fail any more, so walks of the list meet complete tilemaps only.
  t->next = first_tilemap;
  first_tilemap = t;

  const int w = static_cast<int>(t->cached_tile_width);
  const int h = static_cast<int>(t->cached_tile_height);
  for (int i = 0; i < 8; i++) {
    // One table per combination of flip X (1), flip Y (2) and swap (4), giving for each pixel in
    // turn its place as column + 32 * row. For an 8x8 tile the first pixel maps to 7 in table 1
    // and to 7 * 32 = 224 in table 2. In table 4 the second pixel maps to 32.
    uint32_t* table = t->pen_to_pixel[i];
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int u = x, v = y;
        if (i & 4) {
          u = y;
          v = x;
        }
        if (i & 1) u = w - 1 - u;
        if (i & 2) v = h - 1 - v;
        *table++ = static_cast<uint32_t>(u + v * kMaxTileSize);
      }
  }
  return t;
}

// Takes a tilemap made by tm_create, not null. The pointer is dead afterwards, and so are the
// bitmaps got from tm_get_pixmap and tm_get_flag_bitmap.
void tm_dispose(Tilemap* tilemap) {
  for (Tilemap** link = &first_tilemap; *link; link = &(*link)->next)
    if (*link == tilemap) {
      *link = tilemap->next;
      break;
    }
  free_tables(tilemap);
}

// Offsets past the table, and offsets no tile uses (index -1), are ignored, so a caller may pass
// on any write to its video memory.
void tm_mark_tile_dirty(Tilemap* tilemap, uint32_t memory_offset) {
  if (memory_offset >= tilemap->max_memory_offset) return;
  const int32_t index = tilemap->memory_offset_to_cached_index[memory_offset];
  if (index >= 0) tilemap->transparency_data[index] = 0x80;
}

void tm_mark_all_tiles_dirty(Tilemap* tilemap) {
  if (!tilemap) {
    for (Tilemap* t = first_tilemap; t; t = t->next) tm_mark_all_tiles_dirty(t);
    return;
  }
  std::memset(tilemap->transparency_data, 0x80, tilemap->num_tiles);
}

// Registered by tm_init to run after a state is loaded, when the cached pixels may no longer match
// the restored memory.
void tm_post_load() { tm_mark_all_tiles_dirty(nullptr); }

// Only stored: unlike tm_set_transmask, this marks no tile dirty.
void tm_set_transparent_pen(Tilemap* tilemap, int pen) { tilemap->transparent_pen = pen; }

void tm_set_transmask(Tilemap* tilemap, int group, uint32_t fgmask, uint32_t bgmask) {
  // Only the low two bits count, so group 5 is group 1.
  group &= 3;
  // Setting the same masks again costs nothing; only a real change has the whole map redrawn.
  if (tilemap->fgmask[group] != fgmask || tilemap->bgmask[group] != bgmask) {
    tilemap->fgmask[group] = fgmask;
    tilemap->bgmask[group] = bgmask;
    tm_mark_all_tiles_dirty(tilemap);
  }
}

void tm_set_enable(Tilemap* tilemap, int enable) { tilemap->enable = enable ? 1 : 0; }

void tm_set_color_shift_table(Tilemap* tilemap, int value, int shift) {
  tilemap->color_shift_value = static_cast<uint16_t>(value);
  tilemap->color_shift = static_cast<uint16_t>(shift);
}

namespace {

// A count clamped to 1 .. the extent of the axis its values are kept for.
int clamp_count(int n, uint32_t extent) {
  if (n < 1) return 1;
  return n > static_cast<int>(extent) ? static_cast<int>(extent) : n;
}

// delta - value, wrapping as the hardware's registers do.
int position(int delta, int value) {
  // Unsigned arithmetic, because overflow of a signed subtraction is undefined. With delta 0 a
  // scroll value of 5 gives position -5.
  return static_cast<int>(static_cast<uint32_t>(delta) - static_cast<uint32_t>(value));
}

}  // namespace

// With swapped axes the game's rows lie along the screen's columns, so the count goes to the
// cached columns. Scroll values already set are not placed anew here; tm_set_scrollx or
// tm_scroll_update does that.
void tm_set_scroll_rows(Tilemap* tilemap, int n) {
  if (tilemap->orientation & ORIENTATION_SWAP_XY) {
    n = clamp_count(n, tilemap->cached_width);
    tilemap->cached_scroll_cols = n;
  } else {
    n = clamp_count(n, tilemap->cached_height);
    tilemap->cached_scroll_rows = n;
  }
  tilemap->logical_scroll_rows = n;
}

void tm_set_scroll_cols(Tilemap* tilemap, int n) {
  if (tilemap->orientation & ORIENTATION_SWAP_XY) {
    n = clamp_count(n, tilemap->cached_height);
    tilemap->cached_scroll_rows = n;
  } else {
    n = clamp_count(n, tilemap->cached_width);
    tilemap->cached_scroll_cols = n;
  }
  tilemap->logical_scroll_cols = n;
}

void tm_set_scrolldx(Tilemap* tilemap, int dx, int dx_if_flipped) {
  tilemap->dx = dx;
  tilemap->dx_if_flipped = dx_if_flipped;
  tm_scroll_update(tilemap);
}

void tm_set_scrolldy(Tilemap* tilemap, int dy, int dy_if_flipped) {
  tilemap->dy = dy;
  tilemap->dy_if_flipped = dy_if_flipped;
  tm_scroll_update(tilemap);
}

// Stores the game's raw value and derives from it the position on the screen. The raw value is
// kept so that tm_scroll_update can derive the position again after a change of flip or offset. A
// row out of range is ignored.
void tm_set_scrollx(Tilemap* t, int which, int value) {
  if (which < 0 || which >= t->logical_scroll_rows) return;
  t->logical_rowscroll[which] = value;
  // The disabled-line marker is kept as it is; other values become positions.
  int p = value == TILE_LINE_DISABLED ? value : position(t->scrollx_delta, value);
  if (t->orientation & ORIENTATION_SWAP_XY) {
    if (t->orientation & ORIENTATION_FLIP_X) which = t->cached_scroll_cols - 1 - which;
    if ((t->orientation & ORIENTATION_FLIP_Y) && p != TILE_LINE_DISABLED)
      p = screen_height - static_cast<int>(t->cached_height) - p;
    if (which >= 0 && which < t->cached_scroll_cols) t->cached_colscroll[which] = p;
  } else {
    // A flip also reverses the order of the rows: of 32, row 0 becomes row 31.
    if (t->orientation & ORIENTATION_FLIP_Y) which = t->cached_scroll_rows - 1 - which;
    // Mirrors the whole map within the screen. With a screen 320 wide, a map 512 wide and position
    // -16, the result is 320 - 512 + 16 = -176. The disabled marker is no position and must pass
    // unchanged.
    if ((t->orientation & ORIENTATION_FLIP_X) && p != TILE_LINE_DISABLED)
      p = screen_width - static_cast<int>(t->cached_width) - p;
    if (which >= 0 && which < t->cached_scroll_rows) t->cached_rowscroll[which] = p;
  }
}

// The counterpart of tm_set_scrollx for columns: with swapped axes the values land in the cached
// row scroll and are mirrored by the screen's width.
void tm_set_scrolly(Tilemap* t, int which, int value) {
  if (which < 0 || which >= t->logical_scroll_cols) return;
  t->logical_colscroll[which] = value;
  // The disabled-line marker is kept as it is; other values become positions.
  int p = value == TILE_LINE_DISABLED ? value : position(t->scrolly_delta, value);
  if (t->orientation & ORIENTATION_SWAP_XY) {
    if (t->orientation & ORIENTATION_FLIP_Y) which = t->cached_scroll_rows - 1 - which;
    if ((t->orientation & ORIENTATION_FLIP_X) && p != TILE_LINE_DISABLED)
      p = screen_width - static_cast<int>(t->cached_width) - p;
    if (which >= 0 && which < t->cached_scroll_rows) t->cached_rowscroll[which] = p;
  } else {
    if (t->orientation & ORIENTATION_FLIP_X) which = t->cached_scroll_cols - 1 - which;
    if ((t->orientation & ORIENTATION_FLIP_Y) && p != TILE_LINE_DISABLED)
      p = screen_height - static_cast<int>(t->cached_height) - p;
    if (which >= 0 && which < t->cached_scroll_cols) t->cached_colscroll[which] = p;
  }
}

// The deltas must be chosen first, since tm_set_scrollx and tm_set_scrolly read them. Passing the
// stored values back in changes only the cached positions.
void tm_scroll_update(Tilemap* t) {
  t->scrollx_delta = (t->attributes & TILEMAP_FLIPX) ? t->dx_if_flipped : t->dx;
  t->scrolly_delta = (t->attributes & TILEMAP_FLIPY) ? t->dy_if_flipped : t->dy;
  for (int i = 0; i < t->logical_scroll_rows; i++) tm_set_scrollx(t, i, t->logical_rowscroll[i]);
  for (int i = 0; i < t->logical_scroll_cols; i++) tm_set_scrolly(t, i, t->logical_colscroll[i]);
}

void tm_set_flip(Tilemap* tilemap, int attributes) {
  if (!tilemap) {
    for (Tilemap* t = first_tilemap; t; t = t->next) tm_set_flip(t, attributes);
    return;
  }
  // An unchanged flip is left alone, which spares a redraw of the whole map.
  if (tilemap->attributes == attributes) return;
  tilemap->attributes = attributes;
  // The orientation comes first because the index maps and the scroll positions are both derived
  // from it. Tiles change their place in the pixmap, so all of them must be drawn again.
  tilemap->orientation = orientation_for(attributes);
  tm_index_maps_update(tilemap);
  tm_scroll_update(tilemap);
  tm_mark_all_tiles_dirty(tilemap);
}

void tm_set_clip(Tilemap* t, const ClipRect* clip) {
  // No clip means the full extent of the cached map, while the logical clip falls back to the
  // visible area.
  if (!clip) {
    t->logical_clip = Machine->visible_area;
    t->clip_left = 0;
    t->clip_top = 0;
    t->clip_right = static_cast<int>(t->cached_width);
    t->clip_bottom = static_cast<int>(t->cached_height);
    return;
  }
  t->logical_clip = *clip;
  // The rectangle's maxima are inclusive, the stored right and bottom edges exclusive.
  int left = clip->min_x, right = clip->max_x + 1, top = clip->min_y, bottom = clip->max_y + 1;
  // The swap goes before the flips, which act on the screen's own axes.
  if (t->orientation & ORIENTATION_SWAP_XY) {
    std::swap(left, top);
    std::swap(right, bottom);
  }
  if (t->orientation & ORIENTATION_FLIP_X) {
    // left is overwritten before right needs it. On a screen 320 wide, columns 0 to 255 are the
    // edges 0 and 256 and become 64 and 320.
    const int l = left;
    left = screen_width - right;
    right = screen_width - l;
  }
  if (t->orientation & ORIENTATION_FLIP_Y) {
    const int tp = top;
    top = screen_height - bottom;
    bottom = screen_height - tp;
  }
  t->clip_left = left;
  t->clip_right = right;
  t->clip_top = top;
  t->clip_bottom = bottom;
}

// With 64 columns, column 3 of row 2 is 2 * 64 + 3 = 131; tm_scan_column_major with 32 rows gives
// 3 * 32 + 2 = 98.
uint32_t tm_scan_row_major(uint32_t col, uint32_t row, uint32_t num_cols, uint32_t) { return row * num_cols + col; }
uint32_t tm_scan_column_major(uint32_t col, uint32_t row, uint32_t, uint32_t num_rows) {
  return col * num_rows + row;
}

// Rebuilds both directions of the map between offsets and cached tiles for the current
// orientation. If the mapper gives one offset to several tiles, the last one is found from the
// offset, while each cached tile still knows its offset.
void tm_index_maps_update(Tilemap* t) {
  for (uint32_t i = 0; i < t->max_memory_offset; i++) t->memory_offset_to_cached_index[i] = -1;
  for (uint32_t i = 0; i < t->num_tiles; i++) {
    uint32_t col = i % t->num_logical_cols;
    uint32_t row = i / t->num_logical_cols;
    const uint32_t offset = t->mapper(col, row, t->num_logical_cols, t->num_logical_rows);
    if (t->orientation & ORIENTATION_SWAP_XY) std::swap(col, row);
    // After the swap col and row are cached coordinates, so they are mirrored with the cached
    // counts. Without a swap, tile 0 of a 64-column map flipped in X lands in column 63.
    if (t->orientation & ORIENTATION_FLIP_X) col = t->num_cached_cols - 1 - col;
    if (t->orientation & ORIENTATION_FLIP_Y) row = t->num_cached_rows - 1 - row;
    const uint32_t cached = col + row * t->num_cached_cols;
    t->memory_offset_to_cached_index[offset] = static_cast<int32_t>(cached);
    t->cached_index_to_memory_offset[cached] = offset;
  }
  for (uint32_t i = 0; i < 4; i++) {
    // A tile's own flip, the tilemap's and the machine's combine by exclusive or, so two equal
    // flips cancel: tile flip 1 with attributes 1 gives 0. With swapped axes the two bits trade
    // places.
    uint32_t flip = i ^ static_cast<uint32_t>(t->attributes & 3) ^ static_cast<uint32_t>(Machine->orientation & 3);
    if (t->orientation & ORIENTATION_SWAP_XY) flip = ((flip & 1) << 1) | ((flip & 2) >> 1);
    t->logical_flip_to_cached_flip[i] = flip;
  }
}

// Brings the pixmap up to date by drawing only the tiles marked 0x80. tile_info is cleared once
// for the pass, not between tiles. The bitmap still belongs to the tilemap.
Bitmap* tm_get_pixmap(Tilemap* t) {
  std::memset(&tile_info, 0, sizeof(tile_info));
  for (uint32_t row = 0; row < t->num_cached_rows; row++)
    for (uint32_t col = 0; col < t->num_cached_cols; col++)
      if (t->transparency_data_row[row][col] & 0x80) tm_render_tile(t, row * t->num_cached_cols + col, col, row);
  return t->pixmap;
}

// Draws nothing itself; dirty tiles are drawn by tm_get_pixmap.
Bitmap* tm_get_flag_bitmap(Tilemap* t) { return t->transparency_bitmap; }
