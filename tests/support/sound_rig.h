// A running sound system on a machine without CPUs: the timer system
// started, the mixer and the streams up through the sound start, the
// platform's audio stream recorded by its stand-in. Moments inside a frame
// are reached with timers (at(seconds, action)); frame() runs the end of a
// frame and returns what the mixer handed the platform.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio/mixer.h"
#include "audio/sndintrf.h"
#include "audio/streams.h"
#include "driver.h"
#include "msdos/audio_standin.h"
#include "options.h"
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
    machine_ = make_test_machine();
    machine_.sound_attributes = stereo ? uint32_t{SOUND_SUPPORTS_STEREO} : 0u;
    machine_.sound[0] = first_slot;
    use_test_machine(&machine_, sample_rate);
    audio_standin_reset();
    timer_system_init();
    timer_start_oneshot(TIME_NEVER, 0, nullptr);
    started_ = true;
    ASSERT_EQ(sound_system_start(), start_result);
  }
  void TearDown() override {
    if (started_) sound_system_stop();
    started_ = false;
    sound_restore_chip_table();
    audio_standin_reset();
    mixer_clear_loaded_levels();
    options.use_filter = saved_filter_;
    actions().clear();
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
    return audio_standin.last_frame;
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
  int saved_filter_ = 1;
  double frame_start_ = 0.0;
};

}  // namespace zolt_test
