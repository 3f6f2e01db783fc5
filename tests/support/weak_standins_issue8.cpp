// Weak stand-ins for the ROM loader and the input ports while they are not
// in the tree. Each block drops out once the real source file exists, and is
// weak besides, so a real definition always wins.
#include <cstdlib>

#include "driver.h"
#include "fileio.h"
#include "support/test_driver.h"

#define ZOLT_WEAK __attribute__((weak))

#if !__has_include("romload.cpp")
ZOLT_WEAK int readroms() { return zolt_test::testdrv_standin_readroms(); }
#endif

#if !__has_include("inptport.cpp")
struct InputPort;
struct InputPortTiny;
ZOLT_WEAK InputPort* ports_expand(const InputPortTiny*) { return nullptr; }
ZOLT_WEAK void ports_free(InputPort* ports) { std::free(ports); }
// The game's settings file: found or not; saved as its magic alone.
ZOLT_WEAK int input_port_load_settings() {
  FakeFileHandle* f = osd_fopen(Machine->game->name, nullptr, FILETYPE_CONFIG, 0);
  if (!f) return 0;
  osd_fclose(f);
  return 1;
}
ZOLT_WEAK void input_port_save_settings() {
  FakeFileHandle* f = osd_fopen(Machine->game->name, nullptr, FILETYPE_CONFIG, 1);
  if (!f) return;
  static const char magic[8] = {'Z', 'O', 'L', 'T', 'C', 'F', 'G', 8};
  osd_fwrite(f, magic, sizeof magic);
  osd_fclose(f);
}
#endif
