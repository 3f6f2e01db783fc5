// The per-sample steps of the ADPCM-A channels and the Delta-T unit, for
// the YM2610's render loop (inline: they run once per output sample).
#pragma once

#include <cstdint>

#include "audio/adpcm.h"
#include "audio/ym2610.h"

// ADPCM-A: step table (49 step sizes x 16 nibbles) and step-index change by
// nibble & 7.
extern int32_t adpcma_step_table[49 * 16];
extern const int32_t adpcma_index_change[8];
// Delta-T: accumulator and delta factors by nibble.
extern const int32_t deltat_acc_factor[16];
extern const int32_t deltat_delta_factor[16];

inline uint8_t adpcm_rom_byte(const uint8_t* rom, uint32_t size, uint32_t offset) {
  return offset < size ? rom[offset] : 0;
}

inline void adpcma_volume_output(AdpcmAChannel& a) {
  a.adpcm_out = ((a.adpcm_acc * a.vol_mul) >> a.vol_shift) & ~3;
}

// One output sample of a playing ADPCM-A channel, added to its target.
inline void adpcma_sample(AdpcmAChannel& a, const uint8_t* rom, uint32_t size, uint8_t& arrived, int32_t* out) {
  a.now_step += a.step;
  if (a.now_step > 0xffff) {
    uint32_t n = a.now_step >> 16;
    a.now_step &= 0xffff;
    const uint32_t end = (a.end << 1) & 0x1fffff;
    do {
      if ((a.now_addr & 0x1fffff) == end) {
        a.flag = 0;
        arrived |= a.flag_mask;
        return;
      }
      int nibble;
      if (a.now_addr & 1) {
        nibble = a.now_data & 0x0f;
      } else {
        a.now_data = adpcm_rom_byte(rom, size, a.now_addr >> 1);
        nibble = a.now_data >> 4;
      }
      a.now_addr++;
      int32_t acc = a.adpcm_acc + adpcma_step_table[a.adpcm_step + nibble];
      a.adpcm_acc = (acc & 0x800) ? (acc | ~0xfff) : (acc & 0xfff);
      int32_t step = a.adpcm_step + adpcma_index_change[nibble & 7];
      a.adpcm_step = step < 0 ? 0 : step > 768 ? 768 : step;
    } while (--n);
    adpcma_volume_output(a);
  }
  out[a.pan] += a.adpcm_out;
}

// One output sample of a running Delta-T unit, added to its target.
inline void deltat_sample(DeltaT& d, int32_t* out) {
  d.now_step += d.step;
  if (d.now_step > 0xffff) {
    uint32_t n = d.now_step >> 16;
    d.now_step &= 0xffff;
    int32_t old_leveling = d.next_leveling;
    do {
      if (d.now_addr == (d.end << 1)) {
        if (d.portstate & 0x10) {
          d.now_addr = d.start << 1;
          d.acc = 0;
          d.adpcmd = 127;
          d.next_leveling = 0;
        } else {
          *d.end_flag |= d.flag_mask;
          d.portstate = 0;
          d.adpcml = 0;
          return;
        }
      }
      int nibble;
      if (d.now_addr & 1) {
        nibble = d.now_data & 0x0f;
      } else {
        d.now_data = adpcm_rom_byte(d.memory, d.memory_size, d.now_addr >> 1);
        nibble = d.now_data >> 4;
      }
      d.now_addr = (d.now_addr + 1) & 0x1ffffff;
      const int32_t previous = d.acc;
      int32_t acc = d.acc + deltat_acc_factor[nibble] * d.adpcmd / 8;
      d.acc = acc < -32768 ? -32768 : acc > 32767 ? 32767 : acc;
      int32_t delta = d.adpcmd * deltat_delta_factor[nibble] / 64;
      d.adpcmd = delta < 127 ? 127 : delta > 0x6000 ? 0x6000 : delta;
      old_leveling = d.next_leveling;
      d.next_leveling = previous + (d.acc - previous) / 2;
    } while (--n);
    d.sample_step = (d.next_leveling - old_leveling) * d.volume_w_step;
    // A step of 0 with a step position past one nibble comes only from a
    // state file; the level then starts at the old leveling.
    const int64_t part = d.step ? static_cast<int64_t>(d.sample_step) * d.now_step / d.step : 0;
    d.adpcml = old_leveling * d.volume + static_cast<int32_t>(part);
  }
  d.adpcml += d.sample_step;
  out[d.pan] += d.adpcml;
}

// Both units' share of one output sample: Delta-T, then ADPCM-A channels
// 0-5; the outputs are indexed by pan position.
class AdpcmRender {
 public:
  explicit AdpcmRender(Ym2610Chip& chip) : chip_(chip) {}
  inline void sample(int32_t* a_out, int32_t* d_out) {
    if (chip_.deltat.portstate) deltat_sample(chip_.deltat, d_out);
    for (AdpcmAChannel& a : chip_.adpcm)
      if (a.flag) adpcma_sample(a, chip_.pcmbuf, chip_.pcm_size, chip_.adpcm_arrived, a_out);
  }

 private:
  Ym2610Chip& chip_;
};
