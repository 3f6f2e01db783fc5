// A running sound system on a machine without CPUs: the timer system
// started, the mixer and the streams up through the sound start, the
// platform's audio stream opened on the audio library's timed null output
// (fake clock, no rate measurement). Moments inside a frame
// are reached with timers (at(seconds, action)); frame() runs the end of a
// frame and returns what the mixer handed the platform.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/sndintrf.h"
#include "audio/streams.h"
#include "driver.h"
#include "msdos/audio.h"
#include "msdos/config.h"
#include "options.h"
#include "osdepend.h"
#include "support/audio_scene.h"
#include "support/testcpu.h"
#include "timer.h"

namespace zolt_test {

class SoundRig : public ::testing::Test {
 protected:
  // Starts the sound system at this output rate (0 = sound off), stereo or
  // mono, with the resampling filter on or off.
  void start(int sample_rate, bool stereo, bool filter = true) {
    saved_filter_ = options.use_filter;
    options.use_filter = filter ? 1 : 0;
    saved_game_ = Machine->game;
    saved_machine_ = Machine->machine;
    saved_sample_rate_ = Machine->sample_rate;
    machine_ = make_test_machine();
    machine_.sound_attributes = stereo ? uint32_t{SOUND_SUPPORTS_STEREO} : 0u;
    machine_.sound[0] = first_slot;
    use_test_machine(&machine_, sample_rate);
    audio_ = std::make_unique<TimedAudioOpen>();
    ASSERT_EQ(audio_->result, 0);
    timer_system_init();
    timer_start_oneshot(TIME_NEVER, 0, nullptr);
    started_ = true;
    ASSERT_EQ(sound_system_start(), start_result);
  }
  void TearDown() override {
    if (started_) sound_system_stop();
    audio_.reset();
    started_ = false;
    sound_restore_chip_table();
    mixer_clear_loaded_levels();
    options.use_filter = saved_filter_;
    actions().clear();
    // The machine record must not keep pointing at this fixture's definition.
    if (Machine->machine == &machine_) {
      Machine->game = saved_game_;
      Machine->machine = saved_machine_;
      Machine->sample_rate = saved_sample_rate_;
    }
  }

  // Runs the action when emulated time reaches `seconds` after the start of
  // the current frame (the frame must not have ended by then).
  void at(double seconds, std::function<void()> action) {
    const double delay = seconds - now_in_frame();
    actions().push_back(std::move(action));
    timer_start_oneshot(delay, static_cast<int>(actions().size() - 1), run_action);
  }
  // Fires every pending action, then ends the frame at one frame period
  // after its start; returns the frame's samples.
  std::vector<int16_t> frame() {
    const double end = 1.0 / machine_.fps;
    timer_start_oneshot(end - now_in_frame(), 0, [](int) { end_flag() = true; });
    end_flag() = false;
    int cpu, cycles;
    while (!end_flag()) timer_next_slice(&cpu, &cycles);
    sound_frame_update();
    frame_start_ = timer_current_time();
    const AudioStream& a = audio_stream;
    if (!a.frame_buffer) return {};
    return std::vector<int16_t>(a.frame_buffer, a.frame_buffer + a.frame_samples * (a.stereo ? 2 : 1));
  }
  double now_in_frame() const { return timer_current_time() - frame_start_; }

  MachineDefinition machine_{};
  SoundSlot first_slot{};  // the machine's first sound slot
  int start_result = 0;    // what the sound start must give

 private:
  static std::vector<std::function<void()>>& actions() {
    static std::vector<std::function<void()>> a;
    return a;
  }
  static bool& end_flag() {
    static bool flag = false;
    return flag;
  }
  static void run_action(int index) { actions()[static_cast<size_t>(index)](); }

  bool started_ = false;
  std::unique_ptr<TimedAudioOpen> audio_;
  int saved_filter_ = 1;
  const GameDefinition* saved_game_ = nullptr;
  const MachineDefinition* saved_machine_ = nullptr;
  int saved_sample_rate_ = 0;
  double frame_start_ = 0.0;
};

}  // namespace zolt_test
