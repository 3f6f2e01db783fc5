// Stand-ins for the platform's input start until the input layer exists:
// nothing to start, nothing fails, so headless runs and tests go through.
#include "osdepend.h"

int osd_input_open() { return 0; }
void osd_input_close() {}
