// The graphics core's services that the machine lifecycle calls and that are
// not built yet: the tilemaps and the artwork. Stand-ins with the calls'
// contracts; the real ones replace these files.
#pragma once

struct Bitmap;
struct Tilemap;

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
// A backdrop picture at screen size whose pens start at first_pen.
void artwork_load_backdrop(const char* filename, int first_pen);
