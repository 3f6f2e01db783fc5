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

// The generic driver's register list: misc, CRTC 0x00-0x09, 0x10-0x13,
// 0x15, 0x16.
constexpr int GENERIC_15KHZ_REGISTER_COUNT = 17;
struct VgaRegEntry;
extern const VgaRegEntry generic_15khz_crtc[GENERIC_15KHZ_REGISTER_COUNT];
