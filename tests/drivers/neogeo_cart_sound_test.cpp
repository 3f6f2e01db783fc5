// The test cartridge's sound: nam1975 run by the program's main, headless,
// for 60 frames. The system ROM sends the sound commands 1, 2 and 3 in turn
// every 8 frames, and the sound program plays an FM note, an ADPCM-A sample
// and a Delta-T sample on them. The mixer's frames are caught as they reach
// the sound output and checked: the note's pitch, each sample's arrival and
// end, and an excerpt of each part kept as a regression vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "audio/ym2610.h"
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

constexpr int kFrames = 60;
std::vector<std::vector<int16_t>> frames;  // stereo pairs, one entry a frame
std::vector<uint8_t> adpcm_flags;          // the YM2610's ADPCM status at each frame

void take_frame(int) {
  frames.push_back(audio_standin.last_frame);
  adpcm_flags.push_back(ym2610_chips ? ym2610_chip_read(0, 2) : 0xff);
}

int peak(int frame) {
  int p = 0;
  for (int16_t s : frames[static_cast<size_t>(frame)]) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

TEST(NeoCartSound, NotesAndSamplesArriveOnTheirCommands) {
  StartupScene scene;
  const GameDefinition* const* old_list = driver_list;
  driver_list = game_list;
  for (const char* d : {"NVRAM", "CFG", "HI", "INP", "MEMCARD"}) scene.dir().mkdir(d);
  display_standin_reset();
  audio_standin_reset();
  sound_restore_chip_table();
  ui_standin_reset();
  frames.clear();
  adpcm_flags.clear();
  neo_irq = neo_irq_power_on;  // program-lifetime state, as a fresh program has it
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
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  for (const auto& f : frames) ASSERT_EQ(f.size(), 1470u);

  // Before the first command: silence.
  for (int f = 0; f < 8; f++) EXPECT_EQ(peak(f), 0) << "frame " << f;
  // Command 1: FM channel 2, algorithm 7, operator 4 alone at TL 0x10 (an
  // attenuation of 128 steps): its crest is the total-level table at 8 x
  // 128, (8168 >> 2) = 2042, halved by the mix: 1021 on both sides.
  for (int f = 9; f < 16; f++) EXPECT_EQ(peak(f), 1021) << "frame " << f;
  // F-number 0x26a, block 4, MUL 1: a step of trunc(0x26a x 64 x f x 64) >> 3
  // in a phase of 2^26, 44,100 times a second.
  const double fbase = 8000000.0 / 44100 / 144;
  const double hz = static_cast<double>(static_cast<uint32_t>(0x26a * 64 * fbase * 64) >> 3) * 44100 / (1 << 26);
  // Seven frames hold about 61 crossings: one more or less is 4.3 Hz.
  std::vector<int16_t> left;
  for (int f = 9; f < 16; f++)
    for (size_t i = 0; i < frames[f].size(); i += 2) left.push_back(frames[f][i]);
  int crossings = 0;
  for (size_t i = 1; i < left.size(); i++) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_NEAR(crossings / 2.0 / (left.size() / 44100.0), hz, 5.0);
  // Command 2: the ADPCM-A tone (0x800 bytes, 4094 nibbles at 8 MHz / 432)
  // joins at frame 16 and ends 13 frames later with its end flag.
  for (int f = 17; f < 24; f++) EXPECT_GT(peak(f), 11000) << "frame " << f;
  for (int f = 0; f < 28; f++) EXPECT_EQ(adpcm_flags[f], 0) << "frame " << f;
  EXPECT_EQ(adpcm_flags[30], 1);
  // Command 3: the Delta-T tone joins at frame 24 and sounds on after the
  // ADPCM-A sample has ended.
  for (int f = 25; f < 29; f++) EXPECT_GT(peak(f), 17000) << "frame " << f;
  for (int f = 31; f < 40; f++) {
    EXPECT_GT(peak(f), 6500) << "frame " << f;
    EXPECT_LT(peak(f), 7500) << "frame " << f;
  }

  // The regression vector: the first 16 samples of frames 12 (the note),
  // 20 (note and ADPCM-A), 28 (all three) and 40 (note, Delta-T and
  // ADPCM-A again), reviewed: a smooth sine of 1021, ADPCM-A steps held
  // over two or three samples (18,519 Hz into 44,100), the Delta-T's
  // interpolated slope. Both sides carry the same (every part is centred).
  const int16_t excerpt[4][16] = {
      {754, 728, 703, 675, 646, 610, 580, 549, 517, 483, 450, 416, 382, 346, 311, 275},
      {2655, 2644, 2631, -622, -637, -4440, -4457, -4479, -8070, -8092, -9501, -9524, -10810, -10834, -10860, -9740},
      {-3466, -3407, -3347, -2230, -2225, 827, 767, 705, 4336, 4222, 7601, 7431, 10448, 10228, 10008, 13485},
      {5259, 5261, 5265, 5270, 5184, 5134, 5038, 4949, 4863, 4693, 4556, 4566, 4376, 4132, 4410, 4174},
  };
  const int at[4] = {12, 20, 28, 40};
  for (int k = 0; k < 4; k++)
    for (int i = 0; i < 16; i++) {
      EXPECT_EQ(frames[at[k]][2 * i], excerpt[k][i]) << "frame " << at[k] << " sample " << i;
      EXPECT_EQ(frames[at[k]][2 * i + 1], excerpt[k][i]) << "frame " << at[k] << " sample " << i;
    }
}

}  // namespace
