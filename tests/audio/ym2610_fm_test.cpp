// The YM2610's FM engine: samples of whole channels (every algorithm, with
// feedback, detune, multiples and the LFO) against a model of one channel
// built here from the chip's rules; pitch by zero crossings; the attack,
// decay and sustain positions; channel 3's special mode; pan; the logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "audio/ym2610.h"
#include "support/log_capture.h"
#include "ym2610_rig.h"

namespace {

using zolt_test::LogCapture;
using zolt_test::ref_freqbase;

// --- The model ---------------------------------------------------------------

struct RefTables {
  int tl[6656];
  int sine[1024];
  int wave[512];
  RefTables() {
    for (int x = 0; x < 256; x++) {
      int n = static_cast<int>(std::floor(65536.0 / std::pow(2.0, (x + 1) / 256.0))) >> 4;
      n = (n % 2 == 1) ? n / 2 + 1 : n / 2;
      n *= 4;
      for (int i = 0; i <= 12; i++) {
        tl[2 * x + 512 * i] = n >> i;
        tl[2 * x + 1 + 512 * i] = -(n >> i);
      }
    }
    for (int i = 0; i < 1024; i++) {
      const double m = std::sin((2 * i + 1) * std::numbers::pi / 1024);
      const double o = 8 * std::log(1.0 / std::fabs(m)) / std::log(2.0) * 32;
      int n = static_cast<int>(2 * o);
      n = (n % 2 == 1) ? n / 2 + 1 : n / 2;
      sine[i] = 2 * n + (m < 0 ? 1 : 0);
    }
    for (int i = 0; i < 512; i++) wave[i] = (i <= 255 ? i : 512 - i) * 256;
  }
};
const RefTables& ref() {
  static const RefTables t;
  return t;
}

const int detune_bytes[4][32] = {
    {0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

int ref_keycode(int fn, int block) {
  static const int bits[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
  return block * 4 + bits[fn >> 7];
}

uint32_t ref_fstep(int fn, int block) {
  return static_cast<uint32_t>(fn * 64 * ref_freqbase() * 64) >> (7 - block);
}

// Phase step of an operator with this detune row and MUL.
int ref_incr(int fn, int block, int dt, int mul) {
  const int kc = ref_keycode(fn, block);
  int d = static_cast<int>(detune_bytes[dt & 3][kc] * 1024 * ref_freqbase() * 65536 / (1 << 20));
  if (dt & 4) d = -d;
  const uint32_t f = ref_fstep(fn, block) + static_cast<uint32_t>(d);
  return static_cast<int>((f * static_cast<uint32_t>(mul ? 2 * mul : 1)) >> 1);
}

int ref_op(uint32_t phase, int e, int32_t m) {
  const uint32_t i = (phase & 0xffff0000u) + static_cast<uint32_t>(m);
  const int k = ref().sine[(i >> 16) & 1023] + 8 * e;
  return k >= 6656 ? 0 : ref().tl[k];
}

// A channel whose operators sit at attenuation 0 from the first sample (AR
// 31, no decay): the channel's registers and what the model makes of them.
struct Voice {
  const char* name;
  int algo, fb;
  int tl[4], mul[4], dt[4];  // operators 1-4
  int fn, block;
  int lfo;        // LFO frequency field 0-7, or -1 off
  int pms, ams;   // register 0xb4 fields
  int am_ops;     // bit k: operator k + 1 has AM on
};

void PrintTo(const Voice& v, std::ostream* os) { *os << v.name; }

std::vector<int16_t> model(const Voice& v, int length) {
  // Targets: 0 none, 1 c1, 2 mem, 3 c2, 4 out.
  static const int targets[8][4] = {{1, 2, 3, 4}, {2, 2, 3, 4}, {3, 2, 3, 4}, {1, 3, 3, 4},
                                    {1, 4, 3, 4}, {0, 4, 4, 4}, {1, 4, 4, 4}, {4, 4, 4, 4}};
  static const int pms_values[8] = {0, 4, 8, 12, 17, 25, 51, 102};
  static const int ams_values[4] = {0, 15, 63, 127};
  static const double lfo_constants[8] = {307691.45708544,  429840.32698367996, 465402.65619456,
                                          492460.95015936,  531888.74993664,    744489.6310886401,
                                          3718582.6848768,  5581739.497881601};
  uint32_t cnt[4] = {0, 0, 0, 0};
  int incr[4], depth[4];
  for (int k = 0; k < 4; k++) {
    incr[k] = ref_incr(v.fn, v.block, v.dt[k], v.mul[k]);
    depth[k] = (v.am_ops >> k & 1) ? ams_values[v.ams] : 0;
  }
  const int shift = v.fb ? v.fb + 6 : 0;
  const uint32_t lfo_step = v.lfo >= 0 ? static_cast<uint32_t>(lfo_constants[v.lfo] * ref_freqbase()) : 0;
  uint32_t lfo = 0;
  int am = 0, pm = 0;
  int32_t fb0 = 0, fb1 = 0;
  std::vector<int16_t> out;
  for (int n = 0; n < length; n++) {
    if (lfo_step) {
      lfo += lfo_step;
      am = ref().wave[lfo >> 23];
      pm = am - 32768;
    }
    int e[4];
    for (int k = 0; k < 4; k++) e[k] = v.tl[k] * 8 + (depth[k] ? depth[k] * am / 65536 : 0);
    int32_t cell[5] = {0, 0, 0, 0, 0};
    const int32_t s = fb0 + fb1;
    fb0 = fb1;
    if (targets[v.algo][0] == 0)
      cell[1] = cell[2] = cell[3] = fb1;
    else
      cell[targets[v.algo][0]] += fb1;
    fb1 = e[0] < 832 ? ref_op(cnt[0], e[0], s * (1 << shift)) : 0;
    if (e[1] < 832) cell[targets[v.algo][1]] += ref_op(cnt[1], e[1], cell[1] * 32768);
    if (e[2] < 832) cell[targets[v.algo][2]] += ref_op(cnt[2], e[2], cell[2] * 32768);
    if (e[3] < 832) cell[targets[v.algo][3]] += ref_op(cnt[3], e[3], cell[3] * 32768);
    const int p = pm * pms_values[v.pms] / 65536;
    for (int k = 0; k < 4; k++)
      cnt[k] += static_cast<uint32_t>(incr[k] + (p ? static_cast<int>(static_cast<int64_t>(p) * incr[k] / 1024) : 0));
    const int o = cell[4] >> 1;
    out.push_back(static_cast<int16_t>(o > 32767 ? 32767 : o < -32768 ? -32768 : o));
  }
  return out;
}

// --- The chip ----------------------------------------------------------------

class Ym2610Fm : public zolt_test::Ym2610Rig {
 protected:
  // Register offsets of operators 1-4 inside a register block.
  static constexpr int kOpOffset[4] = {0, 8, 4, 12};

  // Channel ch (0-5 as the key register numbers them: 0-2 port A, 4-6 port B).
  static void channel_reg(int ch, int r, int v) {
    if (ch >= 4)
      reg_b(r + ch - 4, v);
    else
      reg(r + ch, v);
  }
  static void play(const Voice& v, int ch = 1) {
    if (v.lfo >= 0) reg(0x22, 0x08 | v.lfo);
    for (int k = 0; k < 4; k++) {
      const int o = kOpOffset[k];
      channel_reg(ch, 0x30 + o, (v.dt[k] << 4) | v.mul[k]);
      channel_reg(ch, 0x40 + o, v.tl[k]);
      channel_reg(ch, 0x50 + o, 0x1f);
      channel_reg(ch, 0x60 + o, (v.am_ops >> k & 1) ? 0x80 : 0);
      channel_reg(ch, 0x70 + o, 0);
      channel_reg(ch, 0x80 + o, 0x0f);
    }
    channel_reg(ch, 0xb0, (v.fb << 3) | v.algo);
    channel_reg(ch, 0xb4, 0xc0 | (v.ams << 4) | v.pms);
    channel_reg(ch, 0xa4, (v.block << 3) | (v.fn >> 8));
    channel_reg(ch, 0xa0, v.fn & 0xff);
    reg(0x28, 0xf0 | ch);
  }
  static Voice carrier(int fn, int block, int mul = 1) {
    return {"carrier", 7, 0, {127, 127, 127, 0}, {1, 1, 1, mul}, {0, 0, 0, 0}, fn, block, -1, 0, 0, 0};
  }
};

class Ym2610FmVoices : public Ym2610Fm, public ::testing::WithParamInterface<Voice> {};

TEST_P(Ym2610FmVoices, SamplesMatchTheModel) {
  start_chip();
  const Voice& v = GetParam();
  play(v);
  const Stereo got = render(3000);
  const std::vector<int16_t> want = model(v, 3000);
  int peak = 0;
  for (size_t i = 0; i < want.size(); i++) {
    ASSERT_EQ(got.left[i], want[i]) << "sample " << i;
    ASSERT_EQ(got.right[i], want[i]) << "sample " << i;
    peak = std::max(peak, std::abs(static_cast<int>(want[i])));
  }
  EXPECT_GT(peak, 500);  // the voice is heard
}

const Voice voices[] = {
    {"Algorithm0Chain", 0, 3, {20, 30, 25, 0}, {1, 2, 3, 1}, {0, 1, 5, 0}, 0x26a, 4, -1, 0, 0, 0},
    {"Algorithm1", 1, 5, {28, 20, 35, 4}, {2, 1, 1, 1}, {3, 0, 0, 7}, 0x200, 3, -1, 0, 0, 0},
    {"Algorithm2", 2, 7, {30, 22, 18, 2}, {1, 4, 2, 1}, {0, 2, 6, 0}, 0x3ff, 5, -1, 0, 0, 0},
    {"Algorithm3", 3, 1, {15, 40, 24, 0}, {3, 1, 5, 2}, {1, 1, 1, 1}, 0x155, 2, -1, 0, 0, 0},
    {"Algorithm4TwoPairs", 4, 4, {25, 8, 30, 8}, {1, 1, 2, 2}, {0, 0, 0, 0}, 0x2a0, 4, -1, 0, 0, 0},
    {"Algorithm5OneToThree", 5, 6, {12, 10, 10, 10}, {1, 1, 2, 3}, {2, 0, 4, 0}, 0x180, 4, -1, 0, 0, 0},
    {"Algorithm6", 6, 2, {26, 12, 12, 12}, {5, 1, 1, 1}, {0, 0, 0, 3}, 0x3a0, 6, -1, 0, 0, 0},
    {"Algorithm7FourCarriers", 7, 0, {10, 10, 10, 10}, {1, 2, 3, 4}, {0, 1, 2, 3}, 0x100, 4, -1, 0, 0, 0},
    {"FeedbackShiftZeroStillAddsTheSum", 7, 0, {0, 127, 127, 127}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0x26a, 4, -1, 0, 0, 0},
    {"FullFeedback", 7, 7, {0, 127, 127, 127}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0x26a, 4, -1, 0, 0, 0},
    {"LfoVibratoAndTremolo", 2, 5, {30, 22, 18, 2}, {1, 4, 2, 1}, {0, 2, 6, 0}, 0x3ff, 5, 7, 7, 3, 0x0a},
    {"SlowLfoPmOnly", 0, 3, {20, 30, 25, 0}, {1, 2, 3, 1}, {0, 0, 0, 0}, 0x26a, 4, 0, 7, 0, 0},
    {"LfoAmOnly", 7, 0, {127, 127, 127, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0x26a, 4, 6, 0, 3, 0x08},
};
INSTANTIATE_TEST_SUITE_P(Fm, Ym2610FmVoices, ::testing::ValuesIn(voices),
                         [](const ::testing::TestParamInfo<Voice>& info) { return std::string(info.param.name); });

TEST_F(Ym2610Fm, TheFourChannelsSumAndClip) {
  start_chip();
  const Voice v = {"loud", 7, 0, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0x26a, 4, -1, 0, 0, 0};
  for (int ch : {1, 2, 5, 6}) play(v, ch);
  const Stereo s = render(1000);
  const std::vector<int16_t> one = model(v, 1000);
  int top = 0, bottom = 0;
  for (size_t i = 0; i < one.size(); i++) {
    const int16_t want = static_cast<int16_t>(std::clamp(4 * one[i], -32768, 32767));
    ASSERT_EQ(s.left[i], want) << "sample " << i;
    ASSERT_EQ(s.right[i], want) << "sample " << i;
    top += want == 32767;
    bottom += want == -32768;
  }
  EXPECT_GT(top, 10);
  EXPECT_GT(bottom, 10);
}

TEST_F(Ym2610Fm, OneSecondCarriesTheFrequencyOfItsFNumberAndBlock) {
  start_chip();
  struct Case {
    int fn, block, mul;
  } cases[] = {{0x26a, 4, 1}, {0x3ff, 2, 1}, {0x155, 5, 3}, {0x200, 6, 2}};
  for (const Case& c : cases) {
    reg(0x28, 0x01);  // key off: the next key-on restarts the phase
    play(carrier(c.fn, c.block, c.mul));
    const Stereo s = render(44100);
    int crossings = 0;
    for (size_t i = 1; i < s.left.size(); i++) crossings += (s.left[i - 1] < 0) != (s.left[i] < 0);
    // The phase wraps at 2^26: a step of incr gives incr x 44,100 / 2^26 Hz.
    const double hz = ref_incr(c.fn, c.block, 0, c.mul) * 44100.0 / (1 << 26);
    EXPECT_NEAR(crossings / 2.0, hz, 1.0) << "F-number " << c.fn << " block " << c.block;
  }
}

// F-number 0 under a negative detune wraps the frequency to a step near
// 2^31; the LFO's phase modulation adds up to 51/1024 of it more. The phase
// counter takes each sum modulo 2^32 (a state file can hold such a channel
// as well as a program can set one up).
TEST_F(Ym2610Fm, AWrappedStepUnderTheLfoAdvancesThePhaseModulo2To32) {
  start_chip();
  reg(0x22, 0x0f);  // LFO on, fastest
  reg(0x31, 0x7f);  // operator 1 of channel 1: detune 7 (negative), MUL 15
  reg(0xa5, 0x38);  // block 7, F-number 0
  reg(0xa1, 0x00);
  reg(0xb5, 0xc7);  // both sides, PMS 7
  reg(0x28, 0xf1);
  render(1);
  const Ym2610Chip& c = chip();
  const FmSlot& op1 = c.ch[1].slot[0];
  ASSERT_GT(op1.incr, 0x7f000000);
  uint32_t want = op1.cnt, lfo = c.opn.lfo_cnt;
  const int incr = op1.incr, pms = c.ch[1].pms;
  for (int n = 0; n < 4000; n++) {
    lfo += static_cast<uint32_t>(c.opn.lfo_inc);
    const int p = (ym2610_lfo_wave[lfo >> 23] - 32768) * pms / 65536;
    want += static_cast<uint32_t>(static_cast<int64_t>(incr) + (p ? static_cast<int64_t>(p) * incr / 1024 : 0));
  }
  render(4000);
  EXPECT_EQ(op1.cnt, want);
}

TEST_F(Ym2610Fm, AttackIsInstantOnlyAbovePosition93) {
  start_chip();
  struct Case {
    int ar, ks, fn, block;
    bool instant;
  } cases[] = {
      {31, 3, 0x26a, 7, true},   // 94 + key code 28
      {31, 0, 0x100, 0, true},   // 94 + 0
      {30, 3, 0x100, 0, false},  // 92 + key code 0
      {30, 3, 0x3ff, 0, false},  // 92 + key code 1: 93 is not above
      {30, 3, 0x400, 0, true},   // 92 + key code 2
      {30, 0, 0x100, 3, false},  // 92 + (key code 12 >> 3)
      {29, 3, 0x7ff, 7, true},   // 90 + key code 31
  };
  for (const Case& c : cases) {
    reg(0x28, 0x01);
    reg(0x81 + 12, 0x0f);
    reg(0x51 + 12, (c.ks << 6) | c.ar);
    reg(0xa5, (c.block << 3) | (c.fn >> 8));
    reg(0xa1, c.fn & 0xff);
    FmSlot& op4 = chip().ch[1].slot[3];
    op4.volume = 0x3ffffff;
    reg(0x28, 0x81);
    render(1);
    if (c.instant) {
      EXPECT_EQ(op4.volume, 0) << "AR " << c.ar << " KS " << c.ks;
      EXPECT_EQ(op4.state, 3) << "decay next";
    } else {
      EXPECT_GT(op4.volume, 0) << "AR " << c.ar << " KS " << c.ks;
      EXPECT_EQ(op4.state, 4) << "still attacking";
    }
  }
}

TEST_F(Ym2610Fm, DecayStopsAtTheSustainLevel) {
  start_chip();
  for (int sl : {0, 1, 7, 14, 15}) {
    reg(0x28, 0x01);
    reg(0x51 + 12, 0x1f);
    reg(0x61 + 12, 0x1f);          // fastest decay
    reg(0x71 + 12, 0x00);          // no sustain rate
    reg(0x81 + 12, (sl << 4) | 0x0f);
    reg(0x28, 0x81);
    render(4000);
    const FmSlot& op4 = chip().ch[1].slot[3];
    EXPECT_EQ(op4.state, 2) << "SL " << sl;
    EXPECT_EQ(op4.volume, sl == 15 ? 0x3e00000 : sl * 0x200000) << "SL " << sl;
  }
}

TEST_F(Ym2610Fm, ReleaseEndsAtTheMaximumAndOff) {
  start_chip();
  play(carrier(0x26a, 4));
  render(10);
  reg(0x28, 0x01);
  EXPECT_EQ(chip().ch[1].slot[3].state, 1);
  render(20000);
  EXPECT_EQ(chip().ch[1].slot[3].state, 0);
  EXPECT_EQ(chip().ch[1].slot[3].volume, 0x3ffffff);
  const Stereo s = render(100);
  for (int16_t v : s.left) ASSERT_EQ(v, 0);
}

TEST_F(Ym2610Fm, ChannelThreeModeTakesEffectAtItsNextRefresh) {
  start_chip();
  // Channel 3's own frequency and the three special ones.
  reg(0xa6, (4 << 3) | 2);
  reg(0xa2, 0x6a);
  const int special[3][2] = {{0x100, 3}, {0x200, 5}, {0x300, 6}};
  for (int k = 0; k < 3; k++) {
    reg(0xac + k, (special[k][1] << 3) | (special[k][0] >> 8));
    reg(0xa8 + k, special[k][0] & 0xff);
  }
  reg(0x28, 0xf2);
  render(1);
  const int own = ref_incr(0x26a, 4, 0, 0);  // MUL 0 since the reset
  FmChannel& ch3 = chip().ch[2];
  for (const FmSlot& s : ch3.slot) EXPECT_EQ(s.incr, own);
  reg(0x27, 0x40);  // three-slot mode: nothing changes until the channel is refreshed
  render(1);
  for (const FmSlot& s : ch3.slot) EXPECT_EQ(s.incr, own);
  reg(0x32, 0x01);  // DT/MUL of operator 1 marks the channel
  render(1);
  // Operators 1, 2, 3 (array places 0, 2, 1) take special frequencies 1, 2, 0.
  EXPECT_EQ(ch3.slot[0].incr, ref_incr(special[1][0], special[1][1], 0, 1));
  EXPECT_EQ(ch3.slot[2].incr, ref_incr(special[2][0], special[2][1], 0, 0));
  EXPECT_EQ(ch3.slot[1].incr, ref_incr(special[0][0], special[0][1], 0, 0));
  EXPECT_EQ(ch3.slot[3].incr, own);
  reg(0x27, 0x00);
  render(1);
  EXPECT_EQ(ch3.slot[0].incr, ref_incr(special[1][0], special[1][1], 0, 1));
  reg(0xa2, 0x6a);
  render(1);
  EXPECT_EQ(ch3.slot[0].incr, ref_incr(0x26a, 4, 0, 1));
  for (int k = 1; k < 4; k++) EXPECT_EQ(ch3.slot[k].incr, own);
}

TEST_F(Ym2610Fm, PanBitsRouteAChannelToOneSide) {
  start_chip();
  const Voice v = carrier(0x26a, 4);
  struct Case {
    int pan;
    bool left, right;
  } cases[] = {{0x80, true, false}, {0x40, false, true}, {0x00, false, false}, {0xc0, true, true}};
  for (const Case& c : cases) {
    play(v, 5);  // port B's second channel
    reg_b(0xb5, c.pan);
    const Stereo s = render(500);
    bool any_left = false, any_right = false;
    for (size_t i = 0; i < s.left.size(); i++) {
      any_left |= s.left[i] != 0;
      any_right |= s.right[i] != 0;
    }
    EXPECT_EQ(any_left, c.left) << "pan " << c.pan;
    EXPECT_EQ(any_right, c.right) << "pan " << c.pan;
  }
}

TEST_F(Ym2610Fm, ChannelsOneAndFourAreSilentButLogTheirKeyOn) {
  start_chip();
  LogCapture log;
  reg(0x91, 0x0a);  // SSG-EG on channel 1's operator 1
  for (int ch : {0, 4}) play(carrier(0x26a, 4), ch);
  const Stereo s = render(200);
  for (size_t i = 0; i < s.left.size(); i++) ASSERT_EQ(s.left[i] | s.right[i], 0);
  render(10);
  reg(0x28, 0x00);  // channel 1 keyed off: only channel 4 goes on logging
  render(10);
  const std::vector<std::string> want = {
      "OPN 0,1,0 :SSG-TYPE envelope selected (not supported )\n",
      "YM2610-0.CH0 is playing,Check whether the type of the chip is YM2610B\n",
      "YM2610-0.CH3 is playing,Check whether the type of the chip is YM2610B\n",
      "YM2610-0.CH0 is playing,Check whether the type of the chip is YM2610B\n",
      "YM2610-0.CH3 is playing,Check whether the type of the chip is YM2610B\n",
      "YM2610-0.CH3 is playing,Check whether the type of the chip is YM2610B\n",
  };
  EXPECT_EQ(log.lines, want);
  EXPECT_EQ(chip().ch[1].slot[0].ssg, 0x0a);
}

TEST_F(Ym2610Fm, CsmKeyLatchesChannelThreesLevelsAndKeysIt) {
  start_chip();
  reg(0x27, 0x80);  // CSM: total-level writes to channel 3 wait for the key
  reg(0x42, 0x20);
  reg(0x41, 0x30);
  EXPECT_EQ(chip().ch[2].slot[0].tll, 0u);
  EXPECT_EQ(chip().ch[1].slot[0].tll, 0x30u << 3);
  opn_csm_key(chip());
  for (const FmSlot& s : chip().ch[2].slot) {
    EXPECT_EQ(s.key, 1);
    EXPECT_EQ(s.state, 4);
  }
  EXPECT_EQ(chip().ch[2].slot[0].tll, 0x20u << 3);
}

}  // namespace

// Rendering in long blocks gives what rendering one sample at a time gives:
// operators quiet in decay, sustain and release, one made loud by a TL
// write without a key-on, the LFO's AM and PM on a held voice, whole
// channels released to silence and one operator keyed again; the samples and every
// operator's phase, envelope state and attenuation at the end agree.
TEST_F(Ym2610Fm, BlocksRenderAsSampleBySample) {
  struct Run {
    std::vector<int16_t> left, right;
    std::vector<uint32_t> ends;
  };
  auto run = [this](int chunk) {
    start_chip();
    reg(0x22, 0x08 | 5);  // LFO
    // Channel 2: algorithm 4; operators 1 and 3 quiet and moving, 2 steady, 4 decaying.
    const int tl[4] = {127, 10, 127, 20}, d1r[4] = {5, 0, 9, 6}, d2r[4] = {3, 0, 2, 4};
    for (int k = 0; k < 4; k++) {
      const int o = kOpOffset[k];
      channel_reg(1, 0x30 + o, 0x01 + k);
      channel_reg(1, 0x40 + o, tl[k]);
      channel_reg(1, 0x50 + o, 0x1f);
      channel_reg(1, 0x60 + o, d1r[k]);
      channel_reg(1, 0x70 + o, d2r[k]);
      channel_reg(1, 0x80 + o, 0x2f);
      // Channel 6: algorithm 7, operator 4 held with AM, the others silent.
      channel_reg(6, 0x30 + o, 0x02);
      channel_reg(6, 0x40 + o, k == 3 ? 0 : 127);
      channel_reg(6, 0x50 + o, 0x1f);
      channel_reg(6, 0x60 + o, k == 3 ? 0x80 : 0x04);
      channel_reg(6, 0x70 + o, k == 0 ? 0x03 : 0);
      channel_reg(6, 0x80 + o, 0x0e);
    }
    channel_reg(1, 0xb0, 0x24);
    channel_reg(1, 0xb4, 0xc0);
    channel_reg(1, 0xa4, 0x22);
    channel_reg(1, 0xa0, 0x6a);
    channel_reg(6, 0xb0, 0x07);
    channel_reg(6, 0xb4, 0x80 | 0x30 | 0x05);
    channel_reg(6, 0xa4, 0x1a);
    channel_reg(6, 0xa0, 0x40);
    reg(0x28, 0xf1);
    reg(0x28, 0xf6);
    // Events at these samples: operator 1 of channel 6 made loud, channel 2
    // released, channel 6 released, operator 4 of channel 2 keyed again.
    const int events[] = {1500, 3000, 9000, 26000, 28000};
    Run r;
    int at = 0;
    auto render_to = [&](int end) {
      while (at < end) {
        const int n = std::min(chunk, end - at);
        const Stereo s = render(n);
        r.left.insert(r.left.end(), s.left.begin(), s.left.end());
        r.right.insert(r.right.end(), s.right.begin(), s.right.end());
        at += n;
      }
    };
    render_to(events[0]);
    reg_b(0x40 + 2, 0);
    render_to(events[1]);
    reg(0x28, 0x01);
    render_to(events[2]);
    reg(0x28, 0x06);
    render_to(events[3]);
    reg(0x28, 0x81);  // operator 4 alone: the others keep their phases
    render_to(events[4]);
    for (const FmChannel& ch : chip().ch) {
      for (const FmSlot& s : ch.slot)
        r.ends.insert(r.ends.end(), {s.cnt, s.state, static_cast<uint32_t>(s.volume)});
      r.ends.insert(r.ends.end(), {static_cast<uint32_t>(ch.op1_out[0]), static_cast<uint32_t>(ch.op1_out[1])});
    }
    TearDown();
    return r;
  };
  const Run one = run(1);
  const Run blocks = run(733);
  ASSERT_EQ(blocks.left.size(), one.left.size());
  for (size_t i = 0; i < one.left.size(); i++) {
    ASSERT_EQ(blocks.left[i], one.left[i]) << "sample " << i;
    ASSERT_EQ(blocks.right[i], one.right[i]) << "sample " << i;
  }
  EXPECT_EQ(blocks.ends, one.ends);
  // Both channels were heard, and all of it ended in silence before the new key-on.
  EXPECT_GT(*std::max_element(one.left.begin(), one.left.begin() + 9000), 1000);
  EXPECT_EQ(*std::max_element(one.left.begin() + 25000, one.left.begin() + 26000), 0);
  EXPECT_GT(*std::max_element(one.left.begin() + 26000, one.left.end()), 300);
}

// The envelope's phase changes land on the sample the rules give, in a
// render of one sample or of several: a decay three steps short of the
// sustain level reaches it (and sustain) on the third step and sustains on
// the fourth; a release two steps short of the maximum (beside an operator
// still heard) sits at the maximum after two and turns off on the third.
TEST_F(Ym2610Fm, EnvelopeStepsReachTheirLimitsOnTheirSample) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "one render" : "renders of one sample");
    start_chip();
    auto steps = [whole](int n) {
      if (whole) {
        render(n);
      } else {
        for (int i = 0; i < n; i++) render(1);
      }
    };
    play(carrier(0x26a, 4));
    reg(0x61 + 12, 0x08);  // decay, sustain and release rates of operator 4
    reg(0x71 + 12, 0x06);
    reg(0x81 + 12, 0x47);
    render(1);
    FmSlot& op4 = chip().ch[1].slot[3];
    ASSERT_EQ(op4.state, 3);
    ASSERT_GT(op4.eg_d1r, 0);
    ASSERT_GT(op4.eg_d2r, 0);
    op4.volume = op4.sl - 3 * op4.eg_d1r;
    steps(2);
    EXPECT_EQ(op4.state, 3);
    EXPECT_EQ(op4.volume, op4.sl - op4.eg_d1r);
    steps(1);
    EXPECT_EQ(op4.state, 2);
    EXPECT_EQ(op4.volume, op4.sl);
    steps(1);
    EXPECT_EQ(op4.volume, op4.sl + op4.eg_d2r);
    reg(0x28, 0x01);
    ASSERT_EQ(op4.state, 1);
    op4.volume = 0x3ffffff - 2 * op4.eg_rr;
    // Operator 1 heard in its release meanwhile: the channel is not quiet.
    FmSlot& op1 = chip().ch[1].slot[0];
    ASSERT_EQ(op1.state, 1);
    op1.tll = 0;
    op1.volume = 0;
    steps(2);
    EXPECT_EQ(op4.state, 1);
    EXPECT_EQ(op4.volume, 0x3ffffff);
    steps(1);
    EXPECT_EQ(op4.state, 0);
    EXPECT_EQ(op4.volume, 0x3ffffff);
    TearDown();
  }
}
