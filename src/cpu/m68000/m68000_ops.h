// Shared machinery of the 68000 instruction handlers: register and flag
// access, operand fetch, effective addresses, cycle rules and the decode
// table through which every family registers its handlers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "memory.h"

namespace m68k {

#define CTX m68000_context
#define PC m68000_context.pc
#define DREG(n) m68000_context.dar[(n)]
#define AREG(n) m68000_context.dar[8 + (n)]

// Effective-address kinds, in the order of the opcode's mode field; mode 7
// continues with its register field.
enum Ea : int { DN, AN, AI, PI, PD, DI, IX, AW, AL, PCDI, PCIX, IMM, EA_KINDS };

constexpr uint32_t bit(int k) { return 1u << k; }
constexpr uint32_t EA_ALL = 0xfff;
constexpr uint32_t EA_DATA = EA_ALL & ~bit(AN);
constexpr uint32_t EA_MEM = EA_ALL & ~(bit(DN) | bit(AN));
constexpr uint32_t EA_ALT = bit(DN) | bit(AN) | bit(AI) | bit(PI) | bit(PD) | bit(DI) | bit(IX) | bit(AW) | bit(AL);
constexpr uint32_t EA_DATA_ALT = EA_ALT & ~bit(AN);
constexpr uint32_t EA_MEM_ALT = EA_DATA_ALT & ~bit(DN);
constexpr uint32_t EA_CONTROL = bit(AI) | bit(DI) | bit(IX) | bit(AW) | bit(AL) | bit(PCDI) | bit(PCIX);
constexpr uint32_t EA_CTRL_ALT = bit(AI) | bit(DI) | bit(IX) | bit(AW) | bit(AL);

// Opcode bits of the 6-bit EA field for a kind (mode in bits 3-5, register
// in bits 0-2), and the mask of the bits that the kind fixes.
constexpr uint32_t ea_bits(int k) { return k < 7 ? uint32_t(k) << 3 : 0x38u | uint32_t(k - 7); }
constexpr uint32_t ea_mask(int k) { return k < 7 ? 0x38u : 0x3fu; }
constexpr bool is_mem(int k) { return k >= AI && k != IMM; }

// Effective-address time, by kind, for byte/word and long operands.
constexpr int ea_time(int k, int sz) {
  constexpr int bw[EA_KINDS] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 0};
  constexpr int l[EA_KINDS] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 0};
  return sz == 4 ? l[k] : bw[k];
}

// Index of a control kind in the per-mode cycle lists of JMP, JSR, LEA and
// PEA: (An), d16(An), d8(An,Xn), abs.W, abs.L, d16(PC), d8(PC,Xn).
constexpr int ctrl_index(int k) {
  switch (k) {
    case AI: return 0;
    case DI: return 1;
    case IX: return 2;
    case AW: return 3;
    case AL: return 4;
    case PCDI: return 5;
    default: return 6;
  }
}

template <int SZ> constexpr uint32_t size_mask() { return SZ == 1 ? 0xffu : SZ == 2 ? 0xffffu : 0xffffffffu; }
template <int SZ> constexpr int size_bits() { return SZ * 8; }
template <int SZ> inline uint32_t msb(uint32_t v) { return (v >> (SZ * 8 - 1)) & 1; }
template <int SZ> inline int32_t sext(uint32_t v) {
  if constexpr (SZ == 1) return int8_t(v);
  else if constexpr (SZ == 2) return int16_t(v);
  else return int32_t(v);
}

// ---- memory --------------------------------------------------------------
// Set while the data slots of m68000_memory hold the 24-bit bus's own
// accessors.
extern bool direct_memory;
void update_direct_memory();

// What the handlers' accesses read, taken again whenever a run starts (the
// memory system keeps both fixed while this CPU's context is active): the
// address mask inside the 24 bits, and the page pointers of reads and
// writes, all null when the data slots are not the bus's own accessors.
extern uint32_t amask;
extern uint8_t* const* pages_read;
extern uint8_t* const* pages_write;
void take_memory_view();

// The host bytes of page m >> 11 that RAM or a bank serves whole (DIR:
// MEMDIR_READ or MEMDIR_WRITE); none otherwise.
template <int DIR> [[gnu::always_inline]] inline uint8_t* page_of(uint32_t m) {
  return (DIR == MEMDIR_READ ? pages_read : pages_write)[m >> PAGE16_A24_SHIFT];
}
constexpr uint32_t kPageMask = (1u << PAGE16_A24_SHIFT) - 1;

// A long whose two words lie in one page that RAM or a bank serves whole:
// its host bytes, from the page pointers; none otherwise. As for a word, an
// odd address takes the aligned words.
template <int DIR> [[gnu::always_inline]] inline uint8_t* long_in_one_page(uint32_t a) {
  const uint32_t m = a & amask;
  if ((m & kPageMask) > kPageMask - 3) return nullptr;
  uint8_t* p = page_of<DIR>(m);
  return p ? p + (m & (kPageMask - 1)) : nullptr;
}

// The accesses that the page pointers do not serve, out of the handlers'
// path: the 24-bit bus's own accessors, or the slots of m68000_memory.
[[gnu::noinline]] uint32_t rd8_slow(uint32_t a);
[[gnu::noinline]] uint32_t rd16_slow(uint32_t a);
[[gnu::noinline]] uint32_t rd32_slow(uint32_t a);
[[gnu::noinline]] void wr8_slow(uint32_t a, uint32_t v);
[[gnu::noinline]] void wr16_slow(uint32_t a, uint32_t v);
[[gnu::noinline]] void wr32_slow(uint32_t a, uint32_t v);

// A read that the page pointers serve: its value in v; false otherwise.
template <int SZ> [[gnu::always_inline]] inline bool rd_fast(uint32_t a, uint32_t& v) {
  if constexpr (SZ == 4) {
    const uint8_t* p = long_in_one_page<MEMDIR_READ>(a);
    if (!p) return false;
    v = uint32_t(memory_detail::load<uint16_t>(p)) << 16 | memory_detail::load<uint16_t>(p + 2);
  } else {
    const uint32_t m = a & amask;
    const uint8_t* p = page_of<MEMDIR_READ>(m);
    if (!p) return false;
    if constexpr (SZ == 1) v = p[(m & kPageMask) ^ 1];
    else v = memory_detail::load<uint16_t>(p + (m & (kPageMask - 1)));
  }
  return true;
}
[[gnu::always_inline]] inline uint32_t rd8(uint32_t a) {
  uint32_t v;
  if (rd_fast<1>(a, v)) [[likely]] return v;
  return rd8_slow(a);
}
[[gnu::always_inline]] inline uint32_t rd16(uint32_t a) {
  uint32_t v;
  if (rd_fast<2>(a, v)) [[likely]] return v;
  return rd16_slow(a);
}
[[gnu::always_inline]] inline uint32_t rd32(uint32_t a) {
  uint32_t v;
  if (rd_fast<4>(a, v)) [[likely]] return v;
  return rd32_slow(a);
}
[[gnu::always_inline]] inline void wr8(uint32_t a, uint32_t v) {
  const uint32_t m = a & amask;
  if (uint8_t* p = page_of<MEMDIR_WRITE>(m)) [[likely]] {
    p[(m & kPageMask) ^ 1] = uint8_t(v);
    return;
  }
  wr8_slow(a, v);
}
[[gnu::always_inline]] inline void wr16(uint32_t a, uint32_t v) {
  const uint32_t m = a & amask;
  if (uint8_t* p = page_of<MEMDIR_WRITE>(m)) [[likely]] {
    memory_detail::store<uint16_t>(p + (m & (kPageMask - 1)), uint16_t(v));
    return;
  }
  wr16_slow(a, v);
}
[[gnu::always_inline]] inline void wr32(uint32_t a, uint32_t v) {
  if (uint8_t* p = long_in_one_page<MEMDIR_WRITE>(a)) [[likely]] {
    memory_detail::store<uint16_t>(p, uint16_t(v >> 16));
    memory_detail::store<uint16_t>(p + 2, uint16_t(v));
    return;
  }
  wr32_slow(a, v);
}

// The same accesses for a handler that needs a value of its own after them
// (its opcode, a jump target): the slow paths hand it back, so that nothing
// stays live across their call and the handlers' path saves no registers.
[[gnu::noinline]] uint64_t rd8_slow_keep(uint32_t a, uint32_t keep);
[[gnu::noinline]] uint64_t rd16_slow_keep(uint32_t a, uint32_t keep);
[[gnu::noinline]] uint64_t rd32_slow_keep(uint32_t a, uint32_t keep);
[[gnu::noinline]] uint32_t wr32_slow_keep(uint32_t a, uint32_t v, uint32_t keep);
template <int SZ> [[gnu::always_inline]] inline uint32_t rd_keep(uint32_t a, uint32_t& keep) {
  uint32_t v;
  if (rd_fast<SZ>(a, v)) [[likely]] return v;
  uint64_t r;
  if constexpr (SZ == 1) r = rd8_slow_keep(a, keep);
  else if constexpr (SZ == 2) r = rd16_slow_keep(a, keep);
  else r = rd32_slow_keep(a, keep);
  keep = uint32_t(r >> 32);
  return uint32_t(r);
}
[[gnu::always_inline]] inline uint32_t wr32_keep(uint32_t a, uint32_t v, uint32_t keep) {
  if (uint8_t* p = long_in_one_page<MEMDIR_WRITE>(a)) [[likely]] {
    memory_detail::store<uint16_t>(p, uint16_t(v >> 16));
    memory_detail::store<uint16_t>(p + 2, uint16_t(v));
    return keep;
  }
  return wr32_slow_keep(a, v, keep);
}

template <int SZ> [[gnu::always_inline]] inline uint32_t rd(uint32_t a) {
  if constexpr (SZ == 1) return rd8(a);
  else if constexpr (SZ == 2) return rd16(a);
  else return rd32(a);
}
template <int SZ> [[gnu::always_inline]] inline void wr(uint32_t a, uint32_t v) {
  if constexpr (SZ == 1) wr8(a, v);
  else if constexpr (SZ == 2) wr16(a, v);
  else wr32(a, v);
}
template <int SZ> inline uint32_t rd_pcrel(uint32_t a) {
  if constexpr (SZ == 1) return m68000_memory.read8_pcrel(a);
  else if constexpr (SZ == 2) return m68000_memory.read16_pcrel(a);
  else return m68000_memory.read32_pcrel(a);
}

// Records the opcode address of an instruction that touches memory.
inline void mark() { CTX.ppc = PC - 2; }

// ---- instruction stream --------------------------------------------------
inline uint32_t fetch16() {
  uint32_t v = cpu_readop_arg16(PC);
  PC += 2;
  return v;
}
inline uint32_t fetch32() {
  uint32_t hi = cpu_readop_arg16(PC);
  uint32_t lo = cpu_readop_arg16(PC + 2);
  PC += 4;
  return hi << 16 | lo;
}
template <int SZ> inline uint32_t fetch_imm() {
  if constexpr (SZ == 1) return fetch16() & 0xff;
  else if constexpr (SZ == 2) return fetch16();
  else return fetch32();
}

// ---- flags ---------------------------------------------------------------
// While running, N and V are bit 31 of flag_n and flag_v (their other bits
// mean nothing), Z is set when notz is 0, C and X are 0 or 1: a result's
// sign bit is moved to bit 31 by a shift (none for a long), and the words
// are read back into the chip's CCR bits wherever the CCR or SR is seen.
template <int SZ> inline uint32_t top(uint32_t v) { return v << (32 - SZ * 8); }
template <int SZ> inline void set_nz(uint32_t res) {
  const uint32_t t = top<SZ>(res);  // zero exactly when the sized result is
  CTX.flag_n = t;
  CTX.notz = t;
}
template <int SZ> inline void set_logic(uint32_t res) {
  set_nz<SZ>(res);
  CTX.flag_v = 0;
  CTX.flag_c = 0;
}
inline bool flag_n_set(const M68000Context& c = CTX) { return int32_t(c.flag_n) < 0; }
inline bool flag_v_set(const M68000Context& c = CTX) { return int32_t(c.flag_v) < 0; }
// N == V, as GE tests it.
inline bool n_equals_v() { return int32_t(CTX.flag_n ^ CTX.flag_v) >= 0; }
inline uint32_t compose_ccr(const M68000Context& c = CTX) {
  return (c.x & 1) << 4 | (c.flag_n >> 31) << 3 | (c.notz == 0) << 2 | (c.flag_v >> 31) << 1 | c.flag_c;
}
inline uint32_t compose_sr(const M68000Context& c = CTX) { return c.sr_high << 8 | compose_ccr(c); }
inline void set_ccr(uint32_t v) {
  CTX.x = (v >> 4) & 1;
  CTX.flag_n = (v & 8) << 28;
  CTX.notz = !((v >> 2) & 1);
  CTX.flag_v = (v & 2) << 30;
  CTX.flag_c = v & 1;
}
inline bool supervisor() { return CTX.sr_high & 0x20; }
// The SR word into the mode byte and the flags, without the stack switch
// that set_sr adds when S changes.
inline void load_sr_word(uint32_t v) {
  CTX.sr_high = (v >> 8) & 0xa7;
  set_ccr(v & 0x1f);
}

// Loads the whole SR, switching stacks when S changes.
void set_sr(uint32_t v);
// Takes a pending interrupt that the current mask lets through.
void check_irq();

// The sixteen conditions.
inline bool cond(uint32_t cc) {
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !CTX.flag_c && CTX.notz;             // HI
    case 3: return CTX.flag_c || !CTX.notz;             // LS
    case 4: return !CTX.flag_c;                         // CC
    case 5: return CTX.flag_c;                          // CS
    case 6: return CTX.notz;                            // NE
    case 7: return !CTX.notz;                           // EQ
    case 8: return !flag_v_set();                       // VC
    case 9: return flag_v_set();                        // VS
    case 10: return !flag_n_set();                      // PL
    case 11: return flag_n_set();                       // MI
    case 12: return n_equals_v();                       // GE
    case 13: return !n_equals_v();                      // LT
    case 14: return CTX.notz && n_equals_v();           // GT
    default: return !CTX.notz || !n_equals_v();         // LE
  }
}

// ---- effective addresses -------------------------------------------------
inline uint32_t index_ea(uint32_t base) {
  uint32_t ext = fetch16();
  uint32_t xn = CTX.dar[ext >> 12];
  if (!(ext & 0x800)) xn = uint32_t(int32_t(int16_t(xn)));
  return base + uint32_t(int32_t(int8_t(ext))) + xn;
}

// Address of a memory operand; (An)+ and -(An) update the register.
template <int EA, int SZ> inline uint32_t ea_addr(uint32_t reg) {
  constexpr uint32_t step = SZ;
  if constexpr (EA == AI) return AREG(reg);
  else if constexpr (EA == PI) {
    uint32_t a = AREG(reg);
    AREG(reg) = a + ((SZ == 1 && reg == 7) ? 2 : step);
    return a;
  } else if constexpr (EA == PD) {
    uint32_t a = AREG(reg) - ((SZ == 1 && reg == 7) ? 2 : step);
    AREG(reg) = a;
    return a;
  } else if constexpr (EA == DI) {
    uint32_t a = AREG(reg);
    return a + uint32_t(int32_t(int16_t(fetch16())));
  } else if constexpr (EA == IX) return index_ea(AREG(reg));
  else if constexpr (EA == AW) return uint32_t(int32_t(int16_t(fetch16())));
  else if constexpr (EA == AL) return fetch32();
  else if constexpr (EA == PCDI) {
    uint32_t base = PC;
    return base + uint32_t(int32_t(int16_t(fetch16())));
  } else if constexpr (EA == PCIX) {
    uint32_t base = PC;
    return index_ea(base);
  } else {
    return 0;  // register and immediate kinds have no address
  }
}

// Source operand of any kind, zero-extended.
template <int EA, int SZ> inline uint32_t read_ea(uint32_t reg) {
  if constexpr (EA == DN) return DREG(reg) & size_mask<SZ>();
  else if constexpr (EA == AN) return AREG(reg) & size_mask<SZ>();
  else if constexpr (EA == IMM) return fetch_imm<SZ>();
  else if constexpr (EA == PCDI || EA == PCIX) return rd_pcrel<SZ>(ea_addr<EA, SZ>(reg));
  else return rd<SZ>(ea_addr<EA, SZ>(reg));
}

// read_ea for a handler that needs `keep` (its opcode) afterwards.
template <int EA, int SZ> inline uint32_t read_ea_keep(uint32_t reg, uint32_t& keep) {
  if constexpr (is_mem(EA) && EA != PCDI && EA != PCIX) return rd_keep<SZ>(ea_addr<EA, SZ>(reg), keep);
  else return read_ea<EA, SZ>(reg);
}

// Stores into the low SZ bytes of a data register.
template <int SZ> inline void write_dreg(uint32_t reg, uint32_t v) {
  if constexpr (SZ == 4) DREG(reg) = v;
  else DREG(reg) = (DREG(reg) & ~size_mask<SZ>()) | (v & size_mask<SZ>());
}

// ---- program flow --------------------------------------------------------
// The table through which the handlers dispatch the next instruction: the
// decode table, or while a request waits the table whose every entry goes
// back to the run loop (see threaded below).
extern const M68000Handler* dispatch;
extern M68000Handler return_table[65536];

// Requests for the run loop: bit 0 ends the slice, bit 1 tests interrupts.
// A request also sets bit 31, which the run loop tests together with the
// counter, and turns the handlers' dispatch to the return table, so that
// the chain ends after the current instruction with no test of its own;
// the counter stays exact for everyone who reads it.
extern uint32_t attention;
// Bits 2 and 3 finish the last instruction's jump at its end (see jump).
enum : uint32_t { ATTN_END = 1, ATTN_IRQ = 2, ATTN_NEW_PC = 4, ATTN_ODD_PC = 8, ATTN_PENDING = 0x80000000u };
inline void request(uint32_t what) {
  attention |= what | ATTN_PENDING;
  dispatch = return_table;
}

// Ends the slice when the counter has reached zero (the instructions that
// stop on zero as well as on a negative count).
inline void end_on_zero() {
  if (m68x_icount <= 0) request(ATTN_END);
}

// A new PC: the same page keeps its op-code base, tested inline; another
// page goes to the memory system (or to a driver's own change-PC slot).
[[gnu::always_inline]] inline void change_pc(uint32_t pc) {
  if (m68000_memory.change_pc == m68000_change_pc) {
    if (__builtin_expect(memory_detail::pc_page_changed<16, 24>(pc), 0)) memory_set_opbase_d16be_a24(pc);
  } else {
    m68000_memory.change_pc(pc);
  }
}

// An odd branch, jump or return target: vector 3 with target - 2 pushed.
[[gnu::cold, gnu::noinline]] void address_error(uint32_t target);

// A taken branch, jump or return that ends its instruction: the same page
// of the 24-bit bus's own change-PC keeps its op-code base, tested inline;
// a new page (or a driver's change-PC slot) and an odd target, which takes
// the address error, are finished by the run loop as the instruction ends
// (finish_jump), before anything else happens, so that the handlers'
// path makes no call of its own.
// 0 while the change-PC slot is the 24-bit bus's own, else a bit that no
// table entry and no opcode_entry holds, so that every jump is finished.
extern uint32_t entry_flip;
extern uint32_t odd_target;
[[gnu::always_inline]] inline void jump(uint32_t target) {
  if (__builtin_expect(target & 1, 0)) {
    odd_target = target;
    request(ATTN_ODD_PC);
    return;
  }
  CTX.last_jump = target;
  PC = target & amask;  // (the 24-bit bus's mask is never wider than its 24 bits)
  if (__builtin_expect((cur_memory_read_table[PC >> PAGE16_A24_SHIFT] ^ entry_flip) != opcode_entry, 0))
    request(ATTN_NEW_PC);
}
void finish_jump();
// The same at once, for an instruction that goes on after its jump.
inline void jump_now(uint32_t target) {
  if (__builtin_expect(target & 1, 0)) {
    address_error(target);
    return;
  }
  CTX.last_jump = target;
  PC = target & opcode_address_mask;
  change_pc(PC);
}

// A privileged instruction in user mode: PC back to the opcode, vector 8.
inline void privilege_violation() {
  PC -= 2;
  CTX.ppc = PC;
  m68000_exception(8);
}

[[gnu::always_inline]] inline void push32(uint32_t v) {
  AREG(7) -= 4;
  wr32(AREG(7), v);
}
// push32 for a handler that needs `keep` (a jump target) afterwards: keep.
[[gnu::always_inline]] inline uint32_t push32_keep(uint32_t v, uint32_t keep) {
  AREG(7) -= 4;
  return wr32_keep(AREG(7), v, keep);
}
[[gnu::always_inline]] inline void push16(uint32_t v) {
  AREG(7) -= 2;
  wr16(AREG(7), v);
}
[[gnu::always_inline]] inline uint32_t pop32() {
  uint32_t v = rd32(AREG(7));
  AREG(7) += 4;
  return v;
}
[[gnu::always_inline]] inline uint32_t pop16() {
  uint32_t v = rd16(AREG(7));
  AREG(7) += 2;
  return v;
}

// ---- decode table --------------------------------------------------------
struct DecodeEntry {
  uint16_t pattern, mask;
  M68000Handler handler;
};
// An instruction's own handler, which the dispatch table reaches through
// threaded below.
using Op = void (*)(uint32_t opcode);
using DecodeList = std::vector<DecodeEntry>;

void illegal(uint32_t op);

// Family registration (one per family file).
void decode_move(DecodeList& out);
void decode_arith(DecodeList& out);
void decode_logic(DecodeList& out);
void decode_shift(DecodeList& out);
void decode_bit(DecodeList& out);
void decode_flow(DecodeList& out);
void decode_misc(DecodeList& out);

// Threaded dispatch: every handler, once its instruction is done, fetches
// the next opcode and calls its handler itself, so that each handler has an
// indirect branch of its own. An optimising compiler turns the call into a
// jump in the -O2 builds (CMake says so with ZOLT_M68K_CHAIN_JUMPS), so
// the chain runs on one frame until the counter falls below 0 or a request
// turns the dispatch to the return table. Where the call may stay a call
// (other optimisation levels, the sanitizers) the chain also ends when the
// counter falls below chain_floor, which the run loop sets kChainCycles
// below the counter (never below 0): as every instruction costs at least 4
// cycles, the stack then holds at most kChainCycles / 4 frames. An opcode
// outside the op-code window (all ones) takes a path of its own, out of the
// handlers' way.
// The PC past the opcode and the counter travel from handler to handler in
// registers as well: each handler stores them as the live PC and counter
// first (the memory copies stay exact for everyone who reads them), and the
// compiler then keeps working on the registers wherever nothing between
// can change the memory copies, instead of waiting on each handler's stores
// to come back through memory.
#if defined(ZOLT_M68K_CHAIN_JUMPS) && defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
#define M68K_CHAIN_JUMPS 1
#else
#define M68K_CHAIN_JUMPS 0
#endif
inline constexpr int32_t kChainCycles = 1024;
extern int32_t chain_floor;
[[gnu::cold, gnu::noinline]] void dispatch_outside_window(uint32_t pc);
// (noipa: each handler keeps its own dispatch jump, none is split off and
// shared between handlers. clang has no such attribute; noinline is the
// nearest it offers.)
#if defined(__clang__)
#define M68K_THREADED_ATTR [[gnu::noinline]]
#else
#define M68K_THREADED_ATTR [[gnu::noipa]]
#endif
template <Op H> M68K_THREADED_ATTR void threaded(uint32_t op, uint32_t pc, int32_t cycles) {
  PC = pc;
  m68x_icount = cycles;
  H(op);
  const int32_t left = m68x_icount;
  if (__builtin_expect(left < (M68K_CHAIN_JUMPS ? 0 : chain_floor), 0)) return;
  const uint32_t next_pc = PC;
  if (__builtin_expect(uintptr_t{next_pc} - opcode_pc_lo >= opcode_pc_span16, 0)) return dispatch_outside_window(next_pc);
  const uint32_t next = memory_detail::load<uint16_t>(reinterpret_cast<const uint8_t*>(opcode_base + next_pc));
  dispatch[next](next, next_pc + 2, left);
}
#define TH(...) (&::m68k::threaded<__VA_ARGS__>)

// Adds one handler per EA kind in the set: pattern | ea_bits(k).
template <class Gen>
inline void add_ea(DecodeList& out, uint32_t pattern, uint32_t fixed_mask, uint32_t kinds, Gen gen) {
  for (int k = 0; k < EA_KINDS; ++k)
    if (kinds & bit(k))
      out.push_back({uint16_t(pattern | ea_bits(k)), uint16_t(fixed_mask | ea_mask(k)), gen(k)});
}

// Picks F<K>::run for a run-time kind k out of the 12 instantiations.
template <template <int> class F, int... K>
inline M68000Handler pick_impl(int k, std::integer_sequence<int, K...>) {
  static constexpr M68000Handler table[] = {TH(&F<K>::run)...};
  return table[k];
}
template <template <int> class F> inline M68000Handler pick(int k) {
  return pick_impl<F>(k, std::make_integer_sequence<int, EA_KINDS>{});
}
// F<A, K>::run and F<A, B, K>::run for a run-time kind k.
template <template <int, int> class F, int A, int... K>
inline M68000Handler pick1_impl(int k, std::integer_sequence<int, K...>) {
  static constexpr M68000Handler table[] = {TH(&F<A, K>::run)...};
  return table[k];
}
template <template <int, int> class F, int A> inline M68000Handler pick1(int k) {
  return pick1_impl<F, A>(k, std::make_integer_sequence<int, EA_KINDS>{});
}
template <template <int, int, int> class F, int A, int B, int... K>
inline M68000Handler pick2_impl(int k, std::integer_sequence<int, K...>) {
  static constexpr M68000Handler table[] = {TH(&F<A, B, K>::run)...};
  return table[k];
}
template <template <int, int, int> class F, int A, int B> inline M68000Handler pick2(int k) {
  return pick2_impl<F, A, B>(k, std::make_integer_sequence<int, EA_KINDS>{});
}

// Adds F<A, SZ, K> for the byte, word and long sizes, whose opcodes carry
// the size in bits 6-7 (0, 1, 2) above pattern.
template <template <int, int, int> class F, int A>
inline void add_ea_sizes(DecodeList& out, uint32_t pattern, uint32_t fixed_mask, uint32_t kinds) {
  add_ea(out, pattern | 0x00, fixed_mask, kinds, [](int k) { return pick2<F, A, 1>(k); });
  add_ea(out, pattern | 0x40, fixed_mask, kinds, [](int k) { return pick2<F, A, 2>(k); });
  add_ea(out, pattern | 0x80, fixed_mask, kinds, [](int k) { return pick2<F, A, 4>(k); });
}

}  // namespace m68k
