// The sound-chip table's queries and the four sound latches: writes land at
// the next timer service, a value overwritten before it was read is logged.
#include <gtest/gtest.h>

#include <string>

#include "audio/sndintrf.h"
#include "cpuintrf.h"
#include "support/log_capture.h"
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

}  // namespace
