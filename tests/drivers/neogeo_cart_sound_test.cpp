// The test cartridge's sound: nam1975 run by the program's main, headless;
// its sound program plays an FM note, an ADPCM-A sample and a Delta-T
// sample on the system ROM's commands 1, 2 and 3, and the mixer's frames
// are caught as they reach the sound output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "driver.h"
#include "drivers/neogeo.h"
#include "msdos/audio_standin.h"
#include "msdos/display_standin.h"
#include "msdos/msdos.h"
#include "support/cart.h"
#include "support/machine_scene.h"
#include "support/test_games.h"
#include "ui/ui_standin.h"

namespace {

using namespace zolt_test;

constexpr int kFrames = 40;
std::vector<std::vector<int16_t>> frames;

void take_frame(int) { frames.push_back(audio_standin.last_frame); }

TEST(NeoCartSound, Draft) {
  StartupScene scene;
  const GameDefinition* const* old_list = driver_list;
  driver_list = game_list;
  for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD"}) scene.dir().mkdir(d);
  display_standin_reset();
  audio_standin_reset();
  sound_restore_chip_table();
  ui_standin_reset();
  frames.clear();
  neo_irq = neo_irq_power_on;
  ui_standin_quit_after(kFrames);
  ui_standin_set_frame_hook(take_frame);
  std::vector<std::string> args = {"zolt", "nam1975", "-rompath", cart_zip_dir()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ASSERT_TRUE(std::freopen("/dev/null", "r", stdin));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int rc = zolt_main(static_cast<int>(args.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  display_standin_reset();
  audio_standin_reset();
  sound_restore_chip_table();
  ui_standin_reset();
  driver_list = old_list;
  ASSERT_EQ(rc, 0) << out;
  FILE* f = std::fopen("/tmp/h6/cart.raw", "wb");
  for (auto& fr : frames) {
    int peak = 0;
    for (int16_t s : fr) peak = std::max(peak, std::abs(int(s)));
    std::printf("%zu:%d ", fr.size(), peak);
    std::fwrite(fr.data(), 2, fr.size(), f);
  }
  std::fclose(f);
  std::printf("\n");
}

}  // namespace
