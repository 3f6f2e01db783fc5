// The AY-3-8910 programmable sound generator: three square-wave tone
// channels, a noise generator, an envelope generator and two 8-bit I/O
// ports behind 16 registers. Up to five chips run at once, each through a
// three-channel stream. The YM2610 uses the same chips for its SSG part.
#pragma once

#include <cstdint>

#include "memory.h"

struct SoundSlot;

enum : int { MAX_8910 = 5 };

// The interface record a machine definition hands over (sound-chip type 1);
// the YM2610's record begins with one.
struct Ay8910Interface {
  int num;        // chips, 1-5
  int baseclock;  // Hz
  int mixing_level[MAX_8910];  // the low 16 bits serve all three channels
  read8_handler port_a_read[MAX_8910];
  read8_handler port_b_read[MAX_8910];
  write8_handler port_a_write[MAX_8910];
  write8_handler port_b_write[MAX_8910];
  void (*irq_handler[MAX_8910])(int state);  // not used by the chip itself
};

// One output sample is this many counter units.
enum : int { AY_STEP = 0x8000 };

// The part of a chip's record that changes as it renders, apart from the
// registers: what a state file keeps of a YM2610's SSG.
struct Ay8910Motion {
  int32_t count[5];  // tone counters A, B, C, the noise and envelope counters
  uint8_t output[4]; // tone outputs A, B, C and the noise output
  int8_t count_env;  // envelope step counter
  uint8_t env[4];    // hold, alternate, attack (0 or 31), holding
  int32_t rng;       // noise shift register (17 bits)
};

struct Ay8910 {
  int channel;  // the first of the stream's three mixer channels
  int sample_rate;
  read8_handler port_a_read, port_b_read;
  write8_handler port_a_write, port_b_write;
  int register_latch;
  uint8_t regs[16];
  int last_enable;  // -1 before the first write of register 7
  int update_step;
  int period_a, period_b, period_c, period_n, period_e;
  int count_a, count_b, count_c, count_n, count_e;
  unsigned vol_a, vol_b, vol_c, vol_e;
  uint8_t env_a, env_b, env_c;
  uint8_t output_a, output_b, output_c, output_n;
  int8_t count_env;
  uint8_t hold, alternate, attack, holding;
  int rng;
  unsigned vol_table[32];
};

// The chip records, for tests and for the YM2610.
extern Ay8910 ay8910_chips[MAX_8910];
int ay8910_chips_in_use();

// Sound-chip table entry 1. The start gives 0, or 1 when a stream cannot be
// opened or the chips would go past the fifth record.
int ay8910_start(const SoundSlot* slot);
int ay8910_start_after(const SoundSlot* slot);
void ay8910_release_after();
void ay8910_reset();
int ay8910_chip_count(const SoundSlot* slot);
int ay8910_chip_clock(const SoundSlot* slot);

void ay8910_reset_chip(int chip);
void ay8910_set_clock(int chip, int clock);
void ay8910_set_volume(int chip, int channel, int volume);  // channel 0-2, or -1 for all three

// The bus: an even a0 sets the register latch, an odd one writes the
// latched register (rendering first when the sound changes).
void ay8910_port_w(int chip, int a0, int data);
int ay8910_port_r(int chip);
void ay8910_write_reg(int chip, int reg, int value);
void ay8910_write_reg_synced(int chip, int reg, int value);
int ay8910_read_reg(int chip, int reg);

// The stream callback: three buffers (channels A, B, C).
void ay8910_render(int chip, int16_t** buffers, int length);

// A state file's view of a chip's counters and envelope.
Ay8910Motion ay8910_motion(int chip);
void ay8910_set_motion(int chip, const Ay8910Motion& motion);

// Bus handlers for chips 0-4: 8-bit reads and writes, and the two halves
// of a 16-bit bus.
#define AY8910_HANDLERS(N)                                                \
  uint8_t ay8910_data_##N##_r(uint32_t offset);                           \
  uint16_t ay8910_data_##N##_lsb_r(uint32_t offset, uint32_t mem_mask);   \
  uint16_t ay8910_data_##N##_msb_r(uint32_t offset, uint32_t mem_mask);   \
  void ay8910_address_##N##_w(uint32_t offset, uint8_t data);             \
  void ay8910_address_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask); \
  void ay8910_address_##N##_msb_w(uint32_t offset, uint16_t data, uint32_t mem_mask); \
  void ay8910_data_##N##_w(uint32_t offset, uint8_t data);                \
  void ay8910_data_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask); \
  void ay8910_data_##N##_msb_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
AY8910_HANDLERS(0)
AY8910_HANDLERS(1)
AY8910_HANDLERS(2)
AY8910_HANDLERS(3)
AY8910_HANDLERS(4)
#undef AY8910_HANDLERS
