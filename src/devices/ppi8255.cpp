// The 8255 PPI in mode 0.
#include "devices/ppi8255.h"

#include "cpuintrf.h"
#include "log.h"

// Models the ports as latches with a mask of input bits, and passes reads and writes on to the
// driver's handlers. ppi8255_init installs the handlers and puts each configured chip in the
// all-input state. From then on ppi8255_w changes latches or the mode, and ppi8255_r combines
// latches with handler input. Both refuse chip numbers outside the configured count, so init has
// to come first.
Ppi8255State ppi8255_chips[MAX_8255];

namespace {

// Zero until init runs, so accesses before that are logged and refused.
int chip_count = 0;

unsigned pc() { return static_cast<unsigned>(activecpu_get_reg(REG_PC)); }

// Output bits carry the latch, input bits read as 1.
uint8_t port_value(const Ppi8255State& chip, int port) {
  // Latch 0x5a with the upper half as input (mask 0xf0) gives 0xfa.
  return static_cast<uint8_t>((chip.latch[port] & ~chip.input_mask[port]) | chip.input_mask[port]);
}

bool checked(int chip, int offset) {
  if (chip < 0 || chip >= chip_count) {
    log_printf("Attempting to access an unmapped 8255 chip.  PC: %04X\n", pc());
    return false;
  }
  if (offset < 0 || offset > 3) {
    log_printf("Attempting to access an invalid 8255 register.  PC: %04X\n", pc());
    return false;
  }
  return true;
}

void write_port(int chip_number, int port) {
  Ppi8255State& chip = ppi8255_chips[chip_number];
  write8_handler handler = port == 0 ? chip.write_port_a : port == 1 ? chip.write_port_b : chip.write_port_c;
  // The handler gets the pin view rather than the raw latch, so a write to an all-input port
  // reports 0xff.
  const uint8_t value = port_value(chip, port);
  if (handler) {
    handler(0, value);
    return;
  }
  switch (port) {
    case 0:
      log_printf("8255 chip %d: Port A is being written to but has no handler.  PC: %08X - %02X\n", chip_number, pc(), value);
      break;
    case 1:
      log_printf("8255 chip %d: Port B is being written to but has no handler.  PC: %08X - %02X\n", chip_number, pc(), value);
      break;
    default:
      log_printf("8255 chip %d: Port C is being written to but has no handler.  PC: %08X - %02X\n", chip_number, pc(), value);
      break;
  }
}

}  // namespace

int ppi8255_chip_count() { return chip_count; }

void ppi8255_init(const Ppi8255Interface* intf) {
  // Stored unclamped at first so that the log line can show the requested number.
  chip_count = intf->num;
  // The records are fixed: a larger count would reach past them.
  if (chip_count > MAX_8255 || chip_count < 0) {
    log_printf("8255: %d chips asked for, %d emulated\n", chip_count, chip_count < 0 ? 0 : MAX_8255);
    chip_count = chip_count < 0 ? 0 : MAX_8255;
  }
  for (int i = 0; i < chip_count; i++) {
    Ppi8255State& chip = ppi8255_chips[i];
    // Handlers are copied, so the interface is not needed after init, and a second init replaces
    // any set through the ppi8255_set_port functions.
    chip.read_port_a = intf->read_port_a[i];
    chip.read_port_b = intf->read_port_b[i];
    chip.read_port_c = intf->read_port_c[i];
    chip.write_port_a = intf->write_port_a[i];
    chip.write_port_b = intf->write_port_b[i];
    chip.write_port_c = intf->write_port_c[i];
    // 0x1b sets the four direction bits and leaves both mode fields 0: all ports become inputs. No
    // handler is called.
    ppi8255_set_mode(i, 0x1b, 0);
  }
}

// Bits 5-6 and 2 choose the group modes; bits 4, 3, 1 and 0 make port A, upper C, port B and lower
// C inputs.
void ppi8255_set_mode(int chip_number, int control, int call_handlers) {
  Ppi8255State& chip = ppi8255_chips[chip_number];
  chip.group_a_mode = (control >> 5) & 3;
  chip.group_b_mode = (control >> 2) & 1;
  if (chip.group_a_mode || chip.group_b_mode) {
    log_printf("8255 chip %d: Setting an unsupported mode %02X.  PC: %04X\n", chip_number, control & 0x64, pc());
    // Only the mode fields have changed at this point; directions and latches stay as they were.
    return;
  }
  chip.input_mask[0] = (control & 0x10) ? 0xff : 0x00;
  chip.input_mask[1] = (control & 0x02) ? 0xff : 0x00;
  // Port C is split in two: control 0x08 makes the upper four bits inputs (0xf0) and leaves the
  // lower four as outputs.
  chip.input_mask[2] = ((control & 0x08) ? 0xf0 : 0x00) | ((control & 0x01) ? 0x0f : 0x00);
  // A mode change clears the latches, so the handlers below see 0x00 on output bits and 0xff on a
  // port that is all input.
  chip.latch[0] = chip.latch[1] = chip.latch[2] = 0;
  if (call_handlers) {
    if (chip.write_port_a) chip.write_port_a(0, port_value(chip, 0));
    if (chip.write_port_b) chip.write_port_b(0, port_value(chip, 1));
    if (chip.write_port_c) chip.write_port_c(0, port_value(chip, 2));
  }
}

int ppi8255_r(int chip_number, int offset) {
  if (!checked(chip_number, offset)) return 0xff;
  const Ppi8255State& chip = ppi8255_chips[chip_number];
  // The control register cannot be read back.
  if (offset == 3) return 0xff;
  // Only a port without input bits skips the handler; a half-input port C still needs it.
  if (chip.input_mask[offset] == 0) return chip.latch[offset];
  read8_handler handler = offset == 0 ? chip.read_port_a : offset == 1 ? chip.read_port_b : chip.read_port_c;
  if (!handler) {
    log_printf("8255 chip %d: Port %c is being read but has no handler.  PC: %04X\n", chip_number, 'A' + offset, pc());
    return 0xff;
  }
  const int input = handler(0);
  if (offset < 2) return input;
  // Port C may be mixed: input 0x9c, mask 0xf0 and latch 0x03 give 0x93.
  return (input & chip.input_mask[2]) | (chip.latch[2] & ~chip.input_mask[2]);
}

void ppi8255_w(int chip_number, int offset, int data) {
  if (!checked(chip_number, offset)) return;
  Ppi8255State& chip = ppi8255_chips[chip_number];
  data &= 0xff;
  if (offset < 3) {
    // Stored even when the port is an input, though the latch then shows neither in reads nor to
    // the handler.
    chip.latch[offset] = data;
    write_port(chip_number, offset);
  } else if (data & 0x80) {
    // Bit 7 marks a mode command and is stripped; unlike init, this reports the new port values to
    // the handlers.
    ppi8255_set_mode(chip_number, data & 0x7f, 1);
  } else {
    // With bit 7 clear, one bit of port C is set or cleared: 0x0b selects bit 5 and sets it,
    // adding 0x20 to the latch.
    const int bit = (data >> 1) & 7;
    if (data & 1)
      chip.latch[2] |= 1 << bit;
    else
      chip.latch[2] &= ~(1 << bit);
    // Calls the handler directly, so a missing one is not logged as it is in write_port.
    if (chip.write_port_c) chip.write_port_c(0, port_value(chip, 2));
  }
}

// These setters index the record directly, so the chip must be 0 to MAX_8255 - 1. Call them after
// init, which would overwrite the handler.
void ppi8255_set_port_a_read(int chip, read8_handler handler) { ppi8255_chips[chip].read_port_a = handler; }
void ppi8255_set_port_b_read(int chip, read8_handler handler) { ppi8255_chips[chip].read_port_b = handler; }
void ppi8255_set_port_c_read(int chip, read8_handler handler) { ppi8255_chips[chip].read_port_c = handler; }
void ppi8255_set_port_a_write(int chip, write8_handler handler) { ppi8255_chips[chip].write_port_a = handler; }
void ppi8255_set_port_b_write(int chip, write8_handler handler) { ppi8255_chips[chip].write_port_b = handler; }
void ppi8255_set_port_c_write(int chip, write8_handler handler) { ppi8255_chips[chip].write_port_c = handler; }
