// The sound-chip table, the sound lifecycle, the frame position, the chip
// queries and the sound latches.
#include "audio/sndintrf.h"

#include <cstring>

#include "audio/ay8910.h"
#include "audio/mixer.h"
#include "audio/streams.h"
#include "audio/ym2610.h"
#include "common.h"
#include "log.h"
#include "timer.h"

namespace {

// Row order matters: sound_system_start refuses a table whose sound_num differs from the row's
// index. A null entry means the type has no such call, and callers test for it.
const SoundChipInterface builtin_chips[SOUND_COUNT] = {
    {SOUND_DUMMY, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {SOUND_AY8910, "AY-8910", ay8910_chip_count, ay8910_chip_clock, ay8910_start, nullptr, nullptr, ay8910_reset},
    {SOUND_YM2610, "YM2610", ym2610_chip_count, ym2610_chip_clock, ym2610_start, ym2610_stop, nullptr,
     ym2610_reset},
    {SOUND_YM2610B, "YM2610B", ym2610_chip_count, ym2610_chip_clock, ym2610b_start, ym2610_stop, nullptr,
     ym2610_reset},
};

// Looks in the writable sndintf, not builtin_chips, so replaced entries take effect; a type
// outside the table gives null.
const SoundChipInterface* chip_type(const SoundSlot* slot) {
  const int type = slot->sound_type;
  return type >= 0 && type < SOUND_COUNT ? &sndintf[type] : nullptr;
}

// The refresh period and its inverse, and the timer whose elapsed time is
// the time since the frame began.
double refresh_period = 0.0;
// Kept so that sound_frame_position multiplies instead of dividing.
double refresh_period_inv = 0.0;
// Null outside the span between start and stop.
Timer* sound_update_timer = nullptr;

// Calls f with each sound slot in use.
template <typename F>
void for_each_slot(F f) {
  const MachineDefinition* drv = Machine->machine;
  if (!drv) return;
  // The first SOUND_DUMMY slot ends the walk, so slots after a gap are not visited; a type outside
  // the table is only skipped. Two slots of one type call f twice.
  for (int i = 0; i < MAX_SOUND && drv->sound[i].sound_type != SOUND_DUMMY; i++) {
    const SoundSlot& slot = drv->sound[i];
    if (const SoundChipInterface* t = chip_type(&slot)) f(slot, *t);
  }
}

// ---------------------------------------------------------------------------
// Sound latches.

struct SoundLatch {
  uint32_t value;
  // Nonzero once the value has been read; each store sets it back to 0.
  int read;
  uint16_t combined;  // what the 16-bit writes build up
};

SoundLatch latches[4];
uint32_t clear_value = 0;

template <int N>
void latch_store(int param) {
  SoundLatch& l = latches[N];
  const uint32_t value = static_cast<uint32_t>(param);
  // Storing the same value again is silent, and the new value is stored with or without the
  // warning.
  if (!l.read && value != l.value) {
    if constexpr (N == 0)
      log_printf("Warning: sound latch written before being read. Previous: %02x, new: %02x\n", l.value, value);
    else
      log_printf("Warning: sound latch %d written before being read. Previous: %02x, new: %02x\n", N + 1, l.value,
                 value);
  }
  l.value = value;
  l.read = 0;
}

template <int N>
uint8_t latch_r(uint32_t) {
  latches[N].read = 1;
  // Only the low byte is given: a stored 0x1234 reads as 0x34.
  return static_cast<uint8_t>(latches[N].value);
}

template <int N>
uint16_t latch_16_r(uint32_t, uint32_t) {
  latches[N].read = 1;
  return static_cast<uint16_t>(latches[N].value);
}

template <int N>
void latch_w(uint32_t, uint8_t data) {
  // The data travels as the timer's parameter, so until latch_store runs, readers still get the
  // old value.
  timer_start_oneshot(TIME_NOW, data, latch_store<N>);
}

template <int N>
void latch_16_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  SoundLatch& l = latches[N];
  // With combined 0x1234, data 0xabcd and mask 0xff00, the high byte stays and the result is
  // 0x12cd. The merge happens at once, not in the timer, so two half-word writes in a row build
  // one full word. Byte writes and clears leave combined alone.
  l.combined = static_cast<uint16_t>((mem_mask & l.combined) | (data & ~mem_mask));
  timer_start_oneshot(TIME_NOW, l.combined, latch_store<N>);
}

template <int N>
void latch_clear_w(uint32_t, uint8_t) {
  // Skips the timer and leaves the read mark as it was; a store still pending will overwrite the
  // cleared value when it runs.
  latches[N].value = clear_value;
}

}  // namespace

SoundChipInterface sndintf[SOUND_COUNT] = {builtin_chips[0], builtin_chips[1], builtin_chips[2], builtin_chips[3]};

void sound_restore_chip_table() { std::memcpy(sndintf, builtin_chips, sizeof sndintf); }

int sound_system_start() {
  // Checked before anything is created, so a bad table returns with no timer, mixer or streams
  // started.
  for (int i = 0; i < SOUND_COUNT; i++) {
    if (sndintf[i].sound_num != i) {
      log_printf("Sound #%d wrong ID %d: check enum SOUND_... in src/sndintrf.h!\n", i, sndintf[i].sound_num);
      for (int j = 0; j < i; j++) log_printf("ID %2d: %s\n", j, sndintf[j].name);
      return 1;
    }
  }
  Machine->samples = nullptr;
  // Needs a nonzero fps.
  refresh_period = 1.0 / Machine->machine->fps;
  refresh_period_inv = 1.0 / refresh_period;
  // Used as a stopwatch: it has no callback and no expiry, only an elapsed time.
  sound_update_timer = timer_start_oneshot(TIME_NEVER, 0, nullptr);
  if (mixer_start() != 0) return 1;
  if (streams_start() != 0) return 1;
  int result = 0;
  const MachineDefinition* drv = Machine->machine;
  for (int i = 0; i < MAX_SOUND && drv->sound[i].sound_type != SOUND_DUMMY; i++) {
    const SoundSlot& slot = drv->sound[i];
    const SoundChipInterface* t = chip_type(&slot);
    // A type without a start function counts as started. The first failure ends the loop, and what
    // has already started is not stopped here.
    if (t && t->start && t->start(&slot) != 0) {
      result = 1;
      break;
    }
  }
  return result;
}

void sound_system_stop() {
  // Takes things down in the reverse order of the start: chips, then streams, then the mixer.
  for_each_slot([](const SoundSlot&, const SoundChipInterface& t) {
    if (t.stop) t.stop();
  });
  streams_stop();
  mixer_stop();
  if (sound_update_timer) {
    timer_release(sound_update_timer);
    // Cleared so that a second stop does not release the timer again and sound_frame_position
    // gives 0.
    sound_update_timer = nullptr;
  }
  free_sample_set(Machine->samples);
  Machine->samples = nullptr;
}

void sound_frame_update() {
  for_each_slot([](const SoundSlot&, const SoundChipInterface& t) {
    if (t.update) t.update();
  });
  streams_end_frame();
  mixer_end_frame();
  // Restarted last, so chip updates, streams and mixer still see the ended frame's position; from
  // here the position counts from 0 again.
  if (sound_update_timer) timer_restart(sound_update_timer, TIME_NEVER);
}

void sound_system_reset() {
  for_each_slot([](const SoundSlot&, const SoundChipInterface& t) {
    if (t.reset) t.reset();
  });
}

// At 60 frames per second and length 800, 1/120 second elapsed gives 1/120 x 800 x 60 = 400;
// fractions are cut toward zero. Past the frame's end the result is held at length.
int sound_frame_position(int length) {
  if (!sound_update_timer) return 0;
  const int position =
      static_cast<int>(timer_time_elapsed(sound_update_timer) * static_cast<double>(length) * refresh_period_inv);
  return length >= 0 ? (position < length ? position : length) : (position > length ? position : length);
}

const char* sound_chip_name(const SoundSlot* slot) {
  const SoundChipInterface* t = chip_type(slot);
  return t ? t->name : "";
}

int sound_chip_count(const SoundSlot* slot) {
  const SoundChipInterface* t = chip_type(slot);
  return t && t->chip_count ? t->chip_count(slot) : 0;
}

int sound_chip_clock(const SoundSlot* slot) {
  const SoundChipInterface* t = chip_type(slot);
  return t && t->chip_clock ? t->chip_clock(slot) : 0;
}

uint8_t sound_latch_r(uint32_t offset) { return latch_r<0>(offset); }
uint8_t sound_latch2_r(uint32_t offset) { return latch_r<1>(offset); }
uint8_t sound_latch3_r(uint32_t offset) { return latch_r<2>(offset); }
uint8_t sound_latch4_r(uint32_t offset) { return latch_r<3>(offset); }
uint16_t sound_latch_16_r(uint32_t offset, uint32_t mask) { return latch_16_r<0>(offset, mask); }
uint16_t sound_latch2_16_r(uint32_t offset, uint32_t mask) { return latch_16_r<1>(offset, mask); }
uint16_t sound_latch3_16_r(uint32_t offset, uint32_t mask) { return latch_16_r<2>(offset, mask); }
uint16_t sound_latch4_16_r(uint32_t offset, uint32_t mask) { return latch_16_r<3>(offset, mask); }
void sound_latch_w(uint32_t offset, uint8_t data) { latch_w<0>(offset, data); }
void sound_latch2_w(uint32_t offset, uint8_t data) { latch_w<1>(offset, data); }
void sound_latch3_w(uint32_t offset, uint8_t data) { latch_w<2>(offset, data); }
void sound_latch4_w(uint32_t offset, uint8_t data) { latch_w<3>(offset, data); }
void sound_latch_16_w(uint32_t offset, uint16_t data, uint32_t mask) { latch_16_w<0>(offset, data, mask); }
void sound_latch2_16_w(uint32_t offset, uint16_t data, uint32_t mask) { latch_16_w<1>(offset, data, mask); }
void sound_latch3_16_w(uint32_t offset, uint16_t data, uint32_t mask) { latch_16_w<2>(offset, data, mask); }
void sound_latch4_16_w(uint32_t offset, uint16_t data, uint32_t mask) { latch_16_w<3>(offset, data, mask); }
void sound_latch_clear_w(uint32_t offset, uint8_t data) { latch_clear_w<0>(offset, data); }
void sound_latch2_clear_w(uint32_t offset, uint8_t data) { latch_clear_w<1>(offset, data); }
void sound_latch3_clear_w(uint32_t offset, uint8_t data) { latch_clear_w<2>(offset, data); }
void sound_latch4_clear_w(uint32_t offset, uint8_t data) { latch_clear_w<3>(offset, data); }
// One value shared by all four latches; it changes nothing until the next clear.
void sound_latch_set_clear_value(int value) { clear_value = static_cast<uint32_t>(value); }
// Called directly, these store at once, without a timer.
void sound_latch_store(int param) { latch_store<0>(param); }
void sound_latch2_store(int param) { latch_store<1>(param); }
void sound_latch3_store(int param) { latch_store<2>(param); }
void sound_latch4_store(int param) { latch_store<3>(param); }
