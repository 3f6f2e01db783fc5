// The 15.75 kHz drivers: the ATI Mach64 one (svga15khz_ati.cpp) first, then
// the generic one, which works on any VGA-compatible card whose VESA
// 640x480 mode keeps the VGA's CRT controller.
#include "msdos/svga15khz.h"

#include <cstring>

#include "log.h"
#include "msdos/config.h"
#include "msdos/vgaregs.h"
#include "platform/retrace.h"
#include "platform/vesa.h"

const VgaRegEntry generic_15khz_crtc[GENERIC_15KHZ_REGISTER_COUNT] = {
    {0x3C2, 0x00, 0xE3}, {0x3D4, 0x00, 0xC1}, {0x3D4, 0x01, 0x9F}, {0x3D4, 0x02, 0x9F}, {0x3D4, 0x03, 0x91},
    {0x3D4, 0x04, 0x9F}, {0x3D4, 0x05, 0x1F}, {0x3D4, 0x06, 0x09}, {0x3D4, 0x07, 0x11}, {0x3D4, 0x08, 0x00},
    {0x3D4, 0x09, 0x40}, {0x3D4, 0x10, 0xF2}, {0x3D4, 0x11, 0x46}, {0x3D4, 0x12, 0xEF}, {0x3D4, 0x13, 0x00},
    {0x3D4, 0x15, 0xEF}, {0x3D4, 0x16, 0x04},
};

namespace {

int interlace = 0;

int generic_detect() {
  dos_settings.triplebuffer = 0;
  return 1;
}

int generic_mode_width(int width) { return 2 * width; }

int generic_set_mode(int, int width, int height) {
  if (width != 640 || height != 480) {
    log_printf("15.75KHz: Unsupported %dx%d mode\n", width, height);
    return 0;
  }
  const int char_clocks = vga_read_crtc(0x01);
  if (char_clocks != 79) {
    log_printf("15.75KHz: Unsupported %dx%d mode (%d char. clocks)\n", width, height, char_clocks);
    return 0;
  }
  // The scan line must hold the doubled width.
  dos::RealModeRegs r{};
  r.ax = 0x4F06;
  r.bx = 1;
  dos::dpmi_int(0x10, &r);
  if (r.cx != generic_mode_width(width)) {
    dos::RealModeRegs set{};
    set.ax = 0x4F06;
    set.bx = 0;
    set.cx = static_cast<uint16_t>(generic_mode_width(width));
    dos::dpmi_int(0x10, &set);
  }
  // Centring works on the full register layout; the entries the generic list
  // lacks are never matched.
  VgaRegEntry list[VGA_MODE_REGISTER_COUNT] = {};
  std::memcpy(list, generic_15khz_crtc, sizeof(generic_15khz_crtc));
  tweak_center_registers(list);
  vga_write_register_list(list, GENERIC_15KHZ_REGISTER_COUNT);
  return 1;
}

void generic_reset() {}

}  // namespace

const Svga15KhzDriver svga15khz_drivers[] = {
    {"ATI", ati_15khz_detect, ati_15khz_mode_width, ati_15khz_set_mode, ati_15khz_reset},
    {"Generic", generic_detect, generic_mode_width, generic_set_mode, generic_reset},
    {"", nullptr, nullptr, nullptr, nullptr},
};

const Svga15KhzDriver* svga15khz_find_driver() {
  interlace = 0;
  for (const Svga15KhzDriver* d = svga15khz_drivers; d->detect; d++)
    if (d->detect()) return d;
  return nullptr;
}

void svga15khz_set_interlace(int flag) {
  interlace = flag;
  if (dos_settings.waitinterlace && interlace) {
    dos_settings.vsync = 0;
    dos_settings.waitvsync = 0;
  }
}

void svga15khz_wait_interlace() {
  if (dos_settings.waitinterlace && interlace) {
    dos::vsync();
    dos::vsync();
  }
}
