// Default definitions of what the machine set-up calls in the ROM loader and
// the input ports while those are not in the tree. Each block drops out by
// itself once the real header exists, and is weak besides; nothing else
// lives in this file, so it is linked only while something still needs it.
#include <cstdlib>

#include "log.h"

#define ZOLT_WEAK __attribute__((weak))

#if !__has_include("romload.h")
// Without a loader no game has its ROMs: the set-up fails.
ZOLT_WEAK int readroms() {
  log_printf("no ROM loader in this build\n");
  return 1;
}
#endif

#if !__has_include("inptport.h")
struct InputPort;
struct InputPortTiny;
ZOLT_WEAK InputPort* ports_expand(const InputPortTiny*) { return nullptr; }
ZOLT_WEAK void ports_free(InputPort* ports) { std::free(ports); }
ZOLT_WEAK int input_port_load_settings() { return 0; }
ZOLT_WEAK void input_port_save_settings() {}
#endif
