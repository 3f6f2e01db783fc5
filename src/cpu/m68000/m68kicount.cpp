#include "cpuintrf.h"

// Shared by the 68000 core and the 68020-class core: cycles left in the slice.
int m68x_icount = 0;
