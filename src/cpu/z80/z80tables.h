// Constant tables of the Z80 core: T-states per opcode and the P/V tables of
// the block I/O instructions. Only z80.cpp includes this file.
#pragma once

#include <array>
#include <cstdint>

namespace z80tables {

// Unprefixed opcodes, conditional forms at their not-taken time; the prefix
// bytes CB, DD, ED and FD cost nothing here.
inline constexpr std::array<uint8_t, 256> cycles_main = {{
    4,  10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7,  4,   // 0x00
    8,  10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7,  4,   // 0x10
    7,  10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7,  4,   // 0x20
    7,  10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7,  4,   // 0x30
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0x40
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0x50
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0x60
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,   // 0x70
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0x80
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0x90
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0xa0
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 0xb0
    5,  10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7,  11,  // 0xc0
    5,  10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7,  11,  // 0xd0
    5,  10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7,  11,  // 0xe0
    5,  10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7,  11,  // 0xf0
}};

constexpr uint8_t cb_entry(int op) {
  if ((op & 7) != 6) return 8;
  return (op >= 0x40 && op < 0x80) ? 12 : 15;
}

constexpr uint8_t ed_entry(int op) {
  if (op >= 0x40 && op < 0x80) {
    switch (op & 0x0f) {
      case 0x0: case 0x1: case 0x8: case 0x9: return 12;  // IN r,(C) / OUT (C),r
      case 0x2: case 0xa: return 15;                       // SBC/ADC HL,rr
      case 0x3: case 0xb: return 20;                       // LD (nn),rr / LD rr,(nn)
      case 0x7: case 0xf:
        if (op == 0x67 || op == 0x6f) return 18;           // RRD, RLD
        if (op == 0x77 || op == 0x7f) return 8;
        return 9;                                          // LD I,A ... LD A,R
      default: return 8;                                   // NEG, RETN, RETI, IM
    }
  }
  if ((op >= 0xa0 && op <= 0xa3) || (op >= 0xa8 && op <= 0xab) || (op >= 0xb0 && op <= 0xb3) ||
      (op >= 0xb8 && op <= 0xbb))
    return 16;
  return 8;
}

// DD xx and FD xx, including the prefix byte.
inline constexpr std::array<uint8_t, 256> cycles_xy = {{
    4,  4,  4,  4,  4,  4,  4,  4,  4,  15, 4,  4,  4,  4,  4,  4,   // 0x00
    4,  4,  4,  4,  4,  4,  4,  4,  4,  15, 4,  4,  4,  4,  4,  4,   // 0x10
    4,  14, 20, 10, 9,  9,  9,  4,  4,  15, 20, 10, 9,  9,  9,  4,   // 0x20
    4,  4,  4,  4,  23, 23, 19, 4,  4,  15, 4,  4,  4,  4,  4,  4,   // 0x30
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 0x40
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 0x50
    9,  9,  9,  9,  9,  9,  19, 9,  9,  9,  9,  9,  9,  9,  19, 9,   // 0x60
    19, 19, 19, 19, 19, 19, 4,  19, 4,  4,  4,  4,  9,  9,  19, 4,   // 0x70
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 0x80
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 0x90
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 0xa0
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 0xb0
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  0,  4,  4,  4,  4,   // 0xc0
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 0xd0
    4,  14, 4,  23, 4,  15, 4,  4,  4,  8,  4,  4,  4,  4,  4,  4,   // 0xe0
    4,  4,  4,  4,  4,  4,  4,  4,  4,  10, 4,  4,  4,  4,  4,  4,   // 0xf0
}};

constexpr uint8_t extra_entry(int op) {
  if (op == 0x10 || op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) return 5;  // DJNZ, JR cc
  if ((op >= 0xb0 && op <= 0xb3) || (op >= 0xb8 && op <= 0xbb)) return 5;            // ED repeats
  if ((op & 0xc7) == 0xc0) return 6;                                                 // RET cc
  if ((op & 0xc7) == 0xc4) return 7;                                                 // CALL cc
  if ((op & 0xc7) == 0xc7) return 2;                                                 // RST (interrupts)
  return 0;
}

template <typename F>
constexpr std::array<uint8_t, 256> build(F f) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; i++) t[i] = f(i);
  return t;
}

inline constexpr std::array<uint8_t, 256> cycles_cb = build(cb_entry);
inline constexpr std::array<uint8_t, 256> cycles_ed = build(ed_entry);
inline constexpr std::array<uint8_t, 256> cycles_xycb = build([](int op) -> uint8_t { return (op >= 0x40 && op < 0x80) ? 20 : 23; });
inline constexpr std::array<uint8_t, 256> cycles_extra = build(extra_entry);

// P/V of the block I/O instructions.
inline constexpr uint8_t block_io_pv_inc[16] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0};
inline constexpr uint8_t block_io_pv_dec[16] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1};
inline constexpr uint8_t block_io_pv_b[256] = {
    0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0x00
    0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0x10
    1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0x20
    1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0x30
    0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0x40
    1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0x50
    0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0x60
    0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0x70
    1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0x80
    1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0x90
    0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0xa0
    0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0xb0
    1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0xc0
    0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0xd0
    1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0,  // 0xe0
    1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1,  // 0xf0
};

// DAA result per A | C << 8 | H << 9 | N << 10: (new A << 8) | new F.

constexpr int parity_even(int v) {
  int n = 0;
  for (int i = 0; i < 8; i++) n += (v >> i) & 1;
  return (n & 1) == 0;
}

constexpr std::array<uint16_t, 2048> build_daa() {
  std::array<uint16_t, 2048> t{};
  for (int i = 0; i < 2048; i++) {
    int a = i & 0xff, c = (i >> 8) & 1, h = (i >> 9) & 1, n = (i >> 10) & 1;
    int corr = 0;
    if (c || a > 0x99) corr |= 0x60;
    if (h || (a & 0x0f) > 9) corr |= 0x06;
    int r = (n ? a - corr : a + corr) & 0xff;
    int f = (r & 0xa8) | (r == 0 ? 0x40 : 0) | (parity_even(r) ? 0x04 : 0);
    if (c || a > 0x99) f |= 0x01;
    if (n ? (h && (a & 0x0f) < 6) : ((a & 0x0f) > 9)) f |= 0x10;
    if (n) f |= 0x02;
    t[i] = static_cast<uint16_t>((r << 8) | f);
  }
  return t;
}

inline constexpr std::array<uint16_t, 2048> daa = build_daa();

// Bytes after DD/FD that have an index form.
constexpr bool xy_defined(int op) {
  switch (op) {
    case 0x09: case 0x19: case 0x29: case 0x39:
    case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26:
    case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e:
    case 0x34: case 0x35: case 0x36:
    case 0xcb: case 0xe1: case 0xe3: case 0xe5: case 0xe9: case 0xf9:
      return true;
    default: break;
  }
  if (op >= 0x40 && op <= 0x7f) {
    if (op == 0x76) return false;
    int dst = (op >> 3) & 7, src = op & 7;
    if (dst == 6 || src == 6) return true;          // (IX+d) forms
    return dst == 4 || dst == 5 || src == 4 || src == 5;  // IXH / IXL forms
  }
  if (op >= 0x80 && op <= 0xbf) {
    int src = op & 7;
    return src == 4 || src == 5 || src == 6;
  }
  return false;
}

constexpr int count_xy_defined() {
  int n = 0;
  for (int i = 0; i < 256; i++) n += xy_defined(i);
  return n;
}
static_assert(count_xy_defined() == 86, "86 index forms");

// Bytes after ED that are instructions.
constexpr bool ed_defined(int op) {
  if (op >= 0x40 && op <= 0x7f) return op != 0x77 && op != 0x7f;
  return (op >= 0xa0 && op <= 0xa3) || (op >= 0xa8 && op <= 0xab) || (op >= 0xb0 && op <= 0xb3) ||
         (op >= 0xb8 && op <= 0xbb);
}

constexpr int count_ed_defined() {
  int n = 0;
  for (int i = 0; i < 256; i++) n += ed_defined(i);
  return n;
}
static_assert(count_ed_defined() == 78, "78 ED instructions");

}  // namespace z80tables
