#include "cpuintrf.h"

// Placeholder entry until the core lands.
const CpuInterface z80_cpu_interface = {1};
