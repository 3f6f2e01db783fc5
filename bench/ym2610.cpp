// YM2610 render throughput at the Neo-Geo's set-up (8 MHz, 44,100 Hz): four
// FM channels keyed (one with the LFO's vibrato and tremolo), six ADPCM-A
// channels, the Delta-T unit looping and the SSG part with two tones and
// noise, rendered in frames of 735 samples; prints emulated seconds of sound
// per second as a multiple of real time.
// Counted (scripts/bench --instructions): the host instructions per sample
// of 60 frames after 30 of warm-up.
#include <chrono>
#include <cstdio>
#include <vector>

#include "audio/ay8910.h"
#include "bench.h"
#include "audio/sndintrf.h"
#include "audio/ym2610.h"
#include "driver.h"
#include "state.h"
#include "support/testcpu.h"
#include "timer.h"

namespace {

constexpr int kRuns = 5;
constexpr int kSeconds = 30;
constexpr int kRate = 44100;
constexpr int kFrame = kRate / 60;

void reg(int r, int v) {
  ym2610_chip_write(0, 0, r);
  ym2610_chip_write(0, 1, v);
}
void reg_b(int r, int v) {
  ym2610_chip_write(0, 2, r);
  ym2610_chip_write(0, 3, v);
}
void channel_reg(int ch, int r, int v) {
  if (ch >= 4)
    reg_b(r + ch - 4, v);
  else
    reg(r + ch, v);
}

std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

void set_up() {
  // SSG: tones A and B, noise on C.
  const int ssg[][2] = {{0, 0x2c}, {1, 1}, {2, 0x05}, {3, 2}, {6, 7}, {7, 0x1c}, {8, 12}, {9, 10}, {10, 9}};
  for (const auto& r : ssg) reg(r[0], r[1]);
  reg(0x22, 0x0c);  // LFO on
  // FM channels 2, 3, 5 and 6 (key numbers 1, 2, 5, 6), each a different algorithm.
  const int chans[4] = {1, 2, 5, 6};
  for (int i = 0; i < 4; i++) {
    const int ch = chans[i];
    for (int op = 0; op < 16; op += 4) {
      channel_reg(ch, 0x30 + op, 0x11 + op / 4);
      channel_reg(ch, 0x40 + op, op == 12 ? 0x04 : 0x1c);
      channel_reg(ch, 0x50 + op, 0x5f);
      channel_reg(ch, 0x60 + op, 0x85);
      channel_reg(ch, 0x70 + op, 0x02);
      channel_reg(ch, 0x80 + op, 0x2f);
    }
    channel_reg(ch, 0xb0, 0x20 | (i * 2 + 1));
    channel_reg(ch, 0xb4, i == 0 ? 0xf7 : 0xc0);
    channel_reg(ch, 0xa4, 0x22 + i * 8);
    channel_reg(ch, 0xa0, 0x6a + i * 16);
    reg(0x28, 0xf0 | ch);
  }
  // ADPCM-A: six channels over 256 KB.
  reg_b(0x01, 0x3f);
  for (int c = 0; c < 6; c++) {
    reg_b(0x08 + c, 0xc0 | (0x1f - c));
    reg_b(0x10 + c, (c * 0x28) & 0xff);
    reg_b(0x18 + c, 0);
    reg_b(0x20 + c, (c * 0x28 + 0x27) & 0xff);
    reg_b(0x28 + c, 0);
  }
  reg_b(0x00, 0x3f);
  // Delta-T, looping over 64 KB.
  const int dt[][2] = {{0x11, 0xc0}, {0x12, 0}, {0x13, 0}, {0x14, 0xff}, {0x15, 0}, {0x19, 0x55}, {0x1a, 0x55},
                       {0x1b, 0xc0}, {0x10, 0x90}};
  for (const auto& r : dt) reg(r[0], r[1]);
}

constexpr int kCountedWarmUp = 30, kCounted = 60;

// Renders kSeconds of sound (counted: the reduced workload); gives seconds
// of sound per second.
double run_once(std::vector<uint8_t>& adpcma, std::vector<uint8_t>& deltat) {
  timer_system_init();
  timer_start_oneshot(TIME_NEVER, 0, nullptr);
  state_save_clear_all();
  if (sound_system_start() != 0) return 0;
  Ym2610Chip& chip = ym2610_chips[0];
  chip.pcmbuf = adpcma.data();
  chip.pcm_size = static_cast<uint32_t>(adpcma.size());
  chip.deltat.memory = deltat.data();
  chip.deltat.memory_size = static_cast<uint32_t>(deltat.size());
  set_up();
  std::vector<int16_t> out[5];
  for (auto& o : out) o.resize(kFrame);
  int16_t* fm[2] = {out[0].data(), out[1].data()};
  int16_t* ssg[3] = {out[2].data(), out[3].data(), out[4].data()};
  long sum = 0;
  auto frame = [&] {
    ym2610_render(0, fm, kFrame);
    ay8910_render(chip.ssg_chip, ssg, kFrame);
    // Ended ADPCM-A channels start again.
    const uint8_t ended = ym2610_chip_read(0, 2);
    if (ended) {
      reg(0x1c, ended);
      reg(0x1c, 0);
      reg_b(0x00, ended);
    }
    sum += out[0][0] + out[1][kFrame / 2] + out[2][kFrame - 1];
  };
  auto start = std::chrono::steady_clock::now();
  if (zolt_bench::counting()) {
    for (int f = 0; f < kCountedWarmUp; f++) frame();
    zolt_bench::measured([&] {
      for (int f = 0; f < kCounted; f++) frame();
    });
  } else {
    for (int f = 0; f < kSeconds * 60; f++) frame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sound_system_stop();
  state_save_clear_all();
  if (sum == -1) std::printf("\n");  // keeps the renders
  return kSeconds / seconds;
}

}  // namespace

int main() {
  static Ym2610Interface intf{};
  intf.ssg.num = 1;
  intf.ssg.baseclock = 8000000;
  intf.ssg.mixing_level[0] = 0x080f;
  intf.delta_t_region[0] = 0x93;
  intf.adpcm_a_region[0] = 0x92;
  intf.fm_mixing_level[0] = 0x02640164;
  MachineDefinition machine = zolt_test::make_test_machine();
  machine.sound_attributes = SOUND_SUPPORTS_STEREO;
  machine.sound[0] = {SOUND_YM2610, &intf};
  zolt_test::use_test_machine(&machine, kRate);
  std::vector<uint8_t> adpcma = noise(0x40000, 1);
  std::vector<uint8_t> deltat = noise(0x10000, 2);
  if (zolt_bench::counting()) {
    run_once(adpcma, deltat);
    zolt_bench::count("ym2610", kCounted * kFrame, "sample");
    return 0;
  }
  double best = 0;
  for (int run = 0; run < kRuns; run++) {
    const double x = run_once(adpcma, deltat);
    if (x > best) best = x;
  }
  std::printf("ym2610: %.0f x-realtime\n", best);
  return 0;
}
