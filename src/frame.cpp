// The run's shared state and the once-per-frame update: sound, drawing, the
// user interface and the platform's display update.
#include "audio/sndintrf.h"
#include "driver.h"
#include "osdepend.h"
#include "ui/cheat.h"
#include "ui/usrintrf.h"
#include "video/artwork.h"
#include "zolt.h"

// Runs one frame in a fixed order: sound, drawing unless the frame is skipped, user interface,
// display, then the machine's end-of-frame call. Drawing and display share the output bitmap and
// the flags held here.
RunState run_state;

uint8_t* spriteram;
uint8_t* spriteram_2;
int spriteram_size;
int spriteram_2_size;
uint8_t* buffered_spriteram;
uint16_t* buffered_spriteram16;
uint32_t* buffered_spriteram32;
uint8_t* buffered_spriteram_2;
uint16_t* buffered_spriteram16_2;
uint32_t* buffered_spriteram32_2;

void request_full_refresh() { run_state.full_refresh = 1; }

void set_led_bit(int led, int on) {
  // Shifting a 32-bit value by 32 or more is undefined, so other numbers are ignored.
  if (led < 0 || led > 31) return;
  const uint32_t bit = 1u << led;
  if (on)
    run_state.leds |= bit;
  else
    run_state.leds &= ~bit;
}

void render_frame() {
  const MachineDefinition* drv = Machine->machine;
  // The corners are inclusive, hence the -1: x 0 with width 320 ends at 319.
  if (run_state.full_refresh)
    osd_mark_dirty_area(Machine->ui_x, Machine->ui_y, Machine->ui_x + Machine->ui_width - 1,
                        Machine->ui_y + Machine->ui_height - 1);
  if (drv && drv->video_update && Machine->screen_bitmap)
    drv->video_update(Machine->screen_bitmap, run_state.full_refresh);
  if (artwork_in_use()) artwork_compose(run_state.output_bitmap, Machine->screen_bitmap);
  // Cleared only after drawing, so a refresh requested before a skipped frame waits for the next
  // drawn one.
  run_state.full_refresh = 0;
}

void present_frame() {
  osd_update_frame(run_state.output_bitmap, Machine->debug_bitmap, static_cast<int>(run_state.leds));
}

int frame_update() {
  sound_frame_update();
  if (!osd_frame_is_skipped()) render_frame();
  // Returning 1 ends the frame early, without the display update or the end-of-frame call.
  if (ui_frame_update(run_state.output_bitmap) || osd_exit_requested()) return 1;
  present_frame();
  const MachineDefinition* drv = Machine->machine;
  if (drv && drv->eof) drv->eof();
  return 0;
}
