// Program flow: Bcc, BRA, BSR, DBcc, Scc, JMP, JSR, RTS, RTR, RTE.
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

// Return addresses carry the top byte of the last unmasked jump target.
inline uint32_t return_address() { return (CTX.last_jump & 0xff000000u) | PC; }

// Condition 1 (never true) encodes BSR; condition 0 (always true) is BRA and takes the ordinary
// branch path.
template <int CC> struct Bcc {
  static void run(uint32_t op) {
    // Displacements count from the word after the opcode, so PC is saved before a word
    // displacement is fetched. With the opcode at 0x1000 and a displacement word of 0x10, the
    // target is 0x1012, while BSR returns to 0x1004.
    uint32_t base = PC;
    if constexpr (CC == 1) mark();  // BSR pushes
    uint32_t disp = uint32_t(int32_t(int8_t(op)));
    // A zero low byte means a word displacement follows. It is fetched even if the branch is not
    // taken, which moves PC past it.
    if (disp == 0) disp = uint32_t(int32_t(int16_t(fetch16())));
    if constexpr (CC == 1) {  // BSR
      const uint32_t target = push32_keep(return_address(), base + disp);
      m68x_icount -= 18;
      jump(target);
    } else if (cond(CC)) {
      m68x_icount -= 10;
      jump(base + disp);
    } else {
      m68x_icount -= 8;
    }
  }
};

template <int CC> struct Dbcc {
  static void run(uint32_t op) {
    if (cond(CC)) {
      // A true condition ends the loop: the counter stays as it is and the displacement word is
      // skipped.
      PC += 2;
      m68x_icount -= 12;
      return;
    }
    uint32_t& r = DREG(op & 7);
    uint32_t old = r & 0xffff;
    // Only the low word counts. A count of 0 wraps to 0xffff and falls through, so a starting
    // count of 3 branches back three times and runs the body four times.
    r = (r & 0xffff0000u) | ((old - 1) & 0xffff);
    if (old != 0) {
      // PC points at the displacement word here, which is the base of the branch; it must be read
      // before fetch16 moves PC.
      uint32_t base = PC;
      PC = (base + uint32_t(int32_t(int16_t(fetch16())))) & amask;
      m68x_icount -= 10;
    } else {
      PC += 2;
      m68x_icount -= 12;
    }
  }
};

template <int CC, int EA> struct Scc {
  static void run(uint32_t op) {
    bool t = cond(CC);
    uint32_t v = t ? 0xff : 0;
    if constexpr (EA == DN) {
      write_dreg<1>(op & 7, v);
      m68x_icount -= t ? 6 : 4;
    } else {
      mark();
      wr8(ea_addr<EA, 1>(op & 7), v);
      m68x_icount -= 8 + ea_time(EA, 1);
    }
  }
};

template <int EA> struct Jmp {
  static void run(uint32_t op) {
    // Whole instruction times, one for each control addressing mode, so no ea_time is added.
    static constexpr int cycles[7] = {16, 22, 28, 22, 26, 22, 24};
    uint32_t a = ea_addr<EA, 4>(op & 7);
    m68x_icount -= cycles[ctrl_index(EA)];
    jump(a);
  }
};

template <int EA> struct Jsr {
  static void run(uint32_t op) {
    static constexpr int cycles[7] = {24, 30, 36, 30, 34, 30, 32};
    mark();
    const uint32_t a = push32_keep(return_address(), ea_addr<EA, 4>(op & 7));
    m68x_icount -= cycles[ctrl_index(EA)];
    jump(a);
  }
};

void rts(uint32_t) {
  mark();
  uint32_t target = pop32();
  m68x_icount -= 16;
  jump(target);
}

void rtr(uint32_t) {
  mark();
  // The frame is a CCR word with the return address 2 bytes above it, 6 bytes in all.
  uint32_t ccr = rd16(AREG(7));
  uint32_t target = rd32(AREG(7) + 2);
  AREG(7) += 6;
  set_ccr(ccr & 0x1f);
  m68x_icount -= 20;
  jump(target);
}

void rte(uint32_t) {
  // Tested before the stack is touched, so a user mode attempt pops nothing.
  if (!supervisor()) {
    m68x_icount -= 20;
    privilege_violation();
    return;
  }
  mark();
  uint32_t sr = rd16(AREG(7));
  uint32_t target = rd32(AREG(7) + 2);
  // A7 must be stepped before set_sr, which may switch to the user stack; afterwards the 6 would
  // be added to the wrong stack pointer.
  AREG(7) += 6;
  set_sr(sr);
  m68x_icount -= 20;
  jump_now(target);
  // The restored mask may admit an interrupt that was held off, so it is checked once SR and PC
  // are both in place.
  if (CTX.level & 7) check_irq();
}

}  // namespace

void decode_flow(DecodeList& out) {
  [&]<int... CC>(std::integer_sequence<int, CC...>) {
    static constexpr M68000Handler bcc[] = {TH(&Bcc<CC>::run)...};
    static constexpr M68000Handler dbcc[] = {TH(&Dbcc<CC>::run)...};
    for (int cc = 0; cc < 16; ++cc) {
      out.push_back({uint16_t(0x6000 | cc << 8), 0xff00, bcc[cc]});
      // These codes are the An slot of the Scc pattern, which EA_DATA_ALT leaves out, so the two
      // don't collide.
      out.push_back({uint16_t(0x50c8 | cc << 8), 0xfff8, dbcc[cc]});
    }
    (add_ea(out, 0x50c0 | CC << 8, 0xffc0, EA_DATA_ALT, [](int k) { return pick1<Scc, CC>(k); }), ...);
  }(std::make_integer_sequence<int, 16>{});
  add_ea(out, 0x4ec0, 0xffc0, EA_CONTROL, [](int k) { return pick<Jmp>(k); });
  add_ea(out, 0x4e80, 0xffc0, EA_CONTROL, [](int k) { return pick<Jsr>(k); });
  out.push_back({0x4e75, 0xffff, TH(rts)});
  out.push_back({0x4e77, 0xffff, TH(rtr)});
  out.push_back({0x4e73, 0xffff, TH(rte)});
}

}  // namespace m68k
