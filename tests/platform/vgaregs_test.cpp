/*
 * Writes the mode tables' register lists to the VGA model and compares what the model decodes from
 * them with the rows they belong to. Most tests go through `decode_list`, which sets a mode,
 * writes a list and returns the decoded size, clock and timing. The tests of the list-changing
 * functions decode a list before and after the change and compare the two results. The model
 * device and `dos_settings` are shared state, so a test that depends on a setting writes it before
 * calling the function that reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "msdos/config.h"
#include "msdos/vgaregs.h"
#include "platform/vga.h"
#include "platform/vesa.h"
#include "platform/pc_models.h"

using namespace zolt_test;
using pcmodel::PortWrite;
using pcmodel::VgaMode;

namespace {

// A register list written as the layer writes it: Allegro's VGA mode at
// 320x200 first, then the list.
VgaMode decode_list(const VgaRegEntry* list, int count) {
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
  // Setting the mode on every call also gives each list the same starting registers, so nothing of
  // the list decoded before it shows through.
  EXPECT_EQ(dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0), 0);
  vga_write_register_list(list, count);
  return pcmodel::vga().decode();
}

// Gives for example "320x240". The adjust test builds its setting keys from this text, so the
// format matters beyond the trace messages.
std::string size_name(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

class VgaRegs : public PcModels {};

}  // namespace

TEST_F(VgaRegs, EveryTweakedRowDecodesToItsSizeAtMonitorRates) {
  for (const TweakedModeRow& row : tweaked_modes) {
    SCOPED_TRACE(size_name(row.width, row.height) + (row.vertical ? " vertical" : ""));
    // Fatal, because the loop body below is meaningless for a list of another length, and other
    // tests read exactly this many entries from a row.
    ASSERT_EQ(row.register_count, VGA_MODE_REGISTER_COUNT);
    VgaMode m = decode_list(row.registers, row.register_count);
    EXPECT_EQ(m.width, row.width);
    EXPECT_EQ(m.height, row.height);
    EXPECT_EQ(m.chained, !row.unchained);
    EXPECT_EQ(m.dot_clock_hz, row.default_clock ? 28322000u : 25175000u);
    EXPECT_GE(m.line_rate_hz, 27000);
    EXPECT_LE(m.line_rate_hz, 38000);
    EXPECT_GE(m.frame_rate_hz, 52);
    EXPECT_LE(m.frame_rate_hz, 61);
    // One plane row (unchained) or four (chained) holds the width.
    EXPECT_EQ(m.pitch * (m.chained ? 1 : 4), row.width);
  }
}

TEST_F(VgaRegs, EveryArcadeRowWithRegistersDecodesToItsSizeAt15kHz) {
  int with_registers = 0;
  for (const ArcadeModeRow& row : arcade_modes) {
    SCOPED_TRACE(size_name(row.width, row.height));
    // The row without a list has to be the 640x480 SVGA one. It is skipped here because
    // `decode_list` would otherwise be handed a null pointer.
    if (!row.registers) {
      EXPECT_TRUE(row.svga);
      EXPECT_EQ(size_name(row.width, row.height), "640x480");
      continue;
    }
    with_registers++;
    VgaMode m = decode_list(row.registers, row.register_count);
    // 512x448 and 512x512 show the 512x224 and 512x256 modes at half height.
    EXPECT_EQ(m.width, row.width);
    EXPECT_EQ(m.height, row.half ? row.height / 2 : row.height);
    EXPECT_FALSE(m.chained);
    // Only the 512 wide modes run at the full dot clock; the narrower ones use half of it, so
    // 25175000 becomes 12587500 and 28322000 becomes 14161000.
    EXPECT_EQ(m.dot_clock_hz, (row.clock ? 28322000u : 25175000u) / (row.width == 512 ? 1 : 2));
    EXPECT_GE(m.line_rate_hz, 15900);
    EXPECT_LE(m.line_rate_hz, 16100);
    EXPECT_GE(m.frame_rate_hz, 51);
    EXPECT_LE(m.frame_rate_hz, 61);
    EXPECT_GE(row.usable_width, row.width);
  }
  // The count notices a row dropped from the table, which the loop alone would pass over.
  EXPECT_EQ(with_registers, 15);
  // Pointers are compared, not contents: the double-height rows share the list of the mode they
  // are shown in.
  EXPECT_EQ(arcade_modes[14].registers, arcade_modes[11].registers);  // 512x448 on 512x224
  EXPECT_EQ(arcade_modes[15].registers, arcade_modes[12].registers);  // 512x512 on 512x256
}

TEST_F(VgaRegs, AdjustRowsUseTheirKeysWhoseDefaultsAreTheRowsOwnTotals) {
  // Ties an adjust row to the mode row of the same index and to the key its setting must have.
  // `registers` is null for a mode without a list.
  struct Case {
    const ModeAdjustRow* adjust;
    const VgaRegEntry* registers;
    std::string key;
  };
  std::vector<Case> cases;
  for (int i = 0; i < TWEAKED_MODE_ROWS; i++) {
    const TweakedModeRow& row = tweaked_modes[i];
    std::string key = size_name(row.width, row.height);
    // Two 256x256 rows exist, so the one that is not vertical takes a suffix to keep the keys
    // apart.
    if (row.width == 256 && row.height == 256 && !row.vertical) key += "_hor";
    cases.push_back({&tweaked_adjust[i], row.registers, key});
  }
  for (int i = 0; i < ARCADE_MODE_ROWS; i++) {
    const ArcadeModeRow& row = arcade_modes[i];
    // The double-height rows use the key of the mode they are shown in: 512x448 gives
    // "512x224arc", the same key as 512x224.
    std::string key = size_name(row.width, row.height == 448 ? 224 : row.height == 512 ? 256 : row.height) + "arc";
    cases.push_back({&arcade_adjust[i], row.registers, key});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(tweaked_mode_names[c.adjust->setting], c.key);
    // Without a list there are no totals to compare, but the key has been checked by now.
    if (!c.registers) continue;
    // The horizontal default is the row's CRTC 0x00, the vertical one its
    // CRTC 0x06 (one line longer for 224x288).
    const int h = tweaked_mode_defaults[c.adjust->setting][0], v = tweaked_mode_defaults[c.adjust->setting][1];
    // In these lists CRTC register n stands at entry n + 1, so 0x00 is entry 1 and 0x06 is entry
    // 7.
    EXPECT_EQ(h, c.registers[1].value);
    EXPECT_NEAR(v, c.registers[7].value, 1);
  }
  // Element 0 is the horizontal value and element 1 the vertical one. Changing only the first
  // shows that the functions read the current settings, not the defaults.
  dos_settings.tweaked[tweaked_adjust[3].setting][0] = 77;
  EXPECT_EQ(mode_adjust_horizontal(tweaked_adjust[3]), 77);
  EXPECT_EQ(mode_adjust_vertical(tweaked_adjust[3]), dos_settings.tweaked[tweaked_adjust[3].setting][1]);
}

TEST_F(VgaRegs, ScanlineListShowsEachLineOnceAtHalfTheLines) {
  for (const TweakedModeRow& row : tweaked_modes) {
    SCOPED_TRACE(size_name(row.width, row.height) + (row.vertical ? " vertical" : ""));
    ASSERT_EQ(row.registers[10].index, 0x09);
    // The low bits of CRTC 0x09 hold the scan lines per picture line minus one, so an odd value
    // means that lines are repeated and there is something to halve.
    ASSERT_TRUE(row.registers[10].value & 1);
    VgaMode before = decode_list(row.registers, row.register_count);
    std::vector<VgaRegEntry> list = tweak_scanline_registers(row.registers, row.register_count);
    ASSERT_EQ(list.size(), size_t(row.register_count));
    VgaMode m = decode_list(list.data(), int(list.size()));
    EXPECT_EQ(m.width, row.width);
    EXPECT_EQ(m.height, row.height);
    EXPECT_EQ(m.line_repeat, 1);
    // With a total of 524 the half is 262, and 248 to 276 would pass.
    EXPECT_NEAR(m.vertical_total, before.vertical_total / 2, 14);
    // The 10-bit values the overflow bits complete stay in order.
    EXPECT_EQ(m.display_lines, row.height);
    EXPECT_GE(m.vretrace_start, m.display_lines - 1);
    EXPECT_LT(m.vretrace_start + m.vretrace_lines, m.vertical_total);
    EXPECT_GE(m.vblank_start, m.display_lines - 1);
    EXPECT_LE(m.vblank_start, m.vretrace_start + 2);
    // The register holds the number of the last displayed line, counted from 0: 239 for 240 lines.
    EXPECT_EQ(vga_read_vertical_display_end(), m.display_lines - 1);
  }
  // A list already showing each line once comes back unchanged.
  const VgaRegEntry* arc = arcade_modes[0].registers;
  std::vector<VgaRegEntry> same = tweak_scanline_registers(arc, VGA_MODE_REGISTER_COUNT);
  for (int i = 0; i < VGA_MODE_REGISTER_COUNT; i++) {
    EXPECT_EQ(same[i].port, arc[i].port);
    EXPECT_EQ(same[i].index, arc[i].index);
    EXPECT_EQ(same[i].value, arc[i].value);
  }
}

TEST_F(VgaRegs, CentringMovesTheRetracesButNeverIntoThePicture) {
  std::vector<const VgaRegEntry*> lists;
  for (const TweakedModeRow& row : tweaked_modes) lists.push_back(row.registers);
  for (const ArcadeModeRow& row : arcade_modes)
    if (row.registers) lists.push_back(row.registers);
  for (const VgaRegEntry* original : lists) {
    // Centring changes the list in place, so each case below works on its own copy and the tables
    // stay as they are.
    std::vector<VgaRegEntry> plain(original, original + VGA_MODE_REGISTER_COUNT);
    SCOPED_TRACE("CRTC 0x00 " + std::to_string(plain[1].value) + ", 0x01 " + std::to_string(plain[2].value));
    VgaMode raw = decode_list(plain.data(), VGA_MODE_REGISTER_COUNT);

    // Even zero centring may move a retrace that starts inside the picture, so only sizes and
    // totals are compared with the raw list.
    dos_settings.centerx = dos_settings.centery = 0;
    std::vector<VgaRegEntry> zero = plain;
    tweak_center_registers(zero.data());
    VgaMode m0 = decode_list(zero.data(), VGA_MODE_REGISTER_COUNT);
    EXPECT_EQ(m0.width, raw.width);
    EXPECT_EQ(m0.height, raw.height);
    EXPECT_EQ(m0.horizontal_total, raw.horizontal_total);
    EXPECT_EQ(m0.vertical_total, raw.vertical_total);

    dos_settings.centerx = 2;
    dos_settings.centery = 3;
    std::vector<VgaRegEntry> moved = plain;
    tweak_center_registers(moved.data());
    VgaMode m = decode_list(moved.data(), VGA_MODE_REGISTER_COUNT);
    EXPECT_EQ(m.width, raw.width);
    EXPECT_EQ(m.vertical_total, raw.vertical_total);
    // A retrace that started at the display end is first moved past it.
    const int shift = plain[1].value > 150 ? 4 : 2;
    // The maximum is the clamp at the display end. Vertically, a start of 488 with 480 display
    // lines moves to 491, while one of 470 would stop at 480.
    EXPECT_EQ(m.hretrace_start, std::max(raw.hretrace_start + shift, raw.char_clocks));
    EXPECT_EQ(m.vretrace_start, std::max(raw.vretrace_start + 3, raw.display_lines));
    // The plain difference holds only where zero centring left the start alone; a clamped start
    // has moved by another amount.
    if (m0.hretrace_start == raw.hretrace_start) {
      EXPECT_EQ(m.hretrace_start - m0.hretrace_start, shift);
    }
    if (m0.vretrace_start == raw.vretrace_start) {
      EXPECT_EQ(m.vretrace_start - m0.vretrace_start, 3);
    }

    // Far more than any start can give, so both retraces must stop exactly at the display end.
    dos_settings.centerx = -100;
    dos_settings.centery = -600;
    std::vector<VgaRegEntry> far_left = plain;
    tweak_center_registers(far_left.data());
    VgaMode ml = decode_list(far_left.data(), VGA_MODE_REGISTER_COUNT);
    EXPECT_EQ(ml.hretrace_start, ml.char_clocks);
    EXPECT_EQ(ml.vretrace_start, ml.display_lines);
    EXPECT_GE(ml.vblank_start, ml.display_lines);
  }
}

TEST_F(VgaRegs, RegisterWritesReachThePortsAsTheHardwareWantsThem) {
  pcmodel::VgaDevice& v = pcmodel::vga();
  // The attribute flip-flop left pointing at data: the 0x3DA read resets it.
  dos::outportb(0x3C0, 0x10);
  v.log.clear();
  int reads = v.status_reads;
  // The low byte is the index and the high byte the value, 0x6110 here.
  vga_write_register(0x3C0, 0x10 | 0x61 << 8);
  EXPECT_EQ(v.status_reads, reads + 1);
  // Index and data both go to 0x3C0. The index is sent as 0x30, that is 0x10 with bit 0x20 set,
  // which keeps the display enabled. An index of -1 in the log marks a write that has none.
  EXPECT_EQ(v.log, (std::vector<PortWrite>{{0x3C0, -1, 0x30}, {0x3C0, 0x10, 0x61}}));
  EXPECT_EQ(v.attr[0x10], 0x61);

  v.log.clear();
  // 0x3C2 has no index register, so the low byte 0x55 is dropped and only 0xE7 goes out.
  vga_write_register(0x3C2, 0x55 | 0xE7 << 8);
  vga_write_register(0x3C4, 0x04 | 0x06 << 8);
  EXPECT_EQ(v.log, (std::vector<PortWrite>{{0x3C2, -1, 0xE7}, {0x3C4, -1, 0x04}, {0x3C5, 0x04, 0x06}}));
  EXPECT_EQ(v.misc, 0xE7);

  // Mode 13h leaves CRTC 0-7 protected: a lone write is lost, a list lands.
  ASSERT_TRUE(v.crtc[0x11] & 0x80);
  vga_write_register(0x3D4, 0x00 | 0x99 << 8);
  // Still the value mode 13h set, not 0x99, since bit 7 of CRTC 0x11 blocks the write.
  EXPECT_EQ(v.crtc[0x00], 0x5F);
  const VgaRegEntry* list = tweaked_modes[0].registers;
  vga_write_register_list(list, VGA_MODE_REGISTER_COUNT);
  for (int i = 1; i <= 10; i++) EXPECT_EQ(vga_read_crtc(list[i].index), list[i].value) << i;
  EXPECT_TRUE(v.crtc[0x11] & 0x80);  // the list's own 0x11 locks again
}
