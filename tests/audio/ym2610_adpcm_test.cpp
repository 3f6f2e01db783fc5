// The YM2610's ADPCM-A channels and Delta-T unit: samples of synthetic
// nibble streams against decoders built here from the chip's tables, the
// end flags and their mask, missing and short sample regions, repeat,
// volume changes during play, and a state load that plays on exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/adpcm_render.h"
#include "audio/sndintrf.h"
#include "audio/ym2610.h"
#include "fileio.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/state_file.h"
#include "support/log_capture.h"
#include "ym2610_rig.h"

namespace {

using zolt_test::LogCapture;
using zolt_test::ref_freqbase;

std::vector<uint8_t> noise_bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

int16_t clip(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The nibble at a nibble address, high nibble first: an even address reads
// the byte into data (0 past the end), an odd one takes data's low nibble.
int nibble_at(const std::vector<uint8_t>& mem, uint32_t addr, uint8_t& data) {
  if (addr % 2 == 1) return data & 15;
  data = addr / 2 < mem.size() ? mem[addr / 2] : 0;
  return data >> 4;
}

// --- ADPCM-A model -------------------------------------------------------------

struct AdpcmAModel {
  const std::vector<uint8_t>& rom;  // reads past its end give 0
  uint32_t start, end;              // byte addresses
  int tl, il;                       // register values
  uint32_t step = static_cast<uint32_t>(static_cast<float>(ref_freqbase()) * 65536.0f / 3.0f);
  uint32_t addr = 0, pos = 0;
  int acc = 0, index = 0, out = 0;
  bool playing = true;
  int nibbles = 0;
  uint8_t data = 0;

  static int step_of(int index, int nibble) {
    static const int sizes[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,   66,  73,
                                  80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307,  337,
                                  371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
    const int v = sizes[index / 16] * (2 * (nibble & 7) + 1) / 8;
    return (nibble & 8) ? -v : v;
  }
  AdpcmAModel(const std::vector<uint8_t>& r, uint32_t s, uint32_t e, int t, int i)
      : rom(r), start(s), end(e), tl(t), il(i), addr(s * 2) {}

  int sample() {
    static const int change[8] = {-16, -16, -16, -16, 32, 80, 112, 144};
    if (!playing) return 0;
    pos += step;
    if (pos >= 0x10000) {
      for (uint32_t n = pos >> 16; n > 0; n--) {
        if ((addr & 0x1fffff) == ((end * 2) & 0x1fffff)) {
          playing = false;
          return 0;
        }
        const int nibble = nibble_at(rom, addr, data);
        addr++;
        nibbles++;
        acc += step_of(index, nibble);
        acc = ((acc + 2048) & 4095) - 2048;  // 12 bits, two's complement
        index = std::clamp(index + change[nibble & 7], 0, 768);
      }
      pos &= 0xffff;
      const int v = ((tl & 0x3f) ^ 0x3f) + ((il & 0x1f) ^ 0x1f);
      out = v > 62 ? 0 : ((acc * (15 - v % 8)) >> (v / 8 + 1)) & ~3;
    }
    return out;
  }
};

// --- Delta-T model ---------------------------------------------------------------

// The unit as the chip plays it: each nibble's level is the mean of the
// accumulator before and after it; the output goes in a straight line from
// the previous level to this one over the nibble, read one output sample
// ahead of the step position and reaching this level (times the volume) at
// the nibble's end, where it stays. At the end of a sample without repeat
// the last output is held.
struct DeltaTModel {
  const std::vector<uint8_t>& mem;
  uint32_t start, end;  // byte addresses
  bool repeat;
  uint32_t step;
  int volume;
  uint32_t addr, pos = 0;
  int acc = 0, delta = 127, from = 0, to = 0, out = 0;
  bool playing = true;
  uint8_t data = 0;
  int loops = 0;

  DeltaTModel(const std::vector<uint8_t>& m, uint32_t s, uint32_t e, bool r, int delta_n, int vol)
      : mem(m), start(s), end(e), repeat(r), addr(s * 2) {
    step = static_cast<uint32_t>(delta_n * ref_freqbase());
    volume = vol;
  }
  void set_volume(int v) {
    if (!playing && volume) out = static_cast<int>(static_cast<double>(out) / volume * v);
    volume = v;
  }
  int sample() {
    static const int acc_factor[16] = {1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15};
    static const int delta_factor[8] = {57, 57, 57, 57, 77, 102, 128, 153};
    if (!playing) return out;
    pos += step;
    for (; pos >= 0x10000; pos -= 0x10000) {
      if (addr == end * 2) {
        if (!repeat) {
          playing = false;
          return out;
        }
        loops++;
        addr = start * 2;
        acc = 0;
        delta = 127;
        to = 0;
      }
      const int nibble = nibble_at(mem, addr, data);
      addr = (addr + 1) % 0x2000000;
      const int before = acc;
      acc = std::clamp(acc + acc_factor[nibble] * delta / 8, -32768, 32767);
      delta = std::clamp(delta * delta_factor[nibble % 8] / 64, 127, 0x6000);
      from = to;
      to = before + (acc - before) / 2;
    }
    const double t = std::min<double>(pos + step, 65536.0) / 65536.0;  // exact: 16 fraction bits
    out = from * volume + static_cast<int>(std::trunc(static_cast<double>(to - from) * volume * t));
    return out;
  }
};

class Ym2610Adpcm : public zolt_test::Ym2610Rig {
 protected:
  void TearDown() override {
    adpcm_render_select(1);
    Ym2610Rig::TearDown();
  }
  void use_adpcma_rom(std::vector<uint8_t>& rom) {
    chip().pcmbuf = rom.data();
    chip().pcm_size = static_cast<uint32_t>(rom.size());
  }
  void use_deltat_memory(std::vector<uint8_t>& mem) {
    chip().deltat.memory = mem.data();
    chip().deltat.memory_size = static_cast<uint32_t>(mem.size());
  }
  // Channel c's sample from start to end (256-byte units), keyed on.
  static void adpcma_play(int c, int start, int end, int il) {
    reg_b(0x10 + c, start & 0xff);
    reg_b(0x18 + c, start >> 8);
    reg_b(0x20 + c, end & 0xff);
    reg_b(0x28 + c, end >> 8);
    reg_b(0x08 + c, il);
    reg_b(0x00, 1 << c);
  }
  static void deltat_play(int start, int end, int delta_n, int volume, int control, int pan = 0xc0) {
    reg(0x11, pan);
    reg(0x12, start & 0xff);
    reg(0x13, start >> 8);
    reg(0x14, end & 0xff);
    reg(0x15, end >> 8);
    reg(0x19, delta_n & 0xff);
    reg(0x1a, delta_n >> 8);
    reg(0x1b, volume);
    reg(0x10, control);
  }
  static uint8_t flags() { return ym2610_chip_read(0, 2); }
};

struct LevelCase {
  const char* name;
  int channel, tl, il;  // il holds the pan bits too
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class Ym2610AdpcmALevels : public Ym2610Adpcm, public ::testing::WithParamInterface<LevelCase> {};

// In the portable and the vector form of the block's output.
TEST_P(Ym2610AdpcmALevels, ANibbleStreamDecodesToTheTablesValues) {
  for (const int form : {0, 1}) {
    SCOPED_TRACE(form ? "vector form" : "portable form");
    adpcm_render_select(form);
    start_chip();
    const LevelCase& lc = GetParam();
    std::vector<uint8_t> rom = noise_bytes(0x400, 7);
    use_adpcma_rom(rom);
    reg_b(0x01, lc.tl);
    adpcma_play(lc.channel, 0x01, 0x02, lc.il);  // bytes 0x100-0x2ff
    AdpcmAModel model(rom, 0x100, 0x2ff, lc.tl, lc.il);
    std::vector<int> want;
    int ended_at = -1;
    for (int n = 0; n < 2800; n++) {
      want.push_back(model.sample());
      if (!model.playing && ended_at < 0) ended_at = n;
    }
    // The last byte (0x2ff) is never played: 0x3fe nibbles.
    EXPECT_EQ(model.nibbles, 0x3fe);
    ASSERT_GT(ended_at, 2000);
    const Stereo a = render(ended_at);
    EXPECT_EQ(flags(), 0);
    EXPECT_EQ(chip().adpcm[lc.channel].flag, 1);
    const Stereo b = render(2800 - ended_at);
    EXPECT_EQ(flags(), 1 << lc.channel);
    EXPECT_EQ(chip().adpcm[lc.channel].flag, 0);
    const bool left = (lc.il & 0x80) != 0, right = (lc.il & 0x40) != 0;
    for (int n = 0; n < 2800; n++) {
      const int16_t l = n < ended_at ? a.left[n] : b.left[n - ended_at];
      const int16_t r = n < ended_at ? a.right[n] : b.right[n - ended_at];
      ASSERT_EQ(l, left ? clip(want[n]) : 0) << "sample " << n;
      ASSERT_EQ(r, right ? clip(want[n]) : 0) << "sample " << n;
    }
    TearDown();
  }
}

const LevelCase level_cases[] = {
    {"FullLevelBothSides", 0, 0x3f, 0xdf},
    {"LowerLevelsLeft", 2, 0x30, 0x9a},
    {"QuietRight", 5, 0x28, 0x50},
    {"BelowTheSilentThreshold", 3, 0x00, 0xc0},
};
INSTANTIATE_TEST_SUITE_P(AdpcmA, Ym2610AdpcmALevels, ::testing::ValuesIn(level_cases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Steps of several nibbles a sample (a chip clocked fast against its
// rate): renders of 300 samples take both ways through a block.
TEST_F(Ym2610Adpcm, StepsOfSeveralNibblesDecodeAlike) {
  start_chip();
  std::vector<uint8_t> rom = noise_bytes(0x1000, 13);
  use_adpcma_rom(rom);
  reg_b(0x01, 0x3f);
  adpcma_play(4, 0x00, 0x0f, 0xdf);
  chip().adpcm[4].step = 0x4c000;  // 4.75 nibbles a sample
  AdpcmAModel model(rom, 0, 0xfff, 0x3f, 0xdf);
  model.step = 0x4c000;
  for (int part = 0; part < 6; part++) {
    const Stereo s = render(300);
    for (int n = 0; n < 300; n++) ASSERT_EQ(s.left[n], clip(model.sample())) << "part " << part << " sample " << n;
  }
  EXPECT_FALSE(model.playing);
  EXPECT_EQ(chip().adpcm[4].flag, 0);
  EXPECT_EQ(flags(), 0x10);
}

TEST_F(Ym2610Adpcm, FlagControlMasksAndClearsTheEndFlags) {
  start_chip();
  std::vector<uint8_t> rom = noise_bytes(0x200, 3);
  use_adpcma_rom(rom);
  reg_b(0x01, 0x3f);
  adpcma_play(1, 0, 0, 0xdf);
  adpcma_play(4, 0, 0, 0xdf);
  render(1500);
  EXPECT_EQ(flags(), 0x12);
  reg(0x1c, 0x02);  // channel 1's flag masked: cleared at once
  EXPECT_EQ(flags(), 0x10);
  adpcma_play(1, 0, 0, 0xdf);
  render(1500);
  EXPECT_EQ(chip().adpcm[1].flag, 0);  // it still stops at its end
  EXPECT_EQ(flags(), 0x10);
  reg(0x1c, 0x00);  // unmasked: the next end shows again
  adpcma_play(1, 0, 0, 0xdf);
  render(1500);
  EXPECT_EQ(flags(), 0x12);
  reg(0x1c, 0xff);
  EXPECT_EQ(flags(), 0);
  reg_b(0x00, 0x02);
  reg_b(0x00, 0x82);  // bit 7: the channel is stopped
  EXPECT_EQ(chip().adpcm[1].flag, 0);
}

TEST_F(Ym2610Adpcm, MissingOrShortRegionsLogAndStaySilentInside) {
  start_chip();
  {
    LogCapture log;
    reg_b(0x01, 0x3f);
    adpcma_play(0, 0, 0, 0xdf);
    EXPECT_EQ(log.lines, std::vector<std::string>{"YM2610: ADPCM-A rom not mapped\n"});
    EXPECT_EQ(chip().adpcm[0].flag, 0);
    deltat_play(0, 0, 0x5555, 0xff, 0x80);
    EXPECT_EQ(log.lines.back(), "YM Delta-T ADPCM rom not mapped\n");
    EXPECT_EQ(chip().deltat.portstate, 0);
    const Stereo s = render(500);
    for (int n = 0; n < 500; n++) ASSERT_EQ(s.left[n] | s.right[n], 0);
  }
  // A region of 0x100 bytes and a sample to 0x2ff: it plays, and what lies
  // past the region reads as 0.
  std::vector<uint8_t> rom = noise_bytes(0x100, 11);
  use_adpcma_rom(rom);
  LogCapture log;
  adpcma_play(0, 0, 0x02, 0xdf);
  adpcma_play(1, 0x02, 0x02, 0xdf);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"YM2610: ADPCM-A end out of range: $000002ff\n",
                                                 "YM2610: ADPCM-A end out of range: $000002ff\n",
                                                 "YM2610: ADPCM-A start out of range: $00000200\n"}));
  EXPECT_EQ(chip().adpcm[0].flag, 1);
  EXPECT_EQ(chip().adpcm[1].flag, 0);
  AdpcmAModel model(rom, 0, 0x2ff, 0x3f, 0xdf);
  const Stereo s = render(4000);
  for (int n = 0; n < 4000; n++) ASSERT_EQ(s.left[n], clip(model.sample())) << "sample " << n;
  EXPECT_EQ(chip().adpcm[0].flag, 0);

  // Delta-T: an end past the memory becomes its last byte.
  std::vector<uint8_t> mem = noise_bytes(0x180, 5);
  use_deltat_memory(mem);
  log.lines.clear();
  deltat_play(0, 0x10, 0x5555, 0xff, 0x80);
  EXPECT_EQ(log.lines, std::vector<std::string>{"YM Delta-T ADPCM end out of range: $000010ff\n"});
  EXPECT_EQ(chip().deltat.end, 0x17fu);
  deltat_play(0x02, 0x01, 0x5555, 0xff, 0x80);
  EXPECT_EQ(log.lines.back(), "YM Delta-T ADPCM start out of range: $00000200\n");
  EXPECT_EQ(chip().deltat.portstate, 0);

  // Addresses a state file might hold, far outside both regions.
  chip().adpcm[2].flag = 1;
  chip().adpcm[2].step = chip().adpcm[0].step;
  chip().adpcm[2].now_addr = 0xfffff0;
  chip().adpcm[2].end = 0x10;
  chip().deltat.portstate = 0x90;
  chip().deltat.now_addr = 0x1fffff0;
  chip().deltat.start = 0xffff00;
  chip().deltat.end = 0xffffff;
  render(5000);  // reads stay inside: the sanitizer build checks it
  EXPECT_EQ(chip().deltat.portstate, 0x90);
}

struct DeltaCase {
  const char* name;
  int start, end;  // 256-byte units
  int delta_n, volume, control, pan;
};
void PrintTo(const DeltaCase& c, std::ostream* os) { *os << c.name; }

class Ym2610DeltaT : public Ym2610Adpcm, public ::testing::WithParamInterface<DeltaCase> {};

// Whole renders of 6000 samples, then renders of 1 to 37 samples in turn
// (the sample's end and its repeat fall at every place in a render), in
// the portable and the vector form of the output ramp.
TEST_P(Ym2610DeltaT, SamplesMatchTheModel) {
  for (int run = 0; run < 4; run++) {
    const int form = run / 2;
    const bool chunked = run % 2 != 0;
    SCOPED_TRACE(chunked ? "renders of 1 to 37 samples" : "one render");
    SCOPED_TRACE(form ? "vector ramp" : "portable ramp");
    adpcm_render_select(form);
    start_chip();
    const DeltaCase& dc = GetParam();
    std::vector<uint8_t> mem = noise_bytes(0x800, 21);
    // Runs of one nibble drive the accumulator and the delta to their clamps.
    std::fill(mem.begin() + 0x100, mem.begin() + 0x140, 0x77);
    std::fill(mem.begin() + 0x140, mem.begin() + 0x180, 0xff);
    use_deltat_memory(mem);
    deltat_play(dc.start, dc.end, dc.delta_n, dc.volume, dc.control, dc.pan);
    DeltaTModel model(mem, static_cast<uint32_t>(dc.start) << 8, (static_cast<uint32_t>(dc.end) << 8) + 255,
                      (dc.control & 0x10) != 0, dc.delta_n, dc.volume);
    const bool repeat = (dc.control & 0x10) != 0;
    const int length = 6000;
    for (int done = 0, chunk = 1; done < length; done += chunk, chunk = chunk % 37 + 1) {
      if (!chunked) chunk = length;
      const Stereo s = render(chunk);
      for (int i = 0; i < chunk; i++) {
        const size_t k = static_cast<size_t>(i);
        const int v = model.sample() >> 9;
        ASSERT_EQ(s.left[k], dc.pan & 0x80 ? clip(v) : 0) << "sample " << done + i;
        ASSERT_EQ(s.right[k], dc.pan & 0x40 ? clip(v) : 0) << "sample " << done + i;
      }
    }
    if (repeat) {
      EXPECT_GE(model.loops, 2);  // it looped, without an end flag
      EXPECT_EQ(flags(), 0);
      EXPECT_NE(chip().deltat.portstate, 0);
    } else {
      EXPECT_FALSE(model.playing);
      EXPECT_EQ(flags(), 0x80);
      EXPECT_EQ(chip().deltat.portstate, 0);
    }
    TearDown();
  }
}

// Delta-N 0x1234 is a 4 kHz sample and 0x9000 one of 31 kHz, each at a
// full and a low volume (where a step truncated to a whole number per
// output sample would fall short by a quarter or more).
const DeltaCase delta_cases[] = {
    {"OnceToTheEndRaisesBit7AndHolds", 0x00, 0x02, 0x5555, 0xff, 0x80, 0xc0},
    {"RepeatLoopsWithoutTheFlag", 0x01, 0x01, 0x9000, 0xc0, 0x90, 0xc0},
    {"SlowStepInterpolatesLeft", 0x00, 0x00, 0x1234, 0x80, 0x80, 0x80},
    {"FastStepSeveralNibblesASampleRight", 0x02, 0x05, 0xffff, 0xff, 0x90, 0x40},
    {"SlowStepLowVolumeHolds", 0x00, 0x00, 0x1234, 0x20, 0x80, 0xc0},
    {"FastStepLowVolumeHolds", 0x01, 0x02, 0x9000, 0x20, 0x80, 0xc0},
    {"SlowStepFullVolumeHolds", 0x02, 0x02, 0x1234, 0xff, 0x80, 0xc0},
};
INSTANTIATE_TEST_SUITE_P(DeltaT, Ym2610DeltaT, ::testing::ValuesIn(delta_cases),
                         [](const ::testing::TestParamInfo<DeltaCase>& info) { return std::string(info.param.name); });

// Sample by sample on the chip: within a nibble the output climbs by the
// exact share of the step (no whole-number step), and the last output of
// each nibble, the one after which the next nibble is decoded, is that
// nibble's level times the volume.
TEST_F(Ym2610Adpcm, DeltaTRampReachesEachNibblesLevel) {
  start_chip();
  std::vector<uint8_t> mem = noise_bytes(0x200, 5);
  use_deltat_memory(mem);
  for (int volume : {0x20, 0xff}) {
    deltat_play(0, 0x01, 0x1234, volume, 0x80);
    const DeltaT& d = chip().deltat;
    int closed = 0, moving = 0;
    for (int n = 0; n < 3000 && d.portstate; n++) {
      render(1);
      if (!d.portstate) break;
      const int64_t span = int64_t(d.next_leveling - d.old_leveling) * volume;
      const uint32_t ahead = d.now_step + d.step;
      if (ahead >= 0x10000) {
        EXPECT_EQ(d.adpcml, d.next_leveling * volume) << "sample " << n;
        closed++;
      } else {
        const int64_t exact = int64_t(d.old_leveling) * volume + span * ahead / 0x10000;
        EXPECT_EQ(d.adpcml, exact) << "sample " << n;
        moving += span != 0;
      }
    }
    EXPECT_GT(closed, 200) << "volume " << volume;
    EXPECT_GT(moving, 1500) << "volume " << volume;
  }
}

// A sample's end without repeat keeps its last level on the output until
// the next key-on, which starts from 0 again; key-off and a chip reset are
// silent at once.
TEST_F(Ym2610Adpcm, DeltaTEndWithoutRepeatHoldsTheLastLevel) {
  start_chip();
  std::vector<uint8_t> mem = noise_bytes(0x200, 3);
  use_deltat_memory(mem);
  deltat_play(0, 0x00, 0x9000, 0xc0, 0x80);
  Stereo s = render(800);
  ASSERT_EQ(chip().deltat.portstate, 0);
  ASSERT_EQ(flags(), 0x80);
  // Where it ended: from there on every sample is the last level.
  size_t at = s.left.size() - 1;
  const int16_t held = s.left[at];
  ASSERT_NE(held, 0) << "the sample ends away from 0 (pick other data)";
  while (at > 0 && s.left[at - 1] == held) at--;
  EXPECT_NEAR(double(at), 510 / (0x9000 * zolt_test::ref_freqbase() / 65536), 3);  // 510 nibbles
  const Stereo later = render(500);
  for (int16_t v : later.left) ASSERT_EQ(v, held);
  for (int16_t v : later.right) ASSERT_EQ(v, held);
  // A volume change scales the held level.
  reg(0x1b, 0x60);
  EXPECT_EQ(render(1).left[0], clip((chip().deltat.adpcml) >> 9));
  EXPECT_NEAR(render(1).left[0], held / 2, 1);
  // Key-on: from 0.
  reg(0x1b, 0xc0);
  reg(0x10, 0x80);
  EXPECT_EQ(render(1).left[0], 0);
  // Key-off while playing, or after the end: silent.
  reg(0x10, 0x01);
  for (int16_t v : render(100).left) ASSERT_EQ(v, 0);
  deltat_play(0, 0x00, 0x9000, 0xc0, 0x80);
  render(800);
  ASSERT_NE(render(1).left[0], 0);
  reg(0x10, 0x01);
  for (int16_t v : render(100).left) ASSERT_EQ(v, 0);
  // A reset after the end: silent.
  deltat_play(0, 0x00, 0x9000, 0xc0, 0x80);
  render(800);
  ASSERT_NE(render(1).left[0], 0);
  ym2610_chip_reset(0);
  for (int16_t v : render(100).left) ASSERT_EQ(v, 0);
}

TEST_F(Ym2610Adpcm, DeltaTVolumeChangeRescalesTheLevelAtOnce) {
  start_chip();
  std::vector<uint8_t> mem = noise_bytes(0x400, 9);
  use_deltat_memory(mem);
  deltat_play(0, 0x03, 0x3000, 0xf0, 0x90);
  DeltaTModel model(mem, 0, 0x3ff, true, 0x3000, 0xf0);
  std::vector<int> want, got;
  for (int volume : {0xf0, 0x40, 0x00, 0x90}) {
    if (volume != 0xf0) {
      reg(0x1b, volume);
      model.set_volume(volume);
    }
    const Stereo s = render(777);
    for (int n = 0; n < 777; n++) {
      got.push_back(s.left[n]);
      want.push_back(clip(model.sample() >> 9));
    }
  }
  EXPECT_EQ(got, want);
  // Stopping: bit 0 without bit 7.
  reg(0x10, 0x01);
  EXPECT_EQ(chip().deltat.portstate, 0);
}

// --- State ---------------------------------------------------------------------

class Ym2610State : public Ym2610Adpcm, public ::testing::WithParamInterface<bool> {};

// Every unit playing: FM with detune, key scaling and the LFO, two ADPCM-A
// channels, the Delta-T unit. A state saved mid-sample plays on exactly,
// in the same chip or in chip records started afresh.
TEST_P(Ym2610State, ALoadedStatePlaysOnExactly) {
  const bool fresh = GetParam();
  start_chip();
  std::vector<uint8_t> rom = noise_bytes(0x1000, 1);
  std::vector<uint8_t> mem = noise_bytes(0x1000, 2);
  use_adpcma_rom(rom);
  use_deltat_memory(mem);
  reg(0x22, 0x0b);
  const int op_regs[][2] = {{0x31, 0x71}, {0x35, 0x32}, {0x39, 0x14}, {0x3d, 0x01}, {0x41, 0x20}, {0x45, 0x28},
                            {0x49, 0x30}, {0x4d, 0x04}, {0x51, 0xdf}, {0x55, 0x9c}, {0x59, 0x5a}, {0x5d, 0x18},
                            {0x61, 0x85}, {0x65, 0x03}, {0x69, 0x87}, {0x6d, 0x02}, {0x71, 0x02}, {0x75, 0x01},
                            {0x79, 0x03}, {0x7d, 0x01}, {0x81, 0x24}, {0x85, 0x35}, {0x89, 0x46}, {0x8d, 0x57},
                            {0xb1, 0x2c}, {0xb5, 0xf6}, {0xa5, 0x2b}, {0xa1, 0x9d}, {0x28, 0xf1}};
  for (const auto& r : op_regs) reg(r[0], r[1]);
  reg_b(0x01, 0x38);
  adpcma_play(0, 0x00, 0x0f, 0xdc);
  adpcma_play(3, 0x02, 0x05, 0x97);
  reg(0x1c, 0x08);
  deltat_play(0x01, 0x0e, 0x4321, 0xb0, 0x90);
  render(1234);
  const std::vector<uint8_t> file = zolt_test::save_state_bytes();
  // On from there: the note is keyed off half-way.
  const auto play_on = [] {
    Stereo s = render(1500);
    reg(0x28, 0x01);
    const Stereo rest = render(1500);
    s.left.insert(s.left.end(), rest.left.begin(), rest.left.end());
    s.right.insert(s.right.end(), rest.right.begin(), rest.right.end());
    return s;
  };
  const Stereo a = play_on();

  if (fresh) {
    sound_system_stop();
    state_save_clear_all();
    ASSERT_EQ(sound_system_start(), 0);
    use_adpcma_rom(rom);
    use_deltat_memory(mem);
  } else {
    reg(0x28, 0x01);  // everything different before the load
    reg(0x22, 0x00);
    reg_b(0x00, 0xbf);
    reg(0x10, 0x01);
    render(500);
  }
  zolt_test::load_state_bytes(file);
  const Stereo b = play_on();
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  bool heard = false;
  for (int16_t v : a.left) heard |= v != 0;
  EXPECT_TRUE(heard);
}

INSTANTIATE_TEST_SUITE_P(Load, Ym2610State, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "IntoFreshChips" : "IntoTheSameChips");
});

}  // namespace
