// The monitor's beam: where it is at any moment on the time source
// (time_source.h), from the VGA's decoded timing or, in VESA modes, from a
// configured refresh rate (60 Hz unless a test sets another). Input status
// bits 0 (display disabled: blanking of a line or of the frame) and 3
// (vertical retrace) of port 0x3DA and vsync() follow it.
#pragma once

#include <cstdint>

namespace dos {

// Returns at the start of the next vertical retrace. Being the monitor and
// not the layer's loop, it sleeps until just before it (the fake time
// source jumps there) and spins the rest.
void vsync();
// Interrupt masking: nothing to mask here.
inline void disable() {}
inline void enable() {}

}  // namespace dos

namespace pcmodel {

// A frame of dots: lines x dots_per_line at dot_hz; the first display_lines
// lines show display_dots dots each; the retrace takes retrace_lines lines
// from retrace_start.
struct BeamTiming {
  uint64_t dot_hz;
  uint32_t dots_per_line, display_dots;
  uint32_t lines, display_lines;
  uint32_t retrace_start, retrace_lines;
};

// The beam follows the VGA's registers (the power-on state, the VGA driver
// and text mode).
void retrace_follow_vga();
// The beam runs at the VESA refresh rate for a mode of `height` lines.
void retrace_use_refresh(int height);
// The refresh rate of VESA modes in Hz (60 by default; 59.94 and the like
// serve too).
void set_vesa_refresh(double hz);
double vesa_refresh();
// The timing in force; its frame rate.
BeamTiming retrace_timing();
double retrace_frame_rate();
// Time source nanoseconds at which retrace k (counted from the last change
// of timing) starts.
uint64_t retrace_start_ns(uint64_t k);
// Bits 0 and 3 of the input status register now.
uint8_t retrace_status_bits();

}  // namespace pcmodel
