// The memory system: memory and port maps, handler tables, accessors and the
// op-code base of the active CPU.
#pragma once

#include <cstdint>
#include <cstring>

// Handler function kinds. 8-bit buses pass (offset) and (offset, data);
// 16- and 32-bit buses pass the offset in bus units and a mem_mask with a 1
// in every bit that the access does not touch.
using read8_handler = uint8_t (*)(uint32_t offset);
using write8_handler = void (*)(uint32_t offset, uint8_t data);
using read16_handler = uint16_t (*)(uint32_t offset, uint32_t mem_mask);
using write16_handler = void (*)(uint32_t offset, uint16_t data, uint32_t mem_mask);
using read32_handler = uint32_t (*)(uint32_t offset, uint32_t mem_mask);
using write32_handler = void (*)(uint32_t offset, uint32_t data, uint32_t mem_mask);

// Static handler indices.
enum : uint32_t {
  STATIC_INVALID = 0,
  STATIC_BANK1 = 1,  // banks 1-24
  STATIC_BANKMAX = 24,
  STATIC_RAM = 25,
  STATIC_ROM = 26,
  STATIC_RAMROM = 27,
  STATIC_NOP = 28,
  STATIC_UNMAP = 31,
  STATIC_COUNT = 32,
  DYNAMIC_FIRST = 32,
  DYNAMIC_LAST = 191,
  SUBTABLE_FIRST = 192,
};

// One handler field of a map entry: a static code below 32, or a function of
// the kind that the map's width gives.
struct MemHandler {
  uint32_t code = 0;  // static code; 0 when a function is set
  union {
    read8_handler r8;
    write8_handler w8;
    read16_handler r16;
    write16_handler w16;
    read32_handler r32;
    write32_handler w32;
    void (*any)();
  };
  constexpr MemHandler() : any(nullptr) {}
  constexpr MemHandler(uint32_t static_code) : code(static_code), any(nullptr) {}
  constexpr MemHandler(int static_code) : code(static_cast<uint32_t>(static_code)), any(nullptr) {}
  constexpr MemHandler(read8_handler f) : r8(f) {}
  constexpr MemHandler(write8_handler f) : w8(f) {}
  constexpr MemHandler(read16_handler f) : r16(f) {}
  constexpr MemHandler(write16_handler f) : w16(f) {}
  constexpr MemHandler(read32_handler f) : r32(f) {}
  constexpr MemHandler(write32_handler f) : w32(f) {}
  constexpr bool is_static() const { return code != 0; }
};

struct MemoryReadRange {
  uint32_t start, end;
  MemHandler handler;
};

struct MemoryWriteRange {
  uint32_t start, end;
  MemHandler handler;
  uint8_t** base = nullptr;  // receives the host address of the range's start
  int* size = nullptr;       // receives the range's length in bytes
};

struct PortRange {
  uint32_t start, end;
  MemHandler handler;
};

// Map markers: the first entry of a map has start 0xffffffff and its kind in
// the second word; the last entry has start 0xffffffff and second word 0.
enum : uint32_t {
  MEMPORT_MARKER = 0xffffffff,
  MEMPORT_DIRECTION_MASK = 0xc0000000,
  MEMPORT_DIRECTION_READ = 0x40000000,
  MEMPORT_DIRECTION_WRITE = 0x80000000,
  MEMPORT_TYPE_MASK = 0x30000000,
  MEMPORT_TYPE_MEM = 0x10000000,
  MEMPORT_TYPE_IO = 0x20000000,
  MEMPORT_WIDTH_MASK = 0x00000003,
  MEMPORT_WIDTH_8 = 0x00000001,
  MEMPORT_WIDTH_16 = 0x00000002,
  MEMPORT_WIDTH_32 = 0x00000003,
  MEMPORT_ABITS_MASK = 0x08000000,
  MEMPORT_ABITS_VAL_MASK = 0x000000ff,
};

#define MEMORY_READ_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_READ | MEMPORT_TYPE_MEM | (width)}
#define MEMORY_WRITE_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_WRITE | MEMPORT_TYPE_MEM | (width)}
#define PORT_READ_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_READ | MEMPORT_TYPE_IO | (width)}
#define PORT_WRITE_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_WRITE | MEMPORT_TYPE_IO | (width)}
#define MEMORY_ADDRESS_BITS(bits) {MEMPORT_MARKER, MEMPORT_ABITS_MASK | (bits)}
#define MEMORY_END {MEMPORT_MARKER, 0}

// Static codes as map handlers.
inline constexpr MemHandler MRA_BANK(int n) { return MemHandler(n); }
inline constexpr MemHandler MWA_BANK(int n) { return MemHandler(n); }
inline constexpr MemHandler MRA_RAM{STATIC_RAM};
inline constexpr MemHandler MRA_ROM{STATIC_ROM};
inline constexpr MemHandler MRA_NOP{STATIC_NOP};
inline constexpr MemHandler MWA_RAM{STATIC_RAM};
inline constexpr MemHandler MWA_ROM{STATIC_ROM};
inline constexpr MemHandler MWA_RAMROM{STATIC_RAMROM};
inline constexpr MemHandler MWA_NOP{STATIC_NOP};

// Active context of the running CPU. The op-code bases are host addresses
// (integers, not pointers) as if the page were mapped from CPU address 0:
// the op-code word of pc lies at opcode_base + pc. The block each base was
// derived from is [opcode_lo, opcode_hi) and [opcode_arg_lo, opcode_arg_hi);
// fetches outside it read all ones.
extern uintptr_t opcode_base;
extern uintptr_t opcode_arg_base;
extern uintptr_t opcode_lo, opcode_hi;
extern uintptr_t opcode_arg_lo, opcode_arg_hi;
extern uint32_t opcode_address_mask;
extern uint32_t opcode_entry;
extern uint8_t* bank_base[STATIC_COUNT];
extern const uint8_t* cur_memory_read_table;  // level-1 read table of the active CPU

inline uint8_t cpu_readop(uint32_t pc) {
  uintptr_t p = opcode_base + pc;
  if (p < opcode_lo || p >= opcode_hi) return 0xff;
  return *reinterpret_cast<const uint8_t*>(p);
}
inline uint8_t cpu_readop_arg(uint32_t pc) {
  uintptr_t p = opcode_arg_base + pc;
  if (p < opcode_arg_lo || p >= opcode_arg_hi) return 0xff;
  return *reinterpret_cast<const uint8_t*>(p);
}
inline uint16_t cpu_readop16(uint32_t pc) {
  uintptr_t p = opcode_base + pc;
  if (p < opcode_lo || p + 2 > opcode_hi) return 0xffff;
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(p), 2);
  return v;
}
inline uint16_t cpu_readop_arg16(uint32_t pc) {
  uintptr_t p = opcode_arg_base + pc;
  if (p < opcode_arg_lo || p + 2 > opcode_arg_hi) return 0xffff;
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(p), 2);
  return v;
}

// Set-up, teardown and context.
int memory_init();  // 1 on success, 0 on failure
void memory_teardown();
void memory_switch_context(int cpunum);

uint8_t* install_mem_read_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
uint8_t* install_mem_read16_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
uint8_t* install_mem_read32_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
uint8_t* install_mem_write_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
uint8_t* install_mem_write16_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
uint8_t* install_mem_write32_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
void install_port_read_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
void install_port_read16_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
void install_port_read32_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
void install_port_write_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
void install_port_write16_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);
void install_port_write32_handler(int cpunum, uint32_t start, uint32_t end, MemHandler handler);

uint8_t* memory_find_base(int cpunum, uint32_t address);
void memory_set_cpu_base(int cpunum, uint8_t* base);
uint32_t memory_set_opcode_data_range(int cpunum, uint32_t start, uint32_t end);
int memory_address_bits_of_type(int cputype);
int memory_port_address_bits();

// Banks and the opbase override.
using opbase_handler = int32_t (*)(int32_t pc);  // -1: the override set the bases
void memory_set_bank_base(int bank, void* base);
opbase_handler memory_set_opbase_override(int cpunum, opbase_handler function);
void memory_set_bank_read_handler(int bank, uint32_t offset, MemHandler handler);
void memory_set_bank_write_handler(int bank, uint32_t offset, MemHandler handler);

// Accessors used by the cores of this build (the memory system defines the
// whole family; these may be inline).
uint8_t memory_readbyte_d8_a16(uint32_t address);
void memory_writebyte_d8_a16(uint32_t address, uint8_t data);
void memory_set_opbase_d8_a16(uint32_t pc);
uint8_t port_readbyte_d8_a16(uint32_t address);
void port_writebyte_d8_a16(uint32_t address, uint8_t data);

uint8_t memory_readbyte_d16be_a24(uint32_t address);
uint16_t memory_readword_d16be_a24(uint32_t address);
void memory_writebyte_d16be_a24(uint32_t address, uint8_t data);
void memory_writeword_d16be_a24(uint32_t address, uint16_t data);
void memory_set_opbase_d16be_a24(uint32_t pc);

uint8_t memory_readbyte_d32be_a32(uint32_t address);
uint16_t memory_readword_d32be_a32(uint32_t address);
uint32_t memory_readdword_d32be_a32(uint32_t address);
void memory_writebyte_d32be_a32(uint32_t address, uint8_t data);
void memory_writeword_d32be_a32(uint32_t address, uint16_t data);
void memory_writedword_d32be_a32(uint32_t address, uint32_t data);
void memory_set_opbase_d32be_a32(uint32_t pc);

// Change-PC checks: re-derive the op-code base only when the new PC's
// level-1 read-table entry differs from the one the base came from.
inline void memory_change_pc_d8_a16(uint32_t pc) {
  if (cur_memory_read_table[(pc & opcode_address_mask) >> 4] != opcode_entry) memory_set_opbase_d8_a16(pc);
}
inline void memory_change_pc_d16be_a24(uint32_t pc) {
  if (cur_memory_read_table[(pc & opcode_address_mask) >> 11] != opcode_entry) memory_set_opbase_d16be_a24(pc);
}
inline void memory_change_pc_d32be_a32(uint32_t pc) {
  if (cur_memory_read_table[(pc & opcode_address_mask) >> 15] != opcode_entry) memory_set_opbase_d32be_a32(pc);
}
