// Shifts and rotates: ASR, ASL, LSR, LSL, ROR, ROL, ROXR and ROXL of a data
// register by an immediate count (1-8) or by a count register (Dx & 63), and
// of a memory word by one bit.
//
// Every result comes from one routine per kind and size, worked in 64-bit
// unsigned arithmetic so that counts up to 63 and the 33-bit rotation
// through X never reach an undefined shift. A register count charges
// count << shift_cycle_shift, even beyond the width; an immediate count's
// cost lies in the cycle table (the builder adds 2 x count on the 68000 and
// 68010).
#include <array>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

enum Kind : int { ASR, ASL, LSR, LSL, ROXR, ROXL, ROR, ROL, KINDS };

constexpr bool left(int k) { return k & 1; }
// The opcode's two-bit kind field (bits 4-3 of a register form, 10-9 of a
// memory form).
constexpr uint32_t kind_code(int k) { return uint32_t(k >> 1); }

// The operand v (already cut to SZ bytes) shifted or rotated by n (1-63):
// stores the flags and returns the result.
template <int K, int SZ> inline uint32_t shift(uint32_t v, uint32_t n) {
  constexpr uint32_t s = SZ * 8;
  constexpr uint64_t mask = size_mask<SZ>();
  const uint64_t w = v;
  uint64_t res = 0;
  uint32_t c = 0;  // the last bit out, in bit 0
  uint32_t ov = 0;
  if constexpr (K == ASR) {
    const bool neg = (w >> (s - 1)) & 1;
    if (n < s) {
      res = (w >> n) | (neg ? mask & ~(mask >> n) : 0);
      c = uint32_t(w >> (n - 1)) & 1;
    } else {
      res = neg ? mask : 0;
      c = neg;
    }
  } else if constexpr (K == ASL) {
    if (n < s) {
      res = (w << n) & mask;
      c = uint32_t(w >> (s - n)) & 1;
      const uint64_t top = mask & ~(mask >> (n + 1));  // the top n + 1 bits
      ov = (w & top) != 0 && (w & top) != top;
    } else {
      c = n == s ? uint32_t(w & 1) : 0;
      ov = w != 0;
    }
  } else if constexpr (K == LSR) {
    if (n <= s) {
      res = w >> n;
      c = uint32_t(w >> (n - 1)) & 1;
    }
  } else if constexpr (K == LSL) {
    if (n <= s) {
      res = (w << n) & mask;
      c = uint32_t(w >> (s - n)) & 1;
    }
  } else if constexpr (K == ROR || K == ROL) {
    const uint32_t r = n & (s - 1);
    if constexpr (K == ROR) {
      res = ((w >> r) | (w << (s - r))) & mask;
      c = uint32_t(w >> ((n - 1) & (s - 1))) & 1;
    } else {
      res = ((w << r) | (w >> (s - r))) & mask;
      c = r ? uint32_t(w >> (s - r)) & 1 : uint32_t(w & 1);
    }
  } else {
    // Through X: an (s + 1)-bit value with X above the operand's top bit.
    const uint32_t r = n % (s + 1);
    const uint64_t x = (S.flag_x >> 8) & 1;
    if (r == 0) {
      res = w;
      c = uint32_t(x);
    } else {
      constexpr uint64_t wide = (uint64_t(1) << (s + 1)) - 1;
      const uint64_t xw = x << s | w;
      const uint64_t rot = K == ROXR ? ((xw >> r) | (xw << (s + 1 - r))) & wide
                                     : ((xw << r) | (xw >> (s + 1 - r))) & wide;
      res = rot & mask;
      c = uint32_t(rot >> s) & 1;
    }
  }
  const uint32_t out = uint32_t(res);
  set_nz<SZ>(out);
  S.flag_v = ov << 7;
  S.flag_c = c << 8;
  if constexpr (K != ROR && K != ROL) S.flag_x = c << 8;
  return out;
}

// ---- register forms -------------------------------------------------------------

template <int K, int SZ> void op_shift_q() {
  const uint32_t n = ((reg_x() - 1) & 7) + 1;
  set_dreg<SZ>(reg_y(), shift<K, SZ>(S.regs[reg_y()] & size_mask<SZ>(), n));
}

template <int K, int SZ> void op_shift_r() {
  const uint32_t n = S.regs[reg_x()] & 63;
  const uint32_t v = S.regs[reg_y()] & size_mask<SZ>();
  if (n == 0) {
    // Nothing moves: N and Z from the operand, V clear, C clear (a rotate
    // through X copies X), X kept.
    set_nz<SZ>(v);
    S.flag_v = 0;
    S.flag_c = (K == ROXR || K == ROXL) ? S.flag_x : 0;
    return;
  }
  m68x_icount -= int32_t(n << S.shift_cycle_shift);
  set_dreg<SZ>(reg_y(), shift<K, SZ>(v, n));
}

// ---- memory forms: one word, one bit ----------------------------------------------

template <int K, int EA> void op_shift_mem() {
  const uint32_t a = ea_address<2, EA>(reg_y());
  const uint32_t v = read<2>(a);
  write<2>(a, shift<K, 2>(v, 1));
}

// ---- rows ---------------------------------------------------------------------------

constexpr uint32_t size_code(int sz) { return sz == 1 ? 0 : sz == 2 ? 1 : 2; }

// Base cycles of a register form: 68000 and 68010, then the 020 models
// (immediate count, count register).
constexpr uint8_t reg_cycles_000(int sz) { return sz == 4 ? 8 : 6; }
constexpr uint8_t reg_cycles_020(int k, bool from_reg) {
  switch (k) {
    case ASR: return 6;
    case ASL: return 8;
    case LSR: case LSL: return from_reg ? 6 : 4;
    case ROR: case ROL: return 8;
    default: return 12;
  }
}

template <int K, int SZ, bool R> constexpr HandlerPattern reg_row() {
  return m68x_row(R ? op_shift_r<K, SZ> : op_shift_q<K, SZ>, 0xf1f8,
                  0xe000 | uint32_t(left(K)) << 8 | size_code(SZ) << 6 | uint32_t(R) << 5 | kind_code(K) << 3,
                  reg_cycles_000(SZ), reg_cycles_000(SZ), reg_cycles_020(K, R));
}

constexpr uint8_t mem_cycles_000(int ea) {
  switch (ea) {
    case AI: case PI: return 12;
    case PD: return 14;
    case DI: case AW: return 16;
    case IX: return 18;
    default: return 20;
  }
}
constexpr uint8_t mem_cycles_020(int k, int ea) {
  uint8_t base = ea == PD || ea == DI ? 10 : ea == IX ? 12 : 9;
  return uint8_t(base + (k == ASL ? 1 : k == ROR || k == ROL ? 2 : 0));
}

template <int K, int EA> constexpr HandlerPattern mem_row() {
  return m68x_row(op_shift_mem<K, EA>, 0xffc0 | ea_field_mask(EA),
                  0xe0c0 | kind_code(K) << 9 | uint32_t(left(K)) << 8 | ea_field(EA), mem_cycles_000(EA),
                  mem_cycles_000(EA), mem_cycles_020(K, EA));
}

template <int K> constexpr auto kind_rows() {
  return std::array<HandlerPattern, 13>{
      reg_row<K, 1, false>(), reg_row<K, 2, false>(), reg_row<K, 4, false>(),
      reg_row<K, 1, true>(),  reg_row<K, 2, true>(),  reg_row<K, 4, true>(),
      mem_row<K, AI>(),       mem_row<K, PI>(),       mem_row<K, PD>(),
      mem_row<K, DI>(),       mem_row<K, IX>(),       mem_row<K, AW>(),
      mem_row<K, AL>(),
  };
}

template <size_t... I> constexpr auto all_rows(std::index_sequence<I...>) {
  std::array<HandlerPattern, 13 * KINDS> out{};
  size_t n = 0;
  ((void)[&] {
    for (const HandlerPattern& r : kind_rows<int(I)>()) out[n++] = r;
  }(), ...);
  return out;
}

// Every kind: three sizes by an immediate count, three by a count register,
// and the seven alterable memory forms.
constexpr auto shift_rows = all_rows(std::make_index_sequence<KINDS>{});

}  // namespace

const M68xRowList m68x_rows_shift{shift_rows.data(), shift_rows.size()};
