// 15.75 kHz SVGA drivers: a VESA 640x480 mode reprogrammed to the line rate
// of an arcade monitor.
#pragma once

struct Svga15KhzDriver {
  char name[64];
  int (*detect)();
  // The scan-line length in pixels the driver wants for a mode width.
  int (*mode_width)(int width);
  // 1 when the mode was reprogrammed.
  int (*set_mode)(int doubling, int width, int height);
  void (*reset)();
};

// Probed in order; ended by a null detect.
extern const Svga15KhzDriver svga15khz_drivers[];

// Clears the interlace flag; the first driver that detects its card, or none.
const Svga15KhzDriver* svga15khz_find_driver();
void svga15khz_set_interlace(int interlace);
// With "waitinterlace" and an interlaced mode: two retraces after a blit.
void svga15khz_wait_interlace();

// The ATI Mach64 driver (svga15khz_ati.cpp).
int ati_15khz_detect();
int ati_15khz_mode_width(int width);
int ati_15khz_set_mode(int doubling, int width, int height);
void ati_15khz_reset();

// The Mach64's clocks as its video BIOS lists them (frequencies in 10 kHz).
struct AtiClockInfo {
  int clock_type;
  int ref_freq, ref_div;
  int min_freq, max_freq;
  int mem_clock;
};
// A PLL setting: feedback divider N and the post divider (1, 2, 3, 4, 6, 8
// or 12) as its code and external-divider bit.
struct AtiPll {
  int n;
  int divider;
  int post;
  int external;
};
// The setting for a frequency (10 kHz) within the chip's range; 0 when it
// needs more than the PLL gives ("Q too big").
int ati_15khz_pll(int frequency, const AtiClockInfo& clocks, AtiPll* out);

// The generic driver's register list: misc, CRTC 0x00-0x09, 0x10-0x13,
// 0x15, 0x16.
constexpr int GENERIC_15KHZ_REGISTER_COUNT = 17;
struct VgaRegEntry;
extern const VgaRegEntry generic_15khz_crtc[GENERIC_15KHZ_REGISTER_COUNT];
