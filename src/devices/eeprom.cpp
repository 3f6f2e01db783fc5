// The serial EEPROM: a bit receiver that matches its buffer against the
// command patterns, a shift register for reads, and the lock.
#include "devices/eeprom.h"

#include <cstring>

#include "cpuintrf.h"
#include "fileio.h"
#include "log.h"
#include "state.h"
#include "ui/ui.h"

const EepromInterface eeprom_interface_93c46 = {
    6,            // address bits
    16,           // data bits
    "*110",       // read
    "*101",       // write
    "*111",       // erase
    "*10000xxxx", // lock
    "*10011xxxx", // unlock
    0,            // multi-read
};

EepromState eeprom_state;

namespace {

EepromState& e = eeprom_state;

// Bytes of the memory the interface uses; above 1024 when it does not fit.
long long used_bytes(const EepromInterface* intf) {
  // The impossible sizes report one byte too many, so eeprom_setup refuses them and the shift
  // below stays in range. The 93c46 gives 16 << 6 bits, 128 bytes.
  if (intf->address_bits < 0 || intf->address_bits > 30 || intf->data_bits < 0) return EEPROM_MEMORY_SIZE + 1;
  return (static_cast<long long>(intf->data_bits) << intf->address_bits) / 8;
}

int word_at(int a) {
  // The index masks hold every access inside the 1024 bytes, whatever address comes in. Words are
  // stored high byte first.
  if (e.intf->data_bits == 16) return e.memory[(2 * a) & 0x3ff] << 8 | e.memory[(2 * a + 1) & 0x3ff];
  return e.memory[a & 0x3ff];
}

void store_word(int a, int value) {
  if (e.intf->data_bits == 16) {
    e.memory[(2 * a) & 0x3ff] = static_cast<uint8_t>(value >> 8);
    e.memory[(2 * a + 1) & 0x3ff] = static_cast<uint8_t>(value);
  } else {
    e.memory[a & 0x3ff] = static_cast<uint8_t>(value);
  }
}

// The value of `count` buffer bits from `first`, the first one the top bit.
int bits_at(int first, int count) {
  // The bits 1, 0, 1 give 5.
  int value = 0;
  for (int i = 0; i < count; i++) value = (value << 1) | (e.serial_buffer[first + i] == '1');
  return value;
}

// Whether the first `length` bits of the buffer match the pattern (and the
// pattern ends there). Characters other than 0, 1, x, X and * match nothing.
bool command_match(const char* buffer, const char* pattern, int length) {
  // A null pattern matches nothing, so an interface may leave a command out.
  if (!pattern || length == 0) return false;
  while (length > 0) {
    const char b = *buffer, c = *pattern;
    if (b == 0 || c == 0) return b == c;
    switch (c) {
      case '0':
      case '1':
        if (b != c) return false;
        [[fallthrough]];
      case 'x':
      case 'X':
        buffer++;
        pattern++;
        length--;
        break;
      // The star drops buffer bits until one equals the character after it, then hands over to
      // that character without using the bit. With "*110", the buffer 00110 loses two zeros and
      // matches. There is no going back: for patterns starting "*1", the first 1 received fixes
      // where the command begins.
      case '*': {
        const char next = pattern[1];
        if (next != '0' && next != '1') return false;
        if (b == next) {
          pattern++;
        } else {
          buffer++;
          length--;
        }
        break;
      }
      default:
        return false;
    }
  }
  // The bits ran out; it is a match only if the pattern ran out with them.
  return *pattern == 0;
}

void write_bit(int bit) {
  // A count below 0 comes only from a state file: the bits start afresh.
  if (e.serial_count < 0) e.serial_count = 0;
  // One place is kept for the terminating zero, so at most 39 bits are held. Further bits are
  // dropped until a reset empties the buffer.
  if (e.serial_count >= EEPROM_SERIAL_BUFFER - 1) {
    log_printf("error: EEPROM serial buffer overflow\n");
    return;
  }
  e.serial_buffer[e.serial_count++] = bit ? '1' : '0';
  e.serial_buffer[e.serial_count] = 0;

  const EepromInterface& intf = *e.intf;
  const int ab = intf.address_bits, db = intf.data_bits;
  const int n = e.serial_count;
  // Patterns are tried after every bit, with the address bits left off the end. A 93c46 read is
  // therefore recognised on the ninth bit counted from the first 1: three of command and six of
  // address.
  if (n > ab && command_match(e.serial_buffer, intf.cmd_read, n - ab)) {
    e.address = bits_at(n - ab, ab);
    // The word sits in the low data bits, while eeprom_data_out_r looks one bit above them. Before
    // the first clock it thus reads 0, and each clock moves the next bit up, the top one first.
    e.data_bits_value = word_at(e.address);
    e.clock_count = 0;
    e.sending = 1;
    e.serial_count = 0;
    log_printf("EEPROM read %04x from address %02x\n", e.data_bits_value, e.address);
  } else if (n > ab && command_match(e.serial_buffer, intf.cmd_erase, n - ab)) {
    const int address = bits_at(n - ab, ab);
    log_printf("EEPROM erase address %02x\n", address);
    // A locked device refuses the store, but the command still counts as taken and the buffer is
    // emptied below. An erased word becomes 0, unlike the 0xff of a fresh device.
    if (e.locked)
      log_printf("Error: EEPROM is locked\n");
    else
      store_word(address, 0);
    // Emptying the buffer after each command lets the next one start without a reset.
    e.serial_count = 0;
  } else if (n > ab + db && command_match(e.serial_buffer, intf.cmd_write, n - ab - db)) {
    // A write holds back until its data has arrived too: 3 + 6 + 16 = 25 bits on the 93c46,
    // address before data.
    const int address = bits_at(n - ab - db, ab);
    const int data = bits_at(n - db, db);
    log_printf("EEPROM write %04x to address %02x\n", data, address);
    if (e.locked)
      log_printf("Error: EEPROM is locked\n");
    else
      store_word(address, data);
    e.serial_count = 0;
  } else if (command_match(e.serial_buffer, intf.cmd_lock, n)) {
    log_printf("EEPROM lock\n");
    e.locked = 1;
    e.serial_count = 0;
  } else if (command_match(e.serial_buffer, intf.cmd_unlock, n)) {
    log_printf("EEPROM unlock\n");
    e.locked = 0;
    e.serial_count = 0;
  }
}

}  // namespace

void eeprom_setup(const EepromInterface* intf) {
  // Cleared first, so a refused interface leaves the device inert rather than running on the
  // previous one.
  e.intf = nullptr;
  if (!intf) return;
  const long long size = used_bytes(intf);
  if (size > EEPROM_MEMORY_SIZE) {
    ui_show_message("EEPROM larger than eeprom allows");
    return;
  }
  e.intf = intf;
  // Only the bytes the interface uses are filled; the rest keep their contents.
  std::memset(e.memory, 0xff, static_cast<size_t>(size));
  e.serial_count = 0;
  e.serial_buffer[0] = 0;
  e.latch = 0;
  // Both lines start set: clocks are ignored until the reset line is cleared, and the clock must
  // go to 0 before a level change counts as an edge.
  e.reset_line = 1;
  e.clock_line = 1;
  e.address = 0;
  e.sending = 0;
  // Without an unlock command a locked device could never be written, so it starts open.
  e.locked = intf->cmd_unlock != nullptr;

  // Everything that changes while running is registered for saved states; the interface pointer is
  // not, so it comes from the set-up.
  state_save_add_u8("eeprom", 0, "data", e.memory, EEPROM_MEMORY_SIZE);
  state_save_add_u8("eeprom", 0, "serial buffer", reinterpret_cast<uint8_t*>(e.serial_buffer),
                    EEPROM_SERIAL_BUFFER);
  state_save_add_int("eeprom", 0, "clock line", &e.clock_line);
  state_save_add_int("eeprom", 0, "reset line", &e.reset_line);
  state_save_add_int("eeprom", 0, "locked", &e.locked);
  state_save_add_int("eeprom", 0, "serial count", &e.serial_count);
  state_save_add_int("eeprom", 0, "latch", &e.latch);
  state_save_add_int("eeprom", 0, "reset delay", &e.reset_delay);
  state_save_add_int("eeprom", 0, "clock count", &e.clock_count);
  state_save_add_int("eeprom", 0, "data bits", &e.data_bits_value);
  state_save_add_int("eeprom", 0, "address", &e.address);
}

void eeprom_data_in_w(int bit) {
  if (!e.intf) return;
  // The bit is only held here; write_bit takes it at the next clock edge.
  e.latch = bit;
}

void eeprom_clock_line_w(int state) {
  if (!e.intf) return;
  // A pulse is an edge whatever the line was before; otherwise only the change from 0 to non-zero
  // counts.
  const bool edge = state == PULSE_LINE || (e.clock_line == 0 && state != 0);
  if (edge && e.reset_line == 0) {
    if (e.sending) {
      const EepromInterface& intf = *e.intf;
      // Once the whole word has gone out, multi-read loads the next address before shifting, so
      // the stream has no gap. The address wraps: with six bits, 63 is followed by 0.
      if (e.clock_count == intf.data_bits && intf.enable_multi_read) {
        e.address = (e.address + 1) & ((1 << intf.address_bits) - 1);
        e.data_bits_value = word_at(e.address);
        e.clock_count = 0;
        log_printf("EEPROM read %04x from address %02x\n", e.data_bits_value, e.address);
      }
      // Ones are shifted in from below, so clocking past the end of the word reads 1. The unsigned
      // cast keeps the left shift defined when the top bit is set.
      e.data_bits_value = static_cast<int>((static_cast<unsigned>(e.data_bits_value) << 1) | 1);
      e.clock_count++;
    } else {
      write_bit(e.latch);
    }
  }
  e.clock_line = state;
}

void eeprom_set_reset_line(int state) {
  if (!e.intf) return;
  e.reset_line = state;
  // Setting the line drops a half-sent command and ends a read, but keeps the memory and the lock.
  // The next five data-out reads then return 0 unless a new read starts.
  if (state != 0) {
    if (e.serial_count) log_printf("EEPROM reset, buffer = %s\n", e.serial_buffer);
    e.serial_count = 0;
    e.sending = 0;
    e.reset_delay = 5;
  }
}

int eeprom_data_out_r() {
  if (!e.intf) return 1;
  if (e.sending) return static_cast<int>((static_cast<unsigned>(e.data_bits_value) >> e.intf->data_bits) & 1);
  if (e.reset_delay > 0) {
    // Reading has a side effect here: each poll uses up one step of the delay, after which the
    // line reads 1.
    e.reset_delay--;
    return 0;
  }
  return 1;
}

void eeprom_load_file(FakeFileHandle* file) {
  if (!e.intf || !file) return;
  osd_fread(file, e.memory, static_cast<int>(used_bytes(e.intf)));
}

void eeprom_save(FakeFileHandle* file) {
  if (!e.intf || !file) return;
  osd_fwrite(file, e.memory, static_cast<int>(used_bytes(e.intf)));
}

void eeprom_preset_data(const uint8_t* data, int length) {
  // No interface is needed, but eeprom_setup fills the used bytes with 0xff, so a preset has to
  // come after it.
  if (!data || length <= 0) return;
  std::memcpy(e.memory, data, static_cast<size_t>(length < EEPROM_MEMORY_SIZE ? length : EEPROM_MEMORY_SIZE));
}

uint8_t* eeprom_memory_pointer(int* length) {
  if (length) *length = EEPROM_MEMORY_SIZE;
  return e.memory;
}

void eeprom_nvram_handler(FakeFileHandle* file, int write) {
  if (write) {
    eeprom_save(file);
    return;
  }
  // Set up even when there is no file, so a first start finds 0xff bytes and a locked device.
  eeprom_setup(&eeprom_interface_93c46);
  if (file) eeprom_load_file(file);
}
