// Stand-ins for the platform's sound start until the sound layer exists:
// nothing to start, nothing fails, so headless runs and tests go through.
#include "osdepend.h"

int osd_audio_library_init() { return 0; }
int osd_audio_open() { return 0; }
void osd_audio_close() {}
