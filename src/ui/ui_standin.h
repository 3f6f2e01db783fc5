// Stand-in for the user interface's start-up screens and its per-frame
// handler, until the user interface exists. Nothing is drawn; the calls are counted, and tests
// can script cancelling and quitting.
#pragma once

#include "ui/cheat.h"  // cheat_init, cheat_exit, cheat_used

struct Bitmap;
struct FakeFileHandle;
struct GfxSet;

int ui_show_disclaimer(Bitmap* bitmap);  // non-zero: cancelled
int ui_show_warnings(Bitmap* bitmap);    // non-zero: cancelled
void ui_init();
// Non-zero when the user quits: Escape pressed, or the frame set by
// ui_standin_quit_after reached.
int ui_frame_update(Bitmap* bitmap);


struct UiStandinLog {
  int disclaimers;      // ui_show_disclaimer calls
  int warning_calls;    // ui_show_warnings calls
  int warnings_shown;   // ... of them for a game whose flags call for warnings
  int inits;            // ui_init calls
  int frames;           // ui_frame_update calls since the last ui_init
  Bitmap* last_bitmap;
};
extern UiStandinLog ui_standin;

// Clears the log and the script.
void ui_standin_reset();
// ui_frame_update answers 1 on its nth call after ui_init (0: never).
void ui_standin_quit_after(int frames);
void ui_standin_cancel_disclaimer(bool cancel);
void ui_standin_cancel_warnings(bool cancel);
// Called by ui_frame_update with the frame's number (1 = first) before it
// answers; tests use it to act at a given frame.
void ui_standin_set_frame_hook(void (*hook)(int frame));
