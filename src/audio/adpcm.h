// The YM2610's two sample players: six ADPCM-A channels at a fixed rate and
// one Delta-T ADPCM unit at a programmable rate. Their register writes come
// from the chip interface; their per-sample steps run inside the render.
#pragma once

#include <cstdint>

struct Ym2610Chip;

// Output targets by pan position.
enum : uint8_t { ADPCM_PAN_NONE = 0, ADPCM_PAN_RIGHT = 1, ADPCM_PAN_LEFT = 2, ADPCM_PAN_CENTER = 3 };

struct AdpcmAChannel {
  uint8_t flag;       // playing
  uint8_t flag_mask;  // its status bit, or 0 while masked
  uint8_t now_data;   // current data byte
  uint32_t now_addr;  // nibble address
  uint32_t now_step;  // step position, 16.16
  uint32_t step;
  uint32_t start, end;  // byte addresses
  uint8_t il;         // (IL & 0x1f) ^ 0x1f
  int32_t adpcm_acc;  // 12-bit signed
  int32_t adpcm_step; // step index, 0-768
  int32_t adpcm_out;
  int8_t vol_mul;
  uint8_t vol_shift;
  uint8_t pan;        // output target
};

struct DeltaT {
  uint8_t* memory;
  uint32_t memory_size;
  double freqbase;
  int output_range;   // 0x800000
  uint8_t reg[16];
  uint8_t portstate;  // 0 stopped, else bit 7 playing and bit 4 repeat
  int portshift;      // 8: addresses count 256-byte units
  uint8_t now_data;
  uint32_t now_addr;  // nibble address
  uint32_t now_step;  // step position, 16.16
  uint32_t step;
  uint32_t start, end;
  uint32_t delta;     // delta-N
  int32_t volume;     // 0-255
  uint8_t pan;        // output target
  int32_t acc;
  int32_t adpcmd;     // delta
  int32_t adpcml;     // level output (held after a sample's end without repeat)
  int32_t old_leveling;   // the level the output leaves...
  int32_t next_leveling;  // ...and the one it reaches at the nibble's end
  uint8_t flag_mask;    // 0x80 or 0
  uint8_t* end_flag;    // the chip's ADPCM status byte
};

// The ADPCM-A step table, built by the chip init.
void adpcma_init_tables();
// Registers 0x00-0x2f of port B.
void adpcma_write_reg(Ym2610Chip& chip, int reg, int value);
// After a state load: what a state file does not hold of the channels, from
// the register shadows (start, end, the end-flag masks of register 0x1c) and
// the chip's fixed rate (the step).
void adpcma_post_load(Ym2610Chip& chip);
// After a state load, before anything renders: the file's ADPCM-A
// positions, accumulators and step indexes (a step index reaches into the
// step table) and the Delta-T unit's values brought into the ranges their
// steps keep them in.
void adpcm_bound_loaded(Ym2610Chip& chip);
// Port A registers 0x10-0x1f but 0x1c (unit registers 0-15).
void deltat_write_reg(DeltaT& unit, int reg, int value);
void deltat_reset(DeltaT& unit, int pan);
void deltat_post_load(DeltaT& unit, const uint8_t* regs);
// ADPCM-A and Delta-T reset (chip reset).
void adpcm_reset(Ym2610Chip& chip);
