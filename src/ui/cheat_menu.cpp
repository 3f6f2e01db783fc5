// The cheat menus: the main page, the enable and edit lists with the value
// prompt, "More Info" and the code editor, the help page, the search pages,
// the options and memory areas pages, and the watch pages. Every page takes
// its state (0 when it opens, selected row + 1 after) and returns the next
// one (0 back, -1 close the setup menu).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "cpuintrf.h"
#include "driver.h"
#include "input.h"
#include "inptport.h"
#include "memory.h"
#include "osdepend.h"
#include "strformat.h"
#include "ui/cheat.h"
#include "ui/cheat_search.h"
#include "ui/ui.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"

namespace {

// UI strings of the cheat pages.
enum : int {
  // These are indexes into the table uistring_get() reads. Several are the start of a run that the
  // pages step through by adding a row or setting number, so an index may be in use although it
  // has no name here.
  STR_ON = 7,
  STR_OFF = 8,
  STR_OK = 10,
  STR_RETURN_TO_PRIOR = 5,
  STR_CPU = 13,
  STR_ADDRESS = 14,
  STR_VALUE = 15,
  STR_NONE = 12,
  STR_TEXT = 21,
  STR_POINTER_LEFT = 36,
  STR_POINTER_RIGHT = 37,
  // The main page adds 0 to 8 to this index for its nine action rows, so strings 78 to 86 must
  // keep the order of the cases in cheat_main_menu().
  STR_ENABLE = 78,
  STR_WATCHPOINT = 88,
  STR_DISABLED = 89,
  STR_MORE_INFO_FOR = 93,
  STR_NAME = 94,
  STR_DESCRIPTION = 95,
  STR_ACTIVATION_KEY = 96,
  STR_CODE = 97,
  STR_MAX = 98,
  STR_SET = 99,
  STR_HELP_NOT_AVAILABLE = 101,
  STR_NUMBER_OF_BYTES = 102,
  STR_DISPLAY_TYPE = 103,
  STR_LABEL_TYPE = 104,
  STR_LABEL = 105,
  STR_X_POSITION = 106,
  STR_Y_POSITION = 107,
  // The watch editor takes this string and the two after it for display types 0, 1 and 2.
  STR_HEX = 109,
  STR_METHOD_FIRST = 112,  // "Lives (or another value)" ... "Slow But Sure (changed or not)"
  STR_DEFAULT_SEARCH_SPEED = 117,
  // search.speed, held to 0-4, is added to this index, which uses strings 118 to 122.
  STR_SPEED_FIRST = 118,  // "Fast" ... "All Memory"
  STR_SELECT_MEMORY_AREAS = 123,
  STR_SELECT_A_VALUE = 129,
  STR_RELOAD_DATABASE = 87,
};

const char* S(int index) { return uistring_get(index); }

bool shift_held() { return code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT); }
bool alt_held() { return code_is_down(KEYCODE_LALT) || code_is_down(KEYCODE_RALT); }
bool sound_off() { return Machine->sample_rate == 0; }

// Held keys repeat faster the longer they are held: the speed starts at the
// page's value with a countdown of 10 x speed; each time the countdown runs
// out it starts again from 10 x speed and the speed halves (at least 1).
struct Rising {
  // A speed of 0 marks a key that is up. That is how pressed() recognises the first call of a new
  // press.
  int speed, countdown;
};
// Indexed directly by input type, so a type passed to pressed() must not lie above
// IPT_UI_WATCH_VALUE. The pages share the entries: a key still held when another page takes over
// keeps the speed it has reached.
Rising rising[IPT_UI_WATCH_VALUE + 1];

// Looks at the key's present state and leaves the repeat logic alone; a type without a default
// sequence counts as not held.
bool key_held(int type) {
  InputSeq* seq = port_type_default_seq(type);
  return seq && seq_is_active(seq);
}

// Each call moves the countdown on by one, so the speed-up is measured in calls. With a start
// speed of 8 the key repeats at 8 for 80 calls, at 4 for the next 80, at 2 for 40 more and then
// stays at 1.
bool pressed(int type, int start_speed) {
  Rising& r = rising[type];
  if (!key_held(type)) {
    r.speed = 0;
  } else if (r.speed == 0) {
    r.speed = start_speed;
    r.countdown = 10 * start_speed;
  } else if (--r.countdown <= 0) {
    // The countdown is reloaded before the speed is halved, so it is ten times the old speed. In
    // the other order the step from 8 to 4 would last 40 calls instead of 80.
    r.countdown = 10 * r.speed;
    // The floor of 1 matters because 0 means "key up": a held key that reached 0 would begin again
    // at the slow start speed.
    r.speed = r.speed / 2 > 0 ? r.speed / 2 : 1;
  }
  return input_ui_key_pressed_repeat(type, r.speed > 0 ? r.speed : start_speed) != 0;
}
bool once(int type) { return input_ui_key_pressed(type) != 0; }

// Takes a row as one and a half font heights and leaves one row out. A height of 240 with an
// 8-pixel font gives a step of 12, 20 rows and a result of 19. The result is at least 1, so a page
// step still moves the selection.
int page_rows() {
  const int fh = Machine->ui_font_height > 0 ? Machine->ui_font_height : 1;
  const int step = fh * 3 / 2 > 0 ? fh * 3 / 2 : 1;
  const int rows = Machine->ui_height / step - 1;
  return rows > 1 ? rows : 1;
}

// A list of rows for ui_draw_menu.
struct Menu {
  // The four vectors grow together, one entry per row. has_sub tells a row without a second column
  // from one whose second text is empty, which the strings alone could not show.
  std::vector<std::string> items, subitems;
  std::vector<bool> has_sub;
  std::vector<char> highlights;
  void add(const std::string& item) { add(item, nullptr); }
  // The other two overloads end up here. Both texts are copied, so callers may pass temporaries or
  // text that the page changes later in the same call.
  void add(const std::string& item, const char* sub, bool highlight = false) {
    items.push_back(item);
    subitems.push_back(sub ? sub : "");
    has_sub.push_back(sub != nullptr);
    highlights.push_back(highlight ? 1 : 0);
  }
  void add(const std::string& item, const std::string& sub, bool highlight = false) {
    add(item, sub.c_str(), highlight);
  }
  int size() const { return static_cast<int>(items.size()); }
  // Without a bitmap nothing is drawn, while the page around it still handles its keys and state.
  void draw(Bitmap* bitmap, int selected, int arrows = 0) const {
    if (!bitmap) return;
    // These arrays point into the strings held by the menu. They stay valid because nothing is
    // added to the menu during the call.
    std::vector<const char*> it, sub;
    bool any_sub = false;
    for (int i = 0; i < size(); i++) {
      it.push_back(items[i].c_str());
      sub.push_back(has_sub[i] ? subitems[i].c_str() : nullptr);
      any_sub = any_sub || has_sub[i];
    }
    // ui_draw_menu() is given no row count, so a null pointer closes each list. The highlight
    // flags have no such end mark, just one entry per row.
    it.push_back(nullptr);
    sub.push_back(nullptr);
    // The second column is left out altogether when no row has one; a mixed menu passes null for
    // the single rows without it.
    ui_draw_menu(bitmap, it.data(), any_sub ? sub.data() : nullptr, highlights.data(), selected, arrows);
  }
};

// The remainder of a negative number is negative in C++, hence the added count: wrap(-1, 7) is (-1
// + 7) % 7 = 6. A count of zero or less gives 0 and avoids a division by zero.
int wrap(int value, int count) { return count > 0 ? ((value % count) + count) % count : 0; }

// Pan Up / Pan Down: one page, held to the ends.
int pan(int sel, int total) {
  // With 19 rows to a page and 30 in the list, going up from row 5 stops at 0 and going down from
  // row 15 stops at 29. The result may be a row the caller does not want selected, which the
  // enable page corrects afterwards.
  if (pressed(IPT_UI_PAN_UP, 8)) sel = sel - page_rows() < 0 ? 0 : sel - page_rows();
  if (pressed(IPT_UI_PAN_DOWN, 8)) sel = sel + page_rows() >= total ? total - 1 : sel + page_rows();
  return sel;
}

std::string pointer_line(int text) {
  return string_printf("\t%s %s %s", S(STR_POINTER_LEFT), S(text), S(STR_POINTER_RIGHT));
}

void message(Bitmap* bitmap, const std::string& text) {
  if (bitmap) ui_message_window(bitmap, text.c_str());
}

// The caller owns the copy and releases it with std::free(), as the name and comment of a cheat
// are released here. The result is null when memory runs out, and callers then keep the text they
// had.
char* copy_text(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Appends typed characters (backspace removes one) to a heap text.
void type_into(char*& text, size_t limit) {
  // Editing is done on a copy, and a null text counts as an empty one.
  std::string s = text ? text : "";
  bool changed = false;
  // Reads until no character is left, so several keys typed between two calls all arrive, in
  // order.
  for (int c; (c = osd_read_key_char(0)) != 0;) {
    if (c == 8) {
      // Backspace on an empty text removes nothing but still counts as a change, so a null text
      // becomes an allocated empty one.
      if (!s.empty()) s.pop_back();
      changed = true;
    } else if (c >= 32 && c < 127 && s.size() < limit) {
      s += static_cast<char>(c);
      changed = true;
    }
  }
  if (!changed) return;
  // The new copy is made before the old text is freed. If the allocation fails, the old text stays
  // in place and the typed characters are lost.
  char* copy = copy_text(s);
  if (!copy) return;
  std::free(text);
  text = copy;
}

// The CPU before or after cpu (wrapping), skipping audio CPUs while the
// sound is off.
int step_cpu(int cpu, int dir) {
  // With three CPUs, CPU 1 an audio CPU and the sound off, a step right from 0 gives 2. The number
  // of tries is limited to the number of CPUs, so a machine whose CPUs are all skipped returns the
  // one passed in.
  const int total = cpu_gettotalcpu();
  if (total <= 0) return cpu;
  int next = cpu;
  for (int tries = 0; tries < total; tries++) {
    next = wrap(next + dir, total);
    if (!(sound_off() && (Machine->machine->cpu[next].cpu_type & CPU_AUDIO_CPU))) return next;
  }
  return cpu;
}

// A CPU number outside the machine's range gives a mask of all ones, which leaves the address as
// it is.
uint32_t mask_of(int cpu) { return cpu >= 0 && cpu < cpu_gettotalcpu() ? cpunum_address_mask(cpu) : ~0u; }

// A select press that waits for the key's release before it acts.
struct SelectRelease {
  // A page sets this when select goes down and changes its edit mode when released() reports the
  // key up. Edit mode therefore starts with the select key no longer held, so that press is not
  // picked up as an activation key.
  bool pending = false;
  // True on the frame the held select key comes up.
  bool released() {
    if (!pending || key_held(IPT_UI_SELECT)) return false;
    pending = false;
    return true;
  }
};

// ---------------------------------------------------------------------------
// The code editor's types and key names.

const int code_types[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  15,  16,  17,  20,
                          21, 22, 23, 24, 40, 41, 42, 43, 44, 60, 61,  62,  63,  64,  65,  70,
                          71, 72, 73, 74, 75, 80, 81, 82, 83, 84, 85,  90,  91,  92,  93,  94,
                          95, 100, 101, 102, 103, 110, 111, 112, 113, 120, 121, 122, 998, 999};
// The list must stay in ascending order, because next_type() takes the first larger or the last
// smaller entry as the neighbour.
constexpr int CODE_TYPE_COUNT = sizeof code_types / sizeof code_types[0];
static_assert(CODE_TYPE_COUNT == 62);

// The position in this array is the input code, so the order must match the key codes. The same
// 105 is the bound in cheat_key_name() and has to change with the array.
const char* const key_names[] = {
    "A",     "B",      "C",        "D",        "E",      "F",      "G",     "H",      "I",      "J",    "K",
    "L",     "M",      "N",        "O",        "P",      "Q",      "R",     "S",      "T",      "U",    "V",
    "W",     "X",      "Y",        "Z",        "0",      "1",      "2",     "3",      "4",      "5",    "6",
    "7",     "8",      "9",        "[0]",      "[1]",    "[2]",    "[3]",   "[4]",    "[5]",    "[6]",  "[7]",
    "[8]",   "[9]",    "F1",       "F2",       "F3",     "F4",     "F5",    "F6",     "F7",     "F8",   "F9",
    "F10",   "F11",    "F12",      "ESC",      "~",      "-",      "=",     "BACKSPACE", "TAB", "[",    "]",
    "ENTER", ":",      "'",        "\\",       "\\",     ",",      ".",     "/",      "SPACE",  "INS",  "DEL",
    "HOME",  "END",    "PGUP",     "PGDN",     "LEFT",   "RIGHT",  "UP",    "DOWN",   "[/]",    "[*]",  "[-]",
    "[+]",   "[DEL]",  "[ENT]",    "PTSCR",    "PAUSE",  "LSHIFT", "RSHIFT", "LCONTROL", "RCONTROL", "LALT", "RALT",
    "SCRLLK", "NUMLK", "CAPSLK",   "LWIN",     "RWIN",   "MENU"};
static_assert(sizeof key_names / sizeof key_names[0] == 105);

// The current type need not be in the list: from 12, a step up gives 15 and a step down gives 11.
// The ends join, so 999 goes up to 0 and 0 goes down to 999.
int next_type(int type, int dir) {
  if (dir > 0) {
    for (int t : code_types)
      if (t > type) return t;
    return code_types[0];
  }
  for (int i = CODE_TYPE_COUNT - 1; i >= 0; i--)
    if (code_types[i] < type) return code_types[i];
  return code_types[CODE_TYPE_COUNT - 1];
}

// Finds the index of the last name before the "" that ends the list. The test looks one entry
// ahead, so the list has to hold at least one name before its end mark.
int last_cheat_name() {
  int n = 0;
  while (cheat_names[n + 1][0]) n++;
  return n;
}

// Here option is the lowest value and prompt_default the highest, and passing one end leads to the
// other. With limits 1 and 5, 0 becomes 5, 6 becomes 1 and 3 stays.
int apply_limits(int value, const SubCheat& s) {
  if (value < s.option) return s.prompt_default;
  if (value > s.prompt_default) return s.option;
  return value;
}

// Tests both hexadecimal digits of the low byte: 0x19 passes, 0x1A does not. Higher bits are
// ignored.
bool digits_ok(int value) { return (value & 0x0f) <= 9 && ((value >> 4) & 0x0f) <= 9; }

}  // namespace

const char* cheat_key_name(int code) {
  return code >= 0 && code < 105 ? key_names[code] : uistring_get(STR_NONE);
}

// ---------------------------------------------------------------------------
// Value prompt, "More Info", the enable page.

int cheat_menu_value_prompt(Bitmap* bitmap, int selection, int cheat) {
  // The value being chosen is kept here until select is pressed, so cancelling leaves the
  // sub-cheat's data untouched. -1 means that no choice is in progress and the next call starts
  // from the stored data.
  static int value = -1;
  if (cheat < 0 || cheat >= cheat_count) {
    value = -1;
    return 0;
  }
  CheatEntry& c = cheat_table[cheat];
  // The prompt works on the first sub-cheat, the one whose type decides the cheat's prompt flags.
  SubCheat& s = c.subcheat[0];
  if (selection == 0 || value < 0) value = s.data;
  const bool digits = (c.flags & CHEAT_FLAG_PROMPT_DIGITS) != 0;

  // The UI keys first: a hexadecimal key poll takes the keys it sees.
  const bool select = once(IPT_UI_SELECT), cancel = once(IPT_UI_CANCEL), close = once(IPT_UI_CONFIGURE);
  int dir = 0;
  // Going left from 0 makes the value -1 for a moment; apply_limits() below turns it into the
  // highest value before this call ends, so it is not mistaken for the "no choice" mark.
  if (pressed(IPT_UI_LEFT, 5)) value--, dir = -1;
  if (pressed(IPT_UI_RIGHT, 5)) value++, dir = 1;
  const int digit = code_poll_hex_digit();
  if (digit >= 0 && digit <= 15) {
    value = digits ? digit + ((value * 10) & 0xff) : (value * 16 + digit) & 0xff;
    // A typed value goes through the same limits as a stepped one, and a search for decimal digits
    // then runs upwards.
    dir = 1;
  }
  if (dir) {
    value = apply_limits(value, s);
    // Steps on in the direction of travel over bytes that are not two decimal digits: right from
    // 0x09 passes 0x0A to 0x0F and stops at 0x10, left from 0x10 stops at 0x09. The cap of 999
    // steps ends the loop whatever the limits are.
    for (int steps = 0; digits && !digits_ok(value) && steps < 999; steps++) value = apply_limits(value + dir, s);
  }

  int shown = value;
  if (c.flags & CHEAT_FLAG_SHOW_PLUS_ONE) {
    // The higher number is for display; the byte stored on select is still value. With decimal
    // digits a value of 0x09 gives 0x0A, which is moved on to show 10. In a hexadecimal prompt
    // 0xFF shows as 00.
    shown = value + 1;
    while (digits && !digits_ok(shown & 0xff) && shown < value + 256) shown++;
    shown &= 0xff;
  }
  // Printing in hexadecimal shows a decimal-digit byte as its two digits, so 0x25 reads 25. A
  // plain byte also gets its decimal value in brackets.
  std::string text = digits ? string_printf("\t%s\n\t%.2X\n", S(STR_SELECT_A_VALUE), shown)
                            : string_printf("\t%s\n\t%.2X (%d)\n", S(STR_SELECT_A_VALUE), shown, shown);
  message(bitmap, text + pointer_line(STR_OK));

  if (select) {
    // The data must be stored before the cheat is activated, so that its sub-cheats start with the
    // chosen value.
    s.data = static_cast<uint8_t>(value);
    cheat_activate(cheat);
    value = -1;
    return 0;
  }
  if (cancel || close) {
    value = -1;
    return close ? -1 : 0;
  }
  return selection > 0 ? selection : 1;
}

int cheat_menu_more_info(Bitmap* bitmap, int selection, int cheat) {
  if (cheat < 0 || cheat >= cheat_count || !cheat_table[cheat].comment || !cheat_table[cheat].comment[0]) return 0;
  const CheatEntry& c = cheat_table[cheat];
  message(bitmap, string_printf("\t%s\n\t%s\n\n", S(STR_MORE_INFO_FOR), c.name ? c.name : "") + c.comment +
                      "\n\n" + pointer_line(STR_RETURN_TO_PRIOR));
  if (once(IPT_UI_SELECT) || once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return selection > 0 ? selection : 1;
}

namespace {

// The index of the "Return" row equals cheat_count, so the bound is tested first and the table is
// not read past its end.
bool text_row(int i) { return i < cheat_count && (cheat_table[i].flags & CHEAT_FLAG_COMMENT); }

// The next row from sel in direction dir (wrapping) that is not a type-999
// cheat; the last row ("Return to Prior Menu") always qualifies.
int step_row(int sel, int dir, int total) {
  // With text lines at rows 1 and 2, a step down from 0 lands on 3. The "Return" row is not a text
  // line, so the search finds a row within one round.
  for (int tries = 0; tries < total; tries++) {
    sel = wrap(sel + dir, total);
    if (!text_row(sel)) return sel;
  }
  return total - 1;
}

// A row that stands on a type-999 cheat moves on in the direction given,
// without wrapping: at the end of the list it turns back.
int settle_row(int sel, int dir, int total) {
  int row = sel;
  while (row >= 0 && row < total && text_row(row)) row += dir;
  if (row >= 0 && row < total) return row;
  // Running off the top happens when the list begins with text lines. If rows 0 and 1 are text and
  // the selection lands on 0 going up, the first loop reaches -1 and this one walks back down to
  // row 2.
  for (row = sel; row < total - 1 && text_row(row); row -= dir) {
  }
  return row >= 0 && row < total ? row : total - 1;
}

}  // namespace

int cheat_menu_enable(Bitmap* bitmap, int selection) {
  static int sub = 0;  // 1 the value prompt, 2 "More Info"
  // State of the open sub-page, stored between frames and handed back to it on the next call.
  // sub_cheat remembers which cheat it was opened for.
  static int sub_state = 0;
  static int sub_cheat = 0;
  const int total = cheat_count + 1;
  int sel = selection > 0 ? selection - 1 : 0;
  // State 0 means the list has just been opened, so a sub-page left over from an earlier visit is
  // forgotten.
  if (selection == 0) sub = 0;
  if (sel >= total) sel = total - 1;
  sel = settle_row(sel, 1, total);

  if (sub) {
    // An open sub-page has the frame to itself: the list is neither drawn nor polled, so one key
    // press cannot act on both.
    int r = sub == 1 ? cheat_menu_value_prompt(bitmap, sub_state, sub_cheat)
                     : cheat_menu_more_info(bitmap, sub_state, sub_cheat);
    if (r == -1) {
      sub = 0;
      return -1;
    }
    // 0 closes just the sub-page and the list comes back on the next frame at the same row. -1 is
    // passed on above, after clearing sub, so that the setup menu closes as a whole.
    if (r == 0) sub = 0;
    sub_state = r;
    return sel + 1;
  }
  // The page opens on the next call, not at once; the state of 0 makes it begin afresh.
  auto open = [&](int page) {
    sub = page;
    sub_cheat = sel;
    sub_state = 0;
  };

  Menu menu;
  for (int i = 0; i < cheat_count; i++) {
    const CheatEntry& c = cheat_table[i];
    // The plus sign marks cheats with a comment, for which Shift and select open "More Info".
    std::string name = std::string(c.comment && c.comment[0] ? "+" : "") + (c.name ? c.name : "");
    if (c.flags & CHEAT_FLAG_COMMENT)
      menu.add(name, nullptr);
    else if (c.flags & CHEAT_FLAG_ONE_SHOT)
      menu.add(name, S(STR_SET));
    else
      menu.add(name, S(c.flags & CHEAT_FLAG_ACTIVE ? STR_ON : STR_OFF));
  }
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  if (pressed(IPT_UI_DOWN, 8)) sel = step_row(sel, 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = step_row(sel, -1, total);
  const int before = sel;
  sel = pan(sel, total);
  // A page step pays no heed to text lines and may land on one. The selection then moves on in the
  // direction of the step, so paging up does not push it back down unless the top is reached.
  if (sel != before) sel = settle_row(sel, sel > before ? 1 : -1, total);

  if (sel < cheat_count) {
    CheatEntry& c = cheat_table[sel];
    const bool prompt = (c.flags & (CHEAT_FLAG_PROMPT_HEX | CHEAT_FLAG_PROMPT_DIGITS)) != 0;
    // The single | makes both calls run. With || a left press would skip the right key's call, and
    // its repeat state would not be brought up to date.
    if ((pressed(IPT_UI_LEFT, 5) | pressed(IPT_UI_RIGHT, 5)) &&
        !(c.flags & (CHEAT_FLAG_COMMENT | CHEAT_FLAG_ONE_SHOT))) {
      // An active cheat is switched off at once, even one with a prompt; an inactive one with a
      // prompt must get its value first. One-shot cheats are excluded above and are applied with
      // select.
      if (!prompt || (c.flags & CHEAT_FLAG_ACTIVE)) {
        if (c.flags & CHEAT_FLAG_ACTIVE)
          cheat_deactivate(sel);
        else
          cheat_activate(sel);
      } else {
        open(1);
      }
    }
    if (pressed(IPT_UI_SAVE_CHEAT, 8)) cheat_save_to_file(sel);
    if (pressed(IPT_UI_WATCH_VALUE, 8)) cheat_watch_add_from_cheat(sel);
    if (once(IPT_UI_SELECT)) {
      if (shift_held()) {
        if (c.comment && c.comment[0]) open(2);
      } else if (prompt) {
        open(1);
      } else if (!(c.flags & CHEAT_FLAG_COMMENT)) {
        // Select does not toggle. On a cheat that is already active it starts the sub-cheats anew.
        cheat_activate(sel);
      }
    }
  } else if (once(IPT_UI_SELECT)) {
    return 0;
  }
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}

// ---------------------------------------------------------------------------
// The edit list and the code editor.

namespace {
// Kept outside the editor function so that cheat_code_editor_edit_mode() can report it.
int code_editor_edit_mode;
}

int cheat_menu_code_editor(Bitmap* bitmap, int selection, int cheat) {
  // The position in the suggested names is shared by all cheats and does not follow the name a
  // cheat has now; stepping goes on from the last suggestion used.
  static int name_index = 0;
  static SelectRelease select;
  static int key_wait = 0;  // frames of the activation key's edit mode
  int& edit = code_editor_edit_mode;
  if (cheat < 0 || cheat >= cheat_count) {
    edit = 0;
    return 0;
  }
  CheatEntry& c = cheat_table[cheat];
  // Three rows for the cheat itself, four for each sub-cheat and the "Return" row. Two sub-cheats
  // (last_sub is 1) make 3 + 8 + 1 = 12 rows.
  const int total = 3 + 4 * (c.last_sub + 1) + 1;
  int sel = selection > 0 ? selection - 1 : 0;
  if (selection == 0) edit = 0, select.pending = false;
  if (sel >= total) sel = total - 1;
  // Row 8, for example, gives (8 - 3) / 4 = 1 and (8 - 3) % 4 = 1, the address of the second
  // sub-cheat. Both numbers are -1 on the first three rows and on the last.
  const int sub_index = sel >= 3 && sel < total - 1 ? (sel - 3) / 4 : -1;
  const int field = sel >= 3 && sel < total - 1 ? (sel - 3) % 4 : -1;
  // This points into the cheat's sub-cheat table, which the insert and delete keys below change.
  // It must not be used after them in the same call.
  SubCheat* s = sub_index >= 0 ? &c.subcheat[sub_index] : nullptr;
  const bool max_field = (c.flags & (CHEAT_FLAG_PROMPT_HEX | CHEAT_FLAG_PROMPT_DIGITS)) != 0;

  Menu menu;
  menu.add(S(STR_NAME), c.name && c.name[0] ? c.name : S(STR_NONE), edit && sel == 0);
  menu.add(S(STR_DESCRIPTION), c.comment && c.comment[0] ? c.comment : S(STR_NONE), edit && sel == 1);
  menu.add(S(STR_ACTIVATION_KEY), cheat_key_name(c.activation_key), edit && sel == 2);
  for (int i = 0; i <= c.last_sub; i++) {
    const SubCheat& t = c.subcheat[i];
    const int row = 3 + 4 * i;
    menu.add(S(STR_CPU), string_printf("%d", t.cpu));
    menu.add(S(STR_ADDRESS), string_printf("%.*X", cheat_address_digits(t.cpu), t.address), edit && sel == row + 1);
    // A prompt type shows its highest value in place of the data byte, since the data is chosen in
    // the prompt.
    const bool is_max = (t.flags & SUBCHEAT_FLAG_PROMPT) != 0;
    const int shown = is_max ? t.prompt_default : t.data;
    menu.add(S(is_max ? STR_MAX : STR_VALUE), string_printf("%.2X (%d)", shown, shown), edit && sel == row + 2);
    menu.add(S(STR_CODE), string_printf("%d", t.type));
  }
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  // The UI keys first: a key poll takes the keys it sees.
  const bool select_key = once(IPT_UI_SELECT), cancel = once(IPT_UI_CANCEL), close = once(IPT_UI_CONFIGURE);
  // Moving to another row ends the edit mode, so typed characters cannot run on into the next
  // field.
  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total), edit = 0;
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total), edit = 0;

  const int dir = pressed(IPT_UI_LEFT, 5) ? -1 : pressed(IPT_UI_RIGHT, 5) ? 1 : 0;
  if (dir && sel < total - 1) {
    if (sel == 0) {
      const int last = last_cheat_name();
      name_index = dir < 0 ? (name_index <= 0 ? last : name_index - 1) : (name_index >= last ? 0 : name_index + 1);
      // The suggestion is a constant string, so the cheat gets a heap copy of its own that can be
      // freed later. Without memory the present name stays.
      if (char* copy = copy_text(cheat_names[name_index])) {
        std::free(c.name);
        c.name = copy;
      }
    } else if (s && field == 0) {
      s->cpu = step_cpu(s->cpu, dir);
      // The new CPU may have a narrower address space, so the address is cut to fit it.
      s->address &= mask_of(s->cpu);
    } else if (s && field == 1) {
      // The step is added as an unsigned number and then masked, so the address wraps: with a
      // 16-bit mask, 0 minus 1 becomes 0xFFFF. Alt steps by 256.
      s->address = (s->address + static_cast<uint32_t>(dir * (alt_held() ? 256 : 1))) & mask_of(s->cpu);
      edit = 0;
    } else if (s && field == 2) {
      uint8_t& byte = max_field ? s->prompt_default : s->data;
      // The cast wraps the byte, so 0xFF plus 1 is 0x00. With Alt the step of 16 changes the upper
      // hexadecimal digit and leaves the lower one.
      byte = static_cast<uint8_t>(byte + dir * (alt_held() ? 16 : 1));
      edit = 0;
    } else if (s && field == 3) {
      // The type goes through cheat_set_type() instead of being assigned, because the flags of the
      // sub-cheat and of the cheat depend on it.
      cheat_set_type(s, next_type(s->type, dir), cheat, 0);
    }
  }

  if (edit) {
    if (sel == 0) {
      type_into(c.name, 1 << 16);
    } else if (sel == 1) {
      type_into(c.comment, 1 << 16);
    } else if (sel == 2) {
      // Choosing the key takes every key: "UI Cancel" removes it, ENTER is
      // refused, anything else from the next frame on becomes the key.
      if (cancel) {
        c.activation_key = CHEAT_NO_KEY;
        edit = 0;
      } else if (key_wait++ > 0) {
        // Reached from the second frame of this mode on, as key_wait is still 0 in the first.
        const InputCode code = code_first_pressed();
        if (code != CODE_NONE && code != KEYCODE_ENTER) {
          c.activation_key = static_cast<int>(code);
          edit = 0;
        }
      }
      // Leaving here keeps the handling below from seeing the same keys: cancel clears the
      // activation key without closing the editor, and the select key does not start or end an
      // edit.
      return sel + 1;
    } else if (s && (field == 1 || field == 2)) {
      const int digit = code_poll_hex_digit();
      if (digit >= 0 && digit <= 15) {
        if (field == 1) {
          // The new digit enters at the right and the mask drops the oldest: with a 16-bit mask,
          // 0x1234 followed by 5 gives 0x2345.
          s->address = ((s->address << 4) | static_cast<uint32_t>(digit)) & mask_of(s->cpu);
        } else {
          uint8_t& byte = max_field ? s->prompt_default : s->data;
          byte = static_cast<uint8_t>(byte * 16 + digit);
        }
      }
    }
  } else {
    // These keys work outside the edit mode, so typing a name or a number cannot insert, delete or
    // save anything. A new sub-cheat goes in at the selected one's place, or at the end when the
    // selected row belongs to none.
    if (pressed(IPT_UI_ADD_CHEAT, 8)) subcheat_insert_new(cheat, sub_index >= 0 ? sub_index : c.last_sub + 1);
    // The test on last_sub keeps at least one sub-cheat; the prompt and other code read entry 0
    // without checking.
    if (pressed(IPT_UI_DELETE_CHEAT, 8) && sub_index >= 0 && c.last_sub > 0) {
      subcheat_delete(cheat, sub_index);
      // The row count from the start of the call is out of date after a deletion, so it is worked
      // out again to keep the selection inside the shorter list.
      const int rows = 3 + 4 * (c.last_sub + 1) + 1;
      if (sel >= rows) sel = rows - 1;
    }
    if (pressed(IPT_UI_WATCH_VALUE, 8)) cheat_watch_add_from_cheat(cheat);
    if (pressed(IPT_UI_SAVE_CHEAT, 8)) cheat_save_to_file(cheat);
  }

  if (select.released()) {
    osd_read_key_char(1);
    // The same key starts and ends an edit. Clearing key_wait gives the activation key row its
    // idle first frame again.
    edit ^= 1;
    key_wait = 0;
  }
  if (select_key) {
    if (sel == total - 1) {
      edit = 0;
      return 0;
    }
    // Name, description, key, address and value have an edit mode. The CPU and type rows change
    // with left and right alone.
    if (sel <= 2 || field == 1 || field == 2) select.pending = true;
  }
  if (cancel || close) {
    edit = 0;
    osd_read_key_char(1);
    return close ? -1 : 0;
  }
  return sel + 1;
}

int cheat_code_editor_edit_mode() { return code_editor_edit_mode; }

int cheat_menu_edit(Bitmap* bitmap, int selection) {
  static int sub = 0, sub_state = 0, sub_cheat = 0;
  const int total = cheat_count + 1;
  int sel = selection > 0 ? selection - 1 : 0;
  if (selection == 0) sub = 0;
  if (sel >= total) sel = total - 1;
  if (sub) {
    const int r = cheat_menu_code_editor(bitmap, sub_state, sub_cheat);
    if (r == -1) {
      sub = 0;
      return -1;
    }
    if (r == 0) sub = 0;
    sub_state = r;
    return sel + 1;
  }

  Menu menu;
  for (int i = 0; i < cheat_count; i++)
    menu.add(cheat_table[i].name && cheat_table[i].name[0] ? cheat_table[i].name : S(STR_NONE));
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  // Text lines can be selected here, unlike on the enable page, because their entries can be
  // edited too.
  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  sel = pan(sel, total);
  // The new cheat takes the selected row and the "Return" row appends at the end of the table.
  if (pressed(IPT_UI_ADD_CHEAT, 8)) cheat_insert_new(sel < cheat_count ? sel : cheat_count);
  if (pressed(IPT_UI_DELETE_CHEAT, 4) && sel < cheat_count) cheat_delete(sel);
  // The count is tested again because the deletion above may have removed the last cheat. The
  // selection then stands on the "Return" row, and no entry is left there to save or watch.
  if (sel < cheat_count) {
    if (pressed(IPT_UI_SAVE_CHEAT, 8)) cheat_save_to_file(sel);
    if (pressed(IPT_UI_WATCH_VALUE, 8)) cheat_watch_add_from_cheat(sel);
  }
  if (once(IPT_UI_SELECT)) {
    if (sel >= cheat_count) return 0;
    sub = 1;
    sub_cheat = sel;
    sub_state = 0;
  }
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}

int cheat_menu_help(Bitmap* bitmap, int selection) {
  message(bitmap, std::string(S(STR_HELP_NOT_AVAILABLE)) + "\n\n" + pointer_line(STR_RETURN_TO_PRIOR));
  if (once(IPT_UI_SELECT) || once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return selection > 0 ? selection : 1;
}

// ---------------------------------------------------------------------------
// The search pages.

namespace {

const char* const energy_names[] = {"E", "L", "G", "LE", "GE", "NE", "FE"};

// Serves both search pages. When start is set, the method rows show just their names; otherwise
// they show the comparison settings, which left and right change. The settings live in the shared
// search state, so CPU and value carry over from one page to the other.
int search_page(Bitmap* bitmap, int selection, bool start) {
  constexpr int total = 7;
  int sel = selection > 0 ? selection - 1 : 0;
  if (sel >= total) sel = total - 1;
  Menu menu;
  menu.add(S(STR_CPU), string_printf("%d", search.cpu));
  menu.add(S(STR_METHOD_FIRST), string_printf("%.2X (%d)", search.value, search.value));
  if (start) {
    for (int m = 1; m < 5; m++) menu.add(S(STR_METHOD_FIRST + m));
  } else {
    menu.add(S(STR_METHOD_FIRST + 1), string_printf("%+d", search.delta));
    menu.add(S(STR_METHOD_FIRST + 2), energy_names[wrap(search.energy, 7)]);
    menu.add(S(STR_METHOD_FIRST + 3), search.status_mode ? "NE" : "E");
    menu.add(S(STR_METHOD_FIRST + 4), search.slow_mode ? "NE" : "E");
  }
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  // The UI keys first: a hexadecimal key poll takes the keys it sees.
  const bool select = once(IPT_UI_SELECT), cancel = once(IPT_UI_CANCEL), close = once(IPT_UI_CONFIGURE);
  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  const int dir = pressed(IPT_UI_LEFT, 5) ? -1 : pressed(IPT_UI_RIGHT, 5) ? 1 : 0;
  if (dir) {
    switch (sel) {
      case 0:
        if (start) {
          const int cpu = step_cpu(search.cpu, dir);
          // With a single usable CPU the step returns the same number, and the chosen memory areas
          // are then left alone.
          if (cpu != search.cpu) {
            search.cpu = cpu;
            cheat_search_select_areas(cpu);
          }
        }
        break;
      case 1: search.value = wrap(search.value + dir, 256); break;
      case 2: if (!start) search.delta += dir; break;
      case 3: if (!start) search.energy = wrap(search.energy + dir, 7); break;
      // The direction sets the mode instead of toggling it: right selects "NE" and left selects
      // "E", however often it repeats.
      case 4: if (!start) search.status_mode = dir > 0; break;
      case 5: if (!start) search.slow_mode = dir > 0; break;
      default: break;
    }
  }
  // Digits are polled on the value row alone. Typing 1, 2, 3 there leaves 0x23, as each digit
  // pushes the oldest out of the byte.
  if (sel == 1) {
    const int digit = code_poll_hex_digit();
    if (digit >= 0 && digit <= 15) search.value = (search.value * 16 + digit) & 0xff;
  }
  if (select) {
    if (sel == total - 1) return 0;
    // Rows 1 to 5 stand for methods 0 to 4, hence the minus one. Select on the CPU row does
    // nothing, and the page stays open after a search.
    if (sel >= 1) {
      if (start)
        cheat_search_start(sel - 1, shift_held());
      else
        cheat_search_continue(sel - 1, shift_held());
    }
  }
  if (cancel) return 0;
  if (close) return -1;
  return sel + 1;
}

}  // namespace

int cheat_menu_search_start(Bitmap* bitmap, int selection) { return search_page(bitmap, selection, true); }
int cheat_menu_search_continue(Bitmap* bitmap, int selection) { return search_page(bitmap, selection, false); }

int cheat_menu_search_results(Bitmap* bitmap, int selection) {
  static uint32_t addresses[SEARCH_RESULTS_MAX];
  static uint8_t start_values[SEARCH_RESULTS_MAX], previous[SEARCH_RESULTS_MAX];
  // The list is fetched anew on each call, so a result removed below is gone the next time. The
  // maximum passed in keeps the count within the arrays.
  const int count = cheat_search_candidates(addresses, start_values, previous, SEARCH_RESULTS_MAX);
  const int total = count + 1;
  int sel = selection > 0 ? selection - 1 : 0;
  // The list can be shorter than on the call before, so a selection past its end is moved to the
  // "Return" row.
  if (sel >= total) sel = total - 1;
  Menu menu;
  const int digits = cheat_address_digits(search.cpu);
  for (int i = 0; i < count; i++)
    menu.add(string_printf("%.*X = %.2X %.2X", digits, addresses[i], start_values[i], previous[i]));
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  sel = pan(sel, total);
  if (pressed(IPT_UI_ADD_CHEAT, 8)) {
    if (shift_held()) {
      // Shift adds the whole list, which is limited to SEARCH_RESULTS_MAX entries; without it the
      // selected result is added by its position in the list.
      for (int i = 0; i < count; i++) cheat_add_from_search(addresses[i], start_values[i], search.cpu);
    } else if (sel < count) {
      cheat_search_add_match(sel);
    }
  }
  if (pressed(IPT_UI_DELETE_CHEAT, 6) && sel < count) {
    // The selected result stops being a candidate.
    for (SearchEntry& e : search_tables[SEARCH_FLAGS]) {
      // An entry without data ends the table.
      if (!e.data) break;
      if (addresses[sel] >= e.start && addresses[sel] <= e.end) {
        // The flags hold one byte per address, counted from the start of the area: for an area
        // that starts at 0x8000, address 0x8010 is byte 0x10.
        e.data[addresses[sel] - e.start] = 0;
        break;
      }
    }
  }
  if (pressed(IPT_UI_WATCH_VALUE, 8)) {
    if (shift_held()) {
      // The loop ends early when no watch slot is free, and the remaining results get no watch.
      for (int i = 0; i < count && cheat_watch_add(search.cpu, addresses[i]); i++) {
      }
    } else if (sel < count) {
      cheat_watch_add(search.cpu, addresses[sel]);
    }
  }
  if (once(IPT_UI_SELECT) && sel == total - 1) return 0;
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}

int cheat_menu_memory_areas(Bitmap* bitmap, int selection) {
  const int ranges = cheat_search_range_count(search.cpu);
  const int total = ranges + 1;
  int sel = selection > 0 ? selection - 1 : 0;
  if (sel >= total) sel = total - 1;
  Menu menu;
  const int digits = cheat_address_digits(search.cpu);
  const MemoryWriteRange* w = Machine->machine ? Machine->machine->cpu[search.cpu].memory_write : nullptr;
  for (int n = 0; w && n < ranges; w++) {
    // A marker entry is not a memory range. One with an end of 0 closes the list; others are
    // passed over without counting, so n stays the index of the matching flag in
    // search_area_flags.
    if (w->start == MEMPORT_MARKER) {
      if (w->end == 0) break;
      continue;
    }
    // The handler field holds either one of the small static codes or a real handler, and whatever
    // matches none of the codes is listed as custom.
    const uint32_t code = w->handler.code;
    std::string kind = code >= STATIC_BANK1 && code <= STATIC_BANKMAX ? string_printf("BANK%u", code)
                       : code == STATIC_RAM                          ? "RAM"
                       : code == STATIC_ROM                          ? "ROM"
                       : code == STATIC_RAMROM                       ? "RAMROM"
                       : code == STATIC_NOP                          ? "NOP"
                                                                     : "CUSTOM";
    menu.add(string_printf("%.*X-%.*X %.6s", digits, w->start, digits, w->end, kind.c_str()),
             S(search_area_flags[n] ? STR_ON : STR_OFF));
    n++;
  }
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  // Row numbers and flag indexes are the same here, so the selected row can be used directly. The
  // change shows on the next frame, because the menu has already been drawn.
  if ((pressed(IPT_UI_LEFT, 5) | pressed(IPT_UI_RIGHT, 5)) && sel < ranges) search_area_flags[sel] ^= 1;
  if (once(IPT_UI_SELECT) && sel == total - 1) return 0;
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}

int cheat_menu_options(Bitmap* bitmap, int selection) {
  static int sub = 0, sub_state = 0;
  constexpr int total = 4;
  int sel = selection > 0 ? selection - 1 : 0;
  if (selection == 0) sub = 0;
  if (sel >= total) sel = total - 1;
  if (sub) {
    const int r = cheat_menu_memory_areas(bitmap, sub_state);
    if (r == -1) {
      sub = 0;
      return -1;
    }
    if (r == 0) sub = 0;
    sub_state = r;
    return sel + 1;
  }
  Menu menu;
  menu.add(S(STR_SELECT_MEMORY_AREAS));
  menu.add(S(STR_DEFAULT_SEARCH_SPEED), S(STR_SPEED_FIRST + wrap(search.speed, 5)));
  menu.add(S(STR_RELOAD_DATABASE));
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  const int dir = pressed(IPT_UI_LEFT, 5) ? -1 : pressed(IPT_UI_RIGHT, 5) ? 1 : 0;
  if (dir && sel == 1) {
    search.speed = wrap(search.speed + dir, 5);
    // The selection of areas is made again for the new speed.
    cheat_search_select_areas(search.cpu);
  }
  if (once(IPT_UI_SELECT)) {
    switch (sel) {
      case 0:
        sub = 1;
        sub_state = 0;
        break;
      // The page stays open after the reload, with the selection where it was.
      case 2: cheat_reload_files(); break;
      case 3: return 0;
      default: break;
    }
  }
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}

// ---------------------------------------------------------------------------
// The watch pages.

namespace {
void recount_watches() {
  // The result is a yes or no, 1 when at least one slot has a length, and not a number of slots.
  watches_present = 0;
  for (const WatchSlot& w : watches)
    if (w.bytes) watches_present = 1;
}
}  // namespace

int cheat_menu_watch_edit(Bitmap* bitmap, int selection, int slot) {
  static int edit = 0;
  static SelectRelease select;
  if (slot < 0 || slot >= WATCH_MAX) {
    edit = 0;
    return 0;
  }
  WatchSlot& w = watches[slot];
  constexpr int total = 9;
  int sel = selection > 0 ? selection - 1 : 0;
  if (selection == 0) edit = 0, select.pending = false;
  if (sel >= total) sel = total - 1;

  static const int display_names[3] = {STR_HEX, STR_HEX + 1, STR_HEX + 2};
  const char* label_names[3] = {S(STR_NONE), S(STR_ADDRESS), S(STR_TEXT)};
  Menu menu;
  menu.add(S(STR_CPU), string_printf("%d", w.cpu));
  menu.add(S(STR_ADDRESS), string_printf("%.*X", cheat_address_digits(w.cpu), w.address), edit && sel == 1);
  menu.add(S(STR_NUMBER_OF_BYTES), string_printf("%d", w.bytes));
  menu.add(S(STR_DISPLAY_TYPE), S(display_names[w.display_type % 3]));
  menu.add(S(STR_LABEL_TYPE), label_names[w.label_type % 3]);
  menu.add(S(STR_LABEL), w.label[0] ? w.label : S(STR_NONE), edit && sel == 5);
  menu.add(S(STR_X_POSITION), string_printf("%d", w.x));
  menu.add(S(STR_Y_POSITION), string_printf("%d", w.y));
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  // The UI keys first: a hexadecimal key poll takes the keys it sees.
  const bool select_key = once(IPT_UI_SELECT), cancel = once(IPT_UI_CANCEL), close = once(IPT_UI_CONFIGURE);
  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total), edit = 0;
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total), edit = 0;
  const int dir = pressed(IPT_UI_LEFT, 5) ? -1 : pressed(IPT_UI_RIGHT, 5) ? 1 : 0;
  if (dir) {
    switch (sel) {
      case 0:
        w.cpu = static_cast<int16_t>(step_cpu(w.cpu, dir));
        w.address &= mask_of(w.cpu);
        break;
      case 1:
        w.address = (w.address + static_cast<uint32_t>(dir)) & mask_of(w.cpu);
        edit = 0;
        break;
      // Seventeen settings, 0 to 16: one step up from 16 gives 0, which frees the slot, and one
      // step down from 0 gives 16.
      case 2: w.bytes = static_cast<uint8_t>(wrap(w.bytes + dir, 17)); break;
      case 3: w.display_type = static_cast<uint8_t>(wrap(w.display_type + dir, 3)); break;
      case 4: w.label_type = static_cast<uint8_t>(wrap(w.label_type + dir, 3)); break;
      case 5: edit = 0; break;
      // The position wraps at the edge of the picture: at a width of 320, one step right from 319
      // gives 0.
      case 6: w.x = static_cast<uint16_t>(wrap(w.x + dir, Machine->ui_width > 0 ? Machine->ui_width : 1)); break;
      case 7: w.y = static_cast<uint16_t>(wrap(w.y + dir, Machine->ui_height > 0 ? Machine->ui_height : 1)); break;
      default: break;
    }
  }

  if (edit) {
    if (sel == 1) {
      const int digit = code_poll_hex_digit();
      if (digit >= 0 && digit <= 15) w.address = ((w.address << 4) | static_cast<uint32_t>(digit)) & mask_of(w.cpu);
    } else if (sel == 5) {
      size_t n = std::strlen(w.label);
      for (int c; (c = osd_read_key_char(0)) != 0;) {
        if (c == 8) {
          if (n) w.label[--n] = 0;
        } else if (c >= 32 && c < 127 && n <= 253) {
          w.label[n++] = static_cast<char>(c);
          w.label[n] = 0;
        }
      }
    }
  } else {
    if (pressed(IPT_UI_SAVE_CHEAT, 8)) cheat_save_watch(slot);
    if (pressed(IPT_UI_ADD_CHEAT, 8)) cheat_add_from_watch(slot);
    // Setting the length to 0 is all it takes to free a slot; its address, label and position stay
    // and come back when a length is set again.
    if (pressed(IPT_UI_DELETE_CHEAT, 8)) w.bytes = 0;
  }
  // Runs on each call, because the length can change through both the byte row and the delete key.
  recount_watches();

  if (select.released()) {
    osd_read_key_char(1);
    edit ^= 1;
  }
  if (select_key) {
    if (sel == total - 1) {
      edit = 0;
      return 0;
    }
    if (sel == 1 || sel == 5) select.pending = true;
  }
  if (cancel || close) {
    edit = 0;
    osd_read_key_char(1);
    return close ? -1 : 0;
  }
  return sel + 1;
}

int cheat_menu_watches(Bitmap* bitmap, int selection) {
  static int sub = 0, sub_state = 0, sub_slot = 0;
  constexpr int total = WATCH_MAX + 1;
  int sel = selection > 0 ? selection - 1 : 0;
  if (selection == 0) sub = 0;
  if (sel >= total) sel = total - 1;
  if (sub) {
    const int r = cheat_menu_watch_edit(bitmap, sub_state, sub_slot);
    if (r == -1) {
      sub = 0;
      return -1;
    }
    if (r == 0) sub = 0;
    sub_state = r;
    return sel + 1;
  }
  Menu menu;
  for (int i = 0; i < WATCH_MAX; i++) {
    const WatchSlot& w = watches[i];
    // A free slot is listed as disabled but can still be opened, and giving it a length in the
    // editor puts it to use.
    menu.add(string_printf("%s %d: ", S(STR_WATCHPOINT), i) +
             (w.bytes ? string_printf("%.*X", cheat_address_digits(w.cpu), w.address) : std::string(S(STR_DISABLED))));
  }
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  sel = pan(sel, total);
  if (sel < WATCH_MAX) {
    if (pressed(IPT_UI_DELETE_CHEAT, 8)) {
      if (shift_held())
        for (WatchSlot& w : watches) w.bytes = 0;
      else
        watches[sel].bytes = 0;
      // The present mark must follow the deletion, whether one slot or, with Shift, all of them
      // were freed.
      recount_watches();
    }
    if (pressed(IPT_UI_ADD_CHEAT, 8) && cheat_count < CHEAT_MAX) cheat_add_from_watch(sel);
    if (pressed(IPT_UI_SAVE_CHEAT, 8)) cheat_save_watch(sel);
  }
  if (once(IPT_UI_SELECT)) {
    if (sel == total - 1) return 0;
    sub = 1;
    sub_slot = sel;
    sub_state = 0;
  }
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}

// ---------------------------------------------------------------------------
// The main page.

int cheat_main_menu(Bitmap* bitmap, int selection) {
  static int sub = 0, sub_state = 0;
  constexpr int total = 10;
  int sel = selection > 0 ? selection - 1 : 0;
  if (selection == 0) sub = 0;
  if (sel >= total) sel = total - 1;

  // The page number is the row on the main page. Row 5 has no case because it acts at once and
  // opens no page; the default of 0 would simply lead back to the main page.
  auto run = [&](int page, int state) -> int {
    switch (page) {
      case 0: return cheat_menu_enable(bitmap, state);
      case 1: return cheat_menu_edit(bitmap, state);
      case 2: return cheat_menu_search_start(bitmap, state);
      case 3: return cheat_menu_search_continue(bitmap, state);
      case 4: return cheat_menu_search_results(bitmap, state);
      case 6: return cheat_menu_watches(bitmap, state);
      case 7: return cheat_menu_help(bitmap, state);
      case 8: return cheat_menu_options(bitmap, state);
      default: return 0;
    }
  };
  if (sub) {
    // sub holds the row plus one, which leaves 0 free to mean that no page is open.
    const int r = run(sub - 1, sub_state);
    // Pages nest up to three deep, such as main page, edit list and code editor. Each level clears
    // its own sub as -1 passes through, so the setup menu opens at the top again.
    if (r == -1) {
      sub = 0;
      return -1;
    }
    if (r == 0) sub = 0;
    sub_state = r;
    return sel + 1;
  }

  Menu menu;
  for (int i = 0; i < 9; i++) menu.add(S(STR_ENABLE + i));
  menu.add(S(STR_RETURN_TO_PRIOR));
  menu.draw(bitmap, sel);

  if (pressed(IPT_UI_DOWN, 8)) sel = wrap(sel + 1, total);
  if (pressed(IPT_UI_UP, 8)) sel = wrap(sel - 1, total);
  if (once(IPT_UI_SELECT)) {
    if (sel == total - 1) return 0;
    // The one row that does its work directly: the search state is restored and the main page
    // stays open.
    if (sel == 5) {
      cheat_search_restore();
    } else {
      sub = sel + 1;
      sub_state = 0;
    }
  }
  if (once(IPT_UI_CANCEL)) return 0;
  if (once(IPT_UI_CONFIGURE)) return -1;
  return sel + 1;
}
