// The setup menu, its pages and the on-screen sliders.
#include "ui/ui_setup.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "input.h"
#include "inptport.h"
#include "options.h"
#include "osdepend.h"
#include "strformat.h"
#include "timer.h"
#include "devices/vector.h"
#include "drivers/neogeo.h"
#include "ui/cheat.h"
#include "ui/datafile.h"
#include "ui/ui_strings.h"
#include "ui/ui_text.h"
#include "ui/usrintrf.h"
#include "video/drawgfx.h"
#include "video/gfx.h"
#include "video/pixel.h"
#include "zolt.h"

namespace {

const char* S(int i) { return uistring_get(i); }

// One line of the main list: the number of its UI string and the UI_PAGE_ value it opens.
struct Entry {
  int string;
  int page;
};
// A menu state holds an index into this list, so a rebuild while a page is open can make that
// state point at a different page.
std::vector<Entry> entries;
// The index the list opens on next time. Closing with Cancel or Config Menu stores the current
// line, the Return entry stores 0.
int last_selection = 0;

bool cheats_on() { return options.cheat != 0; }

std::vector<std::string> drawn_items, drawn_subitems;

// ui_draw_menu, noting what it drew for the tests' view.
void draw_menu(Bitmap* bitmap, const char** items, const char** subs, const char* flags, int sel, int arrows) {
  drawn_items.clear();
  drawn_subitems.clear();
  // items ends with a null pointer. subs may be null as a whole or hold null entries; both are
  // noted as empty strings, so the two vectors keep the same length.
  for (int i = 0; items[i]; i++) {
    drawn_items.push_back(items[i]);
    drawn_subitems.push_back(subs && subs[i] ? subs[i] : "");
  }
  ui_draw_menu(bitmap, items, subs, flags, sel, arrows);
}

// Keys shared by list pages: Down/Up move with wrap-around.
void move_selection(int* sel, int total) {
  if (total <= 0) return;
  if (input_ui_key_pressed_repeat(IPT_UI_DOWN, 8)) *sel = (*sel + 1) % total;
  if (input_ui_key_pressed_repeat(IPT_UI_UP, 8)) *sel = (*sel + total - 1) % total;
}

// "UI Cancel" goes back, "Config Menu" closes all; else -2.
int back_keys() {
  if (input_ui_key_pressed(IPT_UI_CANCEL)) return 0;
  if (input_ui_key_pressed(IPT_UI_CONFIGURE)) return -1;
  return -2;
}

// Pages leave through here. A result of 0 (back to the list) or -1 (close the menu) asks for a
// full refresh; a positive result means the page stays open and passes through unchanged.
int finish(int result) {
  if (result <= 0) request_full_refresh();
  return result;
}

std::string return_line() {
  return string_printf("\t%s %s %s", S(UI_STRING_POINTER_LEFT), S(UI_STRING_RETURN_TO_MAIN),
                       S(UI_STRING_POINTER_RIGHT));
}

// A text page: the text with the return line; any of Select, Cancel or
// Config Menu leaves it.
int text_page(Bitmap* bitmap, const std::string& text) {
  const std::string shown = text + "\n" + return_line();
  ui_message_window(bitmap, shown.c_str());
  if (input_ui_key_pressed(IPT_UI_SELECT)) return finish(0);
  const int back = back_keys();
  if (back != -2) return finish(back);
  return 1;
}

// Decides whether a port appears on the pages: unused ports are hidden, and cheat ports show just
// while cheats are on.
bool port_shown(const InputPort* in) {
  if (in->type & IPF_UNUSED) return false;
  if ((in->type & IPF_CHEAT) && !cheats_on()) return false;
  return true;
}

bool has_analog_port() {
  if (!Machine || !Machine->input_ports) return false;
  // The port list has no count; an entry of type IPT_END stops the walk, here and in the loops of
  // the pages below.
  for (const InputPort* in = Machine->input_ports; ip_base_type(in->type) != IPT_END; in++)
    if (ip_is_analog(in->type) && port_shown(in)) return true;
  return false;
}

bool is_neogeo_child() {
  if (!Machine || !Machine->game) return false;
  const GameDefinition* p = Machine->game->parent;
  // Looks at the parent and the grandparent and no further, so the walk ends even on a longer
  // chain.
  for (int depth = 0; p && depth < 2; p = p->parent, depth++)
    if (p->name && !std::strcmp(p->name, "neogeo")) return true;
  return false;
}

// Passes the page its own state and returns its result. A page without a case here gives 0, which
// the menu takes as an immediate return to the list.
int run_page(int page, Bitmap* bitmap, int state) {
  switch (page) {
    case UI_PAGE_DIPSWITCHES: return ui_page_dipswitches(bitmap, state);
    case UI_PAGE_INPUT_GENERAL: return ui_page_input(bitmap, state, true);
    case UI_PAGE_INPUT_GAME: return ui_page_input(bitmap, state, false);
    case UI_PAGE_ANALOG: return ui_page_analog(bitmap, state);
    case UI_PAGE_CALIBRATE: return ui_page_calibrate(bitmap, state);
    case UI_PAGE_BOOKKEEPING: return ui_page_bookkeeping(bitmap, state);
    case UI_PAGE_GAME_INFO: return ui_page_game_info(bitmap, state);
    case UI_PAGE_HISTORY: return ui_page_history(bitmap, state);
    case UI_PAGE_CHEAT: return cheat_main_menu(bitmap, state);
    case UI_PAGE_MEMCARD: return ui_page_memcard(bitmap, state);
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The main list.

void ui_setup_menu_build() {
  // The conditions below are read while building, so a change of the cheat option, for example,
  // shows in the list after the next build.
  entries.clear();
  last_selection = 0;
  auto add = [](int s, int p) { entries.push_back({s, p}); };
  add(49, UI_PAGE_INPUT_GENERAL);
  add(54, UI_PAGE_INPUT_GAME);
  add(50, UI_PAGE_DIPSWITCHES);
  if (has_analog_port()) add(51, UI_PAGE_ANALOG);
  if (osd_joy_calibration_needed()) add(52, UI_PAGE_CALIBRATE);
  add(53, UI_PAGE_BOOKKEEPING);
  add(55, UI_PAGE_GAME_INFO);
  add(56, UI_PAGE_HISTORY);
  if (cheats_on()) add(59, UI_PAGE_CHEAT);
  if (is_neogeo_child()) add(60, UI_PAGE_MEMCARD);
  add(57, UI_PAGE_RESET);
  add(58, UI_PAGE_RETURN);
}

const std::vector<std::string>& ui_setup_drawn_items() { return drawn_items; }
const std::vector<std::string>& ui_setup_drawn_subitems() { return drawn_subitems; }

int ui_setup_entry_count() { return static_cast<int>(entries.size()); }
int ui_setup_entry_string(int i) { return i >= 0 && i < ui_setup_entry_count() ? entries[i].string : -1; }
int ui_setup_entry_page(int i) { return i >= 0 && i < ui_setup_entry_count() ? entries[i].page : -1; }

int ui_setup_menu(Bitmap* bitmap, int state) {
  const int total = ui_setup_entry_count();
  if (total == 0) return 0;
  int sel, page_state;
  if (state <= 0) {
    sel = last_selection;
    page_state = 0;
  } else {
    sel = (state & UI_SETUP_SELECTION_MASK) - 1;
    page_state = state >> UI_SETUP_PAGE_SHIFT;
  }
  // The list may have become shorter since the state was made, so an index outside it falls back
  // to the first line.
  if (sel < 0 || sel >= total) sel = 0;

  // Turns a page's result into a menu state: -1 closes the menu and remembers the line, 0 returns
  // to the list on the same line, and a positive value is packed above the selection for the next
  // frame.
  auto enter = [&](int result) {
    if (result == -1) {
      last_selection = sel;
      request_full_refresh();
      return 0;
    }
    if (result == 0) {
      request_full_refresh();
      return sel + 1;
    }
    return (sel + 1) | (result << UI_SETUP_PAGE_SHIFT);
  };
  // An open page takes the whole frame: the list is not drawn and its keys are not read.
  if (page_state) return enter(run_page(entries[sel].page, bitmap, page_state));

  std::vector<const char*> items;
  for (const Entry& e : entries) items.push_back(S(e.string));
  items.push_back(nullptr);
  draw_menu(bitmap, items.data(), nullptr, nullptr, sel, 0);

  move_selection(&sel, total);
  if (input_ui_key_pressed(IPT_UI_SELECT)) {
    const int page = entries[sel].page;
    if (page == UI_PAGE_RESET) {
      // The menu does not close on a reset request; the code goes on to the key test below and
      // normally returns the same selection.
      cpu_request_reset();
    } else if (page == UI_PAGE_RETURN) {
      last_selection = 0;
      request_full_refresh();
      return 0;
    } else {
      // The page starts in this same frame with state 0, which pages take as the sign to set
      // themselves up. A page with nothing to show returns 0 at once, and the list stays.
      return enter(run_page(page, bitmap, 0));
    }
  }
  if (input_ui_key_pressed(IPT_UI_CANCEL) || input_ui_key_pressed(IPT_UI_CONFIGURE)) {
    last_selection = sel;
    request_full_refresh();
    return 0;
  }
  return sel + 1;
}

// ---------------------------------------------------------------------------
// DIP switches.

namespace {

// The shown settings of the switch at name (in port order).
std::vector<InputPort*> settings_of(InputPort* name) {
  std::vector<InputPort*> out;
  // A switch's settings directly follow its name entry, so the first entry of another type, such
  // as the next switch's name, ends them.
  for (InputPort* s = name + 1; ip_base_type(s->type) == IPT_DIPSWITCH_SETTING; s++)
    if (!(s->type & IPF_CHEAT) || cheats_on()) out.push_back(s);
  return out;
}

}  // namespace

// The state is the selected line plus 1. Changes are written straight into the port's
// default_value, so leaving the page has nothing to store and Cancel does not undo them.
int ui_page_dipswitches(Bitmap* bitmap, int state) {
  std::vector<InputPort*> names;
  if (Machine && Machine->input_ports)
    for (InputPort* in = Machine->input_ports; ip_base_type(in->type) != IPT_END; in++)
      if (ip_base_type(in->type) == IPT_DIPSWITCH_NAME && port_shown(in) && in->name) names.push_back(in);
  if (names.empty()) return finish(0);
  // The extra line is the return line, at index total - 1.
  const int total = static_cast<int>(names.size()) + 1;
  int sel = state > 0 ? state - 1 : 0;
  if (sel >= total) sel = 0;

  std::vector<const char*> items, subs;
  int arrows = 0;
  for (int i = 0; i < total - 1; i++) {
    InputPort* n = names[i];
    items.push_back(n->name);
    const char* sub = S(11);  // "INVALID"
    const std::vector<InputPort*> set = settings_of(n);
    int at = -1;
    // The search does not stop at the first match, so among settings with equal values the last
    // one gives the shown name and the position for stepping.
    for (size_t k = 0; k < set.size(); k++)
      if (set[k]->default_value == (n->default_value & n->mask)) at = static_cast<int>(k), sub = set[k]->name;
    subs.push_back(sub);
    if (i == sel) {
      // Bit 1 is the arrow for Left and bit 2 the one for Right. A value that matches no setting
      // shows both, as long as the switch has settings.
      if (at > 0 || (at < 0 && !set.empty())) arrows |= 1;
      if (at < static_cast<int>(set.size()) - 1) arrows |= 2;
      int step = 0;
      if (input_ui_key_pressed_repeat(IPT_UI_RIGHT, 8)) step = 1;
      if (input_ui_key_pressed_repeat(IPT_UI_LEFT, 8)) step = -1;
      // From an unmatched value either key goes to the first setting. Otherwise the step does not
      // wrap: with three settings, Right on index 2 gives 3, which the test below refuses.
      const int next = at < 0 ? (step ? 0 : -1) : at + step;
      // Just the bits under the switch's mask change, because other switches share the port's
      // value. With mask 0x0c, value 0xf7 and setting 0x08, the result is 0xf3 | 0x08 = 0xfb. The
      // line's text was taken before this, so the new name shows from the next frame.
      if (step && next >= 0 && next < static_cast<int>(set.size()))
        n->default_value = static_cast<uint16_t>((n->default_value & ~n->mask) | (set[next]->default_value & n->mask));
    }
  }
  items.push_back(S(UI_STRING_RETURN_TO_MAIN));
  subs.push_back(nullptr);
  items.push_back(nullptr);
  subs.push_back(nullptr);
  draw_menu(bitmap, items.data(), subs.data(), nullptr, sel, sel < total - 1 ? arrows : 0);

  move_selection(&sel, total);
  if (input_ui_key_pressed(IPT_UI_SELECT) && sel == total - 1) return finish(0);
  const int back = back_keys();
  if (back != -2) return finish(back);
  return sel + 1;
}

// ---------------------------------------------------------------------------
// Input (general) and Input (this game).

int ui_page_input(Bitmap* bitmap, int state, bool general) {
  // One line of the page. seq is the sequence that recording overwrites: the default of an input
  // type on the general page, the port's own on the game page.
  struct Line {
    const char* name;
    InputSeq* seq;
    const InputSeq* shown;  // the keys the line uses (its type's default for the default marker)
  };
  std::vector<Line> lines;
  if (general) {
    for (InputPortDefault* d = inputport_defaults; d->type != IPT_END; d++)
      if (d->name && d->type != IPT_UNKNOWN) lines.push_back({d->name, &d->seq, &d->seq});
  } else if (Machine && Machine->input_ports) {
    for (InputPort* in = Machine->input_ports; ip_base_type(in->type) != IPT_END; in++) {
      // DIP switches are port entries too, but they have a page of their own and no keys to
      // record.
      if (!port_shown(in) || ip_base_type(in->type) == IPT_DIPSWITCH_NAME ||
          ip_base_type(in->type) == IPT_DIPSWITCH_SETTING)
        continue;
      const char* name = port_display_name(in);
      if (!name) continue;
      lines.push_back({name, &in->seq, port_effective_seq(in)});
    }
  }
  if (lines.empty()) return finish(0);
  const int total = static_cast<int>(lines.size()) + 1;
  // While a sequence is being recorded, the state carries the UI_SETUP_CAPTURE bit beside the
  // selection. The bit less 1 serves as the mask for the selection, so it must be a power of two
  // above the largest line number plus 1.
  const bool recording = (state & UI_SETUP_CAPTURE) != 0;
  int sel = state > 0 ? (state & (UI_SETUP_CAPTURE - 1)) - 1 : 0;
  if (sel < 0 || sel >= total) sel = 0;

  // Sized before the loop because subs keeps pointers into these strings; growing the vector could
  // move them and leave the pointers dangling.
  std::vector<std::string> texts(lines.size());
  std::vector<const char*> items, subs;
  std::vector<char> flags;
  for (size_t i = 0; i < lines.size(); i++) {
    char buffer[96];
    seq_to_text(lines[i].shown, buffer, sizeof buffer);
    texts[i] = buffer;
    items.push_back(lines[i].name);
    // The line being recorded shows blanks in place of its old keys.
    subs.push_back(recording && static_cast<int>(i) == sel ? "    " : texts[i].c_str());
    // Marks the lines of the game page whose sequence is something other than the single code
    // CODE_DEFAULT, that is, those that no longer follow their type's default.
    flags.push_back(!general && !(lines[i].seq->code[0] == CODE_DEFAULT && seq_length(lines[i].seq) == 1));
  }
  items.push_back(S(UI_STRING_RETURN_TO_MAIN));
  subs.push_back(nullptr);
  flags.push_back(0);
  items.push_back(nullptr);
  subs.push_back(nullptr);
  draw_menu(bitmap, items.data(), subs.data(), flags.data(), sel, recording ? 3 : 0);

  // Recording returns before the menu keys are read, so keys pressed for the new sequence do not
  // move the selection or leave the page.
  if (recording) {
    InputSeq* seq = lines[sel].seq;
    const int r = seq_record_step(seq, 1);
    // A result of -1 means the sequence is not finished, so the capture bit stays set for another
    // frame.
    if (r == -1) return (sel + 1) | UI_SETUP_CAPTURE;
    // A cancelled or empty recording: "none" in general, "default" here.
    if (r == 1 || seq_length(seq) == 0) seq_set_one(seq, general ? CODE_NONE : CODE_DEFAULT);
    request_full_refresh();
    return sel + 1;
  }
  move_selection(&sel, total);
  if (input_ui_key_pressed(IPT_UI_SELECT)) {
    if (sel == total - 1) return finish(0);
    // The first record step runs in the next frame, once the state comes back with the capture
    // bit.
    seq_record_start();
    return (sel + 1) | UI_SETUP_CAPTURE;
  }
  const int back = back_keys();
  if (back != -2) return finish(back);
  return sel + 1;
}

// ---------------------------------------------------------------------------
// Analog controls: speed (the delta), reverse and sensitivity per port.

int ui_page_analog(Bitmap* bitmap, int state) {
  std::vector<InputPort*> ports;
  if (Machine && Machine->input_ports)
    for (InputPort* in = Machine->input_ports; ip_base_type(in->type) != IPT_END; in++)
      if (ip_is_analog(in->type) && port_shown(in)) ports.push_back(in);
  if (ports.empty()) return finish(0);
  const int total = static_cast<int>(ports.size()) * 3 + 1;
  int sel = state > 0 ? state - 1 : 0;
  if (sel >= total) sel = 0;
  std::vector<std::string> names, values;
  for (InputPort* in : ports) {
    const char* name = port_display_name(in);
    names.push_back(string_printf("%s %s", name ? name : "", S(61)));
    names.push_back(string_printf("%s %s", name ? name : "", S(62)));
    names.push_back(string_printf("%s %s", name ? name : "", S(63)));
    // The sensitivity and speed live in the entry after the port.
    const InputPort* next = in + 1;
    values.push_back(string_printf("%d", ip_delta(next->type)));
    values.push_back(S(in->type & IPF_REVERSE ? 7 : 8));
    values.push_back(string_printf("%3d%%", ip_sensitivity(next->type)));
  }
  if (sel < total - 1) {
    int step = 0;
    if (input_ui_key_pressed_repeat(IPT_UI_RIGHT, 8)) step = 1;
    if (input_ui_key_pressed_repeat(IPT_UI_LEFT, 8)) step = -1;
    if (step) {
      InputPort* in = ports[sel / 3];
      InputPort* next = in + 1;
      const int kind = sel % 3;
      if (kind == 1) {
        in->type ^= IPF_REVERSE;
      } else {
        // In the type word of the following entry, speed is the byte at bits 16 to 23 and
        // sensitivity the byte at bits 8 to 15. The new value is held in 1..255 before it is put
        // back, so it cannot spill into the neighbouring bits: 255 plus a step stays 255.
        const int shift = kind == 0 ? 16 : 8;
        int v = static_cast<int>((next->type >> shift) & 0xff) + step;
        v = v < 1 ? 1 : v > 255 ? 255 : v;
        next->type = (next->type & ~(0xffu << shift)) | (static_cast<uint32_t>(v) << shift);
      }
      // The texts above were made from the old values, so the page returns without drawing and
      // shows the new ones in the next frame.
      request_full_refresh();
      return sel + 1;
    }
  }
  std::vector<const char*> items, subs;
  // The pointers are taken after both vectors have their final size, so they stay valid through
  // the drawing.
  for (size_t i = 0; i < names.size(); i++) items.push_back(names[i].c_str()), subs.push_back(values[i].c_str());
  items.push_back(S(UI_STRING_RETURN_TO_MAIN));
  subs.push_back(nullptr);
  items.push_back(nullptr);
  subs.push_back(nullptr);
  draw_menu(bitmap, items.data(), subs.data(), nullptr, sel, sel < total - 1 ? 3 : 0);
  move_selection(&sel, total);
  if (input_ui_key_pressed(IPT_UI_SELECT) && sel == total - 1) return finish(0);
  const int back = back_keys();
  if (back != -2) return finish(back);
  return sel + 1;
}

// ---------------------------------------------------------------------------
// Joystick calibration.

int ui_page_calibrate(Bitmap* bitmap, int state) {
  if (state == 0) osd_joy_calibration_begin();
  const char* text = osd_joy_calibration_next_text();
  if (!text) {
    osd_joy_calibration_end();
    return finish(0);
  }
  ui_message_window(bitmap, text);
  if (input_ui_key_pressed(IPT_UI_SELECT)) osd_joy_calibration_step();
  if (input_ui_key_pressed(IPT_UI_CANCEL)) return finish(0);
  return 1;
}

// ---------------------------------------------------------------------------
// Bookkeeping, game information and history.

int ui_page_bookkeeping(Bitmap* bitmap, int) {
  std::string text;
  if (dispensed_tickets) string_appendf(text, "%s: %d\n\n", S(64), static_cast<int>(dispensed_tickets));
  for (int i = 0; i < COIN_COUNTERS; i++) {
    text += S(65);
    string_appendf(text, " %c: ", 'A' + i);
    // A counter at zero shows a UI string in place of the number.
    if (coin_count[i])
      string_appendf(text, "%d", static_cast<int>(coin_count[i]));
    else
      text += S(9);
    if (coin_lockedout[i]) text += std::string(" ") + S(66);
    text += "\n";
  }
  return text_page(bitmap, text);
}

int ui_page_game_info(Bitmap* bitmap, int) { return text_page(bitmap, ui_game_info_text(false)); }

namespace {

// The history page's text and scroll position, kept while it is open.
std::vector<std::string> history_lines;
// The index of the first line shown. Opening the page sets it to 0.
int history_top = 0;

// Lines of at most per_line characters, broken at blanks.
std::vector<std::string> wrap(const char* text, int per_line) {
  std::vector<std::string> out;
  std::string line;
  if (per_line < 1) per_line = 1;
  for (const char* p = text;; p++) {
    // The end of the text also pushes the current line, even an empty one, so an empty text gives
    // one empty line and the result has at least one entry.
    if (*p == 0 || *p == '\n') {
      out.push_back(line);
      line.clear();
      if (*p == 0) break;
      continue;
    }
    line += *p;
    // The line is cut once it is one character too long, so a blank just after a full line still
    // counts as a break. With a width of 5, "ab cdef" is cut at "ab cde" into "ab" and "cde",
    // which goes on to "cdef".
    if (static_cast<int>(line.size()) > per_line) {
      const size_t blank = line.rfind(' ');
      // Without a blank, or with the last one at the very start, the word is cut at the width:
      // "abcdef" at 5 gives "abcde" and "f".
      if (blank != std::string::npos && blank > 0) {
        out.push_back(line.substr(0, blank));
        line = line.substr(blank + 1);
      } else {
        out.push_back(line.substr(0, per_line));
        line = line.substr(per_line);
      }
    }
  }
  return out;
}

}  // namespace

int ui_page_history(Bitmap* bitmap, int state) {
  // The text is loaded and wrapped just on opening; later frames scroll through the kept lines.
  if (state == 0) {
    std::vector<char> buffer(8192, 0);
    history_lines.clear();
    history_top = 0;
    if (Machine && Machine->game && datafile_load_game_text(Machine->game, buffer.data(), 8192) == 0 && buffer[0]) {
      // The width in characters less 3, or 40 when no font width is set; wrap raises a result
      // below 1 to 1.
      const int per_line = Machine->ui_font_width ? Machine->ui_width / Machine->ui_font_width - 3 : 40;
      history_lines = wrap(buffer.data(), per_line);
    }
  }
  // Loading failed or gave an empty text, so a fixed string takes the place of the history.
  // Select, Cancel and Config Menu work as on the other text pages.
  if (history_lines.empty()) return text_page(bitmap, std::string(S(31)) + "\n");
  const int fh = Machine->ui_font_height ? Machine->ui_font_height : 8;
  // Counts rows of one and a half font heights and takes 8 off: with a height of 240 and a font
  // height of 8 this is 472 / 24 - 8 = 19 - 8 = 11 lines. A small screen still shows one.
  int shown = (2 * Machine->ui_height - fh) / (3 * fh) - 8;
  if (shown < 1) shown = 1;
  const int total = static_cast<int>(history_lines.size());
  // Down works while lines remain below the window, so scrolling stops with the last line at the
  // bottom.
  if (input_ui_key_pressed_repeat(IPT_UI_DOWN, 4) && history_top + shown < total) history_top++;
  if (input_ui_key_pressed_repeat(IPT_UI_UP, 4) && history_top > 0) history_top--;
  std::string text;
  // An arrow line above or below the text tells that more lines lie in that direction.
  if (history_top > 0) text += std::string("\t") + S(UI_STRING_UP_ARROW) + "\n";
  for (int i = history_top; i < total && i < history_top + shown; i++) text += history_lines[i] + "\n";
  if (history_top + shown < total) text += std::string("\t") + S(UI_STRING_DOWN_ARROW) + "\n";
  return text_page(bitmap, text);
}

// ---------------------------------------------------------------------------
// The Neo-Geo memory card.

int ui_page_memcard(Bitmap* bitmap, int state) {
  // The values are line indices and must keep the order of the items array below.
  enum { LOAD, EJECT, CREATE, MANAGER, RETURN, TOTAL };
  int sel = state > 0 ? state - 1 : 0;
  if (sel >= TOTAL) sel = 0;
  // Opening the page drops a result left from an earlier visit, which would otherwise cover the
  // menu.
  if (state == 0) neo_memcard.menu_result = MEMCARD_RESULT_NONE;
  // A pending result takes the place of the menu until Select clears it. Cancel and Config Menu
  // are not read meanwhile, and the selection is kept.
  if (neo_memcard.menu_result != MEMCARD_RESULT_NONE) {
    std::string text;
    switch (neo_memcard.menu_result) {
      case MEMCARD_RESULT_LOAD_FAILED: text = S(71); break;
      case MEMCARD_RESULT_LOADED: text = S(72); break;
      case MEMCARD_RESULT_EJECTED: text = S(73); break;
      case MEMCARD_RESULT_CREATED: text = S(74); break;
      case MEMCARD_RESULT_CREATE_FAILED: text = std::string(S(75)) + "\n" + S(76); break;
      default: text = S(77); break;
    }
    ui_message_window(bitmap, text.c_str());
    if (input_ui_key_pressed(IPT_UI_SELECT)) {
      neo_memcard.menu_result = MEMCARD_RESULT_NONE;
      request_full_refresh();
    }
    return sel + 1;
  }
  if (sel == LOAD) {
    // Card numbers run from 0 to 999 and wrap: Right on 999 gives 0, and Left on 0 gives 999,
    // since adding 999 modulo 1000 is the same as subtracting 1.
    if (input_ui_key_pressed_repeat(IPT_UI_RIGHT, 8)) neo_memcard.menu_number = (neo_memcard.menu_number + 1) % 1000;
    if (input_ui_key_pressed_repeat(IPT_UI_LEFT, 8)) neo_memcard.menu_number = (neo_memcard.menu_number + 999) % 1000;
  }
  const std::string load = string_printf("%s %03d", S(67), static_cast<int>(neo_memcard.menu_number));
  const char* items[] = {load.c_str(), S(68), S(69), S(70), S(UI_STRING_RETURN_TO_MAIN), nullptr};
  draw_menu(bitmap, items, nullptr, nullptr, sel, 0);
  move_selection(&sel, TOTAL);
  if (input_ui_key_pressed(IPT_UI_SELECT)) {
    switch (sel) {
      case LOAD: neo_memcard_menu_load(); break;
      case EJECT: neo_memcard_menu_eject(); break;
      case CREATE: neo_memcard_menu_create(); break;
      case MANAGER:
        neo_memcard_menu_manager();
        // The manager line closes the whole setup menu, not just this page.
        return finish(-1);
      default: return finish(0);
    }
    // The page stays open after an action; a result left in menu_result is shown in the next
    // frame.
    request_full_refresh();
  }
  const int back = back_keys();
  if (back != -2) return finish(back);
  return sel + 1;
}

// ---------------------------------------------------------------------------
// Sliders.

namespace {

using SliderFn = std::string (*)(int step, int arg, int* value, int* default_value);

// A slider is a function and its argument, a mixer channel or a CPU number where it needs one.
// Called with step 0 the function just reports; another step changes the setting first. It returns
// the text and sets the positions of the value and the default on a bar of 0 to 100.
struct Slider {
  SliderFn fn;
  int arg;
};
std::vector<Slider> sliders;
// The channel levels saved when Alt was first held. Proportional changes start from these until
// ui_sliders_reset or a rebuild drops them.
bool relative_saved = false;
int relative_levels[MIXER_MAX_CHANNELS];

bool shift_held() { return code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT); }
bool control_held() { return code_is_down(KEYCODE_LCONTROL) || code_is_down(KEYCODE_RCONTROL); }
bool alt_held() { return code_is_down(KEYCODE_LALT) || code_is_down(KEYCODE_RALT); }

std::string slider_volume(int step, int, int* value, int* def) {
  int db = osd_master_volume_get() + step;
  // The volume is held in -32..0 dB and mapped to the bar's 0..100: -32 gives 0, -8 gives 2400 /
  // 32 = 75, and 0 gives 100.
  db = db < -32 ? -32 : db > 0 ? 0 : db;
  if (step) osd_master_volume_set(db);
  *value = (db * 100 + 3200) / 32;
  *def = 100;
  return string_printf("%s %3ddB", S(22), db);
}

// Plain steps change one channel, Shift sets the named channels to one common level, and Alt
// scales them in proportion. Control makes the step 1 instead of 5.
std::string slider_mixer(int step, int channel, int* value, int* def) {
  const int delta = step * (control_held() ? 1 : 5);
  int level = mixer_get_level(channel);
  std::string text;
  if (alt_held()) {
    if (!relative_saved) {
      for (int c = 0; c < MIXER_MAX_CHANNELS; c++) relative_levels[c] = mixer_get_level(c);
      relative_saved = true;
    }
    // A channel saved at 0 has no ratio to scale by, and the division below would be by zero.
    if (step && relative_levels[channel] > 0) {
      // The factor relates to the saved levels, not the current ones, so rounding does not build
      // up over many steps. With 50 and 80 saved, moving the first to 55 gives 1.1 and sets the
      // second to 88.
      const double factor = (level + delta) / static_cast<double>(relative_levels[channel]);
      // The step applies to the named channels together or not at all. With 50 and 80 saved,
      // moving the first to 65 would put the second at 104, so nothing changes and the balance
      // holds.
      bool fits = level + delta >= 0;
      for (int c = 0; c < MIXER_MAX_CHANNELS; c++)
        if (mixer_get_channel_name(c) && relative_levels[c] * factor > 100) fits = false;
      if (fits)
        for (int c = 0; c < MIXER_MAX_CHANNELS; c++)
          if (mixer_get_channel_name(c)) mixer_set_level(c, static_cast<int>(relative_levels[c] * factor + 0.5));
    }
    // Read again, because the step may have been refused or rounded.
    level = mixer_get_level(channel);
    text = string_printf("%s %s %3d%%", S(24), S(23), level);
  } else {
    level += delta;
    level = level < 0 ? 0 : level > 100 ? 100 : level;
    if (shift_held()) {
      if (step)
        for (int c = 0; c < MIXER_MAX_CHANNELS; c++)
          if (mixer_get_channel_name(c)) mixer_set_level(c, level);
      text = string_printf("%s %s %3d%%", S(24), S(22), level);
    } else {
      if (step) mixer_set_level(channel, level);
      const char* name = mixer_get_channel_name(channel);
      text = string_printf("%s %s %3d%%", name ? name : "", S(22), level);
    }
  }
  *value = level;
  *def = mixer_get_default_level(channel);
  return text;
}

// The factor is held between 0.01 and 2.0. The bar shows half the percentage, so normal speed,
// 100%, sits in the middle at 50, which is also the default mark.
std::string slider_overclock(int step, int cpu, int* value, int* def) {
  const double delta = step * (control_held() ? 0.01 : 0.05);
  double f = cpu_overclock_get(cpu) + delta;
  f = f < 0.01 ? 0.01 : f > 2.0 ? 2.0 : f;
  // Adding 0.5 rounds to the nearest percent; 0.29 * 100 comes out just below 29 in floating point
  // and would otherwise be cut to 28.
  const int percent = static_cast<int>(f * 100 + 0.5);
  std::string text;
  if (shift_held()) {
    // With Shift held, all CPUs get the factor worked out from this slider's CPU, whatever they
    // had before.
    if (step)
      for (int c = 0; c < cpu_gettotalcpu(); c++) cpu_overclock_set(c, f);
    text = string_printf("%s %s %3d%%", S(30), S(29), percent);
  } else {
    if (step) cpu_overclock_set(cpu, f);
    text = string_printf("%s %s%d %3d%%", S(29), S(13), cpu, percent);
  }
  *value = percent / 2;
  *def = 50;
  return text;
}

std::string slider_brightness(int step, int, int* value, int* def) {
  int b = osd_brightness_get() + 5 * step;
  b = b < 0 ? 0 : b > 100 ? 100 : b;
  if (step) osd_brightness_set(b);
  *value = b;
  *def = 100;
  return string_printf("%s %3d%%", S(25), b);
}

std::string slider_gamma(int step, int, int* value, int* def) {
  double g = osd_gamma_get() + 0.05 * step;
  // The range 0.5..2.0 is spread over the bar, so a gamma of 1.0 lies at 0.5 * 100 / 1.5 = 33, the
  // default mark.
  g = g < 0.5 ? 0.5 : g > 2.0 ? 2.0 : g;
  if (step) osd_gamma_set(static_cast<float>(g));
  *value = static_cast<int>((g - 0.5) * 100 / 1.5);
  *def = 33;
  return string_printf("%s %1.2f", S(26), g);
}

std::string slider_flicker(int step, int, int* value, int* def) {
  float v = vector_flicker_get() + step * (control_held() ? 1 : 5);
  v = v < 0 ? 0 : v > 100 ? 100 : v;
  if (step) vector_flicker_set(v);
  *value = static_cast<int>(v);
  *def = 0;
  return string_printf("%s %1.2f", S(27), v);
}

std::string slider_intensity(int step, int, int* value, int* def) {
  float v = vector_intensity_get() + step * 0.05f;
  // The range 0.5..3.0 is spread over the bar, so an intensity of 1.5 lies at 1.0 * 100 / 2.5 =
  // 40, the default mark.
  v = v < 0.5f ? 0.5f : v > 3.0f ? 3.0f : v;
  if (step) vector_intensity_set(v);
  *value = static_cast<int>((v - 0.5f) * 100 / 2.5f);
  *def = 40;
  return string_printf("%s %1.2f", S(28), v);
}

// Holds the text that ui_slider_run returns a pointer to; the pointer is good until the next
// slider runs.
std::string slider_text;

}  // namespace

// Builds the list anew; a slider's number is its position here, so it depends on the sound, the
// named channels, the cheat option and the kind of screen. Saved proportional levels are dropped
// as well.
void ui_sliders_build() {
  sliders.clear();
  relative_saved = false;
  auto add = [](SliderFn f, int arg) {
    // The list holds at most 30 sliders; further ones are left out without notice.
    if (sliders.size() < 30) sliders.push_back({f, arg});
  };
  if (Machine && Machine->sample_rate) {
    add(slider_volume, 0);
    for (int c = 0; c < MIXER_MAX_CHANNELS; c++)
      if (mixer_get_channel_name(c)) add(slider_mixer, c);
  }
  if (cheats_on())
    for (int c = 0; c < cpu_gettotalcpu(); c++) add(slider_overclock, c);
  add(slider_brightness, 0);
  add(slider_gamma, 0);
  if (Machine && Machine->machine && (Machine->machine->video_attributes & VIDEO_TYPE_VECTOR)) {
    add(slider_flicker, 0);
    add(slider_intensity, 0);
  }
}

int ui_slider_count() { return static_cast<int>(sliders.size()); }

void ui_sliders_reset() { relative_saved = false; }

const char* ui_slider_run(Bitmap* bitmap, int i, int step) {
  // A number outside the list draws nothing and gives an empty text.
  if (i < 0 || i >= ui_slider_count()) return "";
  int value = 0, def = 0;
  slider_text = sliders[i].fn(step, sliders[i].arg, &value, &def);
  const int fw = Machine->ui_font_width, fh = Machine->ui_font_height;
  const int chars = fw ? Machine->ui_width / fw : 0;
  // The box takes 19/20 of the width in whole characters: a width of 320 with an 8 pixel font
  // gives 40 characters, a box of 38 or 304 pixels, and a left edge at 8.
  const int box_chars = chars * 19 / 20;
  const int box_w = box_chars * fw;
  const int left = (Machine->ui_width - box_w) / 2;
  // The box starts three and a half font heights above the bottom and is three high, which leaves
  // half a line free below it. The bar and the text take the two full lines inside.
  ui_box_draw(bitmap, left, Machine->ui_height - 7 * fh / 2, box_w, 3 * fh);
  ui_draw_slider_bar(bitmap, left + fw / 2, Machine->ui_height - 3 * fh, box_w - fw, fh, value, def);
  const int text_w = static_cast<int>(slider_text.size()) * fw;
  ui_draw_text(bitmap, slider_text.c_str(), (Machine->ui_width - text_w) / 2, Machine->ui_height - 2 * fh);
  return slider_text.c_str();
}

// ---------------------------------------------------------------------------
// The graphics viewer.

namespace {

std::string gfx_header;

// The modes present: -2 the palette, -1 the colour table, else a gfx set.
std::vector<int> gfx_modes() {
  // The palette is in the list even when it has nothing to show, so the list is not empty and the
  // viewer can take a modulo by its size.
  std::vector<int> modes{-2};
  if (Machine->machine && Machine->machine->color_table_len && Machine->remapped_colortable) modes.push_back(-1);
  for (int i = 0; i < MAX_GFX_ELEMENTS; i++)
    if (Machine->gfx[i] && Machine->gfx[i]->total > 0) modes.push_back(i);
  return modes;
}

// A box of one pen inside the UI area (UI coordinates).
void pen_box(Bitmap* bitmap, int x, int y, int w, int h, uint32_t pen) {
  // A box that does not fit entirely is skipped, not clipped, so nothing is written outside the UI
  // area.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > Machine->ui_width || y + h > Machine->ui_height) return;
  fill_box(bitmap, Machine->ui_x + x, Machine->ui_y + y, w, h, pen);
}

// 16 x 16 colours of a table, with row and column labels.
void draw_colour_grid(Bitmap* bitmap, const uint32_t* pens, int count, int first) {
  const int fw = Machine->ui_font_width, fh = Machine->ui_font_height;
  // Four characters on the left leave room for the three-digit row labels. The three lines on top
  // hold the header, a gap and the column digits.
  const int left = 4 * fw, top = 3 * fh;
  const int cw = (Machine->ui_width - left) / 16, ch = (Machine->ui_height - top) / 16;
  for (int col = 0; col < 16; col++) ui_draw_text(bitmap, string_printf("%X", col).c_str(), left + col * cw, 2 * fh);
  for (int row = 0; row < 16 && first + row * 16 < count; row++) {
    ui_draw_text(bitmap, string_printf("%3X", first + row * 16).c_str(), 0, top + row * ch);
    for (int col = 0; col < 16; col++) {
      const int c = first + row * 16 + col;
      // The last row may be partly filled; the test keeps the index inside the table. The box
      // leaves a border of one pixel on each side of its cell.
      if (c < count) pen_box(bitmap, left + col * cw + 1, top + row * ch + 1, cw - 2, ch - 2, pens[c]);
    }
  }
}

}  // namespace

const char* ui_gfx_header() { return gfx_header.c_str(); }

// Handles the keys and draws one frame of the viewer. Returns 1 to go on and 0 once it is closed;
// the mode, position and colour live in v between frames.
int ui_gfx_viewer_frame(Bitmap* bitmap, UiGfxViewer* v) {
  const std::vector<int> modes = gfx_modes();
  const int count = static_cast<int>(modes.size());
  // The modes are collected anew in each frame, so a mode index from the last frame may now be
  // past the end.
  if (v->mode >= count) v->mode = 0;
  if (input_ui_key_pressed_repeat(IPT_UI_RIGHT, 8)) v->mode = (v->mode + 1) % count;
  if (input_ui_key_pressed_repeat(IPT_UI_LEFT, 8)) v->mode = (v->mode + count - 1) % count;
  const int mode = modes[v->mode];
  // Modes start at -2, hence the offset: the palette uses slot 0, the colour table 1 and gfx set 0
  // slot 2. Each mode thus keeps its own position, and the arrays need two slots more than there
  // are gfx sets.
  int& first = v->first[mode + 2];
  int& color = v->color[mode + 2];
  const bool shift = code_is_down(KEYCODE_LSHIFT) || code_is_down(KEYCODE_RSHIFT);
  const bool control = code_is_down(KEYCODE_LCONTROL) || code_is_down(KEYCODE_RCONTROL);
  const int fh = Machine->ui_font_height ? Machine->ui_font_height : 1;

  // Paired with the pop after the header is drawn, so no return may be added in between.
  ui_orientation_push();
  ui_box_draw(bitmap, 0, 0, Machine->ui_width, Machine->ui_height);
  int total, per_page, per_row;
  if (mode < 0) {
    total = mode == -2 ? (Machine->machine ? Machine->machine->total_colors : 0) : Machine->machine->color_table_len;
    per_row = 16;
    per_page = 256;
  } else {
    const GfxSet* g = Machine->gfx[mode];
    const int cell_w = g->width + 1, cell_h = g->height + 1;
    // Cells are a pixel larger than the tiles. At 320 by 224 with 16 pixel tiles and a font height
    // of 8, this is 320 / 17 = 18 per row and 208 / 17 = 12 rows, or 216 per page. The minimum of
    // 1 covers tiles larger than the area and keeps the divisions by per_row valid.
    per_row = std::max(1, Machine->ui_width / cell_w);
    per_page = per_row * std::max(1, (Machine->ui_height - 2 * fh) / cell_h);
    total = g->total;
  }
  const int step = shift ? 1 : control ? per_row : per_page;
  // Page Down is refused when it would pass the end, while Page Up stops at 0. With 300 tiles and
  // 216 per page, the positions are 0 and 216.
  if (code_pressed_repeat(KEYCODE_PGDN, 4) && first + step < total) first += step;
  if (code_pressed_repeat(KEYCODE_PGUP, 4)) first = std::max(0, first - step);
  if (mode >= 0) {
    // The minimum of 1 keeps the modulo valid for a set without colours.
    const int colors = std::max(1, Machine->gfx[mode]->total_colors);
    if (input_ui_key_pressed_repeat(IPT_UI_DOWN, 6)) color = (color + 1) % colors;
    if (input_ui_key_pressed_repeat(IPT_UI_UP, 6)) color = (color + colors - 1) % colors;
  }

  if (mode == -2) {
    gfx_header = "PALETTE";
    if (!Machine->pens || total == 0)
      ui_draw_text(bitmap, "N/A", (Machine->ui_width - 3 * Machine->ui_font_width) / 2, Machine->ui_height / 2);
    else
      draw_colour_grid(bitmap, Machine->pens, total, first);
  } else if (mode == -1) {
    gfx_header = "CLUT";
    draw_colour_grid(bitmap, Machine->remapped_colortable, total, first);
  } else {
    const GfxSet* g = Machine->gfx[mode];
    const int last = std::min(total, first + per_page) - 1;
    gfx_header = string_printf("GFXSET %d COLOR %2X CODE %X-%X", mode, color, first, last);
    // The clip edges are inclusive, and the top one lies two font heights down, which keeps the
    // tiles off the header.
    const ClipRect clip{Machine->ui_x, Machine->ui_x + Machine->ui_width - 1, Machine->ui_y + 2 * fh,
                        Machine->ui_y + Machine->ui_height - 1};
    for (int code = first; code <= last; code++) {
      const int k = code - first;
      // Position k counts from the first tile of the page: with 18 per row, k = 20 is column 2 of
      // row 1.
      const int x = Machine->ui_x + (k % per_row) * (g->width + 1);
      const int y = Machine->ui_y + 2 * fh + (k / per_row) * (g->height + 1);
      if (g->colortable) drawgfx(bitmap, g, static_cast<uint32_t>(code), static_cast<uint32_t>(color), 0, 0, x, y, &clip, PEN_MODE_OPAQUE, 0);
    }
  }
  ui_draw_text(bitmap, gfx_header.c_str(), 0, 0);
  ui_orientation_pop();

  // Taken after the drawing, so the picture shows the viewer's current page.
  if (input_ui_key_pressed(IPT_UI_SNAPSHOT)) osd_take_snapshot(bitmap);
  if (input_ui_key_pressed(IPT_UI_SHOW_GFX) || input_ui_key_pressed(IPT_UI_CANCEL)) {
    request_full_refresh();
    return 0;
  }
  return 1;
}

// Runs its own loop and returns when the viewer is closed or the program is asked to exit. The
// zeroed state opens it on the palette.
void ui_show_gfx(Bitmap* bitmap) {
  UiGfxViewer v{};
  while (ui_gfx_viewer_frame(bitmap, &v) && !osd_exit_requested() && !osd_window_close_requested()) present_frame();
}
