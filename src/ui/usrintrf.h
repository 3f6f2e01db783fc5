// The user interface's per-frame handler (UI keys, state save and load
// prompts, pause and single step, the popup message) and the start-up
// screens (disclaimer, warnings, game information).
#pragma once

#include <string>

struct Bitmap;
struct GameDefinition;

void ui_init();
// 0 go on, 1 quit the game.
int ui_frame_update(Bitmap* bitmap);
// The setup menu's and the on-screen sliders' states (0 hidden).
int ui_setup_active();
int ui_osd_active();

// 0 go on, 1 cancelled (the run ends before the game starts).
int ui_show_disclaimer(Bitmap* bitmap);
int ui_show_warnings(Bitmap* bitmap);

// The texts those screens show.
std::string ui_disclaimer_text(const GameDefinition* game);
// Empty when the game's flags call for no warning.
std::string ui_warnings_text(const GameDefinition* game);
// The running machine's game information; the start-up form adds the
// banner and "Press Any Key".
std::string ui_game_info_text(bool startup);

// Frames handled since ui_init.
int ui_frame_count();
// For tests: called at the start of each ui_frame_update with its number
// since ui_init (1 = the first).
extern void (*ui_frame_hook)(int frame);
// The start-up screen waiting for the user now.
enum UiStartupScreen : int {
  UI_SCREEN_NONE = 0,
  UI_SCREEN_DISCLAIMER = 1,
  UI_SCREEN_WARNINGS = 2,
  UI_SCREEN_KEYS_UP = 3,  // waiting until no key is down
  UI_SCREEN_GAME_INFO = 4,
};
UiStartupScreen ui_startup_screen();
// How often each start-up screen was shown since the program started.
struct UiStartupCounts {
  int disclaimers;
  int warnings;
  int game_infos;
};
extern UiStartupCounts ui_startup_counts;
