// 68020-class core throughput: the 68000 benchmark's RAM loop and data on
// the "68020" CPU type with the core's model set to 68000, every access
// through the 32-bit big-endian bus's accessors, run in frame-sized slices.
// Prints m68020_mhz (emulated cycles per second, in MHz) and m68020 as a
// multiple of the Neo-Geo's 12 MHz main CPU.
#include <cstdio>
#include <iterator>
#include <vector>

#include "bench.h"
#include "common.h"
#include "cpu/m68000/m68020.h"
#include "cpuintrf.h"
#include "driver.h"
#include "m68000_program.h"
#include "memory.h"
#include "state.h"

namespace {

constexpr uint32_t kRamSize = 0x100000;

const MemoryReadRange readmap[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_32),
    {0x000000, kRamSize - 1, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange writemap[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_32),
    {0x000000, kRamSize - 1, MWA_RAM},
    MEMORY_END,
};

int run(const char* name) {
  // A 32-bit big-endian region holds its bytes as host dwords.
  std::vector<uint8_t> mem(kRamSize, 0);
  auto put = [&](uint32_t a, uint16_t v) {
    mem[a ^ 3] = uint8_t(v >> 8);
    mem[(a + 1) ^ 3] = uint8_t(v);
  };
  zolt_bench::put_m68000_image(put, false, kRamSize);

  static MachineDefinition def;
  static MachineState state;
  def = MachineDefinition{};
  state = MachineState{};
  def.cpu[0].cpu_type = CPU_M68020;
  def.cpu[0].clock = 12000000;
  def.cpu[0].memory_read = readmap;
  def.cpu[0].memory_write = writemap;
  state.machine = &def;
  state.regions[0] = MemoryRegion{mem.data(), kRamSize, REGION_CPU1, ROMREGION_32BIT | ROMREGION_BE};
  Machine = &state;
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_M68020) != 0 || !memory_init()) {
    std::printf("%s: machine failed to start\n", name);
    return 1;
  }
  cpuintrf_push_context(0);
  m68x_set_reg(M68X_REG_CPU_TYPE, M68K_MODEL_68000);  // core register 31
  m68020_reset(nullptr);

  constexpr int kSlice = 200000;  // one Neo-Geo frame at 12 MHz
  auto frames = [&](int64_t cycles) {
    int64_t done = 0;
    while (done < cycles) done += m68020_execute(kSlice);
    return done;
  };
  zolt_bench::cpu_figure(name, kSlice, 12.0, frames);
  // The loop never leaves its path: the PC is inside the program and the
  // model is still the 68000.
  const uint32_t pc = m68020_get_reg(M68K_PC);
  const uint32_t end = zolt_bench::kM68000ProgramStart + 2 * uint32_t(std::size(zolt_bench::m68000_ram_program));
  if (pc < zolt_bench::kM68000ProgramStart || pc >= end || m68x_state.cpu_type != M68X_CPU_68000) {
    std::printf("%s: the program went astray\n", name);
    return 1;
  }
  cpuintrf_pop_context();
  cpuintrf_exit_cpu(0);
  memory_teardown();
  Machine->regions[0] = MemoryRegion{};
  state_save_clear_all();
  return 0;
}

}  // namespace

int main() { return run("m68020"); }
