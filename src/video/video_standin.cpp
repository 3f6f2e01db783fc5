// Stand-ins for the tilemaps and the artwork:
// nothing to manage yet, so each call has nothing to do.
#include "video/video_standin.h"

int tm_init() { return 0; }
void tm_close() {}
void tm_set_flip(Tilemap*, int) {}

int artwork_in_use() { return 0; }
Bitmap* artwork_output_bitmap() { return nullptr; }
void artwork_compose(Bitmap*, Bitmap*, int) {}
void artwork_free_all() {}
void artwork_load_backdrop(const char*, int) {}
