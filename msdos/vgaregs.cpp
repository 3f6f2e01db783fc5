/*
 * Holds the VGA register lists of the tweaked and arcade modes, alters such lists for centring or
 * for single-scanned lines, and writes them to the card. The lists are built at compile time and
 * the mode tables point into them, so a change is made on a copy: tweak_center_registers edits the
 * caller's list in place, while tweak_scanline_registers returns a new one.
 * vga_write_register_list then unlocks the CRT controller and sends the entries in order. Vertical
 * positions have ten bits, with the upper two spread over CRTC 0x07 and 0x09, so the registers of
 * one position must change together.
 */
#include "msdos/vgaregs.h"

#include <algorithm>
#include <array>

#include "msdos/config.h"
#include "platform/ports.h"

namespace {

using RegList = std::array<VgaRegEntry, VGA_MODE_REGISTER_COUNT>;
// CRTC 0x00 .. 0x09, then 0x10 .. 0x17.
using Crtc = std::array<uint8_t, 18>;

// The order matters when the list is written: the CRTC 0x11 values have bit 7 set, which
// write-protects CRTC 0x00-0x07 again, so those registers have to come earlier. CRTC 0x0A-0x0F are
// not in the list and keep their contents.
constexpr RegList mode_list(uint8_t misc, const Crtc& c, uint8_t seq1, uint8_t seq4) {
  RegList r{};
  r[0] = {0x3C2, 0x00, misc};
  for (int i = 0; i < 10; i++) r[1 + i] = {0x3D4, uint8_t(i), c[i]};
  for (int i = 0; i < 8; i++) r[11 + i] = {0x3D4, uint8_t(0x10 + i), c[10 + i]};
  r[19] = {0x3C4, 0x01, seq1};
  r[20] = {0x3C4, 0x04, seq4};
  return r;
}

// Tweaked rows: misc 0xE7 with clock 1, else 0xE3; sequencer 0x01 0x01;
// sequencer 0x04 0x0E chained, 0x06 unchained.
constexpr RegList tweaked(int clock, int unchained, const Crtc& c) {
  return mode_list(clock ? 0xE7 : 0xE3, c, 0x01, unchained ? 0x06 : 0x0E);
}
// Arcade rows: misc by clock as above; sequencer 0x01 0x09 (0x01 for the
// 512-wide rows); sequencer 0x04 0x06.
constexpr RegList arcade(int clock, int wide, const Crtc& c) {
  return mode_list(clock ? 0xE7 : 0xE3, c, wide ? 0x01 : 0x09, 0x06);
}

// clang-format off
constexpr RegList tw240x256  = tweaked(1, 0, {0x67,0x3B,0x40,0x42,0x4E,0x9A,0x23,0xB2,0x00,0x61, 0x0A,0xAC,0xFF,0x1E,0x40,0x07,0x11,0xA3});
// To read a row: CRTC 0x01 is 0x3F, so 64 characters of 4 pixels make 256. CRTC 0x12 is 0xDF and
// bit 1 of 0x07 adds 256, so the last line is 479; the low bit of 0x09 shows each row twice, and
// 480 lines become 240 rows.
constexpr RegList tw256x240  = tweaked(0, 0, {0x55,0x3F,0x80,0x90,0x49,0x80,0x43,0xB2,0x00,0x61, 0x04,0xAC,0xDF,0x20,0x40,0x07,0x11,0xA3});
constexpr RegList tw256x256v = tweaked(1, 0, {0x6C,0x3F,0x40,0x42,0x51,0x9A,0x23,0xB2,0x00,0x61, 0x0A,0xAC,0xFF,0x20,0x40,0x07,0x11,0xA3});
constexpr RegList tw256x256  = tweaked(0, 0, {0x55,0x3F,0x40,0x90,0x49,0x80,0x60,0xB2,0x00,0x61, 0x28,0xAC,0xFF,0x20,0x40,0x07,0x11,0xA3});
constexpr RegList tw224x288  = tweaked(1, 0, {0x5F,0x37,0x38,0x82,0x49,0x9A,0x53,0xF0,0x00,0x61, 0x40,0xAC,0x3F,0x1C,0x40,0x40,0x4A,0xA3});
constexpr RegList tw288x224  = tweaked(0, 0, {0x5F,0x47,0x49,0x90,0x50,0x80,0x0C,0x3E,0x00,0x41, 0xD8,0xAC,0xBF,0x24,0x40,0xC2,0xF4,0xA3});
constexpr RegList tw240x320  = tweaked(1, 1, {0x5A,0x3B,0x3C,0x96,0x47,0x14,0x8C,0xF0,0x00,0x61, 0x80,0x92,0x7F,0x1E,0x00,0x80,0x84,0xE3});
constexpr RegList tw320x240  = tweaked(0, 1, {0x5F,0x4F,0x50,0x82,0x54,0x80,0x0C,0x3E,0x00,0x41, 0xE9,0xAC,0xDF,0x28,0x00,0xE7,0x06,0xE3});
constexpr RegList tw336x240  = tweaked(0, 1, {0x5F,0x53,0x56,0x80,0x57,0x9B,0x0C,0x3E,0x00,0x41, 0xE5,0xAC,0xDF,0x2A,0x00,0xE8,0x02,0xE3});
constexpr RegList tw384x224  = tweaked(0, 0, {0x6C,0x5F,0x61,0x8B,0x62,0x86,0x0C,0x3E,0x00,0x41, 0xD8,0xAC,0xBF,0x30,0x00,0xC2,0xF4,0xE3});
constexpr RegList tw384x240  = tweaked(0, 0, {0x6C,0x5F,0x61,0x8B,0x62,0x86,0x0C,0x3E,0x00,0x41, 0xE9,0xAC,0xDF,0x30,0x00,0xE8,0x04,0xE3});
constexpr RegList tw384x256  = tweaked(1, 1, {0x6C,0x5F,0x61,0x8B,0x62,0x86,0x23,0x36,0x00,0x61, 0xFF,0xAC,0xFF,0x30,0x00,0x07,0x11,0xE3});

// The arcade rows have 0x40 in CRTC 0x09, so each row is scanned once. Here the display end is
// 0x1F plus 256, or 287, for 288 real lines.
constexpr RegList arc224x288 = arcade(0, 0, {0x5D,0x37,0x37,0x82,0x42,0x96,0x38,0x1F,0x00,0x40, 0x21,0xBF,0x1F,0x1C,0x00,0x22,0x28,0xE3});
constexpr RegList arc256x240 = arcade(0, 0, {0x5D,0x3F,0x40,0x97,0x47,0x13,0x09,0x11,0x00,0x40, 0xF2,0xA4,0xEF,0x20,0x00,0xF0,0xF2,0xE3});
constexpr RegList arc256x256 = arcade(0, 0, {0x5D,0x3F,0x40,0x97,0x47,0x13,0x17,0x1D,0x00,0x40, 0x00,0xA2,0xFF,0x20,0x00,0x01,0x0C,0xE3});
constexpr RegList arc288x224 = arcade(0, 0, {0x5D,0x47,0x47,0x90,0x4C,0x16,0x09,0x11,0x00,0x40, 0xEB,0xA2,0xDF,0x24,0x00,0xE2,0x02,0xE3});
constexpr RegList arc320x240 = arcade(1, 0, {0x69,0x4F,0x4F,0x91,0x55,0x1F,0x09,0x11,0x00,0x40, 0xF2,0xA4,0xEF,0x28,0x00,0xF0,0xF2,0xE3});
constexpr RegList arc320x256 = arcade(1, 0, {0x69,0x4F,0x4F,0x91,0x55,0x1F,0x17,0x1D,0x00,0x40, 0x00,0xA4,0xFF,0x28,0x00,0x01,0x0C,0xE3});
constexpr RegList arc352x240 = arcade(1, 0, {0x6A,0x57,0x57,0x81,0x59,0x03,0x09,0x11,0x00,0x40, 0xF2,0xA4,0xEF,0x2C,0x00,0xF0,0xF2,0xE3});
constexpr RegList arc352x256 = arcade(1, 0, {0x6A,0x57,0x57,0x81,0x59,0x03,0x17,0x1D,0x00,0x40, 0x00,0xA4,0xFF,0x2C,0x00,0x01,0x0C,0xE3});
constexpr RegList arc368x224 = arcade(1, 0, {0x6A,0x5B,0x5B,0x87,0x5C,0x03,0x09,0x11,0x00,0x40, 0xEB,0xA2,0xDF,0x2E,0x00,0xE2,0x02,0xE3});
constexpr RegList arc368x240 = arcade(1, 0, {0x6A,0x5B,0x5B,0x87,0x5C,0x03,0x09,0x11,0x00,0x40, 0xF2,0xA4,0xEF,0x2E,0x00,0xF0,0xF2,0xE3});
constexpr RegList arc368x256 = arcade(1, 0, {0x6A,0x5B,0x5B,0x87,0x5C,0x03,0x17,0x1D,0x00,0x40, 0x00,0xA2,0xFF,0x2E,0x00,0x01,0x0C,0xE3});
// The 512-wide rows have 128 characters across and a total of 0xBF, which puts them in the wide
// branch of tweak_center_registers.
constexpr RegList arc512x224 = arcade(0, 1, {0xBF,0x7F,0x7F,0x94,0x90,0x84,0x09,0x11,0x00,0x40, 0xEB,0xA2,0xDF,0x40,0x00,0xE2,0x02,0xE3});
constexpr RegList arc512x256 = arcade(0, 1, {0xBF,0x7F,0x7F,0x94,0x90,0x84,0x17,0x1D,0x00,0x40, 0x00,0xA2,0xFF,0x40,0x00,0x01,0x0C,0xE3});
// clang-format on

constexpr int N = VGA_MODE_REGISTER_COUNT;

// Indexes of the [tweaked] settings (tweaked_mode_names, msdos/config.cpp).
enum Setting {
  // Only the position counts: it is the first index into dos_settings.tweaked, so a new entry
  // needs its name at the same place in the configuration. A512x448 and A512x512 hold their places
  // in that order, and removing them would shift A640x480.
  S224x288, S240x256, S256x240, S256x256, S256x256_hor, S288x224, S240x320, S320x240, S336x240, S384x224,
  S384x240, S384x256, A224x288, A288x224, A256x240, A256x256, A320x240, A320x256, A352x240, A352x256,
  A368x224, A368x240, A368x256, A512x224, A512x256, A512x448, A512x512, A640x480,
};

}  // namespace

// width, height, registers, count, default clock, unchained, vertical
const TweakedModeRow tweaked_modes[TWEAKED_MODE_ROWS] = {
    {240, 256, tw240x256.data(), N, 1, 0, 1},  {256, 240, tw256x240.data(), N, 0, 0, 0},
    {256, 256, tw256x256v.data(), N, 1, 0, 1}, {256, 256, tw256x256.data(), N, 0, 0, 0},
    {224, 288, tw224x288.data(), N, 1, 0, 1},  {288, 224, tw288x224.data(), N, 0, 0, 0},
    {240, 320, tw240x320.data(), N, 1, 1, 1},  {320, 240, tw320x240.data(), N, 0, 1, 0},
    {336, 240, tw336x240.data(), N, 0, 1, 0},  {384, 224, tw384x224.data(), N, 0, 0, 0},
    {384, 240, tw384x240.data(), N, 0, 0, 0},  {384, 256, tw384x256.data(), N, 1, 1, 0},
};

// width, height, registers, count, clock, svga, ntsc, half, usable width
const ArcadeModeRow arcade_modes[ARCADE_MODE_ROWS] = {
    {224, 288, arc224x288.data(), N, 0, 0, 0, 0, 224}, {256, 240, arc256x240.data(), N, 0, 0, 1, 0, 256},
    {256, 256, arc256x256.data(), N, 0, 0, 0, 0, 256}, {288, 224, arc288x224.data(), N, 0, 0, 1, 0, 288},
    {320, 240, arc320x240.data(), N, 1, 0, 1, 0, 320}, {320, 256, arc320x256.data(), N, 1, 0, 0, 0, 320},
    {352, 240, arc352x240.data(), N, 1, 0, 1, 0, 352}, {352, 256, arc352x256.data(), N, 1, 0, 0, 0, 352},
    {368, 224, arc368x224.data(), N, 1, 0, 1, 0, 384}, {368, 240, arc368x240.data(), N, 1, 0, 1, 0, 384},
    {368, 256, arc368x256.data(), N, 1, 0, 0, 0, 384}, {512, 224, arc512x224.data(), N, 0, 0, 1, 0, 512},
    {512, 256, arc512x256.data(), N, 0, 0, 0, 0, 512}, {640, 480, nullptr, 0, 0, 1, 1, 1, 640},
    {512, 448, arc512x224.data(), N, 0, 0, 1, 1, 512}, {512, 512, arc512x256.data(), N, 0, 0, 0, 1, 512},
};

// The vertical 256x256 row takes the "256x256" keys and the other one
// "256x256_hor": their defaults (108/35 and 85/96) are those rows' own
// CRTC 0x00 and 0x06.
const ModeAdjustRow tweaked_adjust[TWEAKED_MODE_ROWS] = {
    {240, 256, S240x256, 1}, {256, 240, S256x240, 0}, {256, 256, S256x256, 1}, {256, 256, S256x256_hor, 0},
    {224, 288, S224x288, 1}, {288, 224, S288x224, 0}, {240, 320, S240x320, 1}, {320, 240, S320x240, 0},
    {336, 240, S336x240, 0}, {384, 224, S384x224, 0}, {384, 240, S384x240, 0}, {384, 256, S384x256, 0},
};

// 512x448 and 512x512 share the 512x224 and 512x256 keys; the arcade rows
// carry no orientation, so only the tall 224x288 row counts as vertical.
const ModeAdjustRow arcade_adjust[ARCADE_MODE_ROWS] = {
    {224, 288, A224x288, 1}, {256, 240, A256x240, 0}, {256, 256, A256x256, 0}, {288, 224, A288x224, 0},
    {320, 240, A320x240, 0}, {320, 256, A320x256, 0}, {352, 240, A352x240, 0}, {352, 256, A352x256, 0},
    {368, 224, A368x224, 0}, {368, 240, A368x240, 0}, {368, 256, A368x256, 0}, {512, 224, A512x224, 0},
    {512, 256, A512x256, 0}, {640, 480, A640x480, 0}, {512, 448, A512x224, 0}, {512, 512, A512x256, 0},
};

// Column 0 of a setting is the horizontal value and column 1 the vertical one, such as 108 and 35
// for the vertical 256x256 mode.
int mode_adjust_horizontal(const ModeAdjustRow& row) { return dos_settings.tweaked[row.setting][0]; }
int mode_adjust_vertical(const ModeAdjustRow& row) { return dos_settings.tweaked[row.setting][1]; }

// Takes the index in the low byte and the value in the high byte: 0x2013 for port 0x3D4 puts 0x20
// in CRTC 0x13.
void vga_write_register(int port, int index_value) {
  uint8_t index = uint8_t(index_value), value = uint8_t(index_value >> 8);
  switch (port) {
    case 0x3C0:
      // The attribute controller takes index and data through the same port in turn. Reading 0x3DA
      // resets it to expect an index; without that the two bytes could be taken the wrong way
      // round. Bit 5 of the index keeps the display on.
      dos::inportb(0x3DA);
      dos::outportb(0x3C0, uint8_t(index | 0x20));
      dos::outportb(0x3C0, value);
      break;
    case 0x3C2:
    case 0x3C3:
      // These ports have no index, so the low byte is dropped.
      dos::outportb(uint16_t(port), value);
      break;
    default:
      dos::outportb(uint16_t(port), index);
      dos::outportb(uint16_t(port + 1), value);
      break;
  }
}

// Bit 7 of CRTC 0x11 write-protects CRTC 0x00-0x07. Only that bit is cleared; the retrace end and
// the interrupt bits stay.
void vga_unlock_crtc() {
  int v = vga_read_crtc(0x11);
  dos::outportb(0x3D4, 0x11);
  dos::outportb(0x3D5, uint8_t(v & 0x7F));
}

void vga_write_register_list(const VgaRegEntry* list, int count) {
  vga_unlock_crtc();
  // Entries go out exactly in list order, and the list itself may lock the CRT controller again
  // through its CRTC 0x11 value.
  for (int i = 0; i < count; i++) vga_write_register(list[i].port, list[i].index | list[i].value << 8);
}

// Leaves the index register pointing at the register read.
int vga_read_crtc(int index) {
  dos::outportb(0x3D4, uint8_t(index));
  return dos::inportb(0x3D5);
}

// The result is the number of the last displayed line, one less than the height: 479 for 480
// lines.
int vga_read_vertical_display_end() {
  int overflow = vga_read_crtc(0x07);
  return vga_read_crtc(0x12) | (overflow >> 1 & 1) << 8 | (overflow >> 6 & 1) << 9;
}

namespace {

// The value of a list's register (port, index); a register the list lacks
// reads and writes a scratch byte.
uint8_t& reg(VgaRegEntry* list, int count, int port, int index) {
  for (int i = 0; i < count; i++)
    if (list[i].port == port && list[i].index == index) return list[i].value;
  // All missing registers share this byte and it is zeroed on each miss, so a value written to one
  // is not read back. The generic 15.75 kHz list, which has no CRTC 0x14 or sequencer entries,
  // relies on such lookups being harmless.
  static uint8_t scratch;
  scratch = 0;
  return scratch;
}

int bit(int v, int n) { return (v >> n) & 1; }

}  // namespace

// Expects room for all VGA_MODE_REGISTER_COUNT entries, even when fewer are filled. The sync and
// blanking registers are worked out again even when both centring settings are zero.
void tweak_center_registers(VgaRegEntry* list) {
  constexpr int n = VGA_MODE_REGISTER_COUNT;
  auto crtc = [&](int index) -> uint8_t& { return reg(list, n, 0x3D4, index); };
  const int centerx = dos_settings.centerx, centery = dos_settings.centery;

  // Horizontal, in character clocks.
  const int total = crtc(0x00), end = crtc(0x01);
  const bool clock1 = reg(list, n, 0x3C2, 0) == 0xE7;
  int shift, width;
  // A total above 150 means characters half as wide on the screen, so the shift and the sync width
  // are doubled to cover the same distance.
  if (total <= 150) {
    shift = centerx;
    width = clock1 ? 11 : 10;
  } else {
    shift = 2 * centerx;
    width = clock1 ? 22 : 20;
  }
  int retrace = crtc(0x04) + shift;
  // Sync may not start before the first character past the display, however far the setting moves
  // it. There is no such limit to the right, but the ends below stop at the total.
  if (retrace <= end) retrace = end + 1;
  crtc(0x04) = uint8_t(retrace);
  crtc(0x02) = uint8_t(std::min(retrace, end + 1));
  int retrace_end = std::min(total, retrace + width);
  int blank_end = std::min(total, retrace_end + 2);
  // The blanking end has six bits: five here and the sixth in bit 7 of CRTC 0x05. For 256x240
  // without a shift, sync starts at 73 and ends at 83 and blanking ends at 85, giving 0x95 here
  // and 0x13 in CRTC 0x05.
  crtc(0x03) = uint8_t((blank_end & 0x1F) | 0x80);
  crtc(0x05) = uint8_t(((blank_end & 0x20) << 2) | (retrace_end & 0x1F));

  // Vertical, in 10-bit lines.
  const int ov = crtc(0x07);
  const int vtotal = crtc(0x06) | bit(ov, 0) << 8 | bit(ov, 5) << 9;
  const int display_end = crtc(0x12) | bit(ov, 1) << 8 | bit(ov, 6) << 9;
  // Bits 8 and 9 of the start come from bits 2 and 7 of the overflow register. For 256x240 that is
  // 4 + 512 = 516, before centery is added.
  int start = (crtc(0x10) | bit(ov, 2) << 8 | bit(ov, 7) << 9) + centery;
  if (start <= display_end) start = display_end + 1;
  crtc(0x10) = uint8_t(start);
  int vretrace_end = std::min(vtotal, start + 2);
  // The hardware compares only the low four bits of the retrace end, so the end must stay within
  // 15 lines of the start. Bit 7 locks CRTC 0x00-0x07 again.
  crtc(0x11) = uint8_t((vretrace_end & 0x0F) | 0xA0);
  int blank_start = std::min(start, display_end + 2);
  crtc(0x15) = uint8_t(blank_start);
  // The mask 0x73 keeps the bits of the total, the display end and the line compare, which do not
  // move; bits 2, 3 and 7 are rebuilt from the new retrace and blanking starts.
  crtc(0x07) = uint8_t((ov & 0x73) | bit(start, 8) << 2 | bit(blank_start, 8) << 3 | bit(start, 9) << 7);
  crtc(0x09) = uint8_t((crtc(0x09) & ~0x20) | bit(blank_start, 9) << 5);
  crtc(0x16) = uint8_t(std::min(vtotal, vretrace_end + 2));
}

// Halves the vertical timing of a mode that shows each row twice, so that each is scanned once. A
// list without the doubling bit in CRTC 0x09 comes back as an unchanged copy.
std::vector<VgaRegEntry> tweak_scanline_registers(const VgaRegEntry* list, int count) {
  std::vector<VgaRegEntry> out(list, list + count);
  VgaRegEntry* l = out.data();
  auto crtc = [&](int index) -> uint8_t& { return reg(l, count, 0x3D4, index); };
  if (!(crtc(0x09) & 0x01)) return out;

  const int ov = crtc(0x07);
  const int lines = (crtc(0x12) | bit(ov, 1) << 8 | bit(ov, 6) << 9) + 1;
  // 256x240 has 480 lines, a total of 579 and a retrace start of 516; they become display end 239,
  // total 289 and start 258.
  const int display_end = lines / 2 - 1;
  const int vtotal = crtc(0x06) | bit(ov, 0) << 8 | bit(ov, 5) << 9;
  int total = vtotal / 2;
  const int old_start = crtc(0x10) | bit(ov, 2) << 8 | bit(ov, 7) << 9;
  int start;
  // With more than 39 spare lines, or with a centring setting, the retrace keeps its place at half
  // the old start. Otherwise it begins right at the display end and the total grows by two lines
  // to make room.
  if (vtotal - lines - 39 > 0 || dos_settings.centery != 0) {
    start = old_start / 2;
  } else {
    start = display_end;
    total += 2;
  }
  start = std::max(start, display_end);
  crtc(0x10) = uint8_t(start);
  crtc(0x11) = uint8_t((crtc(0x11) & 0xF0) | ((start + 2) & 0x0F));
  const int blank_start = std::min(start + 2, lines / 2);
  crtc(0x15) = uint8_t(blank_start);
  crtc(0x16) = uint8_t(start + 3);
  // The two checks together keep the total at least 12 lines past the retrace start: a total
  // raised by the first is raised by one more in the second. For a start of 258 the least is 270,
  // so 289 stays.
  if (total - 9 < start + 2) total = start + 11;
  if (total - 9 < start + 3) total = start + 12;
  crtc(0x06) = uint8_t(total);
  crtc(0x12) = uint8_t(display_end);
  // Built from zero, not from the old value, because every position whose upper bits it holds has
  // just changed.
  crtc(0x07) = uint8_t(bit(start, 8) << 2 | bit(start, 9) << 7 | bit(display_end, 8) << 1 | bit(blank_start, 8) << 3 |
                       bit(total, 8) << 0 | bit(total, 9) << 5);
  // The low five bits are zero, which is what makes each row a single scan line; bit 5 is the
  // tenth bit of the blanking start.
  crtc(0x09) = uint8_t(0x40 | bit(blank_start, 9) << 5);
  return out;
}
