// The YM2610 chip interface: the read ports, the register dispatch, the
// timers and their flags, the IRQ line, reset, the bus handlers and the
// state save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/ym2610.h"
#include "fileio.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/state_file.h"
#include "support/sound_rig.h"
#include "timer.h"
#include "ym2610_rig.h"

namespace {

// The handler is a plain function pointer and can capture nothing, so the line's levels are
// gathered here: 1 when it rises, 0 when it falls. start_chip empties the list, so events do not
// leak between tests.
std::vector<int> irq_events;
void record_irq(int state) { irq_events.push_back(state); }

class Ym2610Test : public zolt_test::Ym2610Rig {
 protected:
  // A mono stream, its interrupts recorded.
  void start_chip(bool filter = true) {
    irq_events.clear();
    start_ym2610(false, filter, record_irq);
  }
  // Timer A's value has 10 bits: the upper eight go to 0x24, the lower two to 0x25. 1023 becomes
  // 0xff and 3, 900 becomes 225 and 0. A write to 0x27 still has to load it.
  static void timer_a(int value) {
    reg(0x24, value >> 2);
    reg(0x25, value & 3);
  }
  static uint8_t status() { return ym2610_chip_read(0, 0); }
  static Ay8910& ssg() { return ay8910_chips[ym2610_chips[0].ssg_chip]; }

  Ym2610Interface intf_{};
};

TEST_F(Ym2610Test, PortOneReadsTheSsgTheIdOrNothing) {
  start_chip();
  reg(0x07, 0x3c);
  struct Case {
    int latch;
    uint8_t value;
  } cases[] = {{0x07, 0x3c}, {0xff, 1}, {0x20, 0}, {0x10, 0}, {0xfe, 0}};
  // The latch is written once per case and then read through two entry points, so the first read
  // must not move it.
  for (const Case& c : cases) {
    ym2610_chip_write(0, 0, c.latch);
    EXPECT_EQ(ym2610_chip_read(0, 1), c.value) << "latch " << c.latch;
    EXPECT_EQ(ym2610_data_a_0_r(0), c.value) << "latch " << c.latch;
  }
  EXPECT_EQ(ym2610_chip_read(0, 3), 0);
}

TEST_F(Ym2610Test, WritesLandInTheShadowsAndTheirUnits) {
  start_chip();
  reg(0x08, 0x0c);  // SSG amplitude A
  EXPECT_EQ(ssg().regs[8], 0x0c);
  reg(0x21, 0x00);  // a latch above 0x0f no longer moves the SSG's latch
  EXPECT_EQ(ssg().register_latch, 8);
  reg(0x12, 0x34);  // Delta-T register 2
  EXPECT_EQ(chip().deltat.reg[2], 0x34);
  reg_b(0x10, 0x56);  // ADPCM-A start of channel 0
  EXPECT_EQ(chip().adpcmreg[0x10], 0x56);
  reg_b(0x40, 0x7f);  // an FM register of port B
  // Port B's registers are shadowed 0x100 above port A's, so equal numbers on the two ports stay
  // apart.
  EXPECT_EQ(chip().regs[0x110], 0x56);
  EXPECT_EQ(chip().regs[0x140], 0x7f);
  EXPECT_EQ(chip().regs[0x12], 0x34);
  EXPECT_EQ(chip().address1, 0x40);
  // Flag control: a set bit masks that unit's end flag and clears it.
  chip().adpcm_arrived = 0x85;
  reg(0x1c, 0x81);
  // 0x85 has bits 7, 2 and 0 set. Writing 0x81 clears 7 and 0, which leaves 0x04. Channel 1 was
  // not masked and keeps its own bit, 2.
  EXPECT_EQ(ym2610_chip_read(0, 2), 0x04);
  EXPECT_EQ(chip().adpcm[0].flag_mask, 0);
  EXPECT_EQ(chip().adpcm[1].flag_mask, 2);
  EXPECT_EQ(chip().deltat.flag_mask, 0);
}

TEST_F(Ym2610Test, LoadBitStartsTimersOnceAndClearingItStopsThem) {
  start_chip();
  // A step of timer A is 144 clocks, 18 us at 8 MHz, and 512 leaves 1024 - 512 steps: 9.216 ms.
  // Timer B steps 16 times slower: 56 * 288 us = 16.128 ms. Both outlast the stop at 5 ms, so no
  // flag or interrupt may appear.
  const double a_period = 512 * 144.0 / 8000000;
  const double b_period = (256 - 200) * 16 * 144.0 / 8000000;
  double a_expiry = 0, b_expiry = 0;
  at(0.001, [&] {
    timer_a(512);
    reg(0x26, 200);
    reg(0x27, 0x03);
    ASSERT_NE(ym2610_pending_timer(0, 0), nullptr);
    ASSERT_NE(ym2610_pending_timer(0, 1), nullptr);
    a_expiry = timer_expire_time(ym2610_pending_timer(0, 0));
    b_expiry = timer_expire_time(ym2610_pending_timer(0, 1));
    EXPECT_NEAR(a_expiry - timer_current_time(), a_period, 1e-12);
    EXPECT_NEAR(b_expiry - timer_current_time(), b_period, 1e-12);
  });
  at(0.003, [&] {
    timer_a(0);  // a new value waits for the next load
    reg(0x27, 0x03);
    // The comparison is exact because a running timer must keep its expiry. A restart with the
    // value 0 would move it to 1024 * 18 us = 18.4 ms from now.
    EXPECT_EQ(timer_expire_time(ym2610_pending_timer(0, 0)), a_expiry);
    EXPECT_EQ(timer_expire_time(ym2610_pending_timer(0, 1)), b_expiry);
  });
  at(0.005, [&] {
    reg(0x27, 0x00);
    EXPECT_EQ(ym2610_pending_timer(0, 0), nullptr);
    EXPECT_EQ(ym2610_pending_timer(0, 1), nullptr);
    EXPECT_EQ(chip().opn.st.tac, 0);
    EXPECT_EQ(chip().opn.st.tbc, 0);
  });
  frame();
  EXPECT_EQ(status(), 0);
  EXPECT_TRUE(irq_events.empty());
}

// A value for register 0x27 and what must follow from it. Bits 0 and 1 load timers A and B, bits 2
// and 3 let their overflows set status bits 0 and 1, and bits 4 and 5 clear those flags.
struct FlagCase {
  const char* name;
  int mode;
  uint8_t at_overflow, after_clear_a, after_clear_both;
  std::vector<int> irq_at_overflow;
  int irq_after_clear_a;
};
class Ym2610Flags : public Ym2610Test, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Ym2610Flags, AppearOnlyWithTheirEnableBitAndClearWithBits4And5) {
  const FlagCase& c = GetParam();
  start_chip();
  struct Seen {
    uint8_t overflow = 0, clear_a = 0, clear_both = 0;
    std::vector<int> irq_overflow;
    // -1 matches no expected level, so the test fails if the second callback does not run.
    int irq_clear_a = -1, irq_clear_both = -1;
  } seen;
  at(0.0005, [&] {
    timer_a(1023);    // 18 us
    reg(0x26, 255);   // 288 us
    reg(0x27, c.mode);
  });
  at(0.002, [&] {
    seen.overflow = status();
    // In the 1.5 ms since the load, timer A has had time for 83 overflows and B for 5, yet the
    // list holds at most a single 1: the handler hears of a change of the line, not of a repeated
    // flag.
    seen.irq_overflow = irq_events;
    reg(0x27, c.mode | 0x10);
    // Each status is read in the same callback as its write, before a new overflow can set the
    // flag again. With mode 0x0f the status goes 3, 2, 0, and the line stays up until timer B's
    // flag is gone too.
    seen.clear_a = status();
    seen.irq_clear_a = chip().opn.st.irq;
    reg(0x27, c.mode | 0x30);
    seen.clear_both = status();
    seen.irq_clear_both = chip().opn.st.irq;
  });
  frame();
  EXPECT_EQ(seen.overflow, c.at_overflow);
  EXPECT_EQ(seen.irq_overflow, c.irq_at_overflow);
  EXPECT_EQ(seen.clear_a, c.after_clear_a);
  EXPECT_EQ(seen.irq_clear_a, c.irq_after_clear_a);
  EXPECT_EQ(seen.clear_both, 0);
  EXPECT_EQ(seen.irq_clear_both, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Ym2610Flags,
    ::testing::Values(FlagCase{"both_running_no_enables", 0x03, 0, 0, 0, {}, 0},
                      FlagCase{"a_enabled", 0x05, 1, 0, 0, {1}, 0},
                      FlagCase{"b_enabled", 0x0a, 2, 2, 0, {1}, 1},
                      FlagCase{"both_enabled", 0x0f, 3, 2, 0, {1}, 1},
                      FlagCase{"enables_without_timers", 0x0c, 0, 0, 0, {}, 0}),
    [](const ::testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.name); });

TEST_F(Ym2610Test, BusyShowsOnlyWhileItsExpiryLiesAhead) {
  start_chip();
  at(0.001, [] {
    chip().opn.st.busy_expiry = timer_current_time() + 0.001;
    reg(0x27, 0x00);
    EXPECT_EQ(status(), 0x80);
  });
  at(0.003, [] {
    EXPECT_EQ(status(), 0x00);
    EXPECT_EQ(chip().opn.st.busy_expiry, 0.0);
  });
  frame();
}

TEST_F(Ym2610Test, LsbHandlersWriteOnlyTheLowByte) {
  start_chip();
  ym2610_address_a_0_lsb_w(0, 0x0021, 0x00ff);  // keeps the low byte: nothing
  EXPECT_EQ(chip().opn.st.address, 0);
  // The last argument marks the bits to keep: 0xff00 lets 0x21 through to the latch and drops the
  // 0xff above it.
  ym2610_address_a_0_lsb_w(0, 0xff21, 0xff00);
  EXPECT_EQ(chip().opn.st.address, 0x21);
  ym2610_address_b_0_lsb_w(0, 0x0030, 0x0000);
  ym2610_data_b_0_lsb_w(0, 0x0099, 0x0000);
  EXPECT_EQ(chip().regs[0x130], 0x99);
  ym2610_address_a_0_lsb_w(0, 0x00ff, 0x0000);
  EXPECT_EQ(ym2610_data_a_0_lsb_r(0, 0), 1);
}

TEST_F(Ym2610Test, ResetLowersTheLineStopsTheTimersAndClearsTheFlags) {
  start_chip();
  at(0.001, [] {
    timer_a(1000);
    reg(0x27, 0x05);
  });
  frame();
  ASSERT_EQ(irq_events, std::vector<int>{1});
  ASSERT_EQ(status(), 1);
  ym2610_reset();
  EXPECT_EQ(irq_events, (std::vector<int>{1, 0}));
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(chip().opn.st.mode, 0u);
  EXPECT_EQ(chip().opn.st.irqmask, 3);
  EXPECT_EQ(ym2610_pending_timer(0, 0), nullptr);
  EXPECT_EQ(ssg().last_enable, 0);  // the SSG was reset too
  // 44100 * 0x8000 * 8 is about 11.6 billion, past 32 bits, hence the int64_t. Divided by 2000000,
  // a quarter of the rig's 8 MHz, it gives 5780.
  EXPECT_EQ(ssg().update_step, static_cast<int>(int64_t{44100} * 0x8000 * 8 / 2000000));
}

TEST_F(Ym2610Test, AStateLoadedMidFrameRendersOnLikeTheRunThatNeverStopped) {
  start_chip(false);  // no resampling filter: frame samples are the chips' own
  at(0.001, [] {
    reg(0x07, 0x1c);  // tones A and B, noise on C
    reg(0x00, 0x2c);
    reg(0x01, 0x01);
    reg(0x02, 0x05);
    reg(0x03, 0x02);
    reg(0x06, 0x07);
    reg(0x08, 0x0c);
    reg(0x09, 0x10);  // B follows the envelope
    reg(0x0a, 0x09);
    reg(0x0b, 40);
    reg(0x0c, 0);
    reg(0x0d, 0x0e);  // triangle
    timer_a(900);
    reg(0x27, 0x15);
  });
  frame();
  frame();
  std::vector<uint8_t> file;
  at(0.008, [&] { file = zolt_test::save_state_bytes(); });
  // The reference: these two frames run on undisturbed after the save. The file is loaded later at
  // the same 8 ms offset, so equal sample indexes are equal moments.
  const std::vector<int16_t> a3 = frame();
  const std::vector<int16_t> a4 = frame();

  // Another sound, a restarted envelope and the timers stopped ...
  at(0.001, [] {
    reg(0x00, 77);
    reg(0x02, 9);
    reg(0x06, 30);
    reg(0x0d, 0x08);
    reg(0x27, 0x30);
  });
  frame();
  // ... until the load, at the same moment of a later frame.
  at(0.008, [&] {
    zolt_test::load_state_bytes(file);
    EXPECT_NE(ym2610_pending_timer(0, 0), nullptr);  // the file's timer A runs again
  });
  const std::vector<int16_t> b6 = frame();
  const std::vector<int16_t> b7 = frame();

  ASSERT_EQ(a3.size(), b6.size());
  ASSERT_GT(a3.size(), 700u);
  // 0.008 * 44100 gives 352, plus 2 samples of slack: from 354 on the frames must match. The
  // samples before 350 must differ somewhere, or the match would prove nothing about the load.
  const size_t load_at = static_cast<size_t>(0.008 * 44100) + 2;
  bool before_differs = false;
  for (size_t i = 0; i < load_at - 4; i++) before_differs |= a3[i] != b6[i];
  EXPECT_TRUE(before_differs);
  for (size_t i = load_at; i < a3.size(); i++) ASSERT_EQ(a3[i], b6[i]) << "sample " << i;
  EXPECT_EQ(a4, b7);
  EXPECT_EQ(chip().opn.st.mode, 0x15u);
}

TEST_F(Ym2610Test, AStateLoadLeavesADecayedEnvelopeSilent) {
  start_chip();
  at(0.001, [] {
    reg(0x07, 0x3f);
    reg(0x08, 0x10);
    reg(0x0b, 1);
    reg(0x0d, 0x00);  // falls once and holds at 0
  });
  frame();
  ASSERT_EQ(ssg().holding, 1);
  const std::vector<uint8_t> file = zolt_test::save_state_bytes();
  // Writing the shape register restarts the envelope, so a load that merely replayed the registers
  // would sound the decay again. The held state has to come back too.
  zolt_test::load_state_bytes(file);
  EXPECT_EQ(ssg().holding, 1);
  EXPECT_EQ(ssg().vol_e, 0u);
  EXPECT_EQ(ssg().vol_a, 0u);
}

}  // namespace
