// The cheat engine: cheats loaded from the cheat files, applied to the
// emulated memory once a frame, the watches shown over the picture, and the
// cheat menus of the setup menu.
#pragma once

#include <cstdint>

struct Bitmap;

enum : int {
  CHEAT_MAX = 3000,    // cheats in the table
  SUBCHEAT_MAX = 80,   // actions of one cheat
  WATCH_MAX = 20,      // watch slots
  CHEAT_LINE_MAX = 2048,
  CHEAT_NO_KEY = -1,
};

// Cheat flags; all but the active and key-held bits follow the first
// sub-cheat's type.
enum : uint8_t {
  CHEAT_FLAG_ACTIVE = 0x01,
  CHEAT_FLAG_WATCH = 0x02,         // type 998
  CHEAT_FLAG_COMMENT = 0x04,       // type 999: a text line, never applied
  CHEAT_FLAG_PROMPT_HEX = 0x08,    // asks for a value (60-62, 70-72, 80-82, 90-92)
  CHEAT_FLAG_PROMPT_DIGITS = 0x10, // asks for decimal digits (63-65, ... 93-95)
  CHEAT_FLAG_ONE_SHOT = 0x20,
  CHEAT_FLAG_KEY_HELD = 0x40,
  CHEAT_FLAG_SHOW_PLUS_ONE = 0x80, // types 81, 84, 91, 94
};

// Sub-cheat flags.
enum : uint8_t {
  SUBCHEAT_FLAG_DONE = 0x01,
  SUBCHEAT_FLAG_WAITING = 0x02,
  SUBCHEAT_FLAG_BIT_OP = 0x04,     // OR / clear families (20-24, 40-44)
  SUBCHEAT_FLAG_CPU_MEMORY = 0x08, // written through the CPU's memory map
  SUBCHEAT_FLAG_REGION = 0x10,     // written into memory directly (100-122)
  SUBCHEAT_FLAG_LOGGED = 0x20,     // an out-of-range write was logged
  SUBCHEAT_FLAG_PROMPT = 0x40,     // types 60-95
  SUBCHEAT_FLAG_WATCH = 0x80,      // type 998
};

struct SubCheat {
  int cpu;
  uint32_t address;
  uint8_t data;
  uint8_t backup;
  int type;
  uint8_t flags;
  uint8_t option;          // lowest value of a value prompt (0 or 1)
  uint8_t prompt_default;  // the data byte as loaded for types 60-95, else 255
  int frame_delay;
  int frame_count;
};

struct CheatEntry {
  char* name;
  char* comment;
  uint8_t flags;
  int last_sub;  // index of the last sub-cheat
  SubCheat* subcheat;
  int activation_key;  // input code, or CHEAT_NO_KEY
};

struct WatchSlot {
  uint32_t address;
  int16_t cpu;
  uint8_t bytes;         // 0-16; 0: the slot is free
  uint8_t display_type;  // 0 hex, 1 decimal, 2 binary
  uint8_t label_type;    // 0 none, 1 address, 2 text
  char label[255];
  uint16_t x, y;
};

// Set once a cheat has been switched on since the engine started; the
// high-score code then keeps its files closed.
extern int cheat_used;

extern CheatEntry* cheat_table;
extern int cheat_count;
extern WatchSlot watches[WATCH_MAX];
extern int cheats_enabled;           // "Toggle Cheat"
extern int watches_present;     // some slot is in use
extern int watches_displayed;   // Shift + "Toggle Cheat"

// The suggested names of the code editor's "Name" row, ended by "".
extern const char* const cheat_names[];

void cheat_init();
void cheat_exit();
void cheat_load_files();
void cheat_load_file(int append, const char* name);
void cheat_save_to_file(int cheat);
void cheat_set_type(SubCheat* sub, int type, int cheat, int from_file);
void cheat_frame_update(Bitmap* bitmap);
// The cheat's active bit (a cheat switched on starts its sub-cheats anew).
void cheat_activate(int cheat);
void cheat_deactivate(int cheat);

// Cheat table editing: a new empty cheat at index (appended at cheat_count);
// false when the table is full or memory runs out.
bool cheat_insert_new(int index);
void cheat_delete(int index);
// A new empty sub-cheat at index of the cheat; false at 80 or without memory.
bool subcheat_insert_new(int cheat, int index);
void subcheat_delete(int cheat, int index);

// The number of hexadecimal digits of the CPU's addresses.
int cheat_address_digits(int cpu);

// Watches.
void cheat_display_watches(Bitmap* bitmap);
int cheat_watch_find_free();
// Fills a free slot with one byte at address of cpu; false when none is free.
bool cheat_watch_add(int cpu, uint32_t address);
// A watch for each sub-cheat of the cheat that writes CPU memory.
void cheat_watch_add_from_cheat(int cheat);
// The text a slot shows (value and label), at most size - 1 characters.
void cheat_watch_text(int slot, char* buffer, int size);
void cheat_add_from_watch(int slot);
void cheat_save_watch(int slot);

// Empties the table and loads the cheat files again ("Reload Database").
void cheat_reload_files();

// The cheat menus: each page takes its state (0 when it opens, selected row
// + 1 after) and returns the next (0 back, -1 close the setup menu).
int cheat_main_menu(Bitmap* bitmap, int selection);
int cheat_menu_enable(Bitmap* bitmap, int selection);
int cheat_menu_value_prompt(Bitmap* bitmap, int selection, int cheat);
int cheat_menu_more_info(Bitmap* bitmap, int selection, int cheat);
int cheat_menu_edit(Bitmap* bitmap, int selection);
int cheat_menu_code_editor(Bitmap* bitmap, int selection, int cheat);
int cheat_menu_help(Bitmap* bitmap, int selection);
int cheat_menu_search_start(Bitmap* bitmap, int selection);
int cheat_menu_search_continue(Bitmap* bitmap, int selection);
int cheat_menu_search_results(Bitmap* bitmap, int selection);
int cheat_menu_options(Bitmap* bitmap, int selection);
int cheat_menu_memory_areas(Bitmap* bitmap, int selection);
int cheat_menu_watches(Bitmap* bitmap, int selection);
int cheat_menu_watch_edit(Bitmap* bitmap, int selection, int slot);
// The name of an activation key code ("(none)" for other codes and -1).
const char* cheat_key_name(int code);
// The code editor's edit mode (tests).
int cheat_code_editor_edit_mode();
