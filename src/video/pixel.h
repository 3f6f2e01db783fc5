// Pixel access in game coordinates: the current functions hide the screen's
// orientation, the bitmap's depth and dirty marking from their callers.
#pragma once

#include <cstdint>

struct Bitmap;
struct ClipRect;

using PutPixelFn = void (*)(Bitmap* bitmap, int x, int y, uint32_t pen);
using GetPixelFn = uint32_t (*)(Bitmap* bitmap, int x, int y);
using FillBoxFn = void (*)(Bitmap* bitmap, int x, int y, int width, int height, uint32_t pen);
using MarkRectDirtyFn = void (*)(int x1, int y1, int x2, int y2);  // inclusive

// The members for each orientation (index 0-7: flip X 1, flip Y 2, swap 4):
// put_pixel for depth 8, 8 dirty, 16, 16 dirty, 32, 32 dirty; get_pixel for
// depth 8, 16, 32; fill_box like put_pixel; mark_rect_dirty. Depth 16 stands
// for 15 and 16. No member checks bounds.
extern const PutPixelFn put_pixel_table[6][8];
extern const GetPixelFn get_pixel_table[3][8];
extern const FillBoxFn fill_box_table[6][8];
extern const MarkRectDirtyFn mark_rect_dirty_table[8];

extern PutPixelFn put_pixel;
extern GetPixelFn get_pixel;
extern FillBoxFn fill_box;
extern MarkRectDirtyFn mark_rect_dirty;

// Points the current functions at the members for Machine->orientation and
// Machine->color_depth, the dirty ones when the machine marks dirty areas.
void select_pixel_functions();

void put_pixel_two_bitmaps(Bitmap* bitmap1, Bitmap* bitmap2, int x, int y, uint32_t pen);
// A plus-shaped marker of arm length 5 around (x, y), in the UI font's
// colour 1, each point only inside the clip; (x, y) itself is left alone.
void draw_crosshair(Bitmap* bitmap, int x, int y, const ClipRect* clip);
