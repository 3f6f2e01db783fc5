// The memory system: memory and port maps, handler tables, accessors and the
// op-code base of the active CPU.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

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

#define MEMORY_READ_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_READ | MEMPORT_TYPE_MEM | (width), MemHandler()}
#define MEMORY_WRITE_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_WRITE | MEMPORT_TYPE_MEM | (width), MemHandler()}
#define PORT_READ_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_READ | MEMPORT_TYPE_IO | (width), MemHandler()}
#define PORT_WRITE_START(width) {MEMPORT_MARKER, MEMPORT_DIRECTION_WRITE | MEMPORT_TYPE_IO | (width), MemHandler()}
#define MEMORY_ADDRESS_BITS(bits) {MEMPORT_MARKER, MEMPORT_ABITS_MASK | (bits), MemHandler()}
#define MEMORY_END {MEMPORT_MARKER, 0, MemHandler()}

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

using opbase_handler = int32_t (*)(int32_t pc);  // -1: the override set the bases

// Host pointers per page of the active CPU's memory space when it is a
// 16-bit big-endian bus of 24 address bits (the 68000's): entry n is where
// the bytes of page n (CPU addresses n << 11 onward) lie, so that the byte
// at a is at entry + (a & 0x7ff) as RAM or a bank holds it; null for pages
// of handlers, ROM writes or subtables, and for every page of any other
// CPU, which then take the table lookup. Kept right by the memory system at
// every table fill, bank switch, handler install and context switch.
inline constexpr int PAGE16_A24_SHIFT = 11;
inline constexpr uint32_t PAGE16_A24_COUNT = 1u << (24 - PAGE16_A24_SHIFT);

// Active context of the running CPU, held in one record so that a context
// switch copies it as a block; the names below are its fields. The op-code
// bases are host addresses (integers, not pointers) as if the page were
// mapped from CPU address 0: the op-code word of pc lies at opcode_base + pc.
// The block each base was derived from is [opcode_lo, opcode_hi) and
// [opcode_arg_lo, opcode_arg_hi); fetches outside it read all ones. The same
// blocks as windows of CPU addresses for word fetches: the word at pc lies
// inside when pc - opcode_pc_lo < opcode_pc_span16, one compare (the span is
// the block's length less one, 0 for a block shorter than a word), and the
// dword at pc when pc - opcode_pc_lo < opcode_pc_span32 (the length less
// three, 0 for a block shorter than a dword); memory_opcode_window() derives
// them again after any change of a base or a bound.
struct MemoryOpcodeWords {
  uintptr_t base, arg_base;
  uintptr_t lo, hi, arg_lo, arg_hi;
  uintptr_t pc_lo, pc_span16, arg_pc_lo, arg_pc_span16;
  uintptr_t pc_span32;
};
struct MemoryContextWords {
  // The memory system's own words of the context (memory_internal.h); cold,
  // first, so that no word of the accessors sits at the record's start
  // (GCC reaches a global's first word through a separate address load).
  int cpu;
  int address_bits;
  uint8_t* ram;
  uint32_t ram_length;
  uint32_t entry;  // read-table index the op-code base was derived from
  const uint8_t* memory_read_table;  // level-1 read table of the active CPU
  const uint8_t* memory_write_table;
  const uint8_t* port_read_table;
  const uint8_t* port_write_table;
  uint8_t* const* page_read16;
  uint8_t* const* page_write16;
  opbase_handler opbase_override;  // null: none
  uint32_t address_mask;
  uint32_t port_address_mask;
};
struct MemoryActiveContext {
  MemoryContextWords words;
  MemoryOpcodeWords opcode;
};
extern MemoryActiveContext memory_active;

inline uintptr_t& opcode_base = memory_active.opcode.base;
inline uintptr_t& opcode_arg_base = memory_active.opcode.arg_base;
inline uintptr_t& opcode_lo = memory_active.opcode.lo;
inline uintptr_t& opcode_hi = memory_active.opcode.hi;
inline uintptr_t& opcode_arg_lo = memory_active.opcode.arg_lo;
inline uintptr_t& opcode_arg_hi = memory_active.opcode.arg_hi;
inline uintptr_t& opcode_pc_lo = memory_active.opcode.pc_lo;
inline uintptr_t& opcode_pc_span16 = memory_active.opcode.pc_span16;
inline uintptr_t& opcode_pc_span32 = memory_active.opcode.pc_span32;
inline uintptr_t& opcode_arg_pc_lo = memory_active.opcode.arg_pc_lo;
inline uintptr_t& opcode_arg_pc_span16 = memory_active.opcode.arg_pc_span16;
inline uint32_t& opcode_address_mask = memory_active.words.address_mask;
inline uint32_t& opcode_entry = memory_active.words.entry;
inline const uint8_t*& cur_memory_read_table = memory_active.words.memory_read_table;
inline const uint8_t*& cur_memory_write_table = memory_active.words.memory_write_table;
inline const uint8_t*& cur_port_read_table = memory_active.words.port_read_table;
inline const uint8_t*& cur_port_write_table = memory_active.words.port_write_table;
inline uint32_t& port_address_mask = memory_active.words.port_address_mask;
inline uint8_t* const*& page_read16_a24 = memory_active.words.page_read16;
inline uint8_t* const*& page_write16_a24 = memory_active.words.page_write16;
inline opbase_handler& cur_opbase_override = memory_active.words.opbase_override;
extern uint8_t* bank_base[STATIC_COUNT];

// opcode_entry holds this when the next change-pc check must re-derive the
// base; no table entry (a byte) can hold it.
enum : uint32_t { OPCODE_ENTRY_REDERIVE = 0x100 };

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
// The windows of a set of op-code words, from its bases and bounds.
inline void memory_opcode_window(MemoryOpcodeWords& w) {
  w.pc_lo = w.lo - w.base;
  w.pc_span16 = w.hi - w.lo >= 2 ? w.hi - w.lo - 1 : 0;
  w.pc_span32 = w.hi - w.lo >= 4 ? w.hi - w.lo - 3 : 0;
  w.arg_pc_lo = w.arg_lo - w.arg_base;
  w.arg_pc_span16 = w.arg_hi - w.arg_lo >= 2 ? w.arg_hi - w.arg_lo - 1 : 0;
}
inline void memory_opcode_window() { memory_opcode_window(memory_active.opcode); }
inline uint16_t cpu_readop16(uint32_t pc) {
  if (uintptr_t{pc} - opcode_pc_lo >= opcode_pc_span16) return 0xffff;
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(opcode_base + pc), 2);
  return v;
}
inline uint16_t cpu_readop_arg16(uint32_t pc) {
  if (uintptr_t{pc} - opcode_arg_pc_lo >= opcode_arg_pc_span16) return 0xffff;
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(opcode_arg_base + pc), 2);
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
// Replaces a CPU's op-code memory; fetches stay inside the block the base
// lies in, or inside length bytes from it.
void memory_set_cpu_base(int cpunum, uint8_t* base);
void memory_set_cpu_base(int cpunum, uint8_t* base, uint32_t length);
uint32_t memory_set_opcode_data_range(int cpunum, uint32_t start, uint32_t end);
int memory_address_bits_of_type(int cputype);
int memory_port_address_bits();

// Banks and the opbase override.
void memory_set_bank_base(int bank, void* base);
opbase_handler memory_set_opbase_override(int cpunum, opbase_handler function);
void memory_set_bank_read_handler(int bank, uint32_t offset, MemHandler handler);
void memory_set_bank_write_handler(int bank, uint32_t offset, MemHandler handler);

// The built-in handlers behind the static indices.
uint8_t unmapped_mem_read8(uint32_t offset);
uint16_t unmapped_mem_read16(uint32_t offset, uint32_t mem_mask);
uint32_t unmapped_mem_read32(uint32_t offset, uint32_t mem_mask);
void unmapped_mem_write8(uint32_t offset, uint8_t data);
void unmapped_mem_write16(uint32_t offset, uint16_t data, uint32_t mem_mask);
void unmapped_mem_write32(uint32_t offset, uint32_t data, uint32_t mem_mask);
uint8_t unmapped_port_read8(uint32_t offset);
uint16_t unmapped_port_read16(uint32_t offset, uint32_t mem_mask);
uint32_t unmapped_port_read32(uint32_t offset, uint32_t mem_mask);
void unmapped_port_write8(uint32_t offset, uint8_t data);
void unmapped_port_write16(uint32_t offset, uint16_t data, uint32_t mem_mask);
void unmapped_port_write32(uint32_t offset, uint32_t data, uint32_t mem_mask);
void rom_write8(uint32_t offset, uint8_t data);
void rom_write16(uint32_t offset, uint16_t data, uint32_t mem_mask);
void rom_write32(uint32_t offset, uint32_t data, uint32_t mem_mask);
void ramrom_write8(uint32_t offset, uint8_t data);
void ramrom_write16(uint32_t offset, uint16_t data, uint32_t mem_mask);
void ramrom_write32(uint32_t offset, uint32_t data, uint32_t mem_mask);
uint8_t nop_read8(uint32_t offset);
uint16_t nop_read16(uint32_t offset, uint32_t mem_mask);
uint32_t nop_read32(uint32_t offset, uint32_t mem_mask);
void nop_write8(uint32_t offset, uint8_t data);
void nop_write16(uint32_t offset, uint16_t data, uint32_t mem_mask);
void nop_write32(uint32_t offset, uint32_t data, uint32_t mem_mask);
uint8_t ram_read8(uint32_t offset);
void ram_write8(uint32_t offset, uint8_t data);
// bank1_read8 ... bank24_read8 and bank1_write8 ... bank24_write8.
#define ZOLT_DECLARE_BANK_HANDLERS(n)       \
  uint8_t bank##n##_read8(uint32_t offset); \
  void bank##n##_write8(uint32_t offset, uint8_t data);
ZOLT_DECLARE_BANK_HANDLERS(1)
ZOLT_DECLARE_BANK_HANDLERS(2)
ZOLT_DECLARE_BANK_HANDLERS(3)
ZOLT_DECLARE_BANK_HANDLERS(4)
ZOLT_DECLARE_BANK_HANDLERS(5)
ZOLT_DECLARE_BANK_HANDLERS(6)
ZOLT_DECLARE_BANK_HANDLERS(7)
ZOLT_DECLARE_BANK_HANDLERS(8)
ZOLT_DECLARE_BANK_HANDLERS(9)
ZOLT_DECLARE_BANK_HANDLERS(10)
ZOLT_DECLARE_BANK_HANDLERS(11)
ZOLT_DECLARE_BANK_HANDLERS(12)
ZOLT_DECLARE_BANK_HANDLERS(13)
ZOLT_DECLARE_BANK_HANDLERS(14)
ZOLT_DECLARE_BANK_HANDLERS(15)
ZOLT_DECLARE_BANK_HANDLERS(16)
ZOLT_DECLARE_BANK_HANDLERS(17)
ZOLT_DECLARE_BANK_HANDLERS(18)
ZOLT_DECLARE_BANK_HANDLERS(19)
ZOLT_DECLARE_BANK_HANDLERS(20)
ZOLT_DECLARE_BANK_HANDLERS(21)
ZOLT_DECLARE_BANK_HANDLERS(22)
ZOLT_DECLARE_BANK_HANDLERS(23)
ZOLT_DECLARE_BANK_HANDLERS(24)
#undef ZOLT_DECLARE_BANK_HANDLERS

// Handler tables, one per space, direction and bus width, shared by every
// CPU of that width. Entry e holds the function of index e and the start of
// the range it was last installed for; accessors pass (address - offset).
enum { MEMSPACE_MEM = 0, MEMSPACE_PORT = 1 };
enum { MEMDIR_READ = 0, MEMDIR_WRITE = 1 };
enum { MEMWIDTH_8 = 0, MEMWIDTH_16 = 1, MEMWIDTH_32 = 2 };
struct HandlerTable {
  uint32_t offset[SUBTABLE_FIRST];
  void (*func[SUBTABLE_FIRST])();
};
extern HandlerTable memory_handler_tables[2][2][3];  // [space][direction][width]


// Pairs of memory address bits and the byte-read accessor of that width.
struct ReadmemToBits {
  int bits;
  uint8_t (*handler)(uint32_t address);
};
extern const ReadmemToBits readmem_to_bits[19];

// The accessor family. Bus is 8, 16 or 32; BigEndian the byte order; Bits
// the address width; Space the memory or port space. Tables index bus units.
namespace memory_detail {

template <int Bus, int Bits>
struct Geometry {
  static constexpr int s = Bus == 8 ? 0 : Bus == 16 ? 1 : 2;
  static constexpr int eb = Bits - s;
  static constexpr int l1 = eb < 20 ? 12 : (eb + 4) / 2;
  static constexpr int l2 = eb - l1;
  static constexpr uint32_t sub_mask = (1u << l2) - 1;
  static constexpr int width_index = Bus == 8 ? MEMWIDTH_8 : Bus == 16 ? MEMWIDTH_16 : MEMWIDTH_32;
  static_assert(l2 >= 0 && l1 <= 24);
};

template <int Bus, int Bits>
inline uint32_t lookup(const uint8_t* table, uint32_t a) {
  using G = Geometry<Bus, Bits>;
  uint32_t e = table[a >> (G::l2 + G::s)];
  if (e >= SUBTABLE_FIRST) [[unlikely]]
    e = table[(1u << G::l1) + ((e - SUBTABLE_FIRST) << G::l2) + ((a >> G::s) & G::sub_mask)];
  return e;
}

// The space's mask, never wider than the accessor's own address width, so
// that a member used on tables of another width still stays inside them.
template <int Space, int Bits>
inline uint32_t masked(uint32_t address) {
  uint32_t a = address & (Space == MEMSPACE_MEM ? opcode_address_mask : port_address_mask);
  if constexpr (Bits < 32) a &= (1u << Bits) - 1;
  return a;
}
template <int Space>
inline const uint8_t* read_table() {
  return Space == MEMSPACE_MEM ? cur_memory_read_table : cur_port_read_table;
}
template <int Space>
inline const uint8_t* write_table() {
  return Space == MEMSPACE_MEM ? cur_memory_write_table : cur_port_write_table;
}

template <typename T>
inline T load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline void store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// How an accessor calls a handler: `around(call)` runs call() and gives back
// what it returns. A CPU core that keeps registers of its own across the
// accessors passes one that stores them before the handler and takes them
// back after it.
struct HandlerCall {
  template <class F>
  decltype(auto) operator()(F&& call) const {
    return call();
  }
};

// 8-bit buses: RAM directly, every other index through its handler.
template <int Bits, int Space, class Around = HandlerCall>
inline uint8_t read8_d8(uint32_t address, Around around = {}) {
  uint32_t a = masked<Space, Bits>(address);
  uint32_t e = lookup<8, Bits>(read_table<Space>(), a);
  if (e == STATIC_RAM) return bank_base[STATIC_RAM][a];
  return around([a, e] {
    const HandlerTable& h = memory_handler_tables[Space][MEMDIR_READ][MEMWIDTH_8];
    return reinterpret_cast<read8_handler>(h.func[e])(a - h.offset[e]);
  });
}
template <int Bits, int Space, class Around = HandlerCall>
inline void write8_d8(uint32_t address, uint8_t data, Around around = {}) {
  uint32_t a = masked<Space, Bits>(address);
  uint32_t e = lookup<8, Bits>(write_table<Space>(), a);
  if (e == STATIC_RAM) {
    bank_base[STATIC_RAM][a] = data;
    return;
  }
  around([a, e, data] {
    const HandlerTable& h = memory_handler_tables[Space][MEMDIR_WRITE][MEMWIDTH_8];
    reinterpret_cast<write8_handler>(h.func[e])(a - h.offset[e], data);
  });
}

// 16- and 32-bit buses: banks and RAM directly (host order per bus word),
// every other index through its handler with the access's lane. A word or
// dword at an unaligned address takes the aligned unit that holds it, on
// both paths, so it never reaches past the end of a block.
template <int Bus, bool BigEndian, int Bits, int Space>
struct Wide {
  using G = Geometry<Bus, Bits>;
  using Unit = std::conditional_t<Bus == 16, uint16_t, uint32_t>;
  using RH = std::conditional_t<Bus == 16, read16_handler, read32_handler>;
  using WH = std::conditional_t<Bus == 16, write16_handler, write32_handler>;
  static constexpr uint32_t byte_xor = BigEndian ? (Bus == 16 ? 1 : 3) : 0;
  static constexpr uint32_t word_xor = BigEndian && Bus == 32 ? 2 : 0;
  static constexpr uint32_t unit_mask = Bus == 16 ? 0xffffu : 0xffffffffu;

  // Bit position of a byte (word) at address a inside its bus unit.
  static uint32_t byte_shift(uint32_t a) { return ((a & (Bus / 8 - 1)) ^ byte_xor) * 8; }
  static uint32_t word_shift(uint32_t a) { return ((a & 2) ^ word_xor) * 8; }

  static const HandlerTable& table(int dir) { return memory_handler_tables[Space][dir][G::width_index]; }

  // The page pointers serve the 68000's member of the family.
  static constexpr bool paged = Bus == 16 && BigEndian && Bits == 24 && Space == MEMSPACE_MEM;
  static_assert(!paged || G::l2 + G::s == PAGE16_A24_SHIFT);

  static uint8_t read_byte(uint32_t address) {
    uint32_t a = masked<Space, Bits>(address);
    if constexpr (paged) {
      if (const uint8_t* p = page_read16_a24[a >> PAGE16_A24_SHIFT]) [[likely]]
        return p[(a & ((1u << PAGE16_A24_SHIFT) - 1)) ^ byte_xor];
    }
    uint32_t e = lookup<Bus, Bits>(read_table<Space>(), a);
    const HandlerTable& h = table(MEMDIR_READ);
    uint32_t off = a - h.offset[e];
    if (e <= STATIC_RAM) [[likely]]
      return bank_base[e][off ^ byte_xor];
    uint32_t shift = byte_shift(a);
    return static_cast<uint8_t>((reinterpret_cast<RH>(h.func[e])(off >> G::s, ~(0xffu << shift) & unit_mask) & unit_mask) >> shift);
  }
  static uint16_t read_word(uint32_t address) {
    uint32_t a = masked<Space, Bits>(address);
    if constexpr (paged) {
      if (const uint8_t* p = page_read16_a24[a >> PAGE16_A24_SHIFT]) [[likely]]
        return load<uint16_t>(p + (a & ((1u << PAGE16_A24_SHIFT) - 2)));
    }
    uint32_t e = lookup<Bus, Bits>(read_table<Space>(), a);
    const HandlerTable& h = table(MEMDIR_READ);
    uint32_t off = a - h.offset[e];
    if (e <= STATIC_RAM) [[likely]]
      return load<uint16_t>(bank_base[e] + ((off & ~1u) ^ word_xor));
    if constexpr (Bus == 16) {
      return static_cast<uint16_t>(reinterpret_cast<RH>(h.func[e])(off >> G::s, 0));
    } else {
      uint32_t shift = word_shift(a);
      return static_cast<uint16_t>(reinterpret_cast<RH>(h.func[e])(off >> G::s, ~(0xffffu << shift)) >> shift);
    }
  }
  static uint32_t read_dword(uint32_t address) {
    static_assert(Bus == 32);
    uint32_t a = masked<Space, Bits>(address);
    uint32_t e = lookup<Bus, Bits>(read_table<Space>(), a);
    const HandlerTable& h = table(MEMDIR_READ);
    uint32_t off = a - h.offset[e];
    if (e <= STATIC_RAM) [[likely]]
      return load<uint32_t>(bank_base[e] + (off & ~3u));
    return reinterpret_cast<RH>(h.func[e])(off >> G::s, 0);
  }
  static void write_byte(uint32_t address, uint8_t data) {
    uint32_t a = masked<Space, Bits>(address);
    if constexpr (paged) {
      if (uint8_t* p = page_write16_a24[a >> PAGE16_A24_SHIFT]) [[likely]] {
        p[(a & ((1u << PAGE16_A24_SHIFT) - 1)) ^ byte_xor] = data;
        return;
      }
    }
    uint32_t e = lookup<Bus, Bits>(write_table<Space>(), a);
    const HandlerTable& h = table(MEMDIR_WRITE);
    uint32_t off = a - h.offset[e];
    if (e <= STATIC_RAM) [[likely]] {
      bank_base[e][off ^ byte_xor] = data;
      return;
    }
    uint32_t shift = byte_shift(a);
    reinterpret_cast<WH>(h.func[e])(off >> G::s, static_cast<Unit>(uint32_t(data) << shift), ~(0xffu << shift) & unit_mask);
  }
  static void write_word(uint32_t address, uint16_t data) {
    uint32_t a = masked<Space, Bits>(address);
    if constexpr (paged) {
      if (uint8_t* p = page_write16_a24[a >> PAGE16_A24_SHIFT]) [[likely]] {
        store<uint16_t>(p + (a & ((1u << PAGE16_A24_SHIFT) - 2)), data);
        return;
      }
    }
    uint32_t e = lookup<Bus, Bits>(write_table<Space>(), a);
    const HandlerTable& h = table(MEMDIR_WRITE);
    uint32_t off = a - h.offset[e];
    if (e <= STATIC_RAM) [[likely]] {
      store<uint16_t>(bank_base[e] + ((off & ~1u) ^ word_xor), data);
      return;
    }
    if constexpr (Bus == 16) {
      reinterpret_cast<WH>(h.func[e])(off >> G::s, data, 0);
    } else {
      uint32_t shift = word_shift(a);
      reinterpret_cast<WH>(h.func[e])(off >> G::s, uint32_t(data) << shift, ~(0xffffu << shift));
    }
  }
  static void write_dword(uint32_t address, uint32_t data) {
    static_assert(Bus == 32);
    uint32_t a = masked<Space, Bits>(address);
    uint32_t e = lookup<Bus, Bits>(write_table<Space>(), a);
    const HandlerTable& h = table(MEMDIR_WRITE);
    uint32_t off = a - h.offset[e];
    if (e <= STATIC_RAM) [[likely]] {
      store<uint32_t>(bank_base[e] + (off & ~3u), data);
      return;
    }
    reinterpret_cast<WH>(h.func[e])(off >> G::s, data, 0);
  }
};

// Whether a new PC's page may have another op-code base: its level-1 read
// entry (a subtable selector never matches) differs from opcode_entry.
template <int Bus, int Bits>
inline bool pc_page_changed(uint32_t pc) {
  using G = Geometry<Bus, Bits>;
  return cur_memory_read_table[masked<MEMSPACE_MEM, Bits>(pc) >> (G::l2 + G::s)] != opcode_entry;
}

}  // namespace memory_detail

// The named members of the family.
#define ZOLT_MEM_D8(bits)                                                                                          \
  inline uint8_t memory_readbyte_d8_a##bits(uint32_t a) { return memory_detail::read8_d8<bits, MEMSPACE_MEM>(a); } \
  inline void memory_writebyte_d8_a##bits(uint32_t a, uint8_t d) { memory_detail::write8_d8<bits, MEMSPACE_MEM>(a, d); } \
  void memory_set_opbase_d8_a##bits(uint32_t pc);                                                                  \
  inline void memory_change_pc_d8_a##bits(uint32_t pc) {                                                          \
    if (memory_detail::pc_page_changed<8, bits>(pc)) memory_set_opbase_d8_a##bits(pc);                            \
  }
#define ZOLT_PORT_D8(bits)                                                                                         \
  inline uint8_t port_readbyte_d8_a##bits(uint32_t a) { return memory_detail::read8_d8<bits, MEMSPACE_PORT>(a); } \
  inline void port_writebyte_d8_a##bits(uint32_t a, uint8_t d) { memory_detail::write8_d8<bits, MEMSPACE_PORT>(a, d); }

#define ZOLT_WIDE_COMMON(prefix, tag, bus, be, bits, space)                                                          \
  inline uint8_t prefix##_readbyte_d##tag##_a##bits(uint32_t a) {                                                 \
    return memory_detail::Wide<bus, be, bits, space>::read_byte(a);                                               \
  }                                                                                                               \
  inline uint16_t prefix##_readword_d##tag##_a##bits(uint32_t a) {                                                \
    return memory_detail::Wide<bus, be, bits, space>::read_word(a);                                               \
  }                                                                                                               \
  inline void prefix##_writebyte_d##tag##_a##bits(uint32_t a, uint8_t d) {                                        \
    memory_detail::Wide<bus, be, bits, space>::write_byte(a, d);                                                  \
  }                                                                                                               \
  inline void prefix##_writeword_d##tag##_a##bits(uint32_t a, uint16_t d) {                                       \
    memory_detail::Wide<bus, be, bits, space>::write_word(a, d);                                                  \
  }
#define ZOLT_WIDE_DWORD(prefix, tag, bus, be, bits, space)                                                           \
  inline uint32_t prefix##_readdword_d##tag##_a##bits(uint32_t a) {                                               \
    return memory_detail::Wide<bus, be, bits, space>::read_dword(a);                                              \
  }                                                                                                               \
  inline void prefix##_writedword_d##tag##_a##bits(uint32_t a, uint32_t d) {                                      \
    memory_detail::Wide<bus, be, bits, space>::write_dword(a, d);                                                 \
  }
#define ZOLT_MEM_OPBASE(tag, bus, bits)           \
  void memory_set_opbase_d##tag##_a##bits(uint32_t pc); \
  inline void memory_change_pc_d##tag##_a##bits(uint32_t pc) {                          \
    if (memory_detail::pc_page_changed<bus, bits>(pc)) memory_set_opbase_d##tag##_a##bits(pc); \
  }

#define ZOLT_MEM_D16(tag, be, bits)                      \
  ZOLT_WIDE_COMMON(memory, tag, 16, be, bits, MEMSPACE_MEM) \
  ZOLT_MEM_OPBASE(tag, 16, bits)
#define ZOLT_MEM_D32(tag, be, bits)                      \
  ZOLT_WIDE_COMMON(memory, tag, 32, be, bits, MEMSPACE_MEM) \
  ZOLT_WIDE_DWORD(memory, tag, 32, be, bits, MEMSPACE_MEM)  \
  ZOLT_MEM_OPBASE(tag, 32, bits)
#define ZOLT_PORT_D16(tag, be, bits) ZOLT_WIDE_COMMON(port, tag, 16, be, bits, MEMSPACE_PORT)
#define ZOLT_PORT_D32(tag, be, bits)                    \
  ZOLT_WIDE_COMMON(port, tag, 32, be, bits, MEMSPACE_PORT) \
  ZOLT_WIDE_DWORD(port, tag, 32, be, bits, MEMSPACE_PORT)

ZOLT_MEM_D8(16)
ZOLT_MEM_D8(20)
ZOLT_MEM_D8(21)
ZOLT_MEM_D8(24)
ZOLT_PORT_D8(16)

ZOLT_MEM_D16(16be, true, 16)
ZOLT_MEM_D16(16be, true, 24)
ZOLT_MEM_D16(16be, true, 32)
ZOLT_MEM_D16(16le, false, 16)
ZOLT_MEM_D16(16le, false, 17)
ZOLT_MEM_D16(16le, false, 24)
ZOLT_MEM_D16(16le, false, 29)
ZOLT_MEM_D16(16le, false, 32)
ZOLT_PORT_D16(16be, true, 16)
ZOLT_PORT_D16(16le, false, 16)
ZOLT_PORT_D16(16le, false, 24)

ZOLT_MEM_D32(32be, true, 24)
ZOLT_MEM_D32(32be, true, 29)
ZOLT_MEM_D32(32be, true, 32)
ZOLT_MEM_D32(32le, false, 26)
ZOLT_MEM_D32(32le, false, 29)
ZOLT_MEM_D32(32le, false, 32)
ZOLT_MEM_D32(32be, true, 18)
ZOLT_PORT_D32(32be, true, 16)
ZOLT_PORT_D32(32le, false, 16)
ZOLT_PORT_D32(32le, false, 24)
