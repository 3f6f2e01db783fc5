// The Z80 CTC: channel registers, the timers and counters, and the chip's
// part in the interrupt daisy chain.
#include "devices/z80ctc.h"

#include <cstring>

#include "log.h"
#include "timer.h"

Z80CtcState z80ctc_chips[MAX_CTC];

namespace {

// The state the chip shows the daisy chain: scanning from the lowest
// priority up, a channel in service hides the requests below it.
void report(Z80CtcState& ctc) {
  // With channel 1 in service (2) and channel 2 requesting (1), the scan goes 1, then 2, and the
  // lower request is hidden. A request from channel 0 would still be added on top, giving 3.
  int state = 0;
  for (int ch = 3; ch >= 0; ch--) {
    if (ctc.interrupt_state[ch] & 2)
      state = ctc.interrupt_state[ch];
    else
      state |= ctc.interrupt_state[ch];
  }
  if (ctc.interrupt_callback) ctc.interrupt_callback(state);
}

// Seconds for one count: at 4 MHz, 4 microseconds with the prescaler of 16 and 64 with 256.
double count_period(const Z80CtcState& ctc, int ch) {
  return (ctc.mode[ch] & CTC_PRESCALE_256) ? ctc.count_period_256 : ctc.count_period_16;
}

// Clearing the handle keeps a timer from being released twice, and null is how z80ctc_read knows
// that nothing runs.
void stop_timer(Z80CtcState& ctc, int ch) {
  if (ctc.timer[ch]) timer_release(ctc.timer[ch]);
  ctc.timer[ch] = nullptr;
}

// Releasing the old timer first keeps a channel to one timer. The parameter packs chip and channel
// for the callback: chip 1, channel 2 gives 6, which splits back into 6 / 4 = 1 and 6 & 3 = 2.
void start_timer(int chip, int ch, double period) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  stop_timer(ctc, ch);
  if (!(ctc.no_timer & (1 << ch)))
    ctc.timer[ch] = timer_start_periodic(period * ctc.time_constant[ch], chip * 4 + ch, z80ctc_timer_callback);
}

}  // namespace

void z80ctc_init(const Z80CtcInterface* intf) {
  std::memset(z80ctc_chips, 0, sizeof(z80ctc_chips));
  int num = intf->num;
  // The records are fixed: a larger count would reach past them.
  if (num > MAX_CTC || num < 0) {
    log_printf("CTC: %d chips asked for, %d emulated\n", num, num < 0 ? 0 : MAX_CTC);
    num = num < 0 ? 0 : MAX_CTC;
  }
  for (int i = 0; i < num; i++) {
    Z80CtcState& ctc = z80ctc_chips[i];
    ctc.clock = intf->clock[i];
    ctc.count_period_16 = 16.0 / ctc.clock;
    ctc.count_period_256 = 256.0 / ctc.clock;
    ctc.no_timer = intf->no_timer[i];
    ctc.interrupt_callback = intf->interrupt_callback[i];
    ctc.zero_count[0] = intf->zero_count_0[i];
    ctc.zero_count[1] = intf->zero_count_1[i];
    ctc.zero_count[2] = intf->zero_count_2[i];
    ctc.zero_count[3] = nullptr;
    // Reset comes last because it reports through the interrupt callback set above.
    z80ctc_reset(i);
  }
}

void z80ctc_reset(int chip) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  for (int ch = 0; ch < 4; ch++) {
    ctc.mode[ch] = CTC_RESET;
    ctc.time_constant[ch] = 256;
    stop_timer(ctc, ch);
    ctc.interrupt_state[ch] = 0;
  }
  report(ctc);
}

void z80ctc_0_reset(int) { z80ctc_reset(0); }
void z80ctc_1_reset(int) { z80ctc_reset(1); }

void z80ctc_write(int chip, int offset, int data) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  const int ch = offset & 3;
  int& mode = ctc.mode[ch];

  // A pending constant is taken before any decoding, since its bit 0 may look like either kind of
  // word.
  if (mode & CTC_CONSTANT) {
    // A byte cannot hold 256, so 0 stands for it.
    ctc.time_constant[ch] = data ? data : 256;
    mode &= ~(CTC_RESET | CTC_CONSTANT);
    if (!(mode & CTC_COUNTER)) {
      if (mode & CTC_TRIGGER_START)
        mode |= CTC_WAITING;  // a running timer runs on until the trigger
      else
        start_timer(chip, ch, count_period(ctc, ch));
    }
    ctc.down_counter[ch] = ctc.time_constant[ch];
    return;
  }

  if (!(data & CTC_CONTROL)) {
    if (ch == 0) {
      // The low three bits are dropped to leave room for channel x 2, which z80ctc_interrupt_entry
      // adds.
      ctc.vector = data & 0xf8;
      log_printf("CTC Vector = %02x\n", ctc.vector);
    }
    return;
  }

  // The whole mode is replaced, so a wait for a trigger ends too. Without the reset bit a running
  // timer keeps its old period until start_timer runs again.
  mode = data;
  log_printf("CTC ch.%d mode = %02x\n", ch, data);
  if (data & CTC_RESET) {
    stop_timer(ctc, ch);
    if (ctc.interrupt_state[ch]) {
      ctc.interrupt_state[ch] = 0;
      report(ctc);
    }
  }
}

void z80ctc_0_w(uint32_t offset, uint8_t data) { z80ctc_write(0, static_cast<int>(offset), data); }
void z80ctc_1_w(uint32_t offset, uint8_t data) { z80ctc_write(1, static_cast<int>(offset), data); }

int z80ctc_read(int chip, int offset) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  const int ch = offset & 3;
  if (ctc.mode[ch] & CTC_COUNTER) return ctc.down_counter[ch];
  const double period = count_period(ctc, ch);
  log_printf("CTC clock %f\n", 1.0 / period);
  if (!ctc.timer[ch]) return 0;
  // The count in progress is included: 2.5 periods left reads as 3. A full 256 wraps to 0 in the
  // byte.
  return (static_cast<int>(timer_time_left(ctc.timer[ch]) / period) + 1) & 0xff;
}

uint8_t z80ctc_0_r(uint32_t offset) { return static_cast<uint8_t>(z80ctc_read(0, static_cast<int>(offset))); }
uint8_t z80ctc_1_r(uint32_t offset) { return static_cast<uint8_t>(z80ctc_read(1, static_cast<int>(offset))); }

// Reached from the periodic timer and, in counter mode, directly from z80ctc_trigger. A request
// already pending is not reported again, while a channel in service goes from 2 to 3.
void z80ctc_timer_callback(int param) {
  const int chip = param / 4, ch = param & 3;
  Z80CtcState& ctc = z80ctc_chips[chip];
  if ((ctc.mode[ch] & CTC_INTERRUPT) && !(ctc.interrupt_state[ch] & 1)) {
    ctc.interrupt_state[ch] |= 1;
    report(ctc);
  }
  if (ctc.zero_count[ch]) {
    // Raising and then dropping the output gives an edge-sensitive receiver both edges.
    ctc.zero_count[ch](0, 1);
    ctc.zero_count[ch](0, 0);
  }
  ctc.down_counter[ch] = ctc.time_constant[ch];
}

void z80ctc_trigger(int chip, int channel, int level) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  const int ch = channel & 3;
  level = level ? 1 : 0;
  if (level == ctc.trigger_level[ch]) return;
  // The level is stored even when the edge is the inactive one, or the next active edge would look
  // like no change.
  ctc.trigger_level[ch] = level;
  const int mode = ctc.mode[ch];
  if (level != ((mode & CTC_RISING_EDGE) ? 1 : 0)) return;

  if ((mode & (CTC_WAITING | CTC_COUNTER)) == CTC_WAITING) {
    const double period = count_period(ctc, ch);
    log_printf("CTC clock %f\n", 1.0 / period);
    start_timer(chip, ch, period);
  }
  ctc.mode[ch] &= ~CTC_WAITING;
  if (mode & CTC_COUNTER) {
    // The test sees the value before the decrement: a constant of 3 fires on the third edge, and
    // the callback then reloads 3.
    if (ctc.down_counter[ch]-- == 1) z80ctc_timer_callback(chip * 4 + ch);
  }
}

double z80ctc_channel_period(int chip, int channel) {
  const Z80CtcState& ctc = z80ctc_chips[chip];
  const int ch = channel & 3;
  if (ctc.mode[ch] & CTC_RESET) return 0.0;
  if (ctc.mode[ch] & CTC_COUNTER) {
    log_printf("CTC %d is CounterMode : Can't calcrate period\n", ch);
    return 0.0;
  }
  return count_period(ctc, ch) * ctc.time_constant[ch];
}

// The lowest-numbered channel with any state wins. With vector 0x40, channel 3 answers 0x46; with
// nothing pending, channel 0's vector is returned.
int z80ctc_interrupt_entry(int chip) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  int ch = 0;
  while (ch < 4 && !ctc.interrupt_state[ch]) ch++;
  if (ch == 4) {
    log_printf("CTC entry INT : non IRQ\n");
    ch = 0;
  } else if (ctc.interrupt_state[ch] == 1) {
    ctc.interrupt_state[ch] = 2;
  }
  report(ctc);
  return ctc.vector + ch * 2;
}

void z80ctc_reti(int chip) {
  Z80CtcState& ctc = z80ctc_chips[chip];
  for (int ch = 0; ch < 4; ch++) {
    if (ctc.interrupt_state[ch] & 2) {
      // Only the in-service bit goes, so a request made during service (3) survives as 1 and is
      // reported again. Stopping at the first channel leaves an interrupted lower-priority service
      // in place.
      ctc.interrupt_state[ch] &= ~2;
      break;
    }
  }
  report(ctc);
}
