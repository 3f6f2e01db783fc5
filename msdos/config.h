// Settings of the display, sound and input layer, filled by the option
// reader (parse_options) from zolt.cfg and the command line; until it runs
// they hold its defaults.
#pragma once

#include <cstdint>

constexpr int TWEAKED_MODE_COUNT = 28;
// Mode names of the [tweaked] section ("224x288" ... "640x480arc"); the keys
// are the name followed by "_h" and "_v".
extern const char* const tweaked_mode_names[TWEAKED_MODE_COUNT];
// Their defaults: [mode][0] horizontal, [1] vertical.
extern const uint8_t tweaked_mode_defaults[TWEAKED_MODE_COUNT][2];

// Four-character driver ids packed with the first character in the most
// significant byte.
constexpr uint32_t driver_id(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}

enum : int { MONITOR_STANDARD = 0, MONITOR_NTSC = 1, MONITOR_PAL = 2, MONITOR_ARCADE = 3 };

struct DosSettings {
  // Display.
  int scanlines, stretch, vsync, waitvsync, triplebuffer, tweak;
  uint32_t vesa_driver;  // 'VBE1', 'VB2B', 'VB2L' or 'VBE3'
  int mmx, dirty;        // -1 = auto
  int vgafreq, alwayssynced, skiplines, skipcolumns;
  float gamma;           // 0.5-2.0
  int frameskip, autoframeskip;
  int gfx_width, gfx_height;  // requested display size, 0 = auto
  int monitor;                // MONITOR_*
  int centerx, centery, waitinterlace;
  uint8_t tweaked[TWEAKED_MODE_COUNT][2];  // [mode][0] horizontal, [1] vertical
  // Sound.
  int soundcard;  // -1 ask, 0 none
  int stereo;
  int volume;     // attenuation in dB, -32..0
  int sampleratedetect;
  // Input.
  int mouse;
  int32_t joystick;  // joystick driver id; 0 none, -1 auto
  int steadykey;
  int hotrod_remap;  // 0 none, 1 hotrod, 2 hotrodse
};

extern DosSettings dos_settings;

// The joystick table: option text and the driver id it selects.
struct JoystickName {
  const char* name;
  int32_t id;
};
extern const JoystickName joystick_names[];
extern const int joystick_name_count;
