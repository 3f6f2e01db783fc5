// The Z80 PIO: control-word decoding, the handshakes of the two ports and
// the chip's part in the interrupt daisy chain.
#include "devices/z80pio.h"

#include <cstring>

#include "log.h"

// The functions that take a chip number ignore it and work on this one record.
Z80PioState z80pio_chip;

namespace {

enum : int { PORT_A = 0, PORT_B = 1 };
// These sit at the same bits as in the interrupt control word, so its upper half is stored
// unchanged.
enum : int { INT_ENABLE = 0x80, INT_AND_OR = 0x40, INT_HIGH = 0x20, INT_MASK_FOLLOWS = 0x10 };

char letter(int port) { return port ? 'B' : 'A'; }
// Any nonzero number becomes 1, which keeps the index inside the two-element arrays.
int port_of(int port) { return port ? PORT_B : PORT_A; }

// Port B's state (2 while in service), then port A's on top of it: an
// in-service port stands as the constant 2.
void report(Z80PioState& pio) {
  // With B in service (3) and A requesting (1) the result is 2 | 1 = 3, so A can interrupt B. With
  // A in service the result is 2, whatever B holds.
  int state = (pio.interrupt_state[PORT_B] & 2) ? 2 : pio.interrupt_state[PORT_B];
  if (pio.interrupt_state[PORT_A] & 2)
    state = 2;
  else
    state |= pio.interrupt_state[PORT_A];
  if (pio.interrupt_callback) pio.interrupt_callback(state);
}

void set_ready(Z80PioState& pio, int port, int level) {
  // The level is stored before the callback runs, so a callback that looks at the record sees the
  // new one. It is called even if the level did not change.
  pio.ready[port] = level;
  if (pio.ready_callback[port]) pio.ready_callback[port](level);
}

}  // namespace

// Bit 0 of the interrupt state follows the condition and is worked out afresh on each call;
// clearing the enable bit therefore withdraws a request.
void z80pio_update_irq(Z80PioState* pio, int port) {
  bool condition = false;
  if (pio->interrupt_control[port] & INT_ENABLE) {
    if (pio->mode[port] == PIO_MODE_CONTROL) {
      int value = pio->input[port] & pio->direction[port] & ~pio->mask[port];
      if (!(pio->interrupt_control[port] & INT_HIGH)) value ^= pio->mask[port];
      condition = (pio->interrupt_control[port] & INT_AND_OR) ? value == pio->mask[port] : value == 0;
      if (port == PORT_B && pio->mode[PORT_A] == PIO_MODE_BIDIRECTIONAL && pio->ready[PORT_B] == 0)
        condition = true;
    } else {
      // Outside bit control a low ready line is the request: z80pio_set_port lowers it in input
      // mode, z80pio_get_port in output mode.
      condition = pio->ready[port] == 0;
    }
  }
  const int old = pio->interrupt_state[port];
  // The in-service bit is kept, as only z80pio_reti or a reset may end a service.
  pio->interrupt_state[port] = (old & ~1) | (condition ? 1 : 0);
  if (pio->interrupt_state[port] != old) report(*pio);
}

void z80pio_init(const Z80PioInterface* intf) {
  std::memset(&z80pio_chip, 0, sizeof(z80pio_chip));
  // With no chip the callbacks stay null, and the reset below then reports to nobody.
  if (intf->num >= 1) {
    z80pio_chip.interrupt_callback = intf->interrupt_callback[0];
    z80pio_chip.ready_callback[PORT_A] = intf->ready_a[0];
    z80pio_chip.ready_callback[PORT_B] = intf->ready_b[0];
  }
  z80pio_reset(0);
}

// The vectors and the last peripheral input survive a reset. Interrupt states are cleared
// directly, with one report at the end for both ports.
void z80pio_reset(int) {
  Z80PioState& pio = z80pio_chip;
  for (int port = 0; port < 2; port++) {
    pio.mask[port] = 0xff;
    pio.interrupt_control[port] = 0;
    pio.mode[port] = PIO_MODE_INPUT;
    pio.direction[port] = 1;
    set_ready(pio, port, 0);
    pio.output[port] = 0;
    pio.interrupt_state[port] = 0;
    pio.strobe[port] = 0;
  }
  report(pio);
}

void z80pio_0_reset(int) { z80pio_reset(0); }

// What a byte means depends on the one before it: an awaited direction word comes first, then an
// awaited mask, and only then a command chosen by the low four bits.
void z80pio_write_control(int, int port, int data) {
  Z80PioState& pio = z80pio_chip;
  port = port_of(port);
  if (pio.mode[port] == PIO_MODE_CONTROL_DIRECTION) {
    pio.direction[port] = data;
    pio.mode[port] = PIO_MODE_CONTROL;
    return;
  }
  if (pio.interrupt_control[port] & INT_MASK_FOLLOWS) {
    pio.mask[port] = data;
    // Dropping the bit makes the next byte a command again.
    pio.interrupt_control[port] &= ~INT_MASK_FOLLOWS;
    log_printf("PIO-%c interrupt mask %02x\n", letter(port), data);
    return;
  }
  switch (data & 0x0f) {
    case 0x0f: {
      // Bits 7-6 hold the mode: 0x4f selects input (1). 0xcf selects bit control (3), which is
      // held as 0x13 until the direction word arrives.
      int mode = (data >> 6) & 3;
      if (mode == PIO_MODE_CONTROL) mode = PIO_MODE_CONTROL_DIRECTION;
      pio.mode[port] = mode;
      log_printf("PIO-%c Mode %x\n", letter(port), mode);
      break;
    }
    case 0x07:
      // For example 0x97 stores 0x90: interrupts enabled and a mask to follow. Until that mask
      // comes, all bits are monitored.
      pio.interrupt_control[port] = data & 0xf0;
      pio.mask[port] = 0x00;
      log_printf("PIO-%c Controll %02x\n", letter(port), data);
      break;
    case 0x03:
      // Changes the enable bit alone: 0x83 sets it, 0x03 clears it, and the logic, level and
      // mask-follows bits stay.
      pio.interrupt_control[port] = (pio.interrupt_control[port] & ~INT_ENABLE) | (data & INT_ENABLE);
      log_printf("PIO-%c enable %02x\n", letter(port), data & 0x80);
      break;
    default:
      if (!(data & 1)) {
        pio.vector[port] = data;
        log_printf("PIO-%c vector %02x\n", letter(port), data);
      } else {
        log_printf("PIO-%c illegal command %02x\n", letter(port), data);
      }
      break;
  }
  // Enabling interrupts while the condition already holds raises the request here, without waiting
  // for port activity.
  z80pio_update_irq(&pio, port);
}

void z80pio_write_data(int, int port, int data) {
  Z80PioState& pio = z80pio_chip;
  port = port_of(port);
  // The byte is latched in every mode, so it is there if the port later becomes an output.
  pio.output[port] = data;
  switch (pio.mode[port]) {
    case PIO_MODE_OUTPUT:
    case PIO_MODE_BIDIRECTIONAL:
      // Ready high tells the peripheral that a byte waits; it also removes the condition, so the
      // update withdraws the request.
      set_ready(pio, port, 1);
      z80pio_update_irq(&pio, port);
      break;
    case PIO_MODE_CONTROL_DIRECTION:
      log_printf("PIO-%c data write,bad mode\n", letter(port));
      break;
    default:
      break;
  }
}

int z80pio_read_data(int, int port) {
  Z80PioState& pio = z80pio_chip;
  port = port_of(port);
  switch (pio.mode[port]) {
    case PIO_MODE_OUTPUT:
      return pio.output[port];
    case PIO_MODE_INPUT:
      // Taking the byte raises ready for the next one and withdraws the request that
      // z80pio_set_port made.
      set_ready(pio, port, 1);
      z80pio_update_irq(&pio, port);
      return pio.input[port];
    case PIO_MODE_BIDIRECTIONAL:
      if (port == PORT_B) log_printf("PIO-B mode 2 \n");
      // In bidirectional mode input is signalled on port B's ready line, while z80pio_write_data
      // uses the written port's own.
      set_ready(pio, PORT_B, 1);
      z80pio_update_irq(&pio, port);
      return pio.input[port];
    case PIO_MODE_CONTROL:
      // Input bits come from the peripheral, output bits from the latch: direction 0xf0, input
      // 0xa5 and output 0x3c give 0xac.
      return (pio.input[port] & pio.direction[port]) | (pio.output[port] & ~pio.direction[port]);
    default:
      log_printf("PIO-%c data read,bad mode\n", letter(port));
      return 0;
  }
}

int z80pio_read_control(int, int port) {
  log_printf("PIO-%c controll read\n", letter(port_of(port)));
  return 0;
}

void z80pio_0_w(uint32_t offset, uint8_t data) {
  const int port = (offset & 2) ? PORT_B : PORT_A;
  if (offset & 1)
    z80pio_write_control(0, port, data);
  else
    z80pio_write_data(0, port, data);
}

uint8_t z80pio_0_r(uint32_t offset) {
  const int port = (offset & 2) ? PORT_B : PORT_A;
  return static_cast<uint8_t>((offset & 1) ? z80pio_read_control(0, port) : z80pio_read_data(0, port));
}

void z80pio_set_port(int, int port, int data) {
  Z80PioState& pio = z80pio_chip;
  port = port_of(port);
  pio.input[port] = data;
  switch (pio.mode[port]) {
    case PIO_MODE_OUTPUT:
      log_printf("PIO-%c OUTPUT mode and data write\n", letter(port));
      break;
    case PIO_MODE_INPUT:
      set_ready(pio, port, 0);
      z80pio_update_irq(&pio, port);
      break;
    case PIO_MODE_BIDIRECTIONAL:
      set_ready(pio, PORT_B, 0);
      z80pio_update_irq(&pio, PORT_B);
      break;
    case PIO_MODE_CONTROL:
      // Bit control has no handshake here; the new input is only tested against the interrupt
      // condition.
      z80pio_update_irq(&pio, port);
      break;
    default:
      break;
  }
}

// Not a plain read: in output and bidirectional mode it counts as the peripheral taking the byte,
// so ready falls and an enabled port requests its next one.
int z80pio_get_port(int, int port) {
  Z80PioState& pio = z80pio_chip;
  port = port_of(port);
  switch (pio.mode[port]) {
    case PIO_MODE_OUTPUT:
    case PIO_MODE_BIDIRECTIONAL:
      set_ready(pio, port, 0);
      z80pio_update_irq(&pio, port);
      return pio.output[port];
    case PIO_MODE_INPUT:
      log_printf("PIO-%c INPUT mode and data read\n", letter(port));
      return pio.output[port];
    case PIO_MODE_CONTROL:
      return (pio.direction[port] & pio.input[port]) | (~pio.direction[port] & pio.output[port]);
    default:
      return pio.output[port];
  }
}

namespace {
void strobe(int port, int level) {
  Z80PioState& pio = z80pio_chip;
  if (pio.mode[port] != PIO_MODE_OUTPUT) return;
  level &= 1;
  // Only a change from 0 to 1 acts; a level held at 1 does not repeat the request.
  if (level == 1 && pio.strobe[port] != level) {
    log_printf("PIO-%c positive strobe\n", letter(port));
    set_ready(pio, port, 0);
    if (pio.interrupt_control[port] & INT_ENABLE) pio.interrupt_state[port] |= 1;
  }
  pio.strobe[port] = level;
  report(pio);
}
}  // namespace

void z80pio_strobe_a_w(int, int level) { strobe(PORT_A, level); }
void z80pio_strobe_b_w(int, int level) { strobe(PORT_B, level); }

void z80pio_0_porta_w(uint32_t, uint8_t data) { z80pio_set_port(0, PORT_A, data); }
void z80pio_0_portb_w(uint32_t, uint8_t data) { z80pio_set_port(0, PORT_B, data); }
uint8_t z80pio_0_porta_r(uint32_t) { return static_cast<uint8_t>(z80pio_get_port(0, PORT_A)); }
uint8_t z80pio_0_portb_r(uint32_t) { return static_cast<uint8_t>(z80pio_get_port(0, PORT_B)); }

int z80pio_interrupt_entry(int) {
  Z80PioState& pio = z80pio_chip;
  int port;
  // The request bit stays set beside the in-service bit, because it mirrors the port's condition
  // until a transfer or control write changes it.
  if (pio.interrupt_state[PORT_A] == 1) pio.interrupt_state[PORT_A] = 3;
  // Port A wins even when already in service; B is acknowledged only while A's state is 0.
  if (pio.interrupt_state[PORT_A]) {
    port = PORT_A;
  } else if (pio.interrupt_state[PORT_B] == 1) {
    pio.interrupt_state[PORT_B] = 3;
    port = PORT_B;
  } else {
    log_printf("PIO entry INT : non IRQ\n");
    port = PORT_A;
  }
  report(pio);
  return pio.vector[port];
}

// Ends one service, A's before B's. A state of 3 falls to 1, so a condition that still holds is
// reported as a new request.
void z80pio_reti(int) {
  Z80PioState& pio = z80pio_chip;
  if (pio.interrupt_state[PORT_A] & 2)
    pio.interrupt_state[PORT_A] &= ~2;
  else if (pio.interrupt_state[PORT_B] & 2)
    pio.interrupt_state[PORT_B] &= ~2;
  report(pio);
}
