// Default definitions of the scheduler's outside calls, for the parts of the
// system that are not built yet. They are weak: a real definition elsewhere
// replaces them without any change here.
//
// Note for whoever lands a real one: a weak definition in an archive member
// is enough to satisfy the linker, so a real definition in another member
// is only linked when something else pulls that member in. Delete the
// matching stand-in below when the real function lands.
#include "cpuexec_hooks.h"

#define ZOLT_WEAK __attribute__((weak))

ZOLT_WEAK int frame_update() { return 0; }
ZOLT_WEAK void sound_system_reset() {}
ZOLT_WEAK void hiscore_read_description(const char*) {}
ZOLT_WEAK void hiscore_arm() {}
ZOLT_WEAK void hiscore_check() {}
ZOLT_WEAK void hiscore_save() {}
