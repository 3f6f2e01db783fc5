// Mixer throughput: 16 stream channels at the Neo-Geo's FM rate (eight
// two-channel streams panned left and right), FIR resampled into 44,100 Hz
// stereo frames at 60 frames per second; prints emulated seconds of sound
// per second as a multiple of real time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "audio/mixer_render.h"
#include "audio/sndintrf.h"
#include "audio/streams.h"
#include "driver.h"
#include "options.h"
#include "support/testcpu.h"
#include "timer.h"

namespace {

constexpr int kRuns = 5;
constexpr int kFrames = 60 * 20;  // 20 emulated seconds a run
constexpr int kFmRate = 8000000 / 144;

// A second of each pair's sound, computed once; the render copies from it.
std::vector<int16_t> tone[8][2];
int tone_pos[8];

void render(int param, int16_t** buffers, int length) {
  for (int side = 0; side < 2; side++) {
    const int16_t* t = tone[param][side].data();
    int pos = tone_pos[param];
    for (int done = 0; done < length;) {
      const int n = std::min(length - done, kFmRate - pos);
      std::memcpy(buffers[side] + done, t + pos, static_cast<size_t>(n) * sizeof(int16_t));
      done += n;
      pos = (pos + n) % kFmRate;
    }
  }
  tone_pos[param] = (tone_pos[param] + length) % kFmRate;
}

double run_once() {
  timer_system_init();
  timer_start_oneshot(TIME_NEVER, 0, nullptr);
  if (sound_system_start() != 0) return 0;
  for (int p = 0; p < 8; p++) {
    const char* names[2] = {"FM L", "FM R"};
    const int levels[2] = {MIXER(100, MIXER_PAN_LEFT), MIXER(100, MIXER_PAN_RIGHT)};
    stream_open_multi(2, names, levels, kFmRate, p, render);
  }
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; f++) sound_frame_update();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sound_system_stop();
  return (kFrames / 60.0) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  for (int p = 0; p < 8; p++)
    for (int side = 0; side < 2; side++) {
      tone[p][side].resize(kFmRate);
      for (int i = 0; i < kFmRate; i++)
        tone[p][side][static_cast<size_t>(i)] =
            static_cast<int16_t>(3000 * std::sin(2 * 3.14159265358979323846 * (220 + 110 * p + side * 3) * i / kFmRate));
    }
  if (argc > 1 && std::strcmp(argv[1], "--portable") == 0) mixer_render_select(0);

  MachineDefinition machine = zolt_test::make_test_machine();
  machine.sound_attributes = SOUND_SUPPORTS_STEREO;
  zolt_test::use_test_machine(&machine, 44100);
  options.use_filter = 1;

  double best = 0;
  for (int run = 0; run < kRuns; run++) {
    const double x = run_once();
    if (x > best) best = x;
  }
  std::printf("mixer: %.0f x-realtime\n", best);
  return 0;
}
