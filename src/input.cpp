/*
 * Merges the platform's key and joystick lists into one table of numbered codes, and answers
 * whether codes, code sequences and UI keys are pressed. code_init has to run first: without the
 * table every code is invalid and reads as up. The pressed-once, repeat, sequence and recording
 * functions share the memory flag of each table code, so a press that one of them has taken is no
 * longer new to the others until a poll sees the release. UI keys add a flag of their own, kept by
 * type in ui_memory.
 */
#include "input.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver.h"
#include "osdepend.h"

namespace {

// The record clock runs at 91 ticks a second, so a pause of 60 ticks is about 0.66 seconds.
enum : int { IPT_UI_CANCEL = 71, UI_KEY_TYPES = 256, DOS_CLOCKS_PER_SEC = 91, RECORD_PAUSE_TICKS = 60 };

InputCodeEntry* code_map = nullptr;
int code_mac = 0;  // codes in use
int code_max = 0;  // room in code_map

// Auto-repeat state, one shared by all codes and one by all UI keys.
struct Repeat {
  int counter = 0;
  int factor = 3;
};
Repeat code_repeat;
Repeat ui_repeat;
uint8_t ui_memory[UI_KEY_TYPES];

// Recorder.
InputCode record_seq[SEQ_MAX];
int record_count = 0;
long record_last = 0;
long (*record_clock_source)() = nullptr;

bool valid(InputCode code) { return code < static_cast<InputCode>(code_mac); }

const KeyboardInfo* list_for(int type) { return type == CODE_TYPE_JOYSTICK ? osd_joy_list() : osd_key_list(); }

// Each code's platform list entry once it has been looked up (known set),
// so that a frame's reads walk no list; emptied when the code table starts
// over or the platform rebuilds a list.
struct EntryIndex {
  std::vector<const KeyboardInfo*> entry;
  // A flag apart from the pointer, because null is an answer too: a code absent from the list is
  // not searched for again until the index is emptied.
  std::vector<uint8_t> known;
};
EntryIndex entry_index;

// The platform list entry for a table code, or null: the list's walk.
const KeyboardInfo* find_entry(InputCode code) {
  const KeyboardInfo* list = list_for(code_map[code].type);
  if (!list) return nullptr;
  for (const KeyboardInfo* k = list; k->name; k++) {
    // Standard codes have 0 as oscode in the table, so they are matched by standardcode; only
    // dynamic codes carry an OS code of their own.
    if (code < CODE_STANDARD_COUNT) {
      if (k->standardcode == static_cast<int>(code)) return k;
    } else if (k->code == code_map[code].oscode) {
      return k;
    }
  }
  return nullptr;
}

const KeyboardInfo* entry_of(InputCode code) {
  if (!valid(code)) return nullptr;
  if (code < entry_index.known.size() && entry_index.known[code]) return entry_index.entry[code];
  const KeyboardInfo* k = find_entry(code);
  if (code >= entry_index.known.size()) {
    entry_index.known.resize(size_t(code_max), 0);
    entry_index.entry.resize(size_t(code_max), nullptr);
  }
  entry_index.entry[code] = k;
  entry_index.known[code] = 1;
  return k;
}

InputCode add_dynamic(int oscode, int type) {
  if (code_mac >= code_max) {
    int room = code_max ? code_max * 2 : CODE_STANDARD_COUNT + 32;
    auto* grown = static_cast<InputCodeEntry*>(realloc(code_map, sizeof(InputCodeEntry) * room));
    // realloc leaves the old block intact on failure, so the table stays usable.
    if (!grown) return CODE_NONE;
    code_map = grown;
    code_max = room;
  }
  code_map[code_mac] = {0, oscode, type};
  return static_cast<InputCode>(code_mac++);
}

InputCode code_from_os(int oscode, int type) {
  if (!code_map) return CODE_NONE;
  InputCode code = code_lookup_os(oscode, type);
  if (code != CODE_NONE) return code;
  return add_dynamic(oscode, type);
}

// Shared rule of the repeat tests: the first press answers at once, the
// first repeat after three units, the next after every unit.
bool pressed_repeat(int& memory, Repeat& r, bool down, int speed) {
  if (!down) {
    memory = 0;
    return false;
  }
  if (!memory) {
    memory = 1;
    // The counter is shared, so a new press also restarts the delay of a key already held.
    r.factor = 3;
    r.counter = 0;
    return true;
  }
  r.counter++;
  double fps = Machine && Machine->machine ? Machine->machine->fps : 60.0;
  // With speed 8 at 60 fps the limit is first 8 * 3 = 24, so the 25th held poll after the press
  // repeats; then factor is 1 and every ninth does. At 30 fps the limits halve, which suits one
  // poll a frame.
  if (speed * r.factor * fps / 60.0 < r.counter) {
    r.factor = 1;
    r.counter = 0;
    return true;
  }
  return false;
}

long real_record_clock() {
  using namespace std::chrono;
  auto t = steady_clock::now().time_since_epoch();
  // Multiplying first keeps fractions of a second: 1,500,000 microseconds give 136 ticks, where
  // dividing first would give 91.
  return static_cast<long>(duration_cast<microseconds>(t).count() * DOS_CLOCKS_PER_SEC / 1000000);
}

// A recorded sequence must be well formed: "not" never follows "not", and
// every group (before an "or" and at the end) ends with a code and holds a
// code not preceded by "not".
bool seq_valid(const InputSeq* seq) {
  bool prev_not = false, last_code = false, positive = false;
  int n = 0;
  for (int i = 0; i < SEQ_MAX && (*seq)[i] != CODE_NONE; i++, n++) {
    InputCode c = (*seq)[i];
    if (c == CODE_NOT) {
      if (prev_not) return false;
      prev_not = true;
      last_code = false;
    } else if (c == CODE_OR) {
      if (!last_code || !positive) return false;
      prev_not = last_code = positive = false;
    } else {
      if (!prev_not) positive = true;
      prev_not = false;
      last_code = true;
    }
  }
  // An empty sequence counts as well formed. "A not B" passes, but "not A" alone is refused, since
  // it would be active with nothing pressed.
  return n == 0 || (last_code && positive);
}

}  // namespace

// Returns 0, or -1 when memory runs out. A later call is a restart: code_close drops the old table
// with its dynamic codes, so a dynamic code number held from before may come to mean another
// input.
int code_init() {
  code_close();
  code_max = CODE_STANDARD_COUNT + 32;
  code_map = static_cast<InputCodeEntry*>(malloc(sizeof(InputCodeEntry) * code_max));
  if (!code_map) {
    code_max = 0;
    return -1;
  }
  for (int i = 0; i < static_cast<int>(CODE_STANDARD_COUNT); i++)
    code_map[i] = {0, 0, i < static_cast<int>(JOYCODE_1_LEFT) ? CODE_TYPE_KEYBOARD : CODE_TYPE_JOYSTICK};
  code_mac = CODE_STANDARD_COUNT;
  code_repeat = Repeat{};
  ui_repeat = Repeat{};
  memset(ui_memory, 0, sizeof ui_memory);
  record_count = 0;
  return 0;
}

// The index points into the platform's lists, so it must be emptied when a list is rebuilt, or old
// entries would be read.
void code_lists_changed() { entry_index = EntryIndex{}; }

void code_close() {
  code_lists_changed();
  free(code_map);
  code_map = nullptr;
  code_mac = code_max = 0;
}

int code_count() { return code_mac; }

InputCode code_lookup_os(int oscode, int type) {
  for (int i = static_cast<int>(CODE_STANDARD_COUNT); i < code_mac; i++)
    if (code_map[i].type == type && code_map[i].oscode == oscode) return static_cast<InputCode>(i);
  const KeyboardInfo* list = list_for(type);
  if (!list) return CODE_NONE;
  for (const KeyboardInfo* k = list; k->name; k++) {
    if (k->code == oscode) {
      // An entry without a usable standard code has no table code until add_dynamic gives it one;
      // from then on the loop at the top finds it.
      if (k->standardcode == static_cast<int>(CODE_OTHER) || k->standardcode < 0 || k->standardcode >= static_cast<int>(CODE_STANDARD_COUNT))
        return CODE_NONE;
      return static_cast<InputCode>(k->standardcode);
    }
  }
  return CODE_NONE;
}

int code_query_state(InputCode code) {
  if (!valid(code)) return 0;
  int oscode;
  if (code >= CODE_STANDARD_COUNT) {
    oscode = code_map[code].oscode;
  } else {
    const KeyboardInfo* k = entry_of(code);
    if (!k) return 0;
    oscode = k->code;
  }
  return code_map[code].type == CODE_TYPE_JOYSTICK ? osd_joy_code_pressed(oscode) != 0
                                                   : osd_key_pressed(oscode) != 0;
}

const char* code_get_name(InputCode code) {
  const KeyboardInfo* k = entry_of(code);
  return k ? k->name : "n/a";
}

const char* code_to_text(InputCode code) {
  if (valid(code)) return code_get_name(code);
  switch (code) {
    case CODE_NONE: return "None";
    case CODE_NOT: return "not";
    case CODE_OR: return "or";
    default: return "n/a";
  }
}

void code_update_dynamic() {
  if (!code_map) return;
  for (int type : {CODE_TYPE_KEYBOARD, CODE_TYPE_JOYSTICK}) {
    const KeyboardInfo* list = list_for(type);
    if (!list) continue;
    for (const KeyboardInfo* k = list; k->name; k++)
      if (k->standardcode == static_cast<int>(CODE_OTHER) && code_lookup_os(k->code, type) == CODE_NONE) add_dynamic(k->code, type);
  }
}

InputCode code_from_keyboard_os_code(int oscode) { return code_from_os(oscode, CODE_TYPE_KEYBOARD); }
InputCode code_from_joystick_os_code(int oscode) { return code_from_os(oscode, CODE_TYPE_JOYSTICK); }

// The top four bits say how to read the rest: 0x10000005 is table code 5, 0x20000041 is keyboard
// OS code 0x41. An OS code not yet known is added to the table on the way.
InputCode code_from_saved(uint32_t value) {
  uint32_t low = value & 0x0fffffff;
  switch (value & 0xf0000000) {
    case 0x10000000: return low;
    case 0x20000000: return code_from_keyboard_os_code(static_cast<int>(low));
    case 0x30000000: return code_from_joystick_os_code(static_cast<int>(low));
    default: return CODE_NONE;
  }
}

// Dynamic codes are saved by OS code because their table number depends on the order in which they
// were added.
uint32_t code_to_saved(InputCode code) {
  if (code < CODE_STANDARD_COUNT || !valid(code)) return 0x10000000 | code;
  uint32_t os = static_cast<uint32_t>(code_map[code].oscode) & 0x0fffffff;
  return (code_map[code].type == CODE_TYPE_KEYBOARD ? 0x20000000 : 0x30000000) | os;
}

int code_is_down(InputCode code) { return code_query_state(code); }

int code_pressed_once(InputCode code) {
  if (!valid(code)) return 0;
  if (code_query_state(code)) {
    if (code_map[code].memory) return 0;
    code_map[code].memory = 1;
    return 1;
  }
  code_map[code].memory = 0;
  return 0;
}

int code_pressed_repeat(InputCode code, int speed) {
  if (!valid(code)) return 0;
  return pressed_repeat(code_map[code].memory, code_repeat, code_query_state(code) != 0, speed);
}

InputCode code_first_pressed() {
  code_update_dynamic();
  // Stops at the first new press, lowest code first; a second key pressed at the same time stays
  // new for the next call.
  for (int i = 0; i < code_mac; i++)
    if (code_pressed_once(static_cast<InputCode>(i))) return static_cast<InputCode>(i);
  return CODE_NONE;
}

int code_poll_hex_digit() {
  InputCode code = code_first_pressed();
  // Relies on KEYCODE_A being the lowest code and on A to F being consecutive: C gives 2 + 10 =
  // 12.
  if (code <= KEYCODE_F) return static_cast<int>(code - KEYCODE_A) + 10;
  if (code >= KEYCODE_0 && code <= KEYCODE_9) return static_cast<int>(code - KEYCODE_0);
  return -1;
}

void seq_clear(InputSeq* seq) {
  for (InputCode& c : seq->code) c = CODE_NONE;
}

void seq_set_one(InputSeq* seq, InputCode a) {
  seq_clear(seq);
  (*seq)[0] = a;
}

void seq_set_two(InputSeq* seq, InputCode a, InputCode b) {
  seq_clear(seq);
  (*seq)[0] = a;
  (*seq)[1] = b;
}

void seq_set_three(InputSeq* seq, InputCode a, InputCode b, InputCode c) {
  seq_clear(seq);
  (*seq)[0] = a;
  (*seq)[1] = b;
  (*seq)[2] = c;
}

void seq_assign(InputSeq* dest, const InputSeq* src) { *dest = *src; }

// The slots after the end count too, so both tails must hold the same filler for equal sequences
// to match.
int seq_compare(const InputSeq* a, const InputSeq* b) { return memcmp(a->code, b->code, sizeof a->code) == 0 ? 0 : -1; }

int seq_length(const InputSeq* seq) {
  int n = 0;
  while (n < SEQ_MAX && (*seq)[n] != CODE_NONE) n++;
  return n;
}

// For "A not B or C" with A and B held, B fails the first group, the "or" starts afresh, and C
// alone decides. A group without a code is never active.
int seq_is_active(const InputSeq* seq) {
  bool result = true, invert = false;
  int count = 0;
  for (int i = 0; i < SEQ_MAX; i++) {
    InputCode code = (*seq)[i];
    if (code == CODE_NONE) break;
    if (code == CODE_NOT) {
      invert = !invert;
    } else if (code == CODE_OR) {
      if (result && count > 0) return 1;
      result = true;
      count = 0;
    } else {
      if (result) {
        bool down = code_query_state(code) != 0;
        if (valid(code)) {
          if (!down) {
            code_map[code].memory = 0;
          } else if (code_map[code].memory) {
            down = false;  // consumed by a pressed-once test until released
          }
        }
        if (down == invert) result = false;
      }
      invert = false;
      count++;
    }
  }
  return result && count > 0;
}

void seq_to_text(const InputSeq* seq, char* buffer, unsigned size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  size_t used = 0;
  for (int i = 0; i < SEQ_MAX && (*seq)[i] != CODE_NONE; i++) {
    const char* text = code_to_text((*seq)[i]);
    size_t need = strlen(text) + (used ? 1 : 0);
    if (used + need + 1 > size) continue;  // does not fit: left out
    if (used) buffer[used++] = ' ';
    strcpy(buffer + used, text);
    used += strlen(text);
  }
  if (used == 0 && size > 4) strcpy(buffer, "None");
}

long input_record_clock() { return record_clock_source ? record_clock_source() : real_record_clock(); }
void input_set_record_clock(long (*source)()) { record_clock_source = source; }

void seq_record_start() {
  record_count = 0;
  record_last = input_record_clock();
  // Marks every code as already pressed, so keys held at the start are ignored until they are
  // released.
  for (int i = 0; i < code_mac; i++) code_map[i].memory = 1;
}

// Called repeatedly after seq_record_start: -1 means still recording, 0 finished and 1 cancelled,
// with seq untouched on cancel. The pause counts from the last press, so before a first press the
// recording waits without limit.
int seq_record_step(InputSeq* seq, int first) {
  if (input_ui_key_pressed(IPT_UI_CANCEL)) return 1;

  if (record_count == SEQ_MAX ||
      (record_count > 0 && input_record_clock() - record_last > RECORD_PAUSE_TICKS)) {
    int i = first ? 0 : seq_length(seq);
    // If the old sequence, an "or" and the new codes exceed SEQ_MAX slots together, the new codes
    // replace the old ones.
    if (i > 0 && i + 1 + record_count > SEQ_MAX) i = 0;
    if (i > 0) (*seq)[i++] = CODE_OR;
    for (int j = 0; j < record_count; j++) (*seq)[i++] = record_seq[j];
    while (i < SEQ_MAX) (*seq)[i++] = CODE_NONE;
    if (!seq_valid(seq)) seq_clear(seq);
    return 0;
  }

  InputCode code = code_first_pressed();
  if (code == CODE_NONE) return -1;
  // Pressing a key twice in a row negates it: B, A, A records "B not A". A third A makes "B not
  // not A", which seq_valid refuses, so seq ends up cleared.
  if (record_count > 0 && record_seq[record_count - 1] == code) {
    record_seq[record_count - 1] = CODE_NOT;
    record_seq[record_count++] = code;
  } else {
    record_seq[record_count++] = code;
  }
  record_last = input_record_clock();
  return -1;
}

int input_ui_key_pressed(int type) {
  if (type < 0 || type >= UI_KEY_TYPES) return 0;
  InputSeq* seq = port_type_default_seq(type);
  int active = seq && seq_is_active(seq);
  // Leaves the flag set, so a held key answers once until a call sees it released.
  if (active && ui_memory[type]) return 0;
  ui_memory[type] = static_cast<uint8_t>(active);
  return active;
}

int input_ui_key_pressed_repeat(int type, int speed) {
  if (type < 0 || type >= UI_KEY_TYPES) return 0;
  InputSeq* seq = port_type_default_seq(type);
  // The same flag that input_ui_key_pressed uses, so whichever of the two is polled first for a
  // type takes the press. The copy is needed because pressed_repeat wants an int by reference.
  int memory = ui_memory[type];
  bool r = pressed_repeat(memory, ui_repeat, seq && seq_is_active(seq), speed);
  ui_memory[type] = static_cast<uint8_t>(memory);
  return r;
}
