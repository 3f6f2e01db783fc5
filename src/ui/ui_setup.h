// The setup menu and its pages, the on-screen sliders and the graphics
// viewer. Every page is a function (bitmap, state) -> state: called with 0
// when it opens and with its last result after that; it returns selected + 1
// to stay, 0 to go back and -1 to close the whole menu.
#pragma once

#include <string>
#include <vector>

struct Bitmap;

// Page numbers of the setup menu's entries.
enum UiSetupPage : int {
  UI_PAGE_DIPSWITCHES = 0,
  UI_PAGE_INPUT_GENERAL = 1,
  UI_PAGE_INPUT_GAME = 2,
  UI_PAGE_ANALOG = 3,
  UI_PAGE_CALIBRATE = 4,
  UI_PAGE_BOOKKEEPING = 5,
  UI_PAGE_GAME_INFO = 6,
  UI_PAGE_HISTORY = 7,
  UI_PAGE_CHEAT = 8,
  UI_PAGE_RESET = 9,
  UI_PAGE_MEMCARD = 10,
  UI_PAGE_RETURN = 11,
};

// The setup menu's state: its selection in bits 0-11 (selected + 1), the
// running page's state from bit 12; a page recording a key marks its own
// state with UI_SETUP_CAPTURE.
enum : int { UI_SETUP_SELECTION_MASK = 0xfff, UI_SETUP_PAGE_SHIFT = 12, UI_SETUP_CAPTURE = 0x1000 };

// Builds the entry list for the running game (at UI start).
void ui_setup_menu_build();
int ui_setup_entry_count();
// The UI string and the page of entry i.
int ui_setup_entry_string(int i);
int ui_setup_entry_page(int i);
// The main list; state -1 opens it at the remembered selection.
int ui_setup_menu(Bitmap* bitmap, int state);

// The rows and sub-items of the menu a page drew last (for tests).
const std::vector<std::string>& ui_setup_drawn_items();
const std::vector<std::string>& ui_setup_drawn_subitems();

// The pages, each by the menu convention.
int ui_page_dipswitches(Bitmap* bitmap, int state);
int ui_page_input(Bitmap* bitmap, int state, bool general);
int ui_page_analog(Bitmap* bitmap, int state);
int ui_page_calibrate(Bitmap* bitmap, int state);
int ui_page_bookkeeping(Bitmap* bitmap, int state);
int ui_page_game_info(Bitmap* bitmap, int state);
int ui_page_history(Bitmap* bitmap, int state);
int ui_page_memcard(Bitmap* bitmap, int state);

// The sliders, built at UI start: at most 30.
void ui_sliders_build();
int ui_slider_count();
// Runs slider i: applies the step (-1, 0 or +1) and draws it; returns its
// text as drawn.
const char* ui_slider_run(Bitmap* bitmap, int i, int step);
// Forgets the remembered levels of the relative mixer mode.
void ui_sliders_reset();

// The graphics viewer: the palette, the colour table and every gfx set,
// until "Show Gfx" or "UI Cancel". One frame of it: 0 when it is left.
struct UiGfxViewer {
  int mode;                          // index into the modes present
  int first[2 + 32], color[2 + 32];  // per mode: the first shown, the colour code
};
int ui_gfx_viewer_frame(Bitmap* bitmap, UiGfxViewer* viewer);
void ui_show_gfx(Bitmap* bitmap);
// The header line the viewer drew last.
const char* ui_gfx_header();
