// The 6522 versatile interface adapter: up to eight chips, each with two
// 8-bit ports and their direction registers, the handshake lines CA1/CA2
// and CB1/CB2, two 16-bit timers on the scheduler's timers, a shift
// register, and the interrupt flag and enable registers.
#pragma once

#include <cstdint>

#include "memory.h"

struct Timer;

enum : int { MAX_VIA = 8 };

// Interrupt flag (and enable) bits.
enum : int {
  VIA_INT_CA2 = 0x01,
  VIA_INT_CA1 = 0x02,
  VIA_INT_SR = 0x04,
  VIA_INT_CB2 = 0x08,
  VIA_INT_CB1 = 0x10,
  VIA_INT_T2 = 0x20,
  VIA_INT_T1 = 0x40,
  VIA_INT_ANY = 0x80,
};

// Every callback may be null. The C1/C2 input callbacks are kept in the
// record but the chip does not call them: the machine feeds those lines.
struct Via6522Interface {
  read8_handler in_a_func, in_b_func;
  read8_handler in_ca1_func, in_cb1_func, in_ca2_func, in_cb2_func;
  write8_handler out_a_func, out_b_func;
  write8_handler out_ca2_func, out_cb2_func;
  void (*irq_func)(int state);
  void (*si_func)(int data);               // a shift-register write in mode 6
  void (*t2_callback)(double elapsed);     // seconds that timer 2 ran
  void (*so_func)(int data);               // a shift-register write in mode 7
  void (*sr_start_func)();                 // the auxiliary control selects mode 3
};

struct Via6522State {
  const Via6522Interface* intf;
  uint8_t in_a, in_ca1, in_ca2, out_a, out_ca2, ddr_a;
  uint8_t in_b, in_cb1, in_cb2, out_b, out_cb2, ddr_b;
  uint8_t t1cl, t1ch, t1ll, t1lh;
  uint8_t t2cl, t2ch, t2ll, t2lh;
  uint8_t sr, pcr, acr, ier, ifr;
  Timer* t1;
  double time1;  // when timer 1 was last stopped (seconds)
  Timer* t2;
  double time2;
  double cycles_to_sec;
  double sec_to_cycles;
};

// The chip records, for tests.
extern Via6522State via_chips[MAX_VIA];

void via_config(int chip, const Via6522Interface* intf);
void via_set_clock(int chip, int clock);
void via_reset();
int via_read(int chip, int offset);
void via_write(int chip, int offset, int data);
void via_set_input_a(int chip, int data);
void via_set_input_b(int chip, int data);
void via_set_input_ca1(int chip, int level);
void via_set_input_ca2(int chip, int level);
void via_set_input_cb1(int chip, int level);
void via_set_input_cb2(int chip, int level);
void via_set_input_sr(int chip, int data);
void via_t1_timeout(int chip);
void via_t2_timeout(int chip);

// The per-chip handlers, one set for each chip N: via_N_r and via_N_w, the
// port inputs via_N_porta_w/_r and via_N_portb_w/_r, and the line inputs
// via_N_ca1_w/_r ... via_N_cb2_w/_r.
template <int N>
struct ViaChip {
  static uint8_t r(uint32_t offset) { return static_cast<uint8_t>(via_read(N, static_cast<int>(offset))); }
  static void w(uint32_t offset, uint8_t data) { via_write(N, static_cast<int>(offset), data); }
  static void porta_w(uint32_t, uint8_t data) { via_set_input_a(N, data); }
  static void portb_w(uint32_t, uint8_t data) { via_set_input_b(N, data); }
  static uint8_t porta_r(uint32_t) { return via_chips[N].in_a; }
  static uint8_t portb_r(uint32_t) { return via_chips[N].in_b; }
  static void ca1_w(uint32_t, uint8_t data) { via_set_input_ca1(N, data); }
  static void ca2_w(uint32_t, uint8_t data) { via_set_input_ca2(N, data); }
  static void cb1_w(uint32_t, uint8_t data) { via_set_input_cb1(N, data); }
  static void cb2_w(uint32_t, uint8_t data) { via_set_input_cb2(N, data); }
  static uint8_t ca1_r(uint32_t) { return via_chips[N].in_ca1; }
  static uint8_t ca2_r(uint32_t) { return via_chips[N].in_ca2; }
  static uint8_t cb1_r(uint32_t) { return via_chips[N].in_cb1; }
  static uint8_t cb2_r(uint32_t) { return via_chips[N].in_cb2; }
};

#define ZOLT_VIA_CHIP(N)                                                  \
  inline constexpr read8_handler via_##N##_r = ViaChip<N>::r;             \
  inline constexpr write8_handler via_##N##_w = ViaChip<N>::w;            \
  inline constexpr write8_handler via_##N##_porta_w = ViaChip<N>::porta_w; \
  inline constexpr write8_handler via_##N##_portb_w = ViaChip<N>::portb_w; \
  inline constexpr read8_handler via_##N##_porta_r = ViaChip<N>::porta_r; \
  inline constexpr read8_handler via_##N##_portb_r = ViaChip<N>::portb_r; \
  inline constexpr write8_handler via_##N##_ca1_w = ViaChip<N>::ca1_w;    \
  inline constexpr write8_handler via_##N##_ca2_w = ViaChip<N>::ca2_w;    \
  inline constexpr write8_handler via_##N##_cb1_w = ViaChip<N>::cb1_w;    \
  inline constexpr write8_handler via_##N##_cb2_w = ViaChip<N>::cb2_w;    \
  inline constexpr read8_handler via_##N##_ca1_r = ViaChip<N>::ca1_r;     \
  inline constexpr read8_handler via_##N##_ca2_r = ViaChip<N>::ca2_r;     \
  inline constexpr read8_handler via_##N##_cb1_r = ViaChip<N>::cb1_r;     \
  inline constexpr read8_handler via_##N##_cb2_r = ViaChip<N>::cb2_r;

ZOLT_VIA_CHIP(0)
ZOLT_VIA_CHIP(1)
ZOLT_VIA_CHIP(2)
ZOLT_VIA_CHIP(3)
ZOLT_VIA_CHIP(4)
ZOLT_VIA_CHIP(5)
ZOLT_VIA_CHIP(6)
ZOLT_VIA_CHIP(7)
#undef ZOLT_VIA_CHIP
