// The AY-3-8910: envelope shapes, tone frequencies, fixed levels, the port
// handlers of register 7, the render-first rule, and the five-chip limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/ay8910.h"
#include "support/log_capture.h"
#include "support/sound_rig.h"

namespace {

using zolt_test::LogCapture;

// The volume table's entries: 32767 / 1.188502227^(31 - i), rounded.
constexpr unsigned kVol[32] = {0,    184,  219,  260,  309,  368,  437,  519,  617,   734,   872,
                               1036, 1232, 1464, 1740, 2067, 2457, 2920, 3471, 4125,  4903,  5827,
                               6925, 8231, 9782, 11626, 13818, 16422, 19518, 23197, 27570, 32767};

std::vector<std::pair<int, int>> port_writes;  // (port 0 A / 1 B, value)
void port_a_w(uint32_t, uint8_t v) { port_writes.push_back({0, v}); }
void port_b_w(uint32_t, uint8_t v) { port_writes.push_back({1, v}); }

class Ay8910Test : public zolt_test::SoundRig {
 protected:
  // One chip; with clock = rate x 8 the update step is 32768, so a period of
  // N is N output samples.
  void start_chip(int clock, int sample_rate = 44100) {
    intf_ = Ay8910Interface{};
    intf_.num = 1;
    intf_.baseclock = clock;
    intf_.mixing_level[0] = 25;
    intf_.port_a_write[0] = port_a_w;
    intf_.port_b_write[0] = port_b_w;
    first_slot = {SOUND_AY8910, &intf_};
    port_writes.clear();
    start(sample_rate, false);
    ay8910_reset_chip(0);
  }
  void TearDown() override {
    SoundRig::TearDown();
    ay8910_release_after();
  }
  // Renders n samples of the three channels straight from the chip.
  void render(int n) {
    for (auto& b : out_) b.assign(static_cast<size_t>(n), 0);
    int16_t* bufs[3] = {out_[0].data(), out_[1].data(), out_[2].data()};
    ay8910_render(0, bufs, n);
  }
  void w(int reg, int value) { ay8910_write_reg(0, reg, value); }

  Ay8910Interface intf_{};
  std::vector<int16_t> out_[3];
};

// The envelope level after s steps of the step counter, for each shape.
int expected_level(int shape, int s) {
  const int up = s % 32, down = 31 - s % 32;
  const bool first = s < 32;
  switch (shape) {
    case 0: return first ? down : 0;
    case 8: return down;
    case 10: return (s / 32) % 2 == 0 ? down : up;
    case 11: return first ? down : 31;
    case 13: return first ? up : 31;
    default: return -1;
  }
}

TEST_F(Ay8910Test, EnvelopeShapesFollowTheStepCounter) {
  start_chip(44100 * 8);
  for (int shape : {0, 1, 2, 3, 8, 10, 11, 13}) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    w(7, 0x3f);       // tones and noise off: each output stays high
    w(8, 0x10);       // channel A follows the envelope
    w(11, 1);         // one step per sample
    w(12, 0);
    w(13, shape);
    const int base = shape < 4 ? 0 : shape;  // shapes 0-3 behave alike
    EXPECT_EQ(ay8910_chips[0].vol_e, kVol[expected_level(base, 0)]);
    render(100);
    for (int s = 0; s < 100; s++) ASSERT_EQ(out_[0][s], static_cast<int16_t>(kVol[expected_level(base, s + 1)])) << s;
  }
}

TEST_F(Ay8910Test, TonePeriodGivesClockOver16NHertz) {
  const int clock = 2000000, rate = 44100;
  start_chip(clock, rate);
  for (int n : {50, 100, 1000, 4095}) {
    SCOPED_TRACE("period " + std::to_string(n));
    w(7, 0x3e);  // tone A only
    w(8, 15);
    w(0, n & 0xff);
    w(1, n >> 8);
    // Two seconds: count the rises through half the level.
    int rises = 0;
    bool high = false;
    for (int block = 0; block < 2 * rate / 4410; block++) {
      render(4410);
      for (int16_t v : out_[0]) {
        const bool now = v >= 32767 / 2;
        if (now && !high) rises++;
        high = now;
      }
    }
    const double expected = 2.0 * clock / (16.0 * n);
    EXPECT_NEAR(rises, expected, 1.0);
  }
}

TEST_F(Ay8910Test, PeriodZeroActsAsPeriodOne) {
  start_chip(44100 * 8);
  struct Reg {
    int fine, coarse;
  } regs[] = {{0, 1}, {2, 3}, {4, 5}};
  for (const Reg& r : regs) {
    w(r.fine, 0);
    w(r.coarse, 0);
  }
  w(6, 0);
  const Ay8910& psg = ay8910_chips[0];
  EXPECT_EQ(psg.period_a, psg.update_step);
  EXPECT_EQ(psg.period_b, psg.update_step);
  EXPECT_EQ(psg.period_c, psg.update_step);
  EXPECT_EQ(psg.period_n, psg.update_step);
  w(7, 0x3e);
  w(8, 15);
  render(16);
  // A period of one sample: high for a whole sample, low for the next.
  for (int s = 0; s < 16; s++) EXPECT_TRUE(out_[0][s] == 0 || out_[0][s] == 32767) << s;
  EXPECT_NE(out_[0][0], out_[0][1]);
}

TEST_F(Ay8910Test, EverythingOffGivesTheTableValueOfAFixedLevel) {
  start_chip(2000000);
  struct Case {
    int level;
    int16_t value;
  } cases[] = {{0, 0}, {1, 260}, {8, 2920}, {15, 32767}};
  w(7, 0x3f);
  for (const Case& c : cases) {
    w(8, c.level);
    w(9, c.level);
    w(10, c.level);
    render(300);
    for (int ch = 0; ch < 3; ch++)
      for (int16_t v : out_[ch]) ASSERT_EQ(v, c.value) << "level " << c.level << " channel " << ch;
  }
}

// Three channels at volume 0 give silence, and their noise generator and
// envelope run on exactly as when a channel is heard: the same counters,
// shift register, outputs and envelope state after each render, for an
// envelope that repeats and one that comes to hold within a render.
TEST_F(Ay8910Test, SilentChannelsKeepTheNoiseAndEnvelopeRunning) {
  auto motion_after = [this](int shape, int volume) {
    start_chip(44100 * 8);
    w(7, 0x37);  // tones off, noise on A
    w(6, 3);
    w(11, 2);
    w(12, 0);
    w(13, shape);
    w(8, volume);
    std::vector<Ay8910Motion> m;
    for (int n : {1, 37, 500, 3}) {
      render(n);
      m.push_back(ay8910_motion(0));
      if (volume == 0) {
        for (int ch = 0; ch < 3; ch++)
          for (int16_t v : out_[ch]) EXPECT_EQ(v, 0);
      }
    }
    TearDown();
    return m;
  };
  for (int shape : {0x0a, 0x09}) {
    const std::vector<Ay8910Motion> silent = motion_after(shape, 0), heard = motion_after(shape, 1);
    for (size_t i = 0; i < silent.size(); i++) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " render " << i);
      const Ay8910Motion &a = silent[i], &b = heard[i];
      for (int k = 0; k < 5; k++) EXPECT_EQ(a.count[k], b.count[k]) << "counter " << k;
      for (int k = 0; k < 4; k++) EXPECT_EQ(a.output[k], b.output[k]) << "output " << k;
      for (int k = 0; k < 4; k++) EXPECT_EQ(a.env[k], b.env[k]) << "envelope " << k;
      EXPECT_EQ(a.count_env, b.count_env);
      EXPECT_EQ(a.rng, b.rng);
    }
    EXPECT_EQ(heard.back().env[3], shape == 0x09 ? 1 : 0);  // holding
  }
}

TEST_F(Ay8910Test, EnableRegisterCallsThePortHandlers) {
  start_chip(2000000);
  // The reset's first write of register 7: both ports inputs, both get 0xff.
  EXPECT_EQ(port_writes, (std::vector<std::pair<int, int>>{{0, 0xff}, {1, 0xff}}));
  port_writes.clear();
  w(14, 0x5a);  // while port A is an input: logged, not handed over
  w(7, 0x40);   // port A becomes an output and gets register 14
  w(7, 0x40);   // no change: no calls
  w(14, 0x33);
  EXPECT_EQ(port_writes, (std::vector<std::pair<int, int>>{{0, 0x5a}, {0, 0x33}}));
  LogCapture log;
  w(15, 0x11);  // port B is an input
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "warning: write to 8910 #0 Port B set as input - ignored\n");
}

TEST_F(Ay8910Test, OnlyChangingWritesAndEveryShapeWriteRenderFirst) {
  start_chip(2000000);
  ay8910_port_w(0, 0, 7);
  ay8910_port_w(0, 1, 0x37);  // noise on A, so the noise register moves with every render
  ay8910_port_w(0, 0, 8);
  ay8910_port_w(0, 1, 0x0f);
  ay8910_port_w(0, 0, 13);
  ay8910_port_w(0, 1, 0x0e);
  struct Step {
    double at;
    int reg, value;
    bool renders;
  } steps[] = {{0.002, 8, 0x0f, false}, {0.004, 8, 0x0e, true}, {0.006, 13, 0x0e, true}, {0.008, 13, 0x0e, true},
               {0.010, 3, 0x00, false}};
  std::vector<bool> rendered;
  for (const Step& s : steps) {
    at(s.at, [&rendered, s] {
      const int before = ay8910_chips[0].rng;
      ay8910_chips[0].count_env = 5;  // the shape write puts it back to 31
      ay8910_port_w(0, 0, s.reg);
      ay8910_port_w(0, 1, s.value);
      rendered.push_back(ay8910_chips[0].rng != before);
      if (s.reg == 13) {
        EXPECT_EQ(ay8910_chips[0].count_env, 31);
      }
    });
  }
  frame();
  ASSERT_EQ(rendered.size(), std::size(steps));
  for (size_t i = 0; i < rendered.size(); i++) EXPECT_EQ(rendered[i], steps[i].renders) << "step " << i;
}

TEST_F(Ay8910Test, StartsBeyondTheFifthChipAreRefused) {
  // Five chips take 15 of the 16 mixer channels; a sixth would need three
  // more and must be refused before it asks.
  static Ay8910Interface five{}, one{};
  five.num = 5;
  five.baseclock = one.baseclock = 1000000;
  one.num = 1;
  first_slot = {SOUND_AY8910, &five};
  start(44100, false);
  EXPECT_EQ(ay8910_chips_in_use(), 5);
  const SoundSlot sixth{SOUND_AY8910, &one};
  EXPECT_EQ(ay8910_start(&sixth), 1);
  EXPECT_EQ(ay8910_start_after(&sixth), 1);
  EXPECT_EQ(ay8910_chips_in_use(), 5);
}

}  // namespace
