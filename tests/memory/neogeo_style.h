// Fixture maps shaped like the Neo-Geo's: a 68000 on a 24-bit, 16-bit
// big-endian bus and a Z80 on a 16-bit, 8-bit bus with a port map.
#pragma once

#include "memory_fixture.h"

namespace memtest {

// Holds only the latest call's arguments, while calls keeps counting until SetUp clears the
// record.
struct HandlerCall {
  uint32_t offset = 0, data = 0, mask = 0;
  int calls = 0;
};
inline HandlerCall word_read_call, word_write_call, port_read_call, port_write_call;
// Exactly fills bank 4's window, 0x200000-0x2fffff, so an offset in the window is also an index
// here.
inline uint8_t bank4_alt[0x100000];
inline uint8_t* sram_base;
inline int sram_size;

inline uint16_t word_r(uint32_t offset, uint32_t mem_mask) {
  // The old count is read while the new record is built, before the assignment replaces it, so the
  // count carries on.
  word_read_call = {offset, 0, mem_mask, word_read_call.calls + 1};
  return 0xabcd;
}
inline void word_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  word_write_call = {offset, data, mem_mask, word_write_call.calls + 1};
}
// A write here moves bank 4 to the other half of the banked memory.
inline void bankswitch_w(uint32_t, uint16_t, uint32_t) { memory_set_bank_base(4, bank4_alt); }
// An op-code base override that sets the bases itself, onto override_mem
// (which the CPU sees from 0x1000).
inline uint8_t override_mem[0x100];
inline int32_t own_bases(int32_t) {
  // Subtracting 0x1000 lets the base be added to a CPU address directly: 0x1040 lands on
  // override_mem + 0x40. The lo and hi limits are host addresses, with hi one past the last byte.
  opcode_base = opcode_arg_base = reinterpret_cast<uintptr_t>(override_mem) - 0x1000;
  opcode_lo = opcode_arg_lo = reinterpret_cast<uintptr_t>(override_mem);
  opcode_hi = opcode_arg_hi = opcode_lo + sizeof override_mem;
  return -1;
}
inline void sram_w(uint32_t, uint16_t, uint32_t) {}
inline uint16_t sram_r(uint32_t, uint32_t) { return 0; }
inline uint8_t z80_port_r(uint32_t offset) {
  port_read_call = {offset, 0, 0, port_read_call.calls + 1};
  return 0x5a;
}
inline void z80_port_w(uint32_t offset, uint8_t data) { port_write_call = {offset, data, 0, port_write_call.calls + 1}; }

// Banks 3 and 4 appear only in this map, but bank 1 is in the write map too, which is why the
// registration test expects the star on bank 1 alone. Sizes there count 16-bit words: bank 3 spans
// 0x20000 bytes, giving 65536.
inline const MemoryReadRange m68k_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MRA_ROM},
    {0x100000, 0x10ffff, MRA_BANK(1)},
    {0x200000, 0x2fffff, MRA_BANK(4)},
    {0x300000, 0x300001, word_r},
    {0x6a0000, 0x6a1fff, MRA_RAM},
    {0xc00000, 0xc1ffff, MRA_BANK(3)},
    {0xd00000, 0xd0ffff, sram_r},
    MEMORY_END,
};
inline const MemoryWriteRange m68k_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MWA_ROM},
    {0x100000, 0x10ffff, MWA_BANK(1)},
    {0x300000, 0x300001, word_w},
    {0x3a0000, 0x3a001f, bankswitch_w},
    {0x6a0000, 0x6a1fff, MWA_RAM},
    {0xd00000, 0xd0ffff, sram_w, &sram_base, &sram_size},
    MEMORY_END,
};

inline const MemoryReadRange z80_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8),
    {0x0000, 0x7fff, MRA_ROM},
    {0x8000, 0xbfff, MRA_BANK(8)},
    {0xc000, 0xdfff, MRA_BANK(7)},
    {0xe000, 0xefff, MRA_BANK(6)},
    {0xf000, 0xf7ff, MRA_BANK(5)},
    {0xf800, 0xffff, MRA_RAM},
    MEMORY_END,
};
// The ROM entry also covers the windows of banks 5 to 8, so none of them counts as a written bank.
// The ranges meet at 0xf800 without overlapping.
inline const MemoryWriteRange z80_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8),
    {0xf800, 0xffff, MWA_RAM},
    {0x0000, 0xf7ff, MWA_ROM},
    MEMORY_END,
};
inline const PortRange z80_port_read[] = {
    PORT_READ_START(MEMPORT_WIDTH_8),
    {0x00, 0x00, z80_port_r},
    {0x04, 0x07, z80_port_r},
    MEMORY_END,
};
// Writes to 0x08-0x0b never reach z80_port_w and leave port_write_call unchanged.
inline const PortRange z80_port_write[] = {
    PORT_WRITE_START(MEMPORT_WIDTH_8),
    {0x04, 0x07, z80_port_w},
    {0x08, 0x0b, MWA_NOP},
    MEMORY_END,
};

class NeoGeoStyle : public MemoryMachine {
 protected:
  uint8_t* rom68k = nullptr;
  uint8_t* romz80 = nullptr;

  // Leaves start() to the test, which can still change the machine first.
  void SetUp() override {
    MemoryMachine::SetUp();
    // The records are globals that outlive a fixture, so counts from an earlier test must be
    // cleared.
    word_read_call = word_write_call = port_read_call = port_write_call = HandlerCall{};
    machine.cpu[0] = CpuSlot{CPU_M68000, 12000000, m68k_read, m68k_write, nullptr, nullptr, nullptr, 1, nullptr, 0, 0};
    machine.cpu[1] = CpuSlot{CPU_Z80 | CPU_AUDIO_CPU, 6000000, z80_read, z80_write, z80_port_read, z80_port_write,
                             nullptr, 1, nullptr, 0, 0};
    rom68k = add_region(REGION_CPU1, 0x100000, true);
    romz80 = add_region(REGION_CPU2, 0x20000, true);
    // The cast keeps the low byte, so the pattern repeats every 256 bytes: offset 0x40 holds 0xc0,
    // and 0x56 wraps to 0x02.
    for (uint32_t i = 0; i < sizeof bank4_alt; i++) bank4_alt[i] = static_cast<uint8_t>(i * 3);
  }
};

}  // namespace memtest
