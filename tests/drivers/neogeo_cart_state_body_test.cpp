// Damaged state bodies on the test cartridge's whole machine: nam1975 run
// by the program's main with sound on, a good save taken at frame 4, then
// for each seed a file of that save's header and a body of bytes from a
// seeded generator, loaded through the scheduler's load request and run
// for a few frames with the sound rendered. None may crash the program or
// keep it from ending; a watchdog names the seed that holds it up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/sndintrf.h"
#include "audio/ym2610.h"
#include "cpuexec.h"
#include "driver.h"
#include "drivers/neogeo.h"
#include "platform/seal.h"
#include "support/audio_scene.h"
#include "support/cart_run.h"
#include "support/display_rig.h"
#include "support/test_games.h"
#include "support/ui_script.h"

namespace {

using namespace zolt_test;

constexpr int kSeeds = 40;
constexpr int kFramesPerSeed = 3;
constexpr int kFirstLoad = 6;  // the save is taken at frame 4
constexpr size_t kHeader = 24;

std::vector<uint8_t> good_save;
std::atomic<int> current_seed{-1};
int seeds_loaded = 0;
bool sound_on = false;

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Frame 4 asks for a save in position 1; from frame 6 on, every few frames
// a damaged copy of it goes into position 2 and is loaded.
void drive(int frame) {
  if (frame == 1) sound_on = Machine->sample_rate > 0 && ym2610_chips != nullptr;
  if (frame == 4) cpu_request_state(STATE_REQUEST_SAVE, '1');
  if (frame == kFirstLoad - 1) good_save = read_bytes("STA/nam1975-1.sta");
  if (frame < kFirstLoad || good_save.size() <= kHeader || (frame - kFirstLoad) % kFramesPerSeed) return;
  const int seed = (frame - kFirstLoad) / kFramesPerSeed;
  if (seed >= kSeeds) return;
  std::vector<uint8_t> file = good_save;
  std::mt19937 random(static_cast<uint32_t>(seed));
  for (size_t i = kHeader; i < file.size(); i++) file[i] = static_cast<uint8_t>(random());
  std::FILE* f = std::fopen("STA/nam1975-2.sta", "wb");
  if (!f) return;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  current_seed = seed;
  seeds_loaded++;
  cpu_request_state(STATE_REQUEST_LOAD, '2');
}

TEST(NeoCartStateBody, RandomBodiesUnderAGoodHeaderRunOnWithSound) {
  StartupScene scene;
  const GameDefinition* const* old_list = driver_list;
  driver_list = game_list;
  for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD", "STA"}) scene.dir().mkdir(d);
  display_run_reset();
  TimedAudio::use(10000);
  pcmodel::seal_setup(pcmodel::AudioOutput::null, "");
  sound_restore_chip_table();
  ui_script_reset();
  good_save.clear();
  current_seed = -1;
  seeds_loaded = 0;
  sound_on = false;
  neo_irq = neo_irq_power_on;
  ui_script_quit_after(kFirstLoad + kSeeds * kFramesPerSeed + 2);
  ui_script_set_frame_hook(drive);

  // A run held up by a seed ends the process with its number.
  std::mutex m;
  std::condition_variable done_signal;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!done_signal.wait_for(lock, std::chrono::seconds(120), [&] { return done; })) {
      std::fprintf(stderr, "state body of seed %d did not let the run end\n", current_seed.load());
      std::fflush(stderr);
      std::_Exit(1);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  int rc = 0;
  std::string out;
  run_cart_main(old_list, &rc, &out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  done_signal.notify_one();
  watchdog.join();
  neo_irq = neo_irq_power_on;  // what the last body left there is no later run's

  EXPECT_EQ(rc, 0) << out;
  EXPECT_TRUE(sound_on);
  EXPECT_GT(good_save.size(), kHeader);
  EXPECT_EQ(seeds_loaded, kSeeds);
  EXPECT_LT(seconds, 60.0);
}

}  // namespace
