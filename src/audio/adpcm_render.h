// The per-sample steps of the ADPCM-A channels and the Delta-T unit, for
// the YM2610's render loop (inline: they run once per output sample).
#pragma once

#include <algorithm>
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

// The nibble at a nibble address, high nibble first: an even address reads
// its byte into data, an odd one takes data's low nibble.
inline int adpcm_nibble(const uint8_t* rom, uint32_t size, uint32_t addr, uint8_t& data) {
  if (addr & 1) return data & 0x0f;
  data = adpcm_rom_byte(rom, size, addr >> 1);
  return data >> 4;
}

// The low 12 bits of v as a signed number (the ADPCM-A accumulator's
// wrap).
inline int32_t adpcma_wrap12(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 20) >> 20; }

inline void adpcma_volume_output(AdpcmAChannel& a) {
  a.adpcm_out = ((a.adpcm_acc * a.vol_mul) >> a.vol_shift) & ~3;
}

// One output sample of a playing ADPCM-A channel: gives false when it
// stops here (and adds nothing this sample), else its output is in
// adpcm_out.
inline bool adpcma_step(AdpcmAChannel& a, const uint8_t* rom, uint32_t size, uint8_t& arrived) {
  a.now_step += a.step;
  if (a.now_step > 0xffff) {
    uint32_t n = a.now_step >> 16;
    a.now_step &= 0xffff;
    const uint32_t end = (a.end << 1) & 0x1fffff;
    do {
      if ((a.now_addr & 0x1fffff) == end) {
        a.flag = 0;
        arrived |= a.flag_mask;
        return false;
      }
      const int nibble = adpcm_nibble(rom, size, a.now_addr, a.now_data);
      a.now_addr++;
      int32_t acc = a.adpcm_acc + adpcma_step_table[a.adpcm_step + nibble];
      a.adpcm_acc = adpcma_wrap12(acc);
      int32_t step = a.adpcm_step + adpcma_index_change[nibble & 7];
      a.adpcm_step = step < 0 ? 0 : step > 768 ? 768 : step;
    } while (--n);
    adpcma_volume_output(a);
  }
  return true;
}

// The Delta-T output level: from old_leveling to next_leveling over the
// nibble, at the step position one output sample on, in 16 fraction bits
// of the position (a 64-bit product, no step truncated). The last sample
// of a nibble (whose next one decodes) reaches next_leveling x volume
// exactly, and the level stays there when a sample passes more than one
// nibble.
inline int32_t deltat_level(const DeltaT& d) {
  const uint32_t left = 0x10000 - d.now_step;  // now_step < 0x10000
  const uint32_t reach = d.step < left ? d.now_step + d.step : 0x10000;
  const int32_t span = (d.next_leveling - d.old_leveling) * d.volume;
  return d.old_leveling * d.volume + static_cast<int32_t>(static_cast<int64_t>(span) * reach / 0x10000);
}

// Decodes a nibble into the accumulator and delta; gives the level the
// output reaches at the nibble's end.
[[gnu::always_inline]] inline int32_t deltat_decode(int nibble, int32_t& acc, int32_t& adpcmd) {
  const int32_t previous = acc;
  const int32_t sum = acc + deltat_acc_factor[nibble] * adpcmd / 8;
  acc = sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum;
  const int32_t delta = adpcmd * deltat_delta_factor[nibble] / 64;
  adpcmd = delta < 127 ? 127 : delta > 0x6000 ? 0x6000 : delta;
  return previous + (acc - previous) / 2;
}

// Decodes the nibble at addr (moving on), as deltat_decode.
[[gnu::always_inline]] inline int32_t deltat_nibble(const uint8_t* memory, uint32_t size, uint32_t& addr,
                                                     uint8_t& data, int32_t& acc, int32_t& adpcmd) {
  const int nibble = adpcm_nibble(memory, size, addr, data);
  addr = (addr + 1) & 0x1ffffff;
  return deltat_decode(nibble, acc, adpcmd);
}

// One output sample of a running Delta-T unit: gives false when its sample
// ends here without repeat (adpcml then keeps the last level), else its
// output is in adpcml.
[[gnu::always_inline]] inline bool deltat_step(DeltaT& d) {
  d.now_step += d.step;
  if (d.now_step > 0xffff) {
    uint32_t n = d.now_step >> 16;
    d.now_step &= 0xffff;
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
          return false;
        }
      }
      d.old_leveling = d.next_leveling;
      d.next_leveling = deltat_nibble(d.memory, d.memory_size, d.now_addr, d.now_data, d.acc, d.adpcmd);
    } while (--n);
  }
  d.adpcml = deltat_level(d);
  return true;
}

// A block's sums by pan position: left only, right only, both sides (and a
// scratch row for a unit routed nowhere). Each unit adds to one row; the
// mix adds the both-sides row to each side.
struct AdpcmSums {
  int32_t* left;
  int32_t* right;
  int32_t* both;
  int32_t* nowhere;
  int32_t* target(uint8_t pan) const {
    switch (pan & 3) {
      case ADPCM_PAN_LEFT: return left;
      case ADPCM_PAN_RIGHT: return right;
      case ADPCM_PAN_CENTER: return both;
      default: return nowhere;
    }
  }
};

// An ADPCM-A channel's output of `count` samples from step position pos on,
// from the outputs its nibbles leave (outs[k] after k nibbles): sample n
// lies at pos + (n + 1) x step and adds outs of that position >> 16 to
// to[n]. Eight samples at a time where the processor has AVX2.
void adpcma_take(const int32_t* outs, uint32_t pos, uint32_t step, int count, int32_t* to);
// Which form deltat_ramp and adpcma_take take: 0 the portable one, 1 the
// AVX2 one when the processor has it (the default). For tests and
// benchmarks.
void adpcm_render_select(int form);

// The most nibbles one block may need on the fast path of adpcma_block.
constexpr int kAdpcmaMaxNibbles = 1024;

// A playing ADPCM-A channel through a block of `length` (at most 256)
// samples, its output added to the sums by its pan position. The nibbles
// the block needs are decoded first, each with the output it leaves; every
// sample then takes the output of the nibbles its step position passed, so
// the sample loop has no branch on when a nibble falls. Same results as
// adpcma_step sample by sample, which serves blocks of more than 1024
// nibbles.
inline void adpcma_block(AdpcmAChannel& channel, const uint8_t* rom, uint32_t size, uint8_t& arrived, int length,
                         AdpcmSums& sums) {
  AdpcmAChannel a = channel;
  int32_t* to = sums.target(a.pan);
  const uint64_t due = (uint64_t{a.now_step} + uint64_t{a.step} * static_cast<uint32_t>(length)) >> 16;
  if (due > static_cast<uint64_t>(kAdpcmaMaxNibbles)) {
    for (int n = 0; n < length; n++) {
      if (!adpcma_step(a, rom, size, arrived)) break;
      to[n] += a.adpcm_out;
    }
    channel = a;
    return;
  }
  int32_t outs[kAdpcmaMaxNibbles + 1];
  outs[0] = a.adpcm_out;
  const uint32_t end = (a.end << 1) & 0x1fffff;
  uint32_t addr = a.now_addr;
  uint8_t data = a.now_data;
  int32_t acc = a.adpcm_acc, index = a.adpcm_step;
  int avail = 0;
  while (static_cast<uint64_t>(avail) < due && (addr & 0x1fffff) != end) {
    const int nibble = adpcm_nibble(rom, size, addr, data);
    addr++;
    acc += adpcma_step_table[index + nibble];
    acc = adpcma_wrap12(acc);
    index += adpcma_index_change[nibble & 7];
    index = index < 0 ? 0 : index > 768 ? 768 : index;
    outs[++avail] = ((acc * a.vol_mul) >> a.vol_shift) & ~3;
  }
  // Sample n has passed (pos + (n + 1) x step) >> 16 nibbles: no sample
  // depends on the one before. When the end lies inside the block, the
  // channel stops at the first sample that would pass nibble avail + 1.
  const uint32_t pos = a.now_step;
  int stop = length;
  if (static_cast<uint64_t>(avail) < due) {
    const uint32_t need = (static_cast<uint32_t>(avail + 1) << 16) - pos;
    stop = static_cast<int>((need + a.step - 1) / a.step) - 1;
  }
  adpcma_take(outs, pos, a.step, stop, to);
  if (stop < length) {
    a.flag = 0;
    arrived |= a.flag_mask;
    a.now_step = (pos + static_cast<uint32_t>(stop + 1) * a.step) & 0xffff;
  } else {
    a.now_step = (pos + static_cast<uint32_t>(length) * a.step) & 0xffff;
  }
  const int at = static_cast<int>((pos + static_cast<uint32_t>(stop) * a.step) >> 16);
  a.now_addr = addr;
  a.now_data = data;
  a.adpcm_acc = acc;
  a.adpcm_step = index;
  a.adpcm_out = outs[at];
  channel = a;
}

// The Delta-T output of `length` (at least 1) samples from step position
// pos (below 0x10000) on, from the levels the nibbles leave and reach
// (levels[k], levels[k + 1] after k nibbles): sample n lies at
// pos + (n + 1) x step and takes the level deltat_level gives there, >> 9
// added to to[n]. Gives the last sample's level. Eight samples at a time
// where the processor has AVX2.
int32_t deltat_ramp(const int32_t* levels, uint32_t pos, uint32_t step, int32_t volume, int length, int32_t* to);

// The most nibbles one block may decode on the fast path of deltat_block.
constexpr int kDeltatMaxNibbles = 1024;

// A running Delta-T unit through a block of `length` samples whose nibbles
// reach neither the sample's end nor a wrap of the address, its output >> 9
// added to `to`: the nibbles are decoded first, each with the level it
// reaches, and every sample then takes its level from the nibble its step
// position lies in. Same results as deltat_step sample by sample; gives
// false, changing nothing, for a block it does not take (an end or repeat
// inside it, more than kDeltatMaxNibbles nibbles, a position or address
// outside the ranges the steps keep).
inline bool deltat_block(DeltaT& unit, int length, int32_t* to) {
  DeltaT d = unit;
  if (d.now_step > 0xffff || d.now_addr > 0x1ffffff) return false;
  const uint64_t due = (uint64_t{d.now_step} + uint64_t{d.step} * static_cast<uint32_t>(length)) >> 16;
  if (due > static_cast<uint64_t>(kDeltatMaxNibbles)) return false;
  const uint32_t end = d.end << 1;
  if (end <= 0x1ffffff && ((end - d.now_addr) & 0x1ffffff) < due) return false;
  // levels[k], levels[k + 1]: the levels the output leaves and reaches after k nibbles.
  int32_t levels[kDeltatMaxNibbles + 2];
  levels[0] = d.old_leveling;
  levels[1] = d.next_leveling;
  if (uint64_t{d.now_addr} + due <= std::min<uint64_t>(uint64_t{d.memory_size} * 2, 0x2000000)) {
    // Every byte lies inside the memory and the address does not wrap: a
    // byte's two nibbles in turn, high first.
    uint32_t k = 0;
    if (due > 0 && (d.now_addr & 1)) levels[2 + k++] = deltat_decode(d.now_data & 0x0f, d.acc, d.adpcmd);
    const uint8_t* bytes = d.memory + ((d.now_addr + k) >> 1);
    for (; k + 2 <= due; k += 2) {
      d.now_data = *bytes++;
      levels[k + 2] = deltat_decode(d.now_data >> 4, d.acc, d.adpcmd);
      levels[k + 3] = deltat_decode(d.now_data & 0x0f, d.acc, d.adpcmd);
    }
    if (k < due) {
      d.now_data = *bytes;
      levels[k + 2] = deltat_decode(d.now_data >> 4, d.acc, d.adpcmd);
    }
    d.now_addr = static_cast<uint32_t>((d.now_addr + due) & 0x1ffffff);
  } else {
    for (uint32_t k = 0; k < due; k++)
      levels[k + 2] = deltat_nibble(d.memory, d.memory_size, d.now_addr, d.now_data, d.acc, d.adpcmd);
  }
  if (length > 0) d.adpcml = deltat_ramp(levels, d.now_step, d.step, d.volume, length, to);
  d.now_step = (d.now_step + d.step * static_cast<uint32_t>(length)) & 0xffff;
  d.old_leveling = levels[due];
  d.next_leveling = levels[due + 1];
  unit = d;
  return true;
}

// Both units' share of a block of output samples, added to the sums by
// their pan positions: the Delta-T output >> 9, each ADPCM-A channel's
// output. Each unit runs through the block on a copy of its state.
inline void adpcm_block(Ym2610Chip& chip, int length, AdpcmSums& sums) {
  if (chip.deltat.portstate || chip.deltat.adpcml) {
    DeltaT d = chip.deltat;
    int32_t* to = sums.target(d.pan);
    int n = 0;
    if (d.portstate && deltat_block(d, length, to))
      n = length;
    else if (d.portstate)
      for (; n < length && deltat_step(d); n++) to[n] += d.adpcml >> 9;
    // A sample that ended without repeat holds its last level until the
    // next key-on.
    const int32_t held = d.adpcml >> 9;
    for (; n < length; n++) to[n] += held;
    chip.deltat = d;
  }
  for (AdpcmAChannel& channel : chip.adpcm)
    if (channel.flag) adpcma_block(channel, chip.pcmbuf, chip.pcm_size, chip.adpcm_arrived, length, sums);
}
