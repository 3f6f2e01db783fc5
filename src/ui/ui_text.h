// User-interface drawing: the UI font, texts, boxes, slider bars, menus,
// message windows and the one-line message. Everything is drawn in the UI
// orientation, in coordinates relative to the UI area.
#pragma once

#include <cstdint>

#include "ui/ui.h"  // ui_set_area and the popup message

struct Bitmap;
struct GfxSet;

// One text of a list to draw: colour 0 normal, 1 inverted. Lists end with an
// item whose text is null.
struct UiTextItem {
  const char* text;
  int color;
  int x, y;
};

// The UI orientation around a drawing: the outermost push puts the UI
// orientation in place (and the pixel functions for it), the matching pop
// gives the game's back.
void ui_orientation_push();
void ui_orientation_pop();
void ui_orientation_reset();  // the nesting counter back to 0
int ui_orientation_depth();

// The UI font for the current display: 256 characters, two colours (normal
// and inverted) of two pens each that the display fills in; sets the
// character size in Machine. None when memory runs out.
GfxSet* ui_build_font();

void ui_draw_text(Bitmap* bitmap, const char* text, int x, int y);
void ui_draw_text_list(Bitmap* bitmap, const UiTextItem* items);
void ui_box_draw(Bitmap* bitmap, int x, int y, int width, int height);
void ui_draw_slider_bar(Bitmap* bitmap, int left, int top, int width, int height, int percent, int default_percent);
// The size of [text, end) wrapped into lines of `per_line` characters.
void ui_multitext_size(int* width, int* height, const char* text, const char* end, int per_line);
void ui_draw_multitext(Bitmap* bitmap, const char* text, const char* end, int per_line, int x, int y, int color);

// A menu: items (ended by null), sub-items (or none; a null entry has none),
// highlight flags per row (or none), the selected row and the arrow flags of
// the selected sub-item (bit 0 left, bit 1 right).
void ui_draw_menu(Bitmap* bitmap, const char** items, const char** subitems, const char* highlights, int selected,
                  int arrows);
// A centred window of wrapped text; lines led by a tab are centred.
void ui_message_window(Bitmap* bitmap, const char* text);
// One line near the bottom of the UI area (a message window when it is
// wider than the area).
void ui_show_message_line(Bitmap* bitmap, const char* text);

// The popup message (declared in ui/ui.h): what the per-frame handler draws.
int ui_message_frames_left();
// Draws the popup while it lasts; true when it just ran out.
bool ui_message_draw(Bitmap* bitmap);
