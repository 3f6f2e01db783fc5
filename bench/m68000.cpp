// 68000 throughput, run in frame-sized slices.
//   m68000: a mixed loop of moves, arithmetic, shifts, bit tests, branches, a
//     subroutine call and indexed byte loads, every data access in RAM
//     through the memory system's 24-bit accessors
//   m68000-mixed: the same loop with its program and tables in ROM, a write
//     to a handler-mapped port every 512 passes and an interrupt every frame
//     whose routine writes the port too
// Each prints NAME_mhz (emulated cycles per second, in MHz) and NAME as a
// multiple of the Neo-Geo's 12 MHz main CPU.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench.h"
#include "common.h"
#include "cpu/m68000/m68000.h"
#include "cpuintrf.h"
#include "driver.h"
#include "m68000_program.h"
#include "memory.h"
#include "state.h"

namespace {

constexpr uint32_t kRamSize = 0x100000;
constexpr uint32_t kRomSize = 0x110000;  // ROM up to 0x100000, then the RAM

const MemoryReadRange ram_readmap[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, kRamSize - 1, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange ram_writemap[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, kRamSize - 1, MWA_RAM},
    MEMORY_END,
};

uint16_t port_value;
int port_writes;
void port_w(uint32_t, uint16_t data, uint32_t) {
  port_value = data;
  port_writes++;
}

const MemoryReadRange rom_readmap[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MRA_ROM},
    {0x100000, 0x10ffff, MRA_RAM},
    MEMORY_END,
};
const MemoryWriteRange rom_writemap[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MWA_ROM},
    {0x100000, 0x10ffff, MWA_RAM},
    {0x300000, 0x300003, port_w},
    MEMORY_END,
};

struct Workload {
  const char* name;
  bool rom;  // program in ROM with the port and the frame interrupt
};

int run(const Workload& w) {
  const uint32_t size = w.rom ? kRomSize : kRamSize;
  std::vector<uint8_t> mem(size, 0);
  auto put = [&](uint32_t a, uint16_t v) { std::memcpy(&mem[a], &v, 2); };  // host words
  const uint32_t sp = w.rom ? 0x110000 : 0x100000;
  zolt_bench::put_m68000_image(put, w.rom, sp);

  static MachineDefinition def;
  static MachineState state;
  def = MachineDefinition{};
  state = MachineState{};
  def.cpu[0].cpu_type = CPU_M68000;
  def.cpu[0].clock = 12000000;
  state.machine = &def;
  state.regions[0] = MemoryRegion{mem.data(), size, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE};
  Machine = &state;
  def.cpu[0].memory_read = w.rom ? rom_readmap : ram_readmap;
  def.cpu[0].memory_write = w.rom ? rom_writemap : ram_writemap;
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_M68000) != 0 || !memory_init()) {
    std::printf("%s: machine failed to start\n", w.name);
    return 1;
  }
  cpuintrf_push_context(0);
  m68000_reset(nullptr);
  activecpu_set_op_base(m68000_context.pc);

  constexpr int kSlice = 200000;  // one Neo-Geo frame at 12 MHz
  auto frames = [&](int64_t cycles) {
    int64_t done = 0;
    while (done < cycles) {
      done += m68000_execute(kSlice);
      if (w.rom) m68000_set_irq_line(1, ASSERT_LINE);
    }
    return done;
  };
  zolt_bench::cpu_figure(w.name, kSlice, 12.0, frames);
  // The loop never leaves its path: the interrupt routine has counted frames
  // in D4 and the port has seen its writes.
  if (w.rom && (m68000_context.dar[4] == 0 || port_writes == 0)) {
    std::printf("%s: the program went astray\n", w.name);
    return 1;
  }
  cpuintrf_pop_context();
  memory_teardown();
  Machine->regions[0] = MemoryRegion{};
  state_save_clear_all();
  return 0;
}

}  // namespace

int main() {
  if (run({"m68000", false}) != 0) return 1;
  return run({"m68000-mixed", true});
}
