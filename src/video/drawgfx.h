// The drawing calls for elements of gfx sets and whole bitmaps, the pen
// modes, and the tables the drawing cores read.
#pragma once

#include <cstdint>

#include "common.h"

struct GfxSet;

enum PenMode : int {
  PEN_MODE_OPAQUE = 0,
  PEN_MODE_OPAQUE_RAW = 1,
  PEN_MODE_TRANSPARENT_PEN = 2,
  PEN_MODE_TRANSPARENT_PEN_RAW = 3,
  PEN_MODE_TRANSPARENT_MASK = 4,
  PEN_MODE_TRANSPARENT_MASK_RAW = 5,
  PEN_MODE_TRANSPARENT_COLOR = 6,
  PEN_MODE_PEN_TABLE = 7,
  PEN_MODE_PEN_TABLE_RAW = 8,
  PEN_MODE_BLEND = 9,
  PEN_MODE_BLEND_RAW = 10,
  PEN_MODE_ALPHA_ONE_PEN = 11,
  PEN_MODE_ALPHA = 12,
  PEN_MODE_COUNT = 13,
};

// Entries of pen_draw_mode_table.
enum : uint8_t { DRAWMODE_NONE = 0, DRAWMODE_SOURCE = 1, DRAWMODE_SHADOW = 2 };

inline bool pen_mode_is_raw(int mode) {
  return mode == PEN_MODE_OPAQUE_RAW || mode == PEN_MODE_TRANSPARENT_PEN_RAW || mode == PEN_MODE_TRANSPARENT_MASK_RAW ||
         mode == PEN_MODE_PEN_TABLE_RAW || mode == PEN_MODE_BLEND_RAW;
}

// Row a, entry v = (v * a) >> 8. The two row pointers pick the rows that the
// alpha modes apply to the source and the destination.
extern uint8_t alpha_tables[257][256];
extern uint8_t* alpha_source_row;
extern uint8_t* alpha_dest_row;
extern int alpha_enabled;  // 1 on a 15- or 32-bit screen
void alpha_tables_init();

extern uint8_t pen_draw_mode_table[256];  // DRAWMODE_* per pen
extern uint16_t* palette_shadow_lookup;   // per palette pen; none on a direct-colour screen
inline constexpr uint32_t PALETTE_SHADOW_ENTRIES = 65536;  // entries of palette_shadow_lookup
extern Bitmap* priority_layer;            // 8-bit, the screen's size
extern int priority_write_value;          // 31 (0x80 while a shadow is marked)
// 0: a shadow pixel drawn with priority sets the shadow mark of its priority
// byte; non-zero: it clears it. Cleared when the video opens.
extern int shadow_mark_disabled;

// Public drawing calls, in game coordinates.
void drawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
             const ClipRect* clip, int pen_mode, uint32_t transparent_value);
void pdrawgfx(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
              const ClipRect* clip, int pen_mode, uint32_t transparent_value, uint32_t priority_mask);
// As pdrawgfx with the mask passed as given.
void pdrawgfx_plain_mask(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                         int sy, const ClipRect* clip, int pen_mode, uint32_t transparent_value,
                         uint32_t priority_mask);
// Zoomed elements: scales in 16.16 (0x10000 = 1.0).
void drawgfxzoom(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int pen_mode, uint32_t transparent_value, int scalex, int scaley);
void pdrawgfxzoom(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx,
                  int sy, const ClipRect* clip, int pen_mode, uint32_t transparent_value, int scalex, int scaley,
                  uint32_t priority_mask);
void copybitmap(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                int pen_mode, uint32_t transparent_value);
// A copy that wraps around: `rows` row-band scroll values (horizontal) and
// `cols` column-band scroll values (vertical), in game coordinates.
void copybitmap_scroll(Bitmap* dest, Bitmap* source, int rows, const int* rowscroll, int cols, const int* colscroll,
                       const ClipRect* clip, int pen_mode, uint32_t transparent_value);
// Fills the clip (or the whole bitmap) with a pen.
void bitmap_fill(Bitmap* dest, uint32_t pen, const ClipRect* clip);
void copybitmap_transformed(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                            int pen_mode, uint32_t transparent_value);
void copyrozbitmap(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy, int incyx,
                   int incyy, int wraparound, const ClipRect* clip, int pen_mode, uint32_t transparent_pen,
                   uint32_t priority);

// Set by the first draw of a packed set in a mode that reads one pen per
// byte, which the cores of depth 8 and 32 refuse (and log once a run);
// cleared when the video opens.
extern int drawgfx_packed_refusal_logged;

// Depth-8 and depth-32 element cores, in bitmap coordinates.
void drawgfx_d8(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                const ClipRect* clip, int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap,
                uint32_t pri_mask);
void drawgfx_d32(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap,
                 uint32_t pri_mask);

void copybitmap_d8(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                   int pen_mode, uint32_t transparent_value);
void copybitmap_d32(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                    int pen_mode, uint32_t transparent_value);
void copyrozbitmap_d8(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy,
                      int incyx, int incyy, int wraparound, const ClipRect* clip, int pen_mode,
                      uint32_t transparent_value, uint32_t priority);
void copyrozbitmap_d32(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy,
                       int incyx, int incyy, int wraparound, const ClipRect* clip, int pen_mode,
                       uint32_t transparent_value, uint32_t priority);

// Depth-16 cores, in bitmap coordinates (orientation already applied,
// except by copyrozbitmap_d16, which applies it itself).
void drawgfx_d16(Bitmap* dest, const GfxSet* gfx, uint32_t code, uint32_t color, int flipx, int flipy, int sx, int sy,
                 const ClipRect* clip, int pen_mode, uint32_t transparent_value, Bitmap* pri_bitmap,
                 uint32_t pri_mask);
void copybitmap_d16(Bitmap* dest, Bitmap* source, int flipx, int flipy, int sx, int sy, const ClipRect* clip,
                    int pen_mode, uint32_t transparent_value);
void copyrozbitmap_d16(Bitmap* dest, Bitmap* source, uint32_t startx, uint32_t starty, int incxx, int incxy,
                       int incyx, int incyy, int wraparound, const ClipRect* clip, int pen_mode,
                       uint32_t transparent_value, uint32_t priority);

// One line of `length` pixels at (x, y) in game coordinates, on a destination
// of depth 8, 15/16 or 32. `pens` (or none) maps each value; a transparent
// value of -1 draws every pixel. Pixels that fall outside the bitmap are left out.
void scanline_draw_16(Bitmap* dest, int x, int y, int length, const uint16_t* src, const uint32_t* pens,
                      int transparent);
// The same with the line's own orientation XORed with the machine's, writing
// `priority` into priority_layer wherever a pixel is written.
void scanline_draw_priority_16(Bitmap* dest, int x, int y, int length, const uint16_t* src, const uint32_t* pens,
                               int transparent, int line_orientation, int priority);
void scanline_extract_16(Bitmap* dest, int x, int y, int length, uint16_t* line);

// The same for lines of 8-bit and of 32-bit values (on a destination of any
// depth); the extract forms give each pixel's low byte, or the whole pixel.
void scanline_draw_8(Bitmap* dest, int x, int y, int length, const uint8_t* src, const uint32_t* pens,
                     int transparent);
void scanline_draw_priority_8(Bitmap* dest, int x, int y, int length, const uint8_t* src, const uint32_t* pens,
                              int transparent, int line_orientation, int priority);
void scanline_extract_8(Bitmap* dest, int x, int y, int length, uint8_t* line);
void scanline_draw_32(Bitmap* dest, int x, int y, int length, const uint32_t* src, const uint32_t* pens,
                      int transparent);
void scanline_draw_priority_32(Bitmap* dest, int x, int y, int length, const uint32_t* src, const uint32_t* pens,
                               int transparent, int line_orientation, int priority);
void scanline_extract_32(Bitmap* dest, int x, int y, int length, uint32_t* line);
