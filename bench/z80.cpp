// Z80 throughput: a mixed loop of loads, arithmetic, DJNZ, LDIR, index
// loads, calls and returns, with every data access through the memory
// system's 8-bit accessors, run in scheduler-sized slices and timed by
// processor time.
//   z80_mhz: emulated T-states per second, in MHz
//   z80: the same as a multiple of the Neo-Geo's 6 MHz sound CPU
#include <cstdio>
#include <ctime>
#include <cstring>
#include <vector>

#include "bench.h"
#include "cpu/z80/z80.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "support/ram_machine.h"

static const uint8_t program[] = {
    0x31, 0x00, 0xf0,        //        ld sp,0xf000
    0x21, 0x00, 0x80,        //        ld hl,0x8000
    0x06, 0x40,              // loop:  ld b,0x40
    0x21, 0x00, 0x80,        //        ld hl,0x8000
    0x7e,                    // inner: ld a,(hl)
    0x80,                    //        add a,b
    0xee, 0x5a,              //        xor 0x5a
    0x77,                    //        ld (hl),a
    0x23,                    //        inc hl
    0x0c,                    //        inc c
    0x10, 0xf7,              //        djnz inner
    0x21, 0x00, 0x80,        //        ld hl,0x8000
    0x11, 0x00, 0x90,        //        ld de,0x9000
    0x01, 0x40, 0x00,        //        ld bc,0x0040
    0xed, 0xb0,              //        ldir
    0xd5,                    //        push de
    0xdd, 0xe1,              //        pop ix
    0xdd, 0x7e, 0xff,        //        ld a,(ix-1)
    0x83,                    //        add a,e
    0xd6, 0x03,              //        sub 3
    0xe6, 0xf0,              //        and 0xf0
    0xcd, 0x30, 0x00,        //        call sub
    0xc3, 0x06, 0x00,        //        jp loop
    0x13,                    // sub:   inc de
    0xc9,                    //        ret
};

int main() {
  static std::vector<uint8_t> ram(0x10000, 0);
  std::memcpy(ram.data(), program, sizeof program);

  static MachineDefinition machine{};
  static GameDefinition game{};
  machine.cpu[0].cpu_type = CPU_Z80;
  machine.cpu[0].clock = 6000000;
  machine.cpu[0].memory_read = zolt_test::ram64k_read8;
  machine.cpu[0].memory_write = zolt_test::ram64k_write8;
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  game.source_file = "bench/z80";
  game.name = "z80bench";
  game.machine = &machine;
  Machine->machine = &machine;
  Machine->game = &game;
  Machine->regions[0] = {ram.data(), 0x10000, REGION_CPU1, 0};
  cpuintrf_init();
  if (cpuintrf_init_cpu(0, CPU_Z80)) return 1;
  if (!memory_init()) return 1;
  cpuintrf_push_context(0);
  z80_reset(nullptr);

  const int slice = 100000;  // one scheduler slice of the sound CPU
  long long total = 0;
  for (int i = 0; i < 200; i++) total += z80_execute(slice);  // warm-up
  total = 0;
  if (zolt_bench::counting()) {
    zolt_bench::measured([&] {
      for (int i = 0; i < 20; i++) total += z80_execute(slice);
    });
    zolt_bench::count("z80", double(total), "cycle");
    return 0;
  }
  // Processor time of this program, so that other load on the machine does
  // not count; the best of five runs of a second or more.
  double mhz = 0;
  for (int run = 0; run < 5; run++) {
    total = 0;
    std::clock_t start = std::clock();
    double seconds = 0;
    do {
      for (int i = 0; i < 500; i++) total += z80_execute(slice);
      seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    } while (seconds < 1.0);
    if (total / seconds / 1e6 > mhz) mhz = total / seconds / 1e6;
  }
  std::printf("z80_mhz: %.1f MHz\n", mhz);
  std::printf("z80: %.1f x-realtime\n", mhz / 6.0);
  return 0;
}
