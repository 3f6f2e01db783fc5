// Streams: what a chip's render callback is asked for, at register writes
// and at the end of the frame, and what reaches the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/sound_rig.h"

using namespace zolt_test;

namespace {

// A mono stream whose samples count up from 1 across calls; every call is
// recorded with its length.
struct Counter {
  static inline std::vector<int> calls;
  static inline int next = 1;
  static void render(int, int16_t* buffer, int length) {
    calls.push_back(length);
    for (int i = 0; i < length; i++) buffer[i] = static_cast<int16_t>(next++);
  }
  static void reset() {
    calls.clear();
    next = 1;
  }
};

// A two-channel stream: channel 0 gets +1000, channel 1 gets -1000.
struct Pair {
  static inline std::vector<int> calls;
  static void render(int param, int16_t** buffers, int length) {
    calls.push_back(length * 100 + param);
    for (int i = 0; i < length; i++) {
      buffers[0][i] = 1000;
      buffers[1][i] = -1000;
    }
  }
};

class Streams : public SoundRig {
 protected:
  void SetUp() override {
    Counter::reset();
    Pair::calls.clear();
  }
  int open_counter(int rate, int level = MIXER(100, MIXER_PAN_CENTER)) {
    return stream_open("counter", level, rate, 0, Counter::render);
  }
};

TEST_F(Streams, WithSoundOffNothingRendersOrMixes) {
  start(0, false);
  open_counter(44100);
  at(0.005, [] { stream_render_to_now(0, 0); });
  frame();
  EXPECT_TRUE(Counter::calls.empty());
  EXPECT_NE(audio_stream.frame_buffer, nullptr);  // the frame still reaches the platform
  EXPECT_EQ(audio_stream.frame_samples, 0);
}

TEST_F(Streams, WithoutWritesOneCallbackRendersTheWholeFrame) {
  start(44100, false, false);
  const int ch = open_counter(44100);
  std::vector<int16_t> out = frame();
  // 735 samples in the frame, plus one: the channel is one sample ahead.
  EXPECT_EQ(Counter::calls, std::vector<int>{736});
  ASSERT_EQ(out.size(), 735u);
  for (int i = 0; i < 735; i++) ASSERT_EQ(out[i], i + 1) << i;
  // One ahead: the next frame renders one less, and the output goes on
  // without a gap.
  out = frame();
  EXPECT_EQ(Counter::calls, (std::vector<int>{736, 735}));
  for (int i = 0; i < 735; i++) ASSERT_EQ(out[i], 736 + i) << i;
  EXPECT_EQ(mixer_channel_samples_due(ch, 44100), 735);
}

TEST_F(Streams, WritesRenderUpToTheirMomentAndTwoAtOneMomentRenderOnce) {
  start(44100, false, false);
  open_counter(44100);
  // A third of the frame: 736 x 1/3 = 245 samples.
  at(1.0 / 180, [] {
    stream_render_to_now(0, 0);
    stream_render_to_now(0, 0);
  });
  std::vector<int16_t> out = frame();
  EXPECT_EQ(Counter::calls, (std::vector<int>{245, 491}));
  for (int i = 0; i < 735; i++) ASSERT_EQ(out[i], i + 1) << i;
}

TEST_F(Streams, MinimumIntervalFoldsWritesThatComeTooSoon) {
  start(44100, false, false);
  open_counter(44100);  // 22 microseconds a sample
  at(0.001, [] { stream_render_to_now(0, 100); });       // 44 pending: renders
  at(0.001 + 50e-6, [] { stream_render_to_now(0, 100); });  // 2 pending: 44 us, too soon
  at(0.001 + 200e-6, [] { stream_render_to_now(0, 100); });  // 8 pending: renders
  frame();
  // 44 at 1 ms, none at 1.05 ms (2 pending), 8 at 1.2 ms, the rest at the end.
  EXPECT_EQ(Counter::calls, (std::vector<int>{44, 8, 736 - 52}));
}

TEST_F(Streams, MultiChannelStreamFillsEveryChannelWithOneCallback) {
  start(44100, true, false);
  const char* names[] = {"pair L", "pair R"};
  const int levels[] = {MIXER(100, MIXER_PAN_LEFT), MIXER(100, MIXER_PAN_RIGHT)};
  const int ch = stream_open_multi(2, names, levels, 44100, 7, Pair::render);
  EXPECT_EQ(ch, 0);
  EXPECT_STREQ(mixer_get_channel_name(0), "pair L (Lt)");
  EXPECT_STREQ(mixer_get_channel_name(1), "pair R (Rt)");
  at(0.008, [] { stream_render_to_now(0, 0); });
  std::vector<int16_t> out = frame();
  ASSERT_EQ(Pair::calls.size(), 2u);
  EXPECT_EQ(Pair::calls[0] % 100, 7);
  EXPECT_EQ(Pair::calls[0] / 100 + Pair::calls[1] / 100, 736);
  ASSERT_EQ(out.size(), 2u * 735);
  for (int i = 0; i < 735; i++) {
    ASSERT_EQ(out[2 * i], 1000) << i;
    ASSERT_EQ(out[2 * i + 1], -1000) << i;
  }
}

TEST_F(Streams, RcLowPassFollowsItsCoefficientAndZeroCapacitancePasses) {
  start(44100, false, false);
  open_counter(44100);
  std::vector<int16_t> out = frame();  // capacitance 0: samples 1..735 unchanged
  for (int i = 0; i < 735; i++) ASSERT_EQ(out[i], i + 1) << i;

  // R = 1000 x 2000 / 3000 ohms, C = 100 nF.
  stream_set_rc_lowpass(0, 1000, 1000, 1000, 100000);
  const double r = 1000.0 * 2000 / 3000;
  const int c = static_cast<int>(std::exp(-1 / (r * static_cast<float>(100000 * 1e-12)) / 44100) * 65536);
  out = frame();
  // This frame renders 737..1471 and filters them from a memory of 0; the
  // first output is last frame's sample that ran ahead.
  ASSERT_EQ(out.size(), 735u);
  EXPECT_EQ(out[0], 736);
  int prev = 0;
  for (int i = 0; i < 734; i++) {
    const int s = 737 + i;
    const int y = static_cast<int16_t>(s + static_cast<int64_t>(prev - s) * c / 65536);
    ASSERT_EQ(out[1 + i], y) << i;
    prev = y;
  }
  EXPECT_LT(out[1], 737 / 2);  // it does smooth
}

TEST_F(Streams, AnyReportedFrameLengthStaysInsideTheBuffers) {
  // The platform reports an absurd frame; a fast stream into a slow output
  // would want far more than its buffer holds.
  start(5000, false, false);
  audio_stream.samples_per_frame = 1000000;
  open_counter(400000);
  frame();
  frame();
  EXPECT_EQ(mixer_frame_length(), MIXER_MAX_FRAME);
  ASSERT_FALSE(Counter::calls.empty());
  for (int n : Counter::calls) EXPECT_LE(n, STREAM_BUFFER_SAMPLES);
  audio_stream.samples_per_frame = -5;  // and a negative one
  audio_stream.fraction = 0;
  frame();
  frame();
  EXPECT_EQ(mixer_frame_length(), 0);
}

}  // namespace
