// The sound output on the stand-in's timed clock for tests: the fake time
// source (a step on every read, so that waits on it end), the audio
// library's records cleared and device 1 on the null output (or the WAV
// writer); the real clock and the automatic output come back afterwards.
// Also what the records tell about the game's sound stream.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "msdos/config.h"
#include "msdos/ticker.h"
#include "osdepend.h"
#include "platform/seal.h"
#include "platform/time_source.h"

namespace zolt_test {

class TimedAudio {
 public:
  explicit TimedAudio(uint64_t step_ns = 10000) { use(step_ns); }
  ~TimedAudio() {
    pcmodel::seal_reset();
    pcmodel::use_real_time();
  }
  static void use(uint64_t step_ns) {
    pcmodel::seal_reset();
    pcmodel::use_fake_time();
    pcmodel::fake_time_step_per_read(step_ns);
    pcmodel::seal_setup(pcmodel::AudioOutput::null);
  }
};

// The platform's sound opened for a machine already set up (Machine's
// sample rate; 0 opens no device) on TimedAudio, device 1 without asking
// and without the rate measurement, the time base on the same fake clock
// (its 1 GHz counter); closed again afterwards.
class TimedAudioOpen {
 public:
  TimedAudioOpen() : saved_(dos_settings), saved_ticker_(ticker) {
    TimedAudio::use(10000);
    ticker = {1, 1000000000};
    dos_settings.soundcard = Machine->sample_rate ? 1 : 0;
    dos_settings.sampleratedetect = 0;
    seal::AInitialize();
    result = osd_audio_open();
  }
  ~TimedAudioOpen() {
    osd_audio_close();
    pcmodel::seal_reset();
    pcmodel::use_real_time();
    dos_settings = saved_;
    ticker = saved_ticker_;
  }
  TimedAudioOpen(const TimedAudioOpen&) = delete;
  TimedAudioOpen& operator=(const TimedAudioOpen&) = delete;
  int result;  // osd_audio_open's

 private:
  DosSettings saved_;
  Ticker saved_ticker_;
};

// Handles of the stream's ring data (16-bit looping, format 17) that were
// created, as the call record shows.
inline std::set<int64_t> stream_data_handles() {
  std::set<int64_t> handles;
  for (const pcmodel::SealCallRecord& r : pcmodel::seal_setup_calls())
    if (r.call == pcmodel::SealCall::ACreateAudioData && r.result == 0 && r.c == 17) handles.insert(r.a);
  return handles;
}

// Ring data created (one per voice of each stream start) and destroyed.
inline int stream_data_created() { return static_cast<int>(stream_data_handles().size()); }
inline int stream_data_destroyed() {
  const std::set<int64_t> handles = stream_data_handles();
  int n = 0;
  for (const pcmodel::SealCallRecord& r : pcmodel::seal_setup_calls())
    if (r.call == pcmodel::SealCall::ADestroyAudioData && r.result == 0 && handles.count(r.a)) n++;
  return n;
}

// Samples committed to the stream's ring data (all voices).
inline int64_t stream_samples_committed() {
  const std::set<int64_t> handles = stream_data_handles();
  int64_t bytes = 0;
  for (const pcmodel::SealCommit& c : pcmodel::seal_commits())
    if (handles.count(c.handle)) bytes += c.count;
  return bytes / 2;
}

// The calls other than the per-frame ones as text, "Name(args) = result".
inline std::vector<std::string> seal_setup_call_texts() {
  std::vector<std::string> out;
  for (const pcmodel::SealCallRecord& r : pcmodel::seal_setup_calls()) out.push_back(pcmodel::seal_call_text(r));
  return out;
}

}  // namespace zolt_test
