// Control addresses and program control: JMP, JSR, LEA and PEA through every
// control form, RTS, RTR, RTD, RTM, LINK, UNLK, SWAP, NOP and TAS.
#include "cpu/m68000/m68020_ops.h"
#include "cpuintrf.h"

using namespace m68x;

namespace {

inline void push32(uint32_t v) {
  S.regs[15] -= 4;
  write<4>(S.regs[15], v);
}
inline uint32_t pop32() {
  const uint32_t v = read<4>(S.regs[15]);
  S.regs[15] += 4;
  return v;
}

// JMP alone takes a jump to its own opcode word (all 32 bits) as an idle
// loop: the rest of the slice is spent at once.
template <int EA> void op_jmp() {
  jump(ea_address<4, EA>(reg_y()));
  if (S.pc == S.prev_pc) m68x_icount = 0;
}
// The target is formed before A7 moves.
template <int EA> void op_jsr() {
  const uint32_t target = ea_address<4, EA>(reg_y());
  push32(S.pc);
  jump(target);
}
template <int EA> void op_lea() { S.regs[8 + reg_x()] = ea_address<4, EA>(reg_y()); }
template <int EA> void op_pea() { push32(ea_address<4, EA>(reg_y())); }

void op_rts() { jump(pop32()); }
void op_rtr() {
  m68x_set_ccr(read<2>(S.regs[15]));
  S.regs[15] += 2;
  jump(pop32());
}
void op_rtd() {
  if (!is_010_up()) return refuse();
  const uint32_t target = pop32();
  S.regs[15] += sext16(m68x_fetch_ext());
  jump(target);
}
// RTM: a no-op on the 020 models.
void op_rtm() {
  if (!is_020_class()) return refuse();
}

template <bool LONG> void op_link() {
  if constexpr (LONG) {
    if (!is_68020()) return refuse();
  }
  const uint32_t r = 8 + reg_y();
  S.regs[15] -= 4;
  write<4>(S.regs[15], S.regs[r]);  // LINK A7 stores A7 after the decrement
  S.regs[r] = S.regs[15];
  S.regs[15] += LONG ? m68x_fetch_ext32() : sext16(m68x_fetch_ext());
}
void op_unlk() {
  const uint32_t r = 8 + reg_y();
  const uint32_t frame = S.regs[r];
  S.regs[15] = frame + 4;
  S.regs[r] = read<4>(frame);
}
void op_unlk_a7() { S.regs[15] = read<4>(S.regs[15]); }

void op_swap() {
  const uint32_t v = S.regs[reg_y()] << 16 | S.regs[reg_y()] >> 16;
  S.regs[reg_y()] = v;
  set_logic<4>(v);
}
void op_nop() {}

// TAS: read, flags from the byte, the byte with bit 7 set always written back.
template <int EA> void op_tas() {
  if constexpr (EA == DN) {
    const uint32_t v = S.regs[reg_y()] & 0xff;
    set_logic<1>(v);
    S.regs[reg_y()] |= 0x80;
  } else {
    const uint32_t a = ea_address<1, EA>(reg_y());
    const uint32_t v = read<1>(a);
    set_logic<1>(v);
    write<1>(a, v | 0x80);
  }
}

// A control form's row: opcode base, the mask of the fixed bits, and its cycles.
template <int EA, M68xHandler H>
constexpr HandlerPattern ctrl(uint32_t base, uint32_t base_mask, uint8_t a, uint8_t b, uint8_t c) {
  return m68x_row(H, base_mask | ea_field_mask(EA), base | ea_field(EA), a, b, c);
}

constexpr HandlerPattern rows[] = {
    ctrl<AI, op_jmp<AI>>(0x4ec0, 0xffc0, 8, 8, 4),
    ctrl<DI, op_jmp<DI>>(0x4ec0, 0xffc0, 10, 10, 5),
    ctrl<IX, op_jmp<IX>>(0x4ec0, 0xffc0, 14, 14, 7),
    ctrl<AW, op_jmp<AW>>(0x4ec0, 0xffc0, 10, 10, 4),
    ctrl<AL, op_jmp<AL>>(0x4ec0, 0xffc0, 12, 12, 4),
    ctrl<PCDI, op_jmp<PCDI>>(0x4ec0, 0xffc0, 10, 10, 5),
    ctrl<PCIX, op_jmp<PCIX>>(0x4ec0, 0xffc0, 14, 14, 7),
    ctrl<AI, op_jsr<AI>>(0x4e80, 0xffc0, 16, 16, 4),
    ctrl<DI, op_jsr<DI>>(0x4e80, 0xffc0, 18, 18, 5),
    ctrl<IX, op_jsr<IX>>(0x4e80, 0xffc0, 22, 22, 7),
    ctrl<AW, op_jsr<AW>>(0x4e80, 0xffc0, 18, 18, 4),
    ctrl<AL, op_jsr<AL>>(0x4e80, 0xffc0, 20, 20, 4),
    ctrl<PCDI, op_jsr<PCDI>>(0x4e80, 0xffc0, 18, 18, 5),
    ctrl<PCIX, op_jsr<PCIX>>(0x4e80, 0xffc0, 22, 22, 7),
    ctrl<AI, op_lea<AI>>(0x41c0, 0xf1c0, 4, 4, 6),
    ctrl<DI, op_lea<DI>>(0x41c0, 0xf1c0, 8, 8, 7),
    ctrl<IX, op_lea<IX>>(0x41c0, 0xf1c0, 12, 12, 9),
    ctrl<AW, op_lea<AW>>(0x41c0, 0xf1c0, 8, 8, 6),
    ctrl<AL, op_lea<AL>>(0x41c0, 0xf1c0, 12, 12, 6),
    ctrl<PCDI, op_lea<PCDI>>(0x41c0, 0xf1c0, 8, 8, 7),
    ctrl<PCIX, op_lea<PCIX>>(0x41c0, 0xf1c0, 12, 12, 9),
    ctrl<AI, op_pea<AI>>(0x4840, 0xffc0, 10, 10, 9),
    ctrl<DI, op_pea<DI>>(0x4840, 0xffc0, 16, 16, 10),
    ctrl<IX, op_pea<IX>>(0x4840, 0xffc0, 20, 20, 12),
    ctrl<AW, op_pea<AW>>(0x4840, 0xffc0, 16, 16, 9),
    ctrl<AL, op_pea<AL>>(0x4840, 0xffc0, 20, 20, 9),
    ctrl<PCDI, op_pea<PCDI>>(0x4840, 0xffc0, 16, 16, 10),
    ctrl<PCIX, op_pea<PCIX>>(0x4840, 0xffc0, 20, 20, 12),
    m68x_row(op_rts, 0xffff, 0x4e75, 16, 16, 10),
    m68x_row(op_rtr, 0xffff, 0x4e77, 20, 20, 14),
    m68x_row(op_rtd, 0xffff, 0x4e74, 0, 16, 10),
    m68x_row(op_rtm, 0xfff0, 0x06c0, 0, 0, 19),
    m68x_row(op_unlk, 0xfff8, 0x4e58, 12, 12, 6),
    m68x_row(op_unlk_a7, 0xffff, 0x4e5f, 12, 12, 6),
    m68x_row(op_swap, 0xfff8, 0x4840, 4, 4, 4),
    m68x_row(op_nop, 0xffff, 0x4e71, 4, 4, 2),
    ctrl<DN, op_tas<DN>>(0x4ac0, 0xffc0, 4, 4, 4),
    ctrl<AI, op_tas<AI>>(0x4ac0, 0xffc0, 18, 18, 16),
    ctrl<PI, op_tas<PI>>(0x4ac0, 0xffc0, 18, 18, 16),
    ctrl<PI7, op_tas<PI7>>(0x4ac0, 0xffc0, 18, 18, 16),
    ctrl<PD, op_tas<PD>>(0x4ac0, 0xffc0, 20, 20, 17),
    ctrl<PD7, op_tas<PD7>>(0x4ac0, 0xffc0, 20, 20, 17),
    ctrl<DI, op_tas<DI>>(0x4ac0, 0xffc0, 22, 22, 17),
    ctrl<IX, op_tas<IX>>(0x4ac0, 0xffc0, 24, 24, 19),
    ctrl<AW, op_tas<AW>>(0x4ac0, 0xffc0, 22, 22, 16),
    ctrl<AL, op_tas<AL>>(0x4ac0, 0xffc0, 26, 26, 16),
    m68x_row(op_link<false>, 0xfff8, 0x4e50, 16, 16, 5),
    m68x_row(op_link<false>, 0xffff, 0x4e57, 16, 16, 5),
    m68x_row(op_link<true>, 0xfff8, 0x4808, 0, 0, 6),
    m68x_row(op_link<true>, 0xffff, 0x480f, 0, 0, 6),
};

}  // namespace

const M68xRowList m68x_rows_control = m68x_rows(rows);
