/*
 * Keeps one latched value: sound_latch_w defers its store to a timer callback, and sound_latch_r
 * marks the value read so that the next store can tell whether it was consumed.
 */
#include "audio/latch_standin.h"

#include "log.h"
#include "timer.h"

namespace {
uint32_t latch_value = 0;
int latch_read = 0;
uint32_t clear_value = 0;
}  // namespace

uint8_t sound_latch_r(uint32_t) {
  latch_read = 1;
  return static_cast<uint8_t>(latch_value);
}

void sound_latch_store(int param) {
  uint32_t value = static_cast<uint32_t>(param);
  // Repeating an unread value stays silent; an unread 0x12 followed by 0x34 is logged.
  if (!latch_read && value != latch_value)
    log_printf("Warning: sound latch written before being read. Previous: %02x, new: %02x\n", latch_value, value);
  latch_value = value;
  latch_read = 0;
}

void sound_latch_w(uint32_t, uint8_t data) { timer_start_oneshot(TIME_NOW, data & 0xff, sound_latch_store); }

void sound_latch_clear_w(uint32_t, uint8_t) { latch_value = clear_value; }

void sound_latch_set_clear_value(int value) { clear_value = static_cast<uint32_t>(value); }
