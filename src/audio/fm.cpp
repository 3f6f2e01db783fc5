// The YM2610's OPN FM engine: tables, the mode and channel registers, the
// lazy channel refresh, the envelope and phase generators, the eight
// algorithms and the stream render that mixes the FM channels with the
// ADPCM-A and Delta-T units.
#include "audio/fm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/adpcm.h"
#include "audio/adpcm_render.h"
#include "audio/pack16.h"
#include "audio/ym2610.h"
#include "log.h"

namespace {

constexpr int kTlTabLen = 13 * 2 * 256;  // 6656
constexpr int kQuiet = 832;              // attenuations from here on give nothing
constexpr int32_t kMaxAttenuation = 0x3ffffff;

enum : uint8_t { EG_OFF = 0, EG_REL = 1, EG_SUS = 2, EG_DEC = 3, EG_ATT = 4 };

// Array positions of operators 1-4 (the register block's order is 1, 3, 2, 4).
constexpr int kOp1 = 0, kOp2 = 2, kOp3 = 1, kOp4 = 3;

int16_t tl_tab[kTlTabLen];  // every entry lies within +-8168
constexpr int32_t kMaxOutput = 8168;
uint16_t sin_tab[1024];
bool tables_built = false;

const uint8_t detune_bytes[4][32] = {
    {0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};
const uint8_t keycode_bits[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
const int pms_table[8] = {0, 4, 8, 12, 17, 25, 51, 102};
const int ams_table[4] = {0, 15, 63, 127};
const double lfo_constants[8] = {307691.45708544,    429840.32698367996, 465402.65619456,   492460.95015936,
                                 531888.74993664,    744489.6310886401,  3718582.6848768,   5581739.497881601};
// Targets of operators 1-4 by algorithm.
constexpr uint8_t connections[8][4] = {
    {FM_TO_C1, FM_TO_MEM, FM_TO_C2, FM_TO_OUT},  {FM_TO_MEM, FM_TO_MEM, FM_TO_C2, FM_TO_OUT},
    {FM_TO_C2, FM_TO_MEM, FM_TO_C2, FM_TO_OUT},  {FM_TO_C1, FM_TO_C2, FM_TO_C2, FM_TO_OUT},
    {FM_TO_C1, FM_TO_OUT, FM_TO_C2, FM_TO_OUT},  {FM_TO_NONE, FM_TO_OUT, FM_TO_OUT, FM_TO_OUT},
    {FM_TO_C1, FM_TO_OUT, FM_TO_OUT, FM_TO_OUT}, {FM_TO_OUT, FM_TO_OUT, FM_TO_OUT, FM_TO_OUT},
};

int sustain_level(int sl) { return sl == 15 ? 0x3e00000 : sl * 0x200000; }

// A rate field's position in the rate table (0 for a field of 0).
int rate_position(int field) { return field ? 32 + 2 * field : 0; }

int attack_increment(const Opn& opn, int index, int ksr) {
  return index + ksr > 93 ? 0x4000000 : opn.eg_tab[index + ksr];
}

// Phase step and key scaling of one operator from its frequency step and
// key code.
inline void refresh_slot(const Opn& opn, FmSlot& s, uint32_t fc, int kc) {
  const uint32_t f = fc + static_cast<uint32_t>(opn.dt_tab[s.detune_row][kc]);
  s.incr = static_cast<int>((f * static_cast<uint32_t>(s.mul)) >> 1);
  const uint8_t ksr = static_cast<uint8_t>(kc >> s.ksr_shift);
  if (s.ksr != ksr) {
    s.ksr = ksr;
    s.eg_ar = attack_increment(opn, s.ar_index, ksr);
    s.eg_d1r = opn.eg_tab[s.d1r + ksr];
    s.eg_d2r = opn.eg_tab[s.d2r + ksr];
    s.eg_rr = opn.eg_tab[s.rr + ksr];
  }
}

void refresh_channel(Ym2610Chip& chip, int c) {
  FmChannel& ch = chip.ch[c];
  if (ch.slot[kOp1].incr != -1) return;
  const Opn& opn = chip.opn;
  if (c == 2 && (opn.st.mode & 0xc0)) {
    refresh_slot(opn, ch.slot[kOp1], opn.sl3.fc[1], opn.sl3.kcode[1]);
    refresh_slot(opn, ch.slot[kOp2], opn.sl3.fc[2], opn.sl3.kcode[2]);
    refresh_slot(opn, ch.slot[kOp3], opn.sl3.fc[0], opn.sl3.kcode[0]);
  } else {
    refresh_slot(opn, ch.slot[kOp1], ch.fc, ch.kcode);
    refresh_slot(opn, ch.slot[kOp2], ch.fc, ch.kcode);
    refresh_slot(opn, ch.slot[kOp3], ch.fc, ch.kcode);
  }
  refresh_slot(opn, ch.slot[kOp4], ch.fc, ch.kcode);
}

void key_on(FmSlot& s) {
  if (!s.key) {
    s.key = 1;
    s.cnt = 0;
    s.state = EG_ATT;
  }
}

void key_off(FmSlot& s) {
  if (s.key) {
    s.key = 0;
    if (s.state > EG_REL) s.state = EG_REL;
  }
}

// F-number and block to the frequency step and key code.
void set_frequency(const Opn& opn, int latch, int value, uint32_t& fc, uint8_t& kcode) {
  const int fn = ((latch & 7) << 8) + value;
  const int block = latch >> 3;
  kcode = static_cast<uint8_t>((block << 2) | keycode_bits[fn >> 7]);
  fc = opn.fn_table[fn] >> (7 - block);
}

// The attack step: rare (a few samples a note), so kept out of the loops.
[[gnu::noinline]] void envelope_attack(FmSlot& s) {
  const int32_t old = s.volume;
  int32_t n = old - s.eg_ar;
  int32_t d = (old >> 16) - static_cast<int32_t>(static_cast<uint32_t>(n) >> 16);
  if (d > 0) {
    n += static_cast<int32_t>(static_cast<uint32_t>(d) << 16);
    while (d-- > 0 && n > 0xffff) n -= ((n >> 4) & static_cast<int32_t>(0xffff0000)) + 0x10000;
  }
  if (n <= 0xffff) {
    s.volume = n > 0 ? n : 0;
    s.state = EG_DEC;
  } else {
    s.volume = n;
  }
}

// One envelope step (the sustain and release phases, where an operator
// spends most of its time, tested first).
inline void envelope_step(FmSlot& s) {
  const uint8_t state = s.state;
  if (state == EG_SUS || state == EG_REL) {
    s.volume += state == EG_SUS ? s.eg_d2r : s.eg_rr;
    if (s.volume > kMaxAttenuation) {
      s.volume = kMaxAttenuation;
      s.state = EG_OFF;
    }
  } else if (state == EG_DEC) {
    s.volume += s.eg_d1r;
    if (static_cast<uint32_t>(s.volume) >= static_cast<uint32_t>(s.sl)) {
      s.volume = s.sl;
      s.state = EG_SUS;
    }
  } else if (state == EG_ATT) {
    envelope_attack(s);
  }
}

inline int32_t op_out(uint32_t phase, int e, int32_t m) {
  const uint32_t i = (phase & 0xffff0000u) + static_cast<uint32_t>(m);
  const uint32_t k = sin_tab[(i >> 16) & 1023] + static_cast<uint32_t>(8 * e);
  return k >= static_cast<uint32_t>(kTlTabLen) ? 0 : tl_tab[k];
}

inline int base_level(const FmSlot& s) { return static_cast<int>(s.tll) + (s.volume >> 16); }

inline int level_of(const FmSlot& s, int am) {
  int e = base_level(s);
  if (s.ams) e += (s.ams * am) >> 16;
  return e;
}

// The phase wraps at 2^32: a step of a wrapped frequency (F-number 0 under a
// negative detune) is summed without a signed overflow.
inline void advance(FmSlot& s, int p) {
  if (p)
    s.cnt += static_cast<uint32_t>(s.incr) + static_cast<uint32_t>(static_cast<int64_t>(p) * s.incr / 1024);
  else
    s.cnt += static_cast<uint32_t>(s.incr);
}
// One channel through a block of samples with algorithm Algo's connections
// (known at compile time, so the cells stay in registers); the channel's
// output >> 1 is added to the sums of its pan (AdpcmSums).
// The block runs on copies of the channel's operators, its envelopes in one
// of three ways: stepped sample by sample (General); not at all, no
// envelope changing what an operator gives within the block (Steady, see
// steady_envelopes), so each operator's level before the LFO's term is the
// block's constant; or only adding each operator's increment, no envelope
// changing its phase within the block (Ramp, see ramp_length).
enum class Envelopes { General, Steady, Ramp };

inline int32_t ramp_increment(const FmSlot& s) {
  switch (s.state) {
    case EG_DEC: return s.eg_d1r;
    case EG_SUS: return s.eg_d2r;
    case EG_REL: return s.eg_rr;
    default: return 0;
  }
}

template <int Algo, bool Lfo, Envelopes Mode>
void channel_block(FmChannel& ch, const int* am, const int* pm, int length, int32_t* to) {
  constexpr bool Steady = Mode == Envelopes::Steady, Ramp = Mode == Envelopes::Ramp;
  constexpr uint8_t t1 = connections[Algo][0], t2 = connections[Algo][1];
  constexpr uint8_t t3 = connections[Algo][2], t4 = connections[Algo][3];
  FmSlot s1 = ch.slot[kOp1], s2 = ch.slot[kOp2], s3 = ch.slot[kOp3], s4 = ch.slot[kOp4];
  int32_t fb0 = ch.op1_out[0], fb1 = ch.op1_out[1];
  const int fb = ch.fb;
  const int pms = ch.pms;
  const int b1 = base_level(s1), b2 = base_level(s2), b3 = base_level(s3), b4 = base_level(s4);
  const int32_t i1 = ramp_increment(s1), i2 = ramp_increment(s2), i3 = ramp_increment(s3), i4 = ramp_increment(s4);
  for (int n = 0; n < length; n++) {
    int e1, e2, e3, e4;
    if constexpr (Ramp) {
      s1.volume += i1;
      s2.volume += i2;
      s3.volume += i3;
      s4.volume += i4;
      if constexpr (Lfo) {
        const int a = am[n];
        e1 = level_of(s1, a), e2 = level_of(s2, a), e3 = level_of(s3, a), e4 = level_of(s4, a);
      } else {
        e1 = base_level(s1), e2 = base_level(s2), e3 = base_level(s3), e4 = base_level(s4);
      }
    } else if constexpr (Steady) {
      e1 = b1, e2 = b2, e3 = b3, e4 = b4;
      if constexpr (Lfo) {
        const int a = am[n];
        if (s1.ams) e1 += (s1.ams * a) >> 16;
        if (s2.ams) e2 += (s2.ams * a) >> 16;
        if (s3.ams) e3 += (s3.ams * a) >> 16;
        if (s4.ams) e4 += (s4.ams * a) >> 16;
      }
    } else if constexpr (Lfo) {
      envelope_step(s1);
      envelope_step(s2);
      envelope_step(s3);
      envelope_step(s4);
      const int a = am[n];
      e1 = level_of(s1, a), e2 = level_of(s2, a), e3 = level_of(s3, a), e4 = level_of(s4, a);
    } else {
      envelope_step(s1);
      envelope_step(s2);
      envelope_step(s3);
      envelope_step(s4);
      e1 = base_level(s1), e2 = base_level(s2), e3 = base_level(s3), e4 = base_level(s4);
    }
    // Cells by FmTarget: none, c1, mem, c2, out.
    int32_t cell[5] = {0, 0, 0, 0, 0};
    const int32_t fs = fb0 + fb1;
    fb0 = fb1;
    if constexpr (t1 == FM_TO_NONE)
      cell[FM_TO_C1] = cell[FM_TO_MEM] = cell[FM_TO_C2] = fb1;
    else
      cell[t1] += fb1;
    fb1 = e1 < kQuiet ? op_out(s1.cnt, e1, fs << fb) : 0;
    if (e2 < kQuiet) cell[t2] += op_out(s2.cnt, e2, cell[FM_TO_C1] << 15);
    if (e3 < kQuiet) cell[t3] += op_out(s3.cnt, e3, cell[FM_TO_MEM] << 15);
    if (e4 < kQuiet) cell[t4] += op_out(s4.cnt, e4, cell[FM_TO_C2] << 15);
    if constexpr (Lfo) {
      const int p = (pm[n] * pms) / 65536;
      advance(s1, p);
      advance(s2, p);
      advance(s3, p);
      advance(s4, p);
    } else {
      s1.cnt += static_cast<uint32_t>(s1.incr);
      s2.cnt += static_cast<uint32_t>(s2.incr);
      s3.cnt += static_cast<uint32_t>(s3.incr);
      s4.cnt += static_cast<uint32_t>(s4.incr);
    }
    to[n] += cell[FM_TO_OUT] >> 1;
  }
  ch.slot[kOp1] = s1;
  ch.slot[kOp2] = s2;
  ch.slot[kOp3] = s3;
  ch.slot[kOp4] = s4;
  ch.op1_out[0] = fb0;
  ch.op1_out[1] = fb1;
}

// The sustain and release steps only raise the attenuation (their increments
// are never negative) up to its maximum, where the envelope turns off. An
// operator that is off, or in sustain or release with a step of 0 or already
// quiet (so it stays quiet: the LFO's AM term only adds), gives over a block
// exactly what it gives with its envelope taken to the block's end at once:
// an unchanging level, or nothing. Gives false, changing nothing, unless all
// four operators are such.
bool steady_envelopes(FmChannel& ch, int length) {
  for (const FmSlot& s : ch.slot) {
    if (s.state == EG_OFF) continue;
    if (s.state != EG_SUS && s.state != EG_REL) return false;
    if ((s.state == EG_SUS ? s.eg_d2r : s.eg_rr) != 0 && base_level(s) < kQuiet) return false;
  }
  for (FmSlot& s : ch.slot) {
    if (s.state == EG_OFF) continue;
    const int64_t v = s.volume + int64_t{s.state == EG_SUS ? s.eg_d2r : s.eg_rr} * length;
    if (v > kMaxAttenuation) {
      s.volume = kMaxAttenuation;
      s.state = EG_OFF;
    } else {
      s.volume = static_cast<int32_t>(v);
    }
  }
  return true;
}

// How many samples from now on every operator's envelope step only adds its
// increment (no decay reaching the sustain level, no sustain or release
// reaching the maximum, no attack): 0 when the next step may change a phase.
int ramp_length(const FmChannel& ch) {
  int64_t run = INT32_MAX;
  for (const FmSlot& s : ch.slot) {
    const int64_t v = s.volume, inc = ramp_increment(s);
    int64_t k;
    switch (s.state) {
      case EG_OFF: continue;
      case EG_DEC: {
        const int64_t sl = s.sl;
        k = v < 0 || v >= sl ? 0 : inc == 0 ? INT32_MAX : (sl - 1 - v) / inc;
        break;
      }
      case EG_SUS:
      case EG_REL: k = v > kMaxAttenuation ? 0 : inc == 0 ? INT32_MAX : (kMaxAttenuation - v) / inc; break;
      default: return 0;
    }
    run = std::min(run, k);
  }
  return static_cast<int>(run);
}

// A channel whose four operators stay quiet through the block and whose
// feedback samples are 0 adds nothing; only its phases move on.
bool silent_block(FmChannel& ch, const int* pm, int length, bool lfo) {
  for (const FmSlot& s : ch.slot)
    if (base_level(s) < kQuiet) return false;
  if (ch.op1_out[0] || ch.op1_out[1]) return false;
  if (lfo && ch.pms) {
    for (int n = 0; n < length; n++) {
      const int p = (pm[n] * ch.pms) / 65536;
      for (FmSlot& s : ch.slot) advance(s, p);
    }
  } else {
    for (FmSlot& s : ch.slot) s.cnt += static_cast<uint32_t>(s.incr) * static_cast<uint32_t>(length);
  }
  return true;
}

// The block of the channel's algorithm, with or without the LFO's terms.
template <Envelopes Mode>
void channel_blocks_as(FmChannel& ch, bool lfo, const int* am, const int* pm, int length, int32_t* to) {
  switch ((ch.algo & 7) | (lfo ? 8 : 0)) {
#define ZOLT_FM_BLOCK(n)                                                   \
  case n: channel_block<n, false, Mode>(ch, am, pm, length, to); break;    \
  case n + 8: channel_block<n, true, Mode>(ch, am, pm, length, to); break;
    ZOLT_FM_BLOCK(0)
    ZOLT_FM_BLOCK(1)
    ZOLT_FM_BLOCK(2)
    ZOLT_FM_BLOCK(3)
    ZOLT_FM_BLOCK(4)
    ZOLT_FM_BLOCK(5)
    ZOLT_FM_BLOCK(6)
    ZOLT_FM_BLOCK(7)
#undef ZOLT_FM_BLOCK
    default: break;
  }
}

void channel_blocks(FmChannel& ch, bool lfo, Envelopes mode, const int* am, const int* pm, int length, int32_t* to) {
  switch (mode) {
    case Envelopes::General: channel_blocks_as<Envelopes::General>(ch, lfo, am, pm, length, to); break;
    case Envelopes::Steady: channel_blocks_as<Envelopes::Steady>(ch, lfo, am, pm, length, to); break;
    case Envelopes::Ramp: channel_blocks_as<Envelopes::Ramp>(ch, lfo, am, pm, length, to); break;
  }
}

// A channel with no AM depth on any operator and no PMS takes the form
// without the LFO's terms (both would add 0).
void channel_block_any(FmChannel& ch, const int* am, const int* pm, int length, int32_t* to) {
  const bool lfo = ch.pms || ch.slot[0].ams || ch.slot[1].ams || ch.slot[2].ams || ch.slot[3].ams;
  const bool steady = steady_envelopes(ch, length);
  if (steady && silent_block(ch, pm, length, lfo)) return;
  if (steady) {
    channel_blocks(ch, lfo, Envelopes::Steady, am, pm, length, to);
    return;
  }
  // Runs of samples where the envelopes only add, each followed by one
  // sample stepped in full; an attack is stepped in full to the block's end.
  for (int n = 0; n < length;) {
    bool attack = false;
    for (const FmSlot& s : ch.slot) attack |= s.state == EG_ATT;
    if (attack) {
      channel_blocks(ch, lfo, Envelopes::General, am + n, pm + n, length - n, to + n);
      return;
    }
    const int k = std::min(ramp_length(ch), length - n);
    if (k > 0) {
      channel_blocks(ch, lfo, Envelopes::Ramp, am + n, pm + n, k, to + n);
      n += k;
    }
    if (n < length) {
      channel_blocks(ch, lfo, Envelopes::General, am + n, pm + n, 1, to + n);
      n++;
    }
  }
}

// Channels, ADPCM units and outputs are independent within a sample and
// their sums are plain additions, so the render runs unit by unit through
// blocks of samples; the result is the sample-by-sample mix's.
constexpr int kBlock = 256;

template <int Channels>
void render(int chip_number, int16_t** buffers, int length) {
  Ym2610Chip& chip = ym2610_chips[chip_number];
  Opn& opn = chip.opn;
  static constexpr int four[4] = {1, 2, 4, 5};
  static constexpr int six[6] = {0, 1, 2, 3, 4, 5};
  const int* rendered = Channels == 4 ? four : six;
  if (Channels == 4) {
    if (chip.ch[0].slot[kOp4].key)
      log_printf("YM2610-%d.CH%d is playing,Check whether the type of the chip is YM2610B\n", chip_number, 0);
    if (chip.ch[3].slot[kOp4].key)
      log_printf("YM2610-%d.CH%d is playing,Check whether the type of the chip is YM2610B\n", chip_number, 3);
  }
  for (int i = 0; i < Channels; i++) refresh_channel(chip, rendered[i]);

  uint32_t lfo_cnt = opn.lfo_cnt;
  const uint32_t lfo_inc = static_cast<uint32_t>(opn.lfo_inc);
  int am[kBlock] = {}, pm[kBlock] = {};
  int32_t left[kBlock], right[kBlock], both[kBlock], nowhere[kBlock];
  AdpcmSums sums{left, right, both, nowhere};
  for (int done = 0; done < length; done += kBlock) {
    const int count = length - done < kBlock ? length - done : kBlock;
    if (lfo_inc) {
      for (int n = 0; n < count; n++) {
        lfo_cnt += lfo_inc;
        const int w = ym2610_lfo_wave[lfo_cnt >> 23];
        am[n] = w;
        pm[n] = w - 32768;
      }
    }
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(count);
    std::memset(left, 0, bytes);
    std::memset(right, 0, bytes);
    std::memset(both, 0, bytes);
    std::memset(nowhere, 0, bytes);
    for (int i = 0; i < Channels; i++) {
      const int c = rendered[i];
      // The pan masks are all ones or 0: bit 1 left, bit 0 right.
      const uint8_t pan = static_cast<uint8_t>((opn.pan[2 * c] ? ADPCM_PAN_LEFT : 0) | (opn.pan[2 * c + 1] ? ADPCM_PAN_RIGHT : 0));
      channel_block_any(chip.ch[c], am, pm, count, sums.target(pan));
    }
    adpcm_block(chip, count, sums);
    pack16_sum(left, both, buffers[0] + done, static_cast<size_t>(count));
    pack16_sum(right, both, buffers[1] + done, static_cast<size_t>(count));
  }
  opn.lfo_cnt = lfo_cnt;
}

}  // namespace

// The LFO waveform (512 entries), built by the chip init.
int32_t ym2610_lfo_wave[512];

void ym2610_init_tables() {
  for (int i = 0; i < 512; i++) ym2610_lfo_wave[i] = (i <= 255 ? i : 512 - i) << 8;
  if (tables_built) return;
  for (int x = 0; x < 256; x++) {
    const double m = std::floor(65536.0 / std::pow(2.0, (x + 1) / 256.0));
    int n = static_cast<int>(m) >> 4;
    n = (n & 1) ? (n >> 1) + 1 : n >> 1;
    n <<= 2;
    for (int i = 0; i <= 12; i++) {
      tl_tab[2 * x + 512 * i] = static_cast<int16_t>(n >> i);
      tl_tab[2 * x + 1 + 512 * i] = static_cast<int16_t>(-(n >> i));
    }
  }
  for (int i = 0; i < 1024; i++) {
    const double m = std::sin((2 * i + 1) * std::numbers::pi / 1024);
    const double o = 8 * std::log(1.0 / std::fabs(m)) / std::log(2.0) * 32;
    int n = static_cast<int>(2 * o);
    n = (n & 1) ? (n >> 1) + 1 : n >> 1;
    sin_tab[i] = static_cast<uint16_t>(n * 2 + (m < 0 ? 1 : 0));
  }
  tables_built = true;
}

void opn_init_tables(Ym2610Chip& chip) {
  Opn& opn = chip.opn;
  const double f = opn.st.freqbase;
  for (int d = 0; d < 4; d++)
    for (int i = 0; i < 32; i++) {
      const int32_t v = static_cast<int32_t>(detune_bytes[d][i] * 1024 * f * 65536 / (1 << 20));
      opn.dt_tab[d][i] = v;
      opn.dt_tab[d + 4][i] = -v;
    }
  for (int i = 0; i < 34; i++) opn.eg_tab[i] = 0;
  for (int i = 2; i < 64; i++) {
    const double mult = i < 60 ? 1 + 0.25 * (i & 3) : 1;
    opn.eg_tab[32 + i] = static_cast<int32_t>(f * mult * static_cast<double>(1 << (i >> 2)) / 12288 * 65536);
  }
  for (int i = 96; i < 128; i++) opn.eg_tab[i] = opn.eg_tab[95];
  for (int i = 0; i < 2048; i++) opn.fn_table[i] = static_cast<uint32_t>(i * 64 * f * 64);
  for (int i = 0; i < 8; i++) opn.lfo_freq[i] = static_cast<int32_t>(lfo_constants[i] * f);
}

void opn_reset_channels(Ym2610Chip& chip) {
  for (FmChannel& ch : chip.ch) {
    ch.fc = 0;
    for (FmSlot& s : ch.slot) {
      s.ssg = 0;
      s.state = EG_OFF;
      s.volume = kMaxAttenuation;
    }
  }
}

void opn_write_lfo(Ym2610Chip& chip, int value) {
  Opn& opn = chip.opn;
  if (!(opn.type & OPN_TYPE_LFOPAN)) return;
  opn.lfo_inc = (value & 8) ? opn.lfo_freq[value & 7] : 0;
  ym2610_forget_cached_chip();
}

void opn_write_key(Ym2610Chip& chip, int value) {
  int c = value & 3;
  if (c == 3) return;
  if ((value & 4) && (chip.opn.type & OPN_TYPE_6CH)) c += 3;
  FmChannel& ch = chip.ch[c];
  static const int op_slot[4] = {kOp1, kOp2, kOp3, kOp4};
  for (int k = 0; k < 4; k++) {
    if (value & (0x10 << k))
      key_on(ch.slot[op_slot[k]]);
    else
      key_off(ch.slot[op_slot[k]]);
  }
}

void opn_csm_key(Ym2610Chip& chip) {
  FmChannel& ch = chip.ch[2];
  for (FmSlot& s : ch.slot) {
    s.tll = static_cast<uint32_t>(s.tl);
    key_on(s);
  }
}

void opn_write_reg(Ym2610Chip& chip, int reg, int value) {
  Opn& opn = chip.opn;
  const int v = value & 0xff;
  int c = reg & 3;
  if (c == 3) return;
  const bool port_b = (reg & 0x100) != 0;
  if (port_b) c += 3;
  FmChannel& ch = chip.ch[c];
  FmSlot& s = ch.slot[(reg >> 2) & 3];
  switch (reg & 0xf0) {
    case 0x30:
      s.detune_row = (v >> 4) & 7;
      s.mul = (v & 0x0f) ? (v & 0x0f) * 2 : 1;
      ch.slot[kOp1].incr = -1;
      break;
    case 0x40:
      s.tl = (v & 0x7f) << 3;
      if (!(c == 2 && !port_b && (opn.st.mode & 0x80))) s.tll = static_cast<uint32_t>(s.tl);
      break;
    case 0x50:
      s.ksr_shift = static_cast<uint8_t>(3 - (v >> 6));
      s.ar_index = static_cast<uint8_t>(rate_position(v & 0x1f));
      s.eg_ar = attack_increment(opn, s.ar_index, s.ksr);
      ch.slot[kOp1].incr = -1;
      break;
    case 0x60:
      s.d1r = rate_position(v & 0x1f);
      s.eg_d1r = opn.eg_tab[s.d1r + s.ksr];
      if (opn.type & OPN_TYPE_LFOPAN) {
        s.amon = (v & 0x80) ? ~0 : 0;
        s.ams = s.amon ? ch.ams : 0;
      }
      break;
    case 0x70:
      s.d2r = rate_position(v & 0x1f);
      s.eg_d2r = opn.eg_tab[s.d2r + s.ksr];
      break;
    case 0x80:
      s.sl = sustain_level(v >> 4);
      s.rr = 34 + ((v & 0x0f) << 2);
      s.eg_rr = opn.eg_tab[s.rr + s.ksr];
      break;
    case 0x90:
      if (v & 0x08)
        log_printf("OPN %d,%d,%d :SSG-TYPE envelope selected (not supported )\n", opn.st.index, c, (reg >> 2) & 3);
      s.ssg = static_cast<uint8_t>(v & 0x0f);
      break;
    case 0xa0:
      switch ((reg >> 2) & 3) {
        case 0:
          set_frequency(opn, opn.st.fn_h, v, ch.fc, ch.kcode);
          ch.slot[kOp1].incr = -1;
          break;
        case 1: opn.st.fn_h = static_cast<uint8_t>(v & 0x3f); break;
        case 2:
          if (port_b) break;
          set_frequency(opn, opn.sl3.fn_h, v, opn.sl3.fc[reg & 3], opn.sl3.kcode[reg & 3]);
          chip.ch[2].slot[kOp1].incr = -1;
          break;
        case 3:
          if (!port_b) opn.sl3.fn_h = static_cast<uint8_t>(v & 0x3f);
          break;
      }
      break;
    case 0xb0:
      switch ((reg >> 2) & 3) {
        case 0: {
          ch.algo = static_cast<uint8_t>(v & 7);
          const int fb = (v >> 3) & 7;
          ch.fb = static_cast<uint8_t>(fb ? fb + 6 : 0);
          std::memcpy(ch.connect, connections[ch.algo], 4);
          break;
        }
        case 1:
          if (!(opn.type & OPN_TYPE_LFOPAN)) break;
          ch.pms = pms_table[v & 7];
          ch.ams = ams_table[(v >> 4) & 3];
          for (FmSlot& o : ch.slot) o.ams = ch.ams & o.amon;
          opn.pan[2 * c] = (v & 0x80) ? ~0u : 0u;
          opn.pan[2 * c + 1] = (v & 0x40) ? ~0u : 0u;
          break;
        default: break;
      }
      break;
    default: break;
  }
}

void opn_bound_loaded(Ym2610Chip& chip) {
  Opn& opn = chip.opn;
  // The largest frequency step: F-number 2047 in block 7.
  const uint32_t top_fc = opn.fn_table[2047];
  opn.st.fn_h &= 0x3f;
  opn.sl3.fn_h &= 0x3f;
  for (int i = 0; i < 3; i++) {
    opn.sl3.kcode[i] &= 0x1f;
    if (opn.sl3.fc[i] > top_fc) opn.sl3.fc[i] = top_fc;
  }
  for (FmChannel& ch : chip.ch) {
    ch.kcode &= 0x1f;
    if (ch.fc > top_fc) ch.fc = top_fc;
    for (int32_t& out : ch.op1_out) out = out < -kMaxOutput ? -kMaxOutput : out > kMaxOutput ? kMaxOutput : out;
    for (FmSlot& s : ch.slot) {
      if (s.state > EG_ATT) s.state = EG_OFF;
      s.volume = s.volume < 0 ? 0 : s.volume > kMaxAttenuation ? kMaxAttenuation : s.volume;
      s.tll &= 0x7f << 3;
      s.key = s.key ? 1 : 0;
    }
  }
}

// Every render loads its chip's values afresh (the LFO counter lives in the
// chip between renders), so there is no cached chip to forget.
void ym2610_forget_cached_chip() {}

void ym2610_render(int chip, int16_t** buffers, int length) { render<4>(chip, buffers, length); }
void ym2610b_render(int chip, int16_t** buffers, int length) { render<6>(chip, buffers, length); }
