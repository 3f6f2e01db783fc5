// The screen blitters of the four BlitterTables (video.h): what a slot's
// function is called, for the log and the tests.
#pragma once

#include <cstddef>
#include <string>

#include "msdos/video.h"

// "blitscreen_dirty<d>_vesa_<x>x<y>[_scanlines]_<kind>", or
// "blitscreen_undefined" for an empty slot.
std::string blitter_name(const BlitterTable* table, int slot);

// Whether the copy loops' x2 pen lookups take AVX2 and BMI1; set at start
// from the processor (the tests clear it to run the SSE2 form).
extern bool blit_avx2;

struct VgaRegEntry;

// The VGA blitters: mode 13h (chained, 320 bytes a line at 0xA0000) and the
// unchained planar modes (four planes, gfx_width / 4 bytes a plane line),
// full frame and dirty blocks. They copy 8-bit pixels without multiplies.
void blitscreen_dirty0_vga(Bitmap* bitmap);
void blitscreen_dirty1_vga(Bitmap* bitmap);
void blitscreen_dirty0_unchained_vga(Bitmap* bitmap);
void blitscreen_dirty1_unchained_vga(Bitmap* bitmap);

// The unchained pages: the page drawn next (-1 = not started: the next
// blit starts over and caches the rows and steps), bytes per plane of a
// page and the page count (2 pages of 32768 bytes unless the mode set
// says otherwise).
struct UnchainedPages {
  int page;
  int page_size;
  int page_count;
  int rows;
  ptrdiff_t source_step;
  int line_step;
};
extern UnchainedPages unchained_pages;

// The next unchained blit starts over; called when a mode is set.
void unchained_reset_page();
// Turns a tweaked mode's 21 registers into an unchained planar mode (CRTC
// 0x14 0x00, CRTC 0x17 0xE3, sequencer 0x04 0x06) and sets the unchained
// flag.
void unchained_convert_registers(VgaRegEntry* registers);
