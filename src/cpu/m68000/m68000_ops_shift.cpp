// Shifts and rotates: ASL, ASR, LSL, LSR, ROXL, ROXR, ROL, ROR, register
// forms (immediate or register count) and memory forms (a word by one).
#include "cpu/m68000/m68000_ops.h"

namespace m68k {
namespace {

// Runs shifts and rotates: ShiftReg and ShiftMem fetch the operand and the count, shift() computes
// the result and the flags, and decode_shift enters the rows for every type and direction. The
// order of the enumerators is part of the decoding, since add_type puts their values into the
// opcode bits.
enum Type { AS, LS, ROX, RO };

// Shifts v (an operand of SZ bytes) by n (0-63) and sets the flags.
template <int TYPE, bool LEFT, int SZ> inline uint32_t shift(uint32_t v, uint32_t n) {
  constexpr uint32_t w = SZ * 8;
  constexpr uint64_t m = size_mask<SZ>();
  v &= uint32_t(m);
  uint64_t res = v;
  // Only a register count can be 0. X keeps its value, and C is cleared except in ROX, where it
  // copies X.
  if (n == 0) {
    set_nz<SZ>(v);
    CTX.flag_v = 0;
    if constexpr (TYPE == ROX) CTX.flag_c = CTX.x & 1;
    else CTX.flag_c = 0;
    return v;
  }
  uint32_t c = 0, ov = 0;
  if constexpr (TYPE == AS || TYPE == LS) {
    if constexpr (LEFT) {
      if (n < w) {
        res = (uint64_t(v) << n) & m;
        c = (v >> (w - n)) & 1;
        if constexpr (TYPE == AS) {
          // The top n+1 bits must be all equal for the sign to stay.
          uint64_t top = uint64_t(v) >> (w - n - 1);
          ov = !(top == 0 || top == (uint64_t(1) << (n + 1)) - 1);
        }
      } else {
        res = 0;
        c = n == w ? v & 1 : 0;
        if constexpr (TYPE == AS) ov = v != 0;
      }
    } else {
      bool neg = TYPE == AS && msb<SZ>(v);
      if (n < w) {
        res = uint64_t(v) >> n;
        // Sign copies fill the vacated bits: byte 0x90 by 2 gives 0x24 | 0xc0 = 0xe4.
        if (neg) res |= m & ~(m >> n);
        c = (v >> (n - 1)) & 1;
      } else {
        res = neg ? m : 0;
        c = TYPE == AS ? uint32_t(neg) : (n == w ? v >> (w - 1) : 0);
      }
    }
    CTX.x = c;
  } else if constexpr (TYPE == RO) {
    uint32_t r = n % w;
    if (r) res = LEFT ? ((uint64_t(v) << r) | (uint64_t(v) >> (w - r))) & m : ((uint64_t(v) >> r) | (uint64_t(v) << (w - r))) & m;
    c = LEFT ? uint32_t(res & 1) : uint32_t(res >> (w - 1)) & 1;
  } else {
    // Through X over w + 1 bits.
    uint32_t r = n % (w + 1);
    constexpr uint64_t m1 = (uint64_t(1) << (w + 1)) - 1;
    // X sits just above the operand, which takes 33 bits for a long. Byte 0x80 with X clear,
    // rotated left by 1, gives 0 with X and C set.
    uint64_t vx = uint64_t(v) | uint64_t(CTX.x & 1) << w;
    if (r) vx = LEFT ? ((vx << r) | (vx >> (w + 1 - r))) & m1 : ((vx >> r) | (vx << (w + 1 - r))) & m1;
    res = vx & m;
    c = uint32_t(vx >> w) & 1;
    CTX.x = c;
  }
  CTX.flag_c = c;
  CTX.flag_v = ov << 31;
  set_nz<SZ>(uint32_t(res));
  return uint32_t(res);
}

template <int TYPE, int LEFT, int SZ, int REGCOUNT> struct ShiftReg {
  static void run(uint32_t op) {
    uint32_t n = (op >> 9) & 7;
    if constexpr (REGCOUNT) n = DREG(n) & 63;
    else n = ((n - 1) & 7) + 1;
    uint32_t reg = op & 7;
    write_dreg<SZ>(reg, shift<TYPE, bool(LEFT), SZ>(DREG(reg), n));
    m68x_icount -= (SZ == 4 ? 8 : 6) + 2 * int(n);
  }
};

template <int TYPE, int LEFT, int EA> struct ShiftMem {
  static void run(uint32_t op) {
    mark();
    // The address is formed once for both the read and the write, so a postincrement or
    // predecrement steps once.
    uint32_t a = ea_addr<EA, 2>(op & 7);
    wr16(a, shift<TYPE, bool(LEFT), 2>(rd16(a), 1));
    m68x_icount -= 8 + ea_time(EA, 2);
  }
};

template <int TYPE, int LEFT> void add_type(DecodeList& out) {
  uint32_t base = 0xe000 | uint32_t(LEFT) << 8 | uint32_t(TYPE) << 3;
  out.push_back({uint16_t(base | 0x00), 0xf1f8, TH(ShiftReg<TYPE, LEFT, 1, 0>::run)});
  out.push_back({uint16_t(base | 0x40), 0xf1f8, TH(ShiftReg<TYPE, LEFT, 2, 0>::run)});
  out.push_back({uint16_t(base | 0x80), 0xf1f8, TH(ShiftReg<TYPE, LEFT, 4, 0>::run)});
  out.push_back({uint16_t(base | 0x20), 0xf1f8, TH(ShiftReg<TYPE, LEFT, 1, 1>::run)});
  out.push_back({uint16_t(base | 0x60), 0xf1f8, TH(ShiftReg<TYPE, LEFT, 2, 1>::run)});
  out.push_back({uint16_t(base | 0xa0), 0xf1f8, TH(ShiftReg<TYPE, LEFT, 4, 1>::run)});
  // In the memory form the type moves to bits 9-10, and the size bits 6-7 are both set: ROXL gives
  // 0xe5c0.
  add_ea(out, 0xe0c0 | uint32_t(TYPE) << 9 | uint32_t(LEFT) << 8, 0xffc0, EA_MEM_ALT,
         [](int k) { return pick2<ShiftMem, TYPE, LEFT>(k); });
}

}  // namespace

void decode_shift(DecodeList& out) {
  add_type<AS, 0>(out);
  add_type<AS, 1>(out);
  add_type<LS, 0>(out);
  add_type<LS, 1>(out);
  add_type<ROX, 0>(out);
  add_type<ROX, 1>(out);
  add_type<RO, 0>(out);
  add_type<RO, 1>(out);
}

}  // namespace m68k
