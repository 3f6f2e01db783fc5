// The built-in handlers behind the static indices, the bank handlers of
// 8-bit buses, bank moves and the opbase override.
#include <array>
#include <cstring>

#include "cpuintrf.h"
#include "log.h"
#include "memory.h"
#include "memory_internal.h"

using namespace memory_internal;

namespace {

uint32_t active_pc() { return activecpu_get_reg(REG_PC); }
int active_cpunum() { return cpu_getactivecpu(); }

// Unmapped memory of a CPU of at most 20 address bits is its region's RAM;
// past the region's end it reads 0 and drops writes.
bool small_cpu_ram(uint32_t byte_offset, uint32_t size) {
  // The order of the tests matters: once byte_offset is known to be below the length, the
  // subtraction cannot wrap, whereas byte_offset + size could. With a length of 0x1000, a word at
  // 0xFFF has 1 byte left, which is less than 2, so the access is refused whole rather than split.
  return active_address_bits <= 20 && active_ram && byte_offset < active_ram_length &&
         active_ram_length - byte_offset >= size;
}

template <typename T>
T ram_load(uint32_t byte_offset) {
  // Copying through memcpy keeps the load valid for an unaligned byte_offset, and the bytes are
  // taken in host order.
  T v;
  std::memcpy(&v, active_ram + byte_offset, sizeof v);
  return v;
}
// Stores the lanes of data that mem_mask leaves clear; the others keep their
// bytes.
template <typename T>
void merge_at(uint8_t* p, T data, T mem_mask) {
  // Set mask bits keep the old value: old 0x1234, data 0xABCD and mem_mask 0xFF00 give 0x1200 |
  // 0x00CD = 0x12CD. It is a read-modify-write of all sizeof(T) bytes, so the whole element must
  // be in bounds even when one lane changes.
  T old;
  std::memcpy(&old, p, sizeof old);
  T v = static_cast<T>((old & mem_mask) | (data & ~mem_mask));
  std::memcpy(p, &v, sizeof v);
}
// Does no bounds check of its own; callers must have had small_cpu_ram accept the same offset and
// size first.
template <typename T>
void ram_merge(uint32_t byte_offset, T data, T mem_mask) {
  merge_at<T>(active_ram + byte_offset, data, mem_mask);
}

// The same byte of op-code memory, when it is set apart from the data.
uint8_t* opcode_twin(uint8_t* data) {
  // The distance is unsigned and may wrap, so op-code memory lying below the data still comes out
  // right when it is added to the data pointer.
  uintptr_t dist = opcode_base - opcode_arg_base;
  // With distance 0 op-codes are fetched from the data itself and a second store would be
  // redundant; without an active CPU there is no region to check against.
  if (dist == 0 || active_cpu < 0) return nullptr;
  uintptr_t p = reinterpret_cast<uintptr_t>(data) + dist;
  uintptr_t lo = reinterpret_cast<uintptr_t>(cpudata[active_cpu].region_base);
  // Vouches for a single byte. A caller that stores a wider value has to test its last byte too.
  if (!lo || p < lo || p - lo >= cpudata[active_cpu].opcode_length) return nullptr;
  return reinterpret_cast<uint8_t*>(p);
}

}  // namespace

uint8_t unmapped_mem_read8(uint32_t offset) {
  log_printf("cpu #%d (PC=%08X): unmapped memory byte read from %08X\n", active_cpunum(), active_pc(), offset);
  return small_cpu_ram(offset, 1) ? active_ram[offset] : 0;
}
// The offset counts words, so it is doubled to get the byte address, and mem_mask is logged
// inverted to show the lanes accessed: offset 0x80 with mask 0xFF00 logs 00000100 & 00FF. The mask
// affects the log alone; the word is returned with all its lanes.
uint16_t unmapped_mem_read16(uint32_t offset, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped memory word read from %08X & %04X\n", active_cpunum(), active_pc(),
             offset * 2, ~mem_mask & 0xffff);
  return small_cpu_ram(offset * 2, 2) ? ram_load<uint16_t>(offset * 2) : 0;
}
uint32_t unmapped_mem_read32(uint32_t offset, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped memory dword read from %08X & %08X\n", active_cpunum(), active_pc(),
             offset * 4, ~mem_mask);
  return small_cpu_ram(offset * 4, 4) ? ram_load<uint32_t>(offset * 4) : 0;
}
void unmapped_mem_write8(uint32_t offset, uint8_t data) {
  log_printf("cpu #%d (PC=%08X): unmapped memory byte write to %08X = %02X\n", active_cpunum(), active_pc(), offset,
             data & 0xff);
  // The access has been logged by now, so a write that lands in a small CPU's RAM is reported as
  // unmapped as well.
  if (small_cpu_ram(offset, 1)) active_ram[offset] = data;
}
void unmapped_mem_write16(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped memory word write to %08X = %04X & %04X\n", active_cpunum(), active_pc(),
             offset * 2, data & 0xffff, ~mem_mask & 0xffff);
  // The mask arrives as 32 bits and is narrowed to the element type, which drops its upper half
  // before the merge.
  if (small_cpu_ram(offset * 2, 2)) ram_merge<uint16_t>(offset * 2, data, static_cast<uint16_t>(mem_mask));
}
void unmapped_mem_write32(uint32_t offset, uint32_t data, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped memory dword write to %08X = %08X & %08X\n", active_cpunum(), active_pc(),
             offset * 4, data, ~mem_mask);
  if (small_cpu_ram(offset * 4, 4)) ram_merge<uint32_t>(offset * 4, data, mem_mask);
}

// Port space has no RAM behind it, so unlike the memory handlers these do not consult
// small_cpu_ram: reads give 0 and writes end with the log line, whatever the CPU's address width.
uint8_t unmapped_port_read8(uint32_t offset) {
  log_printf("cpu #%d (PC=%08X): unmapped port byte read from %08X\n", active_cpunum(), active_pc(), offset);
  return 0;
}
uint16_t unmapped_port_read16(uint32_t offset, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped port word read from %08X & %04X\n", active_cpunum(), active_pc(),
             offset * 2, ~mem_mask & 0xffff);
  return 0;
}
uint32_t unmapped_port_read32(uint32_t offset, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped port dword read from %08X & %08X\n", active_cpunum(), active_pc(),
             offset * 4, ~mem_mask);
  return 0;
}
void unmapped_port_write8(uint32_t offset, uint8_t data) {
  log_printf("cpu #%d (PC=%08X): unmapped port byte write to %08X = %02X\n", active_cpunum(), active_pc(), offset,
             data & 0xff);
}
void unmapped_port_write16(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped port word write to %08X = %04X & %04X\n", active_cpunum(), active_pc(),
             offset * 2, data & 0xffff, ~mem_mask & 0xffff);
}
void unmapped_port_write32(uint32_t offset, uint32_t data, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): unmapped port dword write to %08X = %08X & %08X\n", active_cpunum(), active_pc(),
             offset * 4, data, ~mem_mask);
}

void rom_write8(uint32_t offset, uint8_t data) {
  log_printf("cpu #%d (PC=%08X): byte write to ROM %08X = %02X\n", active_cpunum(), active_pc(), offset, data & 0xff);
}
void rom_write16(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): word write to %08X = %04X & %04X\n", active_cpunum(), active_pc(), offset * 2,
             data & 0xffff, ~mem_mask & 0xffff);
}
void rom_write32(uint32_t offset, uint32_t data, uint32_t mem_mask) {
  log_printf("cpu #%d (PC=%08X): dword write to %08X = %08X & %08X\n", active_cpunum(), active_pc(), offset * 4, data,
             ~mem_mask);
}

// RAM/ROM ranges lie inside the region (memory_init refuses others), so the
// data write is in bounds; the op-code copy is checked against its region.
void ramrom_write8(uint32_t offset, uint8_t data) {
  // bank_base[STATIC_RAM] is set to the CPU's ram_base at a context switch, so this handler works
  // on whichever CPU is active and must not run under another CPU's context.
  uint8_t* p = bank_base[STATIC_RAM] + offset;
  *p = data;
  // Op-code fetches may come from a separate copy; without this second store the CPU would go on
  // executing the old byte after writing a new one.
  if (uint8_t* q = opcode_twin(p)) *q = data;
}
void ramrom_write16(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  uint8_t* p = bank_base[STATIC_RAM] + offset * 2;
  const auto mask = static_cast<uint16_t>(mem_mask);
  merge_at<uint16_t>(p, data, mask);
  uint8_t* q = opcode_twin(p);
  // The twin of p + 1 is q + 1, so testing both ends proves the whole word is inside the op-code
  // region. A word that straddles the region's end leaves the op-code copy untouched, while the
  // data write stands.
  if (q && opcode_twin(p + 1)) merge_at<uint16_t>(q, data, mask);
}
void ramrom_write32(uint32_t offset, uint32_t data, uint32_t mem_mask) {
  uint8_t* p = bank_base[STATIC_RAM] + offset * 4;
  merge_at<uint32_t>(p, data, mem_mask);
  uint8_t* q = opcode_twin(p);
  // p + 3 is the last of the four bytes; with the first and last in range, those between are too.
  if (q && opcode_twin(p + 3)) merge_at<uint32_t>(q, data, mem_mask);
}

uint8_t nop_read8(uint32_t) { return 0; }
uint16_t nop_read16(uint32_t, uint32_t) { return 0; }
uint32_t nop_read32(uint32_t, uint32_t) { return 0; }
void nop_write8(uint32_t, uint8_t) {}
void nop_write16(uint32_t, uint16_t, uint32_t) {}
void nop_write32(uint32_t, uint32_t, uint32_t) {}

uint8_t ram_read8(uint32_t offset) { return bank_base[STATIC_RAM][offset]; }
void ram_write8(uint32_t offset, uint8_t data) { bank_base[STATIC_RAM][offset] = data; }

namespace {

// Gives handlers of different signatures one pointer type for the tables. Whoever calls an entry
// must cast it back to its exact signature first, so a handler has to be stored in the table of
// its own width and direction.
template <typename F>
void (*as_any(F f))() {
  return reinterpret_cast<void (*)()>(f);
}

}  // namespace

// A handler receives just an offset, so the bank number is built into each function. The base is
// read at every call, which lets a bank move without its handlers being installed again. The
// offset is not checked against the bank's size.
#define ZOLT_BANK_HANDLERS(n)                                                   \
  uint8_t bank##n##_read8(uint32_t offset) { return bank_base[n][offset]; } \
  void bank##n##_write8(uint32_t offset, uint8_t data) { bank_base[n][offset] = data; }
ZOLT_BANK_HANDLERS(1)
ZOLT_BANK_HANDLERS(2)
ZOLT_BANK_HANDLERS(3)
ZOLT_BANK_HANDLERS(4)
ZOLT_BANK_HANDLERS(5)
ZOLT_BANK_HANDLERS(6)
ZOLT_BANK_HANDLERS(7)
ZOLT_BANK_HANDLERS(8)
ZOLT_BANK_HANDLERS(9)
ZOLT_BANK_HANDLERS(10)
ZOLT_BANK_HANDLERS(11)
ZOLT_BANK_HANDLERS(12)
ZOLT_BANK_HANDLERS(13)
ZOLT_BANK_HANDLERS(14)
ZOLT_BANK_HANDLERS(15)
ZOLT_BANK_HANDLERS(16)
ZOLT_BANK_HANDLERS(17)
ZOLT_BANK_HANDLERS(18)
ZOLT_BANK_HANDLERS(19)
ZOLT_BANK_HANDLERS(20)
ZOLT_BANK_HANDLERS(21)
ZOLT_BANK_HANDLERS(22)
ZOLT_BANK_HANDLERS(23)
ZOLT_BANK_HANDLERS(24)

namespace {
// Bank n sits at index n - 1. The list must grow with MAX_BANKS, since missing initialisers would
// silently become null handlers.
const read8_handler bank_readers[MAX_BANKS] = {
    bank1_read8,  bank2_read8,  bank3_read8,  bank4_read8,  bank5_read8,  bank6_read8,  bank7_read8,  bank8_read8,
    bank9_read8,  bank10_read8, bank11_read8, bank12_read8, bank13_read8, bank14_read8, bank15_read8, bank16_read8,
    bank17_read8, bank18_read8, bank19_read8, bank20_read8, bank21_read8, bank22_read8, bank23_read8, bank24_read8};
const write8_handler bank_writers[MAX_BANKS] = {
    bank1_write8,  bank2_write8,  bank3_write8,  bank4_write8,  bank5_write8,  bank6_write8,
    bank7_write8,  bank8_write8,  bank9_write8,  bank10_write8, bank11_write8, bank12_write8,
    bank13_write8, bank14_write8, bank15_write8, bank16_write8, bank17_write8, bank18_write8,
    bank19_write8, bank20_write8, bank21_write8, bank22_write8, bank23_write8, bank24_write8};
}  // namespace

void memory_internal::init_static_handlers() {
  // Wipes handlers and offsets alike, including those installed for maps or banks, so it has to
  // come before any installation.
  std::memset(memory_handler_tables, 0, sizeof memory_handler_tables);
  for (int space = 0; space < 2; space++) {
    HandlerTable& r8 = memory_handler_tables[space][MEMDIR_READ][MEMWIDTH_8];
    HandlerTable& w8 = memory_handler_tables[space][MEMDIR_WRITE][MEMWIDTH_8];
    HandlerTable& r16 = memory_handler_tables[space][MEMDIR_READ][MEMWIDTH_16];
    HandlerTable& w16 = memory_handler_tables[space][MEMDIR_WRITE][MEMWIDTH_16];
    HandlerTable& r32 = memory_handler_tables[space][MEMDIR_READ][MEMWIDTH_32];
    HandlerTable& w32 = memory_handler_tables[space][MEMDIR_WRITE][MEMWIDTH_32];
    // Bank and RAM handlers exist for 8-bit buses alone; the 16- and 32-bit tables stay null at
    // these indices.
    for (int b = 1; b <= MAX_BANKS; b++) {
      r8.func[b] = as_any(bank_readers[b - 1]);
      w8.func[b] = as_any(bank_writers[b - 1]);
    }
    r8.func[STATIC_RAM] = as_any(&ram_read8);
    w8.func[STATIC_RAM] = as_any(&ram_write8);
    // ROM and RAMROM differ from plain RAM on writes, so they get entries in the write tables and
    // none here in the read tables.
    w8.func[STATIC_ROM] = as_any(&rom_write8);
    w16.func[STATIC_ROM] = as_any(&rom_write16);
    w32.func[STATIC_ROM] = as_any(&rom_write32);
    w8.func[STATIC_RAMROM] = as_any(&ramrom_write8);
    w16.func[STATIC_RAMROM] = as_any(&ramrom_write16);
    w32.func[STATIC_RAMROM] = as_any(&ramrom_write32);
    r8.func[STATIC_NOP] = as_any(&nop_read8);
    w8.func[STATIC_NOP] = as_any(&nop_write8);
    r16.func[STATIC_NOP] = as_any(&nop_read16);
    w16.func[STATIC_NOP] = as_any(&nop_write16);
    r32.func[STATIC_NOP] = as_any(&nop_read32);
    w32.func[STATIC_NOP] = as_any(&nop_write32);
    // The unmapped handlers are the one set that depends on the space, as memory may fall back to
    // RAM and ports do not.
    if (space == MEMSPACE_MEM) {
      r8.func[STATIC_UNMAP] = as_any(&unmapped_mem_read8);
      w8.func[STATIC_UNMAP] = as_any(&unmapped_mem_write8);
      r16.func[STATIC_UNMAP] = as_any(&unmapped_mem_read16);
      w16.func[STATIC_UNMAP] = as_any(&unmapped_mem_write16);
      r32.func[STATIC_UNMAP] = as_any(&unmapped_mem_read32);
      w32.func[STATIC_UNMAP] = as_any(&unmapped_mem_write32);
    } else {
      r8.func[STATIC_UNMAP] = as_any(&unmapped_port_read8);
      w8.func[STATIC_UNMAP] = as_any(&unmapped_port_write8);
      r16.func[STATIC_UNMAP] = as_any(&unmapped_port_read16);
      w16.func[STATIC_UNMAP] = as_any(&unmapped_port_write16);
      r32.func[STATIC_UNMAP] = as_any(&unmapped_port_read32);
      w32.func[STATIC_UNMAP] = as_any(&unmapped_port_write32);
    }
  }
}

// Moves a bank. The new base is stored before the page pointers are recomputed from it, and the
// map generation is bumped before any new op-code base derivation; otherwise saved words pointing
// into the old memory would still fit and be taken back.
void memory_set_bank_base(int bank, void* base) {
  if (bank < 1 || bank > MAX_BANKS) return;
  bank_base[bank] = static_cast<uint8_t*>(base);
  memory_internal::update_bank_pages(bank);
  map_changed();
  // The active CPU is executing from this bank, so its op-code base still points to the old memory
  // and has to be derived again at the current PC.
  if (opcode_entry == static_cast<uint32_t>(bank) && cpu_getactivecpu() >= 0) {
    // Must accompany the store below: active_is_switch_image looks for OPCODE_ENTRY_REDERIVE, and
    // would otherwise take this altered context for the CPU's untouched switch image.
    active_context_changed();
    opcode_entry = OPCODE_ENTRY_REDERIVE;
    activecpu_set_op_base(activecpu_get_pc_byte());
  }
}

// Returns the previous override so that a caller can put it back. Null may mean that there was
// none or that the CPU number was out of range. Passing null removes the override.
opbase_handler memory_set_opbase_override(int cpu, opbase_handler function) {
  if (cpu < 0 || cpu >= MAX_CPU) return nullptr;
  opbase_handler old = cpudata[cpu].opbase;
  cpudata[cpu].opbase = function;
  // The active CPU uses its own copy of the override, which would stay the old one until a later
  // switch.
  if (cpu == active_cpu) {
    active_context_changed();
    cur_opbase_override = function;
  }
  // Switch images carry the override too; a new generation makes them stale so that they are built
  // again.
  map_changed();
  return old;
}

// Redirects 8-bit reads of a bank to another handler, with offset as the position the bank's first
// byte gets there. The table offset is subtracted from the CPU address: with read_offset 0x8000
// and offset 0x100 it becomes 0x7F00, so address 0x8010 reaches the handler as 0x110.
void memory_set_bank_read_handler(int bank, uint32_t offset, MemHandler handler) {
  if (bank < 1 || bank > MAX_BANKS) return;
  // An op-code base derived from a bank depends on its handler offset, so saved op-code words must
  // go stale here.
  map_changed();
  HandlerTable& h = memory_handler_tables[MEMSPACE_MEM][MEMDIR_READ][MEMWIDTH_8];
  if (!handler.is_static()) {
    h.func[bank] = handler.any;
    h.offset[bank] = bankdata[bank].read_offset - offset;
    return;
  }
  uint32_t code = handler.code;
  if (code == STATIC_RAM || code == STATIC_ROM || code == STATIC_RAMROM) {
    h.func[bank] = as_any(&ram_read8);
    // RAM is indexed by CPU address rather than from the bank's start, so read_offset plays no
    // part. The negative value wraps: offset 0x100 stores 0xFFFFFF00, and address 0x8010 reads RAM
    // at 0x8110.
    h.offset[bank] = 0u - offset;
  } else if (code >= STATIC_BANK1 && code <= STATIC_BANKMAX) {
    h.func[bank] = as_any(bank_readers[code - 1]);
    // Uses the read_offset of the bank named by code, not of the one being changed, so addresses
    // count from that other bank's range. Later moves of that bank's base are followed as well.
    h.offset[bank] = bankdata[code].read_offset - offset;
  } else if (code == STATIC_NOP) {
    // The handler ignores its argument, so the table offset can stay as it was.
    h.func[bank] = as_any(&nop_read8);
  } else {
    h.func[bank] = as_any(&unmapped_mem_read8);
    // Offset 0 passes the full CPU address on, which the unmapped handler needs both for its log
    // and to index a small CPU's RAM.
    h.offset[bank] = 0;
  }
}

// The write counterpart, using write_offset and the write table; a bank's two directions are
// redirected independently, so changing one leaves the other as it was.
void memory_set_bank_write_handler(int bank, uint32_t offset, MemHandler handler) {
  if (bank < 1 || bank > MAX_BANKS) return;
  map_changed();
  HandlerTable& h = memory_handler_tables[MEMSPACE_MEM][MEMDIR_WRITE][MEMWIDTH_8];
  if (!handler.is_static()) {
    h.func[bank] = handler.any;
    h.offset[bank] = bankdata[bank].write_offset - offset;
    return;
  }
  uint32_t code = handler.code;
  if (code == STATIC_RAM || code == STATIC_ROM || code == STATIC_RAMROM) {
    // Reads treat these three codes alike, but writes must not: RAM stores, ROM logs and drops the
    // byte, and RAMROM also updates the op-code copy.
    h.func[bank] = code == STATIC_RAM ? as_any(&ram_write8) : code == STATIC_ROM ? as_any(&rom_write8)
                                                                                : as_any(&ramrom_write8);
    h.offset[bank] = 0u - offset;
  } else if (code >= STATIC_BANK1 && code <= STATIC_BANKMAX) {
    h.func[bank] = as_any(bank_writers[code - 1]);
    h.offset[bank] = bankdata[code].write_offset - offset;
  } else if (code == STATIC_NOP) {
    h.func[bank] = as_any(&nop_write8);
  } else {
    h.func[bank] = as_any(&unmapped_mem_write8);
    // As for reads, the unmapped handler has to see the unshifted CPU address.
    h.offset[bank] = 0;
  }
}
