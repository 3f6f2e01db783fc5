// Stand-ins for the artwork:
// nothing to manage yet, so each call has nothing to do.
#include "video/video_standin.h"

int artwork_in_use() { return 0; }
Bitmap* artwork_output_bitmap() { return nullptr; }
void artwork_compose(Bitmap*, Bitmap*, int) {}
void artwork_free_all() {}
void artwork_load_backdrop(const char*, int) {}
