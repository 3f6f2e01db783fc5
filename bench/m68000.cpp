// 68000 throughput: a mixed loop of moves, arithmetic, shifts, bit tests,
// branches, a subroutine call and indexed byte loads, with every data access
// through the memory system's 24-bit accessors, run in frame-sized slices.
//   m68000_mhz: emulated cycles per second, in MHz
//   m68000: the same as a multiple of the Neo-Geo's 12 MHz main CPU
#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common.h"
#include "cpu/m68000/m68000.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"

// The loop, at 0x400 (reset vectors at 0):
//   start: lea $10000,a2; lea $20000,a4; moveq #0,d2; moveq #0,d5; moveq #0,d6
//   outer: lea $8000,a0; lea $18000,a1; move.w #511,d0
//   loop:  move.l (a0)+,d1; add.l d1,d2; move.w d2,(a1)+; moveq #5,d3
//          lsl.l #2,d3; eor.w d3,d2; btst #0,d0; beq.s 1f; addq.l #1,d5
//   1:     addq.b #3,d6; move.b 0(a4,d6.w),d7; cmp.b d7,d6; bls.s 2f
//          sub.w d7,d2
//   2:     bsr.s sub; dbf d0,loop; bra.s outer
//   sub:   add.w d2,d5; swap d5; rts
static const uint16_t program[] = {
    0x45f9, 0x0001, 0x0000, 0x49f9, 0x0002, 0x0000, 0x7400, 0x7a00, 0x7c00,  //
    0x41f9, 0x0000, 0x8000, 0x43f9, 0x0001, 0x8000, 0x303c, 0x01ff,          //
    0x2218, 0xd481, 0x32c2, 0x7605, 0xe58b, 0xb742, 0x0800, 0x0000, 0x6702, 0x5285,
    0x5606, 0x1e34, 0x6000, 0xbc07, 0x6302, 0x9447,  //
    0x6106, 0x51c8, 0xffdc, 0x60c8,                  //
    0xda42, 0x4845, 0x4e75,
};

static constexpr uint32_t kRamSize = 0x100000;

static const MemoryReadRange readmap[] = {
    {MEMPORT_MARKER, MEMPORT_DIRECTION_READ | MEMPORT_TYPE_MEM | MEMPORT_WIDTH_16, MemHandler()},
    {0x000000, kRamSize - 1, MRA_RAM},
    {MEMPORT_MARKER, 0, MemHandler()},
};
static const MemoryWriteRange writemap[] = {
    {MEMPORT_MARKER, MEMPORT_DIRECTION_WRITE | MEMPORT_TYPE_MEM | MEMPORT_WIDTH_16, MemHandler()},
    {0x000000, kRamSize - 1, MWA_RAM},
    {MEMPORT_MARKER, 0, MemHandler()},
};

int main() {
  std::vector<uint8_t> ram(kRamSize, 0);
  auto put = [&](uint32_t a, uint16_t v) { std::memcpy(&ram[a], &v, 2); };  // host words
  put(0, 0x0010);
  put(2, 0x0000);
  put(4, 0x0000);
  put(6, 0x0400);
  for (size_t i = 0; i < sizeof program / 2; ++i) put(0x400 + 2 * uint32_t(i), program[i]);
  for (uint32_t a = 0x8000; a < 0x10000; a += 2) put(a, uint16_t(a * 2654435761u >> 16));
  for (uint32_t a = 0x20000; a < 0x20200; a += 2) put(a, uint16_t(((a & 0xff) << 8) | ((a + 1) & 0xff)));

  static MachineDefinition def{};
  static MachineState state{};
  def.cpu[0].cpu_type = CPU_M68000;
  def.cpu[0].clock = 12000000;
  state.machine = &def;
  state.regions[0] = MemoryRegion{ram.data(), kRamSize, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE};
  Machine = &state;
  def.cpu[0].memory_read = readmap;
  def.cpu[0].memory_write = writemap;
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_M68000) != 0 || !memory_init()) {
    std::printf("m68000: machine failed to start\n");
    return 1;
  }
  cpuintrf_push_context(0);
  m68000_reset(nullptr);
  activecpu_set_op_base(m68000_context.pc);

  constexpr int kSlice = 200000;  // one Neo-Geo frame at 12 MHz
  constexpr int64_t kCycles = 1200000000;
  // Best of five runs, timed by the process's CPU time so that other load
  // on the machine does not count against the core.
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    int64_t done = 0;
    std::clock_t t0 = std::clock();
    while (done < kCycles) done += m68000_execute(kSlice);
    double s = double(std::clock() - t0) / CLOCKS_PER_SEC;
    if (s > 0 && s < best) best = s;
  }
  double mhz = double(kCycles) / best / 1e6;
  std::printf("m68000_mhz: %.1f MHz\n", mhz);
  std::printf("m68000: %.1f x-realtime\n", mhz / 12.0);
  return 0;
}
