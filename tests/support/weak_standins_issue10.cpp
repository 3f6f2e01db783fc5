// Weak stand-ins for the memory system and the state registry, for the Z80
// tests until the real ones are built: one CPU whose memory region is flat
// RAM, whose other addresses and ports go to the function entries of its maps.
// Each block drops out once the real source file exists.
#include <cstdlib>
#include <cstring>

#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"
#include "state.h"

#if !__has_include("memory.cpp")

__attribute__((weak)) uintptr_t opcode_base;
__attribute__((weak)) uintptr_t opcode_arg_base;
__attribute__((weak)) uintptr_t opcode_lo, opcode_hi;
__attribute__((weak)) uintptr_t opcode_arg_lo, opcode_arg_hi;
__attribute__((weak)) uint32_t opcode_address_mask = 0xffff;
__attribute__((weak)) uint32_t opcode_entry;
__attribute__((weak)) uint8_t* bank_base[STATIC_COUNT];
static uint8_t standin_read_table[4096];
__attribute__((weak)) const uint8_t* cur_memory_read_table = standin_read_table;

// Other stand-ins may define the same weak set-up functions, so the
// accessors look the region and the maps up afresh on every call instead of
// relying on which memory_init the linker keeps.
namespace {
const MemoryRegion* cpu1_region() {
  if (!Machine) return nullptr;
  for (auto& r : Machine->regions)
    if (r.base && r.number == REGION_CPU1) return &r;
  return nullptr;
}
const PortRange* first_port(const PortRange* map) {
  if (!map) return nullptr;
  for (const PortRange* p = map; !(p->start == MEMPORT_MARKER && p->end == 0); p++)
    if (p->start != MEMPORT_MARKER && !p->handler.is_static()) return p;
  return nullptr;
}
uint32_t port_mask() { return (Machine->machine->cpu[0].cpu_type & CPU_16BIT_PORT) ? 0xffff : 0xff; }
}  // namespace

__attribute__((weak)) int memory_init() {
  if (!cpu1_region()) return 0;
  std::memset(standin_read_table, STATIC_RAM, sizeof(standin_read_table));
  memory_switch_context(0);
  return 1;
}
__attribute__((weak)) void memory_teardown() {}
__attribute__((weak)) void memory_switch_context(int) {
  const MemoryRegion* r = cpu1_region();
  if (!r) return;
  opcode_entry = STATIC_ROM;
  opcode_address_mask = 0xffff;
  bank_base[STATIC_RAM] = r->base;
  opcode_base = opcode_arg_base = reinterpret_cast<uintptr_t>(r->base);
  opcode_lo = opcode_arg_lo = opcode_base;
  opcode_hi = opcode_arg_hi = opcode_base + r->length;
}
__attribute__((weak)) void memory_set_opbase_d8_a16(uint32_t) { opcode_entry = STATIC_RAM; }
// Beyond the region, the first function entry of the map that covers it.
template <typename Range>
const Range* covering(const Range* map, uint32_t address) {
  if (!map) return nullptr;
  for (const Range* p = map; !(p->start == MEMPORT_MARKER && p->end == 0); p++)
    if (p->start != MEMPORT_MARKER && !p->handler.is_static() && p->start <= address && address <= p->end) return p;
  return nullptr;
}
__attribute__((weak)) uint8_t memory_readbyte_d8_a16(uint32_t address) {
  address &= 0xffff;
  const MemoryRegion* m = cpu1_region();
  if (m && address < m->length) return m->base[address];
  const MemoryReadRange* r = covering(Machine->machine->cpu[0].memory_read, address);
  return r ? r->handler.r8(address - r->start) : 0xff;
}
__attribute__((weak)) void memory_writebyte_d8_a16(uint32_t address, uint8_t data) {
  address &= 0xffff;
  const MemoryRegion* m = cpu1_region();
  if (m && address < m->length) {
    m->base[address] = data;
    return;
  }
  const MemoryWriteRange* r = covering(Machine->machine->cpu[0].memory_write, address);
  if (r) r->handler.w8(address - r->start, data);
}
__attribute__((weak)) uint8_t port_readbyte_d8_a16(uint32_t address) {
  const PortRange* p = first_port(Machine->machine->cpu[0].port_read);
  address &= port_mask();
  return p ? p->handler.r8(address - p->start) : 0xff;
}
__attribute__((weak)) void port_writebyte_d8_a16(uint32_t address, uint8_t data) {
  const PortRange* p = first_port(Machine->machine->cpu[0].port_write);
  address &= port_mask();
  if (p) p->handler.w8(address - p->start, data);
}

#endif

#if !__has_include("state.cpp")
__attribute__((weak)) void state_save_add_s8(const char*, int, const char*, int8_t*, unsigned) {}
__attribute__((weak)) void state_save_add_u16(const char*, int, const char*, uint16_t*, unsigned) {}
__attribute__((weak)) void state_save_clear_all() {}
#endif
