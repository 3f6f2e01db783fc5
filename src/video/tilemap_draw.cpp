// Tilemap rendering: tiles rendered lazily into the pixmap and flag bitmap,
// and the layer copied to a bitmap with scrolling or rotation and zoom.
#include "video/tilemap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "video/drawgfx.h"

namespace {

// Layer bits of a pixel's byte in the flag bitmap, above the category in bits 0-3. The renderers
// set them, and a draw keeps a pixel when (flag & ds.mask) == ds.value. The per-tile bytes in
// transparency_data use the same two bits differently: there a set bit means the tile's pixels
// disagree about that layer, and 0x80 means the tile must be rendered before it is read.
enum : uint8_t { FG = 0x10, BG = 0x20 };

// The renderers. Pens are taken in pen-data order; the pixel-offset table of
// the flags' low 3 bits gives where each lands in the tile.
enum class Kind { Bitmask, SplitPen, Split, Pen, Colour, Opaque };

// Renders the tile described by tile_info with its top left at (x0, y0) of the pixmap, writing one
// colour and one flag byte per pixel. The result is the tile's summary byte: 0 when all pixels
// carry the same flags, so that draw_span can judge the tile by a single pixel, else the layer
// bits that vary. Bit 0x80 is never in it, so storing it also clears the dirty mark.
template <Kind K, bool Palettized>
uint8_t render(Tilemap* t, int x0, int y0, uint32_t flags) {
  const TileInfo& ti = tile_info;
  const uint32_t* offsets = t->pen_to_pixel[flags & 7];
  const uint32_t w = t->logical_tile_width;
  const uint32_t h = t->logical_tile_height;
  const uint8_t category = static_cast<uint8_t>(ti.priority & 0x0F);
  const uint32_t group = (flags >> 5) & 3;
  // Without a game colour table the pixmap holds positions in remapped_colortable, not colours, so
  // pal_data has to point into that table. A tile whose palette starts at entry 64 stores pen 3 as
  // 67.
  const uint32_t colour_base =
      Palettized ? 0 : static_cast<uint32_t>(ti.pal_data - Machine->remapped_colortable);
  uint16_t* const* pix = reinterpret_cast<uint16_t* const*>(t->pixmap->line);
  uint8_t* const* flg = reinterpret_cast<uint8_t* const*>(t->transparency_bitmap->line);
  const uint8_t* pens = ti.pen_data;
  const uint8_t* mask = ti.mask_data;
  uint8_t and_flags = 0xFF, or_flags = 0;
  uint32_t index = 0;
  for (uint32_t row = 0; row < h; row++) {
    for (uint32_t col = 0; col < w; col++, index++) {
      uint32_t pen;
      // Packed pens hold the left pixel in the low nibble: byte 0x52 gives pen 2, then pen 5.
      if (flags & TILE_4BPP) {
        const uint8_t pair = pens[col >> 1];
        pen = (col & 1) ? pair >> 4 : pair & 0x0F;
      } else {
        pen = pens[col];
      }
      uint8_t flag = category;
      if constexpr (K == Kind::Bitmask) {
        // index counts pixels across the whole tile, so mask rows follow each other with no
        // padding; pixel 10 is bit 0x20 of byte 1.
        if ((mask[index >> 3] << (index & 7)) & 0x80) flag |= FG;
      } else if constexpr (K == Kind::SplitPen) {
        // Here transparent_pen is a set of bits, not a pen number. With 0x0C, pen 0x0D has both
        // bits and goes to the front, while pen 0x04 has one of them and goes to the back.
        const uint32_t tp = static_cast<uint32_t>(t->transparent_pen);
        flag |= ((pen & tp) == tp) ? FG : BG;
      } else if constexpr (K == Kind::Split) {
        // A set mask bit makes the pen transparent in that layer, so a pen may show in both
        // layers, in one or in neither. The masks have 32 bits, hence pens are taken modulo 32.
        if (!((t->fgmask[group] >> (pen & 31)) & 1)) flag |= FG;
        if (!((t->bgmask[group] >> (pen & 31)) & 1)) flag |= BG;
      } else if constexpr (K == Kind::Pen) {
        if (static_cast<int>(pen) != t->transparent_pen) flag |= FG;
      } else if constexpr (K == Kind::Colour) {
        if (ti.pal_data[pen] != static_cast<uint32_t>(t->transparent_pen)) flag |= FG;
      }
      // An entry packs x in the low 5 bits and y above them, which is why tiles are limited to 32
      // pixels: entry 67 is x 3, y 2. Flips and the axis swap are wholly in the table, so pen data
      // is read in the same order for each of them.
      const uint32_t e = offsets[index];
      const int x = x0 + static_cast<int>(e & 31);
      const int y = y0 + static_cast<int>(e >> 5);
      pix[y][x] = static_cast<uint16_t>(Palettized ? ti.pal_data[pen] : colour_base + pen);
      flg[y][x] = flag;
      and_flags &= flag;
      or_flags |= flag;
    }
    // skip counts pixels, so it is halved together with the width for packed pens: width 8 and
    // skip 8 move on by 8 bytes.
    pens += (flags & TILE_4BPP) ? (w + static_cast<uint32_t>(ti.skip)) / 2 : w + static_cast<uint32_t>(ti.skip);
  }
  if constexpr (K == Kind::Opaque) return 0;
  // The category is the same for the whole tile and cancels out here, leaving just FG and BG bits
  // that some pixels have and others lack.
  const uint8_t differ = static_cast<uint8_t>(and_flags ^ or_flags);
  if constexpr (K == Kind::SplitPen || K == Kind::Split) return differ;
  return differ ? FG : 0;
}

template <bool P>
TileRenderFn renderer_for(int type) {
  if (type & TILEMAP_BITMASK) return render<Kind::Bitmask, P>;
  if (type & TILEMAP_SPLIT_PENBIT) return render<Kind::SplitPen, P>;
  if (type & TILEMAP_SPLIT) return render<Kind::Split, P>;
  if (type == TILEMAP_TRANSPARENT) return render<Kind::Pen, P>;
  if (type == TILEMAP_TRANSPARENT_COLOR) return render<Kind::Colour, P>;
  return render<Kind::Opaque, P>;
}

// The draw in progress.
struct DrawState {
  void* dest_line0;
  int dest_rowpixels;
  int mask, value;
  uint8_t priority;
  int left, right, top, bottom;  // clip, ends exclusive
  void (*opaque)(void* dest, const uint16_t* src, uint8_t* pri, int count);
  void (*masked)(void* dest, const uint16_t* src, const uint8_t* flags, uint8_t* pri, int count);
};
DrawState ds;

// Blends each 5-bit channel as the sum of two table lookups. Nothing clamps the sum, so the two
// entries have to add up to at most 31, or the carry spills into the next channel.
inline uint32_t alpha15(uint32_t s, uint32_t d) {
  const uint8_t* a = alpha_source_row;
  const uint8_t* b = alpha_dest_row;
  return (a[s & 31] + b[d & 31]) | (a[(s >> 5) & 31] + b[(d >> 5) & 31]) << 5 |
         (a[(s >> 10) & 31] + b[(d >> 10) & 31]) << 10;
}
// The same sum for 8-bit channels, where the limit is 255; the top byte of the result stays 0.
inline uint32_t alpha32(uint32_t s, uint32_t d) {
  const uint8_t* a = alpha_source_row;
  const uint8_t* b = alpha_dest_row;
  return (a[s & 0xFF] + b[d & 0xFF]) | (a[(s >> 8) & 0xFF] + b[(d >> 8) & 0xFF]) << 8 |
         (a[(s >> 16) & 0xFF] + b[(d >> 16) & 0xFF]) << 16;
}

// Writers: 0 copy, 1 through the remapped colour table, 2 and 3 the alpha
// forms at 15 and 32 bits, 4 priority only.
template <typename D, int Mode>
inline void put(D* d, uint16_t v) {
  if constexpr (Mode == 0) *d = static_cast<D>(v);
  else if constexpr (Mode == 1) *d = static_cast<D>(Machine->remapped_colortable[v]);
  else if constexpr (Mode == 2) *d = static_cast<D>(alpha15(Machine->remapped_colortable[v], *d));
  else if constexpr (Mode == 3) *d = static_cast<D>(alpha32(Machine->remapped_colortable[v], *d));
}
// Used where every pixel of the run is known to be drawn. Priority bits are OR-ed in, so those of
// layers drawn earlier remain. In mode 4 dest is never touched and may be null.
template <typename D, int Mode>
void write_opaque(void* dest, const uint16_t* src, uint8_t* pri, int count) {
  D* d = static_cast<D*>(dest);
  for (int i = 0; i < count; i++) {
    if constexpr (Mode != 4) put<D, Mode>(d + i, src[i]);
    pri[i] |= ds.priority;
  }
}
template <typename D, int Mode>
void write_masked(void* dest, const uint16_t* src, const uint8_t* flags, uint8_t* pri, int count) {
  D* d = static_cast<D*>(dest);
  for (int i = 0; i < count; i++)
    if ((flags[i] & ds.mask) == ds.value) {
      if constexpr (Mode != 4) put<D, Mode>(d + i, src[i]);
      pri[i] |= ds.priority;
    }
}

// Copies the layer with its top left at (x, y), tile row band by band.
template <typename D>
void draw_span(Tilemap* t, int x, int y) {
  const int tw = static_cast<int>(t->cached_tile_width);
  const int th = static_cast<int>(t->cached_tile_height);
  // The layer may start left of or above the clip, and the division by the tile size below needs
  // non-negative distances. With x = -20, left = 0 and 8-pixel tiles, x0 - x is 20 and col0 is 2;
  // that tile starts at -4 and is trimmed later.
  const int x0 = x > ds.left ? x : ds.left;
  const int y0 = y > ds.top ? y : ds.top;
  int x1 = x + static_cast<int>(t->cached_width);
  int y1 = y + static_cast<int>(t->cached_height);
  if (x1 > ds.right) x1 = ds.right;
  if (y1 > ds.bottom) y1 = ds.bottom;
  if (x0 >= x1 || y0 >= y1) return;
  uint16_t* const* pix = reinterpret_cast<uint16_t* const*>(t->pixmap->line);
  uint8_t* const* flg = reinterpret_cast<uint8_t* const*>(t->transparency_bitmap->line);
  uint8_t* const* pri = reinterpret_cast<uint8_t* const*>(priority_layer->line);
  const int col0 = (x0 - x) / tw;
  const int col1 = (x1 - 1 - x) / tw;
  for (int band_top = y0; band_top < y1;) {
    const int row = (band_top - y) / th;
    int band_end = y + (row + 1) * th;
    if (band_end > y1) band_end = y1;
    const int sy = band_top - y;
    uint8_t* tile_flags = t->transparency_data_row[row];
    int col = col0;
    while (col <= col1) {
      // Renders the tile if it is dirty, then sorts it: 0 nothing to draw, 1 all pixels drawn, 2
      // test each pixel. The summary byte is read again after rendering, so transparency_data_row
      // must point into the transparency_data that tm_render_tile updates.
      auto classify = [&](int c) {
        if (tile_flags[c] & 0x80)
          tm_render_tile(t, static_cast<uint32_t>(row) * t->num_cached_cols + static_cast<uint32_t>(c),
                         static_cast<uint32_t>(c), static_cast<uint32_t>(row));
        if (tile_flags[c] & ds.mask) return 2;
        // No bit that matters to this draw varies within the tile, so its first pixel in the
        // band's top line answers for all of them.
        return (flg[sy][c * tw] & ds.mask) == ds.value ? 1 : 0;
      };
      const int kind = classify(col);
      // Neighbours of the same kind are joined into one run, giving one writer call per line
      // instead of one per tile. The tile that ends the run is classified again on the next pass,
      // by then already rendered.
      int end = col + 1;
      while (end <= col1 && classify(end) == kind) end++;
      if (kind != 0) {
        int rx0 = x + col * tw;
        int rx1 = x + end * tw;
        if (rx0 < x0) rx0 = x0;
        if (rx1 > x1) rx1 = x1;
        for (int dy = band_top; dy < band_end; dy++) {
          const int src_x = rx0 - x;
          const int src_y = dy - y;
          D* dest = ds.dest_line0 ? static_cast<D*>(ds.dest_line0) + dy * ds.dest_rowpixels + rx0 : nullptr;
          if (kind == 1) ds.opaque(dest, pix[src_y] + src_x, pri[dy] + rx0, rx1 - rx0);
          else ds.masked(dest, pix[src_y] + src_x, flg[src_y] + src_x, pri[dy] + rx0, rx1 - rx0);
        }
      }
      col = end;
    }
    band_top = band_end;
  }
}

[[noreturn]] void no_routine(int depth) {
  std::fprintf(stderr, "tilemap: no routine for depth %d\n", depth);
  std::exit(1);
}

template <typename D, int Mode>
void set_writers() {
  ds.opaque = write_opaque<D, Mode>;
  ds.masked = write_masked<D, Mode>;
}

// Picks the writers by the destination's depth, whereas tm_choose_routines picks draw_span by the
// machine's. Both must have the same pixel size, since draw_span steps the pointer by its own
// type. At depth 16 pixmap values are copied as they are and the alpha flag has no effect.
void choose_writers(Bitmap* dest, uint32_t flags) {
  const bool alpha = (flags & TILEMAP_ALPHA) != 0;
  if (!dest) {
    ds.dest_line0 = nullptr;
    set_writers<uint16_t, 4>();
    return;
  }
  ds.dest_line0 = dest->line[0];
  ds.dest_rowpixels = dest->rowpixels;
  switch (dest->depth) {
    case 15: alpha ? set_writers<uint16_t, 2>() : set_writers<uint16_t, 1>(); break;
    case 16: set_writers<uint16_t, 0>(); break;
    case 32: alpha ? set_writers<uint32_t, 3>() : set_writers<uint32_t, 1>(); break;
    default: no_routine(dest->depth);
  }
}

// Turns the draw flags into the pixel test. Category 3 in front gives value 0x13 with mask 0x1F,
// and in back 0x23 with mask 0x2F. For an opaque layer, or with transparency ignored, the mask is
// 0x0F and just the category is compared.
void mask_and_value(const Tilemap* t, uint32_t flags) {
  ds.value = static_cast<int>(flags & 15);
  ds.mask = 15;
  if (t->type != 0 && !(flags & TILEMAP_IGNORE_TRANSPARENCY)) {
    if (flags & TILEMAP_BACK) {
      ds.value += BG;
      ds.mask = 47;
    } else {
      ds.value += FG;
      ds.mask = 31;
    }
  }
}

// The % operator keeps the sign of v, so negative scrolls need the correction: -5 with an extent
// of 512 gives 507.
int wrap(int v, int extent) {
  v %= extent;
  return v < 0 ? v + extent : v;
}

}  // namespace

// Has the driver's callback fill tile_info, which the renderer then reads. Flip bits 0-1 are
// translated from the driver's view to the cached layout, while the swap, 4bpp and split group
// bits pass through unchanged.
void tm_render_tile(Tilemap* t, uint32_t cached_index, uint32_t col, uint32_t row) {
  t->tile_get_info(static_cast<int>(t->cached_index_to_memory_offset[cached_index]));
  const uint32_t flags = (tile_info.flags & 0xFC) | t->logical_flip_to_cached_flip[tile_info.flags & 3];
  t->transparency_data[cached_index] = t->render_tile(
      t, static_cast<int>(col * t->cached_tile_width), static_cast<int>(row * t->cached_tile_height), flags);
}

// With a game colour table the pixmap gets final palette values, otherwise table positions. The
// choice depends on type, so it has to be made again if type changes.
void tm_choose_routines(Tilemap* t) {
  t->render_tile = Machine->game_colortable ? renderer_for<true>(t->type) : renderer_for<false>(t->type);
  switch (Machine->color_depth) {
    case 15:
    case 16: t->draw_span = tm_draw_span_d16; break;
    case 32: t->draw_span = tm_draw_span_d32; break;
    default: no_routine(Machine->color_depth);
  }
}

void tm_draw_span_d16(Tilemap* t, int x, int y) { draw_span<uint16_t>(t, x, y); }
void tm_draw_span_d32(Tilemap* t, int x, int y) { draw_span<uint32_t>(t, x, y); }

void tm_draw(Bitmap* dest, Tilemap* t, uint32_t flags, uint32_t priority) {
  if (!t->enable) return;
  // Fields the callback leaves alone start as zero. They are not cleared between tiles of the same
  // draw, so a field set for one tile lasts until it is overwritten.
  std::memset(&tile_info, 0, sizeof(tile_info));
  choose_writers(dest, flags);
  mask_and_value(t, flags);
  ds.priority = static_cast<uint8_t>(priority);
  // The clip also keeps to the screen: the whole-pixmap clip can be larger.
  const int left = std::max(t->clip_left, 0), right = std::min(t->clip_right, priority_layer->width);
  const int top = std::max(t->clip_top, 0), bottom = std::min(t->clip_bottom, priority_layer->height);
  ds.left = left;
  ds.right = right;
  ds.top = top;
  ds.bottom = bottom;
  const int W = static_cast<int>(t->cached_width);
  const int H = static_cast<int>(t->cached_height);
  const int rows = t->cached_scroll_rows;
  const int cols = t->cached_scroll_cols;
  if (rows == 1 && cols == 1) {
    // Starting one extent before the wrapped position covers the screen's edge. With W = 512,
    // scroll 100 and right = 320, copies go at -412 and 100.
    const int x = wrap(t->cached_rowscroll[0], W);
    const int y = wrap(t->cached_colscroll[0], H);
    for (int ypos = y - H; ypos < bottom; ypos += H)
      for (int xpos = x - W; xpos < right; xpos += W) t->draw_span(t, xpos, ypos);
  } else if (rows == 1) {
    const int x = wrap(t->cached_rowscroll[0], W);
    const int band = W / cols;
    // Column scroll: adjacent columns with equal scroll are drawn as one strip through a narrowed
    // clip. With W = 512 and 64 columns a band is 8 pixels, so columns 4 to 7 at x = 0 clip to
    // 32-64.
    for (int col = 0; col < cols;) {
      const int32_t value = t->cached_colscroll[col];
      int end = col + 1;
      while (end < cols && t->cached_colscroll[end] == value) end++;
      // Tested before wrapping, which would turn the marker into an ordinary position.
      if (value != TILE_LINE_DISABLED) {
        const int y = wrap(value, H);
        // x lies in 0 to W - 1, so the copies at x and x - W together cover 0 to W. The strip's
        // clip is rebuilt from the saved left and right for each copy; when it comes out empty,
        // draw_span returns at once.
        for (int copy = 0; copy < 2; copy++) {
          const int xpos = x - copy * W;
          ds.left = std::max(left, xpos + col * band);
          ds.right = std::min(right, xpos + end * band);
          for (int ypos = y - H; ypos < bottom; ypos += H) t->draw_span(t, xpos, ypos);
        }
      }
      col = end;
    }
  } else if (cols == 1) {
    const int y = wrap(t->cached_colscroll[0], H);
    const int band = H / rows;
    // Row scroll, the same scheme with the axes exchanged: each strip is a range of lines with its
    // own x.
    for (int row = 0; row < rows;) {
      const int32_t value = t->cached_rowscroll[row];
      int end = row + 1;
      while (end < rows && t->cached_rowscroll[end] == value) end++;
      if (value != TILE_LINE_DISABLED) {
        const int x = wrap(value, W);
        for (int copy = 0; copy < 2; copy++) {
          const int ypos = y - copy * H;
          ds.top = std::max(top, ypos + row * band);
          ds.bottom = std::min(bottom, ypos + end * band);
          for (int xpos = x - W; xpos < right; xpos += W) t->draw_span(t, xpos, ypos);
        }
      }
      row = end;
    }
  }
  // Several rows with several columns: nothing is drawn.
}

namespace {

template <typename D>
void draw_roz(Bitmap* dest, Tilemap* t, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
              int incyy, int wraparound) {
  uint16_t* const* pix = reinterpret_cast<uint16_t* const*>(t->pixmap->line);
  uint8_t* const* flg = reinterpret_cast<uint8_t* const*>(t->transparency_bitmap->line);
  uint8_t* const* pri = reinterpret_cast<uint8_t* const*>(priority_layer->line);
  const int W = static_cast<int>(t->cached_width);
  const int H = static_cast<int>(t->cached_height);
  const int x0 = std::max(0, t->clip_left), x1 = std::min(dest->width, t->clip_right);
  const int y0 = std::max(0, t->clip_top), y1 = std::min(dest->height, t->clip_bottom);
  for (int y = y0; y < y1; y++) {
    // The source position is advanced to the clip's first pixel, so clipping does not shift the
    // picture. Unsigned sums let the 16.16 position wrap around without overflow.
    uint32_t cx = startx + static_cast<uint32_t>(x0 * incxx + y * incyx);
    uint32_t cy = starty + static_cast<uint32_t>(x0 * incxy + y * incyy);
    D* d = static_cast<D*>(dest->line[y]);
    for (int x = x0; x < x1; x++, cx += static_cast<uint32_t>(incxx), cy += static_cast<uint32_t>(incxy)) {
      // The arithmetic shift rounds towards minus infinity, so positions just left of the layer
      // become -1 and not 0. With a step of 0x8000, two screen pixels share each source pixel.
      int sx = static_cast<int32_t>(cx) >> 16;
      int sy = static_cast<int32_t>(cy) >> 16;
      if (wraparound) {
        // Masking works as a modulo just when W and H are powers of two; -1 then becomes 511 for a
        // width of 512.
        sx &= W - 1;
        sy &= H - 1;
      } else if (sx < 0 || sx >= W || sy < 0 || sy >= H) {
        continue;
      }
      // The flag test is done here, so the opaque writer serves for the single pixel.
      if ((flg[sy][sx] & ds.mask) != ds.value) continue;
      ds.opaque(d + x, pix[sy] + sx, pri[y] + x, 1);
    }
  }
}

}  // namespace

void tm_draw_roz(Bitmap* dest, Tilemap* t, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
                 int incyy, int wraparound, uint32_t flags, uint32_t priority) {
  if (!t->enable || !dest) return;
  // draw_roz samples the pixmap with no dirty test of its own, so the tiles have to be up to date
  // before it starts.
  tm_get_pixmap(t);
  choose_writers(dest, flags);
  mask_and_value(t, flags);
  ds.priority = static_cast<uint8_t>(priority);
  const int orientation = Machine->orientation;
  // The swap comes first, because the flips below use the destination's and the pixmap's sizes in
  // their final orientation.
  if (orientation & ORIENTATION_SWAP_XY) {
    std::swap(startx, starty);
    std::swap(incxx, incyy);
    std::swap(incxy, incyx);
  }
  // Mirrored destination and pixmap: the source walks back from the far end.
  const int w = dest->width - 1, h = dest->height - 1;
  if (orientation & ORIENTATION_FLIP_X) {
    // Both ends are mirrored: with W = 512, a destination 320 wide, startx 0 and a step of 1.0,
    // the new start is 511 - 319 = 192, and the last column reads 511, the mirror of 0. starty
    // must be moved before incxy changes sign.
    startx = (static_cast<uint32_t>(t->cached_width - 1) << 16) - startx - static_cast<uint32_t>(w * incxx);
    starty += static_cast<uint32_t>(w * incxy);
    incyx = -incyx;
    incxy = -incxy;
  }
  if (orientation & ORIENTATION_FLIP_Y) {
    // The same for the vertical axis, working on the increments as the horizontal flip left them,
    // so both flips combine.
    starty = (static_cast<uint32_t>(t->cached_height - 1) << 16) - starty - static_cast<uint32_t>(h * incyy);
    startx += static_cast<uint32_t>(h * incyx);
    incxy = -incxy;
    incyx = -incyx;
  }
  switch (dest->depth) {
    case 15:
    case 16: draw_roz<uint16_t>(dest, t, startx, starty, incxx, incxy, incyx, incyy, wraparound); break;
    case 32: draw_roz<uint32_t>(dest, t, startx, starty, incxx, incxy, incyx, incyy, wraparound); break;
    default: no_routine(dest->depth);
  }
}
