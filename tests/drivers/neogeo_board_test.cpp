// The Neo-Geo board under the real scheduler: both CPUs run assembled
// programs through the driver's maps, take their interrupts, talk through
// the sound command path, switch banks, and a saved state goes on exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "cpu/z80/z80.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "drivers/neogeo.h"
#include "fileio.h"
#include "support/log_capture.h"
#include "support/neo_rig.h"
#include "support/zipbuilder.h"
#include "ui/ui.h"

using namespace zolt_test;

namespace {

NeoRig::Options main_options(uint32_t program_size = 0x200000) {
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_main");
  o.program_size = program_size;
  o.audio = NeoRig::fixture("neo_sound");
  return o;
}

// Marks each megabyte k of a program region: 0xa000 + k first, 0xb000 + k last.
void mark_megabytes() {
  uint8_t* rom = memory_region_base(REGION_CPU1);
  uint32_t length = memory_region_size(REGION_CPU1);
  auto* words = reinterpret_cast<uint16_t*>(rom);
  for (uint32_t mb = 1; mb * 0x100000 < length; mb++) {
    words[mb * 0x80000] = static_cast<uint16_t>(0xa000 + mb);
    uint32_t last = std::min(length, (mb + 1) * 0x100000) - 2;
    words[last / 2] = static_cast<uint16_t>(0xb000 + mb);
  }
}

}  // namespace

TEST(NeoGeoBoard, CommandsGoToTheZ80AndItsRepliesComeBackEveryFrame) {
  NeoRig rig(main_options());
  ASSERT_TRUE(rig.ok());
  rig.run(7);  // the 7th vblank is taken after the 7th frame update
  EXPECT_EQ(rig.ram_word(0x100000), 6);      // vblank handler ran once a frame
  EXPECT_EQ(rig.z80_byte(0xf800), 6);        // one NMI per byte write, none for the word writes
  for (int f = 1; f <= 6; f++) {
    // Read right after the byte write: the 50 us stall let the Z80 answer.
    EXPECT_EQ(rig.ram_word(0x100040 + 2 * f) >> 8, 0x40 + f) << f;
  }
  // After the word write of frame 6 the reply is still frame 5's.
  EXPECT_EQ(rig.ram_word(0x100002) >> 8, 0x40 + 5);
  EXPECT_EQ(rig.sram_word(0xd00000), 0x1234);
  EXPECT_EQ(rig.sram_word(0xd00002), 6);
}
