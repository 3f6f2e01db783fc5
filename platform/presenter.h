// The presenter: what the monitor shows (the VGA's page through the DAC, or
// the VESA framebuffer from the display start, converted from 8-bit DAC
// colours, 555, 565 or 8888) becomes a 32-bit picture for one sink:
// - the window: an Allegro window under X11, titled "zolt", at the mode's
//   size (doubled when the mode is narrower than 640 pixels);
// - memory: the last picture, kept for tests;
// - PNG: the last picture written to a file, for tests and developers;
// - none: nothing is presented.
// The layer calls present() after each blit; the models present by
// themselves when the display start changes; text mode closes the window.
// This is the only file that talks to the X window.
#pragma once

#include <string>

#include "platform/image.h"

namespace pcmodel {

enum class Sink { none, memory, window, png };

// The stand-in's set-up call: chooses the sink (png_path for Sink::png).
// Choosing the window starts Allegro when it is not running; without an X
// display it answers false and the sink stays none.
bool presenter_setup(Sink sink, const std::string& png_path = {});
Sink presenter_sink();

// The display open of a game run: with no sink chosen yet the window is
// taken; without an X display this prints one console line saying so and
// answers 1 (the core then reports the failed video start). 0 otherwise.
int presenter_open();

// Presents the displayed surface to the sink (nothing in text mode or with
// no sink).
void present();

// The run's pacing: unthrottled, the window is drawn at most once a
// refresh of the display (the presents between are skipped).
void presenter_set_unthrottled(bool unthrottled);

// From the models: the display start moved (presents), the mode changed
// (text mode closes the window).
void presenter_start_changed();
void presenter_mode_changed();

// Closes the window before Allegro stops (the sink stays the window and
// opens it again at the next present once Allegro runs again).
void presenter_release_window();

// Puts the handlers of X errors and of a lost connection in place of
// Xlib's (which end the process from whichever thread met the error) for
// the library's display; called when Allegro starts with a display and
// when the window opens.
void presenter_watch_display();

// Once the X display went away under a run (the window destroyed from
// outside, the connection killed, the server gone): the line that says so;
// null while it is there. Nothing is drawn to the window after that.
const char* display_lost();

// Allegro closed its display: a later start opens a new connection, which
// has not been lost.
void presenter_display_closed();

// The displayed surface as a 32-bit picture; false in text mode.
bool capture_surface(Image& out);

// Test-facing view.
const Image& memory_sink_image();
int presented_frames();
bool window_is_open();
// The window's size (0 x 0 when closed).
int window_width();
int window_height();

}  // namespace pcmodel
