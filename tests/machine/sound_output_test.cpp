// Whole runs of the test driver with the sound output: no sound at all with
// "-soundcard 0", and a real-time run paced by the play position alone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver.h"
#include "msdos/audio.h"
#include "osdepend.h"
#include "platform/seal.h"
#include "platform/time_source.h"
#include "support/audio_scene.h"
#include "support/machine_scene.h"
#include "support/ui_script.h"
#include "ui/usrintrf.h"

using namespace zolt_test;

namespace {

class SoundOutput : public MachineScene {};

TEST_F(SoundOutput, SoundcardZeroRunsSilentWithNoCallAfterTheLibraryStart) {
  zolt_test::ui_script_quit_after(10);
  std::string out;
  EXPECT_EQ(run_main({"testdrv", "-soundcard", "0"}, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ui_frame_count(), 10);
  EXPECT_EQ(Machine->sample_rate, 0);
  EXPECT_EQ(seal_setup_call_texts(), std::vector<std::string>{"AInitialize() = 0"});
  EXPECT_EQ(pcmodel::seal_calls().size(), 1u);
}

TEST_F(SoundOutput, ARunWithSoundLogsItsDeviceAndRate) {
  zolt_test::ui_script_quit_after(3);
  EXPECT_EQ(run_main({"testdrv", "-log"}), 0);
  const std::string log = scene.read("error.log");
  for (const char* line : {"no terminal to ask for the audio device: device 1 taken\n",
                           "Using Null output (timed) at 16-bit mono 44100 Hz\n", "set sample rate: 44100\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_NE(log.find("actual sample rate: 441"), std::string::npos) << log;
  EXPECT_EQ(stream_data_created(), 1);
  EXPECT_EQ(stream_data_destroyed(), 1);
  EXPECT_EQ(pcmodel::seal_output_in_use(), "");  // closed at the end
}

// 300 frames at 60 fps take 5 seconds on the real clock: the ring write
// waits for the play position (the display stand-in itself never waits).
TEST_F(SoundOutput, RealTimeRunIsPacedBySound) {
  pcmodel::use_real_time();
  osd_ticker_init();  // the process's counter rate, measured once
  zolt_test::ui_script_quit_after(300);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_main({"testdrv", "-nosampleratedetect"}), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(ui_frame_count(), 300);
  EXPECT_GT(seconds, 4.5);
  EXPECT_LT(seconds, 5.5);
}

}  // namespace
