// Flow control and traps: Bcc, BRA and BSR with byte, word and long
// displacements, DBcc, Scc, TRAP, TRAPV, TRAPcc and BKPT.
//
// A branch stores its target as the full 32-bit sum; only the long forms,
// which exist on the 68020 alone, report the new PC to the memory system.
// On the 68000 and 68010 the long form's opcode word is the byte form with
// displacement 0xff.
// BRA in its three sizes ends the slice on a branch to itself, so that a
// program waiting in such a loop gives up the rest of its time at once;
// Bcc, BSR and DBcc never do.
#include <array>
#include <utility>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

inline void push32(uint32_t v) {
  S.regs[15] -= 4;
  write<4>(S.regs[15], v);
}

// ---- Bcc, BRA, BSR ------------------------------------------------------------------
// CC 0 is BRA, 1 BSR, 2-15 the conditions.

template <int CC> void op_b_b() {
  const uint32_t target = S.pc + sext8(S.ir);
  if constexpr (CC == 0) {
    S.pc = target;
    if (S.pc == S.prev_pc) m68x_icount = 0;
  } else if constexpr (CC == 1) {
    push32(S.pc);
    S.pc = target;
  } else {
    if (m68x_cond<CC>()) S.pc = target;
    else m68x_icount -= S.bcc_b_not_taken_adj;
  }
}

template <int CC> void op_b_w() {
  const uint32_t base = S.pc;
  if constexpr (CC >= 2) {
    if (!m68x_cond<CC>()) {
      S.pc = base + 2;
      m68x_icount -= S.bcc_w_not_taken_adj;
      return;
    }
  }
  const uint32_t target = base + sext16(m68x_fetch_ext());
  if constexpr (CC == 1) push32(base + 2);
  S.pc = target;
  if constexpr (CC == 0) {
    if (S.pc == S.prev_pc) m68x_icount = 0;
  }
}

// Displacement byte 0xff: the 68000 and 68010 have no long form and take
// it as the byte displacement -1 (to the opcode's address + 1); of the
// others only the 68020 reads the long.
template <int CC> void op_b_l() {
  if (is_000_010()) return op_b_b<CC>();
  if (!is_68020()) return refuse();
  const uint32_t base = S.pc;
  if constexpr (CC >= 2) {
    if (!m68x_cond<CC>()) {
      S.pc = base + 4;
      return;
    }
  }
  const uint32_t target = base + m68x_fetch_ext32();
  if constexpr (CC == 1) push32(base + 4);
  jump(target);
  if constexpr (CC == 0) {
    if (S.pc == S.prev_pc) m68x_icount = 0;
  }
}

// ---- DBcc -----------------------------------------------------------------------------
// CC 0 is DBT, 1 DBF (no adjustment on either path).

template <int CC> void op_dbcc() {
  if constexpr (CC == 0) {
    S.pc += 2;
  } else {
    if constexpr (CC >= 2) {
      if (m68x_cond<CC>()) {
        S.pc += 2;
        return;
      }
    }
    uint32_t& dn = S.regs[reg_y()];
    const uint32_t count = (dn - 1) & 0xffff;
    dn = (dn & 0xffff0000u) | count;
    if (count == 0xffff) {
      S.pc += 2;
      if constexpr (CC >= 2) m68x_icount -= S.dbcc_expired_adj;
      return;
    }
    const uint32_t base = S.pc;
    S.pc = base + sext16(m68x_fetch_ext());
    if constexpr (CC >= 2) m68x_icount -= S.dbcc_loop_adj;
  }
}

// ---- Scc --------------------------------------------------------------------------------

template <int CC, int EA> void op_scc() {
  const bool t = m68x_cond<CC>();
  const uint32_t v = t ? 0xff : 0x00;
  if constexpr (EA == DN) {
    set_dreg<1>(reg_y(), v);
    if constexpr (CC >= 2) {
      if (t) m68x_icount -= S.scc_true_adj;
    }
  } else {
    write<1>(ea_address<1, EA>(reg_y()), v);
  }
}

// ---- traps ------------------------------------------------------------------------------

void op_trap() { m68x_raise_exception(32 + (S.ir & 15), M68X_FRAME_PLAIN, M68X_CHARGE_ADD); }

void op_trapv() {
  if (S.flag_v & 0x80) m68x_raise_exception(7, M68X_FRAME_ADDRESS, M68X_CHARGE_ADD);
}

// WORDS: the operand words that follow (0, 1 or 2), skipped unread.
template <int CC, int WORDS> void op_trapcc() {
  if (!is_68020()) return refuse();
  S.pc += 2 * WORDS;
  if (m68x_cond<CC>()) m68x_raise_exception(7, M68X_FRAME_ADDRESS, M68X_CHARGE_ADD);
}

// BKPT: no breakpoint cycle; the illegal-instruction exception with the
// address past the word stacked.
void op_bkpt() { refuse(); }

// ---- rows ---------------------------------------------------------------------------------

template <int CC> constexpr std::array<HandlerPattern, 3> branch_rows() {
  const uint32_t op = 0x6000 | uint32_t(CC) << 8;
  const uint8_t b000 = CC == 0 ? 10 : CC == 1 ? 18 : 8, w000 = CC == 1 ? 18 : 10;
  const uint8_t c020 = CC == 0 ? 10 : CC == 1 ? 7 : 6;
  return {m68x_row(op_b_b<CC>, 0xff00, op, b000, b000, c020), m68x_row(op_b_w<CC>, 0xffff, op, w000, w000, c020),
          m68x_row(op_b_l<CC>, 0xffff, op | 0xff, b000, b000, c020)};
}

template <int CC> constexpr HandlerPattern dbcc_row() {
  return m68x_row(op_dbcc<CC>, 0xfff8, 0x50c8 | uint32_t(CC) << 8, CC == 1 ? 14 : 12, CC == 1 ? 14 : 12, 6);
}

constexpr int kSccForms[] = {DN, AI, PI, PI7, PD, PD7, DI, IX, AW, AL};
constexpr std::array<uint8_t, 3> scc_cycles(int cc, int ea) {
  switch (ea) {
    case DN: return {uint8_t(cc == 0 ? 6 : 4), 4, 4};
    case AI: case PI: case PI7: return {12, 12, 10};
    case PD: case PD7: return {14, 14, 11};
    case DI: return {16, 16, 11};
    case IX: return {18, 18, 13};
    case AW: return {16, 16, 10};
    default: return {20, 20, 10};
  }
}
template <int CC, int EA> constexpr HandlerPattern scc_row() {
  constexpr auto c = scc_cycles(CC, EA);
  return m68x_row(op_scc<CC, EA>, 0xffc0 | ea_field_mask(EA), 0x50c0 | uint32_t(CC) << 8 | ea_field(EA), c[0], c[1],
                  c[2]);
}

template <int CC> constexpr std::array<HandlerPattern, 3> trapcc_rows() {
  const uint32_t op = 0x50f8 | uint32_t(CC) << 8;
  return {m68x_row(op_trapcc<CC, 0>, 0xffff, op | 4, 0, 0, 4), m68x_row(op_trapcc<CC, 1>, 0xffff, op | 2, 0, 0, 6),
          m68x_row(op_trapcc<CC, 2>, 0xffff, op | 3, 0, 0, 8)};
}

// All rows of one condition code: three branches, one DBcc, ten Scc and
// three TRAPcc.
constexpr size_t kPerCond = 3 + 1 + 10 + 3;
template <int CC, size_t... E> constexpr std::array<HandlerPattern, kPerCond> cond_rows(std::index_sequence<E...>) {
  const auto b = branch_rows<CC>();
  const auto t = trapcc_rows<CC>();
  return {b[0], b[1], b[2], dbcc_row<CC>(), scc_row<CC, kSccForms[E]>()..., t[0], t[1], t[2]};
}

template <size_t... C> constexpr auto all_rows(std::index_sequence<C...>) {
  std::array<HandlerPattern, 16 * kPerCond + 3> out{};
  size_t n = 0;
  (
      [&] {
        for (const HandlerPattern& r : cond_rows<int(C)>(std::make_index_sequence<10>{})) out[n++] = r;
      }(),
      ...);
  out[n++] = m68x_row(op_trap, 0xfff0, 0x4e40, 4, 4, 4);
  out[n++] = m68x_row(op_trapv, 0xffff, 0x4e76, 4, 4, 4);
  out[n++] = m68x_row(op_bkpt, 0xfff8, 0x4848, 0, 10, 10);
  return out;
}

constexpr auto flow_rows = all_rows(std::make_index_sequence<16>{});

}  // namespace

const M68xRowList m68x_rows_flow{flow_rows.data(), flow_rows.size()};
