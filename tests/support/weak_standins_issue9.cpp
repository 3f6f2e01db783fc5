// Weak stand-ins for the memory system, the CPU interface's active-CPU query
// and the state registry, so the 68000 tests link before those land. Every
// definition here is weak: the real ones replace them.
#include <cstdint>
#include <cstring>

#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"

#define WEAK __attribute__((weak))

// Once the memory system's source is in the tree its own definitions (some
// of them inline) are the ones in force. Other stand-ins may define the same
// weak set-up functions, so the accessors below look the region and the
// maps up afresh instead of relying on which memory_init the linker keeps.
#if !__has_include("memory.cpp")

WEAK uintptr_t opcode_base = 0;
WEAK uintptr_t opcode_arg_base = 0;
WEAK uintptr_t opcode_lo = 0, opcode_hi = 0;
WEAK uintptr_t opcode_arg_lo = 0, opcode_arg_hi = 0;
WEAK uint32_t opcode_address_mask = 0xffffff;
WEAK uint32_t opcode_entry = 0;
WEAK uint8_t* bank_base[STATIC_COUNT] = {};
static uint8_t standin_read_table[1 << 13];
WEAK const uint8_t* cur_memory_read_table = standin_read_table;

namespace {
uint8_t* ram = nullptr;
uint32_t ram_length = 0;
const MemoryReadRange* rmap = nullptr;
const MemoryWriteRange* wmap = nullptr;

void refresh() {
  ram = Machine->regions[0].base;
  ram_length = Machine->regions[0].length;
  rmap = Machine->machine->cpu[0].memory_read;
  wmap = Machine->machine->cpu[0].memory_write;
}

const MemoryReadRange* find_read(uint32_t a) {
  for (const MemoryReadRange* r = rmap; r && !(r->start == MEMPORT_MARKER && r->end == 0); ++r)
    if (r->start != MEMPORT_MARKER && a >= r->start && a <= r->end && !r->handler.is_static()) return r;
  return nullptr;
}
const MemoryWriteRange* find_write(uint32_t a) {
  for (const MemoryWriteRange* r = wmap; r && !(r->start == MEMPORT_MARKER && r->end == 0); ++r)
    if (r->start != MEMPORT_MARKER && a >= r->start && a <= r->end && !r->handler.is_static()) return r;
  return nullptr;
}
}  // namespace

WEAK int memory_init() {
  refresh();
  return 1;
}
WEAK void memory_teardown() {}
WEAK void memory_switch_context(int) {
  refresh();
  opcode_base = opcode_arg_base = opcode_lo = opcode_arg_lo = reinterpret_cast<uintptr_t>(ram);
  opcode_hi = opcode_arg_hi = opcode_lo + ram_length;
  opcode_address_mask = 0xffffff;
  opcode_entry = 0;
}
WEAK uint8_t memory_readbyte_d16be_a24(uint32_t a) {
  refresh();
  a &= 0xffffff;
  if (a < ram_length) return ram[a ^ 1];
  if (const MemoryReadRange* r = find_read(a)) {
    uint16_t v = r->handler.r16((a - r->start) >> 1, (a & 1) ? 0xff00 : 0x00ff);
    return uint8_t((a & 1) ? v : v >> 8);
  }
  return 0;
}
WEAK uint16_t memory_readword_d16be_a24(uint32_t a) {
  refresh();
  a &= 0xffffff;
  if (a + 1 < ram_length) {
    uint16_t v;
    std::memcpy(&v, ram + a, 2);
    return v;
  }
  if (const MemoryReadRange* r = find_read(a)) return r->handler.r16((a - r->start) >> 1, 0);
  return 0;
}
WEAK void memory_writebyte_d16be_a24(uint32_t a, uint8_t d) {
  refresh();
  a &= 0xffffff;
  if (a < ram_length) {
    ram[a ^ 1] = d;
    return;
  }
  if (const MemoryWriteRange* r = find_write(a))
    r->handler.w16((a - r->start) >> 1, (a & 1) ? d : uint16_t(d << 8), (a & 1) ? 0xff00 : 0x00ff);
}
WEAK void memory_writeword_d16be_a24(uint32_t a, uint16_t d) {
  refresh();
  a &= 0xffffff;
  if (a + 1 < ram_length) {
    std::memcpy(ram + a, &d, 2);
    return;
  }
  if (const MemoryWriteRange* r = find_write(a)) r->handler.w16((a - r->start) >> 1, d, 0);
}
WEAK void memory_set_opbase_d16be_a24(uint32_t) {}
#endif

WEAK int cpu_getactivecpu() { return 0; }

WEAK void state_save_add_u16(const char*, int, const char*, uint16_t*, unsigned) {}
WEAK void state_save_add_u32(const char*, int, const char*, uint32_t*, unsigned) {}
WEAK void state_save_add_int(const char*, int, const char*, int*) {}
WEAK void state_save_add_presave(void (*)()) {}
WEAK void state_save_add_postload(void (*)()) {}
