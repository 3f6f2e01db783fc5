// What every opcode handler of the 68020-class core shares: registers and
// flags of the live record, the instruction stream through the prefetch,
// effective addresses, operand access, condition tests, the SR, exceptions,
// model and privilege tests, and the rows through which a family enters the
// pattern table.
//
// A handler takes no arguments: the opcode word is in m68x_state.ir and pc
// points past it. It fetches its extension words in instruction order,
// reads and writes memory only through m68x_memory with the address ANDed
// with addr_mask (the PC-relative reads too, so that a 24-bit model sees
// its bus's mirrors wherever an address lands), stores
// flags unnormalised, and lowers m68x_icount only by what its operands or
// outcome add: its threaded form (below) charges the opcode's base cycles
// after it returns. A handler whose form the model lacks tests cpu_type itself and
// takes the illegal-instruction exception before any extension word.
#pragma once

#include <cstdint>

#include "cpu/m68000/m68020.h"
#include "memory.h"

namespace m68x {

inline constexpr M68kState& S = m68x_state;

#define M68X_DREG(n) m68x_state.regs[(n)]
#define M68X_AREG(n) m68x_state.regs[8 + (n)]

// Register fields of the opcode word.
inline uint32_t reg_x() { return (S.ir >> 9) & 7; }
inline uint32_t reg_y() { return S.ir & 7; }

// Operand sizes in bytes.
template <int SZ> constexpr uint32_t size_mask() { return SZ == 1 ? 0xffu : SZ == 2 ? 0xffffu : 0xffffffffu; }
inline uint32_t sext8(uint32_t v) { return uint32_t(int32_t(int8_t(uint8_t(v)))); }
inline uint32_t sext16(uint32_t v) { return uint32_t(int32_t(int16_t(uint16_t(v)))); }
template <int SZ> inline uint32_t sext(uint32_t v) {
  if constexpr (SZ == 1) return sext8(v);
  else if constexpr (SZ == 2) return sext16(v);
  else return v;
}

// A byte or word result into a data register replaces only its low bits.
template <int SZ> inline void set_dreg(uint32_t n, uint32_t v) {
  constexpr uint32_t m = size_mask<SZ>();
  S.regs[n] = (S.regs[n] & ~m) | (v & m);
}

// ---- instruction stream ------------------------------------------------------
// The op-code word at address a, from op-code memory (all ones outside the
// block that the op-code base lies in).
inline uint32_t opcode_word(uint32_t a) {
  return cpu_readop16((a ^ m68x_memory.opcode_xor) & opcode_address_mask);
}
// The refill of a word at a time (out of line: the dword path below is the
// one that op-code memory takes).
[[gnu::noinline]] inline void prefetch_refill_words(uint32_t aligned) {
  S.prefetch_addr = aligned;
  uint32_t a = aligned & S.addr_mask;
  S.prefetch_data = opcode_word(a) << 16 | opcode_word(a + 2);
}
// A 32-bit big-endian bus keeps op-code memory as host dwords (opcode_xor
// 2): the two words of an aligned dword are then the host dword at
// a & opcode_address_mask (a mask that keeps the low address bits, as every
// memory space's does where it has a window), read at once when the dword
// lies inside the window. False, having done nothing, for any other dword.
inline bool prefetch_refill_dword(uint32_t aligned) {
  const uint32_t h = aligned & S.addr_mask & opcode_address_mask;
  if (uintptr_t{h} - opcode_pc_lo >= opcode_pc_span32 || m68x_memory.opcode_xor != 2) [[unlikely]]
    return false;
  S.prefetch_addr = aligned;
  S.prefetch_data = memory_detail::load<uint32_t>(reinterpret_cast<const uint8_t*>(opcode_base + h));
  return true;
}
inline void prefetch_refill(uint32_t aligned) {
  if (!prefetch_refill_dword(aligned)) [[unlikely]]
    prefetch_refill_words(aligned);
}
// The word at pc out of the filled prefetch.
inline uint32_t prefetch_word(uint32_t pc) { return (pc & 2) ? S.prefetch_data & 0xffff : S.prefetch_data >> 16; }

}  // namespace m68x

// The word at pc through the prefetch (refilled when the aligned address
// changes); pc += 2. Writes to memory never refresh the buffer.
[[gnu::always_inline]] inline uint32_t m68x_fetch_ext() {
  using m68x::S;
  uint32_t pc = S.pc;
  if ((pc & ~3u) != S.prefetch_addr) m68x::prefetch_refill(pc & ~3u);
  S.pc = pc + 2;
  return m68x::prefetch_word(pc);
}
// A long: two words, high first; one starting in the low half of a dword
// refills between its words. pc += 4.
inline uint32_t m68x_fetch_ext32() {
  using m68x::S;
  uint32_t pc = S.pc;
  if ((pc & ~3u) != S.prefetch_addr) m68x::prefetch_refill(pc & ~3u);
  S.pc = pc + 4;
  if (!(pc & 2)) return S.prefetch_data;
  uint32_t hi = S.prefetch_data & 0xffff;
  m68x::prefetch_refill(pc + 2);
  return hi << 16 | S.prefetch_data >> 16;
}

// The data read of the (d16,PC) and (d8,PC,Xn) source forms, the address
// ANDed with the model's mask: inside the active CPU's op-code data range
// from op-code memory, else through the interface. Bits is 8, 16 or 32.
bool m68x_in_opcode_data_range(uint32_t address);
template <int Bits> inline uint32_t m68x_read_pcrel(uint32_t address) {
  address &= m68x_state.addr_mask;
  if (m68x_in_opcode_data_range(address)) {
    if constexpr (Bits == 8) {
      uint32_t w = m68x::opcode_word(address & ~1u);
      return (address & 1) ? w & 0xff : w >> 8;
    } else if constexpr (Bits == 16) {
      return m68x::opcode_word(address);
    } else {
      return m68x::opcode_word(address) << 16 | m68x::opcode_word((address + 2) & m68x_state.addr_mask);
    }
  }
  if constexpr (Bits == 8) return m68x_memory.read8(address);
  else if constexpr (Bits == 16) return m68x_memory.read16(address);
  else return m68x_memory.read32(address);
}

// The (d8,An,Xn) and (d8,PC,Xn) address from base (An, or the address of the
// index word), not masked: brief format on every model, the full format on
// the 020 models with its extra cycles (out of line: index word e, the index
// value x sign-extended as the word asks).
uint32_t calc_indexed_ea_full(uint32_t base, uint32_t e, uint32_t x);
inline uint32_t calc_indexed_ea(uint32_t base) {
  using m68x::S;
  const uint32_t e = m68x_fetch_ext();
  uint32_t x = S.regs[e >> 12];
  if (!(e & 0x800)) x = m68x::sext16(x);
  if (S.cpu_type & 3) return base + x + m68x::sext8(e);
  if (!(e & 0x100)) {
    if (S.cpu_type & M68X_CPU_68020) x <<= (e >> 9) & 3;
    return base + x + m68x::sext8(e);
  }
  return calc_indexed_ea_full(base, e, x);
}

// ---- status register ---------------------------------------------------------
inline uint32_t m68x_sr_of(const M68kState& s) {
  return s.flag_t1 | s.flag_t0 | (s.flag_s << 11) | (s.flag_m << 11) | s.irq_mask | ((s.flag_x & 0x100) >> 4) |
         ((s.flag_n & 0x80) >> 4) | (s.flag_notz == 0 ? 4u : 0u) | ((s.flag_v & 0x80) >> 6) | ((s.flag_c >> 8) & 1);
}
inline uint32_t m68x_get_sr() { return m68x_sr_of(m68x_state); }
inline void m68x_set_ccr(uint32_t v) {
  using m68x::S;
  S.flag_x = (v & 0x10) << 4;
  S.flag_n = (v & 8) << 4;
  S.flag_notz = (v & 4) ? 0 : 1;
  S.flag_v = (v & 2) << 6;
  S.flag_c = (v & 1) << 8;
}
// The stack-pointer slot of a mode: 0 user, 4 interrupt, 6 master.
inline uint32_t m68x_sp_slot(const M68kState& s) { return s.flag_s | (s.flag_m & (s.flag_s >> 1)); }
// The whole SR (ANDed with the model's mask), switching A7 to the new mode's
// stack; handlers that write SR call take_pending_interrupt after it.
inline void m68x_set_sr(uint32_t v) {
  using m68x::S;
  v &= S.sr_valid_mask;
  S.flag_t1 = v & 0x8000;
  S.flag_t0 = v & 0x4000;
  S.irq_mask = v & 0x700;
  m68x_set_ccr(v);
  S.sp_slots[m68x_sp_slot(S)] = S.regs[15];
  S.flag_s = (v >> 11) & 4;
  S.flag_m = (v >> 11) & 2;
  S.regs[15] = S.sp_slots[m68x_sp_slot(S)];
}

// ---- conditions ----------------------------------------------------------------
// The sixteen conditions on the stored words (C bit 8, N and V bit 7, not-Z
// whole).
template <int CC> inline bool m68x_cond() {
  using m68x::S;
  if constexpr (CC == 0) return true;
  else if constexpr (CC == 1) return false;
  else if constexpr (CC == 2) return !(S.flag_c & 0x100) && S.flag_notz;
  else if constexpr (CC == 3) return (S.flag_c & 0x100) || !S.flag_notz;
  else if constexpr (CC == 4) return !(S.flag_c & 0x100);
  else if constexpr (CC == 5) return (S.flag_c & 0x100) != 0;
  else if constexpr (CC == 6) return S.flag_notz != 0;
  else if constexpr (CC == 7) return S.flag_notz == 0;
  else if constexpr (CC == 8) return !(S.flag_v & 0x80);
  else if constexpr (CC == 9) return (S.flag_v & 0x80) != 0;
  else if constexpr (CC == 10) return !(S.flag_n & 0x80);
  else if constexpr (CC == 11) return (S.flag_n & 0x80) != 0;
  else if constexpr (CC == 12) return !((S.flag_n ^ S.flag_v) & 0x80);
  else if constexpr (CC == 13) return ((S.flag_n ^ S.flag_v) & 0x80) != 0;
  else if constexpr (CC == 14) return !((S.flag_n ^ S.flag_v) & 0x80) && S.flag_notz;
  else return ((S.flag_n ^ S.flag_v) & 0x80) || !S.flag_notz;
}
bool m68x_test_cond(uint32_t code);

// ---- exceptions -------------------------------------------------------------------
// The frame: plain (68000 short, others format 0) or with the instruction's
// address (68000 short, 68010 format 0, 020 models format 2 with prev_pc).
enum M68xFrame { M68X_FRAME_PLAIN, M68X_FRAME_ADDRESS };
// The charge: replace the opcode's base cycles by the exception's, or add
// the exception's to them.
enum M68xCharge { M68X_CHARGE_REPLACE, M68X_CHARGE_ADD };
// Supervisor entry, the frame with the current pc, the new pc from the
// vector (no substitute for a zero one), change-PC and the charge.
void m68x_raise_exception(uint32_t vector, M68xFrame frame, M68xCharge charge);

namespace m68x {

// A form that the model lacks: the illegal-instruction exception, stacking
// the opcode address + 2, costing exactly its exception cycles.
inline void refuse() { m68x_raise_exception(4, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE); }
// Model tests: the 68010 and later, the 020 models, the 68020 alone.
inline bool is_010_up() { return (S.cpu_type & 0x0e) != 0; }
inline bool is_020_class() { return (S.cpu_type & 0x0c) != 0; }
inline bool is_68020() { return (S.cpu_type & 8) != 0; }
inline bool is_000_010() { return (S.cpu_type & 3) != 0; }
inline bool is_68000() { return S.cpu_type == 1; }
// Privileged forms test S before any extension word: false after taking
// the privilege violation.
inline bool supervisor_or_trap() {
  if (S.flag_s) return true;
  m68x_raise_exception(8, M68X_FRAME_PLAIN, M68X_CHARGE_REPLACE);
  return false;
}

// ---- operands -------------------------------------------------------------------------
// Data accesses, the address ANDed with the model's mask. While the live
// interface is the 68020's, its aligned accesses run here, through the
// accessors its functions call.
template <int SZ> inline uint32_t read(uint32_t a) {
  a &= S.addr_mask;
  if constexpr (SZ == 1) {
    const auto f = m68x_memory.read8;
    if (f == memory_readbyte_d32be_a32) [[likely]]
      return memory_readbyte_d32be_a32(a);
    return f(a);
  } else if constexpr (SZ == 2) {
    const auto f = m68x_memory.read16;
    if (f == m68020_read16 && !(a & 1)) [[likely]]
      return memory_readword_d32be_a32(a);
    return f(a);
  } else {
    const auto f = m68x_memory.read32;
    if (f == m68020_read32 && !(a & 3)) [[likely]]
      return memory_readdword_d32be_a32(a);
    return f(a);
  }
}
template <int SZ> inline void write(uint32_t a, uint32_t v) {
  a &= S.addr_mask;
  if constexpr (SZ == 1) {
    const auto f = m68x_memory.write8;
    if (f == memory_writebyte_d32be_a32) [[likely]]
      return memory_writebyte_d32be_a32(a, uint8_t(v));
    f(a, uint8_t(v));
  } else if constexpr (SZ == 2) {
    const auto f = m68x_memory.write16;
    if (f == m68020_write16 && !(a & 1)) [[likely]]
      return memory_writeword_d32be_a32(a, uint16_t(v));
    f(a, uint16_t(v));
  } else {
    const auto f = m68x_memory.write32;
    if (f == m68020_write32 && !(a & 3)) [[likely]]
      return memory_writedword_d32be_a32(a, v);
    f(a, v);
  }
}
template <int SZ> inline uint32_t fetch_imm() {
  if constexpr (SZ == 1) return m68x_fetch_ext() & 0xff;
  else if constexpr (SZ == 2) return m68x_fetch_ext();
  else return m68x_fetch_ext32();
}
// A new PC: stored unmasked, reported to the memory system masked.
inline void jump(uint32_t target) {
  S.pc = target;
  const auto f = m68x_memory.change_pc;
  if (f == m68020_change_pc) [[likely]]
    return memory_change_pc_d32be_a32(target & S.addr_mask);
  f(target & S.addr_mask);
}

// Addressing forms, in the order of the handler names: dn, an, ai, pi,
// pi7, pd, pd7, disp, idx, aw, al, pcdisp, pcidx, imm. The pi7 and pd7
// forms are the byte operands on A7, which step by 2.
enum Ea : int { DN, AN, AI, PI, PI7, PD, PD7, DI, IX, AW, AL, PCDI, PCIX, IMM, EA_FORMS };

constexpr bool is_memory(int ea) { return ea >= AI && ea <= PCIX; }
constexpr bool is_pcrel(int ea) { return ea == PCDI || ea == PCIX; }
// The opcode's 6-bit EA field for a form (mode in bits 5-3, register in
// 2-0; pi7 and pd7 with register 7), and the bits that the form fixes.
constexpr uint32_t ea_field(int ea) {
  constexpr uint32_t f[EA_FORMS] = {0x00, 0x08, 0x10, 0x18, 0x1f, 0x20, 0x27, 0x28, 0x30, 0x38, 0x39, 0x3a, 0x3b, 0x3c};
  return f[ea];
}
constexpr uint32_t ea_field_mask(int ea) { return ea == PI7 || ea == PD7 || ea >= AW ? 0x3f : 0x38; }
// The same for a destination field in bits 11-6 (register in 11-9, mode in
// 8-6), as MOVE has it.
constexpr uint32_t ea_dest_field(int ea) {
  uint32_t f = ea_field(ea);
  return (f & 7) << 9 | (f & 0x38) << 3;
}
constexpr uint32_t ea_dest_field_mask(int ea) {
  uint32_t m = ea_field_mask(ea);
  return (m & 7) << 9 | (m & 0x38) << 3;
}

// The address of a memory operand of form EA on register r (0-7) with its
// side effects (post-increment and pre-decrement written back first), not
// masked. Extension words are fetched here, so an instruction's own
// immediate must be fetched before.
template <int SZ, int EA> inline uint32_t ea_address(uint32_t r) {
  static_assert(is_memory(EA));
  if constexpr (EA == AI) {
    return S.regs[8 + r];
  } else if constexpr (EA == PI) {
    uint32_t a = S.regs[8 + r];
    S.regs[8 + r] = a + SZ;
    return a;
  } else if constexpr (EA == PI7) {
    uint32_t a = S.regs[15];
    S.regs[15] = a + 2;
    return a;
  } else if constexpr (EA == PD) {
    return S.regs[8 + r] -= SZ;
  } else if constexpr (EA == PD7) {
    return S.regs[15] -= 2;
  } else if constexpr (EA == DI) {
    uint32_t base = S.regs[8 + r];
    return base + sext16(m68x_fetch_ext());
  } else if constexpr (EA == IX) {
    return calc_indexed_ea(S.regs[8 + r]);
  } else if constexpr (EA == AW) {
    return sext16(m68x_fetch_ext());
  } else if constexpr (EA == AL) {
    return m68x_fetch_ext32();
  } else if constexpr (EA == PCDI) {
    uint32_t base = S.pc;
    return base + sext16(m68x_fetch_ext());
  } else {
    return calc_indexed_ea(S.pc);
  }
}

// A source operand of form EA on register r, zero-extended from its size
// (an address register gives its low bits; the PC-relative forms read
// program space).
template <int SZ, int EA> inline uint32_t read_ea(uint32_t r) {
  if constexpr (EA == DN) {
    return S.regs[r] & size_mask<SZ>();
  } else if constexpr (EA == AN) {
    return S.regs[8 + r] & size_mask<SZ>();
  } else if constexpr (EA == IMM) {
    return fetch_imm<SZ>();
  } else if constexpr (is_pcrel(EA)) {
    return m68x_read_pcrel<SZ * 8>(ea_address<SZ, EA>(r));
  } else {
    return read<SZ>(ea_address<SZ, EA>(r));
  }
}

// ---- flags ------------------------------------------------------------------------------
// N and not-Z of a result of the size (N's word holds the result shifted so
// that its sign lands in bit 7).
template <int SZ> inline void set_nz(uint32_t res) {
  S.flag_n = SZ == 1 ? res : SZ == 2 ? res >> 8 : res >> 24;
  S.flag_notz = res & size_mask<SZ>();
}
// Logical results: N and Z from the result, V and C cleared, X kept.
template <int SZ> inline void set_logic(uint32_t res) {
  set_nz<SZ>(res);
  S.flag_v = 0;
  S.flag_c = 0;
}

}  // namespace m68x

// ---- threaded dispatch -----------------------------------------------------------------------
// The execute loop runs each instruction through the threaded form of its
// handler: the handler, the charge of the opcode's base cycles, then the
// next instruction's fetch and its own threaded form, so that every handler
// ends in an indirect branch of its own (an optimising compiler turns the
// call into a jump). The chain goes back to the loop once the counter is
// down to m68x_chain_floor, which the loop sets at most kM68xChainCycles
// below the counter and never below 0: every instruction costs at least 2
// cycles, so where the call stays a call (unoptimised builds, the
// sanitizers) the stack holds at most kM68xChainCycles / 2 frames. Each
// step is the loop's own: prev_pc, the opcode word into ir, the handler,
// the charge by ir. The opcode word and the pc travel in registers too;
// the counter stays in memory.
inline constexpr int32_t kM68xChainCycles = 1024;
// The step whose opcode word needs the refill of a word at a time (out of
// line, entered by a jump).
void m68x_chain_slow();
[[gnu::always_inline]] inline void m68x_chain_next() {
  using m68x::S;
  if (m68x_icount <= m68x_chain_floor) return;
  const uint32_t pc = S.pc;
  S.prev_pc = pc;
  if ((pc & ~3u) != S.prefetch_addr && !m68x::prefetch_refill_dword(pc & ~3u)) [[unlikely]]
    return m68x_chain_slow();
  // (pc + 2 reaches the record in the threaded form.)
  const uint32_t ir = m68x::prefetch_word(pc);
  m68x_thread_table[ir](ir, pc + 2);
}
// (noipa: each handler keeps its own dispatch jump, none is split off and
// shared between handlers. clang has no such attribute; noinline is the
// nearest it offers. flatten: the handler and its helpers are inlined into
// the threaded form.)
#if defined(__clang__)
#define M68X_THREADED_ATTR [[gnu::noinline, gnu::flatten]]
#else
#define M68X_THREADED_ATTR [[gnu::noipa, gnu::flatten]]
#endif
template <M68xHandler H> M68X_THREADED_ATTR void m68x_threaded(uint32_t ir, uint32_t pc) {
  // The record gets the opcode word and the pc it would hold: stored here,
  // they reach the handler's reads in registers.
  m68x::S.ir = ir;
  m68x::S.pc = pc;
  H();
  m68x_icount -= m68x::S.insn_cycles[m68x::S.ir];
  m68x_chain_next();
}

// ---- pattern rows ---------------------------------------------------------------------------
// m68x_row(handler, mask, match, c68000, c68010, c68020): a row with its
// handler's threaded form. The handler is a template argument, so that the
// threaded form can be instantiated for it; the macro rejoins a handler name
// whose template arguments the preprocessor split at their commas.
template <M68xHandler H>
constexpr HandlerPattern m68x_row_of(uint32_t mask, uint32_t match, uint8_t c68000, uint8_t c68010,
                                     uint8_t c68020) {
  return HandlerPattern{H, mask, match, {c68000, c68010, c68020}, 0, &m68x_threaded<H>};
}
#define M68X_ROW_6(h, ...) m68x_row_of<h>(__VA_ARGS__)
#define M68X_ROW_7(h1, h2, ...) m68x_row_of<h1, h2>(__VA_ARGS__)
#define M68X_ROW_8(h1, h2, h3, ...) m68x_row_of<h1, h2, h3>(__VA_ARGS__)
#define M68X_ROW_9(h1, h2, h3, h4, ...) m68x_row_of<h1, h2, h3, h4>(__VA_ARGS__)
#define M68X_ROW_10(h1, h2, h3, h4, h5, ...) m68x_row_of<h1, h2, h3, h4, h5>(__VA_ARGS__)
#define M68X_ROW_11(h1, h2, h3, h4, h5, h6, ...) m68x_row_of<h1, h2, h3, h4, h5, h6>(__VA_ARGS__)
#define M68X_ROW_PICK(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, n, ...) M68X_ROW_##n
#define m68x_row(...) M68X_ROW_PICK(__VA_ARGS__, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)(__VA_ARGS__)
template <size_t N> constexpr M68xRowList m68x_rows(const HandlerPattern (&rows)[N]) { return M68xRowList{rows, N}; }

// The families' row lists, in the order in which the pattern table takes
// them within a group.
extern const M68xRowList m68x_rows_exceptions;
extern const M68xRowList m68x_rows_shift;
extern const M68xRowList m68x_rows_flow;
extern const M68xRowList m68x_rows_move_b, m68x_rows_move_w, m68x_rows_move_l, m68x_rows_move_other;
extern const M68xRowList m68x_rows_control;
extern const M68xRowList m68x_rows_add;
extern const M68xRowList m68x_rows_sub;
extern const M68xRowList m68x_rows_cmp;
extern const M68xRowList m68x_rows_logic[10];
extern const M68xRowList m68x_rows_bit;
extern const M68xRowList m68x_rows_muldiv;
extern const M68xRowList m68x_rows_bcd;
extern const M68xRowList m68x_rows_chk;
extern const M68xRowList m68x_rows_sys;
extern const M68xRowList m68x_rows_extra;
extern const M68xRowList m68x_rows_movem;
extern const M68xRowList m68x_rows_moves;
extern const M68xRowList m68x_rows_bitfield;
