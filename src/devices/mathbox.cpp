// The math box's commands, on 16-bit words throughout: signed readings are
// made by conversion and sums are formed in 32 bits, so that no arithmetic
// overflows.
#include "devices/mathbox.h"

#include "log.h"

// Runs one arithmetic command per write on a shared set of sixteen registers and leaves a 16-bit
// answer in mb_result for the two byte reads. mathbox_go_w picks the command by offset; the loads
// build registers a byte at a time, while the larger commands chain from first_product_sum to
// second_product_sum to divide. Bit 15 of RF decides whether that chain stops early. Registers
// serve as inputs, working space and outputs at once, so a command can change operands that a
// later one reads.
uint16_t mb_reg[16];
uint16_t mb_result;

namespace {

uint16_t& R(int n) { return mb_reg[n]; }

inline int32_t s16(uint16_t v) { return static_cast<int16_t>(v); }
inline uint16_t w16(int32_t v) { return static_cast<uint16_t>(v); }
inline bool negative(uint16_t v) { return (v & 0x8000) != 0; }
// 0xfffe gives 2, but 0x8000 has no positive counterpart in 16 bits and comes back as 0x8000.
inline uint16_t abs16(uint16_t v) { return negative(v) ? w16(-static_cast<int32_t>(v)) : v; }

void load_low(int n, uint8_t data) { R(n) = static_cast<uint16_t>((R(n) & 0xff00) | data); }
void load_high(int n, uint8_t data) { R(n) = static_cast<uint16_t>((data << 8) | (R(n) & 0x00ff)); }

// The sum of two signed products: the high words taken arithmetically, the
// carry from the halved low words (returned in *halves).
uint16_t product_sum(int32_t p, int32_t q, uint32_t* halves) {
  // Bit 0 of each product is dropped by the halving, so it never adds to the carry. With p = q =
  // 0x8000 the halves sum to 0x8000, bit 15 is set, and the high word becomes 0 + 0 + 1.
  const uint32_t s = ((static_cast<uint32_t>(p) & 0xffff) >> 1) + ((static_cast<uint32_t>(q) & 0xffff) >> 1);
  *halves = s;
  return w16((p >> 16) + (q >> 16) + static_cast<int32_t>((s >> 15) & 1));
}

// The restoring division of (high, low) by R7, R6 + 1 passes.
void divide(uint16_t high, uint16_t low) {
  // Only bit 15 matters here: it is set when divisor and dividend differ in sign, and it decides
  // the sign of the quotient at the end.
  R(0xe) = R(7) ^ high;
  uint16_t m, q;
  if (!negative(high)) {
    m = high;
    q = low;
  } else {
    q = w16(-static_cast<int32_t>(low));
    m = s16(low) > 0 ? w16(-static_cast<int32_t>(high)) : static_cast<uint16_t>(~high);
  }
  const uint16_t v = abs16(R(7));
  uint16_t k = R(6);
  // The body runs at least once, even when R6 is already negative. For 1:0 divided by 2 with R6 =
  // 3, the four passes give quotient bits 0, 1, 0, 0, so q ends as 4, which is one half scaled by
  // 8.
  do {
    const uint16_t t = static_cast<uint16_t>(m - v);
    // The top bit of q must be saved before the shift: it is the next dividend bit for m, while
    // quotient bits enter q from the bottom.
    const uint16_t b = q >> 15;
    q = static_cast<uint16_t>(q << 1);
    if (!negative(t)) {
      q |= 1;
      m = t;
    }
    m = static_cast<uint16_t>((m << 1) | b);
    k = static_cast<uint16_t>(k - 1);
  } while (!negative(k));
  mb_result = negative(R(0xe)) ? w16(-static_cast<int32_t>(q)) : q;
  R(0xc) = v;
  R(0xd) = m;
  // The loop ends only with bit 15 of k set, so a following command 0x12 stops after its sum
  // unless RF is rewritten in between.
  R(0xf) = k;
}

void second_product_sum() {
  uint32_t s;
  R(8) = product_sum(s16(R(1)) * s16(R(4)), s16(R(0)) * s16(R(5)), &s);
  R(9) = static_cast<uint16_t>(s << 1);
  mb_result = R(8);
  if (negative(R(0xf))) return;
  R(8) = static_cast<uint16_t>(R(8) + R(3));
  // The low byte of the sum is discarded before it becomes the low half of the dividend.
  R(9) &= 0xff00;
  divide(R(8), R(9));
}

void first_product_sum() {
  uint32_t s;
  // With second_product_sum this forms a rotation: R7 = R0*R4 - R1*R5 and R8 = R1*R4 + R0*R5, each
  // keeping the high word. R0 = 0x4000 therefore scales by a quarter: 0x100 becomes 0x40.
  R(7) = product_sum(s16(R(0)) * s16(R(4)), -s16(R(1)) * s16(R(5)), &s);
  mb_result = R(7);
  if (negative(R(0xf))) return;
  R(7) = static_cast<uint16_t>(R(7) + R(2));
  second_product_sum();
}

void bisection() {
  const int32_t threshold = s16(R(0xb));
  do {
    const int32_t x = (s16(R(4)) + s16(R(7))) >> 1;
    const int32_t y = (s16(R(5)) + s16(R(8))) >> 1;
    R(0xe) = w16(x);
    R(0xf) = w16(y);
    // A midpoint beyond the threshold with -x <= y < x replaces the (R7, R8) end; any other
    // replaces (R4, R5). With threshold 0 and ends (-8, 0) and (8, 0), the first midpoint x = 0
    // moves R4 to 0 and the next, x = 4, moves R7 to 4.
    if (threshold < x && y < x && x + y >= 0) {
      R(7) = w16(x);
      R(8) = w16(y);
    } else {
      R(4) = w16(x);
      R(5) = w16(y);
    }
    R(6) = static_cast<uint16_t>(R(6) - 1);
  } while (!negative(R(6)));
  mb_result = R(8);
}

void distance() {
  const bool r2_smaller = s16(R(2)) <= s16(R(3));
  const int32_t s = s16(r2_smaller ? R(2) : R(3));
  const int32_t g = s16(r2_smaller ? R(3) : R(2));
  // Estimates the length as the larger value plus 3/8 of the smaller: 30 and 40 give 40 + 7 + 3 =
  // 50.
  R(0xd) = w16(g + (s >> 2) + (s >> 3));
  R(0xc) = w16(s >> 3);
  mb_result = R(0xd);
}

}  // namespace

void mathbox_go_w(uint32_t offset, uint8_t data) {
  switch (offset) {
    // Register loads: low byte on even commands, high byte on odd ones.
    case 0x00: load_low(0, data); mb_result = R(0); break;
    case 0x01: load_high(0, data); mb_result = R(0); break;
    case 0x02: load_low(1, data); mb_result = R(1); break;
    case 0x03: load_high(1, data); mb_result = R(1); break;
    case 0x04: load_low(2, data); mb_result = R(2); break;
    case 0x05: load_high(2, data); mb_result = R(2); break;
    case 0x06: load_low(3, data); mb_result = R(3); break;
    case 0x07: load_high(3, data); mb_result = R(3); break;
    case 0x08: load_low(4, data); mb_result = R(4); break;
    case 0x09: load_high(4, data); mb_result = R(4); break;
    case 0x0a: load_low(5, data); mb_result = R(5); break;
    case 0x0b:
      load_high(5, data);
      // R4 and R5 are reduced in place, so command 0x12 can reuse the differences; both must be
      // loaded again before another 0x0b.
      R(4) = static_cast<uint16_t>(R(4) - R(2));
      R(5) = static_cast<uint16_t>(R(5) - R(3));
      // A negative RF makes first_product_sum stop at R7, without translation or division.
      R(0xf) = 0xffff;
      first_product_sum();
      break;
    // Replaces the whole register, clearing its high byte, so a loaded count gives 1 to 256
    // passes.
    case 0x0c: R(6) = data; mb_result = R(6); break;
    case 0x0d: load_low(0xa, data); mb_result = R(0xa); break;
    case 0x0e: load_high(0xa, data); mb_result = R(0xa); break;
    case 0x0f: load_low(0xb, data); mb_result = R(0xb); break;
    case 0x10: load_high(0xb, data); mb_result = R(0xb); break;
    case 0x11:
      load_high(5, data);
      // A zero RF lets the chain run through both translations and the division, so the latch ends
      // with the quotient.
      R(0xf) = 0;
      first_product_sum();
      break;
    case 0x12: second_product_sum(); break;
    case 0x13: divide(R(8), R(9)); break;
    case 0x14: divide(R(0xb), R(0xa)); break;
    case 0x15: load_low(7, data); mb_result = R(7); break;
    case 0x16: load_high(7, data); mb_result = R(7); break;
    case 0x17: mb_result = R(7); break;
    case 0x18: mb_result = R(9); break;
    case 0x19: mb_result = R(8); break;
    case 0x1a: load_low(8, data); mb_result = R(8); break;
    case 0x1b: load_high(8, data); mb_result = R(8); break;
    case 0x1c:
      load_high(5, data);
      bisection();
      break;
    case 0x1d:
      load_high(3, data);
      R(2) = abs16(static_cast<uint16_t>(R(2) - R(0)));
      R(3) = abs16(static_cast<uint16_t>(R(3) - R(1)));
      distance();
      break;
    case 0x1e: distance(); break;
    case 0x1f: log_printf("math box function 0x1f\n"); break;
    default: break;
  }
}

uint8_t mathbox_status_r(uint32_t) { return 0; }
uint8_t mathbox_lo_r(uint32_t) { return static_cast<uint8_t>(mb_result & 0xff); }
uint8_t mathbox_hi_r(uint32_t) { return static_cast<uint8_t>(mb_result >> 8); }
