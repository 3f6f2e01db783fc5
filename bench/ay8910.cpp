// AY-3-8910 render throughput: one chip at the YM2610's SSG clock (2 MHz)
// with two tones, noise on the third channel and a running envelope,
// rendered at 44,100 Hz in frames of 735 samples; prints emulated seconds
// of sound per second as a multiple of real time.
#include <chrono>
#include <cstdio>
#include <vector>

#include "audio/ay8910.h"
#include "audio/sndintrf.h"
#include "driver.h"
#include "support/testcpu.h"
#include "timer.h"

namespace {

constexpr int kRuns = 5;
constexpr int kSeconds = 60;
constexpr int kRate = 44100;
constexpr int kFrame = kRate / 60;

double run_once() {
  timer_system_init();
  timer_start_oneshot(TIME_NEVER, 0, nullptr);
  if (sound_system_start() != 0) return 0;
  ay8910_reset_chip(0);
  const int regs[][2] = {{0, 0x2c}, {1, 1}, {2, 0x05}, {3, 2}, {6, 7},   {7, 0x1c},
                         {8, 12},   {9, 0x10}, {10, 9},  {11, 40}, {12, 0}, {13, 0x0e}};
  for (const auto& r : regs) ay8910_write_reg(0, r[0], r[1]);
  std::vector<int16_t> out[3];
  for (auto& o : out) o.resize(kFrame);
  int16_t* bufs[3] = {out[0].data(), out[1].data(), out[2].data()};
  long sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kSeconds * 60; f++) {
    ay8910_render(0, bufs, kFrame);
    sum += out[0][0] + out[1][kFrame / 2] + out[2][kFrame - 1];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sound_system_stop();
  ay8910_release_after();
  if (sum == -1) std::printf("\n");  // keeps the renders
  return kSeconds / seconds;
}

}  // namespace

int main() {
  static Ay8910Interface intf{};
  intf.num = 1;
  intf.baseclock = 2000000;
  intf.mixing_level[0] = 25;
  MachineDefinition machine = zolt_test::make_test_machine();
  machine.sound[0] = {SOUND_AY8910, &intf};
  zolt_test::use_test_machine(&machine, kRate);
  double best = 0;
  for (int run = 0; run < kRuns; run++) {
    const double x = run_once();
    if (x > best) best = x;
  }
  std::printf("ay8910: %.0f x-realtime\n", best);
  return 0;
}
