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
#include <ctime>
#include <vector>

#include "bench.h"
#include "common.h"
#include "cpu/m68000/m68000.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"

namespace {

// The RAM loop, at 0x400 (reset vectors at 0):
//   start: lea $10000,a2; lea $20000,a4; moveq #0,d2; moveq #0,d5; moveq #0,d6
//   outer: lea $8000,a0; lea $18000,a1; move.w #511,d0
//   loop:  move.l (a0)+,d1; add.l d1,d2; move.w d2,(a1)+; moveq #5,d3
//          lsl.l #2,d3; eor.w d3,d2; btst #0,d0; beq.s 1f; addq.l #1,d5
//   1:     addq.b #3,d6; move.b 0(a4,d6.w),d7; cmp.b d7,d6; bls.s 2f
//          sub.w d7,d2
//   2:     bsr.s sub; dbf d0,loop; bra.s outer
//   sub:   add.w d2,d5; swap d5; rts
const uint16_t ram_program[] = {
    0x45f9, 0x0001, 0x0000, 0x49f9, 0x0002, 0x0000, 0x7400, 0x7a00, 0x7c00,  //
    0x41f9, 0x0000, 0x8000, 0x43f9, 0x0001, 0x8000, 0x303c, 0x01ff,          //
    0x2218, 0xd481, 0x32c2, 0x7605, 0xe58b, 0xb742, 0x0800, 0x0000, 0x6702, 0x5285,
    0x5606, 0x1e34, 0x6000, 0xbc07, 0x6302, 0x9447,  //
    0x6106, 0x51c8, 0xffdc, 0x60c8,                  //
    0xda42, 0x4845, 0x4e75,
};

// The ROM loop, at 0x400, RAM at 0x100000, the port at 0x300000:
//   start: move.w #$2000,sr; lea $20000,a4; moveq #0,d2; moveq #0,d5; moveq #0,d6
//   outer: lea $8000,a0; lea $108000,a1; move.w #511,d0
//   loop:  (as above)
//   2:     bsr.s sub; dbf d0,loop; move.w d2,$300000; bra.s outer
//   sub:   add.w d2,d5; swap d5; rts
// and the level-1 routine at 0x500: move.w d4,$300002; addq.w #1,d4; rte
const uint16_t rom_program[] = {
    0x46fc, 0x2000, 0x49f9, 0x0002, 0x0000, 0x7400, 0x7a00, 0x7c00,  //
    0x41f9, 0x0000, 0x8000, 0x43f9, 0x0010, 0x8000, 0x303c, 0x01ff,  //
    0x2218, 0xd481, 0x32c2, 0x7605, 0xe58b, 0xb742, 0x0800, 0x0000, 0x6702, 0x5285,
    0x5606, 0x1e34, 0x6000, 0xbc07, 0x6302, 0x9447,  //
    0x610c, 0x51c8, 0xffdc, 0x33c2, 0x0030, 0x0000, 0x60c2,  //
    0xda42, 0x4845, 0x4e75,
};
const uint16_t irq_routine[] = {0x33c4, 0x0030, 0x0002, 0x5244, 0x4e73};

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
  put(0, uint16_t(sp >> 16));
  put(2, uint16_t(sp));
  put(4, 0x0000);
  put(6, 0x0400);
  put(0x64, 0x0000);  // level-1 autovector
  put(0x66, 0x0500);
  const uint16_t* program = w.rom ? rom_program : ram_program;
  const size_t words = w.rom ? sizeof rom_program / 2 : sizeof ram_program / 2;
  for (size_t i = 0; i < words; ++i) put(0x400 + 2 * uint32_t(i), program[i]);
  for (size_t i = 0; i < sizeof irq_routine / 2; ++i) put(0x500 + 2 * uint32_t(i), irq_routine[i]);
  for (uint32_t a = 0x8000; a < 0x10000; a += 2) put(a, uint16_t(a * 2654435761u >> 16));
  for (uint32_t a = 0x20000; a < 0x20200; a += 2) put(a, uint16_t(((a & 0xff) << 8) | ((a + 1) & 0xff)));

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
  if (zolt_bench::counting()) {
    int64_t done = 0;
    frames(2 * kSlice);  // warm-up
    zolt_bench::measured([&] { done = frames(10 * kSlice); });
    zolt_bench::count(w.name, double(done), "cycle");
  } else {
    constexpr int64_t kCycles = 1200000000;
    // Best of five runs, timed by the process's CPU time so that other load
    // on the machine does not count against the core.
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
      std::clock_t t0 = std::clock();
      int64_t done = frames(kCycles);
      double s = double(std::clock() - t0) / CLOCKS_PER_SEC;
      if (s > 0 && double(kCycles) / done * s < best) best = s * double(kCycles) / done;
    }
    double mhz = double(kCycles) / best / 1e6;
    std::printf("%s_mhz: %.1f MHz\n", w.name, mhz);
    std::printf("%s: %.1f x-realtime\n", w.name, mhz / 12.0);
  }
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
