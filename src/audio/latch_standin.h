// Stand-in for the sound latches until the sound system's own arrive: latch
// 1 only, with the real latches' names and deferred store.
#pragma once

#include <cstdint>

// Sets the read flag and returns the latch's low 8 bits.
uint8_t sound_latch_r(uint32_t offset);
// Stores data & 0xff through a zero-delay timer, at the next timer service.
void sound_latch_w(uint32_t offset, uint8_t data);
// Sets the latch to the clear value at once.
void sound_latch_clear_w(uint32_t offset, uint8_t data);
void sound_latch_set_clear_value(int value);
// The timer callback of sound_latch_w.
void sound_latch_store(int param);
