/*
 * Keeps the last byte written on each of chip 0's four ports and counts the writes in one shared
 * record, while reads answer 0 and leave that record unchanged.
 */
#include "audio/ym2610_standin.h"

Ym2610StandinLog ym2610_standin;

namespace {
void keep(int port, uint8_t data) {
  ym2610_standin.last[port] = data;
  ym2610_standin.writes++;
}
}  // namespace

uint8_t ym2610_status_a_0_r(uint32_t) { return 0; }
uint8_t ym2610_data_a_0_r(uint32_t) { return 0; }
uint8_t ym2610_status_b_0_r(uint32_t) { return 0; }
void ym2610_address_a_0_w(uint32_t, uint8_t data) { keep(0, data); }
void ym2610_data_a_0_w(uint32_t, uint8_t data) { keep(1, data); }
void ym2610_address_b_0_w(uint32_t, uint8_t data) { keep(2, data); }
void ym2610_data_b_0_w(uint32_t, uint8_t data) { keep(3, data); }
