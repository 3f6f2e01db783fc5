// The Neo-Geo board under the real scheduler: both CPUs run assembled
// programs through the driver's maps, take their interrupts, talk through
// the sound command path, switch banks, and a saved state goes on exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "cpu/m68000/m68kregs.h"
#include "cpu/z80/z80.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "drivers/neogeo.h"
#include "fileio.h"
#include "input.h"
#include "msdos/input_script.h"
#include "support/log_capture.h"
#include "support/neo_rig.h"
#include "support/zipbuilder.h"
#include "ui/ui.h"

using namespace zolt_test;

namespace {

// Marks each megabyte k of a program region: 0xa000 + k first, 0xb000 + k last.
void mark_megabytes();
// Marks each 16 KB k (from 1) of the sound ROM with 0x30 + k in its first byte.
void mark_sound_windows() {
  uint8_t* rom = memory_region_base(REGION_CPU2);
  for (uint32_t k = 1; k * 0x4000 < memory_region_size(REGION_CPU2); k++) rom[k * 0x4000] = static_cast<uint8_t>(0x30 + k);
}

// The whole-board programs on a 3 MB program ROM (two switchable banks).
NeoRig::Options main_options() {
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_main");
  o.program_size = 0x300000;
  o.audio = NeoRig::fixture("neo_sound");
  o.before_init = [] {
    mark_megabytes();
    mark_sound_windows();
  };
  return o;
}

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
  // The program bank flips with the frame: frame 5 wrote 1, the third megabyte.
  EXPECT_EQ(rig.ram_word(0x100006), 0xa002);
  rig.run(2);  // a reset keeps the bank frame 6 chose: 0, the second megabyte
  EXPECT_EQ(rig.ram_word(0x100006), 0xa001);
}

TEST(NeoGeoBoard, TheVblankReadOfTheControlRegisterIsLine240WithTheBlankBit) {
  NeoRig rig(main_options());
  ASSERT_TRUE(rig.ok());
  rig.run(13);
  // The program set the animation speed to 0: the counter steps every frame after the first.
  for (int f = 1; f <= 12; f++)
    EXPECT_EQ(rig.ram_word(0x100010 + 2 * (f & 15)), 0xf800 | ((f - 1) & 7)) << "frame " << f;
}

TEST(NeoGeoBoard, APortReadWithTheHighByteSelectsTheZ80Window) {
  NeoRig rig(main_options());
  ASSERT_TRUE(rig.ok());
  EXPECT_EQ(neo_banks.z80_window[3], 0x8000u);  // the defaults
  EXPECT_EQ(neo_banks.z80_window[2], 0xc000u);
  EXPECT_EQ(neo_banks.z80_window[1], 0xe000u);
  EXPECT_EQ(neo_banks.z80_window[0], 0xf000u);
  uint32_t after_three = 0;
  rig.run(7, [&](int frame) {
    if (frame == 4) after_three = neo_banks.z80_window[3];  // command 3 read port 0x030b
  });
  EXPECT_EQ(after_three, 0xc000u);
  EXPECT_EQ(rig.z80_byte(0xf801), 0x35);  // command 6 read through command 5's window: 0x14000
}

namespace {
struct WindowCase {
  const char* name;
  uint32_t region;
  uint32_t port;
  int window;
  uint32_t offset;
};
class NeoGeoZ80Window : public ::testing::TestWithParam<WindowCase> {};
}  // namespace

TEST_P(NeoGeoZ80Window, StaysInsideTheSoundRom) {
  const WindowCase& c = GetParam();
  NeoRig::Options o = main_options();
  o.audio_size = c.region;
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  EXPECT_EQ(neo_sound_port_r(c.port), 0);
  EXPECT_EQ(neo_banks.z80_window[c.window], c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeoGeoZ80Window,
    ::testing::Values(WindowCase{"port8_high_1f", 0x40000, 0x1f08, 0, 0xf800},
                      WindowCase{"port9_high_ff", 0x40000, 0xff09, 1, 0x3f000},
                      WindowCase{"port10_high_ff", 0x40000, 0xff0a, 2, 0x3e000},
                      WindowCase{"port11_high_3", 0x40000, 0x030b, 3, 0xc000},
                      WindowCase{"wraps_in_64k", 0x10000, 0x0f0b, 3, 0xc000},
                      WindowCase{"clamped_to_the_end", 0x11000, 0x040b, 3, 0xd000}),
    [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

namespace {
struct BankCase {
  const char* name;
  uint32_t program_size;
  uint16_t first[8], last[8];  // the words at 0x200000 and 0x2ffffe after bank values 0-7
  const char* warning;         // the log line of bank value 7
  int warnings;
};
class NeoGeoProgramBank : public ::testing::TestWithParam<BankCase> {};
}  // namespace

TEST_P(NeoGeoProgramBank, SelectsAWholeMegabyteOrFallsBack) {
  const BankCase& c = GetParam();
  NeoRig::Options o;
  o.program = NeoRig::fixture("neo_banks");
  o.program_size = c.program_size;
  o.audio = NeoRig::fixture("neo_sound");
  o.before_init = mark_megabytes;
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  LogCapture log;
  rig.run(1);
  for (int b = 0; b < 8; b++) {
    EXPECT_EQ(rig.ram_word(0x100000 + 4 * b), c.first[b]) << "bank " << b;
    EXPECT_EQ(rig.ram_word(0x100002 + 4 * b), c.last[b]) << "bank " << b;
  }
  int warnings = 0;
  std::string last;
  for (const std::string& l : log.lines)
    if (l.find("bankswitch") != std::string::npos) warnings++, last = l;
  EXPECT_EQ(warnings, c.warnings);
  EXPECT_EQ(last.substr(last.find("warning")), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeoGeoProgramBank,
    ::testing::Values(
        // The first megabyte twice: its first word is the stack pointer's high half.
        BankCase{"one_megabyte", 0x100000, {16, 16, 16, 16, 16, 16, 16, 16}, {0, 0, 0, 0, 0, 0, 0, 0},
                 "warning: bankswitch to 07 but no banks available\n", 8},
        BankCase{"two_megabytes", 0x200000,
                 {0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001},
                 {0xb001, 0xb001, 0xb001, 0xb001, 0xb001, 0xb001, 0xb001, 0xb001},
                 "warning: bankswitch to empty bank 07\n", 7},
        BankCase{"three_megabytes", 0x300000,
                 {0xa001, 0xa002, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001},
                 {0xb001, 0xb002, 0xb001, 0xb001, 0xb001, 0xb001, 0xb001, 0xb001},
                 "warning: bankswitch to empty bank 07\n", 6},
        // The last megabyte only half there: the rest reads as 0xff, never past the ROM.
        BankCase{"half_a_megabyte_more", 0x180000,
                 {0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001, 0xa001},
                 {0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff},
                 "warning: bankswitch to empty bank 07\n", 7}),
    [](const ::testing::TestParamInfo<BankCase>& i) { return std::string(i.param.name); });

TEST(NeoGeoBoard, ResetWritesTheTerritoryAndTheCardManagerWordIntoTheBios) {
  NeoRig rig(main_options());
  ASSERT_TRUE(rig.ok());
  const uint16_t* bios = reinterpret_cast<const uint16_t*>(memory_region_base(REGION_USER1));
  rig.set_port(NEO_PORT_TERRITORY, NEO_TERRITORY_EUROPE);
  neo_memcard.manager_request = 1;
  rig.run(1);
  EXPECT_EQ(bios[0x400 / 2], 0x8002);
  EXPECT_EQ(bios[0x11b1a / 2], 0x500a);  // once
  EXPECT_EQ(neo_memcard.manager_request, 0);
  rig.set_port(NEO_PORT_TERRITORY, NEO_TERRITORY_USA);
  rig.run(1);
  EXPECT_EQ(bios[0x400 / 2], 0x8001);
  EXPECT_EQ(bios[0x11b1a / 2], 0x1b6a);
  // The 68000 sees the BIOS at 0xc00000 through bank 3.
  EXPECT_EQ(cpunum_read_byte(0, 0xc00400), 0x80);
  EXPECT_EQ(cpunum_read_byte(0, 0xc00401), 0x01);
}

namespace {
// The words both patch sets write, by byte offset.
const uint32_t revision_a_words[] = {0x11b00, 0x11b02, 0x11b16, 0x11b18, 0x11b1a, 0x11c14,
                                     0x11c16, 0x11c1c, 0x11c1e, 0x11c62, 0x11c64};
const uint16_t revision_a_values[] = {0x4e71, 0x4e71, 0x4ef9, 0x00c1, 0x1b6a, 0x4e71,
                                      0x4e71, 0x4e71, 0x4e71, 0x4e71, 0x4e71};
const uint32_t revision_b_words[] = {0x10c2a, 0x10c2c, 0x10c40, 0x10c42, 0x10c44, 0x10d3e,
                                     0x10d40, 0x10d46, 0x10d48, 0x10d8c, 0x10d8e};
const uint16_t revision_b_values[] = {0x4e71, 0x4e71, 0x4ef9, 0x00c1, 0x0c94, 0x4e71,
                                      0x4e71, 0x4e71, 0x4e71, 0x4e71, 0x4e71};
}  // namespace

TEST(NeoGeoBoard, ARevisionABiosGetsOnlyTheRevisionAPatches) {
  for (bool revision_a : {true, false}) {
    SCOPED_TRACE(revision_a ? "revision A" : "revision B");
    NeoRig::Options o = main_options();
    if (revision_a) o.bios = NeoRig::fixture("neo_bios_a");
    NeoRig rig(o);
    ASSERT_TRUE(rig.ok());
    const uint16_t* bios = reinterpret_cast<const uint16_t*>(memory_region_base(REGION_USER1));
    EXPECT_EQ(neo_bios_revision, revision_a ? 0 : 1);
    for (int i = 0; i < 11; i++) {
      EXPECT_EQ(bios[revision_a_words[i] / 2], revision_a ? revision_a_values[i] : 0) << std::hex << revision_a_words[i];
      EXPECT_EQ(bios[revision_b_words[i] / 2], revision_a ? 0 : revision_b_values[i]) << std::hex << revision_b_words[i];
    }
  }
}

TEST(NeoGeoBoard, AShortBiosIsPaddedToItsWholeWindow) {
  NeoRig::Options o = main_options();
  o.before_init = [] {
    for (MemoryRegion& r : Machine->regions)
      if (r.number == REGION_USER1) r.length = 0x100;  // as if the set held only 256 bytes
  };
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  EXPECT_EQ(memory_region_size(REGION_USER1), 0x20000u);
  const uint16_t* bios = reinterpret_cast<const uint16_t*>(memory_region_base(REGION_USER1));
  EXPECT_EQ(bios[0x1000 / 2], 0xffff);
  EXPECT_EQ(neo_bios_revision, 1);
}

namespace {
// The raster program with its display control word (at 0x300) set.
NeoRig::Options raster_options(const MachineDefinition* machine, uint16_t control) {
  NeoRig::Options o;
  o.machine = machine;
  o.program = NeoRig::fixture("neo_raster");
  o.program[0x300] = static_cast<uint8_t>(control >> 8);
  o.program[0x301] = static_cast<uint8_t>(control);
  o.audio = NeoRig::fixture("neo_sound");
  return o;
}
std::vector<uint16_t> raster_reads(const NeoRig& rig) {
  std::vector<uint16_t> out;
  for (int i = 0; i < rig.ram_word(0x100000); i++) out.push_back(rig.ram_word(0x100010 + 2 * i));
  return out;
}
}  // namespace

TEST(NeoGeoRaster, Irq2FiresAtItsStartLineAndRepeatsEveryPositionWith0x80) {
  for (const MachineDefinition* machine : {&neo_machine_raster, &neo_machine_raster_polled}) {
    NeoRig rig(raster_options(machine, 0x00d0));
    ASSERT_TRUE(rig.ok());
    rig.run(3);
    // Frame 1 started with irq2start at 1000; from frame 2 on the frame start
    // reloads it to line 50 and each IRQ2 re-arms 50 lines on: raster lines
    // 50, 100, 150, 200 and 250, scanlines 22 less, each read with bit 15.
    std::vector<uint16_t> one_frame = {0x100 | 28, 0x100 | 78, 0x100 | 128, 0x100 | 178, 0x100 | 228};
    std::vector<uint16_t> expected = one_frame;
    expected.insert(expected.end(), one_frame.begin(), one_frame.end());
    EXPECT_EQ(raster_reads(rig), expected);
    EXPECT_EQ(rig.ram_word(0x100002), 2);  // vblanks taken
  }
}

TEST(NeoGeoRaster, WithoutRepeatIrq2FiresOncePerFrame) {
  NeoRig rig(raster_options(&neo_machine_raster, 0x0050));
  ASSERT_TRUE(rig.ok());
  rig.run(4);
  EXPECT_EQ(raster_reads(rig), (std::vector<uint16_t>{0x100 | 28, 0x100 | 28, 0x100 | 28}));
}

TEST(NeoGeoRaster, TheVblankDefinitionNeverRaisesIrq2AndSaysSoEveryFrame) {
  NeoRig rig(raster_options(&neo_machine_vblank, 0x00d0));
  ASSERT_TRUE(rig.ok());
  ui_clear_message();
  rig.run(3);
  EXPECT_TRUE(raster_reads(rig).empty());
  EXPECT_EQ(rig.ram_word(0x100002), 2);
  EXPECT_STREQ(ui_last_message(), "IRQ2 enabled, need raster driver");
}

TEST(NeoGeoRaster, F1CyclesTheRasterModeAndSaysWhichItIs) {
  NeoRig rig(raster_options(&neo_machine_raster, 0x0050));
  ASSERT_TRUE(rig.ok());
  ASSERT_EQ(code_init(), 0);
  input_script_release_all();
  std::vector<std::pair<int, std::string>> seen;
  // A press in frame n's update is seen at the last slot of frame n + 1.
  rig.run(7, [&](int frame) {
    if (frame % 2 == 0) seen.emplace_back(neo_irq.raster_mode, ui_last_message());
    input_script_set_code(KEYCODE_F1, frame % 2 == 1);
  });
  input_script_release_all();
  code_close();
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                      {2, "raster effects enabled"}, {0, "raster effects disabled"}, {1, "raster effects enabled"}}));
}

namespace {

// What a run has reached: the memories, the driver's state and both CPUs.
struct BoardSnapshot {
  std::vector<uint16_t> work_ram, sram, vram;
  std::vector<uint8_t> z80_ram;
  NeoBankState banks;
  NeoIrqState irq;
  CalendarState calendar;
  std::vector<uint32_t> m68k, z80;
  bool operator==(const BoardSnapshot& o) const {
    return work_ram == o.work_ram && sram == o.sram && vram == o.vram && z80_ram == o.z80_ram &&
           std::memcmp(&banks, &o.banks, sizeof banks) == 0 && std::memcmp(&irq, &o.irq, sizeof irq) == 0 &&
           std::memcmp(&calendar, &o.calendar, sizeof calendar) == 0 && m68k == o.m68k && z80 == o.z80;
  }
};

BoardSnapshot snapshot() {
  BoardSnapshot s;
  s.work_ram.assign(neo_ram, neo_ram + 0x8000);
  const auto* sram = reinterpret_cast<const uint16_t*>(neo_sram);
  s.sram.assign(sram, sram + 0x8000);
  s.vram.assign(neo_video.vram, neo_video.vram + 0x10000);
  const uint8_t* z80 = memory_region_base(REGION_CPU2);
  s.z80_ram.assign(z80 + 0xf800, z80 + 0x10000);
  s.banks = neo_banks;
  s.irq = neo_irq;
  s.calendar = neo_calendar;
  for (int r = M68K_PC; r <= M68K_A7; r++) s.m68k.push_back(cpunum_get_reg(0, r));
  for (int r = Z80_PC; r <= Z80_IRQ_STATE; r++) s.z80.push_back(cpunum_get_reg(1, r));
  return s;
}

}  // namespace

TEST(NeoGeoBoard, ALoadedStateGoesOnExactlyAsTheRunThatNeverStopped) {
  TempDir dir;
  const char* old_stadir = stadir;
  std::string sta = dir.mkdir("STA");
  stadir = sta.c_str();

  BoardSnapshot straight, resumed;
  uint16_t frames_at_save = 0;
  {
    NeoRig rig(main_options());
    ASSERT_TRUE(rig.ok());
    rig.run(10, [&](int frame) {
      if (frame == 6) {
        cpu_request_state(STATE_REQUEST_SAVE, '1');
        frames_at_save = neo_ram[0];
      }
      if (frame == 10) straight = snapshot();
    });
  }
  {
    NeoRig rig(main_options());
    ASSERT_TRUE(rig.ok());
    rig.run(5, [&](int frame) {
      if (frame == 1) cpu_request_state(STATE_REQUEST_LOAD, '1');
      if (frame == 5) resumed = snapshot();
    });
  }
  stadir = old_stadir;
  // Saved after frame 5 chose program bank 1 and sound window 5, which a
  // fresh run does not have: the first frame after the load reads both.
  EXPECT_EQ(frames_at_save, 5);
  EXPECT_EQ(straight.work_ram[0], 9);  // the frame counter went on from 5
  EXPECT_TRUE(resumed.work_ram == straight.work_ram);
  EXPECT_TRUE(resumed.sram == straight.sram);
  EXPECT_TRUE(resumed.vram == straight.vram);
  EXPECT_TRUE(resumed.z80_ram == straight.z80_ram);
  EXPECT_EQ(resumed.banks.program_offset, straight.banks.program_offset);
  EXPECT_EQ(resumed.m68k, straight.m68k);
  EXPECT_EQ(resumed.z80, straight.z80);
  EXPECT_TRUE(resumed == straight);
}

TEST(NeoGeoBoard, DriverInitRewritesSpriteTilesAsPackedPixels) {
  NeoRig::Options o = main_options();
  o.before_init = [] {
    // Two tiles of four bit planes (and a partial third that stays as it is).
    auto* gfx = static_cast<uint8_t*>(std::calloc(2 * 128 + 5, 1));
    gfx[64] = 0x01, gfx[65] = 0x02, gfx[66] = 0x04, gfx[67] = 0x08;  // line 0, left pixels 0-7
    gfx[0] = 0xff;                                                  // line 0, right: plane 0 everywhere
    gfx[64 + 60 + 3] = 0x80;                                        // line 15, left pixel 7: plane 3
    gfx[128 + 4 * 15 + 1] = 0x01;                                   // tile 1, line 15, right pixel 0: plane 1
    gfx[256] = 0x5a;
    Machine->regions[8] = MemoryRegion{gfx, 2 * 128 + 5, REGION_GFX2, 0};
  };
  NeoRig rig(o);
  ASSERT_TRUE(rig.ok());
  const uint8_t* gfx = memory_region_base(REGION_GFX2);
  // Pixel 2k in the low nibble of byte k: pixels 1, 4, 2, 8 from planes 0, 1, 2, 3.
  EXPECT_EQ(std::vector<uint8_t>(gfx, gfx + 8), (std::vector<uint8_t>{0x41, 0x82, 0, 0, 0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(gfx[15 * 8 + 3], 0x80);          // line 15, pixel 7 = 8
  EXPECT_EQ(gfx[128 + 15 * 8 + 4], 0x04);    // tile 1, line 15, pixel 8 = 4
  EXPECT_EQ(gfx[256], 0x5a);
}
