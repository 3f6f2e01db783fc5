// The 68020's bit-field instructions: BFTST, BFEXTU, BFCHG, BFEXTS, BFCLR,
// BFFFO, BFSET and BFINS on a data register or memory. The other models
// take the illegal-instruction exception before the extension word.
//
// Offsets count from the most significant bit; a register offset is signed
// in memory (a negative one moves the field down), and a field of memory is
// the long at its first byte plus, only when it reaches past that long, the
// fifth byte. Width 0 means 32. All arithmetic is unsigned 32-bit.
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "cpu/m68000/m68020_ops.h"

using namespace m68x;

namespace {

enum Bf { TST, EXTU, CHG, EXTS, CLR, FFO, SET, INS };

constexpr bool writes(int op) { return op == CHG || op == CLR || op == SET || op == INS; }
constexpr bool bf_ok(int op, int ea) { return !(writes(op) && is_pcrel(ea)); }

// The flags after a field: N from its first bit, Z, V = C = 0.
inline void bf_flags(uint32_t first_bit_word, bool zero) {
  S.flag_n = (first_bit_word >> 31) << 7;
  S.flag_notz = zero ? 0 : 1;
  S.flag_v = 0;
  S.flag_c = 0;
}

template <int OP, int EA> void op_bf() {
  if (!is_68020()) return refuse();
  const uint32_t e = m68x_fetch_ext();
  uint32_t ea = 0;
  if constexpr (EA == AI) ea = S.regs[8 + reg_y()];
  else if constexpr (EA != DN) ea = ea_address<4, EA>(reg_y());
  const uint32_t offset = (e & 0x800) ? S.regs[(e >> 6) & 7] : (e >> 6) & 31;
  const uint32_t width = ((((e & 0x20) ? S.regs[e & 7] : e) - 1) & 31) + 1;
  const uint32_t fmask = 0xffffffffu << (32 - width);  // the top `width` bits
  const uint32_t dd = (e >> 12) & 7;

  if constexpr (EA == DN) {
    uint32_t& dn = S.regs[reg_y()];
    const uint32_t off = offset & 31;
    const uint32_t mask = std::rotr(fmask, int(off));
    const uint32_t v = std::rotl(dn, int(off));
    if constexpr (OP == TST || OP == CHG || OP == CLR || OP == SET) {
      bf_flags(v, (dn & mask) == 0);
      if constexpr (OP == CHG) dn ^= mask;
      else if constexpr (OP == CLR) dn &= ~mask;
      else if constexpr (OP == SET) dn |= mask;
    } else if constexpr (OP == INS) {
      const uint32_t ins = S.regs[dd] << (32 - width);
      bf_flags(ins, ins == 0);
      dn = (dn & ~mask) | std::rotr(ins, int(off));
    } else {
      const uint32_t value = OP == EXTS ? uint32_t(int32_t(v) >> (32 - width)) : v >> (32 - width);
      bf_flags(v, value == 0);
      if constexpr (OP == FFO) S.regs[dd] = off + (value ? uint32_t(std::countl_zero(v)) : width);
      else S.regs[dd] = value;
    }
  } else {
    const uint32_t a = ea + uint32_t(int32_t(offset) >> 3);  // floor(offset / 8)
    const uint32_t b = offset & 7;
    const uint32_t lmask = fmask >> b;
    const bool fifth = b + width > 32;
    const uint32_t bmask = fifth ? (0xff00u >> (b + width - 32)) & 0xff : 0;
    const uint32_t l = read<4>(a);
    if constexpr (OP == TST || OP == CHG || OP == CLR || OP == SET) {
      bool zero = (l & lmask) == 0;
      const uint32_t first = l << b;
      if constexpr (OP == CHG) write<4>(a, l ^ lmask);
      else if constexpr (OP == CLR) write<4>(a, l & ~lmask);
      else if constexpr (OP == SET) write<4>(a, l | lmask);
      if (fifth) {
        const uint32_t bb = read<1>(a + 4);
        zero = zero && (bb & bmask) == 0;
        if constexpr (OP == CHG) write<1>(a + 4, bb ^ bmask);
        else if constexpr (OP == CLR) write<1>(a + 4, bb & ~bmask);
        else if constexpr (OP == SET) write<1>(a + 4, bb | bmask);
      }
      bf_flags(first, zero);
    } else if constexpr (OP == INS) {
      const uint32_t ins = S.regs[dd] << (32 - width);
      bf_flags(ins, ins == 0);
      write<4>(a, (l & ~lmask) | (ins >> b));
      if (fifth) {
        const uint32_t bb = read<1>(a + 4);
        write<1>(a + 4, (bb & ~bmask) | ((ins << (8 - b)) & bmask));
      }
    } else {
      uint32_t v = l << b;
      if (fifth) v |= read<1>(a + 4) >> (8 - b);
      const uint32_t value = OP == EXTS ? uint32_t(int32_t(v) >> (32 - width)) : v >> (32 - width);
      bf_flags(v, value == 0);
      if constexpr (OP == FFO) S.regs[dd] = offset + (value ? uint32_t(std::countl_zero(v)) : width);
      else S.regs[dd] = value;
    }
  }
}

constexpr int kForms[] = {DN, AI, DI, IX, AW, AL, PCDI, PCIX};
constexpr int kFormCount = int(std::size(kForms));
// 68020 cycles by form (rows) and operation (columns).
constexpr uint8_t kCycles[kFormCount][8] = {
    {6, 8, 12, 8, 12, 18, 12, 10},       {17, 19, 24, 19, 24, 32, 24, 21}, {18, 20, 25, 20, 25, 33, 25, 22},
    {20, 22, 27, 22, 27, 35, 27, 24},    {17, 19, 24, 19, 24, 32, 24, 21}, {17, 19, 24, 19, 24, 32, 24, 21},
    {18, 20, 0, 20, 0, 33, 0, 0},        {20, 22, 0, 22, 0, 35, 0, 0},
};

constexpr size_t row_count() {
  size_t n = 0;
  for (int op = 0; op < 8; ++op)
    for (int f : kForms) n += bf_ok(op, f);
  return n;
}

template <size_t I> constexpr HandlerPattern bf_row() {
  constexpr int op = int(I) / kFormCount, fi = int(I) % kFormCount, ea = kForms[fi];
  if constexpr (bf_ok(op, ea)) {
    return m68x_row(op_bf<op, ea>, 0xffc0 | ea_field_mask(ea), 0xe8c0u + 0x100u * op + ea_field(ea), 0, 0,
                    kCycles[fi][op]);
  } else {
    return HandlerPattern{};
  }
}

template <size_t... I> constexpr auto make_rows(std::index_sequence<I...>) {
  std::array<HandlerPattern, row_count()> out{};
  size_t n = 0;
  ((bf_ok(int(I) / kFormCount, kForms[I % kFormCount]) ? void(out[n++] = bf_row<I>()) : void()), ...);
  return out;
}

constexpr auto bf_rows = make_rows(std::make_index_sequence<8 * kFormCount>{});
static_assert(bf_rows.size() == 56);

}  // namespace

const M68xRowList m68x_rows_bitfield = {bf_rows.data(), bf_rows.size()};
