// The YM2610's ADPCM-A channels and Delta-T unit: tables, register writes,
// resets, the Delta-T's state load and the output loops of the render's
// blocks (portable and AVX2). Their per-sample steps are in adpcm_render.h.
#include "audio/adpcm.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZOLT_DELTAT_AVX2 1
#endif

#include "audio/adpcm_render.h"
#include "audio/ym2610.h"
#include "host_cpu.h"
#include "log.h"

// Zero until adpcma_init_tables runs, so nibbles decoded before that leave the accumulator where
// it is. A row starts at a multiple of 16, and the step index is kept in that form: row 2 is index
// 32.
int32_t adpcma_step_table[49 * 16];
// Counted in table entries, not rows: -16 goes one row down and 144 nine rows up, which keeps the
// step index a multiple of 16.
const int32_t adpcma_index_change[8] = {-16, -16, -16, -16, 32, 80, 112, 144};
// In eighths of the delta (deltat_decode divides by 8), with bit 3 of the nibble as the sign:
// nibble 2 adds 5/8 of it, nibble 10 takes 5/8 away.
const int32_t deltat_acc_factor[16] = {1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15};
// In 64ths of the old delta: 57 shrinks it, 77 and up grow it. From 127, a 57 gives 113, which
// deltat_decode lifts back to 127.
const int32_t deltat_delta_factor[16] = {57, 57, 57, 57, 77, 102, 128, 153, 57, 57, 57, 57, 77, 102, 128, 153};

namespace {

// The step is added before a sample is taken, hence n + 1. With pos 0x8000 and step 0x5555, sample
// 0 lies at 0xd555 and takes outs[0], sample 1 at 0x12aaa and takes outs[1].
void take_portable(const int32_t* outs, uint32_t pos, uint32_t step, int count, int32_t* to) {
  for (int n = 0; n < count; n++) to[n] += outs[(pos + static_cast<uint32_t>(n + 1) * step) >> 16];
}

// Reads levels[j + 1] as well, so the array must reach one entry past the last sample's nibble.
// The level returned is not shifted down: deltat_block stores it in adpcml, from which the next
// block may hold it.
int32_t ramp_portable(const int32_t* levels, uint32_t pos, uint32_t step, int32_t volume, int length, int32_t* to) {
  int32_t level = 0;
  for (int n = 0; n < length; n++) {
    pos += step;
    const uint32_t j = pos >> 16, f = pos & 0xffff;
    // The test is written as a subtraction so that f + step cannot wrap for a huge step. With f
    // 0x4000 and step 0x8000 the reach is 0xc000, three quarters of the span.
    const uint32_t reach = step < 0x10000 - f ? f + step : 0x10000;
    const int32_t old = levels[j];
    const int32_t span = (levels[j + 1] - old) * volume;
    // The product needs 64 bits, and the division rounds toward zero as in deltat_level: span -3
    // at reach 0x8000 gives -1, where a plain shift would give -2.
    level = old * volume + static_cast<int32_t>(static_cast<int64_t>(span) * reach / 0x10000);
    to[n] += level >> 9;
  }
  return level;
}

#ifdef ZOLT_DELTAT_AVX2
// The span x reach products in 64 bits (the even lanes, then the odd ones
// moved down), each rounded toward zero over 0x10000: a negative product
// (a falling span: reach is never 0) first gains 0xffff. The quotients fit
// 32 bits, so the low half of a logical shift is the arithmetic one's.
__attribute__((target("avx2"))) int32_t ramp_avx2(const int32_t* levels, uint32_t pos, uint32_t step,
                                                  int32_t volume, int length, int32_t* to) {
  const __m256i steps = _mm256_set1_epi32(static_cast<int32_t>(step));
  const __m256i volumes = _mm256_set1_epi32(volume);
  const __m256i whole = _mm256_set1_epi32(0x10000), fraction = _mm256_set1_epi32(0xffff);
  const __m256i round = _mm256_set1_epi64x(0xffff);
  const __m256i eight = _mm256_set1_epi32(static_cast<int32_t>(8 * step));
  // Lane i holds the position of sample n + i, already one step on, as in the portable loop.
  __m256i at = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(pos)),
                                _mm256_mullo_epi32(steps, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8)));
  __m256i level = _mm256_setzero_si256();
  int n = 0;
  for (; n + 8 <= length; n += 8) {
    const __m256i j = _mm256_srli_epi32(at, 16);
    // This sum can wrap for a step near 32 bits, but deltat_block admits at most 1024 nibbles for
    // at least one sample, which keeps the step below 1025 x 0x10000.
    const __m256i reach = _mm256_min_epu32(_mm256_add_epi32(_mm256_and_si256(at, fraction), steps), whole);
    const __m256i old = _mm256_i32gather_epi32(levels, j, 4);
    const __m256i next = _mm256_i32gather_epi32(levels + 1, j, 4);
    const __m256i span = _mm256_mullo_epi32(_mm256_sub_epi32(next, old), volumes);
    // All ones in the lanes with a negative span, so that the mask below adds the rounding term to
    // those alone.
    const __m256i falling = _mm256_srai_epi32(span, 31);
    const __m256i even = _mm256_add_epi64(_mm256_mul_epi32(span, reach), _mm256_and_si256(falling, round));
    // The logical shift drops no sign: the multiply reads the low 32 bits of a 64-bit lane as a
    // signed number.
    const __m256i odd = _mm256_add_epi64(
        _mm256_mul_epi32(_mm256_srli_epi64(span, 32), _mm256_srli_epi64(reach, 32)),
        _mm256_and_si256(_mm256_srli_epi64(falling, 32), round));
    const __m256i share =
        _mm256_blend_epi32(_mm256_srli_epi64(even, 16), _mm256_slli_epi64(_mm256_srli_epi64(odd, 16), 32), 0xaa);
    level = _mm256_add_epi32(_mm256_mullo_epi32(old, volumes), share);
    auto* out = reinterpret_cast<__m256i*>(to + n);
    _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), _mm256_srai_epi32(level, 9)));
    at = _mm256_add_epi32(at, eight);
  }
  // Lane 7 is the block's last sample only when the length is a multiple of 8. Otherwise the
  // portable tail computes it: of 20 samples, 16 are done here and 4 there.
  if (n == length) return _mm256_extract_epi32(level, 7);
  return ramp_portable(levels, pos + static_cast<uint32_t>(n) * step, step, volume, length - n, to + n);
}

__attribute__((target("avx2"))) void take_avx2(const int32_t* outs, uint32_t pos, uint32_t step, int count,
                                               int32_t* to) {
  const __m256i steps = _mm256_set1_epi32(static_cast<int32_t>(step));
  const __m256i eight = _mm256_set1_epi32(static_cast<int32_t>(8 * step));
  __m256i at = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(pos)),
                                _mm256_mullo_epi32(steps, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8)));
  int n = 0;
  for (; n + 8 <= count; n += 8) {
    const __m256i out = _mm256_i32gather_epi32(outs, _mm256_srli_epi32(at, 16), 4);
    auto* p = reinterpret_cast<__m256i*>(to + n);
    _mm256_storeu_si256(p, _mm256_add_epi32(_mm256_loadu_si256(p), out));
    at = _mm256_add_epi32(at, eight);
  }
  // The tail restarts from pos + n x step, the position the vector loop stopped at; a count of 0
  // adds nothing.
  take_portable(outs, pos + static_cast<uint32_t>(n) * step, step, count - n, to + n);
}

int detect_form() { return host_cpu::avx2() ? 1 : 0; }
#else
int detect_form() { return 0; }
#endif

// One setting for the whole process, shared by both output loops.
int render_form = detect_form();

const int step_sizes[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
                            80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,
                            371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

// Total level and channel level are both held inverted, as attenuations, so their sum is 0 at the
// loudest. Eight steps halve the output: sum 0 gives x 15 >> 1, sum 8 gives x 15 >> 2, sum 62
// gives x 9 >> 8, and from 63 on the channel is silent.
void adpcma_volume(const Ym2610Chip& chip, AdpcmAChannel& a) {
  const int v = chip.adpcm_tl + a.il;
  if (v > 62) {
    a.vol_mul = 0;
    a.vol_shift = 0;
  } else {
    a.vol_mul = static_cast<int8_t>(15 - (v & 7));
    a.vol_shift = static_cast<uint8_t>((v >> 3) + 1);
  }
  // Recomputes the output from the present accumulator, so a new volume is heard at once and not
  // from the next nibble on.
  adpcma_volume_output(a);
}

// The fixed ADPCM-A rate of the chip's clock as a 16.16 step.
uint32_t adpcma_rate_step(const Ym2610Chip& chip) {
  // A freqbase of 1.0 gives 21845 (0x5555), a nibble about every third sample. The narrowing to
  // float can affect the last bits, so key-on and state load share this one expression.
  return static_cast<uint32_t>(static_cast<double>(65536.0f * static_cast<float>(chip.opn.st.freqbase)) / 3.0);
}

// Restarts a channel that is already playing. now_data needs no reset: the nibble address starts
// even, so the first nibble reads its byte.
void adpcma_key_on(Ym2610Chip& chip, int c) {
  AdpcmAChannel& a = chip.adpcm[c];
  a.step = adpcma_rate_step(chip);
  a.now_addr = a.start << 1;
  a.now_step = 0;
  a.adpcm_acc = 0;
  a.adpcm_step = 0;
  a.adpcm_out = 0;
  a.flag = 1;
  if (!chip.pcmbuf) {
    log_printf("YM2610: ADPCM-A rom not mapped\n");
    a.flag = 0;
    return;
  }
  // An end past the rom is logged but still plays, since adpcm_rom_byte gives 0 there; a start
  // past it turns the channel off.
  if (a.end >= chip.pcm_size) log_printf("YM2610: ADPCM-A end out of range: $%08x\n", a.end);
  if (a.start >= chip.pcm_size) {
    log_printf("YM2610: ADPCM-A start out of range: $%08x\n", a.start);
    a.flag = 0;
  }
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int32_t deltat_ramp(const int32_t* levels, uint32_t pos, uint32_t step, int32_t volume, int length, int32_t* to) {
#ifdef ZOLT_DELTAT_AVX2
  if (render_form == 1) return ramp_avx2(levels, pos, step, volume, length, to);
#endif
  return ramp_portable(levels, pos, step, volume, length, to);
}

void adpcma_take(const int32_t* outs, uint32_t pos, uint32_t step, int count, int32_t* to) {
#ifdef ZOLT_DELTAT_AVX2
  if (render_form == 1) {
    take_avx2(outs, pos, step, count, to);
    return;
  }
#endif
  take_portable(outs, pos, step, count, to);
}

// A nonzero form asks the processor again, so choosing 1 without AVX2 leaves the portable form in
// place.
void adpcm_render_select(int form) { render_form = form != 0 ? detect_form() : 0; }

void adpcma_init_tables() {
  for (int s = 0; s < 49; s++)
    for (int n = 0; n < 16; n++) {
      // Size 16 with nibble 3 gives 16 x 7 / 8 = 14, and nibble 11 gives -14.
      const int v = step_sizes[s] * (2 * (n & 7) + 1) / 8;
      adpcma_step_table[s * 16 + n] = (n & 8) ? -v : v;
    }
}

void adpcma_write_reg(Ym2610Chip& chip, int reg, int value) {
  if (reg < 0 || reg >= 0x30) return;
  const int v = value & 0xff;
  // Stored before the switch, because the address cases join a low and a high byte from these
  // shadows.
  chip.adpcmreg[reg] = static_cast<uint16_t>(v);
  const int c = reg & 7;
  switch (reg >> 3) {
    case 0:
      if (reg == 0x00) {
        // Bits 0-5 pick the channels and bit 7 turns the write into a key-off: 0x03 starts
        // channels 0 and 1, 0x83 stops them, and the others are left alone.
        for (int ch = 0; ch < 6; ch++) {
          if (!(v & (1 << ch))) continue;
          if (v & 0x80)
            chip.adpcm[ch].flag = 0;
          else
            adpcma_key_on(chip, ch);
        }
      } else if (reg == 0x01) {
        chip.adpcm_tl = static_cast<uint8_t>((v & 0x3f) ^ 0x3f);
        // The total level is folded into each channel's multiplier and shift, so all six are
        // worked out again.
        for (AdpcmAChannel& a : chip.adpcm) adpcma_volume(chip, a);
      }
      break;
    case 1:
      if (c < 6) {
        AdpcmAChannel& a = chip.adpcm[c];
        a.il = static_cast<uint8_t>((v & 0x1f) ^ 0x1f);
        a.pan = static_cast<uint8_t>((v >> 6) & 3);
        adpcma_volume(chip, a);
      }
      break;
    case 2:
    case 3:
      // Either half rebuilds the address: 0x12 and 0x34 give 0x123400. A playing channel keeps its
      // position, as start is read at key-on.
      if (c < 6)
        chip.adpcm[c].start =
            ((static_cast<uint32_t>(chip.adpcmreg[0x18 + c]) << 8) | chip.adpcmreg[0x10 + c]) << 8;
      break;
    case 4:
    case 5:
      // The low byte is filled, so 0x12 and 0x34 give 0x1234ff. The render compares against end as
      // it decodes, so a change reaches a playing channel too.
      if (c < 6)
        chip.adpcm[c].end =
            (((static_cast<uint32_t>(chip.adpcmreg[0x28 + c]) << 8) | chip.adpcmreg[0x20 + c]) << 8) | 0xff;
      break;
  }
}

void adpcma_post_load(Ym2610Chip& chip) {
  // Copied directly: sent through adpcma_write_reg, register 0x00 would key channels on or off and
  // lose the loaded positions.
  for (int r = 0; r < 0x30; r++) chip.adpcmreg[r] = chip.regs[0x100 + r];
  const uint32_t step = adpcma_rate_step(chip);
  // A set bit in the register masks an end flag, hence the inversion: 0x81 leaves channel 0 and
  // the Delta-T unit with a mask of 0, so their ends set no status bit.
  const uint8_t d = static_cast<uint8_t>(~chip.regs[0x1c]);
  for (int c = 0; c < 6; c++) {
    AdpcmAChannel& a = chip.adpcm[c];
    a.step = step;
    a.start = ((static_cast<uint32_t>(chip.adpcmreg[0x18 + c]) << 8) | chip.adpcmreg[0x10 + c]) << 8;
    a.end = (((static_cast<uint32_t>(chip.adpcmreg[0x28 + c]) << 8) | chip.adpcmreg[0x20 + c]) << 8) | 0xff;
    a.flag_mask = static_cast<uint8_t>(d & (1 << c));
  }
  chip.deltat.flag_mask = d & 0x80;
}

void adpcm_bound_loaded(Ym2610Chip& chip) {
  for (AdpcmAChannel& a : chip.adpcm) {
    a.flag = a.flag ? 1 : 0;
    a.now_addr &= 0x1ffffff;
    a.now_step &= 0xffff;
    // A 12-bit accumulator, a step index on a row of the step table and an
    // output of at most the accumulator x 15 / 2.
    a.adpcm_acc = adpcma_wrap12(a.adpcm_acc);
    // Clearing the low four bits puts the index back on a row start; the largest, 768 plus nibble
    // 15, is 783, the table's last entry.
    a.adpcm_step = clamp(a.adpcm_step, 0, 768) & ~15;
    a.adpcm_out = clamp(a.adpcm_out, -15360, 15360);
  }
  // The Delta-T unit plays only with its start bit set, from a 25-bit nibble
  // address and a step position below one nibble; its accumulator and both
  // levelings are 16-bit, its delta 127-0x6000 and its held level at most
  // 32768 x the largest volume.
  DeltaT& d = chip.deltat;
  d.portstate = (d.portstate & 0x80) ? d.portstate & 0x90 : 0;
  d.now_addr &= 0x1ffffff;
  // deltat_level subtracts this from 0x10000 in unsigned arithmetic, so a larger value would wrap.
  d.now_step &= 0xffff;
  d.acc = clamp(d.acc, -32768, 32767);
  d.old_leveling = clamp(d.old_leveling, -32768, 32767);
  d.next_leveling = clamp(d.next_leveling, -32768, 32767);
  d.adpcmd = clamp(d.adpcmd, 127, 0x6000);
  d.adpcml = clamp(d.adpcml, -32768 * 256, 32768 * 256);
}

void deltat_write_reg(DeltaT& d, int reg, int value) {
  if (reg < 0 || reg > 15) return;
  const uint8_t v = static_cast<uint8_t>(value);
  d.reg[reg] = v;
  switch (reg) {
    case 0:
      // Bit 7 restarts the unit from its start address even while it plays. With bits 7 and 0 both
      // clear, the write changes nothing but the shadow.
      if (v & 0x80) {
        d.portstate = v & 0x90;
        d.now_addr = d.start << 1;
        d.now_step = 0;
        d.acc = 0;
        d.adpcml = 0;
        d.old_leveling = 0;
        d.next_leveling = 0;
        d.adpcmd = 127;
        // With a step of 0 the position would never move, so a start before a usable delta-N is
        // refused.
        if (!d.step) d.portstate = 0;
        if (!d.memory) {
          log_printf("YM Delta-T ADPCM rom not mapped\n");
          d.portstate = 0;
        } else {
          if (d.end >= d.memory_size) {
            log_printf("YM Delta-T ADPCM end out of range: $%08x\n", d.end);
            // Changes the unit's own end, which stays shortened until register 4 or 5 is written
            // again.
            d.end = d.memory_size - 1;
          }
          if (d.start >= d.memory_size) {
            log_printf("YM Delta-T ADPCM start out of range: $%08x\n", d.start);
            d.portstate = 0;
          }
        }
      } else if (v & 0x01) {
        // Key-off: silent at once (no level held).
        d.portstate = 0;
        // adpcm_block skips the unit only when both portstate and adpcml are 0; a level left here
        // would go on sounding.
        d.adpcml = 0;
      }
      break;
    case 1: d.pan = static_cast<uint8_t>((v >> 6) & 3); break;
    case 2:
    case 3: d.start = ((static_cast<uint32_t>(d.reg[3]) << 8) | d.reg[2]) << d.portshift; break;
    case 4:
    // Register bytes 0x01 and 0x20 give 0x12000 + 255 = 0x120ff, the last byte of that 256-byte
    // unit.
    case 5: d.end = (((static_cast<uint32_t>(d.reg[5]) << 8) | d.reg[4]) << d.portshift) + 255; break;
    case 9:
    case 10:
      d.delta = (static_cast<uint32_t>(d.reg[10]) << 8) | d.reg[9];
      d.step = static_cast<uint32_t>(d.delta * d.freqbase);
      break;
    case 11: {
      // A playing unit's next level follows the new volume by itself; a
      // held one is rescaled here.
      const int32_t volume = v * (d.output_range / 256) / 32768;
      // A level of 20000 held at volume 200 becomes 10000 at volume 100. At volume 0 it becomes 0
      // and stays there when the volume rises again, as nothing is left to scale.
      if (d.volume) d.adpcml = static_cast<int32_t>(static_cast<double>(d.adpcml) / d.volume * volume);
      d.volume = volume;
      break;
    }
    default: break;
  }
}

// Leaves the memory, rate, address shift and register shadows as they are. The step is now 0, so a
// key-on has no effect until delta-N is written.
void deltat_reset(DeltaT& d, int pan) {
  d.now_addr = d.now_step = d.step = d.start = d.end = 0;
  d.volume = d.acc = d.adpcml = d.old_leveling = d.next_leveling = 0;
  d.adpcmd = 127;
  d.portstate = 0;
  d.pan = static_cast<uint8_t>(pan);
}

void deltat_post_load(DeltaT& d, const uint8_t* regs) {
  // With the volume at 0, the write to register 11 sets the new volume without rescaling the
  // loaded adpcml.
  d.volume = 0;
  // Starts at 1: register 0 could key the unit on and wipe the loaded position and accumulator, so
  // its shadow is filled separately.
  for (int r = 1; r < 16; r++) deltat_write_reg(d, r, regs[r]);
  d.reg[0] = regs[0];
  // At an odd nibble address the next nibble comes from now_data without a read, so the byte must
  // be back in place before rendering.
  if (d.memory) d.now_data = adpcm_rom_byte(d.memory, d.memory_size, d.now_addr >> 1);
}

void adpcm_reset(Ym2610Chip& chip) {
  for (int c = 0; c < 6; c++) {
    AdpcmAChannel& a = chip.adpcm[c];
    a.now_addr = a.now_step = a.step = a.start = a.end = 0;
    a.adpcm_acc = a.adpcm_step = a.adpcm_out = 0;
    a.vol_mul = 0;
    a.pan = ADPCM_PAN_CENTER;
    a.flag_mask = static_cast<uint8_t>(1 << c);
    a.flag = 0;
  }
  // The largest attenuation, above the limit of 62 by itself: channels stay silent until register
  // 0x01 raises the total level.
  chip.adpcm_tl = 0x3f;
  chip.adpcm_arrived = 0;
  DeltaT& d = chip.deltat;
  // Copied, not referenced: the chip's freqbase must be set before this reset, and a later change
  // needs another copy.
  d.freqbase = chip.opn.st.freqbase;
  d.portshift = 8;
  d.output_range = 0x800000;
  d.flag_mask = 0x80;
  deltat_reset(d, ADPCM_PAN_CENTER);
}
