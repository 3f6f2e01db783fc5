// The sound-chip table's queries and the four sound latches: writes land at
// the next timer service, a value overwritten before it was read is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sndintrf.h"
#include "cpuintrf.h"
#include "support/log_capture.h"
#include "support/sound_rig.h"
#include "support/testcpu.h"
#include "timer.h"

using namespace zolt_test;

namespace {

struct LatchOps {
  const char* name;
  uint8_t (*r)(uint32_t);
  uint16_t (*r16)(uint32_t, uint32_t);
  void (*w)(uint32_t, uint8_t);
  void (*w16)(uint32_t, uint16_t, uint32_t);
  void (*clear)(uint32_t, uint8_t);
  const char* warning;  // the start of its overwrite warning
};

const LatchOps latch_ops[] = {
    {"latch1", sound_latch_r, sound_latch_16_r, sound_latch_w, sound_latch_16_w, sound_latch_clear_w,
     "Warning: sound latch written before being read."},
    {"latch2", sound_latch2_r, sound_latch2_16_r, sound_latch2_w, sound_latch2_16_w, sound_latch2_clear_w,
     "Warning: sound latch 2 written before being read."},
    {"latch3", sound_latch3_r, sound_latch3_16_r, sound_latch3_w, sound_latch3_16_w, sound_latch3_clear_w,
     "Warning: sound latch 3 written before being read."},
    {"latch4", sound_latch4_r, sound_latch4_16_r, sound_latch4_w, sound_latch4_16_w, sound_latch4_clear_w,
     "Warning: sound latch 4 written before being read."},
};

// A machine without CPUs and the timer system started: each timer service
// fires the timers next due.
class SoundLatch : public ::testing::TestWithParam<LatchOps> {
 protected:
  MachineDefinition machine = make_test_machine();

  void SetUp() override {
    use_test_machine(&machine);
    cpuintrf_init();
    timer_system_init();
    timer_start_oneshot(TIME_NEVER, 0, nullptr);
  }
  void service() {
    int cpu, cycles;
    timer_next_slice(&cpu, &cycles);
  }
  // Writes a value and lets it land, then reads it so the latch starts read.
  void settle(uint8_t value) {
    GetParam().w(0, value);
    service();
    GetParam().r(0);
  }
};

TEST_P(SoundLatch, WriteIsSeenOnlyAfterTheNextTimerService) {
  const LatchOps& op = GetParam();
  settle(0x00);
  op.w(0, 0x5a);
  EXPECT_EQ(op.r(0), 0x00);  // the other CPU still reads the old value
  service();
  EXPECT_EQ(op.r(0), 0x5a);
  EXPECT_EQ(op.r16(0, 0), 0x5a);
  sound_system_reset();  // a machine reset keeps the latches
  EXPECT_EQ(op.r(0), 0x5a);
}

TEST_P(SoundLatch, OverwriteBeforeReadWarnsOnlyWhenTheValueDiffers) {
  const LatchOps& op = GetParam();
  settle(0x07);
  LogCapture log;
  op.w(0, 0x12);
  service();
  op.w(0, 0x34);  // 0x12 not read yet
  service();
  op.w(0, 0x34);  // the same value again: no warning
  service();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], std::string(op.warning) + " Previous: 12, new: 34\n");
  EXPECT_EQ(op.r(0), 0x34);
  op.w(0, 0x56);  // read since: no warning
  service();
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_P(SoundLatch, WordWriteKeepsTheMaskedBits) {
  const LatchOps& op = GetParam();
  op.w16(0, 0x1234, 0x0000);
  service();
  EXPECT_EQ(op.r16(0, 0), 0x1234);
  op.w16(0, 0xabcd, 0xff00);  // keeps the high byte
  service();
  EXPECT_EQ(op.r16(0, 0), 0x12cd);
  EXPECT_EQ(op.r(0), 0xcd);
  op.w16(0, 0xef00, 0x00ff);
  service();
  EXPECT_EQ(op.r16(0, 0), 0xefcd);
}

TEST_P(SoundLatch, ClearTakesTheClearValueAtOnce) {
  const LatchOps& op = GetParam();
  settle(0x44);
  sound_latch_set_clear_value(0x9c);
  op.clear(0, 0);
  EXPECT_EQ(op.r(0), 0x9c);
  sound_latch_set_clear_value(0);
  op.clear(0, 0);
  EXPECT_EQ(op.r(0), 0x00);
}

INSTANTIATE_TEST_SUITE_P(All, SoundLatch, ::testing::ValuesIn(latch_ops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundChipTable, EntriesCarryTheirNumbersAndAnswerTheQueries) {
  for (int i = 0; i < SOUND_COUNT; i++) EXPECT_EQ(sndintf[i].sound_num, i);
  const int32_t header[2] = {2, 8000000};
  struct Case {
    int type;
    const char* name;
    int count, clock;
  } cases[] = {
      {SOUND_DUMMY, "", 0, 0},          {SOUND_AY8910, "AY-8910", 2, 8000000}, {SOUND_YM2610, "YM2610", 2, 8000000},
      {SOUND_YM2610B, "YM2610B", 2, 8000000}, {5, "", 0, 0},                  {-1, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const SoundSlot slot{c.type, header};
    EXPECT_STREQ(sound_chip_name(&slot), c.name);
    EXPECT_EQ(sound_chip_count(&slot), c.count);
    EXPECT_EQ(sound_chip_clock(&slot), c.clock);
  }
}

// A chip type of the tests' own in the table's AY-8910 entry: it opens a
// stream at its start and records every call, with what was running then.
std::vector<std::string> chip_events;
int chip_start_result = 0;
void chip_render(int, int16_t* buffer, int length) {
  chip_events.push_back("render " + std::to_string(length));
  for (int i = 0; i < length; i++) buffer[i] = 0;
}
int chip_start(const SoundSlot* slot) {
  chip_events.push_back("start, mixer running " + std::to_string(audio_stream.started) + ", clock " +
                        std::to_string(sound_chip_clock(slot)));
  stream_open("test chip", MIXER(100, MIXER_PAN_CENTER), 44100, 0, chip_render);
  return chip_start_result;
}
void chip_stop() { chip_events.push_back("stop, mixer running " + std::to_string(audio_stream.started)); }
void chip_update() { chip_events.push_back("update"); }
void chip_reset() { chip_events.push_back("reset"); }

const int32_t chip_header[2] = {1, 3579545};

class SoundLifecycle : public SoundRig {
 protected:
  void SetUp() override {
    chip_events.clear();
    chip_start_result = 0;
    sndintf[SOUND_AY8910] = {SOUND_AY8910, "AY-8910", sndintf[1].chip_count, sndintf[1].chip_clock, chip_start,
                             chip_stop, chip_update, chip_reset};
    first_slot = {SOUND_AY8910, chip_header};
  }
};

TEST_F(SoundLifecycle, ChipsStartAfterTheMixerAndStopBeforeIt) {
  start(44100, false, false);
  sound_system_reset();
  frame();
  sound_system_stop();
  EXPECT_EQ(chip_events, (std::vector<std::string>{"start, mixer running 1, clock 3579545", "reset", "update",
                                                   "render 736", "stop, mixer running 1"}));
  EXPECT_EQ(audio_stream.started, 0);
  EXPECT_EQ(Machine->samples, nullptr);
  // The frame position has no frame to count in once sound has stopped.
  EXPECT_EQ(sound_frame_position(100), 0);
}

TEST_F(SoundLifecycle, FailingChipFailsTheStart) {
  chip_start_result = 1;
  start_result = 1;
  start(44100, false, false);
  EXPECT_EQ(chip_events.size(), 1u);
}

TEST_F(SoundLifecycle, EntryWithTheWrongNumberFailsTheStartWithItsLog) {
  sndintf[SOUND_YM2610].sound_num = 9;
  start_result = 1;
  LogCapture log;
  start(44100, false, false);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Using Null output (timed) at 16-bit mono 44100 Hz\n",
                                                 "set sample rate: 44100\n", "Sound #2 wrong ID 9: check enum SOUND_... in src/sndintrf.h!\n",
                                                 "ID  0: \n", "ID  1: AY-8910\n"}));
  EXPECT_TRUE(chip_events.empty());
  EXPECT_EQ(audio_stream.started, 0);
  EXPECT_EQ(zolt_test::stream_data_created(), 0);
}

TEST_F(SoundLifecycle, FramePositionCountsFromTheFrameStartAndStaysInRange) {
  start(44100, false, false);
  std::vector<int> seen;
  at(0.0, [&] { seen.push_back(sound_frame_position(600)); });
  at(1.0 / 120, [&] {
    seen.push_back(sound_frame_position(600));
    seen.push_back(sound_frame_position(-600));
  });
  frame();
  EXPECT_EQ(seen, (std::vector<int>{0, 300, -300}));
  EXPECT_EQ(sound_frame_position(600), 0);  // right after the frame update
  // Long past the frame's end without an update: never more than the length.
  seen.clear();
  at(0.1, [&] {
    seen.push_back(sound_frame_position(600));
    seen.push_back(sound_frame_position(-600));
  });
  int cpu, cycles;
  for (int i = 0; i < 4 && seen.empty(); i++) timer_next_slice(&cpu, &cycles);
  EXPECT_EQ(seen, (std::vector<int>{600, -600}));
}

}  // namespace
