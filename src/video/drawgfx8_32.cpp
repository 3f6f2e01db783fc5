// Element cores for destinations of depth 8 and 32: one design built twice.
// A core clips once, marks the clipped rectangle dirty, computes the block
// geometry and hands it to one member of its depth's family.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "driver.h"
#include "log.h"
#include "osdepend.h"
#include "ui/ui.h"
#include "video/blockmove.h"
#include "video/drawgfx.h"
#include "video/gfx.h"

using zolt_video::BlockArgs;
using zolt_video::BlockMover;
using zolt_video::gfx_block;

// One flag serves both depths, so a refusal logged by the depth-8 core also silences the depth-32
// core.
int drawgfx_packed_refusal_logged = 0;

namespace {

using Mover8 = BlockMover<uint8_t>;
using Mover32 = BlockMover<uint32_t>;

// The named members: depth, kind, raw or remap, source (s8 one pen per byte,
// s4 packed), priority and transposed storage. The combinations without a
// name (opaque s8 without priority; at depth 32 only in row order; and pens
// s4 without priority) are the same template's instances, called by the core.
#define ZOLT_MEMBER(D, P, name, MODE, PACKED, PRI, XY) \
  constexpr BlockMover<P> gfx_block_d##D##_##name = &gfx_block<P, MODE, PACKED, PRI, XY>;

// The number after each name is the pen mode and the three flags after it are packed, priority and
// transposed. They must agree with the name, since the tables below pick members by name alone.
ZOLT_MEMBER(8, uint8_t, opaque_remap_s8_pri, 0, false, true, false)
ZOLT_MEMBER(8, uint8_t, opaque_remap_s8_pri_xy, 0, false, true, true)
ZOLT_MEMBER(8, uint8_t, opaque_remap_s4, 0, true, false, false)
ZOLT_MEMBER(8, uint8_t, opaque_remap_s4_xy, 0, true, false, true)
ZOLT_MEMBER(8, uint8_t, opaque_remap_s4_pri, 0, true, true, false)
ZOLT_MEMBER(8, uint8_t, opaque_remap_s4_pri_xy, 0, true, true, true)
ZOLT_MEMBER(8, uint8_t, opaque_raw_s8_pri, 1, false, true, false)
ZOLT_MEMBER(8, uint8_t, opaque_raw_s8_pri_xy, 1, false, true, true)
ZOLT_MEMBER(8, uint8_t, opaque_raw_s4, 1, true, false, false)
ZOLT_MEMBER(8, uint8_t, opaque_raw_s4_xy, 1, true, false, true)
ZOLT_MEMBER(8, uint8_t, opaque_raw_s4_pri, 1, true, true, false)
ZOLT_MEMBER(8, uint8_t, opaque_raw_s4_pri_xy, 1, true, true, true)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s8_xy, 0, false, false, true)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s8_pri, 0, false, true, false)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s8_pri_xy, 0, false, true, true)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s4, 0, true, false, false)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s4_xy, 0, true, false, true)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s4_pri, 0, true, true, false)
ZOLT_MEMBER(32, uint32_t, opaque_remap_s4_pri_xy, 0, true, true, true)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s8_xy, 1, false, false, true)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s8_pri, 1, false, true, false)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s8_pri_xy, 1, false, true, true)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s4, 1, true, false, false)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s4_xy, 1, true, false, true)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s4_pri, 1, true, true, false)
ZOLT_MEMBER(32, uint32_t, opaque_raw_s4_pri_xy, 1, true, true, true)

#define ZOLT_PEN_MEMBERS(D, P, rr, MODE)                         \
  ZOLT_MEMBER(D, P, pen_##rr##_s8, MODE, false, false, false)    \
  ZOLT_MEMBER(D, P, pen_##rr##_s8_xy, MODE, false, false, true)  \
  ZOLT_MEMBER(D, P, pen_##rr##_s8_pri, MODE, false, true, false) \
  ZOLT_MEMBER(D, P, pen_##rr##_s8_pri_xy, MODE, false, true, true) \
  ZOLT_MEMBER(D, P, pen_##rr##_s4_pri, MODE, true, true, false)  \
  ZOLT_MEMBER(D, P, pen_##rr##_s4_pri_xy, MODE, true, true, true)

ZOLT_PEN_MEMBERS(8, uint8_t, remap, 2)
ZOLT_PEN_MEMBERS(8, uint8_t, raw, 3)
ZOLT_PEN_MEMBERS(32, uint32_t, remap, 2)
ZOLT_PEN_MEMBERS(32, uint32_t, raw, 3)
#undef ZOLT_PEN_MEMBERS

#define ZOLT_S8_MEMBERS(D, P, kind, MODE)                    \
  ZOLT_MEMBER(D, P, kind##_s8, MODE, false, false, false)    \
  ZOLT_MEMBER(D, P, kind##_s8_xy, MODE, false, false, true)  \
  ZOLT_MEMBER(D, P, kind##_s8_pri, MODE, false, true, false) \
  ZOLT_MEMBER(D, P, kind##_s8_pri_xy, MODE, false, true, true)
#define ZOLT_BYTE_MODE_MEMBERS(D, P)                                    \
  ZOLT_S8_MEMBERS(D, P, mask_remap, 4)                                  \
  ZOLT_S8_MEMBERS(D, P, mask_raw, 5)                                    \
  ZOLT_MEMBER(D, P, color_remap_s4_pri, 6, true, true, false)           \
  ZOLT_MEMBER(D, P, color_remap_s4_pri_xy, 6, true, true, true)         \
  ZOLT_MEMBER(D, P, pentable_remap_s8_pri, 7, false, true, false)       \
  ZOLT_MEMBER(D, P, pentable_remap_s8_pri_xy, 7, false, true, true)     \
  ZOLT_MEMBER(D, P, pentable_raw_s8_pri, 8, false, true, false)         \
  ZOLT_MEMBER(D, P, pentable_raw_s8_pri_xy, 8, false, true, true)       \
  ZOLT_S8_MEMBERS(D, P, blend_raw, 10)

ZOLT_BYTE_MODE_MEMBERS(8, uint8_t)
ZOLT_BYTE_MODE_MEMBERS(32, uint32_t)
ZOLT_S8_MEMBERS(32, uint32_t, alphaone_remap, 11)
ZOLT_S8_MEMBERS(32, uint32_t, alpha_remap, 12)
#undef ZOLT_BYTE_MODE_MEMBERS
#undef ZOLT_S8_MEMBERS
#undef ZOLT_MEMBER

// [pen mode][packed] -> {plain, transposed, priority, priority transposed}.
// Only modes 0-3 and 6 read packed sets; mode 9 has no members, nor has
// depth 8 modes 11 and 12.
template <typename P, int M, bool Packed>
constexpr BlockMover<P> core_loop(bool xy, bool pri = false) {
  // Gives the address of the same gfx_block instance that a named member would hold, so tables can
  // mix both forms freely. Being constexpr, it lets the tables be built at compile time.
  return pri ? (xy ? &gfx_block<P, M, Packed, true, true> : &gfx_block<P, M, Packed, true, false>)
             : (xy ? &gfx_block<P, M, Packed, false, true> : &gfx_block<P, M, Packed, false, false>);
}

// Four null entries for a combination that isn't drawn. drawgfx_core calls through the table
// without testing the pointer, so each NONE needs a matching refusal there.
#define NONE \
  { nullptr, nullptr, nullptr, nullptr }
// Pastes four names from one kind, so it suits only kinds for which all four members were defined
// above, such as mask_remap_s8. Other rows are spelled out.
#define ZOLT_ROW(D, kind) \
  { gfx_block_d##D##_##kind, gfx_block_d##D##_##kind##_xy, gfx_block_d##D##_##kind##_pri, gfx_block_d##D##_##kind##_pri_xy }
// Expands to seven consecutive rows, for modes 4 to 10, so it must stand directly after the row of
// mode 3. The empty pair near its end is mode 9; leaving it out would shift the blend members onto
// the wrong mode.
#define ZOLT_BYTE_MODE_ROWS(D, P)                                                                                \
  {ZOLT_ROW(D, mask_remap_s8), NONE}, {ZOLT_ROW(D, mask_raw_s8), NONE},                                          \
      {{core_loop<P, 6, false>(false), core_loop<P, 6, false>(true), core_loop<P, 6, false>(false, true),       \
        core_loop<P, 6, false>(true, true)},                                                                     \
       {core_loop<P, 6, true>(false), core_loop<P, 6, true>(true), gfx_block_d##D##_color_remap_s4_pri,         \
        gfx_block_d##D##_color_remap_s4_pri_xy}},                                                                \
      {{core_loop<P, 7, false>(false), core_loop<P, 7, false>(true), gfx_block_d##D##_pentable_remap_s8_pri,    \
        gfx_block_d##D##_pentable_remap_s8_pri_xy},                                                              \
       NONE},                                                                                                    \
      {{core_loop<P, 8, false>(false), core_loop<P, 8, false>(true), gfx_block_d##D##_pentable_raw_s8_pri,      \
        gfx_block_d##D##_pentable_raw_s8_pri_xy},                                                                \
       NONE},                                                                                                    \
      {NONE, NONE}, {ZOLT_ROW(D, blend_raw_s8), NONE}

// Rows follow PenMode order. The last two, modes 11 and 12, are empty at this depth, and the core
// returns before reaching them.
constexpr Mover8 members_d8[PEN_MODE_COUNT][2][4] = {
    {{core_loop<uint8_t, 0, false>(false), core_loop<uint8_t, 0, false>(true), gfx_block_d8_opaque_remap_s8_pri,
      gfx_block_d8_opaque_remap_s8_pri_xy},
     {gfx_block_d8_opaque_remap_s4, gfx_block_d8_opaque_remap_s4_xy, gfx_block_d8_opaque_remap_s4_pri,
      gfx_block_d8_opaque_remap_s4_pri_xy}},
    {{core_loop<uint8_t, 1, false>(false), core_loop<uint8_t, 1, false>(true), gfx_block_d8_opaque_raw_s8_pri,
      gfx_block_d8_opaque_raw_s8_pri_xy},
     {gfx_block_d8_opaque_raw_s4, gfx_block_d8_opaque_raw_s4_xy, gfx_block_d8_opaque_raw_s4_pri,
      gfx_block_d8_opaque_raw_s4_pri_xy}},
    {{gfx_block_d8_pen_remap_s8, gfx_block_d8_pen_remap_s8_xy, gfx_block_d8_pen_remap_s8_pri,
      gfx_block_d8_pen_remap_s8_pri_xy},
     {core_loop<uint8_t, 2, true>(false), core_loop<uint8_t, 2, true>(true), gfx_block_d8_pen_remap_s4_pri,
      gfx_block_d8_pen_remap_s4_pri_xy}},
    {{gfx_block_d8_pen_raw_s8, gfx_block_d8_pen_raw_s8_xy, gfx_block_d8_pen_raw_s8_pri,
      gfx_block_d8_pen_raw_s8_pri_xy},
     {core_loop<uint8_t, 3, true>(false), core_loop<uint8_t, 3, true>(true), gfx_block_d8_pen_raw_s4_pri,
      gfx_block_d8_pen_raw_s4_pri_xy}},
    ZOLT_BYTE_MODE_ROWS(8, uint8_t),
    {NONE, NONE},
    {NONE, NONE},
};

// Same layout as members_d8, but with the two alpha modes filled for unpacked sets.
constexpr Mover32 members_d32[PEN_MODE_COUNT][2][4] = {
    {{core_loop<uint32_t, 0, false>(false), gfx_block_d32_opaque_remap_s8_xy, gfx_block_d32_opaque_remap_s8_pri,
      gfx_block_d32_opaque_remap_s8_pri_xy},
     {gfx_block_d32_opaque_remap_s4, gfx_block_d32_opaque_remap_s4_xy, gfx_block_d32_opaque_remap_s4_pri,
      gfx_block_d32_opaque_remap_s4_pri_xy}},
    {{core_loop<uint32_t, 1, false>(false), gfx_block_d32_opaque_raw_s8_xy, gfx_block_d32_opaque_raw_s8_pri,
      gfx_block_d32_opaque_raw_s8_pri_xy},
     {gfx_block_d32_opaque_raw_s4, gfx_block_d32_opaque_raw_s4_xy, gfx_block_d32_opaque_raw_s4_pri,
      gfx_block_d32_opaque_raw_s4_pri_xy}},
    {{gfx_block_d32_pen_remap_s8, gfx_block_d32_pen_remap_s8_xy, gfx_block_d32_pen_remap_s8_pri,
      gfx_block_d32_pen_remap_s8_pri_xy},
     {core_loop<uint32_t, 2, true>(false), core_loop<uint32_t, 2, true>(true), gfx_block_d32_pen_remap_s4_pri,
      gfx_block_d32_pen_remap_s4_pri_xy}},
    {{gfx_block_d32_pen_raw_s8, gfx_block_d32_pen_raw_s8_xy, gfx_block_d32_pen_raw_s8_pri,
      gfx_block_d32_pen_raw_s8_pri_xy},
     {core_loop<uint32_t, 3, true>(false), core_loop<uint32_t, 3, true>(true), gfx_block_d32_pen_raw_s4_pri,
      gfx_block_d32_pen_raw_s4_pri_xy}},
    ZOLT_BYTE_MODE_ROWS(32, uint32_t),
    {ZOLT_ROW(32, alphaone_remap_s8), NONE},
    {ZOLT_ROW(32, alpha_remap_s8), NONE},
};
#undef ZOLT_BYTE_MODE_ROWS
#undef ZOLT_ROW
#undef NONE

// One axis of the clipped rectangle: [lo, hi] of a block of `size` at
// `pos`, inside [0, limit) and the clip's [cmin, cmax] when there is one.
void clip_span(int pos, int size, int limit, const int* cmin, const int* cmax, int* lo, int* hi) {
  // The sums are made in 64 bits because pos + size could overflow an int for a block placed far
  // out. A block of 16 at -5 on a limit of 320 gives lo = 0 and hi = 10. One at 400 gives lo = 400
  // and b = 319, which the last step raises to 399: an empty span always ends exactly one below
  // its start.
  long long a = std::max(pos, 0);
  long long b = std::min(static_cast<long long>(pos) + size - 1, static_cast<long long>(limit) - 1);
  // The two clip bounds are tested separately and a null pointer leaves that side unclipped.
  if (cmin) a = std::max<long long>(a, *cmin);
  if (cmax) b = std::min<long long>(b, *cmax);
  *lo = static_cast<int>(a);
  *hi = static_cast<int>(std::max(b, a - 1));
}

// Pixels from one row to the next, from the row-pointer table.
template <typename Pixel>
int row_pitch(const Bitmap* bm) {
  // A bitmap of one row has no second row pointer to measure from.
  if (bm->height < 2) return bm->rowpixels;
  // Rows 1280 bytes apart give 320 pixels at depth 32. The cast to ptrdiff_t keeps the division
  // signed; dividing by a plain sizeof would turn a negative distance, from rows stored bottom up,
  // into a huge positive one.
  return static_cast<int>((static_cast<const uint8_t*>(bm->line[1]) - static_cast<const uint8_t*>(bm->line[0])) /
                          static_cast<ptrdiff_t>(sizeof(Pixel)));
}

// Negative modes would pass this test too, so it relies on the range check made before it is
// called.
bool mode_reads_packed(int mode) { return mode <= 3 || mode == PEN_MODE_TRANSPARENT_COLOR; }

// The table is taken by reference with its full dimensions, so one of another shape or pixel type
// does not compile. depth serves only to refuse the alpha modes at depth 8.
template <typename Pixel>
void drawgfx_core(int depth, const BlockMover<Pixel> (&members)[PEN_MODE_COUNT][2][4], Bitmap* dest, const GfxSet* gfx,
                  uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                  int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap, uint32_t pri_mask) {
  // The horizontal span, then the vertical one; a priority bitmap smaller
  // than the destination bounds the rectangle too.
  int x0, x1, y0, y1;
  // The clip's fields are addressed only when there is a clip; otherwise null pointers tell
  // clip_span to use the bitmap's bounds alone.
  clip_span(sx, gfx->width, dest->width, clip ? &clip->min_x : nullptr, clip ? &clip->max_x : nullptr, &x0, &x1);
  // The low edge needs no such trim, as it is never negative. The test that follows catches a span
  // emptied here as well as one emptied by clip_span.
  if (pri_bitmap) x1 = std::min(x1, pri_bitmap->width - 1);
  if (x0 > x1) return;
  clip_span(sy, gfx->height, dest->height, clip ? &clip->min_y : nullptr, clip ? &clip->max_y : nullptr, &y0, &y1);
  if (pri_bitmap) y1 = std::min(y1, pri_bitmap->height - 1);
  if (y0 > y1) return;

  const MachineDefinition* md = Machine->machine;
  // Marked after all the trimming, with inclusive corners, so the area covers just the pixels the
  // element could change.
  if (md && (md->video_attributes & VIDEO_SUPPORTS_DIRTY)) osd_mark_dirty_area(x0, y0, x1, y1);

  BlockArgs<Pixel> b{};
  // The product is formed in size_t, not 32 bits. The code must already lie within the set, for it
  // isn't reduced here.
  b.src = gfx->gfxdata + static_cast<size_t>(code) * gfx->char_modulo;
  b.src_width = gfx->width;
  b.src_height = gfx->height;
  b.src_modulo = gfx->line_modulo;
  // How far the visible part starts inside the placed block: sx = -3 clipped to x0 = 0 gives a
  // skip of 3. The source size above stays that of the whole element, which flipping needs.
  b.left_skip = x0 - sx;
  b.top_skip = y0 - sy;
  b.flipx = flipx;
  b.flipy = flipy;
  b.dst = static_cast<Pixel*>(dest->line[y0]) + x0;
  b.dst_width = x1 - x0 + 1;
  b.dst_height = y1 - y0 + 1;
  b.dst_modulo = row_pitch<Pixel>(dest);
  b.trans = transparent_value;
  // The raw modes use this as it stands; the switch from remap to raw below replaces it with a pen
  // offset.
  b.color = color;
  if (pri_bitmap) {
    // Starts at the same x0, y0 as dst, so the two pointers describe the same pixel and can
    // advance together. Its pitch is measured separately, in bytes, because the priority bitmap
    // may be laid out differently.
    b.pri = static_cast<uint8_t*>(pri_bitmap->line[y0]) + x0;
    b.pri_modulo = row_pitch<uint8_t>(pri_bitmap);
    b.pri_mask = pri_mask;
  }

  // A raw mode reads no colour table (and its colour is a base pen, which
  // may lie far beyond the set's pens).
  int mode = pen_mode;
  // When the set has no colour table paldata isn't set, a case the transparent-colour check below
  // tests for.
  if (!pen_mode_is_raw(mode) && gfx->colortable) {
    b.paldata = gfx->colortable + static_cast<size_t>(color) * gfx->granularity;
    // A palettised game without a colour table draws with pen n = n: the
    // raw members give the same pixels by an addition instead of a lookup.
    const uint32_t* table = Machine->remapped_colortable;
    // The row must start inside the machine's remapped table for its offset to be a pen number;
    // max makes a negative colour count an empty range. Each of these four modes has its raw twin
    // at the next number, so 2 becomes 3 and 7 becomes 8. The checks below then see the changed
    // mode.
    if (md && md->color_table_len == 0 && !(md->video_attributes & VIDEO_RGB_DIRECT) && table &&
        b.paldata >= table && b.paldata < table + std::max(md->total_colors, 0) &&
        (mode == 0 || mode == 2 || mode == 4 || mode == 7)) {
      b.color = static_cast<uint32_t>(b.paldata - table);
      mode += 1;
    }
  }

  // The unsigned cast lets one comparison catch both ends: -1 becomes a very large number and is
  // refused like 13. Mode 9 is named separately because it lies inside the range but has no
  // members.
  if (static_cast<unsigned>(mode) > PEN_MODE_ALPHA || mode == PEN_MODE_BLEND) {
    ui_show_message(pri_bitmap ? "pdrawgfx pen mode not supported" : "drawgfx pen mode not supported");
    return;
  }
  // Depth 8 has no alpha members, so these modes draw nothing, and unlike the modes above they
  // show no message.
  if (depth == 8 && (mode == PEN_MODE_ALPHA_ONE_PEN || mode == PEN_MODE_ALPHA)) return;
  const bool packed = gfx->flags & GFX_PACKED;
  if (packed && !mode_reads_packed(mode)) {
    // These modes would read a packed set one byte per pixel, past its data.
    if (!drawgfx_packed_refusal_logged) {
      // Set before logging and only tested here, so later refusals return quietly. The message
      // gives pen_mode, the mode the caller asked for, rather than the possibly switched one.
      drawgfx_packed_refusal_logged = 1;
      log_printf("drawgfx: pen mode %d does not draw packed elements; nothing drawn\n", pen_mode);
    }
    return;
  }
  if (mode == PEN_MODE_TRANSPARENT_COLOR) {
    // The key is the driver colour-table entry of each pen: a machine
    // without a driver colour table has none, and draws nothing here.
    const uint32_t* table = Machine->remapped_colortable;
    // The whole row of granularity entries must fit in the colour table, not just its start:
    // offset 48 with granularity 16 passes for a table of 64 entries and is refused for one of 60.
    if (!Machine->game_colortable || !table || !b.paldata || !md || b.paldata < table ||
        b.paldata - table + gfx->granularity > md->color_table_len)
      return;
    // The two tables run in parallel, so the row's offset in the remapped one finds the same row
    // in the driver's.
    b.colortable = Machine->game_colortable + (b.paldata - table);
  } else if (mode == PEN_MODE_ALPHA_ONE_PEN) {
    // 0x0503 splits into transparent pen 3 and alpha pen 5. Splitting comes before the fallback
    // below, so mode 2 compares against the low byte alone.
    b.trans = transparent_value & 0xff;
    b.alpha_pen = (transparent_value >> 8) & 0xff;
    // An alpha pen beyond the set's pens is in none of its pixels and has no
    // colour to read: the element draws as with its transparent pen alone.
    if (b.alpha_pen >= static_cast<uint32_t>(std::max(gfx->granularity, 0))) mode = PEN_MODE_TRANSPARENT_PEN;
  }
  // Bit 1 stands for priority and bit 0 for transposed storage, matching the order of the four
  // entries in a table row.
  const int kind = (pri_bitmap ? 2 : 0) + ((gfx->flags & GFX_SWAPXY) ? 1 : 0);
  // The refusals above leave only combinations with a member, so the pointer is never null. A mode
  // added to the enum or removed from a table must be matched by those checks.
  members[mode][packed ? 1 : 0][kind](b);
}

}  // namespace

// Pixel type, depth and table must belong together; this wrapper and the next are where they are
// paired.
void drawgfx_d8(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                const ClipRect* clip, int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap,
                uint32_t pri_mask) {
  drawgfx_core<uint8_t>(8, members_d8, dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode,
                        transparent_value, pri_bitmap, pri_mask);
}

// As at depth 8, but here the alpha modes get through to their members.
void drawgfx_d32(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap,
                 uint32_t pri_mask) {
  drawgfx_core<uint32_t>(32, members_d32, dest, gfx, code, color, flipx, flipy, sx, sy, clip, pen_mode,
                         transparent_value, pri_bitmap, pri_mask);
}
