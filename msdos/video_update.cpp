// The per-frame display update and the frameskip tables.
#include "msdos/video_update.h"

#include <cstdio>
#include <cstring>

#include "devices/avgdvg.h"
#include "driver.h"
#include "video/gfx.h"
#include "input.h"
#include "inptport.h"
#include "msdos/audio.h"
#include "msdos/config.h"
#include "msdos/osd_input.h"
#include "msdos/svga15khz.h"
#include "msdos/ticker.h"
#include "msdos/video.h"
#include "osdepend.h"
#include "platform/keyboard_leds.h"
#include "platform/presenter.h"
#include "platform/retrace.h"
#include "ui/ui_text.h"
#include "zolt.h"

const uint8_t frameskip_skip_table[12][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1},
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1},
    {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}, {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

const uint8_t frameskip_wait_table[12][12] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    {2, 1, 1, 1, 1, 0, 2, 1, 1, 1, 1, 0}, {2, 1, 1, 0, 2, 1, 1, 0, 2, 1, 1, 0},
    {2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0}, {2, 0, 2, 1, 0, 2, 0, 2, 1, 0, 2, 0},
    {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0}, {2, 0, 2, 0, 0, 3, 0, 2, 0, 0, 3, 0},
    {3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0}, {4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0},
    {6, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

FrameUpdateState frame_state = {};

namespace {

int level() { return dos_settings.frameskip < 0 ? 0 : dos_settings.frameskip > 11 ? 11 : dos_settings.frameskip; }

// The game's integer frame rate (at least 1).
uint64_t game_fps() { return video.fps > 0 ? uint64_t(video.fps) : 60; }

// The game's area again after the debugger: a bitmap of the shown size in
// the UI black pen, through the debugger blitter once for each of the
// three pages.
void clear_pages() {
  const int columns = dos_settings.skipcolumns + video.gfx_display_columns;
  const int lines = dos_settings.skiplines + video.gfx_display_lines;
  if (columns <= 0 || lines <= 0 || !Machine) return;
  // (The bitmap also holds the skipped columns and lines that the blitter
  // starts after.)
  Bitmap* blank = osd_alloc_bitmap(columns, lines, -(video.depth == 8 ? 8 : video.depth));
  if (!blank) return;
  uint32_t black = 0;
  if (Machine->ui_font && Machine->ui_font->colortable) black = Machine->ui_font->colortable[0];
  const int bytes = video.depth == 8 ? 1 : video.depth == 32 ? 4 : 2;
  for (int y = 0; y < blank->height; y++) {
    uint8_t* row = static_cast<uint8_t*>(blank->line[y]);
    for (int x = 0; x < blank->width; x++) std::memcpy(row + size_t(x) * size_t(bytes), &black, size_t(bytes));
  }
  for (int i = 0; i < 3; i++) video.debug_update_screen(blank);
  bitmap_destroy(blank);
}

void draw_speed_text(Bitmap* bitmap) {
  FrameUpdateState& f = frame_state;
  const int fps = int(game_fps());
  const int fs = level();
  std::snprintf(f.speed_text, sizeof f.speed_text, "%s%2d%4d%%%4d/%d fps", dos_settings.autoframeskip ? "auto" : "fskp",
                fs, f.speed, ((12 - fs) * fps * f.speed + 600) / 1200, fps);
  f.vector_text[0] = 0;
  if (video.vector_game) std::snprintf(f.vector_text, sizeof f.vector_text, " %d vector updates", f.vups);
  if (!Machine || !Machine->ui_font) return;
  const int char_width = Machine->ui_font_width;
  ui_draw_text(bitmap, f.speed_text, Machine->ui_width - int(std::strlen(f.speed_text)) * char_width, 0);
  if (f.vector_text[0])
    ui_draw_text(bitmap, f.vector_text, Machine->ui_width - int(std::strlen(f.vector_text)) * char_width,
                 Machine->ui_font_height);
}

void adjust_frameskip() {
  FrameUpdateState& f = frame_state;
  const int s = video.video_fps > 0 ? f.speed * video.fps / video.video_fps : f.speed;
  int& fs = dos_settings.frameskip;
  if (s < 100) {
    if (s <= 79)
      f.frameskip_adjust -= (90 - s) / 5;
    else if (fs <= 7)
      f.frameskip_adjust -= 1;
    while (f.frameskip_adjust <= -2) {
      f.frameskip_adjust += 2;
      if (fs < 11) fs++;
    }
  } else {
    if (++f.frameskip_adjust > 2) {
      f.frameskip_adjust = 0;
      if (fs > 0) fs--;
    }
  }
}

void drawn_frame(Bitmap* bitmap, int sound_running) {
  FrameUpdateState& f = frame_state;
  const uint64_t tps = ticker.ticks_per_second;
  const uint64_t fps = game_fps();
  const int counter = f.frameskip_counter;

  if (f.showfpstemp) {
    if (--f.showfpstemp == 0 && !f.showfps) request_full_refresh();
  }
  if (input_ui_key_pressed(IPT_UI_SHOW_FPS)) {
    if (f.showfpstemp) {
      f.showfpstemp = 0;
      request_full_refresh();
    } else {
      f.showfps ^= 1;
      if (!f.showfps) request_full_refresh();
    }
  }

  uint64_t now;
  if (throttle) {
    if (dos_settings.vsync) {
      // Retraces until one comes no faster than 110 % of the game's rate.
      for (;;) {
        dos::vsync();
        now = ticker_read();
        const uint64_t interval = now - f.last_vsync_tick;
        if (interval > 0 && tps / interval <= fps * 11 / 10) break;
      }
      f.last_vsync_tick = now;
    } else {
      if (dos_settings.waitvsync) dos::vsync();
      now = ticker_read();
      if (!sound_running) {
        const uint64_t target = f.this_frame_base + uint64_t(counter) * tps / fps;
        if (now < target) now = ticker_wait_until(target);
      }
    }
  } else {
    now = ticker_read();
  }

  if (++video.frames_displayed == 20)
    video.start_time = now;
  else
    video.end_time = now;

  if (counter == 0) {
    // A clock too coarse to see the twelve frames pass gives no speed:
    // the last one stays.
    const uint64_t d = now - f.prev_measure;
    const uint64_t g = d * fps / 1200;
    if (g > 0) f.speed = int((tps + g / 2) / g);
    f.prev_measure = now;
  }

  f.vfcount += frameskip_wait_table[level()][counter];
  if (f.vfcount >= int(fps)) {
    f.vups = vector_start_count;
    vector_start_count = 0;
    f.vfcount = 0;
  }

  if (!video.debugger_focus && (f.showfps || f.showfpstemp)) draw_speed_text(bitmap);

  video_pens_to_screen();
  pcmodel::presenter_set_unthrottled(!throttle);
  const int presented = pcmodel::presented_frames();
  (video.debugger_focus ? video.debug_update_screen : video.update_screen)(bitmap);
  f.blits++;
  svga15khz_wait_interlace();
  if (dos_settings.dirty > 0) std::fill(video.dirty_grid.begin(), video.dirty_grid.end(), uint8_t{0});
  // A page flip shows the page by itself; else the screen is shown now.
  if (pcmodel::presented_frames() == presented) pcmodel::present();

  if (throttle && dos_settings.autoframeskip && counter == 0) adjust_frameskip();
}

void pan() {
  int& columns = dos_settings.skipcolumns;
  int& lines = dos_settings.skiplines;
  const ClipRect edge = video.debugger_focus ? ClipRect{0, 0, 0, 0} : video.game_visible_area;
  bool changed = false;
  auto step = [&](int type, int& value, int delta, int limit) {
    if (!input_ui_key_pressed_repeat(type, 1)) return;
    if (delta > 0 ? value < limit : value > limit) {
      value += delta;
      video_mark_whole_grid();
      changed = true;
    }
  };
  step(IPT_UI_PAN_LEFT, columns, 1, video.max_skipcolumns);
  step(IPT_UI_PAN_RIGHT, columns, -1, edge.min_x);
  step(IPT_UI_PAN_DOWN, lines, 1, video.max_skiplines);
  step(IPT_UI_PAN_UP, lines, -1, edge.min_y);
  if (!changed) return;
  if (dos_settings.dirty > 0) video_mark_whole_grid();
  ui_set_area(columns, lines, columns + video.gfx_display_columns - 1, lines + video.gfx_display_lines - 1);
}

void frameskip_keys() {
  FrameUpdateState& f = frame_state;
  int& fs = dos_settings.frameskip;
  int& autofs = dos_settings.autoframeskip;
  bool changed = false;
  if (input_ui_key_pressed(IPT_UI_FRAMESKIP_INC)) {
    if (autofs) {
      autofs = 0;
      fs = 0;
    } else if (fs == 11) {
      autofs = 1;
      fs = 0;
    } else {
      fs++;
    }
    changed = true;
  }
  if (input_ui_key_pressed(IPT_UI_FRAMESKIP_DEC)) {
    if (autofs) {
      autofs = 0;
      fs = 11;
    } else if (fs == 0) {
      autofs = 1;
    } else {
      fs--;
    }
    changed = true;
  }
  if (changed) {
    if (!f.showfps) f.showfpstemp = int(2 * game_fps());
    video.frames_displayed = 0;
  }
  if (input_ui_key_pressed(IPT_UI_THROTTLE)) {
    throttle ^= 1;
    video.frames_displayed = 0;
  }
}

}  // namespace

void frame_update_reset() {
  frame_state = FrameUpdateState{};
  frame_state.last_leds = -1;
  frame_state.speed = 100;
}

int osd_frame_is_skipped() { return frameskip_skip_table[level()][frame_state.frameskip_counter % 12]; }

void osd_update_frame(Bitmap* game_bitmap, Bitmap* debug_bitmap, int leds_status) {
  FrameUpdateState& f = frame_state;
  f.updates++;
  f.last_bitmap = game_bitmap;

  if (video.leds_dirty || leds_status != f.last_leds) {
    dos::set_leds((leds_status & 3) * 0x200 | (leds_status & 4 ? 0x100 : 0));
    f.last_leds = leds_status;
    video.leds_dirty = 0;
  }

  if (debug_bitmap && input_ui_key_pressed(IPT_UI_TOGGLE_DEBUG)) {
    video.debugger_focus ^= 1;
    video_mark_all_pens();
    video.visible_area_changed = 1;
    if (!video.debugger_focus) clear_pages();
  }

  if (video.visible_area_changed) {
    if (video.debugger_focus && debug_bitmap) {
      video_apply_visible_area(0, debug_bitmap->width - 1, 0, debug_bitmap->height - 1, true);
    } else {
      const ClipRect& a = video.game_visible_area;
      video_apply_visible_area(a.min_x, a.max_x, a.min_y, a.max_y, false);
    }
    video.visible_area_changed = 0;
  }

  Bitmap* bitmap = video.debugger_focus && debug_bitmap ? debug_bitmap : game_bitmap;

  const uint64_t tps = ticker.ticks_per_second;
  const uint64_t fps = game_fps();
  if (video.warming_up) {
    f.prev_measure = ticker_read() - 12 * tps / fps;
    video.warming_up = 0;
  }
  if (f.frameskip_counter == 0) f.this_frame_base = f.prev_measure + 12 * tps / fps;

  // A frame more than two periods late writes its sound without waiting.
  const int throttled = throttle;
  if (throttle) {
    const uint64_t now = ticker_read();
    if (now - f.last_audio_tick > 2 * tps / fps) throttle = 0;
    f.last_audio_tick = now;
  }
  const int sound_running = audio_frame_update();
  throttle = throttled;

  if (!frameskip_skip_table[level()][f.frameskip_counter] && bitmap) drawn_frame(bitmap, sound_running);

  pan();
  frameskip_keys();

  f.frameskip_counter = (f.frameskip_counter + 1) % 12;
  input_frame_poll();
}
