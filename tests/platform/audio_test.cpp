// Sound output: the audio library's stand-in (positions, looping, commits,
// the WAV writer, Allegro's output where a card exists) and the layer on top
// of it (frame counts, the device choice, the rate measurement, the ring
// writes and their pacing, the master volume).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/streams.h"
#include "driver.h"
#include "msdos/audio.h"
#include "msdos/config.h"
#include "msdos/ticker.h"
#include "osdepend.h"
#include "platform/allegro_start.h"
#include "platform/seal.h"
#include "platform/time_source.h"
#include "support/audio_scene.h"
#include "support/log_capture.h"
#include "support/sound_rig.h"
#include "support/testcpu.h"
#include "support/zipbuilder.h"
#include "zolt.h"

using namespace zolt_test;
using namespace seal;

namespace {

struct Wav {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
  bool silent(size_t frame) const {
    for (int c = 0; c < channels; c++)
      if (samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)] != 0) return false;
    return true;
  }
  // The frames from the first to the last that is not silent (the output
  // before the stream's first pass and after its stop is silence).
  void sound_between(size_t& first, size_t& end) const {
    first = 0;
    end = frames();
    while (first < end && silent(first)) first++;
    while (end > first && silent(end - 1)) end--;
  }
};

Wav read_wav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Wav w;
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(b.data() + 36, "data", 4) != 0)
    return w;
  const uint32_t riff = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
  const uint32_t bytes = b[40] | b[41] << 8 | b[42] << 16 | static_cast<uint32_t>(b[43]) << 24;
  if (riff != 36 + bytes || bytes > b.size() - 44 || b[20] != 1 || b[34] != 16) return w;
  w.channels = b[22];
  w.rate = static_cast<int>(b[24] | b[25] << 8 | b[26] << 16 | static_cast<uint32_t>(b[27]) << 24);
  for (uint32_t i = 0; i + 1 < bytes; i += 2) w.samples.push_back(static_cast<int16_t>(b[44 + i] | b[45 + i] << 8));
  return w;
}

// Standard input replaced for the test, put back afterwards (closed when
// given -1).
class StandardInput {
 public:
  explicit StandardInput(int fd) : saved_(dup(STDIN_FILENO)) {
    if (fd >= 0)
      dup2(fd, STDIN_FILENO);
    else
      close(STDIN_FILENO);
  }
  ~StandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// The layer on the stand-in's timed outputs under the fake clock (10 us a
// read, a 1 GHz counter), device 1 and no rate measurement unless a test
// asks.
class AudioOut : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_settings_ = dos_settings;
    saved_ticker_ = ticker;
    TimedAudio::use(10000);
    ticker = {1, 1000000000};
    throttle = 1;
    dos_settings.soundcard = 1;
    dos_settings.sampleratedetect = 0;
    dos_settings.stereo = 1;
    dos_settings.volume = 0;
    machine_ = make_test_machine();
    AInitialize();
  }
  void TearDown() override {
    osd_audio_stream_stop();
    osd_audio_close();
    pcmodel::seal_reset();
    pcmodel::use_real_time();
    dos_settings = saved_settings_;
    ticker = saved_ticker_;
    throttle = 1;
  }

  // The machine at this rate and frame rate, stereo or mono; the WAV
  // writer takes the output when wav is set.
  void open(int rate, float fps, bool stereo, bool wav = false) {
    machine_.fps = fps;
    machine_.sound_attributes = stereo ? uint32_t{SOUND_SUPPORTS_STEREO} : 0u;
    use_test_machine(&machine_, rate);
    if (wav) pcmodel::seal_setup(pcmodel::AudioOutput::wav, wav_path());
    ASSERT_EQ(osd_audio_open(), 0);
  }
  std::string wav_path() const { return dir_ / "out.wav"; }

  // Sample k of the test ramp (never 0): left, or right when side is 1.
  static int16_t ramp(int64_t k, int side) {
    return side == 0 ? static_cast<int16_t>(1 + k % 30000) : static_cast<int16_t>(-(1 + (k * 3) % 30000));
  }

  // Feeds `frames` frames of the ramp through the stream as the core does
  // (the mixer's update, then the display's frame update); `each` runs
  // before frame i's update. Returns every sample sent, interleaved.
  std::vector<int16_t> run_frames(int frames, std::function<void(int)> each = {}) {
    std::vector<int16_t> sent;
    std::vector<int16_t> buffer(2 * MIXER_MAX_FRAME);
    const int sides = audio_stream.stereo ? 2 : 1;
    for (int f = 0; f < frames; f++) {
      const int n = std::min(audio_stream.next_samples, static_cast<int>(MIXER_MAX_FRAME));
      for (int i = 0; i < n; i++)
        for (int c = 0; c < sides; c++) buffer[static_cast<size_t>(i * sides + c)] = ramp(sent_frames_ + i, c);
      sent.insert(sent.end(), buffer.begin(), buffer.begin() + n * sides);
      sent_frames_ += n;
      osd_audio_stream_update(buffer.data());
      if (each) each(f);
      audio_frame_update();
    }
    return sent;
  }

  MachineDefinition machine_{};
  TempDir dir_;
  int64_t sent_frames_ = 0;

 private:
  DosSettings saved_settings_{};
  Ticker saved_ticker_{};
};

TEST_F(AudioOut, FrameCountsCarryTheFraction) {
  struct Case {
    int rate;
    float fps;
    std::vector<int> counts;  // 12 frames from the start's answer on
  } cases[] = {
      {44100, 60.0f, std::vector<int>(12, 735)},
      {22050, 57.0f, {386, 387, 387, 387, 387, 387, 386, 387, 387, 387, 387, 387}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    open(c.rate, c.fps, false);
    std::vector<int> counts{osd_audio_stream_start(0)};
    int16_t buffer[2 * MIXER_MAX_FRAME] = {};
    while (counts.size() < 12) counts.push_back(osd_audio_stream_update(buffer));
    EXPECT_EQ(counts, c.counts);
    int sum = 0;
    for (int n : counts) sum += n;
    EXPECT_EQ(sum, static_cast<int>(12 * (c.rate / static_cast<double>(c.fps))));
    osd_audio_stream_stop();
    osd_audio_close();
  }
}

// A frame longer than the mixer's longest (50000 Hz at 10 fps: 5000
// samples) is written as the 4096 samples the mixer filled.
TEST_F(AudioOut, AFrameLongerThanTheMixersIsWrittenAsTheMixerFilledIt) {
  open(50000, 10.0f, false);
  EXPECT_EQ(osd_audio_stream_start(0), 5000);
  run_frames(2);
  EXPECT_EQ(audio_stream.frame_samples, static_cast<int>(MIXER_MAX_FRAME));
  ASSERT_EQ(pcmodel::seal_commits().size(), 2u);
  EXPECT_EQ(pcmodel::seal_commits()[1].offset, 2u * MIXER_MAX_FRAME);
  EXPECT_EQ(pcmodel::seal_commits()[1].count, 2u * MIXER_MAX_FRAME);
}

TEST_F(AudioOut, StreamVoicesAsTheMachineAsks) {
  open(44100, 60.0f, true);
  EXPECT_EQ(osd_audio_stream_start(1), 735);
  EXPECT_EQ(audio_stream.ring_samples, 3 * 735 + 20);
  osd_audio_stream_stop();
  osd_audio_stream_start(0);
  osd_audio_stream_stop();
  const std::vector<std::string> calls = seal_setup_call_texts();
  // {device 1, 16-bit filtered stereo, 44100}, then 2 voices; two stereo
  // voices at 32 panned hard, then one mono voice at 64 in the middle.
  const std::vector<std::string> expected = {
      "AInitialize() = 0", "AOpenAudio(1, 16641, 44100) = 0", "AGetAudioDevCaps(1) = 0", "AOpenVoices(2) = 0",
      "ASetAudioMixerValue(1, 256) = 0",
      "ACreateAudioVoice(0) = 0", "ACreateAudioData(1, 4450, 17) = 0", "APrimeVoice(0, 1) = 0",
      "ASetVoiceFrequency(0, 44100) = 0",
      "ACreateAudioVoice(1) = 0", "ACreateAudioData(2, 4450, 17) = 0", "APrimeVoice(1, 2) = 0",
      "ASetVoiceFrequency(1, 44100) = 0",
      "ASetVoiceVolume(0, 32) = 0", "ASetVoiceVolume(1, 32) = 0", "ASetVoicePanning(0, 0) = 0",
      "ASetVoicePanning(1, 255) = 0", "AStartVoice(0) = 0", "AStartVoice(1) = 0",
      "AStopVoice(0) = 0", "ADestroyAudioData(1) = 0", "ADestroyAudioVoice(0) = 0",
      "AStopVoice(1) = 0", "ADestroyAudioData(2) = 0", "ADestroyAudioVoice(1) = 0",
      "ACreateAudioVoice(0) = 0", "ACreateAudioData(3, 4450, 17) = 0", "APrimeVoice(0, 3) = 0",
      "ASetVoiceFrequency(0, 44100) = 0", "ASetVoiceVolume(0, 64) = 0", "ASetVoicePanning(0, 128) = 0",
      "AStartVoice(0) = 0",
      "AStopVoice(0) = 0", "ADestroyAudioData(3) = 0", "ADestroyAudioVoice(0) = 0"};
  EXPECT_EQ(calls, expected);
}

TEST_F(AudioOut, StereoOffOrAMonoMachineOpensMono) {
  dos_settings.stereo = 0;
  LogCapture log;
  open(22050, 60.0f, true);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Using Null output (timed) at 16-bit mono 22050 Hz\n",
                                                 "set sample rate: 22050\n"}));
  EXPECT_EQ(seal_setup_call_texts()[1], "AOpenAudio(1, 16385, 22050) = 0");
}

TEST_F(AudioOut, RateMeasurementTakesTheCardsTrueRate) {
  dos_settings.sampleratedetect = 1;
  pcmodel::seal_true_rate(44000);
  // A clock that moves 1 us a read overshoots the measured second by a few
  // microseconds only (a tenth of a sample).
  pcmodel::fake_time_step_per_read(1000);
  LogCapture log;
  open(44100, 60.0f, true);
  EXPECT_EQ(Machine->sample_rate, 44000);
  EXPECT_EQ(audio_stream.voice_rate, 44100);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "actual sample rate: 44000\n"), log.lines.end());
  // The mixer makes 44000 samples a second; the voices play them at 44100.
  EXPECT_EQ(osd_audio_stream_start(1), 733);
  int frequencies = 0;
  for (const pcmodel::SealCallRecord& r : pcmodel::seal_setup_calls())
    if (r.call == pcmodel::SealCall::ASetVoiceFrequency && r.a <= 1 && r.b == 44100) frequencies++;
  EXPECT_EQ(frequencies, 3);  // the measuring voice and both stream voices
  // The measuring voice: 8-bit, 3 x rate bytes, written whole, silent.
  const std::vector<std::string> calls = seal_setup_call_texts();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ACreateAudioData(1, 132300, 0) = 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ASetVoiceVolume(0, 0) = 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ADestroyAudioData(1) = 0"), calls.end());
}

TEST_F(AudioOut, RateMeasurementWithAStillPositionKeepsTheNominalRate) {
  dos_settings.sampleratedetect = 1;
  pcmodel::seal_freeze_position(true);
  LogCapture log;
  open(44100, 60.0f, false);
  EXPECT_EQ(Machine->sample_rate, 44100);
  EXPECT_EQ(audio_stream.voice_rate, 44100);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "sample rate detection measured 0: keeping 44100\n"),
            log.lines.end());
}

TEST_F(AudioOut, TheWavHearsEveryFrameInOrderAcrossRingWraps) {
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    open(44100, 60.0f, stereo, true);
    osd_audio_stream_start(stereo);
    const int sides = stereo ? 2 : 1;
    const int ring = audio_stream.ring_samples;
    size_t commits_before = 0;
    int write_pos = 0, wrapped_frames = 0;
    std::vector<int16_t> sent = run_frames(1000, [&](int f) {
      if (f > 0) {
        // The last frame's commits: one range a voice, two where it wrapped.
        const auto& c = pcmodel::seal_commits();
        ASSERT_EQ(c.size() - commits_before, static_cast<size_t>(sides * (write_pos + 735 > ring ? 2 : 1)));
        EXPECT_EQ(c[commits_before].offset, static_cast<uint32_t>(2 * write_pos));
        if (write_pos + 735 > ring) {
          wrapped_frames++;
          EXPECT_EQ(c[commits_before].count, static_cast<uint32_t>(2 * (ring - write_pos)));
          EXPECT_EQ(c[commits_before + 1].offset, 0u);
          EXPECT_EQ(c[commits_before + 1].count, static_cast<uint32_t>(2 * (write_pos + 735 - ring)));
        } else {
          EXPECT_EQ(c[commits_before].count, 2u * 735);
        }
      }
      commits_before = pcmodel::seal_commits().size();
      write_pos = audio_stream.write_pos;
    });
    EXPECT_GT(wrapped_frames, 300);
    // The output ends with the last frame (the stop's own calls would move
    // the clock on while one voice is already stopped).
    pcmodel::seal_freeze_position(true);
    osd_audio_stream_stop();
    osd_audio_close();

    const Wav wav = read_wav(wav_path());
    ASSERT_EQ(wav.channels, sides);
    EXPECT_EQ(wav.rate, 44100);
    // Silence until the first pass of the ring has played, then the frames.
    size_t lead = 0, end = 0;
    wav.sound_between(lead, end);
    EXPECT_GE(lead, static_cast<size_t>(ring));
    EXPECT_EQ(end, wav.frames());
    const size_t heard = end - lead;
    EXPECT_GE(heard + static_cast<size_t>(ring) + 735, sent.size() / sides);
    ASSERT_LE(heard, sent.size() / sides);
    for (size_t i = 0; i < heard * sides; i++) ASSERT_EQ(wav.samples[lead * sides + i], sent[i]) << i;
    pcmodel::seal_freeze_position(false);
  }
}

TEST_F(AudioOut, MasterVolumeAndMute) {
  open(44100, 60.0f, false, true);
  struct Case {
    int db, stored, value;
  } cases[] = {{0, 0, 256}, {-1, -1, 228}, {-10, -10, 80}, {-32, -32, 6}, {-40, -32, 6}, {5, 0, 256}};
  for (const Case& c : cases) {
    osd_master_volume_set(c.db);
    EXPECT_EQ(osd_master_volume_get(), c.stored);
    EXPECT_EQ(pcmodel::seal_setup_calls().back().b, c.value) << c.db;
  }
  osd_master_volume_set(0);

  // Muted from frame 40 to 60: the WAV is silent for that time and has the
  // samples again afterwards; a muted value is not the stored one.
  osd_audio_stream_start(0);
  std::vector<int16_t> sent = run_frames(100, [](int f) {
    if (f == 40) osd_audio_enable(0);
    if (f == 60) osd_audio_enable(1);
  });
  EXPECT_EQ(osd_master_volume_get(), 0);
  osd_audio_stream_stop();
  osd_audio_close();
  const Wav wav = read_wav(wav_path());
  size_t lead = 0, end = 0;
  wav.sound_between(lead, end);
  size_t zeros = 0, first_zero = 0, last_zero = 0;
  for (size_t i = lead; i < end; i++) {
    if (wav.samples[i] == 0) {
      if (!zeros) first_zero = i;
      last_zero = i;
      zeros++;
    } else {
      ASSERT_EQ(wav.samples[i], sent[i - lead]) << i;
    }
  }
  EXPECT_EQ(last_zero - first_zero + 1, zeros);  // one stretch
  EXPECT_GE(zeros, 19u * 735);
  EXPECT_LE(zeros, 21u * 735);
  EXPECT_GT(end - last_zero, 30u * 735);
}

TEST_F(AudioOut, TheWrittenRangeNeverHoldsThePlayPosition) {
  open(22050, 57.0f, true);
  osd_audio_stream_start(1);
  const uint64_t period_ns = static_cast<uint64_t>(1e9 / 57);
  std::mt19937 random(28);
  std::uniform_int_distribution<uint64_t> lag(0, period_ns * 8 / 5);
  run_frames(1000, [&](int) { pcmodel::fake_time_advance(lag(random)); });
  const int ring = audio_stream.ring_samples;
  size_t checked = 0;
  for (const pcmodel::SealCommit& c : pcmodel::seal_commits()) {
    const long from = c.offset / 2, to = (c.offset + c.count) / 2;
    ASSERT_EQ(c.positions.size(), 1u);
    const long p = c.positions[0];
    ASSERT_TRUE(p < from || p >= to) << p << " in " << from << "-" << to;
    ASSERT_LT(p, ring);
    checked++;
  }
  EXPECT_GE(checked, 2000u);
}

TEST_F(AudioOut, AStalledPositionDelaysTheFrameOverItByTwoFramePeriodsThenTheClockPaces) {
  LogCapture log;
  open(44100, 60.0f, false);
  osd_audio_stream_start(0);
  pcmodel::seal_freeze_position(true);
  long still = -1;
  AGetVoicePosition(audio_stream.voices[0], &still);
  const int ring = audio_stream.ring_samples;
  const uint64_t two_periods = 2 * 1000000000ull / 60;
  int delayed = 0, over_frames = 0, paced = 0, first_delayed = -1;
  run_frames(8, [&](int f) {
    const int from = audio_stream.write_pos, n = audio_stream.frame_samples;
    const bool over =
        from + n > ring ? (still >= from || still < from + n - ring) : (still >= from && still < from + n);
    const uint64_t t0 = pcmodel::now_ns();
    paced += audio_frame_update();  // this frame's write (run_frames' own one then writes nothing new)
    const uint64_t waited = pcmodel::now_ns() - t0;
    over_frames += over;
    if (waited >= two_periods) {
      if (!delayed++) first_delayed = f;
      EXPECT_TRUE(over);
      EXPECT_LT(waited, two_periods + 1000000);
    } else {
      EXPECT_LT(waited, 1000000u);
    }
    audio_stream.frame_buffer = nullptr;  // the frame is written
  });
  EXPECT_EQ(over_frames, 3);     // every 3.03 frames the ring comes round
  EXPECT_EQ(delayed, 1);         // only the first: then the clock paces
  EXPECT_EQ(paced, first_delayed);  // the frames before the stall
  EXPECT_EQ(audio_stream.clock_paced, 1);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "sound output stalled: the run is paced by the clock\n"),
            1);
}

// A play position that is no measure of time (a rate far from the nominal
// one, a position that runs ahead of real time or lags behind it while
// every frame waits for it) hands the pacing to the clock, said once in
// the log; the frames still go into the ring, without waiting for the
// position.
TEST_F(AudioOut, APositionThatIsNoMeasureOfTimeHandsThePacingToTheClock) {
  struct Case {
    const char* name;
    bool detect;
    int true_rate;
    const char* line;
    int paced_frames;  // frames that the position paced first
  };
  const Case cases[] = {
      {"a second of 12800 samples", true, 12800, "sound output plays at no plausible rate: the run is paced by the clock\n",
       0},
      {"a position twice as fast", false, 88200, "sound output runs ahead of real time: the run is paced by the clock\n",
       60},
      {"a position at four fifths", false, 35280, "sound output lags behind real time: the run is paced by the clock\n",
       121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pcmodel::use_fake_time();
    pcmodel::fake_time_step_per_read(1000);
    pcmodel::seal_reset();
    AInitialize();
    dos_settings.sampleratedetect = c.detect;
    pcmodel::seal_true_rate(c.true_rate);
    LogCapture log;
    open(44100, 60.0f, false);
    EXPECT_EQ(Machine->sample_rate, 44100);
    osd_audio_stream_start(0);
    int paced = 0, late = 0;
    std::vector<uint64_t> waits;
    run_frames(160, [&](int) {
      const uint64_t t0 = pcmodel::now_ns();
      paced += audio_frame_update();
      waits.push_back(pcmodel::now_ns() - t0);
      audio_stream.frame_buffer = nullptr;  // the frame is written
    });
    EXPECT_EQ(paced, c.paced_frames);
    EXPECT_EQ(audio_stream.clock_paced, 1);
    // (The frame that tells waits as the ones before it.)
    for (size_t f = size_t(c.paced_frames) + 1; f < waits.size(); f++) late += waits[f] >= 1000000u;
    EXPECT_EQ(late, 0);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), std::string(c.line)), 1);
    osd_audio_stream_stop();
    osd_audio_close();
  }
}

TEST_F(AudioOut, WithoutThrottleTheRingIsWrittenAtOnce) {
  open(44100, 60.0f, false);
  osd_audio_stream_start(0);
  throttle = 0;
  const uint64_t t0 = pcmodel::now_ns();
  run_frames(20);
  EXPECT_LT(pcmodel::now_ns() - t0, 1000000u);  // far less than 20 frame periods
  EXPECT_EQ(pcmodel::seal_call_count(pcmodel::SealCall::AGetVoicePosition), 0u);
}

TEST_F(AudioOut, SoundOffPlaysNothing) {
  dos_settings.soundcard = 0;
  open(44100, 60.0f, true);
  EXPECT_EQ(Machine->sample_rate, 0);
  EXPECT_EQ(osd_audio_stream_start(1), 0);
  int16_t buffer[4] = {};
  osd_audio_stream_update(buffer);
  EXPECT_EQ(audio_frame_update(), 0);
  osd_master_volume_set(-5);
  osd_audio_enable(0);
  osd_audio_stream_stop();
  osd_audio_close();
  EXPECT_EQ(seal_setup_call_texts(), std::vector<std::string>{"AInitialize() = 0"});
  EXPECT_EQ(pcmodel::seal_calls().size(), 1u);
}

// The line names the option and the device; the runner adds none of its own.
TEST_F(AudioOut, AnUnknownDeviceFailsTheOpen) {
  dos_settings.soundcard = 7;
  machine_.fps = 60.0f;
  use_test_machine(&machine_, 44100);
  run_failure_flag = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(osd_audio_open(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "-soundcard 7: no audio device 7\n");
  EXPECT_EQ(run_failure_flag, 1);
  run_failure_flag = 0;
}

TEST_F(AudioOut, TheDeviceMenuTakesOneKeyFromTheTerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  dos_settings.soundcard = -1;
  {
    StandardInput in(slave);
    ASSERT_EQ(write(master, "0", 1), 1);  // no Enter
    use_test_machine(&machine_, 44100);
    testing::internal::CaptureStdout();
    EXPECT_EQ(osd_audio_open(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nSelect the audio device:\n   0. Silence\n   1. Sound output\n\n");
    EXPECT_EQ(Machine->sample_rate, 0);
    termios after;
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u);  // the line mode is back
  }
  close(slave);
  close(master);
}

TEST_F(AudioOut, WithoutATerminalDeviceOneIsTakenWithoutAsking) {
  dos_settings.soundcard = -1;
  LogCapture log;
  {
    StandardInput closed(-1);
    use_test_machine(&machine_, 44100);
    testing::internal::CaptureStdout();
    EXPECT_EQ(osd_audio_open(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  EXPECT_EQ(Machine->sample_rate, 44100);
  EXPECT_EQ(pcmodel::seal_output_in_use(), "null");
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0], "no terminal to ask for the audio device: device 1 taken\n");
}

// The stand-in on its own: the position runs at the opened rate and loops;
// what is written is heard from the next pass on, and only once committed.
TEST_F(AudioOut, LibraryPositionsLoopAndCommitsAreHeardOnTheNextPass) {
  pcmodel::fake_time_step_per_read(0);
  pcmodel::seal_setup(pcmodel::AudioOutput::wav, wav_path());
  AudioInfo info{1, AUDIO_FORMAT_16BITS, 8000};
  ASSERT_EQ(AOpenAudio(&info), AUDIO_OK);
  ASSERT_EQ(AOpenVoices(1), AUDIO_OK);
  AudioVoice voice = nullptr;
  ASSERT_EQ(ACreateAudioVoice(&voice), AUDIO_OK);
  AudioWave wave{};
  wave.format = AUDIO_FORMAT_16BITS | AUDIO_FORMAT_LOOP;
  wave.length = wave.loop_end = 200;  // 100 samples
  wave.sample_rate = 8000;
  ASSERT_EQ(ACreateAudioData(&wave), AUDIO_OK);
  auto put = [&](int i, int16_t v) { std::memcpy(wave.data + 2 * i, &v, 2); };
  for (int i = 0; i < 100; i++) put(i, static_cast<int16_t>(100 + i));
  ASSERT_EQ(AWriteAudioData(&wave, 0, 200), AUDIO_OK);
  ASSERT_EQ(APrimeVoice(voice, &wave), AUDIO_OK);
  ASSERT_EQ(ASetVoiceFrequency(voice, 8000), AUDIO_OK);
  ASSERT_EQ(AStartVoice(voice), AUDIO_OK);
  long pos = -1;
  pcmodel::fake_time_advance(10000000);  // 10 ms = 80 samples
  ASSERT_EQ(AGetVoicePosition(voice, &pos), AUDIO_OK);
  EXPECT_EQ(pos, 80);
  // Changed without a commit (0-9) and with one (10-19).
  for (int i = 0; i < 20; i++) put(i, static_cast<int16_t>(-1 - i));
  ASSERT_EQ(AWriteAudioData(&wave, 20, 20), AUDIO_OK);
  pcmodel::fake_time_advance(15000000);  // 200 samples in all
  ASSERT_EQ(AGetVoicePosition(voice, &pos), AUDIO_OK);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(AWriteAudioData(&wave, 100, 101), AUDIO_ERROR_PARAM);
  EXPECT_EQ(ASetVoiceVolume(voice, 65), AUDIO_ERROR_PARAM);
  EXPECT_EQ(ASetVoicePanning(voice, 256), AUDIO_ERROR_PARAM);
  ASSERT_EQ(ACloseAudio(), AUDIO_OK);
  const Wav wav = read_wav(wav_path());
  ASSERT_EQ(wav.frames(), 200u);
  for (int i = 0; i < 200; i++) {
    const int s = i % 100;
    const int expected = i < 100 || s >= 20 ? 100 + s : s < 10 ? 100 + s : -1 - s;
    ASSERT_EQ(wav.samples[static_cast<size_t>(i)], expected) << i;
  }
}

// Device 1 with the automatic choice: Allegro's digital sound where a card
// answers, else the null output (never Allegro's own null driver, whose
// position does not move). With a card, the position must move in steps
// well below one frame of samples.
TEST(AudioAllegro, DeviceOneTakesAllegroOnlyWithARealDriver) {
  pcmodel::seal_reset();
  const bool was_running = platform_allegro_running();
  ASSERT_EQ(platform_allegro_start(), 0);
  ASSERT_EQ(AInitialize(), AUDIO_OK);
  AudioInfo info{1, 0x4001, 44100};
  ASSERT_EQ(AOpenAudio(&info), AUDIO_OK);
  const std::string output = pcmodel::seal_output_in_use();
  struct stat st;
  const bool card = stat("/dev/snd", &st) == 0;
  if (!card) {
    EXPECT_EQ(output, "null");
  }
  if (output == "allegro") {
    ASSERT_EQ(AOpenVoices(2), AUDIO_OK);
    AudioVoice voice = nullptr;
    ASSERT_EQ(ACreateAudioVoice(&voice), AUDIO_OK);
    AudioWave wave{};
    wave.format = AUDIO_FORMAT_16BITS | AUDIO_FORMAT_LOOP;
    wave.length = wave.loop_end = 2 * (3 * 735 + 20);
    wave.sample_rate = 44100;
    ASSERT_EQ(ACreateAudioData(&wave), AUDIO_OK);
    std::memset(wave.data, 0, wave.length);
    ASSERT_EQ(AWriteAudioData(&wave, 0, wave.length), AUDIO_OK);
    ASSERT_EQ(APrimeVoice(voice, &wave), AUDIO_OK);
    ASSERT_EQ(ASetVoiceFrequency(voice, 44100), AUDIO_OK);
    ASSERT_EQ(ASetVoiceVolume(voice, 0), AUDIO_OK);
    ASSERT_EQ(AStartVoice(voice), AUDIO_OK);
    const long ring = 3 * 735 + 20;
    long last = -1, largest = 0, moves = 0;
    const uint64_t end = pcmodel::now_ns() + 500000000;
    while (pcmodel::now_ns() < end) {
      long pos = -1;
      AGetVoicePosition(voice, &pos);
      if (pos >= 0 && last >= 0 && pos != last) {
        largest = std::max(largest, (pos - last + ring) % ring);
        moves++;
      }
      if (pos >= 0) last = pos;
    }
    EXPECT_GT(moves, 10);
    EXPECT_LT(largest, 735);
  }
  ACloseAudio();
  pcmodel::seal_reset();
  if (!was_running) platform_allegro_stop();
  if (output != "allegro") GTEST_SKIP() << "no sound card: the step size is not measured";
}

// The whole chain: a stream's samples through the mixer, the platform's
// stream and the ring to the WAV writer.
class SoundChain : public SoundRig {};

int16_t chain_value(int64_t k) { return static_cast<int16_t>(1 + (k * 37) % 20000); }
int64_t chain_rendered = 0;
void chain_render(int, int16_t* buffer, int length) {
  for (int i = 0; i < length; i++) buffer[i] = chain_value(chain_rendered++);
}

TEST_F(SoundChain, TheWavEqualsTheMixersFrames) {
  TempDir dir;
  chain_rendered = 0;
  start(44100, false, false);
  // The rig opened the null output; the WAV writer takes over.
  osd_audio_stream_stop();
  osd_audio_close();
  pcmodel::seal_setup(pcmodel::AudioOutput::wav, dir / "chain.wav");
  ASSERT_EQ(osd_audio_open(), 0);
  osd_audio_stream_start(0);
  stream_open("chain", MIXER(100, MIXER_PAN_CENTER), 44100, 0, chain_render);
  std::vector<int16_t> mixed;
  for (int f = 0; f < 120; f++) {
    std::vector<int16_t> out = frame();
    mixed.insert(mixed.end(), out.begin(), out.end());
    audio_frame_update();
  }
  osd_audio_stream_stop();
  osd_audio_close();
  const Wav wav = read_wav(dir / "chain.wav");
  size_t lead = 0, end = 0;
  wav.sound_between(lead, end);
  const size_t heard = end - lead;
  EXPECT_GE(heard, mixed.size() - 4 * 735);
  for (size_t i = 0; i < heard; i++) ASSERT_EQ(wav.samples[lead + i], mixed[i]) << i;
}

}  // namespace
