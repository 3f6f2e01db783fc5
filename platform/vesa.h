// The graphics calls the layer makes of Allegro and the video BIOS, answered
// by the PC models: the VGA driver at 320x200 (mode 13h on the VGA model),
// the four VESA drivers on a card whose offered modes are a table
// (CardCaps), text mode, the 8-bit palette and colour packing for the
// model's depth, and INT 10h. They live in namespace dos so that Allegro's
// own functions of the same names stay reachable to the window presenter;
// the layer calls dos::set_gfx_mode where the DOS program called Allegro's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dos {

// Driver ids as Allegro packs them (first character in the top byte).
constexpr int gfx_id(char a, char b, char c, char d) {
  return int(uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d));
}
constexpr int GFX_DRIVER_TEXT = -1;
constexpr int GFX_DRIVER_VGA = gfx_id('V', 'G', 'A', ' ');
constexpr int GFX_DRIVER_VBE1 = gfx_id('V', 'B', 'E', '1');
constexpr int GFX_DRIVER_VB2B = gfx_id('V', 'B', '2', 'B');
constexpr int GFX_DRIVER_VB2L = gfx_id('V', 'B', '2', 'L');
constexpr int GFX_DRIVER_VBE3 = gfx_id('V', 'B', 'E', '3');

// The screen of the mode in force. write_bank answers the host address of
// the start of a line for writing (switching the bank on a banked card);
// the framebuffer holds virtual_w pixels a line and 16 bytes of slack after
// each line, so that copies in whole 16-byte pieces may run over the end.
struct Screen {
  int w, h;                   // the mode's size
  int virtual_w, virtual_h;   // the scan-line length and lines of the framebuffer
  int depth;                  // 8, 15, 16 or 32
  int bytes_per_pixel;
  bool linear;                // VBE3 and VB2L: one base address, fixed pitch
  uint8_t* (*write_bank)(Screen* screen, int line);
};

// The mode in force; nullptr in text mode.
extern Screen* screen;
// The text of the last set_gfx_mode failure.
extern char allegro_error[256];
// The name of the driver in force ("" in text mode).
const char* gfx_driver_name();
int gfx_driver_id();

// The depth the next set_gfx_mode uses (8 by default).
void set_color_depth(int depth);
int get_color_depth();
// 0 on success, -1 with allegro_error set. Text mode (GFX_DRIVER_TEXT)
// never fails. A virtual width or height of 0 means the mode's own.
int set_gfx_mode(int card, int w, int h, int v_w, int v_h);

// An 8-bit palette entry, components 0-63.
struct RGB {
  uint8_t r, g, b, filler;
};
// Writes the DAC entry.
void set_color(int index, const RGB* p);
// Packs a colour (components 0-255) for the model's depth: 555, 565 or
// 8888 (0x00RRGGBB); at depth 8 the closest DAC entry.
int makecol(int r, int g, int b);

// The real-mode register block of an interrupt call.
struct RealModeRegs {
  uint16_t ax, bx, cx, dx, si, di, es, flags;
};
// INT 10h: 0x4F06 (scan-line length: BL 0 set in pixels, 1 get, 2 set in
// bytes, 3 get the maximum) and 0x4F07 (display start: BL 0 or 0x80 set
// CX pixel, DX line; 1 get) answer AX 0x004F in VESA modes and 0x014F
// otherwise; AX 0xA012 (the I/O base) is the Mach64 BIOS's (mach64.h) and
// leaves the registers as they were without one; any other function leaves
// them so too: no such BIOS. Other vectors do nothing. Returns 0.
int dpmi_int(int vector, RealModeRegs* regs);

}  // namespace dos

namespace pcmodel {

// One mode a VESA driver offers.
struct CardMode {
  int driver, w, h, depth;
};
// The card's offered modes; tests erase entries to drive the layer's
// driver and size ladders. Default: every VESA driver at 320x240, 400x300,
// 512x384, 640x480, 800x600 and 1024x768 in 8, 15, 16 and 32 bits.
std::vector<CardMode>& card_caps();
void reset_card_caps();
// Video memory for VESA framebuffers (8 MB by default).
void set_video_memory(size_t bytes);

// The VESA display start (pixel, line) and the framebuffer's host view.
int display_start_x();
int display_start_y();
// Bytes from one framebuffer line to the next (scan-line length + slack).
int framebuffer_pitch();
const uint8_t* framebuffer_line(int line);

// Text mode, default caps, 8-bit depth, the VGA reset, no Mach64,
// conventional memory cleared, the beam back on the VGA, the VESA refresh at 60 Hz.
void reset_display_models();

}  // namespace pcmodel
