// The 68000 benchmark programs and their data, shared by the benchmarks of
// the cores that run 68000 code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace zolt_bench {

// The RAM loop, at 0x400 (reset vectors at 0):
//   start: lea $10000,a2; lea $20000,a4; moveq #0,d2; moveq #0,d5; moveq #0,d6
//   outer: lea $8000,a0; lea $18000,a1; move.w #511,d0
//   loop:  move.l (a0)+,d1; add.l d1,d2; move.w d2,(a1)+; moveq #5,d3
//          lsl.l #2,d3; eor.w d3,d2; btst #0,d0; beq.s 1f; addq.l #1,d5
//   1:     addq.b #3,d6; move.b 0(a4,d6.w),d7; cmp.b d7,d6; bls.s 2f
//          sub.w d7,d2
//   2:     bsr.s sub; dbf d0,loop; bra.s outer
//   sub:   add.w d2,d5; swap d5; rts
inline constexpr uint16_t m68000_ram_program[] = {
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
inline constexpr uint16_t m68000_rom_program[] = {
    0x46fc, 0x2000, 0x49f9, 0x0002, 0x0000, 0x7400, 0x7a00, 0x7c00,  //
    0x41f9, 0x0000, 0x8000, 0x43f9, 0x0010, 0x8000, 0x303c, 0x01ff,  //
    0x2218, 0xd481, 0x32c2, 0x7605, 0xe58b, 0xb742, 0x0800, 0x0000, 0x6702, 0x5285,
    0x5606, 0x1e34, 0x6000, 0xbc07, 0x6302, 0x9447,  //
    0x610c, 0x51c8, 0xffdc, 0x33c2, 0x0030, 0x0000, 0x60c2,  //
    0xda42, 0x4845, 0x4e75,
};
inline constexpr uint16_t m68000_irq_routine[] = {0x33c4, 0x0030, 0x0002, 0x5244, 0x4e73};

inline constexpr uint32_t kM68000ProgramStart = 0x400;
inline constexpr uint32_t kM68000IrqRoutine = 0x500;

// Puts one program's image through put(address, word): the reset vectors
// (stack pointer sp, PC at the program), the level-1 autovector at the
// interrupt routine, the program, the routine, the longs the loop sums at
// 0x8000-0xffff and the byte table it indexes at 0x20000.
template <class Put> void put_m68000_image(Put&& put, bool rom, uint32_t sp) {
  put(0, uint16_t(sp >> 16));
  put(2, uint16_t(sp));
  put(4, 0x0000);
  put(6, uint16_t(kM68000ProgramStart));
  put(0x64, 0x0000);
  put(0x66, uint16_t(kM68000IrqRoutine));
  const uint16_t* program = rom ? m68000_rom_program : m68000_ram_program;
  const size_t words = rom ? std::size(m68000_rom_program) : std::size(m68000_ram_program);
  for (size_t i = 0; i < words; ++i) put(kM68000ProgramStart + 2 * uint32_t(i), program[i]);
  for (size_t i = 0; i < std::size(m68000_irq_routine); ++i)
    put(kM68000IrqRoutine + 2 * uint32_t(i), m68000_irq_routine[i]);
  for (uint32_t a = 0x8000; a < 0x10000; a += 2) put(a, uint16_t(a * 2654435761u >> 16));
  for (uint32_t a = 0x20000; a < 0x20200; a += 2) put(a, uint16_t(((a & 0xff) << 8) | ((a + 1) & 0xff)));
}

}  // namespace zolt_bench
