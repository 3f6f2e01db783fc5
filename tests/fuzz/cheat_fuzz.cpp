// libFuzzer target for the cheat file reader and the per-frame step: the
// input is the cheat file of the game "nam1975" on a 68000 and a Z80 over
// RAM (regions of exactly their size, so that the address sanitizer sees any
// byte written beside them). Every cheat loaded is switched on and ten
// frames run; each cheat must hold 1 to 80 sub-cheats of the game's CPUs
// (types 100 and 101 excepted), at addresses within the CPU's mask.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cpuintrf.h"
#include "log.h"
#include "support/cheat_rig.h"
#include "ui/cheat.h"

namespace {
zolt_test::CheatRig* rig;
void quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  rig = new zolt_test::CheatRig;
  std::atexit([] { delete rig; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen((rig->dir / "cheat.dat").c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  cheat_init();
  if (cheat_count < 0 || cheat_count > CHEAT_MAX) std::abort();
  for (int i = 0; i < cheat_count; i++) {
    const CheatEntry& c = cheat_table[i];
    if (c.last_sub < 0 || c.last_sub >= SUBCHEAT_MAX || !c.subcheat) std::abort();
    for (int k = 0; k <= c.last_sub; k++) {
      const SubCheat& s = c.subcheat[k];
      if (s.cpu < 0) std::abort();
      if (s.cpu < 2) {
        if (s.address & ~cpunum_address_mask(s.cpu)) std::abort();
      } else if (s.type != 100 && s.type != 101) {
        std::abort();
      }
    }
    cheat_activate(i);
  }
  for (int frame = 0; frame < 10; frame++) cheat_frame_update(nullptr);
  cheat_exit();
  if (cheat_count != 0) std::abort();
  return 0;
}
