#include "cpuintrf.h"

// Placeholder entry until the core lands.
const CpuInterface m68020_cpu_interface = {3};
