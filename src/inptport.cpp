// Input ports: expansion of the game's list, the once-per-frame update of
// the port values, analog controls, the port read handlers and input logs.
#include "inptport.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "byteorder.h"
#include "common.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "options.h"
#include "osdepend.h"

// Turns the host's controls into the 16-bit values that the emulated CPUs read from their ports. A
// game's compact list is expanded once into a working list; the vblank update walks that list,
// rebuilds each port from its defaults and pressed controls, and notes which entry drives an
// analog port. The frame update then takes the vblank bits out again, samples mice and sticks and
// moves the analog positions, so it relies on the vblank update having run first. A read returns
// the stored value, or for an analog port a position interpolated within the frame. Playback and
// recording hook into both the update and analog reads.
InputPortCalls inptport_calls = {cpu_frame_fraction_scale, cpu_request_reset_line};

void inptport_restore_calls() { inptport_calls = {cpu_frame_fraction_scale, cpu_request_reset_line}; }

namespace {

enum : int { MAX_PLAYERS = 4, MAX_STICKS = 3, MAX_DIRECTIONS = 4 };

uint16_t input_port_value[MAX_INPUT_PORTS];
// Bits that the vblank update flipped for IPT_VBLANK entries, kept so that the frame update can
// flip the same bits back.
uint16_t input_vblank[MAX_INPUT_PORTS];

// Analog ports: the entry that drives the port, its positions in units of
// 1/sensitivity of a port step, and the initialise flag.
InputPort* input_analog[MAX_INPUT_PORTS];
// A port value is position * sensitivity / 100, so at 50 % a position of 256 stands for the port
// value 128.
int input_analog_current[MAX_INPUT_PORTS];
int input_analog_previous[MAX_INPUT_PORTS];
bool input_analog_init[MAX_INPUT_PORTS];

// Per entry of the working list.
int impulse_count[MAX_INPUT_ENTRIES];
// Also held true while an impulse runs, so a new impulse needs an update in which the control is
// up and the count has run out.
bool was_pressed[MAX_INPUT_ENTRIES];
// During playback: whether a reset entry's recorded bit was pressed at the
// last update (the live controls keep their own flags above).
bool recorded_pressed[MAX_INPUT_ENTRIES];

// The update number at which a direction went down, 0 while it is up.
unsigned joystick_time[MAX_PLAYERS][MAX_STICKS][MAX_DIRECTIONS];
// Starts at 1 because a time of 0 in joystick_time means that the direction is up.
unsigned update_number = 1;

int mouse_delta_x[MAX_PLAYERS], mouse_delta_y[MAX_PLAYERS];
int analog_joy_x[MAX_PLAYERS], analog_joy_y[MAX_PLAYERS];
int analog_joy_previous_x[MAX_PLAYERS], analog_joy_previous_y[MAX_PLAYERS];

// The playback file that ran out of data; it is read no more.
const FakeFileHandle* playback_exhausted = nullptr;

// Shared answer for entries that have no usable controls; every code is CODE_NONE, so callers can
// test the first one.
const InputSeq empty_seq = [] {
  InputSeq s;
  for (InputCode& c : s.code) c = CODE_NONE;
  return s;
}();

bool cheats_on() { return options.cheat != 0; }

// The exhausted file is remembered by its handle, so options.playback can stay set while reads
// from it stop.
FakeFileHandle* playback_file() {
  FakeFileHandle* f = options.playback;
  return f && f != playback_exhausted ? f : nullptr;
}

void playback_ended(FakeFileHandle* f) {
  log_printf("End of playback file reached: playback stopped\n");
  playback_exhausted = f;
}

// Reads count 16-bit values of the playback file, most significant byte
// first. False (and playback stops) when the file does not hold them all;
// nothing is stored then.
bool playback_read(uint16_t* values, int count) {
  FakeFileHandle* f = playback_file();
  if (!f) return false;
  uint8_t bytes[MAX_INPUT_PORTS * 2];
  int want = count * 2;
  // A short read ends playback for good, even if some bytes arrived. The buffer holds one full set
  // of ports, so count must not exceed MAX_INPUT_PORTS.
  if (osd_fread(f, bytes, want) != want) {
    playback_ended(f);
    return false;
  }
  for (int i = 0; i < count; i++) values[i] = get_be16(bytes + 2 * i);
  return true;
}

// Uses the same byte order and block sizes as playback_read, which is what lets a recorded log be
// played back.
void record_write(const uint16_t* values, int count) {
  FakeFileHandle* f = options.record;
  if (!f) return;
  uint8_t bytes[MAX_INPUT_PORTS * 2];
  for (int i = 0; i < count; i++) put_be16(bytes + 2 * i, values[i]);
  osd_fwrite(f, bytes, count * 2);
}

// Takes the extension and not the entry itself: in an entry's own type word the same bits 8-15 are
// the impulse length.
int sensitivity_of(const InputPort* extension) {
  int s = ip_sensitivity(extension->type);
  return s ? s : 100;  // a zero would divide by zero; count it as 100 %
}

// round(a / b) with halves away from zero.
int round_div(double a, double b) { return static_cast<int>(std::lround(a / b)); }

bool is_joystick_type(uint32_t t) { return t >= IPT_JOYSTICK_UP && t <= IPT_JOYSTICKLEFT_RIGHT; }

// The entry an extension belongs to (an entry is its own owner).
const InputPort* port_owner(const InputPort* in) {
  // Stepping back one entry relies on ports_expand, which keeps an extension only directly behind
  // its analog entry and drops the others.
  return ip_base_type(in->type) == IPT_EXTENSION ? in - 1 : in;
}

// The default-table row of an entry: the row of its owner's type and player;
// an extension takes the row after it (the other direction of an analog
// control). The end row when the type has none.
// The rows are looked up by type and player in an index built on first use
// (the rows' types never change; a load or reset replaces only their
// sequences).
int default_row_index(uint32_t type) {
  // A key is the 8 type bits plus 2 player bits, 1024 in all. Type 3 for player 2 has the key 3 |
  // 1 << 8 = 259.
  constexpr int kKeys = (IPT_TYPE_MASK + 1) << 2;
  static const auto index = [] {
    std::array<int16_t, kKeys> rows{};
    int end = 0;
    while (inputport_defaults[end].type != IPT_END) end++;
    rows.fill(int16_t(end));
    // Runs backwards so that the first of several rows with the same type and player is the one
    // that remains. Keys without a row keep the end row's index.
    for (int i = end - 1; i >= 0; i--) {
      const uint32_t t = inputport_defaults[i].type;
      if ((t & ~uint32_t(IPT_TYPE_MASK | IPF_PLAYERMASK)) == 0) rows[(t & IPT_TYPE_MASK) | ip_player(t) << 8] = int16_t(i);
    }
    return rows;
  }();
  return index[(type & IPT_TYPE_MASK) | uint32_t(ip_player(type)) << 8];
}

const InputPortDefault& default_row(const InputPort* in) {
  const InputPort* owner = port_owner(in);
  uint32_t type = owner->type & (IPT_TYPE_MASK | IPF_PLAYERMASK);
  int i = default_row_index(type);
  // The end row is not stepped over, because nothing lies behind it in the table.
  if (owner != in && inputport_defaults[i].type != IPT_END) i++;
  return inputport_defaults[i];
}

}  // namespace

// The settings load calls this before its first update, so that counters, press times and
// positions of an earlier game cannot leak into the new one.
void input_ports_reset_state() {
  memset(input_port_value, 0, sizeof input_port_value);
  memset(input_vblank, 0, sizeof input_vblank);
  memset(input_analog, 0, sizeof input_analog);
  memset(input_analog_current, 0, sizeof input_analog_current);
  memset(input_analog_previous, 0, sizeof input_analog_previous);
  memset(input_analog_init, 0, sizeof input_analog_init);
  memset(impulse_count, 0, sizeof impulse_count);
  memset(was_pressed, 0, sizeof was_pressed);
  memset(recorded_pressed, 0, sizeof recorded_pressed);
  memset(joystick_time, 0, sizeof joystick_time);
  update_number = 1;
  memset(mouse_delta_x, 0, sizeof mouse_delta_x);
  memset(mouse_delta_y, 0, sizeof mouse_delta_y);
  memset(analog_joy_x, 0, sizeof analog_joy_x);
  memset(analog_joy_y, 0, sizeof analog_joy_y);
  memset(analog_joy_previous_x, 0, sizeof analog_joy_previous_x);
  memset(analog_joy_previous_y, 0, sizeof analog_joy_previous_y);
  playback_exhausted = nullptr;
}

// Each flag is cleared by the vblank update when it meets an analog entry on that port; on other
// ports it simply stays set.
void input_ports_set_analog_init() {
  for (bool& f : input_analog_init) f = true;
}

// ---------------------------------------------------------------------------
// Expanded lists

InputPort* ports_expand(const InputPortTiny* src) {
  if (!src) return nullptr;
  // Count the entries and ports first, so that a list beyond the limits is
  // refused before anything is written.
  int total = 0, ports = 0;
  for (const InputPortTiny* s = src; s->type != IPT_END;) {
    uint32_t type = ip_base_type(s->type);
    if (type == IPT_EXTENSION) {  // a code extension without an entry before it
      s++;
      continue;
    }
    if (type == IPT_PORT) ports++;
    // An analog entry takes two places in the expanded list, itself and the extension with its
    // range. Code extensions take none, as they are folded into the sequences.
    int own = ip_is_analog(s->type) ? 2 : 1;
    if (own == 2 && ip_base_type(s[1].type) != IPT_EXTENSION) {
      log_printf("Input port list refused: analog entry without its extension\n");
      return nullptr;
    }
    total += own;
    s += own;
    while (ip_base_type(s->type) == IPT_EXTENSION) s++;
    // Stops counting once the list is certain to be refused. The end entry still has to fit: 1023
    // entries pass, 1024 make 1025 with it and fail.
    if (total >= MAX_INPUT_ENTRIES || ports > MAX_INPUT_PORTS) break;
  }
  total++;  // the end entry
  if (total > MAX_INPUT_ENTRIES || ports > MAX_INPUT_PORTS) {
    log_printf("Input port list refused: more than %d entries or %d ports\n", MAX_INPUT_ENTRIES - 1,
               MAX_INPUT_PORTS);
    return nullptr;
  }

  // The caller owns the list and gives it back through ports_free.
  auto* list = static_cast<InputPort*>(calloc(static_cast<size_t>(total), sizeof(InputPort)));
  if (!list) return nullptr;
  InputPort* dst = list;
  const InputPortTiny* s = src;
  while (s->type != IPT_END) {
    uint32_t type = ip_base_type(s->type);
    if (type == IPT_EXTENSION) {
      s++;
      continue;
    }
    const InputPortTiny* own_end = s + (ip_is_analog(s->type) ? 2 : 1);
    // Ports and DIP switches get no controls unless a code extension gives them some. Others get
    // CODE_DEFAULT, which port_effective_seq looks up in the default table at each call.
    InputCode seq_default =
        (type == IPT_PORT || type == IPT_DIPSWITCH_NAME || type == IPT_DIPSWITCH_SETTING) ? CODE_NONE : CODE_DEFAULT;
    // Walks the code extensions in step with the entry's own parts. For PORT_ANALOGX the first
    // pair of codes lands on the entry (decrement) and the second on its extension (increment).
    const InputPortTiny* ext = own_end;
    for (; s != own_end; s++, dst++) {
      dst->mask = s->mask;
      dst->default_value = s->default_value;
      dst->type = s->type;
      dst->name = s->name;
      if (ip_base_type(ext->type) == IPT_EXTENSION) {
        // A code extension reuses the fields: the key code is in mask, the joystick code in
        // default_value.
        InputCode key = ext->mask, joy = ext->default_value;
        if (key < CODE_STANDARD_COUNT && joy < CODE_STANDARD_COUNT) {
          seq_set_three(&dst->seq, key, CODE_OR, joy);
        } else if (key == CODE_NONE) {
          seq_set_one(&dst->seq, joy);
        } else {
          // Reached when the key is a special code such as CODE_DEFAULT or CODE_PREVIOUS, or when
          // only the joystick code is special; the joystick code is dropped.
          seq_set_one(&dst->seq, key);
        }
        ext++;
      } else {
        seq_set_one(&dst->seq, seq_default);
      }
    }
    // Continues behind the codes that were used. Surplus code extensions are then skipped by the
    // check at the top of the loop.
    s = ext;
  }
  dst->mask = 0;
  dst->default_value = 0;
  dst->type = IPT_END;
  dst->name = nullptr;
  seq_set_one(&dst->seq, CODE_NONE);
  return list;
}

void ports_free(InputPort* list) { free(list); }

int ports_count(const InputPort* list) {
  int n = 0;
  if (list)
    while (list[n].type != IPT_END) n++;
  return n;
}

const InputSeq* port_effective_seq(const InputPort* in) {
  // CODE_PREVIOUS repeats the sequence of the entry before, possibly over several steps. The flags
  // tested afterwards are those of the entry where the walk stops.
  while (in->seq[0] == CODE_PREVIOUS) {
    // A configuration file can put the marker on a list's first entry:
    // there is nothing before it to repeat.
    if (Machine && (in == Machine->input_ports || in == Machine->input_ports_default)) return &empty_seq;
    in--;
  }
  const InputPort* owner = port_owner(in);
  // The flags are taken from the owner, since an analog extension's type word carries sensitivity
  // and delta instead.
  if ((owner->type & IPF_UNUSED) || (!cheats_on() && (owner->type & IPF_CHEAT))) return &empty_seq;
  if (in->seq[0] != CODE_DEFAULT) return &in->seq;
  return &default_row(in).seq;
}

const char* port_display_name(const InputPort* in) {
  // Compares the address, not the text: IP_NAME_DEFAULT is a marker that sends the lookup to the
  // default table.
  if (in->name != IP_NAME_DEFAULT) return in->name;
  return default_row(in).name;
}

// ---------------------------------------------------------------------------
// Analog controls

void update_analog_port(int port) {
  if (port < 0 || port >= MAX_INPUT_PORTS) return;
  InputPort* in = input_analog[port];
  if (!in) return;
  // With cheats off the position just stays where it is.
  if (!cheats_on() && (in->type & IPF_CHEAT)) return;
  const InputPort* ext = in + 1;

  int min = ext->mask, max = ext->default_value;
  int sensitivity = sensitivity_of(ext);
  int keydelta = ip_delta(ext->type);
  // A minimum above the maximum is a negative number stored unsigned. In an 8-bit port, 200 to 100
  // becomes -56 to 100.
  if (max < min) min -= in->mask <= 0xff ? 256 : 65536;

  uint32_t type = ip_base_type(in->type);
  int player = ip_player(in->type);
  // Dials and trackballs have no bounds, so their position runs on and the port mask cuts the
  // value when it is read. Paddles and AD sticks can also be placed by an analog joystick.
  bool check_bounds = true, axis_x = false, follows_joystick = false;
  switch (type) {
    case IPT_PADDLE: axis_x = follows_joystick = true; break;
    case IPT_PADDLE_V: follows_joystick = true; break;
    case IPT_DIAL: axis_x = true; check_bounds = false; break;
    case IPT_DIAL_V: check_bounds = false; break;
    case IPT_TRACKBALL_X: axis_x = true; check_bounds = false; break;
    case IPT_TRACKBALL_Y: check_bounds = false; break;
    case IPT_AD_STICK_X: axis_x = follows_joystick = true; break;
    case IPT_AD_STICK_Y: follows_joystick = true; break;
    case IPT_PEDAL: break;
    default:
      log_printf("Oops, polling non analog device in update_analog_port()????\n");
      check_bounds = false;
      break;
  }

  int def = in->default_value;
  int current = input_analog_current[port];
  // Kept before the move, because reads later in the frame interpolate from this position to the
  // new one.
  input_analog_previous[port] = current;
  // These controls start from the default again at each update, so the port shows only the
  // movement of the current frame.
  if ((in->type & IPF_CENTER) && !follows_joystick) current = def * 100 / sensitivity;

  int delta = axis_x ? mouse_delta_x[player] : mouse_delta_y[player];
  const InputSeq* dec = port_effective_seq(in);
  const InputSeq* inc = port_effective_seq(ext);
  if (seq_is_active(dec)) delta -= keydelta;
  if (type == IPT_PEDAL) {
    // The pedal's second sequence is its auto release, not an increment:
    // with nothing moving it lets the pedal go.
    if (delta == 0 && (*inc)[0] == KEYCODE_Y) delta = keydelta;
    // For a pedal the signs are turned round. With a key delta of 10, a held key gives -10 and so
    // moves it up by 10, while the auto release gives +10 and so lets it down by 10.
    delta = -delta;
  } else if (seq_is_active(inc)) {
    delta += keydelta;
  }
  if (in->type & IPF_REVERSE) delta = -delta;

  if (follows_joystick) {
    int centre = def * 100 / sensitivity;
    // With no mouse or key movement the control drifts back towards its default. At 50 %
    // sensitivity it moves 2 units per update, which is one port step.
    if (delta == 0 && (in->type & IPF_CENTER)) {
      if (current > centre) delta = -100 / sensitivity;
      if (current < centre) delta = 100 / sensitivity;
    }
    int j = axis_x ? analog_joy_x[player] : analog_joy_y[player];
    int previous_j = axis_x ? analog_joy_previous_x[player] : analog_joy_previous_y[player];
    // Handles a stick that is off centre, and also the one update in which it returns to 0, which
    // puts the position back on the default. A stick that stays at 0 leaves keys and mouse in
    // charge.
    if (j != 0 || j != previous_j) {
      if (in->type & IPF_REVERSE) j = -j;
      int limit = j >= 1 ? max : min;
      double divisor = in->mask > 0xff ? 32768.0 : 128.0;
      // Sensitivity bends the curve. With an 8-bit mask, default 128, maximum 255 and j = 64, 100
      // % gives 128 + 127 * 0.5 = 191.5; 50 % squares the fraction and gives 159.75, stored as
      // position 319.
      double position = def + (limit - def) * std::pow(std::fabs(j) / divisor, 100.0 / sensitivity);
      current = static_cast<int>(position * 100.0 / sensitivity);
      // The stick sets an absolute position, so key and mouse movement of this update is
      // discarded.
      delta = 0;
    }
  }

  current += delta;
  if (check_bounds) {
    // The limits are in port steps, so the position is converted for the test and the limit
    // converted back. At 50 % with a maximum of 255, position 520 means 260 and is cut to 510.
    int value = round_div(static_cast<double>(current) * sensitivity, 100.0);
    if (value < min) current = round_div(static_cast<double>(min) * 100.0, sensitivity);
    if (value > max) current = round_div(static_cast<double>(max) * 100.0, sensitivity);
  }
  input_analog_current[port] = current;
}

void input_port_read_update(int port) {
  if (port < 0 || port >= MAX_INPUT_PORTS) return;
  InputPort* in = input_analog[port];
  if (!in) return;
  int sensitivity = sensitivity_of(in + 1);
  int previous = input_analog_previous[port];
  int step = input_analog_current[port] - previous;
  // The scaling call is given the size of the step and the sign is put back afterwards. From 100
  // to 120, a scaled step of 10 gives position 110, which is 55 at 50 % sensitivity.
  int scaled = step >= 0 ? inptport_calls.frame_fraction_scale(step) : -inptport_calls.frame_fraction_scale(-step);
  int bits = round_div(static_cast<double>(previous + scaled) * sensitivity, 100.0);
  // Only the analog bits are replaced, so digital bits in the same port survive. A negative value
  // wraps through the mask: -56 under 0xff reads as 200.
  input_port_value[port] = static_cast<uint16_t>((input_port_value[port] & ~in->mask) | (bits & in->mask));

  uint16_t v;
  // Each read of an analog port takes one value from the playback file and adds one to the record
  // file, so the game must read these ports in the same order and number as when the log was made.
  if (playback_file() && playback_read(&v, 1)) input_port_value[port] = v;
  record_write(&input_port_value[port], 1);
}

uint16_t input_port_read(int port) {
  if (port < 0 || port >= MAX_INPUT_PORTS) return 0;
  if (input_analog[port]) input_port_read_update(port);
  return input_port_value[port];
}

// ---------------------------------------------------------------------------
// The per-frame update

void input_ports_vblank_update() {
  memset(input_port_value, 0, sizeof input_port_value);
  memset(input_vblank, 0, sizeof input_vblank);
  // Cleared here and filled again below, so no pointer into an earlier list remains when the
  // update returns early.
  memset(input_analog, 0, sizeof input_analog);

  InputPort* list = Machine ? Machine->input_ports : nullptr;
  if (!list) return;
  if (list->type != IPT_PORT) {
    log_printf("Error in InputPort definition: expecting PORT_START\n");
    return;
  }

  // When each joystick direction went down. What each direction's sequence
  // reads is kept for the ports below, which see the same frame's state.
  static bool direction_down[MAX_INPUT_ENTRIES];
  // Counts every list entry, just as `entry` does further down, because both index direction_down.
  int direction_entry = 0;
  for (InputPort* in = list; in->type != IPT_END; in++, direction_entry++) {
    uint32_t type = ip_base_type(in->type);
    if (!is_joystick_type(type)) continue;
    const InputSeq* seq = port_effective_seq(in);
    const bool down = (*seq)[0] != CODE_NONE && seq_is_active(seq);
    if (direction_entry < MAX_INPUT_ENTRIES) direction_down[direction_entry] = down;
    // An entry without controls must not clear the press time that another entry for the same
    // direction has set.
    if ((*seq)[0] == CODE_NONE) continue;
    // The last index is 0 up, 1 down, 2 left, 3 right, so d ^ 1 is the opposite direction.
    // IPT_JOYSTICKRIGHT_UP is 7: stick (7 - 3) / 4 = 1, direction (7 + 1) & 3 = 0.
    unsigned& t = joystick_time[ip_player(in->type)][(type - IPT_JOYSTICK_UP) / 4][(type + 1) & 3];
    if (down) {
      // A held direction keeps the time of its first update. Directions pressed in the same update
      // share one number.
      if (t == 0) t = update_number;
    } else {
      t = 0;
    }
  }
  update_number++;

  InputPort* in = list;
  int entry = 0;
  for (int port = 0; in->type != IPT_END && port < MAX_INPUT_PORTS; port++) {
    InputPort* start = in;
    int start_entry = entry;
    // Default values.
    uint16_t value = 0;
    // The defaults of the whole port are gathered before any control is applied, since the
    // controls flip bits of the finished value. An extension is left out because its fields hold
    // the analog range.
    do {
      uint32_t type = ip_base_type(in->type);
      if (type != IPT_DIPSWITCH_SETTING && type != IPT_EXTENSION)
        value = static_cast<uint16_t>((value & ~in->mask) | (in->default_value & in->mask));
      in++;
    } while (in->type != IPT_END && ip_base_type(in->type) != IPT_PORT);
    InputPort* end = in;

    for (in = start, entry = start_entry; in != end; in++, entry++) {
      uint32_t type = ip_base_type(in->type);
      if (ip_is_analog(in->type)) {
        input_analog[port] = in;
        // Previous and current are set alike so that the first read has no step to interpolate. A
        // default of 128 at 50 % becomes position 256.
        if (input_analog_init[port]) {
          input_analog_init[port] = false;
          input_analog_current[port] = input_analog_previous[port] =
              in->default_value * 100 / sensitivity_of(in + 1);
        }
        continue;
      }
      if (type == IPT_DIPSWITCH_SETTING || type == IPT_EXTENSION) continue;
      if (type == IPT_VBLANK) {
        // Flips the bit for the vblank period and notes it, so that the frame update can undo
        // exactly this flip.
        input_vblank[port] ^= in->mask;
        value ^= in->mask;
        if (Machine->machine && Machine->machine->vblank_duration == 0)
          log_printf(
              "Warning: you are using IPT_VBLANK with vblank_duration = 0. You need to increase vblank_duration "
              "for IPT_VBLANK to work.\n");
        continue;
      }
      if (entry >= MAX_INPUT_ENTRIES) continue;

      if (is_joystick_type(type) ? direction_down[entry] : seq_is_active(port_effective_seq(in)) != 0) {
        // While a coin slot is locked out, the entry's pressed flag and any running impulse stay
        // as they were.
        if (type >= IPT_COIN1 && type <= IPT_COIN4 && coin_lockedout[type - IPT_COIN1]) continue;
        // During playback the live controls must not reset the CPU; the recorded bits do that at
        // the end of the update.
        if ((in->type & IPF_RESETCPU) && !was_pressed[entry] && !playback_file())
          inptport_calls.request_reset_line(0, PULSE_LINE);
        if (in->type & IPF_IMPULSE) {
          if (ip_impulse(in->type) == 0) log_printf("error in input port definition: IPF_IMPULSE with length = 0\n");
          // Only loads the counter at a new press; the bit itself is flipped in the countdown
          // below, whether or not the control is still held.
          if (!was_pressed[entry]) impulse_count[entry] = ip_impulse(in->type);
        } else if (in->type & IPF_TOGGLE) {
          if (!was_pressed[entry]) {
            // Changing the entry's default makes the new state last over later updates, and it is
            // written out with the settings. The value is flipped too because the defaults of this
            // update were already gathered.
            in->default_value ^= in->mask;
            value ^= in->mask;
          }
        } else if (is_joystick_type(type)) {
          unsigned(&dirs)[MAX_DIRECTIONS] = joystick_time[ip_player(in->type)][(type - IPT_JOYSTICK_UP) / 4];
          int d = static_cast<int>((type + 1) & 3);
          // With opposite directions held, each sees the other and neither is reported.
          bool ignore = dirs[d ^ 1] != 0;
          if (!ignore && (in->type & IPF_4WAY)) {
            bool other_down = false, most_recent = true;
            for (int e = 0; e < MAX_DIRECTIONS; e++) {
              if (e == d || dirs[e] == 0) continue;
              other_down = true;
              if (dirs[e] > dirs[d] || (dirs[e] == dirs[d] && e < d)) most_recent = false;
            }
            // On a 4-way stick with up held since update 10 and left since 15, left finds no later
            // direction and is ignored while up is reported. At equal times the direction with the
            // higher index is reported.
            ignore = other_down && most_recent;
          }
          if (!ignore) value ^= in->mask;
        } else {
          value ^= in->mask;
        }
        was_pressed[entry] = true;
      } else {
        was_pressed[entry] = false;
      }

      // A length of 2 flips the bit in exactly two updates, counting the one with the press.
      if ((in->type & IPF_IMPULSE) && impulse_count[entry] > 0) {
        impulse_count[entry]--;
        was_pressed[entry] = true;
        value ^= in->mask;
      }
    }
    input_port_value[port] = value;
    in = end;
  }

  if (playback_file()) {
    uint16_t values[MAX_INPUT_PORTS];
    // If the file runs out here, the live values computed above stay in place.
    if (playback_read(values, MAX_INPUT_PORTS)) {
      memcpy(input_port_value, values, sizeof values);
      // A reset-flagged entry whose recorded bit left its default resets
      // the first CPU, once per press.
      in = list;
      entry = 0;
      for (int port = 0; in->type != IPT_END && port < MAX_INPUT_PORTS; port++) {
        do {
          if ((in->type & IPF_RESETCPU) && entry < MAX_INPUT_ENTRIES) {
            bool pressed = ((input_port_value[port] ^ in->default_value) & in->mask) != 0;
            if (pressed && !recorded_pressed[entry]) inptport_calls.request_reset_line(0, PULSE_LINE);
            recorded_pressed[entry] = pressed;
          }
          in++;
          entry++;
        } while (in->type != IPT_END && ip_base_type(in->type) != IPT_PORT);
      }
    }
  }
  // Written after playback has replaced the values, so a log made during playback holds what the
  // game receives.
  record_write(input_port_value, MAX_INPUT_PORTS);
}

void input_ports_frame_update() {
  for (int i = 0; i < MAX_INPUT_PORTS; i++) {
    // Flipping the same bits again ends the vblank state; clearing the record keeps a repeated
    // call from bringing it back.
    input_port_value[i] ^= input_vblank[i];
    input_vblank[i] = 0;
  }
  for (int p = 0; p < MAX_PLAYERS; p++) {
    // The old stick position is saved before sampling, as update_analog_port needs both to notice
    // a return to the centre.
    analog_joy_previous_x[p] = analog_joy_x[p];
    analog_joy_previous_y[p] = analog_joy_y[p];
    osd_analog_joy_read(p, &analog_joy_x[p], &analog_joy_y[p]);
    osd_trackball_read(p, &mouse_delta_x[p], &mouse_delta_y[p]);
  }
  // Comes after the sampling loop because it uses the new deltas and positions, and after the
  // vblank update because that one fills input_analog.
  for (int i = 0; i < MAX_INPUT_PORTS; i++)
    if (input_analog[i]) update_analog_port(i);
}

// ---------------------------------------------------------------------------
// Port read handlers

#define ZOLT_INPUT_HANDLERS(n)                                                               \
  uint8_t input_value_##n##_r(uint32_t) { return static_cast<uint8_t>(input_port_read(n)); } \
  uint16_t input_value_##n##_word_r(uint32_t, uint32_t) { return input_port_read(n); }
// One pair of handlers for each of the MAX_INPUT_PORTS ports. Both widths go through
// input_port_read, so an 8-bit read of an analog port also interpolates and uses up a log value.
ZOLT_INPUT_HANDLERS(0) ZOLT_INPUT_HANDLERS(1) ZOLT_INPUT_HANDLERS(2) ZOLT_INPUT_HANDLERS(3)
ZOLT_INPUT_HANDLERS(4) ZOLT_INPUT_HANDLERS(5) ZOLT_INPUT_HANDLERS(6) ZOLT_INPUT_HANDLERS(7)
ZOLT_INPUT_HANDLERS(8) ZOLT_INPUT_HANDLERS(9) ZOLT_INPUT_HANDLERS(10) ZOLT_INPUT_HANDLERS(11)
ZOLT_INPUT_HANDLERS(12) ZOLT_INPUT_HANDLERS(13) ZOLT_INPUT_HANDLERS(14) ZOLT_INPUT_HANDLERS(15)
ZOLT_INPUT_HANDLERS(16) ZOLT_INPUT_HANDLERS(17) ZOLT_INPUT_HANDLERS(18) ZOLT_INPUT_HANDLERS(19)
#undef ZOLT_INPUT_HANDLERS
