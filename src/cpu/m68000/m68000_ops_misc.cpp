// System and exception instructions: MOVE to and from SR, MOVE to CCR,
// MOVE USP, CHK, TRAP, TRAPV, NOP, RESET, STOP, line A and line F.
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

// These handlers move the status register and user stack pointer, raise exceptions and stop the
// processor. Privileged ones test supervisor mode before they change any register, and leave
// through privilege_violation in user mode; reading SR has no such test. Code that loads a new SR
// then looks for a waiting interrupt, since the mask may have dropped. Traps and the line A and
// line F handlers pass a vector number to m68000_exception, while the 68010 instructions go to
// illegal when the CPU version is 0.
template <int EA> struct MoveFromSr {
  static void run(uint32_t op) {
    uint32_t sr = compose_sr();
    if constexpr (EA == DN) {
      write_dreg<2>(op & 7, sr);
      m68x_icount -= 6;
    } else {
      mark();
      wr16(ea_addr<EA, 2>(op & 7), sr);
      m68x_icount -= 8 + ea_time(EA, 2);
    }
  }
};

template <int EA> struct MoveToCcr {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    // The source is read as a word, but only its low five bits reach the flags.
    set_ccr(read_ea<EA, 2>(op & 7) & 0x1f);
    m68x_icount -= 12 + ea_time(EA, 2);
  }
};

template <int EA> struct MoveToSr {
  static void run(uint32_t op) {
    // Comes before the operand is read, so a user mode attempt has no effect on memory or on An.
    if (!supervisor()) {
      m68x_icount -= 12 + ea_time(EA, 2);
      privilege_violation();
      return;
    }
    if constexpr (is_mem(EA)) mark();
    set_sr(read_ea<EA, 2>(op & 7));
    m68x_icount -= 12 + ea_time(EA, 2);
    if (CTX.level & 7) check_irq();
  }
};

void move_to_usp(uint32_t op) {
  m68x_icount -= 4;
  if (!supervisor()) return privilege_violation();
  // In supervisor mode A7 is the supervisor stack pointer, so the user one is kept in CTX.usp.
  CTX.usp = AREG(op & 7);
}
void move_from_usp(uint32_t op) {
  m68x_icount -= 4;
  if (!supervisor()) return privilege_violation();
  AREG(op & 7) = CTX.usp;
}

template <int EA> struct Chk {
  static void run(uint32_t op) {
    mark();
    // Bound and value are both signed words, and the range 0 to bound is inclusive: with a bound
    // of 10, 10 passes and 11 traps with N clear. A negative value traps with N set, whatever the
    // bound is.
    int32_t bound = int16_t(read_ea<EA, 2>(op & 7));
    int32_t v = int16_t(DREG((op >> 9) & 7));
    m68x_icount -= 10 + ea_time(EA, 2);
    if (v < 0) {
      CTX.flag_n = 0x80000000u;
      m68000_exception(6);
    } else if (v > bound) {
      CTX.flag_n = 0;
      m68000_exception(6);
    }
  }
};

void trap(uint32_t op) {
  mark();
  // TRAP numbers 0 to 15 map to vectors 32 to 47.
  m68000_exception(32 + (op & 15));
  end_on_zero();
}

void trapv(uint32_t) {
  m68x_icount -= 4;
  if (flag_v_set()) {
    mark();
    m68000_exception(7);
  }
}

void nop(uint32_t) { m68x_icount -= 4; }

void reset(uint32_t) {
  m68x_icount -= 132;
  if (!supervisor()) return privilege_violation();
  // The callback is held through a pointer to it, so both the pointer and what it points at may be
  // null.
  if (CTX.reset_callback && *CTX.reset_callback) (*CTX.reset_callback)();
}

void stop(uint32_t) {
  m68x_icount -= 4;
  if (!supervisor()) return privilege_violation();
  const uint32_t sr = fetch16();
  if (sr & 0x2000)
    load_sr_word(sr);  // still in supervisor mode: no stack switch
  else
    set_sr(sr);
  uint32_t level = CTX.level & 7;
  // Level 7 can't be masked; others must exceed the mask. With level 4 waiting, a mask of 3
  // carries on at once and a mask of 4 stops.
  if (level && (level == 7 || level > (CTX.sr_high & 7))) {
    check_irq();
    return;
  }
  // Gives up the rest of the cycle budget, as nothing more runs while stopped. Bit 7 of level
  // marks that state and leaves the interrupt level in the low bits intact.
  m68x_icount = -4;
  CTX.level |= 0x80;
  request(ATTN_END);
}

// The 68010 instructions: MOVE from CCR, RTD and MOVEC. With the CPU
// version at 0 (the only value in this system) they are illegal.
template <int EA> struct MoveFromCcr {
  static void run(uint32_t op) {
    if (CTX.cpu_version == 0) return illegal(op);
    if constexpr (EA == DN) {
      write_dreg<2>(op & 7, compose_ccr());
      m68x_icount -= 6;
    } else {
      mark();
      wr16(ea_addr<EA, 2>(op & 7), compose_ccr());
      m68x_icount -= 8 + ea_time(EA, 2);
    }
  }
};

void rtd(uint32_t op) {
  if (CTX.cpu_version == 0) return illegal(op);
  mark();
  uint32_t disp = uint32_t(int32_t(int16_t(fetch16())));
  uint32_t target = pop32();
  // Drops the caller's arguments after the return address is popped: from A7 = 0x1000, a
  // displacement of 8 ends at 0x100c.
  AREG(7) += disp;
  m68x_icount -= 16;
  jump(target);
}

void movec(uint32_t op) {
  if (CTX.cpu_version == 0) return illegal(op);
  m68x_icount -= 12;
  if (!supervisor()) return privilege_violation();
  uint32_t ext = fetch16();
  // The top four bits of the extension word pick the general register: 0 to 7 are data registers,
  // 8 to 15 address registers.
  uint32_t& r = CTX.dar[ext >> 12];
  uint32_t* c = nullptr;
  switch (ext & 0xfff) {
    case 0x000: c = &CTX.sfc; break;
    case 0x001: c = &CTX.dfc; break;
    case 0x800: c = &CTX.usp; break;
    case 0x801: c = &CTX.vbr; break;
    // Steps back over the extension word, so that illegal sees the same PC as when it is called at
    // the top.
    default: PC -= 2; return illegal(op);
  }
  // Bit 0 of the opcode is the direction: 0x4e7b writes the control register, 0x4e7a reads it.
  if (op & 1) *c = r;
  else r = *c;
}

void line_a(uint32_t) {
  // Steps back to the opcode itself, so the exception saves its address and a handler can read the
  // word. TRAP keeps the address of the next instruction instead.
  PC -= 2;
  CTX.ppc = PC;
  m68000_exception(10);
  end_on_zero();
}
void line_f(uint32_t) {
  PC -= 2;
  CTX.ppc = PC;
  m68000_exception(11);
  end_on_zero();
}

}  // namespace

void decode_misc(DecodeList& out) {
  add_ea(out, 0x40c0, 0xffc0, EA_DATA_ALT, [](int k) { return pick<MoveFromSr>(k); });
  add_ea(out, 0x44c0, 0xffc0, EA_DATA, [](int k) { return pick<MoveToCcr>(k); });
  add_ea(out, 0x46c0, 0xffc0, EA_DATA, [](int k) { return pick<MoveToSr>(k); });
  out.push_back({0x4e60, 0xfff8, TH(move_to_usp)});
  out.push_back({0x4e68, 0xfff8, TH(move_from_usp)});
  add_ea(out, 0x4180, 0xf1c0, EA_DATA, [](int k) { return pick<Chk>(k); });
  out.push_back({0x4e40, 0xfff0, TH(trap)});
  out.push_back({0x4e76, 0xffff, TH(trapv)});
  out.push_back({0x4e71, 0xffff, TH(nop)});
  out.push_back({0x4e70, 0xffff, TH(reset)});
  out.push_back({0x4e72, 0xffff, TH(stop)});
  add_ea(out, 0x42c0, 0xffc0, EA_DATA_ALT, [](int k) { return pick<MoveFromCcr>(k); });
  out.push_back({0x4e74, 0xffff, TH(rtd)});
  // The mask leaves out bit 0, so one entry covers both directions.
  out.push_back({0x4e7a, 0xfffe, TH(movec)});
  out.push_back({0xa000, 0xf000, TH(line_a)});
  out.push_back({0xf000, 0xf000, TH(line_f)});
}

}  // namespace m68k
