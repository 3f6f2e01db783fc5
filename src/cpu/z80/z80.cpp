// The Z80 interpreter: register record, execute loop, interrupts, every
// instruction of every prefix level, and the CPU-interface entry.
//
// Each opcode is written once as a template specialised on its byte and on
// where the PC, the count and R live. The execute loop jumps to each
// unprefixed one in place, each ending in its own step to the next, and
// switches over those of the CB, DD, ED and FD levels; the index bit
// operations, and everyone outside the loop, go through tables of the
// instantiations that work on the register record.
#include "cpu/z80/z80.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "cpu/z80/z80tables.h"
#include "log.h"
#include "memory.h"
#include "state.h"

static_assert(std::endian::native == std::endian::little, "register slots assume a little-endian host");

#define Z80_INLINE static inline __attribute__((always_inline))
#define Z80_NOINLINE __attribute__((noinline))

// ---------------------------------------------------------------------------
// State

static Z80State Z80;
int z80_icount = 0;
static uint32_t ea;    // the operand address of an index bit operation
static int after_ei;   // 1 while the instruction after EI runs inside EI

const std::array<uint8_t, 256> z80_cycles_main = z80tables::cycles_main;
const std::array<uint8_t, 256> z80_cycles_cb = z80tables::cycles_cb;
const std::array<uint8_t, 256> z80_cycles_ed = z80tables::cycles_ed;
const std::array<uint8_t, 256> z80_cycles_xy = z80tables::cycles_xy;
const std::array<uint8_t, 256> z80_cycles_xycb = z80tables::cycles_xycb;
const std::array<uint8_t, 256> z80_cycles_extra = z80tables::cycles_extra;
const std::array<uint16_t, 2048> z80_daa_table = z80tables::daa;

// Every use reads through these slots, so a replaced table acts at once.
const uint8_t* z80_cycle_tables[Z80_TABLE_COUNT] = {
    z80_cycles_main.data(), z80_cycles_cb.data(),   z80_cycles_ed.data(),
    z80_cycles_xy.data(),   z80_cycles_xycb.data(), z80_cycles_extra.data(),
};


#define CYC(t, op) z80_cycle_tables[Z80_TABLE_##t][op]

// The run loop's tables, side by side: its opcodes' places, and each
// opcode's steps on its word of count and R (see Loop), built from the main
// and extra cycle tables in use, again whenever a slot changes or is set.
struct LoopTables {
  const void* places[256];
  uint64_t deltas[256];  // one R step less the opcode's cycles
  uint64_t taken[256];   // less the extra cycles of a branch taken
  const uint8_t* of_main;
  const uint8_t* of_ex;
  // The flag tables, here so that the loop reaches them from the same base.
  uint8_t sz[256], sz_bit[256], szp[256], inc[256], dec[256];
};
static LoopTables loop_tables;

uint8_t (&z80_flags_sz)[256] = loop_tables.sz;
uint8_t (&z80_flags_sz_bit)[256] = loop_tables.sz_bit;
uint8_t (&z80_flags_szp)[256] = loop_tables.szp;
uint8_t (&z80_flags_inc)[256] = loop_tables.inc;
uint8_t (&z80_flags_dec)[256] = loop_tables.dec;

static Z80_NOINLINE void build_loop_tables(const void* const* places) {
  LoopTables& t = loop_tables;
  t.of_main = z80_cycle_tables[Z80_TABLE_op];
  t.of_ex = z80_cycle_tables[Z80_TABLE_ex];
  for (int op = 0; op < 256; op++) {
    t.places[op] = places[op];
    t.deltas[op] = (uint64_t{1} << 32) - t.of_main[op];
    t.taken[op] = uint64_t{0} - t.of_ex[op];
  }
}

// Registers.
#define rPC Z80.PC.w.l
#define rSP Z80.SP.w.l
#define rAF Z80.AF.w.l
#define rBC Z80.BC.w.l
#define rDE Z80.DE.w.l
#define rHL Z80.HL.w.l
#define rA Z80.AF.b.h
#define rF Z80.AF.b.l
#define rB Z80.BC.b.h
#define rC Z80.BC.b.l
#define rD Z80.DE.b.h
#define rE Z80.DE.b.l
#define rH Z80.HL.b.h
#define rL Z80.HL.b.l

enum : uint8_t { SF = 0x80, ZF = 0x40, YF = 0x20, HF = 0x10, XF = 0x08, VF = 0x04, NF = 0x02, CF = 0x01 };

// ---------------------------------------------------------------------------
// The loop's registers

// The PC, the count, R and the start of the instruction. The run loop
// keeps them in locals (Loop), which the compiler holds in host registers,
// along with the main cycle table and the op-code window; they go back to
// the record (out) before anything outside the core can look at them
// (memory and port handlers, the op-code base, interrupts, the idle-loop
// speed-ups and the table handlers) and are taken up from it again
// afterwards (in), with whatever that code changed. Everywhere else (the
// table handlers, interrupts, the interface calls) the same code works on
// the record itself (Record).
struct Record {
  static constexpr bool loop = false;
  uint16_t& pc = Z80.PC.w.l;
  int& icount = z80_icount;
  uint8_t& r = Z80.R;
  uint32_t& ipc = Z80.prev_pc;
  void out() {}
  void in() {}
  int count() const { return icount; }
  void take(int k) { icount -= k; }
  unsigned get_r() const { return r; }
  void set_r(unsigned v) { r = static_cast<uint8_t>(v); }
  void add_r(unsigned n) { r = static_cast<uint8_t>(r + n); }
  uint8_t cycles(unsigned op) const { return z80_cycle_tables[Z80_TABLE_op][op]; }
  void take_ex(unsigned op) { icount -= z80_cycle_tables[Z80_TABLE_ex][op]; }
  // Op-code and argument bytes, all ones outside their blocks.
  uint8_t rop() {
    r++;
    uint8_t op = cpu_readop(pc & opcode_address_mask);
    pc++;
    return op;
  }
  uint8_t arg() {
    uint8_t v = cpu_readop_arg(pc & opcode_address_mask);
    pc++;
    return v;
  }
  uint16_t arg16() {
    uint16_t lo = arg();
    uint16_t hi = arg();
    return static_cast<uint16_t>(lo | (hi << 8));
  }
};

// The loop's PC is a wider word: it leaves the 16 bits only past the last
// instruction below the top of the address space (an instruction at 0xfffc
// ends at 0x10000), which is outside the window, and every store of it
// takes its low 16 bits. The count and R share one word, R's steps times
// 2^32 plus the count: the count is its low half read as signed, R's low
// byte the rest shifted down, and one add of a table entry (one R step less
// the opcode's cycles) takes both steps of an opcode.
struct Loop {
  static constexpr bool loop = true;
  uintptr_t pc;
  uintptr_t ipc;  // (its low 32 bits)
  uint64_t cr;
  const void* const* places;  // (for building the loop's tables)
  // The op-code window: every PC p with win_lo <= p < win_hi has its four
  // bytes p ... p + 3 (the longest instruction) at base + p inside the
  // op-code block, below the top of the address space. The argument bytes
  // come from the same place; op-code memory set apart from the data, or a
  // space of fewer than 16 address bits, leaves the window empty. The loop
  // fetches in place while the PC is below lim: win_hi, or 0 once a jump
  // has left the window downwards, until the next look at the window.
  uintptr_t base;
  uintptr_t win_lo, win_hi, lim;
  // A page of the read table whose entry was found to be the one of the
  // op-code base, wholly inside the window or above it (or none): jumps
  // into it need neither test, until the next look at the window.
  uintptr_t same_page;
  // The read table and the RAM as they were at the last look (only code
  // outside the core changes them).
  const uint8_t* read_table;
  uint8_t* ram;

  void out() {
    Z80.PC.w.l = static_cast<uint16_t>(pc);
    Z80.prev_pc = static_cast<uint32_t>(ipc);
    z80_icount = count();
    Z80.R = static_cast<uint8_t>(get_r());
  }
  void in() {
    pc = Z80.PC.w.l;
    ipc = Z80.prev_pc;
    cr = (uint64_t{Z80.R} << 32) + wide(z80_icount);
    if (z80_cycle_tables[Z80_TABLE_op] != loop_tables.of_main || z80_cycle_tables[Z80_TABLE_ex] != loop_tables.of_ex)
        [[unlikely]]
      build_loop_tables(places);
    window();
  }
  static uint64_t wide(int k) { return static_cast<uint64_t>(static_cast<int64_t>(k)); }
  int count() const { return static_cast<int32_t>(static_cast<uint32_t>(cr)); }
  void take(int k) { cr -= wide(k); }
  unsigned get_r() const { return static_cast<unsigned>((cr - wide(count())) >> 32); }
  void set_r(unsigned v) { cr = (uint64_t{v} << 32) + wide(count()); }
  void add_r(unsigned n) { cr += uint64_t{n} << 32; }
  // (The memory system's word windows are the block less one and less
  // three bytes, as CPU addresses: lo - base and hi - lo - 3, or 0 for a
  // block of fewer than four bytes.)
  void window() {
    read_table = cur_memory_read_table;
    ram = bank_base[STATIC_RAM];
    base = opcode_base;
    win_lo = win_hi = lim = 0;
    same_page = ~uintptr_t{0};
    if ((opcode_address_mask & 0xffff) != 0xffff || opcode_arg_base != base || opcode_arg_pc_lo != opcode_pc_lo ||
        opcode_arg_pc_span16 != opcode_pc_span16)
      return;
    intptr_t lo = std::max<intptr_t>(0, static_cast<intptr_t>(opcode_pc_lo));
    intptr_t hi = std::min<intptr_t>(0x10000 - 3, static_cast<intptr_t>(opcode_pc_lo + opcode_pc_span32));
    if (hi > lo) {
      win_lo = static_cast<uintptr_t>(lo);
      win_hi = static_cast<uintptr_t>(hi);
      lim = pc >= win_lo ? win_hi : 0;
    }
  }
  // After a jump that kept the op-code base.
  void jumped() {
    if (pc < win_lo) [[unlikely]] lim = 0;
  }
  // A branch taken: its extra cycles.
  void take_ex(size_t op) { cr += loop_tables.taken[op]; }
  // Inside the window, checked when the instruction started: every fetch of
  // an instruction comes before anything it does that calls out.
  uint8_t rop() {
    add_r(1);
    return *reinterpret_cast<const uint8_t*>(base + pc++);
  }
  uint8_t arg() { return *reinterpret_cast<const uint8_t*>(base + pc++); }
  size_t opcode() const { return *reinterpret_cast<const uint8_t*>(base + pc); }
  uint16_t arg16() {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const void*>(base + pc), 2);
    pc += 2;
    return v;
  }
};

// Runs f with the loop's registers in the record.
template <class C, class F>
Z80_INLINE decltype(auto) outside(C& c, F&& f) {
  c.out();
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    c.in();
  } else {
    auto v = f();
    c.in();
    return v;
  }
}

// ---------------------------------------------------------------------------
// Memory, ports, fetches and the stack

// A byte of memory (MEMSPACE_MEM) or a port (MEMSPACE_PORT). While the
// loop runs, the space has all 16 address bits (the window is empty
// otherwise) and every address the loop forms is below 0x10000: a level-1
// entry of RAM is that byte of the RAM itself, without the mask or the
// subtable test. Everything else takes the accessor with the loop's
// registers in the record.
constexpr int kPageShift = memory_detail::Geometry<8, 16>::l2;

template <int Space, class C>
Z80_INLINE uint8_t read(C& c, uint32_t a) {
  if constexpr (C::loop) {
    if constexpr (Space == MEMSPACE_MEM) {
      if (c.read_table[a >> kPageShift] == STATIC_RAM) [[likely]] return c.ram[a];
    }
    return outside(c, [a] { return memory_detail::read8_d8<16, Space>(a); });
  } else {
    return memory_detail::read8_d8<16, Space>(a);
  }
}
template <int Space, class C>
Z80_INLINE void write(C& c, uint32_t a, uint8_t v) {
  if constexpr (C::loop) {
    if constexpr (Space == MEMSPACE_MEM) {
      if (cur_memory_write_table[a >> kPageShift] == STATIC_RAM) [[likely]] {
        c.ram[a] = v;
        return;
      }
    }
    outside(c, [a, v] { memory_detail::write8_d8<16, Space>(a, v); });
  } else {
    memory_detail::write8_d8<16, Space>(a, v);
  }
}
template <class C>
Z80_INLINE uint8_t RM(C& c, uint32_t a) {
  return read<MEMSPACE_MEM>(c, a);
}
template <class C>
Z80_INLINE void WM(C& c, uint32_t a, uint8_t v) {
  write<MEMSPACE_MEM>(c, a, v);
}
// The loop's words whose two bytes lie in one level-1 entry of RAM: one
// load or store of the RAM itself (a little-endian host).
Z80_INLINE bool ram_word(const uint8_t* table, uint32_t a) {
  return (a & ((1u << kPageShift) - 1)) != (1u << kPageShift) - 1 && table[a >> kPageShift] == STATIC_RAM;
}
template <class C>
Z80_INLINE bool read_ram_word([[maybe_unused]] C& c, uint32_t a, uint16_t& v) {
  if constexpr (C::loop) {
    if (ram_word(c.read_table, a)) [[likely]] {
      std::memcpy(&v, c.ram + a, 2);
      return true;
    }
  }
  return false;
}
template <class C>
Z80_INLINE bool write_ram_word([[maybe_unused]] C& c, uint32_t a, uint16_t v) {
  if constexpr (C::loop) {
    if (ram_word(cur_memory_write_table, a)) [[likely]] {
      std::memcpy(c.ram + a, &v, 2);
      return true;
    }
  }
  return false;
}

template <class C>
Z80_INLINE uint16_t RM16(C& c, uint32_t a) {
  if (uint16_t v; read_ram_word(c, a, v)) return v;
  uint16_t lo = RM(c, a);
  uint16_t hi = RM(c, (a + 1) & 0xffff);
  return static_cast<uint16_t>(lo | (hi << 8));
}
template <class C>
Z80_INLINE void WM16(C& c, uint32_t a, uint16_t v) {
  if (write_ram_word(c, a, v)) return;
  WM(c, a, static_cast<uint8_t>(v));
  WM(c, (a + 1) & 0xffff, static_cast<uint8_t>(v >> 8));
}

Z80_INLINE uint8_t readop(uint32_t a) { return cpu_readop(a & opcode_address_mask); }

// Op-code fetch: one R increment per fetch.
template <class C>
Z80_INLINE uint8_t ROP(C& c) {
  return c.rop();
}
template <class C>
Z80_INLINE uint8_t ARG(C& c) {
  return c.arg();
}
template <class C>
Z80_INLINE uint16_t ARG16(C& c) {
  return c.arg16();
}
template <class C>
Z80_INLINE void PUSH(C& c, uint16_t v) {
  rSP -= 2;
  if (write_ram_word(c, rSP, v)) return;
  WM(c, rSP, static_cast<uint8_t>(v));
  WM(c, (rSP + 1) & 0xffff, static_cast<uint8_t>(v >> 8));
}
template <class C>
Z80_INLINE uint16_t POP(C& c) {
  if (uint16_t v; read_ram_word(c, rSP, v)) {
    rSP += 2;
    return v;
  }
  uint16_t lo = RM(c, rSP);
  uint16_t hi = RM(c, (rSP + 1) & 0xffff);
  rSP += 2;
  return static_cast<uint16_t>(lo | (hi << 8));
}
// A new PC: the op-code base follows when the page's read entry is not the
// one it was derived from. (The loop's PC is a 16-bit address here.)
template <class C>
Z80_INLINE void change_pc(C& c) {
  if constexpr (C::loop) {
    uintptr_t page = c.pc >> kPageShift;
    if (page == c.same_page) [[likely]] return;
    if (c.read_table[page] != opcode_entry) {
      outside(c, [] { memory_set_opbase_d8_a16(rPC); });
    } else if ((page << kPageShift) >= c.win_lo) {
      c.same_page = page;
    }
    c.jumped();
  } else {
    if (memory_detail::pc_page_changed<8, 16>(c.pc)) outside(c, [] { memory_set_opbase_d8_a16(rPC); });
  }
}

// ---------------------------------------------------------------------------
// ALU

Z80_INLINE uint8_t inc8(uint8_t v) {
  uint8_t r = static_cast<uint8_t>(v + 1);
  rF = static_cast<uint8_t>((rF & CF) | z80_flags_inc[r]);
  return r;
}
Z80_INLINE uint8_t dec8(uint8_t v) {
  uint8_t r = static_cast<uint8_t>(v - 1);
  rF = static_cast<uint8_t>((rF & CF) | z80_flags_dec[r]);
  return r;
}

// 0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP. Bit n of
// a ^ x ^ result is the carry (borrow) into bit n, and the overflow is the
// one into bit 7 against the one out of it (bit 8 of the result).
template <int K>
Z80_INLINE void alu(uint8_t x) {
  unsigned a = rA;
  if constexpr (K == 0 || K == 1) {
    unsigned r = a + x + (K == 1 ? (rF & CF) : 0);
    unsigned t = a ^ x ^ r;
    rF = static_cast<uint8_t>(z80_flags_sz[r & 0xff] | (t & HF) | (((t >> 5) ^ (r >> 6)) & VF) | (r >> 8));
    rA = static_cast<uint8_t>(r);
  } else if constexpr (K == 2 || K == 3 || K == 7) {
    unsigned r = a - x - (K == 3 ? (rF & CF) : 0);
    unsigned t = a ^ x ^ r;
    uint8_t f = static_cast<uint8_t>(NF | (t & HF) | (((t >> 5) ^ (r >> 6)) & VF) | ((r >> 8) & CF));
    if constexpr (K == 7) {
      rF = static_cast<uint8_t>(f | (z80_flags_sz[r & 0xff] & ~(YF | XF)) | (x & (YF | XF)));
    } else {
      rF = static_cast<uint8_t>(f | z80_flags_sz[r & 0xff]);
      rA = static_cast<uint8_t>(r);
    }
  } else if constexpr (K == 4) {
    rA = static_cast<uint8_t>(a & x);
    rF = static_cast<uint8_t>(z80_flags_szp[rA] | HF);
  } else if constexpr (K == 5) {
    rA = static_cast<uint8_t>(a ^ x);
    rF = z80_flags_szp[rA];
  } else {
    rA = static_cast<uint8_t>(a | x);
    rF = z80_flags_szp[rA];
  }
}

Z80_INLINE uint16_t add16(uint16_t d, uint16_t s) {
  uint32_t r = static_cast<uint32_t>(d) + s;
  rF = static_cast<uint8_t>((rF & (SF | ZF | VF)) | (((d ^ s ^ r) >> 8) & HF) | ((r >> 16) & CF) | ((r >> 8) & (YF | XF)));
  return static_cast<uint16_t>(r);
}

Z80_INLINE void adc16(uint16_t s) {
  uint32_t d = rHL;
  uint32_t r = d + s + (rF & CF);
  rF = static_cast<uint8_t>(((r >> 8) & (SF | YF | XF)) | ((r & 0xffff) ? 0 : ZF) | (((d ^ s ^ r) >> 8) & HF) |
                            (((d ^ ~static_cast<uint32_t>(s)) & (d ^ r) & 0x8000) >> 13) | ((r >> 16) & CF));
  rHL = static_cast<uint16_t>(r);
}

Z80_INLINE void sbc16(uint16_t s) {
  uint32_t d = rHL;
  uint32_t r = d - s - (rF & CF);
  rF = static_cast<uint8_t>(((r >> 8) & (SF | YF | XF)) | ((r & 0xffff) ? 0 : ZF) | (((d ^ s ^ r) >> 8) & HF) |
                            (((d ^ s) & (d ^ r) & 0x8000) >> 13) | ((r >> 16) & CF) | NF);
  rHL = static_cast<uint16_t>(r);
}

// Rotates and shifts of the CB set: 0 RLC, 1 RRC, 2 RL, 3 RR, 4 SLA, 5 SRA, 6 SLL, 7 SRL.
template <int K>
Z80_INLINE uint8_t rot(uint8_t v) {
  unsigned r, c;
  if constexpr (K == 0) { r = (v << 1) | (v >> 7); c = v >> 7; }
  else if constexpr (K == 1) { r = (v >> 1) | (v << 7); c = v & 1; }
  else if constexpr (K == 2) { r = (v << 1) | (rF & CF); c = v >> 7; }
  else if constexpr (K == 3) { r = (v >> 1) | ((rF & CF) << 7); c = v & 1; }
  else if constexpr (K == 4) { r = v << 1; c = v >> 7; }
  else if constexpr (K == 5) { r = (v >> 1) | (v & 0x80); c = v & 1; }
  else if constexpr (K == 6) { r = (v << 1) | 1; c = v >> 7; }
  else { r = v >> 1; c = v & 1; }
  r &= 0xff;
  rF = static_cast<uint8_t>(z80_flags_szp[r] | c);
  return static_cast<uint8_t>(r);
}

// Conditions: 0 NZ, 1 Z, 2 NC, 3 C, 4 PO, 5 PE, 6 P, 7 M.
template <int K>
Z80_INLINE bool cond() {
  constexpr uint8_t mask[8] = {ZF, ZF, CF, CF, VF, VF, SF, SF};
  return ((rF & mask[K]) != 0) == ((K & 1) != 0);
}

// Register operand I: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A.
template <int I>
Z80_INLINE uint8_t& r8() {
  static_assert(I != 6);
  if constexpr (I == 0) return rB;
  else if constexpr (I == 1) return rC;
  else if constexpr (I == 2) return rD;
  else if constexpr (I == 3) return rE;
  else if constexpr (I == 4) return rH;
  else if constexpr (I == 5) return rL;
  else return rA;
}

// Register pair I of the 0x00-0x3f block: 0 BC, 1 DE, 2 HL, 3 SP.
template <int I>
Z80_INLINE uint16_t& r16() {
  if constexpr (I == 0) return rBC;
  else if constexpr (I == 1) return rDE;
  else if constexpr (I == 2) return rHL;
  else return rSP;
}

// ---------------------------------------------------------------------------
// Interrupts

// Devices of the daisy chain. The record holds four; a count or device
// number from a damaged state file never reaches past them.
Z80_INLINE int chain_size() { return Z80.irq_max < Z80_MAXDAISY ? int{Z80.irq_max} : int{Z80_MAXDAISY}; }

static void take_interrupt() {
  if (!Z80.IFF1) return;
  if (Z80.irq_max > 0 && (Z80.request_irq < 0 || Z80.request_irq >= chain_size())) return;
  Record c;
  c.ipc = 0xffffffff;
  if (Z80.HALT) {
    Z80.HALT = 0;
    c.pc++;
  }
  int v;
  Z80.IFF1 = Z80.IFF2 = 0;
  if (Z80.irq_max > 0) {
    const Z80DaisyDevice& dev = Z80.daisy[Z80.request_irq];
    v = dev.interrupt_entry ? dev.interrupt_entry(dev.param) : 0xff;
    Z80.request_irq = -1;
  } else {
    v = Z80.irq_callback ? Z80.irq_callback(0) : 0xff;
  }
  if (Z80.IM == 2) {
    PUSH(c, c.pc);
    uint32_t addr = (static_cast<uint32_t>(Z80.I) << 8) | (v & 0xff);
    c.pc = RM16(c, addr);
    Z80.extra_cycles += CYC(op, 0xcd);
  } else if (Z80.IM == 1) {
    PUSH(c, c.pc);
    c.pc = 0x38;
    Z80.extra_cycles += CYC(op, 0xff) + CYC(ex, 0xff);
  } else if ((v & 0xff0000) == 0xcd0000) {
    PUSH(c, c.pc);
    c.pc = static_cast<uint16_t>(v);
    Z80.extra_cycles += CYC(op, 0xcd) + CYC(ex, 0xff);
  } else if ((v & 0xff0000) == 0xc30000) {
    c.pc = static_cast<uint16_t>(v);
    Z80.extra_cycles += CYC(op, 0xc3) + CYC(ex, 0xff);
  } else {
    unsigned rst = 0xc7 | (v & 0x38);
    PUSH(c, c.pc);
    c.pc = static_cast<uint16_t>(v & 0x38);
    Z80.extra_cycles += CYC(op, rst) + CYC(ex, rst);
  }
  change_pc(c);
}

static void take_nmi() {
  Record c;
  c.ipc = 0xffffffff;
  if (Z80.HALT) {
    Z80.HALT = 0;
    c.pc++;
  }
  Z80.IFF1 = 0;
  PUSH(c, c.pc);
  c.pc = 0x66;
  change_pc(c);
  Z80.extra_cycles += 11;
}

// ---------------------------------------------------------------------------
// Idle-loop speed-ups

// After JR e / JP nn from the opcode byte at a: a jump to itself, or back to a
// NOP/EI or an LD SP,nn right before it, eats the rest of the slice.
static Z80_NOINLINE void jump_speedup(uint16_t a, unsigned op) {
  Record c;
  int k = CYC(op, op);
  uint16_t target = c.pc;
  if (target == a) {
    if (c.icount > 0 && k > 0) {
      int n = c.icount / k;
      c.r = static_cast<uint8_t>(c.r + n);
      c.icount -= n * k;
    }
    return;
  }
  int first;
  if (target == static_cast<uint16_t>(a - 1)) {
    uint8_t b = readop(target);
    if (b != 0x00 && b != 0xfb) return;
    first = CYC(op, 0x00);
  } else if (target == static_cast<uint16_t>(a - 3)) {
    if (readop(target) != 0x31) return;
    first = CYC(op, 0x31);
  } else {
    return;
  }
  int per = first + k;
  int t = c.icount - first;
  if (t > 0 && per > 0) {
    int n = t / per;
    c.r = static_cast<uint8_t>(c.r + 2 * n);
    c.icount -= n * per;
  }
}

template <class C>
Z80_INLINE void jump_check(C& c, uint16_t a, unsigned op) {
  if (after_ei) return;
  unsigned back = static_cast<uint16_t>(a - c.pc);
  if (back == 0 || back == 1 || back == 3) outside(c, [a, op] { jump_speedup(a, op); });
}

// After DEC BC/DE/HL (P = 0, 1, 2): LD A,hi; OR lo (or LD A,lo; OR hi) and a
// JR NZ / JP NZ back to the DEC run down the pair in one step.
static Z80_NOINLINE void dec_loop_speedup(int p) {
  Record c;
  uint16_t& pair = p == 0 ? rBC : p == 1 ? rDE : rHL;
  unsigned ld_hi = 0x78 + 2 * p, ld_lo = ld_hi + 1;  // LD A,B / LD A,C ...
  unsigned or_lo = 0xb1 + 2 * p, or_hi = or_lo - 1;  // OR C / OR B ...
  uint16_t pc = c.pc;
  uint8_t b0 = readop(pc), b1 = readop(pc + 1u);
  if (!((b0 == ld_hi && b1 == or_lo) || (b0 == ld_lo && b1 == or_hi))) return;
  int k = CYC(op, ld_hi) + CYC(op, or_lo);
  uint8_t b2 = readop(pc + 2u);
  if (b2 == 0x20 && readop(pc + 3u) == 0xfb) {
    k += CYC(op, 0x20) + CYC(ex, 0x20);
  } else if (b2 == 0xc2 && (readop(pc + 3u) | (readop(pc + 4u) << 8)) == static_cast<uint16_t>(pc - 1)) {
    k += CYC(op, 0xc2) + CYC(ex, 0xc2);
  } else {
    return;
  }
  if (k > 0) {
    int d = c.icount - k;
    if (d <= 0) return;
    int n = (d + k - 1) / k;
    if (n > pair) n = pair;
    c.r = static_cast<uint8_t>(c.r + 4 * n);
    c.icount -= n * k;
    pair = static_cast<uint16_t>(pair - n);
  } else if (c.icount > k) {
    pair = 0;  // a pass that costs nothing
  }
}

template <int P, class C>
Z80_INLINE void dec_pair(C& c) {
  uint16_t& pair = r16<P>();
  pair--;
  if (pair > 1 && c.pc <= 0xfffb && !after_ei) outside(c, [] { dec_loop_speedup(P); });
}

// ---------------------------------------------------------------------------
// Unprefixed instructions

// What a HALT eats and the interface's burn: whole 4-T-state steps, one R
// step each.
template <class C>
Z80_INLINE void burn(C& c, int cycles) {
  if (cycles > 0) {
    int n = (cycles + 3) / 4;
    c.add_r(n);
    c.take(4 * n);
  }
}

static void op_ei();
template <class C>
Z80_INLINE void prefixed_cb(C& c, unsigned op);
template <bool IY, class C>
Z80_INLINE void prefixed_xy(C& c, unsigned op);
template <class C>
Z80_INLINE void prefixed_ed(C& c, unsigned op);

template <unsigned OP, class C>
Z80_INLINE void main_op(C& c) {
  constexpr int y = (OP >> 3) & 7, z = OP & 7, p = (OP >> 4) & 3;
  if constexpr (OP >= 0x40 && OP < 0x80) {
    if constexpr (OP == 0x76) {  // HALT
      c.pc--;
      Z80.HALT = 1;
      if (!after_ei) burn(c, c.count());
    } else if constexpr (y == 6) {
      WM(c, rHL, r8<z>());
    } else if constexpr (z == 6) {
      r8<y>() = RM(c, rHL);
    } else if constexpr (y != z) {
      r8<y>() = r8<z>();
    }
  } else if constexpr (OP >= 0x80 && OP < 0xc0) {
    if constexpr (z == 6) alu<y>(RM(c, rHL));
    else alu<y>(r8<z>());
  } else if constexpr (OP < 0x40) {
    if constexpr (z == 1) {
      if constexpr (OP & 8) rHL = add16(rHL, r16<p>());
      else r16<p>() = ARG16(c);
    } else if constexpr (z == 3) {
      if constexpr (OP & 8) {
        if constexpr (p == 3) rSP--;
        else dec_pair<p>(c);
      } else {
        r16<p>()++;
      }
    } else if constexpr (z == 4 || z == 5) {
      if constexpr (y == 6) {
        uint8_t v = RM(c, rHL);
        WM(c, rHL, z == 4 ? inc8(v) : dec8(v));
      } else {
        r8<y>() = z == 4 ? inc8(r8<y>()) : dec8(r8<y>());
      }
    } else if constexpr (z == 6) {
      if constexpr (y == 6) {
        uint8_t n = ARG(c);
        WM(c, rHL, n);
      } else {
        r8<y>() = ARG(c);
      }
    } else if constexpr (OP == 0x00) {
    } else if constexpr (OP == 0x08) {
      std::swap(Z80.AF.d, Z80.AF2.d);
    } else if constexpr (OP == 0x10) {  // DJNZ
      int8_t e = static_cast<int8_t>(ARG(c));
      if (--rB) {
        c.pc = static_cast<uint16_t>(c.pc + e);
        change_pc(c);
        c.take_ex(0x10);
      }
    } else if constexpr (OP == 0x18) {  // JR e
      int8_t e = static_cast<int8_t>(ARG(c));
      uint16_t a = static_cast<uint16_t>(c.pc - 2);
      c.pc = static_cast<uint16_t>(c.pc + e);
      change_pc(c);
      jump_check(c, a, 0x18);
    } else if constexpr (z == 0) {  // JR cc,e
      int8_t e = static_cast<int8_t>(ARG(c));
      if (cond<y - 4>()) {
        c.pc = static_cast<uint16_t>(c.pc + e);
        change_pc(c);
        c.take_ex(OP);
      }
    } else if constexpr (OP == 0x02) {
      WM(c, rBC, rA);
    } else if constexpr (OP == 0x0a) {
      rA = RM(c, rBC);
    } else if constexpr (OP == 0x12) {
      WM(c, rDE, rA);
    } else if constexpr (OP == 0x1a) {
      rA = RM(c, rDE);
    } else if constexpr (OP == 0x22) {
      WM16(c, ARG16(c), rHL);
    } else if constexpr (OP == 0x2a) {
      rHL = RM16(c, ARG16(c));
    } else if constexpr (OP == 0x32) {
      WM(c, ARG16(c), rA);
    } else if constexpr (OP == 0x3a) {
      rA = RM(c, ARG16(c));
    } else if constexpr (OP == 0x07) {  // RLCA
      rA = static_cast<uint8_t>((rA << 1) | (rA >> 7));
      rF = static_cast<uint8_t>((rF & (SF | ZF | VF)) | (rA & (YF | XF | CF)));
    } else if constexpr (OP == 0x0f) {  // RRCA
      uint8_t c = rA & CF;
      rA = static_cast<uint8_t>((rA >> 1) | (rA << 7));
      rF = static_cast<uint8_t>((rF & (SF | ZF | VF)) | c | (rA & (YF | XF)));
    } else if constexpr (OP == 0x17) {  // RLA
      uint8_t r = static_cast<uint8_t>((rA << 1) | (rF & CF));
      rF = static_cast<uint8_t>((rF & (SF | ZF | VF)) | (rA >> 7) | (r & (YF | XF)));
      rA = r;
    } else if constexpr (OP == 0x1f) {  // RRA
      uint8_t r = static_cast<uint8_t>((rA >> 1) | (rF << 7));
      rF = static_cast<uint8_t>((rF & (SF | ZF | VF)) | (rA & CF) | (r & (YF | XF)));
      rA = r;
    } else if constexpr (OP == 0x27) {  // DAA
      rAF = z80tables::daa[rA | ((rF & CF) << 8) | ((rF & HF) << 5) | ((rF & NF) << 9)];
    } else if constexpr (OP == 0x2f) {  // CPL
      rA = static_cast<uint8_t>(~rA);
      rF = static_cast<uint8_t>((rF & (SF | ZF | VF | CF)) | HF | NF | (rA & (YF | XF)));
    } else if constexpr (OP == 0x37) {  // SCF
      rF = static_cast<uint8_t>((rF & (SF | ZF | VF)) | CF | (rA & (YF | XF)));
    } else if constexpr (OP == 0x3f) {  // CCF
      rF = static_cast<uint8_t>(((rF & (SF | ZF | VF | CF)) | ((rF & CF) << 4) | (rA & (YF | XF))) ^ CF);
    }
  } else {  // 0xc0-0xff
    if constexpr (z == 0) {  // RET cc
      if (cond<y>()) {
        c.pc = POP(c);
        change_pc(c);
        c.take_ex(OP);
      }
    } else if constexpr (z == 1) {
      if constexpr (OP == 0xc1) rBC = POP(c);
      else if constexpr (OP == 0xd1) rDE = POP(c);
      else if constexpr (OP == 0xe1) rHL = POP(c);
      else if constexpr (OP == 0xf1) rAF = POP(c);
      else if constexpr (OP == 0xc9) {
        c.pc = POP(c);
        change_pc(c);
      } else if constexpr (OP == 0xd9) {
        std::swap(Z80.BC.d, Z80.BC2.d);
        std::swap(Z80.DE.d, Z80.DE2.d);
        std::swap(Z80.HL.d, Z80.HL2.d);
      } else if constexpr (OP == 0xe9) {
        c.pc = rHL;
        change_pc(c);
      } else {
        rSP = rHL;
      }
    } else if constexpr (z == 2) {  // JP cc,nn
      uint16_t nn = ARG16(c);
      if (cond<y>()) {
        c.pc = nn;
        change_pc(c);
        c.take_ex(OP);
      }
    } else if constexpr (OP == 0xc3) {  // JP nn
      uint16_t nn = ARG16(c);
      uint16_t a = static_cast<uint16_t>(c.pc - 3);
      c.pc = nn;
      change_pc(c);
      jump_check(c, a, 0xc3);
    } else if constexpr (OP == 0xcb) {
      unsigned op2 = ROP(c);
      c.take(CYC(cb, op2));
      prefixed_cb(c, op2);
    } else if constexpr (OP == 0xd3) {
      unsigned n = ARG(c);
      write<MEMSPACE_PORT>(c, n | (rA << 8), rA);
    } else if constexpr (OP == 0xdb) {
      unsigned n = ARG(c);
      rA = read<MEMSPACE_PORT>(c, n | (rA << 8));
    } else if constexpr (OP == 0xe3) {  // EX (SP),HL
      uint16_t lo = RM(c, rSP);
      uint16_t hi = RM(c, (rSP + 1) & 0xffff);
      WM(c, rSP, rL);
      WM(c, (rSP + 1) & 0xffff, rH);
      rHL = static_cast<uint16_t>(lo | (hi << 8));
    } else if constexpr (OP == 0xeb) {
      std::swap(Z80.DE.d, Z80.HL.d);
    } else if constexpr (OP == 0xf3) {
      Z80.IFF1 = Z80.IFF2 = 0;
    } else if constexpr (OP == 0xfb) {
      outside(c, [] { op_ei(); });
    } else if constexpr (z == 4) {  // CALL cc,nn
      uint16_t nn = ARG16(c);
      if (cond<y>()) {
        PUSH(c, c.pc);
        c.pc = nn;
        change_pc(c);
        c.take_ex(OP);
      }
    } else if constexpr (z == 5) {
      if constexpr (OP == 0xc5) PUSH(c, rBC);
      else if constexpr (OP == 0xd5) PUSH(c, rDE);
      else if constexpr (OP == 0xe5) PUSH(c, rHL);
      else if constexpr (OP == 0xf5) PUSH(c, rAF);
      else if constexpr (OP == 0xcd) {
        uint16_t nn = ARG16(c);
        PUSH(c, c.pc);
        c.pc = nn;
        change_pc(c);
      } else if constexpr (OP == 0xdd) {
        unsigned op2 = ROP(c);
        c.take(CYC(xy, op2));
        prefixed_xy<false>(c, op2);
      } else if constexpr (OP == 0xed) {
        unsigned op2 = ROP(c);
        c.take(CYC(ed, op2));
        prefixed_ed(c, op2);
      } else {
        unsigned op2 = ROP(c);
        c.take(CYC(xy, op2));
        prefixed_xy<true>(c, op2);
      }
    } else if constexpr (z == 6) {
      alu<y>(ARG(c));
    } else {  // RST
      PUSH(c, c.pc);
      c.pc = OP & 0x38;
      change_pc(c);
    }
  }
}

// EI: the instruction after it runs before any interrupt is looked at.
static void op_ei() {
  Record c;
  if (Z80.IFF1) {
    Z80.IFF2 = 1;
    return;
  }
  Z80.IFF1 = Z80.IFF2 = 1;
  c.ipc = c.pc;
  c.r++;
  while (readop(c.pc) == 0xfb) {
    c.icount -= CYC(op, 0xfb);
    c.ipc = c.pc;
    c.pc++;
    c.r++;
  }
  bool pending = Z80.irq_state != 0 || Z80.request_irq >= 0;
  if (pending) after_ei = 1;
  unsigned op = readop(c.pc);
  c.pc++;
  c.icount -= CYC(op, op);
  z80_op_table[op]();
  if (pending) {
    after_ei = 0;
    take_interrupt();
  }
}

// ---------------------------------------------------------------------------
// CB instructions

template <unsigned OP, class C>
Z80_INLINE void cb_op(C& c) {
  constexpr int g = OP >> 6, y = (OP >> 3) & 7, z = OP & 7;
  uint8_t v;
  if constexpr (z == 6) v = RM(c, rHL);
  else v = r8<z>();
  if constexpr (g == 1) {
    rF = static_cast<uint8_t>((rF & CF) | HF | z80_flags_sz_bit[v & (1 << y)]);
  } else {
    uint8_t r;
    if constexpr (g == 0) r = rot<y>(v);
    else if constexpr (g == 2) r = static_cast<uint8_t>(v & ~(1 << y));
    else r = static_cast<uint8_t>(v | (1 << y));
    if constexpr (z == 6) WM(c, rHL, r);
    else r8<z>() = r;
  }
}

// ---------------------------------------------------------------------------
// DD / FD instructions

static Z80_NOINLINE void xy_illegal(unsigned op) {
  Record c;
  log_printf("Z80 #%d ill. opcode $%02x $%02x\n", cpu_getactivecpu(), readop(c.pc - 1u), readop(c.pc));
  z80_op_table[op]();
}

template <bool IY>
Z80_INLINE Z80Pair& xreg() {
  if constexpr (IY) return Z80.IY;
  else return Z80.IX;
}

// Register operand with H and L replaced by the index halves.
template <int I, bool IY>
Z80_INLINE uint8_t& xr8() {
  if constexpr (I == 4) return xreg<IY>().b.h;
  else if constexpr (I == 5) return xreg<IY>().b.l;
  else return r8<I>();
}

template <bool IY, class C>
Z80_INLINE uint16_t xy_ea(C& c) {
  int8_t d = static_cast<int8_t>(ARG(c));
  return static_cast<uint16_t>(xreg<IY>().w.l + d);
}

template <unsigned OP, bool IY, class C>
Z80_INLINE void xy_op(C& c) {
  if constexpr (!z80tables::xy_defined(OP)) {
    outside(c, [] { xy_illegal(OP); });
  } else {
    constexpr int y = (OP >> 3) & 7, z = OP & 7;
    Z80Pair& X = xreg<IY>();
    // Every index form counts one more R step; LD IXH,IXH and LD IXL,IXL
    // do nothing at all.
    if constexpr (IY || (OP != 0x64 && OP != 0x6d)) c.add_r(1);
    if constexpr (OP >= 0x40 && OP < 0x80) {
      if constexpr (y == 6) {
        WM(c, xy_ea<IY>(c), r8<z>());
      } else if constexpr (z == 6) {
        r8<y>() = RM(c, xy_ea<IY>(c));
      } else if constexpr (y != z) {
        xr8<y, IY>() = xr8<z, IY>();
      }
    } else if constexpr (OP >= 0x80 && OP < 0xc0) {
      if constexpr (z == 6) {
        alu<y>(RM(c, xy_ea<IY>(c)));
      } else {
        alu<y>(xr8<z, IY>());
      }
    } else if constexpr (OP == 0x09) X.w.l = add16(X.w.l, rBC);
    else if constexpr (OP == 0x19) X.w.l = add16(X.w.l, rDE);
    else if constexpr (OP == 0x29) X.w.l = add16(X.w.l, X.w.l);
    else if constexpr (OP == 0x39) X.w.l = add16(X.w.l, rSP);
    else if constexpr (OP == 0x21) X.w.l = ARG16(c);
    else if constexpr (OP == 0x22) {
      WM16(c, ARG16(c), X.w.l);
    } else if constexpr (OP == 0x2a) {
      X.w.l = RM16(c, ARG16(c));
    } else if constexpr (OP == 0x23) X.w.l++;
    else if constexpr (OP == 0x2b) X.w.l--;
    else if constexpr (OP == 0x24) X.b.h = inc8(X.b.h);
    else if constexpr (OP == 0x2c) X.b.l = inc8(X.b.l);
    else if constexpr (OP == 0x25) X.b.h = dec8(X.b.h);
    else if constexpr (OP == 0x2d) X.b.l = dec8(X.b.l);
    else if constexpr (OP == 0x26) X.b.h = ARG(c);
    else if constexpr (OP == 0x2e) X.b.l = ARG(c);
    else if constexpr (OP == 0x34 || OP == 0x35) {
      uint16_t a = xy_ea<IY>(c);
      uint8_t v = RM(c, a);
      WM(c, a, OP == 0x34 ? inc8(v) : dec8(v));
    } else if constexpr (OP == 0x36) {
      uint16_t a = xy_ea<IY>(c);
      uint8_t n = ARG(c);
      WM(c, a, n);
    } else if constexpr (OP == 0xcb) {
      ea = xy_ea<IY>(c);
      unsigned op = ARG(c);
      c.take(CYC(xycb, op));
      outside(c, [op] { z80_ddfdcb_table[op](); });
    } else if constexpr (OP == 0xe1) X.w.l = POP(c);
    else if constexpr (OP == 0xe3) {
      uint32_t lo = RM(c, rSP);
      uint32_t hi = RM(c, (rSP + 1) & 0xffff);
      WM(c, rSP, X.b.l);
      WM(c, (rSP + 1) & 0xffff, X.b.h);
      X.d = lo | (hi << 8);
    } else if constexpr (OP == 0xe5) PUSH(c, X.w.l);
    else if constexpr (OP == 0xe9) {
      c.pc = X.w.l;
      change_pc(c);
    } else if constexpr (OP == 0xf9) rSP = X.w.l;
  }
}

// ---------------------------------------------------------------------------
// DDCB / FDCB instructions (operand at ea)

template <unsigned OP, class C>
Z80_INLINE void xycb_op(C& c) {
  constexpr int g = OP >> 6, y = (OP >> 3) & 7, z = OP & 7;
  uint8_t v = RM(c, ea);
  if constexpr (g == 1) {
    rF = static_cast<uint8_t>((rF & CF) | HF | (z80_flags_sz_bit[v & (1 << y)] & ~(YF | XF)) | ((ea >> 8) & (YF | XF)));
  } else {
    uint8_t r;
    if constexpr (g == 0) r = rot<y>(v);
    else if constexpr (g == 2) r = static_cast<uint8_t>(v & ~(1 << y));
    else r = static_cast<uint8_t>(v | (1 << y));
    if constexpr (z != 6) r8<z>() = r;
    WM(c, ea, r);
  }
}

// ---------------------------------------------------------------------------
// ED instructions

static Z80_NOINLINE void ed_illegal() {
  Record c;
  log_printf("Z80 #%d ill. opcode $ed $%02x\n", cpu_getactivecpu(), readop(c.pc - 1u));
}

static Z80_NOINLINE void op_retn() {
  Record c;
  c.pc = POP(c);
  change_pc(c);
  if (!Z80.IFF1 && Z80.IFF2) {
    Z80.IFF1 = 1;
    if (Z80.irq_state != 0 || Z80.request_irq >= 0) take_interrupt();
  } else {
    Z80.IFF1 = Z80.IFF2;
  }
}

static Z80_NOINLINE void op_reti() {
  Record c;
  int d = Z80.service_irq;
  c.pc = POP(c);
  change_pc(c);
  if (d >= 0 && d < chain_size() && Z80.daisy[d].reti) Z80.daisy[d].reti(Z80.daisy[d].param);
}

// Block instructions: D = +1 or -1, REP = the repeating form.
// The repeating forms go round again: PC back to the instruction and the
// extra cycles of a repeat.
template <unsigned OP, class C>
Z80_INLINE void block_repeat(C& c) {
  c.pc -= 2;
  c.take_ex(OP);
}

template <int D, bool REP, unsigned OP, class C>
Z80_INLINE void block_ld(C& c) {
  uint8_t v = RM(c, rHL);
  WM(c, rDE, v);
  unsigned n = rA + v;
  rF = static_cast<uint8_t>((rF & (SF | ZF | CF)) | ((n & 0x02) << 4) | (n & XF));
  rHL = static_cast<uint16_t>(rHL + D);
  rDE = static_cast<uint16_t>(rDE + D);
  rBC--;
  if (rBC) {
    rF |= VF;
    if constexpr (REP) block_repeat<OP>(c);
  }
}

template <int D, bool REP, unsigned OP, class C>
Z80_INLINE void block_cp(C& c) {
  uint8_t v = RM(c, rHL);
  unsigned r = (rA - v) & 0xff;
  rHL = static_cast<uint16_t>(rHL + D);
  rBC--;
  rF = static_cast<uint8_t>((rF & CF) | (z80_flags_sz[r] & ~(YF | XF)) | ((rA ^ v ^ r) & HF) | NF);
  if (rF & HF) r = (r - 1) & 0xff;
  rF = static_cast<uint8_t>(rF | ((r & 0x02) << 4) | (r & XF));
  if (rBC) {
    rF |= VF;
    if constexpr (REP) {
      if (!(rF & ZF)) block_repeat<OP>(c);
    }
  }
}

// INI/IND/OUTI/OUTD and their repeats, after the byte v moved and B counted
// down: HL steps, the flags, and the repeat while B is not zero.
template <int D, bool REP, unsigned OP, class C>
Z80_INLINE void block_io_end(C& c, uint8_t v) {
  rHL = static_cast<uint16_t>(rHL + D);
  rF = z80_flags_sz[rB];
  if (v & 0x80) rF |= NF;
  unsigned k = ((rC + D) & 0xff) + v;
  if (k > 0xff) rF |= HF | CF;
  const uint8_t* t = D > 0 ? z80tables::block_io_pv_inc : z80tables::block_io_pv_dec;
  unsigned p = t[(rC & 3) * 4 + (v & 3)] ^ z80tables::block_io_pv_b[rB] ^ (rC >> 2) ^ (v >> 2);
  if (p & 1) rF |= VF;
  if constexpr (REP) {
    if (rB) block_repeat<OP>(c);
  }
}

template <int D, bool REP, unsigned OP, class C>
Z80_INLINE void block_in(C& c) {
  uint8_t v = read<MEMSPACE_PORT>(c, rBC);
  rB--;
  WM(c, rHL, v);
  block_io_end<D, REP, OP>(c, v);
}

template <int D, bool REP, unsigned OP, class C>
Z80_INLINE void block_out(C& c) {
  uint8_t v = RM(c, rHL);
  rB--;
  write<MEMSPACE_PORT>(c, rBC, v);
  block_io_end<D, REP, OP>(c, v);
}

template <unsigned OP, class C>
Z80_INLINE void ed_op(C& c) {
  if constexpr (!z80tables::ed_defined(OP)) {
    outside(c, [] { ed_illegal(); });
  } else if constexpr (OP >= 0xa0) {
    constexpr int D = (OP & 8) ? -1 : 1;
    constexpr bool REP = (OP & 0x10) != 0;
    if constexpr ((OP & 3) == 0) block_ld<D, REP, OP>(c);
    else if constexpr ((OP & 3) == 1) block_cp<D, REP, OP>(c);
    else if constexpr ((OP & 3) == 2) block_in<D, REP, OP>(c);
    else block_out<D, REP, OP>(c);
  } else {
    constexpr int y = (OP >> 3) & 7, p = (OP >> 4) & 3;
    constexpr int z = OP & 7;
    if constexpr (z == 0) {  // IN r,(C)
      uint8_t v = read<MEMSPACE_PORT>(c, rBC);
      rF = static_cast<uint8_t>((rF & CF) | z80_flags_szp[v]);
      if constexpr (y != 6) r8<y>() = v;
    } else if constexpr (z == 1) {  // OUT (C),r
      if constexpr (y == 6) write<MEMSPACE_PORT>(c, rBC, 0);
      else write<MEMSPACE_PORT>(c, rBC, r8<y>());
    } else if constexpr (z == 2) {
      if constexpr (OP & 8) adc16(r16<p>());
      else sbc16(r16<p>());
    } else if constexpr (z == 3) {
      uint16_t nn = ARG16(c);
      if constexpr (OP & 8) r16<p>() = RM16(c, nn);
      else WM16(c, nn, r16<p>());
    } else if constexpr (z == 4) {  // NEG
      uint8_t v = rA;
      rA = 0;
      alu<2>(v);
    } else if constexpr (z == 5) {
      if constexpr (OP & 8) outside(c, [] { op_reti(); });
      else outside(c, [] { op_retn(); });
    } else if constexpr (z == 6) {
      Z80.IM = (y & 3) == 2 ? 1 : (y & 3) == 3 ? 2 : 0;
    } else if constexpr (OP == 0x47) {
      Z80.I = rA;
    } else if constexpr (OP == 0x4f) {
      c.set_r(rA);
      Z80.R2 = rA & 0x80;
    } else if constexpr (OP == 0x57 || OP == 0x5f) {
      rA = OP == 0x57 ? Z80.I : static_cast<uint8_t>((c.get_r() & 0x7f) | Z80.R2);
      rF = static_cast<uint8_t>((rF & CF) | z80_flags_sz[rA] | (Z80.IFF2 << 2));
    } else if constexpr (OP == 0x67) {  // RRD
      uint8_t m = RM(c, rHL);
      WM(c, rHL, static_cast<uint8_t>((m >> 4) | (rA << 4)));
      rA = static_cast<uint8_t>((rA & 0xf0) | (m & 0x0f));
      rF = static_cast<uint8_t>((rF & CF) | z80_flags_szp[rA]);
    } else if constexpr (OP == 0x6f) {  // RLD
      uint8_t m = RM(c, rHL);
      WM(c, rHL, static_cast<uint8_t>((m << 4) | (rA & 0x0f)));
      rA = static_cast<uint8_t>((rA & 0xf0) | (m >> 4));
      rF = static_cast<uint8_t>((rF & CF) | z80_flags_szp[rA]);
    }
  }
}

// ---------------------------------------------------------------------------
// Handler tables

namespace {
template <unsigned N> struct OpW { static void run() { Record c; main_op<N>(c); } };
template <unsigned N> struct CbW { static void run() { Record c; cb_op<N>(c); } };
template <unsigned N> struct DdW { static void run() { Record c; xy_op<N, false>(c); } };
template <unsigned N> struct FdW { static void run() { Record c; xy_op<N, true>(c); } };
template <unsigned N> struct EdW { static void run() { Record c; ed_op<N>(c); } };
template <unsigned N> struct XycbW { static void run() { Record c; xycb_op<N>(c); } };

template <template <unsigned> class W, size_t... I>
constexpr std::array<Z80Handler, 256> make_table(std::index_sequence<I...>) {
  return {{&W<I>::run...}};
}
}  // namespace

const std::array<Z80Handler, 256> z80_op_table = make_table<OpW>(std::make_index_sequence<256>());
const std::array<Z80Handler, 256> z80_cb_table = make_table<CbW>(std::make_index_sequence<256>());
const std::array<Z80Handler, 256> z80_dd_table = make_table<DdW>(std::make_index_sequence<256>());
const std::array<Z80Handler, 256> z80_fd_table = make_table<FdW>(std::make_index_sequence<256>());
const std::array<Z80Handler, 256> z80_ed_table = make_table<EdW>(std::make_index_sequence<256>());
const std::array<Z80Handler, 256> z80_ddfdcb_table = make_table<XycbW>(std::make_index_sequence<256>());

// ---------------------------------------------------------------------------
// Dispatch

// F(h, l) for every opcode 0xhl, by its hex digits (which also name the
// loop's labels).
#define Z80_ROW(F, h) \
  F(h, 0) F(h, 1) F(h, 2) F(h, 3) F(h, 4) F(h, 5) F(h, 6) F(h, 7) F(h, 8) F(h, 9) F(h, a) F(h, b) F(h, c) F(h, d) F(h, e) F(h, f)
#define Z80_ALL(F)                                                                                                   \
  Z80_ROW(F, 0) Z80_ROW(F, 1) Z80_ROW(F, 2) Z80_ROW(F, 3) Z80_ROW(F, 4) Z80_ROW(F, 5) Z80_ROW(F, 6) Z80_ROW(F, 7) \
  Z80_ROW(F, 8) Z80_ROW(F, 9) Z80_ROW(F, a) Z80_ROW(F, b) Z80_ROW(F, c) Z80_ROW(F, d) Z80_ROW(F, e) Z80_ROW(F, f)

// The prefix levels after their second opcode byte: in the run loop a switch
// in place (the loop's registers stay where they are), elsewhere the
// tables. The undefined index and ED forms share one exit.
template <class C>
Z80_INLINE void prefixed_cb(C& c, unsigned op) {
  if constexpr (C::loop) {
    switch (op) {
#define Z80_CB(h, l) \
  case 0x##h##l: cb_op<0x##h##l>(c); break;
      Z80_ALL(Z80_CB)
#undef Z80_CB
      default: __builtin_unreachable();
    }
  } else {
    z80_cb_table[op]();
  }
}

// The case of opcode n on a level with undefined forms: a defined one runs
// and returns, an undefined one breaks out to the level's exit.
#define Z80_DEFINED_CASE(n, defined, form) \
  case (n):                                \
    if constexpr (defined(n)) {            \
      form;                                \
      return;                              \
    } else {                               \
      break;                               \
    }

template <bool IY, class C>
Z80_INLINE void prefixed_xy(C& c, unsigned op) {
  if constexpr (C::loop) {
    switch (op) {
#define Z80_XY(h, l) Z80_DEFINED_CASE(0x##h##l, z80tables::xy_defined, (xy_op<0x##h##l, IY>(c)))
      Z80_ALL(Z80_XY)
#undef Z80_XY
      default: __builtin_unreachable();
    }
    outside(c, [op] { xy_illegal(op); });
  } else {
    (IY ? z80_fd_table : z80_dd_table)[op]();
  }
}

template <class C>
Z80_INLINE void prefixed_ed(C& c, unsigned op) {
  if constexpr (C::loop) {
    switch (op) {
#define Z80_ED(h, l) Z80_DEFINED_CASE(0x##h##l, z80tables::ed_defined, ed_op<0x##h##l>(c))
      Z80_ALL(Z80_ED)
#undef Z80_ED
      default: __builtin_unreachable();
    }
    outside(c, [] { ed_illegal(); });
  } else {
    z80_ed_table[op]();
  }
}
#undef Z80_DEFINED_CASE

// ---------------------------------------------------------------------------
// Execution

// One instruction on the record, for a PC at the edge of the op-code window
// or outside it.
static Z80_NOINLINE void step() {
  Record c;
  c.ipc = c.pc;
  unsigned op = c.rop();
  c.icount -= c.cycles(op);
  z80_op_table[op]();
}

// Flattened: the cases of every level but the index bit operations, and the
// fetch, memory and flag helpers they use, all fold into the one loop. Each
// opcode ends in the loop's own step to the next one (the end of the slice,
// the window, the fetch and the jump through the table of the opcodes'
// places), so that every one has a branch of its own.
__attribute__((flatten)) static int run(int cycles) {
  z80_icount = cycles - Z80.extra_cycles;
  Z80.extra_cycles = 0;
#define Z80_PLACE(h, l) &&op_##h##l,
  static const void* const places[256] = {Z80_ALL(Z80_PLACE)};
#undef Z80_PLACE
  Loop c;
  c.places = places;
  c.in();
  size_t op;
  // (The PC steps past the opcode at its place: only the start of the
  // instruction goes through the jump.)
#define Z80_NEXT                                 \
  do {                                           \
    if (c.count() <= 0) [[unlikely]] goto done;  \
    if (c.pc >= c.lim) [[unlikely]] goto edge;   \
    c.ipc = c.pc;                                \
    op = c.opcode();                             \
    c.cr += loop_tables.deltas[op];              \
    goto* loop_tables.places[op];                \
  } while (0)
  Z80_NEXT;
#define Z80_OP(h, l)      \
  op_##h##l:              \
  c.pc = c.ipc + 1;       \
  main_op<0x##h##l>(c);   \
  Z80_NEXT;
  Z80_ALL(Z80_OP)
#undef Z80_OP
edge:
  outside(c, step);
  Z80_NEXT;
#undef Z80_NEXT
done:
  c.out();
  z80_icount -= Z80.extra_cycles;
  int ran = cycles - z80_icount;
  Z80.extra_cycles = 0;
  return ran;
}

void z80_burn(int cycles) {
  Record c;
  burn(c, cycles);
}

// A halted CPU fetches its HALT again and burns the rest of the slice: the
// loop's own steps for that instruction, without the loop's set-up.
int z80_execute(int cycles) {
  if (Z80.HALT && !after_ei && cycles - Z80.extra_cycles > 0) {
    uintptr_t p = opcode_base + (rPC & opcode_address_mask);
    if (p >= opcode_lo && p < opcode_hi && *reinterpret_cast<const uint8_t*>(p) == 0x76) {
      // (burn's steps on the count and R before they are stored.)
      int left = cycles - Z80.extra_cycles - CYC(op, 0x76);
      uint8_t r = static_cast<uint8_t>(Z80.R + 1);
      if (left > 0) {
        int n = (left + 3) / 4;
        r = static_cast<uint8_t>(r + n);
        left -= 4 * n;
      }
      Z80.extra_cycles = 0;
      Z80.prev_pc = rPC;
      Z80.R = r;
      z80_icount = left;
      return cycles - left;
    }
  }
  return run(cycles);
}

// ---------------------------------------------------------------------------
// Set-up, reset, contexts

static void build_flag_tables() {
  for (int i = 0; i < 256; i++) {
    uint8_t sz = static_cast<uint8_t>((i & (SF | YF | XF)) | (i == 0 ? ZF : 0));
    z80_flags_sz[i] = sz;
    z80_flags_sz_bit[i] = static_cast<uint8_t>(i == 0 ? sz | VF : sz);
    z80_flags_szp[i] = static_cast<uint8_t>(sz | (std::popcount(static_cast<unsigned>(i)) % 2 == 0 ? VF : 0));
    z80_flags_inc[i] = static_cast<uint8_t>(sz | (i == 0x80 ? VF : 0) | ((i & 0x0f) == 0 ? HF : 0));
    z80_flags_dec[i] = static_cast<uint8_t>(sz | NF | (i == 0x7f ? VF : 0) | ((i & 0x0f) == 0x0f ? HF : 0));
  }
}

// A state file's registers by the chip's rules: interrupt mode 0-2 (any
// other is taken as 0), R's bit 7 alone in R2, the flip-flops and the HALT
// state on or off, the daisy chain as this CPU was set up with (a file
// does not change which devices are wired to it) and its request and
// service numbers inside that chain or none.
static void z80_post_load() {
  if (Z80.IM > 2) Z80.IM = 0;
  Z80.R2 &= 0x80;
  Z80.IFF1 = Z80.IFF1 ? 1 : 0;
  Z80.IFF2 = Z80.IFF2 ? 1 : 0;
  Z80.HALT = Z80.HALT ? 1 : 0;
  uint8_t wired = 0;
  while (wired < Z80_MAXDAISY) {
    const Z80DaisyDevice& d = Z80.daisy[wired];
    if (!d.reset && !d.interrupt_entry && !d.reti) break;
    wired++;
  }
  Z80.irq_max = wired;
  for (int8_t* device : {&Z80.request_irq, &Z80.service_irq})
    if (*device < -1 || *device >= wired) *device = -1;
}

void z80_init() {
  build_flag_tables();
  {
    // The loop's tables before the first slice: a slice of no cycles builds
    // them and runs nothing (the count and the charge it leaves as they were).
    int count = z80_icount;
    int32_t extra = std::exchange(Z80.extra_cycles, 0);
    run(0);
    z80_icount = count;
    Z80.extra_cycles = extra;
  }
  int cpu = cpu_getactivecpu();
  static const char* const pairs16[] = {"AF", "BC", "DE", "HL", "IX", "IY", "PC", "SP", "AF2", "BC2", "DE2", "HL2"};
  Z80Pair* const slots16[] = {&Z80.AF, &Z80.BC, &Z80.DE, &Z80.HL, &Z80.IX, &Z80.IY,
                              &Z80.PC, &Z80.SP, &Z80.AF2, &Z80.BC2, &Z80.DE2, &Z80.HL2};
  for (int i = 0; i < 12; i++) state_save_add_u16("z80", cpu, pairs16[i], &slots16[i]->w.l, 1);
  state_save_add_u8("z80", cpu, "R", &Z80.R, 1);
  state_save_add_u8("z80", cpu, "R2", &Z80.R2, 1);
  state_save_add_u8("z80", cpu, "IFF1", &Z80.IFF1, 1);
  state_save_add_u8("z80", cpu, "IFF2", &Z80.IFF2, 1);
  state_save_add_u8("z80", cpu, "HALT", &Z80.HALT, 1);
  state_save_add_u8("z80", cpu, "IM", &Z80.IM, 1);
  state_save_add_u8("z80", cpu, "I", &Z80.I, 1);
  state_save_add_u8("z80", cpu, "irq_max", &Z80.irq_max, 1);
  state_save_add_s8("z80", cpu, "request_irq", &Z80.request_irq, 1);
  state_save_add_s8("z80", cpu, "service_irq", &Z80.service_irq, 1);
  state_save_add_u8("z80", cpu, "int_state", Z80.int_state, 4);
  state_save_add_u8("z80", cpu, "nmi_state", &Z80.nmi_state, 1);
  state_save_add_u8("z80", cpu, "irq_state", &Z80.irq_state, 1);
  state_save_add_postload(z80_post_load);
}

void z80_reset(void* param) {
  std::memset(&Z80, 0, sizeof(Z80));
  Z80.IX.d = Z80.IY.d = 0xffff;
  rF = ZF;
  Z80.request_irq = Z80.service_irq = -1;
  Z80.nmi_state = Z80.irq_state = 0;
  const Z80DaisyDevice* chain = static_cast<const Z80DaisyDevice*>(param);
  if (chain && chain[0].param != -1) {
    while (Z80.irq_max < Z80_MAXDAISY && chain->param != -1) {
      Z80.daisy[Z80.irq_max] = *chain;
      if (chain->reset) chain->reset(chain->param);
      Z80.irq_max++;
      chain++;
    }
  }
  Record c;
  change_pc(c);
}

void z80_exit() {}

uint32_t z80_get_context(void* dst) {
  if (dst) std::memcpy(dst, &Z80, sizeof(Z80));
  return sizeof(Z80State);
}

void z80_set_context(void* src) {
  if (src) std::memcpy(&Z80, src, sizeof(Z80));
  Record c;
  change_pc(c);
}

const void* z80_get_cycle_table(int which) {
  if (which >= 0 && which <= Z80_TABLE_xycb) return z80_cycle_tables[which];
  return nullptr;
}

void z80_set_cycle_table(int which, void* table) {
  if (which >= 0 && which < Z80_TABLE_COUNT) z80_cycle_tables[which] = static_cast<const uint8_t*>(table);
  if (which == Z80_TABLE_op) loop_tables.of_main = nullptr;
  if (which == Z80_TABLE_ex) loop_tables.of_ex = nullptr;
}

void z80_set_irq_callback(IrqCallback callback) { Z80.irq_callback = callback; }

// ---------------------------------------------------------------------------
// Interrupt lines

void z80_set_irq_line(int irqline, int state) {
  if (irqline == Z80_NMI_LINE) {
    if (Z80.nmi_state == static_cast<uint8_t>(state)) return;
    Z80.nmi_state = static_cast<uint8_t>(state);
    if (state == CLEAR_LINE) return;
    take_nmi();
    return;
  }
  Z80.irq_state = static_cast<uint8_t>(state);
  if (state == CLEAR_LINE) return;
  if (Z80.irq_max == 0) {
    take_interrupt();
    return;
  }
  int r = Z80.irq_callback ? Z80.irq_callback(irqline) : 0;
  int device = r >> 8, s = r & 0xff;
  const int devices = chain_size();
  if (device < 0 || device >= devices) {
    // The chain's state records only its own devices.
    log_printf("Z80 #%d daisy chain: device %d is not in the chain of %d, ignored\n", cpu_getactivecpu(), device,
               Z80.irq_max);
    return;
  }
  if (Z80.int_state[device] == s) return;
  Z80.int_state[device] = static_cast<uint8_t>(s);
  Z80.request_irq = Z80.service_irq = -1;
  for (int i = 0; i < devices; i++) {
    if (Z80.int_state[i] & Z80_INT_IEO) {
      Z80.request_irq = -1;
      Z80.service_irq = static_cast<int8_t>(i);
    }
    if (Z80.int_state[i] & Z80_INT_REQ) Z80.request_irq = static_cast<int8_t>(i);
  }
  if (Z80.request_irq >= 0) take_interrupt();
}

// ---------------------------------------------------------------------------
// Registers by number

uint32_t z80_get_reg(int regnum) {
  // (Asked at the start of every slice.)
  if (regnum == REG_PC) [[likely]] return Z80.PC.d;
  switch (regnum) {
    case Z80_PC: return rPC;
    case Z80_SP: return rSP;
    case Z80_AF: return rAF;
    case Z80_BC: return rBC;
    case Z80_DE: return rDE;
    case Z80_HL: return rHL;
    case Z80_IX: return Z80.IX.w.l;
    case Z80_IY: return Z80.IY.w.l;
    case Z80_AF2: return Z80.AF2.w.l;
    case Z80_BC2: return Z80.BC2.w.l;
    case Z80_DE2: return Z80.DE2.w.l;
    case Z80_HL2: return Z80.HL2.w.l;
    case Z80_R: return (Z80.R & 0x7f) | (Z80.R2 & 0x80);
    case Z80_I: return Z80.I;
    case Z80_IM: return Z80.IM;
    case Z80_IFF1: return Z80.IFF1;
    case Z80_IFF2: return Z80.IFF2;
    case Z80_HALT: return Z80.HALT;
    case Z80_NMI_STATE: return Z80.nmi_state;
    case Z80_IRQ_STATE: return Z80.irq_state;
    case Z80_DC0: case Z80_DC1: case Z80_DC2: case Z80_DC3: return Z80.int_state[regnum - Z80_DC0];
    case REG_PREVIOUSPC: return Z80.prev_pc & 0xffff;
    case REG_SP: return Z80.SP.d;
    default:
      if (regnum <= REG_SP_CONTENTS) {
        unsigned offset = rSP + 2u * static_cast<unsigned>(REG_SP_CONTENTS - regnum);
        if (offset > 0xfffe) return 0;
        Record c;
        uint32_t lo = RM(c, offset);
        uint32_t hi = RM(c, offset + 1);
        return lo | (hi << 8);
      }
      return 0;
  }
}

void z80_set_reg(int regnum, uint32_t value) {
  Record rec;
  uint16_t w = static_cast<uint16_t>(value);
  uint8_t b = static_cast<uint8_t>(value);
  switch (regnum) {
    case Z80_PC: rPC = w; break;
    case Z80_SP: rSP = w; break;
    case Z80_AF: rAF = w; break;
    case Z80_BC: rBC = w; break;
    case Z80_DE: rDE = w; break;
    case Z80_HL: rHL = w; break;
    case Z80_IX: Z80.IX.w.l = w; break;
    case Z80_IY: Z80.IY.w.l = w; break;
    case Z80_AF2: Z80.AF2.w.l = w; break;
    case Z80_BC2: Z80.BC2.w.l = w; break;
    case Z80_DE2: Z80.DE2.w.l = w; break;
    case Z80_HL2: Z80.HL2.w.l = w; break;
    case Z80_R: Z80.R = b; Z80.R2 = b & 0x80; break;
    case Z80_I: Z80.I = b; break;
    case Z80_IM: Z80.IM = b; break;
    case Z80_IFF1: Z80.IFF1 = b; break;
    case Z80_IFF2: Z80.IFF2 = b; break;
    case Z80_HALT: Z80.HALT = b; break;
    case Z80_NMI_STATE: z80_set_irq_line(Z80_NMI_LINE, static_cast<int>(value)); break;
    case Z80_IRQ_STATE: z80_set_irq_line(0, static_cast<int>(value)); break;
    case Z80_DC0: case Z80_DC1: case Z80_DC2: case Z80_DC3: Z80.int_state[regnum - Z80_DC0] = b; break;
    case REG_PREVIOUSPC: break;
    case REG_PC:
      rPC = w;
      change_pc(rec);
      break;
    case REG_SP: rSP = w; break;
    default:
      if (regnum <= REG_SP_CONTENTS) {
        unsigned offset = rSP + 2u * static_cast<unsigned>(REG_SP_CONTENTS - regnum);
        if (offset > 0xfffe) return;
        WM(rec, offset, b);
        WM(rec, offset + 1, static_cast<uint8_t>(value >> 8));
      }
      break;
  }
}

// ---------------------------------------------------------------------------
// Information texts and the disassembler

static const uint8_t z80_reg_layout[] = {
    Z80_PC,   Z80_SP,   Z80_AF,   Z80_BC,   Z80_DE,   Z80_HL,  255,
    Z80_IX,   Z80_IY,   Z80_AF2,  Z80_BC2,  Z80_DE2,  Z80_HL2, 255,
    Z80_R,    Z80_I,    Z80_IM,   Z80_IFF1, Z80_IFF2, 255,
    Z80_NMI_STATE, Z80_IRQ_STATE, Z80_DC0, Z80_DC1, Z80_DC2, Z80_DC3, 0,
};

static const uint8_t z80_win_layout[] = {
    27, 0, 53, 4,    // register window (top right)
    0,  0, 26, 22,   // disassembly window (left)
    27, 5, 53, 8,    // memory window 1
    27, 14, 53, 8,   // memory window 2
    0,  23, 80, 1,   // command line
    0,
};

const char* z80_info(void* context, int regnum) {
  static char buffer[32][48];
  static int which = 0;
  which = (which + 1) % 32;
  char* out = buffer[which];
  out[0] = '\0';
  const Z80State* r = context ? static_cast<const Z80State*>(context) : &Z80;
  const size_t n = sizeof(buffer[0]);
  switch (regnum) {
    case Z80_PC: std::snprintf(out, n, "PC:%04X", r->PC.w.l); break;
    case Z80_SP: std::snprintf(out, n, "SP:%04X", r->SP.w.l); break;
    case Z80_AF: std::snprintf(out, n, "AF:%04X", r->AF.w.l); break;
    case Z80_BC: std::snprintf(out, n, "BC:%04X", r->BC.w.l); break;
    case Z80_DE: std::snprintf(out, n, "DE:%04X", r->DE.w.l); break;
    case Z80_HL: std::snprintf(out, n, "HL:%04X", r->HL.w.l); break;
    case Z80_IX: std::snprintf(out, n, "IX:%04X", r->IX.w.l); break;
    case Z80_IY: std::snprintf(out, n, "IY:%04X", r->IY.w.l); break;
    case Z80_AF2: std::snprintf(out, n, "AF'%04X", r->AF2.w.l); break;
    case Z80_BC2: std::snprintf(out, n, "BC'%04X", r->BC2.w.l); break;
    case Z80_DE2: std::snprintf(out, n, "DE'%04X", r->DE2.w.l); break;
    case Z80_HL2: std::snprintf(out, n, "HL'%04X", r->HL2.w.l); break;
    case Z80_R: std::snprintf(out, n, "R:%02X", (r->R & 0x7f) | (r->R2 & 0x80)); break;
    case Z80_I: std::snprintf(out, n, "I:%02X", r->I); break;
    case Z80_IM: std::snprintf(out, n, "IM:%X", r->IM); break;
    case Z80_IFF1: std::snprintf(out, n, "IFF1:%X", r->IFF1); break;
    case Z80_IFF2: std::snprintf(out, n, "IFF2:%X", r->IFF2); break;
    case Z80_HALT: std::snprintf(out, n, "HALT:%X", r->HALT); break;
    case Z80_NMI_STATE: std::snprintf(out, n, "NMI:%X", r->nmi_state); break;
    case Z80_IRQ_STATE: std::snprintf(out, n, "IRQ:%X", r->irq_state); break;
    case Z80_DC0: case Z80_DC1: case Z80_DC2: case Z80_DC3: {
      int d = regnum - Z80_DC0;
      if (d < Z80.irq_max) std::snprintf(out, n, "DC%d:%X", d, r->int_state[d]);
      break;
    }
    case CPU_INFO_FLAGS: {
      static const char names[] = "SZ5H3PNC";
      for (int i = 0; i < 8; i++) out[i] = (r->AF.b.l & (0x80 >> i)) ? names[i] : '.';
      out[8] = '\0';
      break;
    }
    case CPU_INFO_NAME: return "Z80";
    case CPU_INFO_FAMILY: return "Zilog Z80";
    case CPU_INFO_VERSION: return "3.3";
    case CPU_INFO_FILE: return "src/cpu/z80/z80";
    case CPU_INFO_CREDITS: return "Z80 interpreter of the ZOLT team.";
    case CPU_INFO_REG_LAYOUT: return reinterpret_cast<const char*>(z80_reg_layout);
    case CPU_INFO_WIN_LAYOUT: return reinterpret_cast<const char*>(z80_win_layout);
    default: break;
  }
  return out;
}

uint32_t z80_dasm(char* buffer, uint32_t pc) {
  std::snprintf(buffer, 4, "$%02X", readop(pc));
  return 1;
}

// ---------------------------------------------------------------------------
// CPU-interface entry

const CpuInterface z80_cpu_interface = {
    CPU_Z80,
    z80_init,
    z80_reset,
    z80_exit,
    z80_execute,
    z80_burn,
    z80_get_context,
    z80_set_context,
    z80_get_cycle_table,
    z80_set_cycle_table,
    z80_get_reg,
    z80_set_reg,
    z80_set_irq_line,
    z80_set_irq_callback,
    z80_info,
    z80_dasm,
    1,       // irq lines
    0xff,    // default vector
    &z80_icount,
    1.0,     // overclock
    -1000,   // default irq line: use the stored vector
    8,       // data bus
    memory_readbyte_d8_a16,
    memory_writebyte_d8_a16,
    nullptr,
    nullptr,
    0,       // pc offset
    memory_set_opbase_d8_a16,
    0,       // address shift
    16,      // address bits
    CPU_IS_LE,
    1,       // alignment
    4,       // longest instruction
};
