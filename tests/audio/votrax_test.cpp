/*
 * Drives the speech chip's write and status calls against small WAVE files built in memory and
 * stored in a temporary sample directory. Each test picks samples on or off through begin(), then
 * calls votrax_start() itself and writes command bytes. Results are judged by the log lines, the
 * busy status and the mixed output of whole frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/votrax.h"
#include "fileio.h"
#include "support/log_capture.h"
#include "support/sound_rig.h"
#include "support/zipbuilder.h"

namespace {

using zolt_test::SoundRig;

// A mono 8-bit PCM WAVE file of `count` bytes of one value (unsigned in the
// file: 0x80 + signed).
std::vector<uint8_t> wave(int count, int value) {
  std::vector<uint8_t> b;
  auto text = [&](const char* t) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(t[i]));
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  text("RIFF");
  // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk and
  // 8 for the data header make 36, plus the samples.
  u32(static_cast<uint32_t>(36 + count));
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  text("data");
  u32(static_cast<uint32_t>(count));
  for (int i = 0; i < count; i++) b.push_back(static_cast<uint8_t>(0x80 + value));
  return b;
}

class Votrax : public SoundRig {
 protected:
  zolt_test::TempDir dir;
  // Read at construction, before begin() changes the option, so TearDown can put it back.
  int saved_use = options.use_samples;
  int channel = 0;

  void SetUp() override {
    // Phoneme 0 (EH3) and 5 (A1) have files; STOP has none.
    dir.file("samples/votrax/EH3", wave(100, 10));
    dir.file("samples/votrax/A1", wave(2000, 10));
    decompose_rom_sample_path("", (dir / "samples").c_str());
  }
  void TearDown() override {
    votrax_stop();
    options.use_samples = saved_use;
    decompose_rom_sample_path("", "");
    SoundRig::TearDown();
  }
  void begin(bool samples_on) {
    options.use_samples = samples_on ? 1 : 0;
    start(44100, false, false);
    channel = mixer_reserve_channel(MIXER(100, MIXER_PAN_CENTER));
  }
  // Leading outputs that are not silent.
  static int sounding(const std::vector<int16_t>& out) {
    // Counting ends at the first zero, so this measures a playing time only for files whose sample
    // value is not zero.
    int n = 0;
    while (n < static_cast<int>(out.size()) && out[static_cast<size_t>(n)] != 0) n++;
    return n;
  }
};

TEST_F(Votrax, WithSamplesOffWritesOnlyLog) {
  begin(false);
  EXPECT_EQ(votrax_start(channel), nullptr);
  zolt_test::LogCapture log;
  votrax_w(0x00);
  votrax_w(0xFF);
  log.stop();
  // The low six bits pick the phoneme and the top two the intonation: 0xFF is phoneme 63 at
  // intonation 3.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Speech : EH3 at intonation 0\n", "Speech : STOP at intonation 3\n"}));
  EXPECT_EQ(votrax_status_r(), 0);
  EXPECT_EQ(sounding(frame()), 0);
}

TEST_F(Votrax, IntonationSetsVolumeAndFrequency) {
  begin(true);
  SampleSet* set = votrax_start(channel);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->total, 64);
  EXPECT_NE(set->sample[0], nullptr);
  EXPECT_EQ(set->sample[63], nullptr);
  struct Case {
    int volume, frequency;
  };
  const Case cases[] = {{230, 8000}, {233, 8256}, {236, 8512}, {239, 8768}};
  for (int intonation = 0; intonation < 4; intonation++) {
    SCOPED_TRACE(intonation);
    votrax_w(static_cast<uint8_t>(intonation << 6));  // EH3: 100 bytes
    EXPECT_EQ(votrax_status_r(), 1);
    std::vector<int16_t> out = frame();
    const Case& c = cases[intonation];
    // At intonation 0 the integer division gives 256 * 230 / 100 = 588, so the first output is
    // 5880.
    EXPECT_EQ(out[0], 10 * (256 * c.volume / 100));  // the mixer scales by volume * 256 / 100
    // 100 bytes at the phoneme's frequency, resampled to 44100.
    EXPECT_NEAR(sounding(out), 100.0 * 44100 / c.frequency, 1.5);
    // At 8000 Hz the 100 bytes last about 551 of the frame's 735 outputs, so the phoneme has ended
    // by now.
    EXPECT_EQ(votrax_status_r(), 0);
  }
}

TEST_F(Votrax, MissingPhonemeKeepsThePlayingOneButStopEndsIt) {
  begin(true);
  ASSERT_NE(votrax_start(channel), nullptr);
  votrax_w(5);  // A1: 2000 bytes, longer than a frame
  votrax_w(6);  // A2: no file
  EXPECT_EQ(votrax_status_r(), 1);
  std::vector<int16_t> out = frame();
  // A1 would fill about 11025 outputs, so a silent one here would mean the write of 6 had cut it
  // off.
  EXPECT_EQ(sounding(out), static_cast<int>(out.size()));
  zolt_test::LogCapture log;
  votrax_w(0xFF);
  log.stop();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "Speech : STOP at intonation 3\n");
  // No frame runs after the STOP write, so the status must drop at the write itself.
  EXPECT_EQ(votrax_status_r(), 0);
}

}  // namespace
