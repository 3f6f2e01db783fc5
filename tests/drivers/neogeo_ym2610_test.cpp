// The Neo-Geo's YM2610 on the board: a Z80 program sets timer A and takes
// its interrupts through the driver's ports, the IRQ handler, the real Z80
// core and the scheduler.
#include <gtest/gtest.h>

#include "audio/ym2610.h"
#include "common.h"
#include "drivers/neogeo.h"
#include "support/neo_rig.h"

namespace {

using zolt_test::NeoRig;

TEST(NeoGeoYm2610, TimerAInterruptsTheZ80AndItsFlagClearDropsTheLine) {
  NeoRig::Options o;
  o.audio = NeoRig::fixture("neo_ym_timer");
  o.sound = true;
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  ASSERT_NE(ym2610_chips, nullptr);
  EXPECT_EQ(ym2610_chips[0].opn.st.clock, 8000000);
  // The board has no region 0x93: the Delta-T unit plays from 0x92 too.
  EXPECT_EQ(neo_ym2610_setup.delta_t_region[0], 0x92);
  EXPECT_EQ(ym2610_chips[0].deltat.memory, memory_region_base(0x92));
  EXPECT_EQ(ym2610_chips[0].pcmbuf, memory_region_base(0x92));
  rig.run(6);  // 100 ms
  // Timer A: (1024 - 924) x 144 clocks at 8 MHz = 1.8 ms, started a few
  // microseconds in: 55 overflows in 100 ms, each taken once.
  EXPECT_EQ(rig.z80_byte(0xf800), 55);
  EXPECT_EQ(rig.z80_byte(0xf801), 0x01);  // the status the handler read
  EXPECT_EQ(ym2610_chips[0].opn.st.irq, 0);
  EXPECT_EQ(ym2610_chips[0].opn.st.mode, 0x15u);
}

TEST(NeoGeoYm2610, TheRecordIsOneChipAt8MHzWithTheBoardsRegions) {
  EXPECT_EQ(neo_ym2610_setup.ssg.num, 1);
  EXPECT_EQ(neo_ym2610_setup.ssg.baseclock, 8000000);
  EXPECT_EQ(neo_ym2610_setup.ssg.mixing_level[0], 0x080f);
  EXPECT_EQ(neo_ym2610_setup.ssg.irq_handler[0], neo_ym2610_irq);
  EXPECT_EQ(neo_ym2610_setup.adpcm_a_region[0], 0x92);
  EXPECT_EQ(neo_ym2610_setup.fm_mixing_level[0], 0x02640164);
  EXPECT_EQ(neo_machine_vblank.sound[0].sound_type, SOUND_YM2610);
  EXPECT_EQ(neo_machine_vblank.sound[0].sound_interface, &neo_ym2610_setup);
}

}  // namespace
