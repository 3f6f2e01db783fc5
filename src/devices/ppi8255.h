// The 8255 programmable peripheral interface: up to four chips of three
// 8-bit ports and a control register, in mode 0 (simple input and output).
// An input port is read through its read handler, an output port returns
// its latch, and every latch write reaches the port's write handler.
#pragma once

#include <cstdint>

#include "memory.h"

enum : int { MAX_8255 = 4 };

struct Ppi8255Interface {
  int num;  // chips, 1-4
  read8_handler read_port_a[MAX_8255];
  read8_handler read_port_b[MAX_8255];
  read8_handler read_port_c[MAX_8255];
  write8_handler write_port_a[MAX_8255];
  write8_handler write_port_b[MAX_8255];
  write8_handler write_port_c[MAX_8255];
};

struct Ppi8255State {
  read8_handler read_port_a, read_port_b, read_port_c;
  write8_handler write_port_a, write_port_b, write_port_c;
  int group_a_mode, group_b_mode;
  int input_mask[3];  // per port A, B, C: the bits that are inputs
  int latch[3];
};

// The chip records and the configured count, for tests.
extern Ppi8255State ppi8255_chips[MAX_8255];
int ppi8255_chip_count();

void ppi8255_init(const Ppi8255Interface* intf);
void ppi8255_set_mode(int chip, int control, int call_handlers);
int ppi8255_r(int chip, int offset);
void ppi8255_w(int chip, int offset, int data);

void ppi8255_set_port_a_read(int chip, read8_handler handler);
void ppi8255_set_port_b_read(int chip, read8_handler handler);
void ppi8255_set_port_c_read(int chip, read8_handler handler);
void ppi8255_set_port_a_write(int chip, write8_handler handler);
void ppi8255_set_port_b_write(int chip, write8_handler handler);
void ppi8255_set_port_c_write(int chip, write8_handler handler);

template <int N>
uint8_t ppi8255_chip_r(uint32_t offset) {
  return static_cast<uint8_t>(ppi8255_r(N, static_cast<int>(offset)));
}
template <int N>
void ppi8255_chip_w(uint32_t offset, uint8_t data) {
  ppi8255_w(N, static_cast<int>(offset), data);
}
inline constexpr read8_handler ppi8255_0_r = ppi8255_chip_r<0>;
inline constexpr read8_handler ppi8255_1_r = ppi8255_chip_r<1>;
inline constexpr read8_handler ppi8255_2_r = ppi8255_chip_r<2>;
inline constexpr read8_handler ppi8255_3_r = ppi8255_chip_r<3>;
inline constexpr write8_handler ppi8255_0_w = ppi8255_chip_w<0>;
inline constexpr write8_handler ppi8255_1_w = ppi8255_chip_w<1>;
inline constexpr write8_handler ppi8255_2_w = ppi8255_chip_w<2>;
inline constexpr write8_handler ppi8255_3_w = ppi8255_chip_w<3>;
