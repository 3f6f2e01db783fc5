// The graphics core's services that the machine lifecycle calls and that are
// not built yet: the palette, the tilemaps, the artwork and the choice of
// pixel functions. Stand-ins with the calls' contracts; the real ones
// replace these files.
#pragma once

struct Bitmap;
struct Tilemap;

// Palette: pens (one per colour; pen i = i on a palettised screen), the
// driver's colour table and its remapped form. 0 on success.
int palette_create();
int palette_init_colors();
void palette_destroy();

// Tilemaps: the start's result is not used by the core.
int tm_init();
void tm_close();
// none = every tilemap; bit 0 flip X, bit 1 flip Y.
void tm_set_flip(Tilemap* tilemap, int attributes);

// Artwork: a backdrop or an overlay composed over the game's picture.
// Nothing is ever loaded by the stand-in.
int artwork_in_use();
Bitmap* artwork_output_bitmap();
void artwork_compose(Bitmap* output, Bitmap* screen, int full_refresh);
void artwork_free_all();

// Picks the pixel functions for Machine->orientation and color_depth.
void select_pixel_functions();
