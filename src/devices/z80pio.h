// The Z80 parallel input/output chip: one chip with ports A and B. The Z80
// reaches its data and control registers; the peripheral side (the
// machine's own emulation) writes the ports' input, reads their output and
// drives the strobes, and hears the ready lines. The chip joins a Z80's
// daisy chain as {z80pio_reset, z80pio_interrupt_entry, z80pio_reti, 0}.
#pragma once

#include <cstdint>

enum : int { MAX_PIO = 1 };

// Port modes; 0x13 is bit control waiting for its direction word.
enum : int { PIO_MODE_OUTPUT = 0, PIO_MODE_INPUT = 1, PIO_MODE_BIDIRECTIONAL = 2, PIO_MODE_CONTROL = 3,
             PIO_MODE_CONTROL_DIRECTION = 0x13 };

struct Z80PioInterface {
  int num;  // 0 or 1
  void (*interrupt_callback[2])(int state);  // only slot 0 is used
  void (*ready_a[1])(int level);
  void (*ready_b[1])(int level);
};

// Element 0 of each pair is port A, 1 port B.
struct Z80PioState {
  int vector[2];
  void (*interrupt_callback)(int state);
  void (*ready_callback[2])(int level);
  int mode[2];
  int interrupt_control[2];  // bit 7 enable, 6 compare with the mask, 5 active high, 4 mask follows
  int mask[2];       // a set bit is not monitored
  int direction[2];  // a set bit is an input
  int ready[2];
  int input[2];   // written by the peripheral side
  int output[2];  // written by the Z80
  int strobe[2];
  int interrupt_state[2];  // 1 requested, 2 in service
};

// The chip record, for tests.
extern Z80PioState z80pio_chip;

void z80pio_init(const Z80PioInterface* intf);
void z80pio_reset(int chip);
void z80pio_0_reset(int param);

// The Z80 side; port 0 is A, any other B.
void z80pio_write_control(int chip, int port, int data);
void z80pio_write_data(int chip, int port, int data);
int z80pio_read_data(int chip, int port);
int z80pio_read_control(int chip, int port);
// Offset bit 0: control (1) or data (0); bit 1: port B (1) or A (0).
void z80pio_0_w(uint32_t offset, uint8_t data);
uint8_t z80pio_0_r(uint32_t offset);

// The peripheral side.
void z80pio_set_port(int chip, int port, int data);
int z80pio_get_port(int chip, int port);
void z80pio_strobe_a_w(int chip, int level);
void z80pio_strobe_b_w(int chip, int level);
void z80pio_0_porta_w(uint32_t offset, uint8_t data);
void z80pio_0_portb_w(uint32_t offset, uint8_t data);
uint8_t z80pio_0_porta_r(uint32_t offset);
uint8_t z80pio_0_portb_r(uint32_t offset);

// The daisy chain.
int z80pio_interrupt_entry(int chip);
void z80pio_reti(int chip);

// Recomputes one port's interrupt condition.
void z80pio_update_irq(Z80PioState* pio, int port);
