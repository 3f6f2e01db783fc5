// The sound system's front door: the table of sound-chip types, the start,
// stop, reset and per-frame update of the machine's sound, the position in
// the current frame, and the four sound latches between a main CPU and a
// sound CPU.
#pragma once

#include <cstdint>

#include "driver.h"

// One record per sound-chip type; any of the last six calls may be absent.
struct SoundChipInterface {
  int32_t sound_num;  // must equal the record's index in the table
  const char* name;
  int (*chip_count)(const SoundSlot* slot);
  int (*chip_clock)(const SoundSlot* slot);
  int (*start)(const SoundSlot* slot);  // 0 on success
  void (*stop)();
  void (*update)();
  void (*reset)();
};

// The sound-chip table, indexed by type number. Tests may put entries of
// their own in it; sound_restore_chip_table() puts the built-in ones back.
extern SoundChipInterface sndintf[SOUND_COUNT];
void sound_restore_chip_table();

// The lifecycle. The start gives 0, or 1 when a table entry carries the wrong
// number or the mixer, the streams or a chip failed.
int sound_system_start();
void sound_system_stop();
void sound_system_reset();
void sound_frame_update();

// The slot's type name ("" above the table), and its chip count and clock
// (0 above the table or when the type has no such function).
const char* sound_chip_name(const SoundSlot* slot);
int sound_chip_count(const SoundSlot* slot);
int sound_chip_clock(const SoundSlot* slot);

// How many of `length` samples per frame lie before the current emulated
// moment: never more than length (for a negative length, never less).
int sound_frame_position(int length);

// Sound latches 1-4. A write takes effect through a zero-delay timer, at the
// scheduler's next timer service; a read marks the latch as read.
uint8_t sound_latch_r(uint32_t offset);
uint8_t sound_latch2_r(uint32_t offset);
uint8_t sound_latch3_r(uint32_t offset);
uint8_t sound_latch4_r(uint32_t offset);
uint16_t sound_latch_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t sound_latch2_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t sound_latch3_16_r(uint32_t offset, uint32_t mem_mask);
uint16_t sound_latch4_16_r(uint32_t offset, uint32_t mem_mask);
void sound_latch_w(uint32_t offset, uint8_t data);
void sound_latch2_w(uint32_t offset, uint8_t data);
void sound_latch3_w(uint32_t offset, uint8_t data);
void sound_latch4_w(uint32_t offset, uint8_t data);
// mem_mask has a 1 in every bit that the write keeps.
void sound_latch_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void sound_latch2_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void sound_latch3_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
void sound_latch4_16_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
// Set the latch to the clear value at once.
void sound_latch_clear_w(uint32_t offset, uint8_t data);
void sound_latch2_clear_w(uint32_t offset, uint8_t data);
void sound_latch3_clear_w(uint32_t offset, uint8_t data);
void sound_latch4_clear_w(uint32_t offset, uint8_t data);
void sound_latch_set_clear_value(int value);
// The timer callbacks that store a written value.
void sound_latch_store(int param);
void sound_latch2_store(int param);
void sound_latch3_store(int param);
void sound_latch4_store(int param);
