// VGA register modes: the tweaked and 15.75 kHz (arcade monitor) mode
// tables as lists of register writes, the writer of a list, and the two
// list transformations (centring and scan lines).
#pragma once

#include <cstdint>
#include <vector>

// One register write: port 0x3C0 attribute, 0x3C2 miscellaneous output,
// 0x3C4 sequencer, 0x3D4 CRT controller.
struct VgaRegEntry {
  int port;
  uint8_t index;
  uint8_t value;
};

// Mode lists hold 21 entries in this order: misc; CRTC 0x00-0x09,
// 0x10-0x17; sequencer 0x01, 0x04.
constexpr int VGA_MODE_REGISTER_COUNT = 21;

struct TweakedModeRow {
  int width, height;
  const VgaRegEntry* registers;
  int register_count;
  int default_clock;  // dot-clock select (misc bits 2-3) unless "vgafreq" says
  int unchained;      // planar memory
  int vertical;       // for games whose orientation swaps X and Y
};
constexpr int TWEAKED_MODE_ROWS = 12;
extern const TweakedModeRow tweaked_modes[TWEAKED_MODE_ROWS];

struct ArcadeModeRow {
  int width, height;
  const VgaRegEntry* registers;  // nullptr for the VESA-based 640x480
  int register_count;
  int clock;
  int svga;  // a VESA mode reprogrammed by a 15.75 kHz driver
  int ntsc;
  int half;  // shows a game at half height
  int usable_width;
};
constexpr int ARCADE_MODE_ROWS = 16;
extern const ArcadeModeRow arcade_modes[ARCADE_MODE_ROWS];

// Ties a mode row to its two "tweaked" section values: setting indexes
// tweaked_mode_names and dos_settings.tweaked (msdos/config.h); the
// horizontal value replaces CRTC 0x00, the vertical one CRTC 0x06.
struct ModeAdjustRow {
  int width, height;
  int setting;
  int vertical;
};
extern const ModeAdjustRow tweaked_adjust[TWEAKED_MODE_ROWS];
extern const ModeAdjustRow arcade_adjust[ARCADE_MODE_ROWS];
// The configured values of a row.
int mode_adjust_horizontal(const ModeAdjustRow& row);
int mode_adjust_vertical(const ModeAdjustRow& row);

// Writes one register; index_value is index | value << 8. The attribute
// controller reads 0x3DA first (resetting its flip-flop) and takes the
// index with bit 5 set; misc (0x3C2, 0x3C3) takes the value alone; any
// other port takes the index at port and the value at port + 1.
void vga_write_register(int port, int index_value);
// CRTC 0x11 := its value & 0x7F: unlocks CRTC 0x00-0x07.
void vga_unlock_crtc();
// Unlocks, then writes every entry in order.
void vga_write_register_list(const VgaRegEntry* list, int count);
int vga_read_crtc(int index);
// CRTC 0x12 with 0x07 bit 1 as bit 8 and 0x07 bit 6 as bit 9.
int vga_read_vertical_display_end();

// Moves the retraces of a 21-entry list by "centerx" character clocks
// (twice that for horizontal totals above 150) and "centery" lines, never
// to or before the display end; changes the list in place.
void tweak_center_registers(VgaRegEntry* list);
// For a list whose CRTC 0x09 has bit 0 set (every line shown twice):
// the same picture with each line shown once at half the lines, so that
// the lines between stay dark. A list with bit 0 clear comes back as it
// is. The caller owns the list returned.
std::vector<VgaRegEntry> tweak_scanline_registers(const VgaRegEntry* list, int count);
