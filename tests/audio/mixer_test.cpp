// The mixer: levels, pans and gains on stream and sample channels, the
// resamplers, clipping, channel names and the saved level block; the FIR
// filter on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/filter.h"
#include "audio/mixer_render.h"
#include "support/file_handles.h"
#include "support/sound_rig.h"

using namespace zolt_test;

namespace {

// A stream whose every sample is its parameter.
void constant(int param, int16_t* buffer, int length) {
  for (int i = 0; i < length; i++) buffer[i] = static_cast<int16_t>(param);
}

// A stream whose samples count up from 1 across calls.
int counter_next = 1;
// The count goes on from call to call, so a source sample lost or repeated between two blocks
// shifts every later value.
void counter(int, int16_t* buffer, int length) {
  for (int i = 0; i < length; i++) buffer[i] = static_cast<int16_t>(counter_next++);
}

// A sine of amplitude 10000; the parameter is the stream's channel, whose
// frequency and rate are kept here.
struct SineState {
  // Both in radians: step is the advance per source sample, and phase carries over between calls
  // so that the wave has no jumps.
  double phase, step;
};
// Indexed by channel number, which is also the parameter the stream callback gets.
SineState sines[MIXER_MAX_CHANNELS];
void sine(int param, int16_t* buffer, int length) {
  SineState& s = sines[param];
  for (int i = 0; i < length; i++) {
    buffer[i] = static_cast<int16_t>(std::lround(10000 * std::sin(s.phase)));
    s.phase += s.step;
  }
}

// Fixture of the mixer tests. It starts no machine by itself: each test calls start with its own
// rate, stereo and filter choice. Tests that loop over cases call TearDown themselves and gtest
// calls it once more at the end, so it has to bear being run twice.
class Mixer : public SoundRig {
 protected:
  void SetUp() override { counter_next = 1; }
  void TearDown() override {
    // The render form is a global choice that outlives a test, so the processor's form is put back
    // for the next one.
    mixer_render_select(1);
    SoundRig::TearDown();
  }
  // Streams open on channels 0, 1, ... in order.
  int reserved = 0;
  // reserved mirrors the mixer's own channel count, so a test that starts again must set it back
  // to 0 before opening streams.
  int open_constant(int value, int level, int rate = 44100) {
    reserved++;
    return stream_open("constant", level, rate, value, constant);
  }
  int open_sine(double hz, int rate, int level) {
    // The sine's state has to be in place under its channel number before the stream is opened, so
    // the number is predicted here and checked against the one stream_open returns.
    const int ch = reserved++;
    sines[ch] = {0.0, 2 * 3.14159265358979323846 * hz / rate};
    EXPECT_EQ(stream_open("sine", level, rate, ch, sine), ch);
    return ch;
  }
  // Sign changes from positive to not positive in the left (or only) side.
  static int falling_crossings(const std::vector<int16_t>& out, int stride) {
    // Counts one crossing per period, even when a sample lands on zero: 5, 0, -5 counts once, at
    // the 0. With a stride of 2 only the left samples are compared.
    int n = 0;
    for (size_t i = static_cast<size_t>(stride); i < out.size(); i += static_cast<size_t>(stride))
      n += out[i - static_cast<size_t>(stride)] > 0 && out[i] <= 0;
    return n;
  }
};

TEST_F(Mixer, LevelWordGivesLevelPanAndGain) {
  struct Case {
    int word;
    int default_level;
    int sample, left, right;  // stereo output of one sample
  } cases[] = {
      {MIXER(100, MIXER_PAN_CENTER), 100, -12345, -12345, -12345},  // passes unchanged
      {MIXER(100, MIXER_PAN_CENTER), 100, 32767, 32767, 32767},
      {MIXER(255, MIXER_PAN_CENTER), 25, 10000, 2500, 2500},  // above 100: x 25 / 255
      {MIXER(50, MIXER_PAN_LEFT), 50, 10000, 5000, 0},
      {MIXER(100, MIXER_PAN_RIGHT), 100, 1234, 0, 1234},  // the left side untouched
      {MIXER(100, 3), 100, 1234, 1234, 1234},             // pan 3 counts as centre
      {MIXER(100, MIXER_PAN_CENTER) | MIXER_GAIN_2x, 100, 10000, 20000, 20000},
      {MIXER(25, MIXER_PAN_CENTER) | MIXER_GAIN_4x, 25, 10000, 10000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    start(44100, true, false);
    reserved = 0;
    const int ch = open_constant(c.sample, c.word);
    EXPECT_EQ(mixer_get_default_level(ch), c.default_level);
    EXPECT_EQ(mixer_get_level(ch), c.default_level);
    std::vector<int16_t> out = frame();
    // One frame at 44100 Hz and 60 frames a second is 735 samples, here as left and right pairs.
    ASSERT_EQ(out.size(), 2u * 735);
    for (int i = 0; i < 735; i++) {
      ASSERT_EQ(out[2 * i], c.left) << i;
      ASSERT_EQ(out[2 * i + 1], c.right) << i;
    }
    TearDown();
  }
}

TEST_F(Mixer, MonoPutsEveryChannelIntoOneOutputWithItsLeftVolume) {
  start(44100, false, false);
  const int right = open_constant(1000, MIXER(100, MIXER_PAN_RIGHT));
  const int left = open_constant(-300, MIXER(100, MIXER_PAN_LEFT));
  // Mono ignores the right volume: 1000 x 128 / 256 gives 500 although the channel is panned right
  // with its right side at 100.
  mixer_set_channel_volumes(right, 50, 100);  // volume 128 of 256
  mixer_set_channel_volumes(left, 100, 0);
  std::vector<int16_t> out = frame();
  ASSERT_EQ(out.size(), 735u);
  for (int16_t s : out) ASSERT_EQ(s, 500 - 300);
}

TEST_F(Mixer, SumsClipTo16Bits) {
  start(44100, false, false);
  const int a = open_constant(20000, MIXER(100, MIXER_PAN_CENTER));
  open_constant(20000, MIXER(100, MIXER_PAN_CENTER));
  // The streams are constant, so any sample of the frame would show the clipped sum.
  EXPECT_EQ(frame()[100], 32767);  // 40000
  TearDown();
  start(44100, false, false);
  reserved = 0;
  open_constant(-20000, MIXER(100, MIXER_PAN_CENTER));
  open_constant(-20000, MIXER(100, MIXER_PAN_CENTER));
  EXPECT_EQ(frame()[100], -32768);  // -40000
  (void)a;
}

// Samples spread over the whole 16-bit range, two copies of them summed with
// a different volume on each side: every output of twelve frames (the
// accumulator ring wraps within them) is the clipped sum of the two
// products >> 8, left and right in their places.
std::vector<int> scattered_next(MIXER_MAX_CHANNELS, 0);
// The value depends on the index alone, so the test can work out each expected sample without
// keeping the input. The cast wraps the product into 16 bits.
int16_t scattered_value(int k) { return static_cast<int16_t>(k * 7919 + (k >> 3) * 13); }
void scattered(int param, int16_t* buffer, int length) {
  for (int i = 0; i < length; i++) buffer[i] = scattered_value(scattered_next[static_cast<size_t>(param)]++);
}

TEST_F(Mixer, EverySampleOfAFrameIsItsChannelsClippedSum) {
  for (int form : {0, 1}) {
    SCOPED_TRACE(form ? "processor's form" : "portable form");
    // Form 0 is the portable code and form 1 the processor's; both must meet the same expectation.
    mixer_render_select(form);
    start(44100, true, false);
    std::fill(scattered_next.begin(), scattered_next.end(), 0);
    for (int ch = 0; ch < 2; ch++) {
      ASSERT_EQ(stream_open("scattered", MIXER(100, MIXER_PAN_CENTER), 44100, ch, scattered), ch);
      // 37 percent is 37 x 256 / 100 = 94.72, cut to 94.
      mixer_set_channel_volumes(ch, 100, 37);  // volumes 256 and 94 of 256
    }
    int k = 0, clipped = 0;
    for (int f = 0; f < 12; f++) {
      const std::vector<int16_t> out = frame();
      ASSERT_EQ(out.size(), 2u * 735);
      for (int i = 0; i < 735; i++, k++) {
        const int s = scattered_value(k);
        // Each channel is shifted before the sum and the sum is clipped last. For s = 20000 the
        // left side is 40000, clipped to 32767, and the right is 2 x 7343 = 14686.
        const int left = std::clamp(2 * ((256 * s) >> 8), -32768, 32767);
        const int right = std::clamp(2 * ((94 * s) >> 8), -32768, 32767);
        ASSERT_EQ(out[2 * static_cast<size_t>(i)], left) << "frame " << f << " sample " << i;
        ASSERT_EQ(out[2 * static_cast<size_t>(i) + 1], right) << "frame " << f << " sample " << i;
        // Counts the left samples that really clipped, so that the check after the loop proves the
        // input was loud enough to test clipping.
        clipped += left != 2 * s;
      }
    }
    EXPECT_GT(clipped, 1000);
    TearDown();
  }
}

// A block silent but for one sample, wherever it lies (a silent block is
// not mixed): that sample alone reaches the output, on both sides.
int lone_at = 0;
// The position counts from the start of each call, so the expected output holds only if the frame
// is asked for in one block of 735.
void lone(int, int16_t* buffer, int length) {
  for (int i = 0; i < length; i++) buffer[i] = static_cast<int16_t>(i == lone_at ? -1234 : 0);
}

TEST_F(Mixer, ALoneSampleInASilentBlockIsMixedWhereverItLies) {
  // The first and last positions of the frame, and pairs on either side of multiples of 8 and 32:
  // 704 is 22 x 32, and 712 and 728 are multiples of 8 in the 31 samples left after it.
  for (int at : {0, 31, 32, 500, 703, 704, 711, 712, 727, 728, 734}) {
    SCOPED_TRACE(at);
    start(44100, true, false);
    lone_at = at;
    ASSERT_EQ(stream_open("lone", MIXER(100, MIXER_PAN_CENTER), 44100, 0, lone), 0);
    const std::vector<int16_t> out = frame();
    ASSERT_EQ(out.size(), 2u * 735);
    // Halving the index gives the sample number, so the left and right output of that sample are
    // both expected.
    for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(out[i], i / 2 == static_cast<size_t>(at) ? -1234 : 0) << i;
    TearDown();
  }
}

TEST_F(Mixer, DisabledMixerIsSilentUntilEnabledAgain) {
  start(44100, false, false);
  open_constant(5000, MIXER(100, MIXER_PAN_CENTER));
  mixer_enable_all(0);
  for (int16_t s : frame()) ASSERT_EQ(s, 0);
  mixer_enable_all(1);
  EXPECT_EQ(frame()[10], 5000);
}

TEST_F(Mixer, StepResamplerCarriesItsOvershootIntoTheNextBlock) {
  // 1.5 source samples per output sample, no filter: output k is source
  // sample floor(1.5 k), across frames whose blocks end mid-step.
  start(44100, false, false);
  // 66150 / 44100 is the ratio of 1.5. A frame takes 735 x 1.5 = 1102.5 source samples, so the
  // half step left at its end must reach the next frame.
  stream_open("counter", MIXER(100, MIXER_PAN_CENTER), 66150, 0, counter);
  std::vector<int16_t> all;
  for (int f = 0; f < 3; f++) {
    std::vector<int16_t> out = frame();
    all.insert(all.end(), out.begin(), out.end());
  }
  ASSERT_EQ(all.size(), 3u * 735);
  // The added 1 is there because the counter starts at 1. The first output of the second frame, k
  // = 735, is source sample 1102 and so has the value 1103.
  for (size_t k = 0; k < all.size(); k++) ASSERT_EQ(all[k], static_cast<int>(k * 3 / 2) + 1) << k;
}

TEST_F(Mixer, FilteredResamplingKeepsASinesFrequencyAndLevel) {
  struct Case {
    int rate;
    bool stereo;
    int pan;
  } cases[] = {
      {22050, false, MIXER_PAN_CENTER},  // upsampling
      {55555, false, MIXER_PAN_CENTER},  // downsampling, the Neo-Geo's FM rate
      {55555, true, MIXER_PAN_CENTER},   // both sides from the same samples
      {8000, true, MIXER_PAN_RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    start(44100, c.stereo, true);
    reserved = 0;
    open_sine(1000, c.rate, MIXER(100, c.pan));
    frame();  // the filter settles
    std::vector<int16_t> all;
    // Six frames are 4410 samples, the 0.1 s that the period count below is based on.
    for (int f = 0; f < 6; f++) {
      std::vector<int16_t> out = frame();
      all.insert(all.end(), out.begin(), out.end());
    }
    const int stride = c.stereo ? 2 : 1;
    // With the pan at the right, the left side is silent, so the right samples are the ones
    // measured.
    const size_t side = c.stereo && c.pan == MIXER_PAN_RIGHT ? 1 : 0;
    std::vector<int16_t> one;
    for (size_t i = side; i < all.size(); i += static_cast<size_t>(stride)) one.push_back(all[i]);
    // 0.1 s of a 1000 Hz sine: 100 periods.
    EXPECT_NEAR(falling_crossings(one, 1), 100, 1);
    int peak = 0;
    for (int16_t s : one) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // At about 44 outputs per period the highest sample misses the true peak by well under one
    // percent, so nearly all of the 600 is room for the filter.
    EXPECT_NEAR(peak, 10000, 600);
    if (c.stereo && c.pan == MIXER_PAN_CENTER) {
      for (size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << i;
    }
    TearDown();
  }
}

TEST_F(Mixer, EveryRenderFormGivesTheSameSamples) {
  // Quiet and loud channels (the loud ones past 16 bits inside the filter),
  // up and down, stereo: the portable and the processor's forms agree.
  auto run = [this](int form) {
    // Chosen before start. Each run opens its sines anew with phase 0, so both forms get the same
    // input.
    mixer_render_select(form);
    start(44100, true, true);
    reserved = 0;
    open_sine(700, 55555, MIXER(100, MIXER_PAN_LEFT));
    open_sine(1300, 18500, MIXER(60, MIXER_PAN_CENTER));
    // The gain takes the amplitude from 10000 to 80000, which no longer fits 16 bits.
    const int loud = open_sine(300, 55555, MIXER(100, MIXER_PAN_RIGHT) | MIXER_GAIN_8x);
    std::vector<int16_t> all;
    for (int f = 0; f < 4; f++) {
      // The change comes in mid-run, so the filter still holds wide values from the frames before
      // when the narrow ones begin to arrive.
      if (f == 2) mixer_set_channel_volume(loud, 10);  // back to narrow values
      std::vector<int16_t> out = frame();
      all.insert(all.end(), out.begin(), out.end());
    }
    TearDown();
    return all;
  };
  const std::vector<int16_t> portable = run(0);
  const std::vector<int16_t> native = run(1);
  ASSERT_EQ(portable.size(), native.size());
  for (size_t i = 0; i < portable.size(); i++) ASSERT_EQ(portable[i], native[i]) << i;
}

TEST_F(Mixer, LoopingSampleWrapsAndEndsWhereTheCountSays) {
  start(44100, false, false);
  const int ch = mixer_reserve_channel(MIXER(100, MIXER_PAN_CENTER));
  int8_t data[100];
  for (int i = 0; i < 100; i++) data[i] = static_cast<int8_t>(i + 1);
  mixer_start_sample(ch, data, 100, 44100, 1);
  // Renders 250 samples at the old volume, so that the change on the next line takes effect from
  // exactly sample 250 and not from the start of the frame.
  mixer_flush_channel(ch, 250);
  mixer_set_channel_volume(ch, 50);  // from here on, half the volume
  std::vector<int16_t> out = frame();
  // A byte becomes a 16-bit sample by a factor of 256; the modulo follows the loop of 100 bytes.
  for (int k = 0; k < 250; k++) ASSERT_EQ(out[k], data[k % 100] * 256) << k;
  // 250 samples ended at byte 50.
  EXPECT_EQ(out[250], data[50] * 128);
  // 734 % 100 is 34, and data[34] is 35, so the last output is 35 x 128 = 4480.
  EXPECT_EQ(out[734], data[734 % 100] * 128);
  EXPECT_EQ(mixer_sample_playing(ch), 1);
  mixer_sample_stop(ch);
  EXPECT_EQ(mixer_sample_playing(ch), 0);
}

TEST_F(Mixer, OneShotSamplesStopAtTheirEnd) {
  start(44100, false, false);
  const int a = mixer_reserve_channel(MIXER(100, MIXER_PAN_CENTER));
  const int b = mixer_reserve_channel(MIXER(100, MIXER_PAN_CENTER));
  const int16_t words[5] = {100, -200, 300, -400, 500};
  const int8_t bytes[3] = {1, 2, 3};
  // Lengths are in bytes: 10 bytes are the five words.
  mixer_start_sample_16(a, words, 10, 44100, 0);
  mixer_start_sample(b, bytes, 3, 22050, 0);  // two outputs per byte, no filter
  std::vector<int16_t> out = frame();
  // The words last five outputs and the bytes six, each byte held twice: 256, 256, 512, 512, 768,
  // 768. Output 5 is therefore the last byte alone, and silence follows.
  const int want[8] = {100 + 256, -200 + 256, 300 + 512, -400 + 512, 500 + 768, 768, 0, 0};
  for (int i = 0; i < 8; i++) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(mixer_sample_playing(a), 0);
  EXPECT_EQ(mixer_sample_playing(b), 0);
  // A 16-bit sample of an odd byte length ends after its whole samples.
  mixer_start_sample_16(a, words, 5, 44100, 1);
  // Five bytes hold two whole words, so the loop alternates 100 and -200 and never reaches 300.
  out = frame();
  for (int i = 0; i < 6; i++) EXPECT_EQ(out[i], words[i % 2]) << i;
  mixer_sample_stop(a);
  // An empty sample never plays; a stream channel plays no samples.
  mixer_start_sample(a, bytes, 0, 44100, 1);
  EXPECT_EQ(mixer_sample_playing(a), 0);
  const int s = open_constant(1, MIXER(100, MIXER_PAN_CENTER));
  frame();
  mixer_start_sample(s, bytes, 3, 44100, 1);
  EXPECT_EQ(mixer_sample_playing(s), 0);
}

TEST_F(Mixer, FilteredSampleDrainsItsTailWhenItEnds) {
  start(44100, false, true);
  const int ch = mixer_reserve_channel(MIXER(100, MIXER_PAN_CENTER));
  std::vector<int8_t> data(200, 100);
  // 200 samples at half the output rate fill 400 outputs, so the sample ends within this frame of
  // 735.
  mixer_start_sample(ch, data.data(), 200, 22050, 0);
  std::vector<int16_t> out = frame();
  EXPECT_EQ(mixer_sample_playing(ch), 0);
  EXPECT_NEAR(out[200], 25600, 400);  // the level of the held samples
  // The tail after the 400 outputs dies away within the filter's length.
  EXPECT_NE(out[400], 0);
  // Outputs 401 to 439 are left unchecked as room for the tail; from 440 on there must be exact
  // silence.
  for (size_t i = 440; i < out.size(); i++) ASSERT_EQ(out[i], 0) << i;
}

TEST_F(Mixer, WithSoundOffSamplesDoNotStart) {
  start(0, false);
  const int ch = mixer_reserve_channel(MIXER(100, MIXER_PAN_CENTER));
  const int8_t bytes[3] = {1, 2, 3};
  mixer_start_sample(ch, bytes, 3, 44100, 1);
  EXPECT_EQ(mixer_sample_playing(ch), 0);
  frame();
  // A rate of 0 leaves no samples in a frame, yet channels can still be reserved and frames still
  // run.
  EXPECT_EQ(audio_stream.frame_samples, 0);
}

TEST_F(Mixer, ChannelNamesCarryTheirPan) {
  start(44100, true, false);
  const int levels[3] = {MIXER(50, MIXER_PAN_CENTER), MIXER(50, MIXER_PAN_LEFT), MIXER(50, MIXER_PAN_RIGHT)};
  EXPECT_EQ(mixer_reserve_channels(3, levels), 0);
  EXPECT_STREQ(mixer_get_channel_name(0), "<channel #0>");
  EXPECT_STREQ(mixer_get_channel_name(1), "<channel #1> (Lt)");
  EXPECT_STREQ(mixer_get_channel_name(2), "<channel #2> (Rt)");
  mixer_set_channel_name(1, "YM2610 #0 Ch1");
  EXPECT_STREQ(mixer_get_channel_name(1), "YM2610 #0 Ch1 (Lt)");
  mixer_set_channel_name(2, std::string(60, 'x').c_str());
  // The name is cut to 39 characters with the pan mark counted in, so this long name loses its
  // "(Rt)" altogether.
  EXPECT_EQ(std::string(mixer_get_channel_name(2)), std::string(39, 'x'));
  // A channel that was never reserved has no name at all.
  EXPECT_EQ(mixer_get_channel_name(3), nullptr);
}

TEST_F(Mixer, SavedLevelsApplyOnlyWhileEveryDefaultMatches) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    int level0, level1, level2;
  } cases[] = {
      {"all match", {50, 60, 70, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                     20, 30, 40}, 20, 30, 40},
      {"second differs", {50, 61, 70, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                          20, 30, 40}, 50, 60, 70},
      {"short block", {50, 60}, 50, 60, 70},  // 0xff for the rest matches no default
  };
  // A block starts with sixteen default levels, 0xff where no channel was in use, followed by the
  // levels to apply. In the second case 61 against 60 on one channel makes all three stay at their
  // defaults, even the two that match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileHandle* f = memory_handle(c.block);
    // The levels are read and the handle closed before any channel exists, so the mixer has to
    // hold them until the channels are reserved.
    mixer_load_levels(f);
    osd_fclose(f);
    start(44100, false, false);
    const int levels[3] = {MIXER(50, 0), MIXER(60, 0), MIXER(70, 0)};
    mixer_reserve_channels(3, levels);
    EXPECT_EQ(mixer_get_level(0), c.level0);
    EXPECT_EQ(mixer_get_level(1), c.level1);
    EXPECT_EQ(mixer_get_level(2), c.level2);
    EXPECT_EQ(mixer_get_default_level(1), 60);
    TearDown();
  }
}

TEST_F(Mixer, MoreThanSixteenChannelsEndTheProgram) {
  start(44100, false, false);
  std::vector<int> levels(17, MIXER(100, 0));
  // The death test runs the call in a child process, so this mixer still has no channels
  // afterwards and the sixteen on the next line fit.
  EXPECT_EXIT(mixer_reserve_channels(17, levels.data()), ::testing::ExitedWithCode(1), "");
  mixer_reserve_channels(16, levels.data());
  EXPECT_EXIT(mixer_reserve_channel(MIXER(100, 0)), ::testing::ExitedWithCode(1), "");
}

TEST(FirFilter, LowPassHasUnityDcGainAndAnOddLength) {
  for (double cutoff : {0.05, 0.25, 0.397, 0.45}) {
    SCOPED_TRACE(cutoff);
    FirFilter* f = fir_create_lowpass(cutoff, 31);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->length % 2, 1);
    EXPECT_LE(f->length, 31);
    const int n = f->length / 2;
    // The filter is symmetric: coef[0] is the middle tap and each further coefficient stands for
    // two taps. Their sum is the gain for a constant input, with 32768 as 1.
    int dc = f->coef[0];
    for (int k = 1; k <= n; k++) dc += 2 * f->coef[k];
    EXPECT_NEAR(dc, 32768, f->length);  // each tap truncated by less than one
    // The outermost coefficient must count for something, so the length contains no dead taps at
    // the ends.
    EXPECT_NE(f->coef[n], 0);
    for (int j = 0; j < f->length; j++) EXPECT_EQ(f->taps[j], f->taps[f->length - 1 - j]);
    fir_destroy(f);
  }
}

TEST(FirFilter, OutputEqualsThePairedSumAtEveryPosition) {
  // The fixed seed repeats the same generator sequence on every run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> narrow(-32768, 32767), wide(-3000000, 3000000);
  for (double cutoff : {0.1, 0.397}) {
    FirFilter* f = fir_create_lowpass(cutoff, 31);
    FirHistory* h = fir_history_create();
    fir_history_clear(h, f);
    for (int i = 0; i < 200; i++) {
      // The first hundred values fit 16 bits and the rest do not, so the output is compared with
      // narrow, mixed and wide histories. The early positions also cover a history that is still
      // mostly cleared.
      fir_history_push(h, f, i < 100 ? narrow(rng) : wide(rng));
      ASSERT_EQ(fir_output(f, h), fir_output_reference(f, h)) << i;
    }
    fir_history_destroy(h);
    fir_destroy(f);
  }
}

}  // namespace

namespace {

// The filtered resampler as the filter describes it, one source sample (or
// one output) at a time: the reference the block forms must match.
template <typename T>
uint32_t reference_run(FilterRun& run, const T* src, uint32_t count, bool up) {
  // Returns how many source samples were used. The run ends when the source is used up or dst
  // reaches dst_end, so equal positions at the start mean no output at all.
  uint32_t i = 0;
  while (i < count && run.dst != run.dst_end) {
    // A byte sample is 256 times coarser than a 16-bit one, so it skips the division: at volume
    // 256 a byte of 100 gives 25600, as a word of 25600 does. The division rounds towards zero.
    const int32_t v = sizeof(T) == 2 ? run.volume * src[i] / 256 : run.volume * src[i];
    fir_history_push(run.history, run.filter, v);
    if (!up) {
      // Every source sample is pushed, but an output is made only when the pivot falls below 0.
      // From 3 to 2, starting at 0, the pivot goes 1 with an output, 2 with an output, then 0
      // without one: two outputs for three samples.
      run.pivot -= run.to;
      if (run.pivot < 0) {
        run.pivot += run.from;
        run.acc[run.dst] += fir_output_reference(run.filter, run.history);
        // The mask wraps the ring position, which needs a ring size that is a power of two.
        run.dst = (run.dst + 1) & (MIXER_ACCUMULATOR_SIZE - 1);
      }
      i++;
    } else {
      // Every step makes an output, and the source moves on only when the pivot rises above 0.
      // From 1 to 2 the pushed samples are s0, s1, s1, s2, s2, so a held sample enters the history
      // again each time.
      run.pivot += run.from;
      if (run.pivot > 0) {
        i++;
        run.pivot -= run.to;
      }
      run.acc[run.dst] += fir_output_reference(run.filter, run.history);
      run.dst = (run.dst + 1) & (MIXER_ACCUMULATOR_SIZE - 1);
    }
  }
  return i;
}

// Runs the reference and the block form side by side on the same random blocks, each with its own
// history and accumulator. All state carries over from block to block and is compared after each
// one, so an error shows in the block where it arises.
template <typename T>
void compare_blocks(int from, int to, int volume, int form, uint32_t seed) {
  SCOPED_TRACE(::testing::Message() << from << " -> " << to << " volume " << volume << " form " << form
                                    << (sizeof(T) == 2 ? " 16-bit" : " 8-bit"));
  mixer_render_select(form);
  // Half the lower rate as a fraction of the higher one: for 55555 to 44100 it is 22050 / 55555,
  // about 0.397.
  const double cutoff = static_cast<double>(std::min(from, to) / 2) / std::max(from, to);
  FirFilter* f = fir_create_lowpass(cutoff, 31);
  FirHistory* h_ref = fir_history_create();
  FirHistory* h_run = fir_history_create();
  fir_history_clear(h_ref, f);
  fir_history_clear(h_run, f);
  std::vector<int32_t> acc_ref(MIXER_ACCUMULATOR_SIZE), acc_run(MIXER_ACCUMULATOR_SIZE);
  std::mt19937 rng(seed);
  std::vector<T> src(12000);
  for (T& s : src) s = static_cast<T>(rng());
  // Both runs begin with the same position, pivot and rates; only the history and the accumulator
  // are separate.
  FilterRun ref{f, h_ref, acc_ref.data(), 8000, 0, 0, from, to, volume};
  FilterRun run{f, h_run, acc_run.data(), 8000, 0, 0, from, to, volume};
  for (int block = 0; block < 12; block++) {
    // Samples are read from at most 3999 + 5999 = 9998, inside the 12000 of src. A count of 0 is
    // possible and must leave both runs unchanged.
    const uint32_t count = rng() % 6000;
    // At least 1, so dst_end differs from dst and there is room for an output. Either the source
    // or the room may run out first, and both endings must agree.
    const uint32_t dst_max = 1 + rng() % 5000;
    ref.dst_end = run.dst_end = (ref.dst + dst_max) & (MIXER_ACCUMULATOR_SIZE - 1);
    const T* s = src.data() + rng() % 4000;
    const bool up = from < to;
    const uint32_t used_ref = reference_run(ref, s, count, up);
    const uint32_t used_run = up ? filter_upsample(run, s, count) : filter_downsample(run, s, count);
    ASSERT_EQ(used_run, used_ref) << block;
    ASSERT_EQ(run.dst, ref.dst) << block;
    ASSERT_EQ(run.pivot, ref.pivot) << block;
    // Compares the whole ring, so a write outside the requested range fails as well as a wrong
    // sum.
    ASSERT_EQ(acc_run, acc_ref) << block;
  }
  fir_history_destroy(h_ref);
  fir_history_destroy(h_run);
  fir_destroy(f);
}

TEST(MixerRender, BlockFormsMatchTheSampleBySampleFilter) {
  struct Rates {
    int from, to;
  } rates[] = {{55555, 44100}, {44100, 8000}, {48000, 44100}, {22050, 44100}, {8000, 48000}, {44100, 44099}};
  // The pairs cover both directions; 44100 to 44099 drops a single output in 44100 samples. Volume
  // 2048 is eight times full level and takes 16-bit samples past 16 bits inside the filter.
  for (const Rates& r : rates)
    for (int form : {0, 1})
      for (int volume : {256, 100, 2048}) {
        compare_blocks<int16_t>(r.from, r.to, volume, form, 11);
        compare_blocks<int8_t>(r.from, r.to, volume, form, 12);
      }
  // These tests have no fixture to put the processor's form back, so it is done here.
  mixer_render_select(1);
}

}  // namespace
