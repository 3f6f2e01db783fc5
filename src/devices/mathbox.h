// The math box: an arithmetic co-processor beside a board's CPU. A write to
// one of 32 addresses runs a command on the byte written (register loads,
// product sums with a translation, a restoring division, a bisection and a
// distance estimate); the 16-bit result is read back a byte at a time.
#pragma once

#include <cstdint>

// R0-RF and the result latch, kept from one command (and one run) to the
// next.
extern uint16_t mb_reg[16];
extern uint16_t mb_result;

// Offsets above 0x1f are ignored.
void mathbox_go_w(uint32_t offset, uint8_t data);
// Every command finishes inside the write: always 0 (done).
uint8_t mathbox_status_r(uint32_t offset);
uint8_t mathbox_lo_r(uint32_t offset);
uint8_t mathbox_hi_r(uint32_t offset);
