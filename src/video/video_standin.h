// The graphics core's service that the machine lifecycle calls and that is
// not built yet: the artwork. Stand-ins with the calls'
// contracts; the real ones replace these files.
#pragma once

struct Bitmap;

// Artwork: a backdrop or an overlay composed over the game's picture.
// Nothing is ever loaded by the stand-in.
int artwork_in_use();
Bitmap* artwork_output_bitmap();
void artwork_compose(Bitmap* output, Bitmap* screen, int full_refresh);
void artwork_free_all();
// A backdrop picture at screen size whose pens start at first_pen.
void artwork_load_backdrop(const char* filename, int first_pen);
