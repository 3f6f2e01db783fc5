// The Z80 counter/timer chip: up to two chips of four channels each. A
// channel in timer mode counts the system clock through a prescaler of 16 or
// 256 on a periodic timer; in counter mode it counts edges of its trigger
// input. Each count to zero can raise the channel's interrupt and pulses its
// zero-count output. The chips join a Z80's daisy chain as
// {z80ctc_reset, z80ctc_interrupt_entry, z80ctc_reti, chip}.
#pragma once

#include <cstdint>

#include "memory.h"

struct Timer;

enum : int { MAX_CTC = 2 };

// Channel mode bits: the control word as written, plus the internal 0x100.
enum : int {
  CTC_CONTROL = 0x01,        // a control word (clear: a vector word)
  CTC_RESET = 0x02,          // software reset: the channel stops
  CTC_CONSTANT = 0x04,       // the next byte is the time constant
  CTC_TRIGGER_START = 0x08,  // timer mode waits for a trigger edge
  CTC_RISING_EDGE = 0x10,    // the active trigger edge is 0 to 1
  CTC_PRESCALE_256 = 0x20,   // prescaler 256 (clear: 16)
  CTC_COUNTER = 0x40,        // counter mode (clear: timer mode)
  CTC_INTERRUPT = 0x80,      // the channel's interrupt is enabled
  CTC_WAITING = 0x100,       // the timer waits for its start trigger
};

struct Z80CtcInterface {
  int num;  // chips, 0-2
  int clock[MAX_CTC];     // system clock, Hz
  int no_timer[MAX_CTC];  // bit n: channel n never gets a timer
  void (*interrupt_callback[MAX_CTC])(int state);
  write8_handler zero_count_0[MAX_CTC];
  write8_handler zero_count_1[MAX_CTC];
  write8_handler zero_count_2[MAX_CTC];
};

struct Z80CtcState {
  int vector;  // the last vector word, bits 2-0 cleared
  int clock;
  double count_period_16;   // 16 / clock
  double count_period_256;  // 256 / clock
  void (*interrupt_callback)(int state);
  write8_handler zero_count[4];  // channel 3 has none
  int no_timer;
  int mode[4];
  int time_constant[4];  // 1-256
  int down_counter[4];
  int trigger_level[4];
  Timer* timer[4];
  int interrupt_state[4];  // 1 requested, 2 in service
};

// The chip records, for tests.
extern Z80CtcState z80ctc_chips[MAX_CTC];

void z80ctc_init(const Z80CtcInterface* intf);
void z80ctc_reset(int chip);
void z80ctc_write(int chip, int offset, int data);
int z80ctc_read(int chip, int offset);
void z80ctc_trigger(int chip, int channel, int level);
double z80ctc_channel_period(int chip, int channel);
int z80ctc_interrupt_entry(int chip);
void z80ctc_reti(int chip);
void z80ctc_timer_callback(int param);  // param: chip x 4 + channel

// Per-chip handlers for memory and port maps.
void z80ctc_0_reset(int param);
void z80ctc_1_reset(int param);
void z80ctc_0_w(uint32_t offset, uint8_t data);
void z80ctc_1_w(uint32_t offset, uint8_t data);
uint8_t z80ctc_0_r(uint32_t offset);
uint8_t z80ctc_1_r(uint32_t offset);

template <int Chip, int Channel>
void z80ctc_trigger_w(uint32_t, uint8_t data) {
  z80ctc_trigger(Chip, Channel, data);
}
inline constexpr write8_handler z80ctc_0_trg0_w = z80ctc_trigger_w<0, 0>;
inline constexpr write8_handler z80ctc_0_trg1_w = z80ctc_trigger_w<0, 1>;
inline constexpr write8_handler z80ctc_0_trg2_w = z80ctc_trigger_w<0, 2>;
inline constexpr write8_handler z80ctc_0_trg3_w = z80ctc_trigger_w<0, 3>;
inline constexpr write8_handler z80ctc_1_trg0_w = z80ctc_trigger_w<1, 0>;
inline constexpr write8_handler z80ctc_1_trg1_w = z80ctc_trigger_w<1, 1>;
inline constexpr write8_handler z80ctc_1_trg2_w = z80ctc_trigger_w<1, 2>;
inline constexpr write8_handler z80ctc_1_trg3_w = z80ctc_trigger_w<1, 3>;
