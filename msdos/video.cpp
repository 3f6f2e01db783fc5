// Opening and closing the display: the mode ladder picks the PC mode from
// the game's size, depth, attributes and orientation and from the options,
// the VESA drivers are tried from the configured one down, and "vsync"
// measures the monitor's refresh rate.
#include "msdos/video.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "log.h"
#include "msdos/blit.h"
#include "msdos/config.h"
#include "msdos/svga15khz.h"
#include "msdos/ticker.h"
#include "msdos/vgaregs.h"
#include "msdos/video_update.h"
#include "osdepend.h"
#include "strformat.h"
#include "platform/dosmem.h"
#include "platform/keyboard_leds.h"
#include "platform/ports.h"
#include "platform/presenter.h"
#include "platform/retrace.h"
#include "platform/vesa.h"
#include "zolt.h"

namespace {

VideoState initial_state() {
  VideoState v{};
  v.ui_white_pen = -1;
  v.update_screen = blitscreen_undefined;
  v.debug_update_screen = blitscreen_undefined;
  v.xmultiply = v.ymultiply = 1;
  v.dimming = 1.0f;
  v.brightness = 100;
  v.dirty_bright = 1;
  return v;
}

}  // namespace

VideoState video = initial_state();

namespace {

// The driver ladder: each driver's name in the log and the one tried next.
const char* vesa_log_name(uint32_t id) {
  switch (id) {
    case driver_id('V', 'B', 'E', '1'): return "VESA1";
    case driver_id('V', 'B', '2', 'B'): return "VESA2B";
    case driver_id('V', 'B', '2', 'L'): return "VESA2L";
    default: return "VESA3";
  }
}

uint32_t next_vesa_driver(uint32_t id) {
  switch (id) {
    case driver_id('V', 'B', 'E', '3'): return driver_id('V', 'B', '2', 'L');
    case driver_id('V', 'B', '2', 'L'): return driver_id('V', 'B', '2', 'B');
    case driver_id('V', 'B', '2', 'B'): return driver_id('V', 'B', 'E', '1');
    default: return 0;  // after VBE1
  }
}

int virtual_width_for(int width, int depth) {
  switch (depth) {
    case 8: return (width + 1023) & ~0x3FF;
    case 16: return (width + 511) & ~0x1FF;
    default: return (width + 511) & ~0xFF;  // 15 and 32
  }
}

// The next automatic size after every driver refused the current one; false
// when the ladder ends.
bool grow_vesa_size() {
  int& w = video.gfx_width;
  int& h = video.gfx_height;
  if (dos_settings.stretch && w <= 512) {
    w *= 2;
    h *= 2;
    return true;
  }
  static const int sizes[][2] = {{400, 300}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};
  for (const auto& s : sizes) {
    if (s[0] > w && s[1] > h) {
      w = s[0];
      h = s[1];
      return true;
    }
  }
  return false;
}

// The open's own console messages stand for the failed video start: the
// run's failure flag keeps the runner from printing a second line.
void print_no_vesa_mode(int depth) {
  run_failure_flag = 1;
  std::printf("\nNo %d-bit %dx%d VESA mode available.\n", depth, video.gfx_width, video.gfx_height);
  std::printf(
      "Possible causes:\n"
      "1) Your video card does not support VESA modes at all. Almost all\n"
      "   video cards support VESA modes natively these days, so you probably\n"
      "   have an older card; a VESA driver may help.\n"
      "2) Your video card needs a VESA driver (a TSR) to be loaded first.\n"
      "3) Your VESA implementation does not offer this mode in this depth:\n"
      "   try another \"-vesamode\", a smaller size or \"-depth 8\".\n");
}

// The VESA half of the mode setting: the configured driver first, then the
// ladder down, a 16-bit game retrying each driver at 15 bits.
bool set_vesa_mode(int depth) {
  uint32_t driver = video.vesa_driver_id;
  int try_depth = depth;
  for (;;) {
    dos::set_color_depth(try_depth);
    video.virtual_width = virtual_width_for(video.gfx_width, depth);
    int result = -1;
    if (dos_settings.triplebuffer)
      result = dos::set_gfx_mode(int(driver), video.gfx_width, video.gfx_height, 3 * video.virtual_width, 0);
    if (result != 0) {
      // A 15.75 kHz driver asks for its own scan-line length.
      const int v_w = video.arcade_monitor && video.svga15khz_driver
                          ? video.svga15khz_driver->mode_width(video.gfx_width)
                          : 0;
      result = dos::set_gfx_mode(int(driver), video.gfx_width, video.gfx_height, v_w, 0);
    }
    log_printf("Trying %s  %dx%d, %d bit\n", vesa_log_name(driver), video.gfx_width, video.gfx_height, try_depth);
    if (result == 0) break;
    log_printf("%s\n", dos::allegro_error);
    if (depth == 16 && try_depth == 16) {
      try_depth = 15;
      continue;
    }
    try_depth = depth;
    driver = next_vesa_driver(driver);
    if (driver) continue;
    driver = video.vesa_driver_id;
    if (!video.vesa_auto || !grow_vesa_size()) {
      print_no_vesa_mode(depth);
      return false;
    }
  }
  log_printf("Found matching %s mode\n", dos::gfx_driver_name());
  log_printf("Virtual screen size %dx%d\n", dos::screen->virtual_w, dos::screen->virtual_h);
  if (dos_settings.triplebuffer && dos::screen->virtual_w < 3 * video.virtual_width) {
    dos_settings.triplebuffer = 0;
    log_printf("Triple buffer disabled\n");
  }
  video.page_width = video.virtual_width;
  video.page_offset = 0;
  if (dos_settings.triplebuffer) {
    dos_settings.vsync = 0;
    dos_settings.waitvsync = 0;
  }
  return true;
}

// The mode's register list as it is written: the row's values with the
// clock, triple-buffering, centring, adjuster and scan-line changes.
std::vector<VgaRegEntry> mode_register_list;

void use_registers(const VgaRegEntry* list, int count) {
  mode_register_list.assign(list, list + count);
  video.mode_registers = mode_register_list.data();
  video.mode_register_count = count;
}

// The open's console message for a mode it cannot set.
template <class... Args>
void print_failure(const char* format, Args... args) {
  run_failure_flag = 1;
  std::printf(format, args...);
}

// An arcade monitor: the 15.75 kHz row of exactly the chosen size, if it
// suits the monitor and the "tweak" option; false (with its message) when
// the mode cannot be had.
bool find_arcade_registers() {
  const int w = video.gfx_width, h = video.gfx_height;
  const ArcadeModeRow* found = nullptr;
  for (const ArcadeModeRow& row : arcade_modes)
    if (row.width == w && row.height == h) {
      found = &row;
      break;
    }
  if (!found) {
    print_failure("\nNo %dx%d 15.75KHz mode available.\n", w, h);
    return false;
  }
  if (found->svga && video.use_vesa == 0) {
    print_failure("\n %dx%d SVGA 15.75KHz mode only available if tweaked flag is set to 0\n", w, h);
    return false;
  }
  if (dos_settings.monitor != MONITOR_ARCADE) {
    if (found->ntsc && dos_settings.monitor != MONITOR_NTSC) {
      print_failure("\n %dx%d 15.75KHz mode only available if -monitor set to 'arcade' or 'ntsc' \n", w, h);
      return false;
    }
    if (!found->ntsc && dos_settings.monitor != MONITOR_PAL) {
      print_failure("\n %dx%d 15.75KHz mode only available if -monitor set to 'arcade' or 'pal' \n", w, h);
      return false;
    }
  }
  use_registers(found->registers, found->register_count);
  video.use_vesa = found->svga;
  video.unchained = !found->svga;
  video.half = found->half;
  video.vga_clock = found->clock;
  log_printf("15.75KHz mode (%dx%d) vesa:%d half:%d unchained:%d\n", w, h, video.use_vesa, video.half,
             video.unchained);
  return true;
}

// "tweak": the tweaked row of exactly the chosen size in the game's
// orientation (or the 57 Hz 256x256 row for "vsync" at 57 frames a
// second); without one the mode is a VESA one.
void find_tweaked_registers(int swap) {
  const int w = video.gfx_width, h = video.gfx_height;
  const TweakedModeRow* found = nullptr;
  if (w <= 256 && h <= 256 && dos_settings.vsync && video.fps == 57) {
    for (const TweakedModeRow& row : tweaked_modes)
      if (row.width == 256 && row.height == 256 && row.vertical == swap) found = &row;
    if (found) {
      use_registers(found->registers, found->register_count);
      video.vga_clock = found->default_clock;
      video.unchained = found->unchained;
    }
  } else {
    for (const TweakedModeRow& row : tweaked_modes)
      if (row.width == w && row.height == h && row.vertical == swap) {
        found = &row;
        break;
      }
    if (found) {
      use_registers(found->registers, found->register_count);
      if (dos_settings.vgafreq == -1) video.vga_clock = found->default_clock;
      video.unchained = found->unchained;
      if (found->unchained) dos_settings.dirty = 0;
    }
  }
  if (!found) {
    video.use_vesa = 1;
    return;
  }
  video.use_vesa = 0;
  video.vga_clock = std::clamp(video.vga_clock, 0, 3);
}

VgaRegEntry* find_entry(int port, int index) {
  for (VgaRegEntry& e : mode_register_list)
    if (e.port == port && e.index == index) return &e;
  return nullptr;
}

// The VGA register half of the mode setting: the list made ready, mode 13h
// set through the driver, then the list written over it.
bool set_vga_register_mode(int swap) {
  const int w = video.gfx_width, h = video.gfx_height;
  if (dos_settings.vsync || dos_settings.alwayssynced || dos_settings.waitvsync) {
    if (VgaRegEntry* misc = find_entry(0x3C2, 0x00))
      misc->value = uint8_t((misc->value & 0xF3) | video.vga_clock << 2);
  }
  if (dos_settings.triplebuffer) {
    if (w * h * 3 <= 0x40000 && mode_register_list.size() >= size_t(VGA_MODE_REGISTER_COUNT)) {
      unchained_pages.page_count = 3;
      unchained_pages.page_size = w * h / 4;
      log_printf("unchained VGA triple buffering page size :%d\n", unchained_pages.page_size);
      unchained_convert_registers(mode_register_list.data());
      dos_settings.vsync = 0;
      dos_settings.waitvsync = 0;
    } else {
      log_printf("tweaked mode %dx%d is too large to triple buffer\ntriple buffering disabled\n", w, h);
      dos_settings.triplebuffer = 0;
    }
  }
  if (mode_register_list.size() >= size_t(VGA_MODE_REGISTER_COUNT)) tweak_center_registers(mode_register_list.data());
  const ModeAdjustRow* adjust = video.arcade_monitor ? arcade_adjust : tweaked_adjust;
  const int adjust_rows = video.arcade_monitor ? ARCADE_MODE_ROWS : TWEAKED_MODE_ROWS;
  for (int i = 0; i < adjust_rows; i++) {
    const ModeAdjustRow& row = adjust[i];
    if (row.width != w || row.height != h || row.vertical != swap) continue;
    if (VgaRegEntry* e = find_entry(0x3D4, 0x00)) e->value = uint8_t(mode_adjust_horizontal(row));
    if (VgaRegEntry* e = find_entry(0x3D4, 0x06)) e->value = uint8_t(mode_adjust_vertical(row));
    break;
  }
  if (dos_settings.scanlines && !video.arcade_monitor)
    mode_register_list = tweak_scanline_registers(mode_register_list.data(), int(mode_register_list.size()));
  video.mode_registers = mode_register_list.data();
  video.mode_register_count = int(mode_register_list.size());

  dos::set_color_depth(8);
  if (dos::set_gfx_mode(dos::GFX_DRIVER_VGA, 320, 200, 0, 0) != 0) {
    log_printf("%s\n", dos::allegro_error);
    return false;
  }
  std::string text = "Generated Tweak Values :-\n";
  for (size_t i = 0; i < mode_register_list.size(); i++) {
    const VgaRegEntry& e = mode_register_list[i];
    string_appendf(text, "{ 0x%02x, 0x%02x, 0x%02x},", e.port, e.index, e.value);
    if (i % 3 == 2 || i + 1 == mode_register_list.size()) text += "\n";
  }
  log_printf("%s", text.c_str());
  vga_write_register_list(video.mode_registers, video.mode_register_count);
  if (video.unchained) {
    dos::outportw(0x3C4, 0x0F02);  // every plane
    for (uint32_t a = 0; a < dos::VGA_WINDOW_SIZE; a += 4) dos::farpokel(dos::VGA_WINDOW + a, 0);
  }
  return true;
}

void vsync_failure(int refresh, int fps) {
  osd_close_display();
  const char* text = "-vsync option cannot be used with this display mode:\n"
                     "video refresh frequency = %dHz, target frame rate = %ffps\n";
  log_printf(text, refresh, double(fps));
  run_failure_flag = 1;
  std::printf(text, refresh, double(fps));
}

// Measures the monitor over the last of 61 retraces; false (display closed)
// when its rate cannot serve the game's.
bool measure_refresh(int fps) {
  uint64_t previous = 0, last = 0;
  for (int i = 0; i < 60; i++) {
    dos::vsync();
    last = ticker_read();
  }
  volatile int rounds = 0;
  while (rounds < 100000) rounds = rounds + 1;
  dos::vsync();
  previous = last;
  last = ticker_read();
  // A retrace clock that does not move gives no interval to divide by.
  const uint64_t interval = last - previous;
  double rate = interval ? double(ticker.ticks_per_second) / double(interval) : HUGE_VAL;
  log_printf("target frame rate = %dfps, video frame rate = %3.2fHz\n", fps, std::isfinite(rate) ? rate : 0.0);
  if (!std::isfinite(rate) || interval == 0) {
    vsync_failure(0, fps);
    return false;
  }
  const int upper = fps * 108 / 100, lower = fps * 92 / 100;
  while (rate > upper) rate /= 2;
  if (rate < lower) {
    vsync_failure(int(rate), fps);
    return false;
  }
  log_printf("adjusted video frame rate = %3.2fHz\n", rate);
  video.video_fps = int(rate);
  if (Machine && Machine->sample_rate != 0) {
    Machine->sample_rate = int(double(Machine->sample_rate) * fps / rate);
    log_printf("sample rate adjusted to match video freq: %d\n", Machine->sample_rate);
  }
  return true;
}

// An arcade monitor: the first 15.75 kHz row that holds the game and suits
// the monitor, unless a size was given.
void choose_arcade_row(int width, int height) {
  static const char* const text[] = {"", "Using special NTSC video mode.\n", "Using special PAL video mode.\n",
                                     "Using special arcade monitor mode.\n"};
  log_printf("%s", text[dos_settings.monitor]);
  dos_settings.scanlines = 0;
  if (video.gfx_width || video.gfx_height) return;
  const int monitor = dos_settings.monitor;
  for (const ArcadeModeRow& row : arcade_modes) {
    if (dos_settings.tweak && row.svga) continue;
    if (monitor == MONITOR_NTSC && !row.ntsc) continue;
    if (monitor == MONITOR_PAL && row.ntsc) continue;
    if (row.usable_width < width || row.height < height) continue;
    // A vector game on a PAL monitor leaves the row to the VESA choice
    // (which takes 640x480 for it).
    if (video.vector_game && monitor == MONITOR_PAL) return;
    video.gfx_width = row.width;
    video.gfx_height = row.height;
    video.use_vesa = row.svga;
    return;
  }
  video.gfx_width = 320;
  video.gfx_height = monitor == MONITOR_PAL ? 256 : 240;
  video.use_vesa = 0;
}

// "tweak": the first tweaked row that holds the game in its orientation;
// a game of at most 256x256 at 57 frames a second with "vsync" takes the
// 256x256 row, whose refresh is 57 Hz. The 320x240 row serves only with
// scan lines; without them (and without any row) the VESA choice follows.
void choose_tweaked_row(int width, int height, int orientation) {
  const int swap = (orientation & ORIENTATION_SWAP_XY) ? 1 : 0;
  for (const TweakedModeRow& row : tweaked_modes) {
    if (row.width < width || row.height < height) continue;
    if (dos_settings.vsync && video.fps == 57 && width <= 256 && height <= 256) {
      video.gfx_width = video.gfx_height = 256;
      video.use_vesa = 0;
      return;
    }
    if (row.vertical != swap) continue;
    if (row.width == 320 && row.height == 240 && !dos_settings.scanlines) {
      video.use_vesa = 1;
      video.gfx_width = video.gfx_height = 0;
      return;
    }
    video.gfx_width = row.width;
    video.gfx_height = row.height;
    return;
  }
  log_printf("Did not find a tweaked VGA mode. Using VESA.\n");
  video.use_vesa = 1;
}

}  // namespace

void video_choose_mode(int width, int height, int depth, int attributes, int orientation) {
  video.arcade_monitor = dos_settings.monitor == MONITOR_NTSC || dos_settings.monitor == MONITOR_PAL ||
                         dos_settings.monitor == MONITOR_ARCADE;
  video.vesa_auto = 0;
  video.unchained = 0;
  for (int i = 0; i < 256; i++) {
    video.double_byte[i] = uint16_t(i | i << 8);
    video.replicate_byte[i] = uint32_t(i) * 0x01010101u;
  }
  video.use_vesa = -1;

  if (depth == 16 || depth == 32) {
    log_printf("Game needs %d-bit colors. Using VESA\n", depth);
    dos_settings.tweak = 0;
    if (video.arcade_monitor) {
      video.gfx_width = 640;
      video.gfx_height = 480;
    }
  }
  if (video.arcade_monitor) choose_arcade_row(width, height);
  if (dos_settings.tweak) {
    if (video.gfx_width) return;
    if (!video.gfx_height) choose_tweaked_row(width, height, orientation);
  }
  // A size given (even half of one, which the setting refuses) ends the
  // choice.
  if (video.gfx_width || video.gfx_height) return;

  video.vesa_auto = 1;
  video.use_vesa = 1;
  if (video.vector_game) {
    video.gfx_width = 640;
    video.gfx_height = 480;
    return;
  }
  const bool swap = orientation & ORIENTATION_SWAP_XY;
  int fx = 1, fy = 1;
  if (attributes & VIDEO_PIXEL_ASPECT_RATIO_1_2) {
    if (swap)
      fx = 2;
    else
      fy = 2;
  } else if (attributes & VIDEO_PIXEL_ASPECT_RATIO_2_1) {
    if (swap)
      fy = 2;
    else
      fx = 2;
  }
  const bool far = height * (fy + 1) > 768 || width * (fx + 1) >= 1025;
  auto fits = [&](int h_limit, int w_limit) { return height * fy <= h_limit && width * fx <= w_limit; };
  auto take = [&](int w, int h) {
    video.gfx_width = w;
    video.gfx_height = h;
  };
  bool chosen = false;
  if (dos_settings.scanlines && dos_settings.stretch) {
    if (fy == 1) {
      fx *= 2;
      fy = 2;
    }
    if (fits(480, 640) && (fx > 1 || far)) {
      take(640, 480);
      chosen = true;
    } else if (fits(600, 800) && (fx > 1 || far)) {
      take(800, 600);
      chosen = true;
    }
    if (fx > 1 && fy > 1) {
      fx /= 2;
      fy /= 2;
    }
  }
  if (chosen) return;
  if (fits(240, 320))
    take(320, 240);
  else if (fits(300, 400))
    take(400, 300);
  else if (fits(384, 512))
    take(512, 384);
  else if (fits(480, 640) && (!dos_settings.stretch || far))
    take(640, 480);
  else if (height * fy > 600 || width * fx > 800)
    take(1024, 768);
  else if (dos_settings.stretch && !far)
    take(1024, 768);
  else
    take(800, 600);
}

int video_set_mode(int, int, int depth, int, int orientation) {
  if (video.gfx_width == 0 || video.gfx_height == 0) {
    run_failure_flag = 1;
    std::printf("Please specify height AND width (e.g. -640x480)\n");
    return 0;
  }
  if (dos_settings.dirty) video_mark_whole_grid();
  if (!video.pen_dirty.empty()) video_mark_all_pens();
  unchained_reset_page();
  unchained_pages.page_count = 2;
  unchained_pages.page_size = 32768;
  video.vga_clock = dos_settings.vgafreq;
  video.half = 0;
  video.mode_registers = nullptr;
  video.mode_register_count = 0;
  const int swap = (orientation & ORIENTATION_SWAP_XY) ? 1 : 0;
  if (video.arcade_monitor && !find_arcade_registers()) return 0;
  if (video.use_vesa != 1 && dos_settings.tweak && !video.mode_registers) find_tweaked_registers(swap);
  if (video.use_vesa == 0 && video.mode_registers) {
    if (!set_vga_register_mode(swap)) return 0;
  } else {
    video.use_vesa = 1;
    if (!set_vesa_mode(depth)) return 0;
  }

  video.display_opened = 1;
  video.video_fps = video.fps;
  if (dos_settings.vsync && !measure_refresh(video.fps)) return 0;
  video.warming_up = 1;
  return 1;
}

int osd_open_display(int width, int height, int depth, int fps, int attributes, int orientation) {
  log_printf("width %d, height %d depth %d\n", width, height, depth);
  video.direct_15bit = depth == 15;
  if (depth == 15) depth = 16;
  video.depth = depth;
  video.dimming = 1.0f;
  video.fps = fps;
  video.attributes = attributes;
  video.orientation = orientation;
  video.debugger_focus = 0;
  video.brightness = 100;
  video.dirty_bright = 1;
  if (dos_settings.frameskip < 0) dos_settings.frameskip = 0;
  if (dos_settings.frameskip > 11) dos_settings.frameskip = 11;
  video.display_opened = 0;
  video.vector_game = attributes & VIDEO_TYPE_VECTOR;
  if (dos_settings.dirty == -1) dos_settings.dirty = (attributes & VIDEO_SUPPORTS_DIRTY) ? 1 : 0;
  video.gfx_width = dos_settings.gfx_width;
  video.gfx_height = dos_settings.gfx_height;
  video.vesa_driver_id = dos_settings.vesa_driver;
  video.frames_displayed = 0;
  video.start_time = video.end_time = 0;
  if (pcmodel::presenter_open() != 0) {
    run_failure_flag = 1;  // the presenter said why
    return 1;
  }

  video_choose_mode(width, height, depth, attributes, orientation);
  video.svga15khz_driver = video.arcade_monitor ? svga15khz_find_driver() : nullptr;
  if (!video_set_mode(width, height, depth, attributes, orientation)) return 1;

  video.skipcolumns_option = dos_settings.skipcolumns;
  video.skiplines_option = dos_settings.skiplines;
  video.game_visible_area = ClipRect{0, 0, 0, 0};
  video_apply_visible_area(0, 0, 0, 0, false);
  if (video.use_vesa == 1 && video.arcade_monitor) {
    const Svga15KhzDriver* driver = video.svga15khz_driver;
    if (!driver) {
      std::printf("\nUnable to find 15.75KHz SVGA driver for %dx%d\n", video.gfx_width, video.gfx_height);
      return 1;
    }
    log_printf("Using %s 15.75KHz SVGA driver\n", driver->name);
    if (!driver->set_mode(video.ymultiply > 1, video.gfx_width, video.gfx_height)) {
      std::printf("\nUnable to set SVGA 15.75KHz mode %dx%d (driver: %s)\n", video.gfx_width, video.gfx_height,
                  driver->name);
      return 1;
    }
    if (video.ymultiply > 1) dos_settings.scanlines = 1;
  }
  video.leds_dirty = 1;
  return 0;
}

void osd_close_display() {
  if (video.display_opened) {
    if (video.use_vesa == 1 && video.arcade_monitor && video.svga15khz_driver) video.svga15khz_driver->reset();
    dos::set_gfx_mode(dos::GFX_DRIVER_TEXT, 0, 0, 0, 0);
    dos::set_leds(-1);  // the keyboard's own LED state again
    if (video.frames_displayed > 20 && video.end_time > video.start_time) {
      std::printf("Average FPS: %f\n", double(ticker.ticks_per_second) / double(video.end_time - video.start_time) *
                                            (video.frames_displayed - 20));
    }
    video.display_opened = 0;
  }
  video_free_pens();
}

void video_reset() {
  frame_update_reset();
  video_free_pens();
  video.dirty_grid.clear();
  video.dirty_grid.shrink_to_fit();
  video = initial_state();
}
