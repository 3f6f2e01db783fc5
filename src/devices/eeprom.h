// A serial EEPROM of up to 1024 bytes, driven bit by bit through its data-in,
// clock and reset lines and read back through one data-out bit. Commands
// arrive as strings of bits and are recognised by matching the tail of the
// bit buffer against the interface's command patterns. The contents live in
// the game's NVRAM file.
#pragma once

#include <cstdint>

struct FakeFileHandle;

// A command pattern is made of '0' and '1' (that bit), 'x' or 'X' (any bit)
// and '*' followed by '0' or '1' (any number of other bits before that one).
struct EepromInterface {
  int address_bits;
  int data_bits;  // 16 for words, anything else for bytes
  const char* cmd_read;
  const char* cmd_write;
  const char* cmd_erase;
  const char* cmd_lock;
  const char* cmd_unlock;
  int enable_multi_read;  // further clocks after a word shift out the next one
};

// 64 words of 16 bits.
extern const EepromInterface eeprom_interface_93c46;

enum : int { EEPROM_MEMORY_SIZE = 1024, EEPROM_SERIAL_BUFFER = 40 };

struct EepromState {
  const EepromInterface* intf;  // null until a set-up succeeds: the lines are ignored
  uint8_t memory[EEPROM_MEMORY_SIZE];  // word a: high byte at 2a, low byte at 2a + 1
  char serial_buffer[EEPROM_SERIAL_BUFFER];
  int serial_count;  // bits held, at most 39
  int latch;
  int clock_line;
  int reset_line;
  int sending;
  int data_bits_value;  // the read's shift register
  int clock_count;
  int address;
  int locked;
  int reset_delay;
};

// The device, for tests.
extern EepromState eeprom_state;

// Attaches an interface: the used bytes become 0xff and the device starts
// locked when the interface has an unlock command. An interface of more than
// 1024 bytes is refused with a message and leaves the device inert.
void eeprom_setup(const EepromInterface* intf);

// The lines: 0 clear, non-zero set, 3 a pulse of the clock.
void eeprom_data_in_w(int bit);
void eeprom_clock_line_w(int state);
void eeprom_set_reset_line(int state);
int eeprom_data_out_r();

// The used bytes of the memory, unchanged, through the file layer.
void eeprom_load_file(FakeFileHandle* file);
void eeprom_save(FakeFileHandle* file);
// Initial contents; at most 1024 bytes are taken.
void eeprom_preset_data(const uint8_t* data, int length);
// The memory and, when `length` is given, its size (1024).
uint8_t* eeprom_memory_pointer(int* length);
// The NVRAM handler of a machine with the built-in interface: saves, or sets
// the device up and loads the file when there is one.
void eeprom_nvram_handler(FakeFileHandle* file, int write);
