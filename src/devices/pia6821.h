// The 6821 peripheral interface adapter: eight chips, each with ports A and
// B, their data-direction registers, the control lines CA1/CA2 and CB1/CB2
// and the two interrupt outputs. Chips that name one IRQ callback share its
// line, which stays asserted while any of them asserts it.
#pragma once

#include <cstdint>

#include "memory.h"

// Declares the interface a driver fills in, the state kept for each chip and the handlers that
// connect a chip to a memory map. A driver names its callbacks in a Pia6821Interface, attaches it
// with pia_config and calls pia_reset to start from cleared registers. CPU accesses then go
// through the r and w wrappers of PiaChip, which fix the chip number at compile time, and outside
// signals enter through its port and line wrappers. Each wrapper works on the shared pia_chips
// records.
enum : int { MAX_PIA = 8 };

// Any handler may be null: reads then use the last input set and writes are dropped. Port and line
// handlers are called with offset 0.
struct Pia6821Interface {
  read8_handler read_port_a, read_port_b;
  read8_handler read_ca1, read_cb1, read_ca2, read_cb2;
  write8_handler write_port_a, write_port_b;
  write8_handler write_ca2, write_cb2;
  // Gets the combined level of the chips that name the same function, not this chip's own level.
  void (*irq_a)(int level);
  void (*irq_b)(int level);
};

// Must stay plain data for which zero bytes mean empty, because pia_unconfig clears the array with
// memset.
struct Pia6821State {
  // Null marks an unconfigured chip, which is skipped when a shared IRQ level is worked out.
  const Pia6821Interface* interface;
  // Only bit 0 is tested; it selects the swapped register order.
  uint8_t alternate_addressing;
  // The line fields hold the last level as 0 or 1, against which the next edge is detected.
  uint8_t input_a, input_ca1, input_ca2;
  // The latch keeps all eight bits; the direction register masks it only when it is sent or read.
  uint8_t output_a, output_ca2;
  uint8_t direction_a, control_a;
  // Set by active edges and cleared by a read of the port's data; they appear as bits 7 and 6 of
  // the control register.
  uint8_t flag_a1, flag_a2;
  uint8_t irq_a_level;
  uint8_t input_b, input_cb1, input_cb2;
  uint8_t output_b, output_cb2;
  uint8_t direction_b, control_b;
  uint8_t flag_b1, flag_b2;
  uint8_t irq_b_level;
};

// The chip records, for tests.
extern Pia6821State pia_chips[MAX_PIA];

void pia_unconfig();
// A chip number outside 0 to 7 is ignored here; the other functions that take one expect it to be
// valid.
void pia_config(int chip, int alternate_addressing, const Pia6821Interface* intf);
void pia_reset();
int pia_read(int chip, int offset);
void pia_write(int chip, int offset, int data);
void pia_set_input_a(int chip, int data);
void pia_set_input_b(int chip, int data);
void pia_set_input_ca1(int chip, int level);
void pia_set_input_ca2(int chip, int level);
void pia_set_input_cb1(int chip, int level);
void pia_set_input_cb2(int chip, int level);
void pia_update_irq(Pia6821State* p);

// The per-chip handlers, one set for each chip N: pia_N_r, pia_N_w, the
// 16-bit bus halves pia_N_lsb_r/_w and pia_N_msb_r/_w, the port inputs
// pia_N_porta_w/_r and pia_N_portb_w/_r, and the control-line inputs
// pia_N_ca1_w/_r ... pia_N_cb2_w/_r.
template <int N>
struct PiaChip {
  static uint8_t r(uint32_t offset) { return static_cast<uint8_t>(pia_read(N, static_cast<int>(offset))); }
  static void w(uint32_t offset, uint8_t data) { pia_write(N, static_cast<int>(offset), data); }
  static uint16_t lsb_r(uint32_t offset, uint32_t) { return static_cast<uint16_t>(pia_read(N, static_cast<int>(offset)) & 0xff); }
  static void lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
    // A clear byte in mem_mask marks the half being written. With 0xff00 the low half is written,
    // so lsb_w acts and msb_w does not.
    if ((mem_mask & 0x00ff) == 0) pia_write(N, static_cast<int>(offset), data & 0xff);
  }
  static uint16_t msb_r(uint32_t offset, uint32_t) {
    // The chip sits on the upper half of the bus, so 0x5a reads as 0x5a00.
    return static_cast<uint16_t>((pia_read(N, static_cast<int>(offset)) & 0xff) << 8);
  }
  static void msb_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
    if ((mem_mask & 0xff00) == 0) pia_write(N, static_cast<int>(offset), (data >> 8) & 0xff);
  }
  // Sets the pins seen by the port from outside; the chip's own output latch is not touched.
  static void porta_w(uint32_t, uint8_t data) { pia_set_input_a(N, data); }
  static void portb_w(uint32_t, uint8_t data) { pia_set_input_b(N, data); }
  // Returns the stored input without calling a read handler or clearing flags.
  static uint8_t porta_r(uint32_t) { return pia_chips[N].input_a; }
  static uint8_t portb_r(uint32_t) { return pia_chips[N].input_b; }
  // Any non-zero byte counts as a high line.
  static void ca1_w(uint32_t, uint8_t data) { pia_set_input_ca1(N, data); }
  static void ca2_w(uint32_t, uint8_t data) { pia_set_input_ca2(N, data); }
  static void cb1_w(uint32_t, uint8_t data) { pia_set_input_cb1(N, data); }
  static void cb2_w(uint32_t, uint8_t data) { pia_set_input_cb2(N, data); }
  static uint8_t ca1_r(uint32_t) { return pia_chips[N].input_ca1; }
  static uint8_t ca2_r(uint32_t) { return pia_chips[N].input_ca2; }
  static uint8_t cb1_r(uint32_t) { return pia_chips[N].input_cb1; }
  static uint8_t cb2_r(uint32_t) { return pia_chips[N].input_cb2; }
};

// Names the wrappers as constants, so pia_0_r can be put straight into a handler table. N is
// pasted into the names and must therefore be a literal digit.
#define ZOLT_PIA_CHIP(N)                                                  \
  inline constexpr read8_handler pia_##N##_r = PiaChip<N>::r;             \
  inline constexpr write8_handler pia_##N##_w = PiaChip<N>::w;            \
  inline constexpr read16_handler pia_##N##_lsb_r = PiaChip<N>::lsb_r;    \
  inline constexpr write16_handler pia_##N##_lsb_w = PiaChip<N>::lsb_w;   \
  inline constexpr read16_handler pia_##N##_msb_r = PiaChip<N>::msb_r;    \
  inline constexpr write16_handler pia_##N##_msb_w = PiaChip<N>::msb_w;   \
  inline constexpr write8_handler pia_##N##_porta_w = PiaChip<N>::porta_w; \
  inline constexpr write8_handler pia_##N##_portb_w = PiaChip<N>::portb_w; \
  inline constexpr read8_handler pia_##N##_porta_r = PiaChip<N>::porta_r; \
  inline constexpr read8_handler pia_##N##_portb_r = PiaChip<N>::portb_r; \
  inline constexpr write8_handler pia_##N##_ca1_w = PiaChip<N>::ca1_w;    \
  inline constexpr write8_handler pia_##N##_ca2_w = PiaChip<N>::ca2_w;    \
  inline constexpr write8_handler pia_##N##_cb1_w = PiaChip<N>::cb1_w;    \
  inline constexpr write8_handler pia_##N##_cb2_w = PiaChip<N>::cb2_w;    \
  inline constexpr read8_handler pia_##N##_ca1_r = PiaChip<N>::ca1_r;     \
  inline constexpr read8_handler pia_##N##_ca2_r = PiaChip<N>::ca2_r;     \
  inline constexpr read8_handler pia_##N##_cb1_r = PiaChip<N>::cb1_r;     \
  inline constexpr read8_handler pia_##N##_cb2_r = PiaChip<N>::cb2_r;

// One line for each chip number below MAX_PIA; raising that limit needs more lines here.
ZOLT_PIA_CHIP(0)
ZOLT_PIA_CHIP(1)
ZOLT_PIA_CHIP(2)
ZOLT_PIA_CHIP(3)
ZOLT_PIA_CHIP(4)
ZOLT_PIA_CHIP(5)
ZOLT_PIA_CHIP(6)
ZOLT_PIA_CHIP(7)
#undef ZOLT_PIA_CHIP
