// Stand-in for the YM2610 until the chip exists: the interface record the
// machine definitions hand over, and the bus handlers of chip 0 (reads
// answer 0, writes are kept for tests).
#pragma once

#include <cstdint>

#include "memory.h"

struct Ym2610Interface {
  // The AY-3-8910 part.
  int num;        // chips, at most 2
  int baseclock;  // Hz
  int mixing_level[5];
  read8_handler port_a_read[5];
  read8_handler port_b_read[5];
  write8_handler port_a_write[5];
  write8_handler port_b_write[5];
  void (*irq_handler[5])(int state);
  // The YM2610's own.
  int delta_t_region[2];
  int adpcm_a_region[2];
  int fm_mixing_level[2];  // low half left, high half right
};

uint8_t ym2610_status_a_0_r(uint32_t offset);
uint8_t ym2610_data_a_0_r(uint32_t offset);
uint8_t ym2610_status_b_0_r(uint32_t offset);
void ym2610_address_a_0_w(uint32_t offset, uint8_t data);
void ym2610_data_a_0_w(uint32_t offset, uint8_t data);
void ym2610_address_b_0_w(uint32_t offset, uint8_t data);
void ym2610_data_b_0_w(uint32_t offset, uint8_t data);

// What chip 0 was last given on each of its four ports, and the count of
// writes; for tests.
struct Ym2610StandinLog {
  uint8_t last[4];
  int writes;
};
extern Ym2610StandinLog ym2610_standin;
