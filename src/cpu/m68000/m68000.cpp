#include "cpuintrf.h"

// Placeholder entry until the core lands.
const CpuInterface m68000_cpu_interface = {2};
