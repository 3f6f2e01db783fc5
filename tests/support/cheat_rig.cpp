/*
 * Sets up a two-CPU machine over two byte vectors, so that a test can reach the emulated RAM
 * directly. The constructor puts the machine and its regions in place, then starts the CPU
 * interface and memory, and the destructor takes them down in reverse. Meanwhile the global cheat
 * directory and file name are replaced, so rigs that overlap must be destroyed in reverse order of
 * creation.
 */
#include "support/cheat_rig.h"

#include <cstdio>
#include <cstdlib>

#include "cpuintrf.h"
#include "fileio.h"
#include "memory.h"
#include "options.h"
#include "state.h"

namespace zolt_test {

namespace {

const MemoryReadRange m68k_read[] = {MEMORY_READ_START(MEMPORT_WIDTH_16), {0x000000, 0x00ffff, MRA_RAM}, MEMORY_END};
const MemoryWriteRange m68k_write[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_16), {0x000000, 0x00ffff, MWA_RAM},
                                       MEMORY_END};
uint8_t* z80_block_base;
const MemoryReadRange z80_read[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0xffff, MRA_RAM}, MEMORY_END};
const MemoryWriteRange z80_write[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_8),
                                      {0x0000, 0xefff, MWA_RAM},
                                      {0xf000, 0xffff, MWA_RAM, &z80_block_base},
                                      MEMORY_END};

}  // namespace

CheatRig::CheatRig(const char* cheatfile)
    : m68k_ram_(RAM_SIZE), z80_ram_(RAM_SIZE), saved_cheatdir_(cheatdir), saved_cheatfile_(::cheatfile) {
  machine_.cpu[0] = {CPU_M68000, 12000000, m68k_read, m68k_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine_.cpu[1] = {CPU_Z80 | CPU_AUDIO_CPU, 4000000, z80_read, z80_write, nullptr, nullptr, nullptr, 0, nullptr,
                     0, 0};
  machine_.fps = 60;
  in_place_ = new MachineInPlace(&machine_, "tests/ui/cheat_test.cpp", "nam1975");
  // The regions hold raw pointers into the vectors, which therefore must not be resized while the
  // rig lives.
  in_place_->region(0, {m68k_ram_.data(), RAM_SIZE, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});
  in_place_->region(1, {z80_ram_.data(), RAM_SIZE, REGION_CPU2, 0});
  state_save_clear_all();
  // memory_init reports success with 1, the other calls with 0. The || chain stops at the first
  // failure.
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_M68000) != 0 || cpuintrf_init_cpu(1, CPU_Z80) != 0 ||
      memory_init() != 1)
    std::abort();
  cheatdir = dir.path().c_str();
  // The parameter hides the global of the same name, hence the :: below. The member string keeps
  // the text alive for the global pointer.
  cheatfile_ = cheatfile ? cheatfile : "cheat.dat";
  ::cheatfile = cheatfile_.c_str();
}

CheatRig::~CheatRig() {
  memory_teardown();
  cpuintrf_exit_cpu(1);
  cpuintrf_exit_cpu(0);
  delete in_place_;
  state_save_clear_all();
  cheatdir = saved_cheatdir_;
  ::cheatfile = saved_cheatfile_;
}

void CheatRig::write_file(const std::string& name, const std::string& text) { dir.file(name, text); }

std::string CheatRig::read_file(const std::string& name) const {
  std::string out;
  if (FILE* f = std::fopen((dir / name).c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

}  // namespace zolt_test
