// Arithmetic: ADD, SUB, CMP and their A, I, Q, X and M forms, NEG, NEGX,
// MULU, MULS, DIVU, DIVS, ABCD, SBCD, NBCD.
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

enum Op { ADD, SUB, CMP };

// The result comes back with bits above the operand size undefined (every
// caller stores only the low SZ bytes); the flags see only the sized result,
// as top<SZ> drops the bits above it.
template <int SZ> inline uint32_t do_add(uint32_t s, uint32_t d) {
  constexpr uint32_t m = size_mask<SZ>();
  s &= m;
  d &= m;
  uint32_t res, c;
  if constexpr (SZ == 4) {
    const uint64_t r = uint64_t(s) + d;
    res = uint32_t(r);
    c = uint32_t(r >> 32);
  } else {
    res = s + d;  // the carry in bit SZ * 8
    c = res >> (SZ * 8);
  }
  CTX.flag_c = c;
  CTX.flag_v = top<SZ>((s ^ res) & (d ^ res));
  set_nz<SZ>(res);
  CTX.x = c;
  return res;
}

// d - s; compares leave X alone.
template <int SZ, bool SET_X> inline uint32_t do_sub(uint32_t s, uint32_t d) {
  constexpr uint32_t m = size_mask<SZ>();
  s &= m;
  d &= m;
  const uint32_t res = d - s;
  CTX.flag_c = s > d;
  CTX.flag_v = top<SZ>((s ^ d) & (res ^ d));
  set_nz<SZ>(res);
  if constexpr (SET_X) CTX.x = CTX.flag_c;
  return res;
}

template <int OP, int SZ> inline uint32_t arith(uint32_t s, uint32_t d) {
  if constexpr (OP == ADD) return do_add<SZ>(s, d);
  else if constexpr (OP == SUB) return do_sub<SZ, true>(s, d);
  else return do_sub<SZ, false>(s, d);
}

// <ea>,Dn
template <int OP, int SZ, int EA> struct ArithToReg {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    uint32_t s = read_ea_keep<EA, SZ>(op & 7, op);
    uint32_t reg = (op >> 9) & 7;
    uint32_t res = arith<OP, SZ>(s, DREG(reg));
    if constexpr (OP != CMP) write_dreg<SZ>(reg, res);
    if constexpr (SZ == 4) m68x_icount -= (EA == DN || EA == AN) ? 8 : 6 + ea_time(EA, 4);
    else m68x_icount -= 4 + ea_time(EA, SZ);
  }
};

// Dn,<ea>
template <int OP, int SZ, int EA> struct ArithToMem {
  static void run(uint32_t op) {
    mark();
    uint32_t a = ea_addr<EA, SZ>(op & 7);
    uint32_t d = rd<SZ>(a);
    wr<SZ>(a, arith<OP, SZ>(DREG((op >> 9) & 7), d));
    m68x_icount -= (SZ == 4 ? 12 : 8) + ea_time(EA, SZ);
  }
};

// ADDA, SUBA, CMPA: word sources are sign-extended, all 32 bits of An used.
template <int OP, int SZ, int EA> struct ArithToAddr {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    uint32_t s = uint32_t(sext<SZ>(read_ea_keep<EA, SZ>(op & 7, op)));
    uint32_t& a = AREG((op >> 9) & 7);
    if constexpr (OP == ADD) a += s;
    else if constexpr (OP == SUB) a -= s;
    else do_sub<4, false>(s, a);
    if constexpr (SZ == 4) m68x_icount -= (EA == DN || EA == AN) ? 8 : 6 + ea_time(EA, 4);
    else m68x_icount -= 4 + ea_time(EA, 2);
  }
};

// ADDI, SUBI, CMPI
template <int OP, int SZ, int EA> struct ArithImm {
  static void run(uint32_t op) {
    if constexpr (EA != DN) mark();
    uint32_t s = fetch_imm<SZ>();
    if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      uint32_t res = arith<OP, SZ>(s, DREG(reg));
      if constexpr (OP != CMP) write_dreg<SZ>(reg, res);
      if constexpr (OP == CMP) m68x_icount -= SZ == 4 ? 14 : 8;
      else m68x_icount -= SZ == 4 ? 16 : 8;
    } else {
      uint32_t a = ea_addr<EA, SZ>(op & 7);
      uint32_t res = arith<OP, SZ>(s, rd<SZ>(a));
      if constexpr (OP != CMP) wr<SZ>(a, res);
      if constexpr (OP == CMP) m68x_icount -= (SZ == 4 ? 12 : 8) + ea_time(EA, SZ);
      else m68x_icount -= (SZ == 4 ? 20 : 12) + ea_time(EA, SZ);
    }
  }
};

// ADDQ, SUBQ; on An every size acts on the whole register without flags.
template <int OP, int SZ, int EA> struct ArithQuick {
  static void run(uint32_t op) {
    uint32_t s = ((op >> 9) - 1) & 7;
    s += 1;
    if constexpr (EA == AN) {
      uint32_t& a = AREG(op & 7);
      a = OP == ADD ? a + s : a - s;
      m68x_icount -= 8;
    } else if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      write_dreg<SZ>(reg, arith<OP, SZ>(s, DREG(reg)));
      m68x_icount -= SZ == 4 ? 8 : 4;
    } else {
      mark();
      uint32_t a = ea_addr<EA, SZ>(op & 7);
      wr<SZ>(a, arith<OP, SZ>(s, rd<SZ>(a)));
      m68x_icount -= (SZ == 4 ? 12 : 8) + ea_time(EA, SZ);
    }
  }
};

// ADDX, SUBX over the whole operand; Z only cleared.
template <int OP, int SZ> inline uint32_t arith_x(uint32_t s, uint32_t d) {
  constexpr uint32_t m = size_mask<SZ>();
  s &= m;
  d &= m;
  uint32_t x = CTX.x & 1;
  uint32_t res;
  if constexpr (OP == ADD) {
    uint64_t r = uint64_t(s) + d + x;
    res = uint32_t(r) & m;
    CTX.flag_c = uint32_t(r >> (SZ * 8)) & 1;
    CTX.flag_v = top<SZ>((s ^ res) & (d ^ res));
  } else {
    res = (d - s - x) & m;
    CTX.flag_c = uint64_t(s) + x > d;
    CTX.flag_v = top<SZ>((s ^ d) & (res ^ d));
  }
  CTX.x = CTX.flag_c;
  CTX.flag_n = top<SZ>(res);
  CTX.notz |= res;
  return res;
}

template <int OP, int SZ, bool MEM> struct ArithExtended {
  static void run(uint32_t op) {
    uint32_t rx = (op >> 9) & 7, ry = op & 7;
    if constexpr (MEM) {
      mark();
      uint32_t s = rd<SZ>(ea_addr<PD, SZ>(ry));
      uint32_t a = ea_addr<PD, SZ>(rx);
      wr<SZ>(a, arith_x<OP, SZ>(s, rd<SZ>(a)));
      m68x_icount -= SZ == 4 ? 30 : 18;
    } else {
      write_dreg<SZ>(rx, arith_x<OP, SZ>(DREG(ry), DREG(rx)));
      m68x_icount -= SZ == 4 ? 8 : 4;
    }
  }
};

template <int SZ> struct ArithCmpm {
  static void run(uint32_t op) {
    mark();
    uint32_t s = rd<SZ>(ea_addr<PI, SZ>(op & 7));
    uint32_t d = rd<SZ>(ea_addr<PI, SZ>((op >> 9) & 7));
    do_sub<SZ, false>(s, d);
    m68x_icount -= SZ == 4 ? 20 : 12;
  }
};

// NEG and NEGX
template <int WITH_X, int SZ, int EA> struct ArithNeg {
  static inline uint32_t calc(uint32_t d) {
    if constexpr (WITH_X) return arith_x<SUB, SZ>(d, 0);
    else return do_sub<SZ, true>(d, 0);
  }
  static void run(uint32_t op) {
    if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      write_dreg<SZ>(reg, calc(DREG(reg)));
      m68x_icount -= SZ == 4 ? 6 : 4;
    } else {
      mark();
      uint32_t a = ea_addr<EA, SZ>(op & 7);
      wr<SZ>(a, calc(rd<SZ>(a)));
      m68x_icount -= (SZ == 4 ? 6 : 4) + ea_time(EA, SZ);
    }
  }
};

template <int SIGNED, int EA> struct ArithMul {
  static void run(uint32_t op) {
    if constexpr (is_mem(EA)) mark();
    uint32_t s = read_ea<EA, 2>(op & 7);
    uint32_t& d = DREG((op >> 9) & 7);
    uint32_t res;
    if constexpr (SIGNED) res = uint32_t(int32_t(int16_t(s)) * int32_t(int16_t(d)));
    else res = (s & 0xffff) * (d & 0xffff);
    d = res;
    set_logic<4>(res);
    m68x_icount -= 70 + ea_time(EA, 2);
  }
};

template <int SIGNED, int EA> struct ArithDiv {
  static void run(uint32_t op) {
    mark();  // a zero divisor writes the exception frame
    uint32_t s = read_ea<EA, 2>(op & 7);
    uint32_t& d = DREG((op >> 9) & 7);
    constexpr int t = EA == IX ? 12 : EA == IMM ? 4 : ea_time(EA, 2);
    m68x_icount -= (SIGNED ? 150 : 133) + t;
    CTX.flag_c = 0;
    if ((s & 0xffff) == 0) {
      m68x_icount += SIGNED ? 112 : 95;
      m68000_exception(5);
      end_on_zero();
      return;
    }
    if constexpr (SIGNED) {
      int64_t dividend = int32_t(d);
      int64_t divisor = int16_t(s);
      int64_t q = dividend / divisor;
      int64_t r = dividend % divisor;
      if (q < -32768 || q > 32767) {
        CTX.flag_v = 0x80000000u;
      } else {
        d = (uint32_t(r) & 0xffff) << 16 | (uint32_t(q) & 0xffff);
        set_logic<2>(uint32_t(q));
      }
    } else {
      uint32_t q = d / (s & 0xffff);
      uint32_t r = d % (s & 0xffff);
      if (q > 0xffff) {
        CTX.flag_v = 0x80000000u;
      } else {
        d = r << 16 | q;
        set_logic<2>(q);
      }
    }
    end_on_zero();
  }
};

// Decimal arithmetic on bytes. The decimal adjust follows the chip's adder also for digits above 9: the
// low and high digits are corrected by 6 when they carried in the binary
// sum s + d + X or would carry when 6 is added to them (a digit above 9),
// and the carry out is the high digit's correction. N equals C.
inline uint32_t bcd_add(uint32_t s, uint32_t d) {
  const uint32_t bin = s + d + (CTX.x & 1);
  const bool low = ((s & 0x0f) + (d & 0x0f) + (CTX.x & 1)) > 0x0f || (bin & 0x0f) > 0x09;
  const bool high = bin > 0xff || (bin & 0xff) + 0x66 > 0xff;
  const uint32_t res = (bin + (low ? 0x06 : 0) + (high ? 0x60 : 0)) & 0xff;
  CTX.flag_c = CTX.x = high;
  CTX.flag_n = uint32_t(high) << 31;
  CTX.notz |= res;
  return res;
}
// d - s - X: a digit is corrected by 6 only when it borrowed in the binary
// difference; the borrow out is the high digit's borrow or the one that the
// low correction takes through bit 7. NBCD takes N from bit 7 of the result
// and V as the chip's subtracter gives it, from the correction turning bit 7
// off (bit 7 set in the binary difference, clear in the result); SBCD has
// N = C, V unchanged.
template <bool NBCD> inline uint32_t bcd_sub(uint32_t s, uint32_t d) {
  const uint32_t bin = (d - s - (CTX.x & 1)) & 0xff;
  const bool low = (d & 0x0f) < (s & 0x0f) + (CTX.x & 1);
  const bool high = d < s + (CTX.x & 1);
  const uint32_t res = (bin - (low ? 0x06 : 0) - (high ? 0x60 : 0)) & 0xff;
  const uint32_t c = high || (~bin & res & 0x80);
  CTX.flag_c = CTX.x = c;
  if constexpr (NBCD) {
    CTX.flag_n = res << 24;
    CTX.flag_v = (bin & ~res & 0x80) << 24;
  } else {
    CTX.flag_n = c << 31;
  }
  CTX.notz |= res;
  return res;
}

template <bool SUBTRACT, bool MEM> struct ArithBcd {
  static inline uint32_t calc(uint32_t s, uint32_t d) {
    if constexpr (SUBTRACT) return bcd_sub<false>(s, d);
    else return bcd_add(s, d);
  }
  static void run(uint32_t op) {
    uint32_t rx = (op >> 9) & 7, ry = op & 7;
    if constexpr (MEM) {
      mark();
      uint32_t s = rd8(ea_addr<PD, 1>(ry));
      uint32_t a = ea_addr<PD, 1>(rx);
      wr8(a, calc(s, rd8(a)));
      m68x_icount -= 18;
    } else {
      write_dreg<1>(rx, calc(DREG(ry) & 0xff, DREG(rx) & 0xff));
      m68x_icount -= 6;
    }
  }
};

template <int EA> struct ArithNbcd {
  static void run(uint32_t op) {
    if constexpr (EA == DN) {
      uint32_t reg = op & 7;
      write_dreg<1>(reg, bcd_sub<true>(DREG(reg) & 0xff, 0));
      m68x_icount -= 6;
    } else {
      mark();
      uint32_t a = ea_addr<EA, 1>(op & 7);
      wr8(a, bcd_sub<true>(rd8(a), 0));
      m68x_icount -= 8 + ea_time(EA, 1);
    }
  }
};

template <int OP> void add_family(DecodeList& out, uint32_t base) {
  // <ea>,Dn
  uint32_t byte_kinds = OP == CMP ? EA_ALL : EA_DATA;
  add_ea(out, base | 0x000, 0xf1c0, byte_kinds, [](int k) { return pick2<ArithToReg, OP, 1>(k); });
  add_ea(out, base | 0x040, 0xf1c0, EA_ALL, [](int k) { return pick2<ArithToReg, OP, 2>(k); });
  add_ea(out, base | 0x080, 0xf1c0, EA_ALL, [](int k) { return pick2<ArithToReg, OP, 4>(k); });
  // ADDA, SUBA, CMPA
  add_ea(out, base | 0x0c0, 0xf1c0, EA_ALL, [](int k) { return pick2<ArithToAddr, OP, 2>(k); });
  add_ea(out, base | 0x1c0, 0xf1c0, EA_ALL, [](int k) { return pick2<ArithToAddr, OP, 4>(k); });
  if constexpr (OP != CMP) {
    // Dn,<ea>
    add_ea_sizes<ArithToMem, OP>(out, base | 0x100, 0xf1c0, EA_MEM_ALT);
    // ADDX, SUBX
    out.push_back({uint16_t(base | 0x100), 0xf1f8, TH(ArithExtended<OP, 1, false>::run)});
    out.push_back({uint16_t(base | 0x140), 0xf1f8, TH(ArithExtended<OP, 2, false>::run)});
    out.push_back({uint16_t(base | 0x180), 0xf1f8, TH(ArithExtended<OP, 4, false>::run)});
    out.push_back({uint16_t(base | 0x108), 0xf1f8, TH(ArithExtended<OP, 1, true>::run)});
    out.push_back({uint16_t(base | 0x148), 0xf1f8, TH(ArithExtended<OP, 2, true>::run)});
    out.push_back({uint16_t(base | 0x188), 0xf1f8, TH(ArithExtended<OP, 4, true>::run)});
  } else {
    out.push_back({0xb108, 0xf1f8, TH(ArithCmpm<1>::run)});
    out.push_back({0xb148, 0xf1f8, TH(ArithCmpm<2>::run)});
    out.push_back({0xb188, 0xf1f8, TH(ArithCmpm<4>::run)});
  }
}

template <int OP> void add_imm(DecodeList& out, uint32_t base) {
  add_ea_sizes<ArithImm, OP>(out, base, 0xffc0, EA_DATA_ALT);
}

template <int OP> void add_quick(DecodeList& out, uint32_t base) {
  add_ea_sizes<ArithQuick, OP>(out, base, 0xf1c0, EA_ALT);
}

template <int WITH_X> void add_neg(DecodeList& out, uint32_t base) {
  add_ea_sizes<ArithNeg, WITH_X>(out, base, 0xffc0, EA_DATA_ALT);
}

}  // namespace

void decode_arith(DecodeList& out) {
  add_family<ADD>(out, 0xd000);
  add_family<SUB>(out, 0x9000);
  add_family<CMP>(out, 0xb000);
  add_imm<ADD>(out, 0x0600);
  add_imm<SUB>(out, 0x0400);
  add_imm<CMP>(out, 0x0c00);
  add_quick<ADD>(out, 0x5000);
  add_quick<SUB>(out, 0x5100);
  add_neg<0>(out, 0x4400);
  add_neg<1>(out, 0x4000);
  add_ea(out, 0xc0c0, 0xf1c0, EA_DATA, [](int k) { return pick1<ArithMul, 0>(k); });
  add_ea(out, 0xc1c0, 0xf1c0, EA_DATA, [](int k) { return pick1<ArithMul, 1>(k); });
  add_ea(out, 0x80c0, 0xf1c0, EA_DATA, [](int k) { return pick1<ArithDiv, 0>(k); });
  add_ea(out, 0x81c0, 0xf1c0, EA_DATA, [](int k) { return pick1<ArithDiv, 1>(k); });
  out.push_back({0xc100, 0xf1f8, TH(ArithBcd<false, false>::run)});
  out.push_back({0xc108, 0xf1f8, TH(ArithBcd<false, true>::run)});
  out.push_back({0x8100, 0xf1f8, TH(ArithBcd<true, false>::run)});
  out.push_back({0x8108, 0xf1f8, TH(ArithBcd<true, true>::run)});
  add_ea(out, 0x4800, 0xffc0, EA_DATA_ALT, [](int k) { return pick<ArithNbcd>(k); });
}

}  // namespace m68k
