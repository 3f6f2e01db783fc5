// The test cartridge's sound: nam1975 run by the program's main, headless,
// for 60 frames, its sound output writing a WAV file on the fake clock. The
// system ROM sends the sound commands 1, 2 and 3 in turn every 8 frames,
// and the sound program plays an FM note, an ADPCM-A sample and a Delta-T
// sample on them. The mixer's frames are caught as they reach the sound
// output and checked: the note's pitch, each sample's arrival and end, an
// excerpt of each part kept as a regression vector, and the WAV file
// holding them all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "audio/ym2610.h"
#include "driver.h"
#include "drivers/neogeo.h"
#include "msdos/audio.h"
#include "msdos/msdos.h"
#include "platform/seal.h"
#include "support/audio_scene.h"
#include "support/cart.h"
#include "support/cart_run.h"
#include "support/display_rig.h"
#include "support/machine_scene.h"
#include "support/test_games.h"
#include "support/ui_script.h"

namespace {

using namespace zolt_test;

constexpr int kFrames = 60;
std::vector<std::vector<int16_t>> frames;  // stereo pairs, one entry a frame
std::vector<uint8_t> adpcm_flags;          // the YM2610's ADPCM status at each frame

// At the start of frame f's UI handling: the mixer's frame f - 1 as the
// sound output took it.
void take_frame(int frame) {
  if (frame < 2) return;
  const int16_t* b = audio_stream.frame_buffer;
  frames.emplace_back(b, b + 2 * audio_stream.frame_samples);
  adpcm_flags.push_back(ym2610_chips ? ym2610_chip_read(0, 2) : 0xff);
}

// The samples of a 16-bit stereo PCM WAV file (empty when it is not one).
std::vector<int16_t> read_wav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(b.data() + 36, "data", 4) != 0 || b[22] != 2 || b[34] != 16)
    return samples;
  for (size_t i = 44; i + 1 < b.size(); i += 2) samples.push_back(static_cast<int16_t>(b[i] | b[i + 1] << 8));
  return samples;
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
  zolt_test::display_run_reset();
  TimedAudio::use(10000);  // the sound output on the fake clock, into a WAV file
  const std::string wav = ::testing::TempDir() + "neogeo_cart_sound.wav";
  std::remove(wav.c_str());
  pcmodel::seal_setup(pcmodel::AudioOutput::wav, wav);
  sound_restore_chip_table();
  zolt_test::ui_script_reset();
  frames.clear();
  adpcm_flags.clear();
  neo_irq = neo_irq_power_on;  // program-lifetime state, as a fresh program has it
  zolt_test::ui_script_quit_after(kFrames + 1);
  zolt_test::ui_script_set_frame_hook(take_frame);
  int rc = 0;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(zolt_test::run_cart_main(old_list, &rc, &out));
  ASSERT_EQ(rc, 0) << out;
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  // The WAV file holds the same samples: after the silence of the output's
  // start-up, from the note on, up to the last frame the play position
  // passed.
  const std::vector<int16_t> w = read_wav(wav);
  std::vector<int16_t> mixed;
  for (const auto& f : frames) mixed.insert(mixed.end(), f.begin(), f.end());
  size_t a = 0, b = 0;
  while (a < mixed.size() && mixed[a] == 0) a++;
  while (b < w.size() && w[b] == 0) b++;
  size_t same = 0;
  while (a + same < mixed.size() && b + same < w.size() && mixed[a + same] == w[b + same]) same++;
  EXPECT_GT(same, 45u * 1470);
  EXPECT_GE(same + 1470, w.size() - b);

  // Before the first command: silence.
  for (int f = 0; f < 7; f++) EXPECT_EQ(peak(f), 0) << "frame " << f;
  // Command 1: FM channel 2, algorithm 7, operator 4 alone at TL 0x10 (an
  // attenuation of 128 steps): its crest is the total-level table at 8 x
  // 128, (8168 >> 2) = 2042, halved by the mix: 1021 on both sides.
  for (int f = 8; f < 15; f++) EXPECT_EQ(peak(f), 1021) << "frame " << f;
  // F-number 0x26a, block 4, MUL 1: a step of trunc(0x26a x 64 x f x 64) >> 3
  // in a phase of 2^26, 44,100 times a second.
  const double fbase = 8000000.0 / 44100 / 144;
  const double hz = static_cast<double>(static_cast<uint32_t>(0x26a * 64 * fbase * 64) >> 3) * 44100 / (1 << 26);
  // Seven frames hold about 61 crossings: one more or less is 4.3 Hz.
  std::vector<int16_t> left;
  for (int f = 8; f < 15; f++)
    for (size_t i = 0; i < frames[f].size(); i += 2) left.push_back(frames[f][i]);
  int crossings = 0;
  for (size_t i = 1; i < left.size(); i++) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_NEAR(crossings / 2.0 / (left.size() / 44100.0), hz, 5.0);
  // Command 2: the ADPCM-A tone (0x800 bytes, 4094 nibbles at 8 MHz / 432)
  // joins at frame 15 and ends 13 frames later with its end flag.
  for (int f = 16; f < 23; f++) EXPECT_GT(peak(f), 11000) << "frame " << f;
  for (int f = 0; f < 27; f++) EXPECT_EQ(adpcm_flags[f], 0) << "frame " << f;
  EXPECT_EQ(adpcm_flags[29], 1);
  // Command 3: the Delta-T tone joins at frame 23 and sounds on after the
  // ADPCM-A sample has ended.
  for (int f = 24; f < 28; f++) EXPECT_GT(peak(f), 17000) << "frame " << f;
  for (int f = 30; f < 39; f++) {
    EXPECT_GT(peak(f), 6500) << "frame " << f;
    EXPECT_LT(peak(f), 7500) << "frame " << f;
  }

  // The regression vector: the first 16 samples of frames 12 (the note at
  // its trough), 20 (note and ADPCM-A), 28 (all three) and 40 (note,
  // Delta-T and ADPCM-A again), reviewed: a smooth sine of 1021, ADPCM-A
  // steps held over two or three samples (18,519 Hz into 44,100) on the
  // note's and the Delta-T's slopes. Both sides carry the same (every part
  // is centred). The Delta-T's share (frames 28 and 40) was renewed when
  // its ramp came to keep the step's fraction and to stop at each nibble's
  // level instead of running on past it.
  const int16_t excerpt[4][16] = {
      {-1016, -1019, -1021, -1021, -1021, -1019, -1013, -1008, -1002, -994, -986, -976, -962, -949, -934, -919},
      {6038, 8325, 8305, 8288, 10373, 10356, 9960, 9950, 9939, 8884, 8876, 6664, 6659, 3488, 3485, 3483},
      {2188, -1754, -2126, -2285, -7043, -7333, -10539, -10871, -14513, -14969, -15116, -16831, -17041, -17645,
       -17813, -17875},
      {-17, -339, -419, -4839, -5028, -8929, -9180, -12407, -12946, -13043, -14621, -14783, -16090, -16225, -16229,
       -16067},
  };
  const int at[4] = {12, 20, 28, 40};
  for (int k = 0; k < 4; k++)
    for (int i = 0; i < 16; i++) {
      EXPECT_EQ(frames[at[k]][2 * i], excerpt[k][i]) << "frame " << at[k] << " sample " << i;
      EXPECT_EQ(frames[at[k]][2 * i + 1], excerpt[k][i]) << "frame " << at[k] << " sample " << i;
    }
}

}  // namespace
