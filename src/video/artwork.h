// Artwork: pictures from PNG files laid under the game's picture (a
// backdrop, to which the lit pixels are added) or over it (an overlay, a
// coloured film over the monitor), stretched to the screen bitmap's size.
#pragma once

#include <cstdint>

struct Bitmap;
struct PngInfo;

struct Artwork {
  Bitmap* base;    // the picture with no game pixel lit (pens on depth 16)
  Bitmap* bright;  // an overlay's colour at full brightness
  Bitmap* alpha;   // 8-bit alpha 0-255
  Bitmap* image;   // the scaled picture: 15-bit RGB, or 0xRRGGBB at 32 bits
  uint32_t first_pen;  // first of the 32768 colours used at depth 16
  // Per pixel: bits 24-31 the largest gun m, 16-23 m * (alpha / 8) / 31,
  // 0-15 the 15-bit colour (overlay only).
  uint32_t* blend_table;
};

// One shape of an overlay table: a rectangle (y2 >= 0) from (x, y) to
// (x2, y2), or a disc of radius x2 around (x, y) (y2 = -1 mixed in, -2 put
// over); alpha 0xFFFF stands for 24. A negative x ends the table.
struct ArtworkPiece {
  int x, x2, y, y2;
  int r, g, b;
  int alpha;
};
enum : int { ARTWORK_CIRCLE = -1, ARTWORK_CIRCLE_OPAQUE = -2, ARTWORK_ALPHA_DEFAULT = 0xFFFF };

extern Artwork* artwork_backdrop;
extern Artwork* artwork_overlay;

void artwork_load_backdrop(const char* name, int first_pen);
void artwork_load_overlay(const char* name, int first_pen);
void artwork_open(Artwork** out, const char* name, uint32_t first_pen);
void artwork_open_sized(Artwork** out, const char* name, uint32_t first_pen, int width, int height);
void artwork_load_file(const char* name, uint32_t first_pen, int width, int height, Artwork** out);
// 1 with the picture (and its alpha, none without one), 0 refused.
int artwork_load_png(const char* name, Bitmap** image, Bitmap** alpha, PngInfo* info);
void artwork_create(int width, int height, Artwork** out);
void artwork_release(Artwork** out);

int artwork_in_use();
Bitmap* artwork_output_bitmap();
void artwork_compose(Bitmap* output, Bitmap* game);
void artwork_free_all();
void artwork_build_overlay_table(Artwork* a);
void artwork_draw_backdrop(Bitmap* output, Bitmap* game);
void artwork_draw_overlay(Bitmap* output, Bitmap* game);

void artwork_overlay_from_table(const ArtworkPiece* pieces, uint32_t first_pen);
void artwork_merge_overlay_piece(Artwork* a, Bitmap* colour, Bitmap* alpha, int x, int y);
// A 2r x 2r bitmap of the background with a filled disc of the colour.
Bitmap* artwork_make_circle(int radius, uint32_t colour, uint32_t background);
// The picture's width and height and its "Screen" location; 1 found, else 0.
int artwork_read_screen_location(const char* name, PngInfo* location);
void artwork_scale_overlay_rect(ArtworkPiece* pieces, int width, int height);
