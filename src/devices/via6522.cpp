// The 6522 VIA: registers, the two timers, the handshakes and the
// interrupt line.
#include "devices/via6522.h"

#include <cmath>
#include <cstring>

#include "driver.h"
#include "timer.h"

// Input edges, timer expiries and some register accesses set or clear flags in ifr; set_int and
// clear_int weigh these against ier and drive the interrupt callback. The timers are not stepped
// cycle by cycle: a one-shot timer stands for a running counter, and reads work the count out from
// its time left or the time since it expired. via_config supplies the callbacks, latches and clock
// factors that the rest depends on, and via_reset keeps them while clearing other state.
Via6522State via_chips[MAX_VIA];

namespace {

enum : int { ACR_PA_LATCH = 0x01, ACR_PB_LATCH = 0x02, ACR_T2_PULSES = 0x20, ACR_T1_CONTINUOUS = 0x40, ACR_T1_PB7 = 0x80 };

const Via6522Interface none{};
const Via6522Interface& intf_of(const Via6522State& v) { return v.intf ? *v.intf : none; }

// PCR fields: CA2 in bits 3-1, CB2 in bits 7-5.
bool ca2_independent(int pcr) { return (pcr & 0x0a) == 0x02; }
// In these input modes an access to the port leaves the CB2 flag pending.
bool cb2_independent(int pcr) { return (pcr & 0xa0) == 0x20; }
bool ca2_handshake(int pcr) { return (pcr & 0x0c) == 0x08; }
bool cb2_handshake(int pcr) { return (pcr & 0xc0) == 0x80; }
bool ca2_manual(int pcr) { return (pcr & 0x0c) == 0x0c; }
bool cb2_manual(int pcr) { return (pcr & 0xc0) == 0xc0; }
int sr_mode(int acr) { return (acr >> 2) & 7; }

int t1_latch(const Via6522State& v) { return v.t1ll | (v.t1lh << 8); }
int t2_latch(const Via6522State& v) { return v.t2ll | (v.t2lh << 8); }
double cycles(const Via6522State& v, int n) { return n * v.cycles_to_sec; }

void set_int(Via6522State& v, int flag) {
  v.ifr |= flag;
  if (v.ifr & v.ier & 0x7f) {
    v.ifr |= VIA_INT_ANY;
    if (intf_of(v).irq_func) intf_of(v).irq_func(1);
  }
}

// A timer's flag: the line is raised only on the flag's own transition.
void set_timer_int(Via6522State& v, int flag) {
  if (!(v.ifr & flag)) set_int(v, flag);
}

void clear_int(Via6522State& v, int flags) {
  // The summary bit is dropped first and set again if an enabled flag remains, so clearing one of
  // two pending enabled interrupts leaves the line raised.
  v.ifr &= static_cast<uint8_t>(~(flags | VIA_INT_ANY));
  if (v.ifr & v.ier & 0x7f)
    v.ifr |= VIA_INT_ANY;
  else if (intf_of(v).irq_func)
    intf_of(v).irq_func(0);
}

void output_b(Via6522State& v) {
  // Pins set as inputs go out as 0, and a port without outputs makes no call.
  if (v.ddr_b && intf_of(v).out_b_func) intf_of(v).out_b_func(0, v.out_b & v.ddr_b);
}
void output_a(Via6522State& v) {
  if (v.ddr_a && intf_of(v).out_a_func) intf_of(v).out_a_func(0, v.out_a & v.ddr_a);
}

void set_ca2(Via6522State& v, int level) {
  if (intf_of(v).out_ca2_func) intf_of(v).out_ca2_func(0, static_cast<uint8_t>(level));
  v.out_ca2 = static_cast<uint8_t>(level);
}
void set_cb2(Via6522State& v, int level) {
  if (intf_of(v).out_cb2_func) intf_of(v).out_cb2_func(0, static_cast<uint8_t>(level));
  v.out_cb2 = static_cast<uint8_t>(level);
}

double now() { return timer_current_time(); }

int elapsed_cycles(const Via6522State& v, double since) {
  return static_cast<int>((now() - since) * v.sec_to_cycles);
}
int remaining_cycles(const Via6522State& v, const Timer* t) {
  return static_cast<int>(timer_time_left(t) * v.sec_to_cycles);
}

// Timer 1 (re)starts for the latch plus 3 cycles.
void run_t1(int chip) {
  Via6522State& v = via_chips[chip];
  const double delay = cycles(v, t1_latch(v) + 3);
  // In continuous mode the expired timer's handle is kept, so that timer is rearmed rather than a
  // second one started.
  if (v.t1)
    timer_restart(v.t1, delay);
  else
    v.t1 = timer_start_oneshot(delay, chip, via_t1_timeout);
}

int t1_count(const Via6522State& v, bool high) {
  if (v.t1) {
    const int r = remaining_cycles(v, v.t1);
    return high ? r >> 8 : r & 0xff;
  }
  const int e = elapsed_cycles(v, v.time1);
  if (v.acr & ACR_T1_CONTINUOUS) {
    const int latch = t1_latch(v);
    // A latch of 0 counts as no period at all.
    const int phase = latch ? e % latch : 0;
    // With a latch of 1000 and 2300 cycles gone, the phase is 300 and the count 699: the high byte
    // is 2, the low byte (232 - 301) & 0xff = 187.
    return high ? (latch - phase - 1) >> 8 : (v.t1ll - phase - 1) & 0xff;
  }
  // After a one-shot expiry the counter runs on downwards from 0xffff: 5 cycles later it reads
  // 0xfffa.
  return high ? ((~e) & 0xffff) >> 8 : (~e) & 0xff;
}

int t2_count(const Via6522State& v, bool high) {
  if (v.t2) {
    const int r = remaining_cycles(v, v.t2);
    return high ? r >> 8 : r & 0xff;
  }
  if (v.acr & ACR_T2_PULSES) return high ? v.t2ch : v.t2cl;
  const int e = elapsed_cycles(v, v.time2);
  return high ? ((~e) & 0xffff) >> 8 : (~e) & 0xff;
}

}  // namespace

void via_config(int chip, const Via6522Interface* intf) {
  if (chip < 0 || chip >= MAX_VIA) return;
  Via6522State& v = via_chips[chip];
  v.intf = intf;
  v.t1ll = 0xf3;
  v.t1lh = 0xb5;
  v.t2ll = 0xff;
  v.t2lh = 0xff;
  v.time1 = v.time2 = now();
  via_set_clock(chip, Machine->machine->cpu[0].clock);
}

void via_set_clock(int chip, int clock) {
  Via6522State& v = via_chips[chip];
  v.sec_to_cycles = clock;
  v.cycles_to_sec = 1.0 / clock;
}

void via_reset() {
  for (Via6522State& v : via_chips) {
    // A timer left running would expire on the cleared chip.
    if (v.t1) timer_release(v.t1);
    if (v.t2) timer_release(v.t2);
    // What is not copied below returns to 0: ports, directions, modes, flags, enables and the
    // timer handles.
    Via6522State kept{};
    kept.intf = v.intf;
    kept.t1ll = v.t1ll;
    kept.t1lh = v.t1lh;
    kept.t2ll = v.t2ll;
    kept.t2lh = v.t2lh;
    kept.time1 = v.time1;
    kept.time2 = v.time2;
    kept.cycles_to_sec = v.cycles_to_sec;
    kept.sec_to_cycles = v.sec_to_cycles;
    v = kept;
  }
}

int via_read(int chip, int offset) {
  Via6522State& v = via_chips[chip];
  const Via6522Interface& intf = intf_of(v);
  int value = 0;
  switch (offset & 15) {
    case 0: {
      // Without latching, the pins are sampled at each read; with it, in_b stays as the active CB1
      // edge captured it.
      if (!(v.acr & ACR_PB_LATCH) && intf.in_b_func) v.in_b = intf.in_b_func(0);
      clear_int(v, VIA_INT_CB1 | (cb2_independent(v.pcr) ? 0 : VIA_INT_CB2));
      // PB7 counts as an output while timer 1 drives it, whatever ddr_b says. With ddr 0x0f, out_b
      // 0x35 and in_b 0xa0 the result is 0xa5.
      const int ddr = v.ddr_b | ((v.acr & ACR_T1_PB7) ? 0x80 : 0);
      value = (v.out_b & ddr) | (v.in_b & ~ddr);
      break;
    }
    case 1:
      if (!(v.acr & ACR_PA_LATCH) && intf.in_a_func) v.in_a = intf.in_a_func(0);
      clear_int(v, VIA_INT_CA1 | (ca2_independent(v.pcr) ? 0 : VIA_INT_CA2));
      // Reading port A lowers CA2, and the next active CA1 edge raises it again. Port B does the
      // same with CB2 on writes alone.
      if (ca2_handshake(v.pcr) && v.out_ca2) set_ca2(v, 0);
      value = (v.out_a & v.ddr_a) | (v.in_a & ~v.ddr_a);
      break;
    case 2: value = v.ddr_b; break;
    case 3: value = v.ddr_a; break;
    case 4:
      // Reading the low byte acknowledges the timer; reading the high byte leaves the flag alone.
      clear_int(v, VIA_INT_T1);
      value = t1_count(v, false);
      break;
    case 5: value = t1_count(v, true); break;
    case 6: value = v.t1ll; break;
    case 7: value = v.t1lh; break;
    case 8:
      clear_int(v, VIA_INT_T2);
      value = t2_count(v, false);
      break;
    case 9: value = t2_count(v, true); break;
    case 10: value = v.sr; break;
    case 11: value = v.acr; break;
    case 12: value = v.pcr; break;
    case 13: value = v.ifr; break;
    case 14: value = v.ier | 0x80; break;
    default:
      // The second address of port A: same data, but no flag is cleared and CA2 stays put.
      if (!(v.acr & ACR_PA_LATCH) && intf.in_a_func) v.in_a = intf.in_a_func(0);
      value = (v.out_a & v.ddr_a) | (v.in_a & ~v.ddr_a);
      break;
  }
  return value & 0xff;
}

void via_write(int chip, int offset, int data) {
  Via6522State& v = via_chips[chip];
  const Via6522Interface& intf = intf_of(v);
  data &= 0xff;
  switch (offset & 15) {
    case 0:
      // Bit 7 belongs to timer 1 in this mode, so a write must not disturb it.
      if (v.acr & ACR_T1_PB7)
        v.out_b = static_cast<uint8_t>((v.out_b & 0x80) | (data & 0x7f));
      else
        v.out_b = static_cast<uint8_t>(data);
      output_b(v);
      clear_int(v, VIA_INT_CB1 | (cb2_independent(v.pcr) ? 0 : VIA_INT_CB2));
      if (cb2_handshake(v.pcr) && v.out_cb2) set_cb2(v, 0);
      break;
    case 1:
      v.out_a = static_cast<uint8_t>(data);
      output_a(v);
      clear_int(v, VIA_INT_CA1 | (ca2_independent(v.pcr) ? 0 : VIA_INT_CA2));
      if (ca2_handshake(v.pcr) && v.out_ca2) set_ca2(v, 0);
      break;
    case 2:
      if (data != v.ddr_b) {
        v.ddr_b = static_cast<uint8_t>(data);
        output_b(v);
      }
      break;
    case 3:
      if (data != v.ddr_a) {
        v.ddr_a = static_cast<uint8_t>(data);
        output_a(v);
      }
      break;
    // Both addresses fill the latch; a count already running is unaffected until the timer is next
    // started.
    case 4:
    case 6: v.t1ll = static_cast<uint8_t>(data); break;
    case 7:
      v.t1lh = static_cast<uint8_t>(data);
      clear_int(v, VIA_INT_T1);
      break;
    case 5:
      // Writing the high byte starts timer 1 from the whole latch, so the low byte must be written
      // first. PB7, if timer-driven, goes low here and a one-shot expiry raises it.
      v.t1lh = v.t1ch = static_cast<uint8_t>(data);
      v.t1cl = v.t1ll;
      clear_int(v, VIA_INT_T1);
      if (v.acr & ACR_T1_PB7) {
        v.out_b &= 0x7f;
        output_b(v);
      }
      run_t1(chip);
      break;
    case 8: v.t2ll = static_cast<uint8_t>(data); break;
    case 9:
      v.t2lh = v.t2ch = static_cast<uint8_t>(data);
      v.t2cl = v.t2ll;
      clear_int(v, VIA_INT_T2);
      if (v.acr & ACR_T2_PULSES) {
        v.time2 = now();
      } else if (v.t2) {
        // Reports the time of the run being cut short, before the restart begins a new one.
        if (intf.t2_callback) intf.t2_callback(timer_time_elapsed(v.t2));
        timer_restart(v.t2, cycles(v, t2_latch(v) + 3));
      } else {
        v.t2 = timer_start_oneshot(cycles(v, t2_latch(v) + 3), chip, via_t2_timeout);
      }
      break;
    case 10:
      v.sr = static_cast<uint8_t>(data);
      if (sr_mode(v.acr) == 6) {
        if (intf.si_func) intf.si_func(data);
      } else if (sr_mode(v.acr) == 7) {
        if (intf.so_func) intf.so_func(data);
        set_int(v, VIA_INT_SR);
      }
      break;
    case 11:
      v.acr = static_cast<uint8_t>(data);
      if (v.acr & ACR_T1_PB7) {
        // PB7 takes the level that fits timer 1's state: low while it runs, high when it is idle.
        if (v.t1)
          v.out_b &= 0x7f;
        else
          v.out_b |= 0x80;
        output_b(v);
      }
      // Any write with the continuous bit set restarts timer 1 from its latch, even one already
      // running.
      if (v.acr & ACR_T1_CONTINUOUS) run_t1(chip);
      if (sr_mode(v.acr) == 3 && intf.sr_start_func) intf.sr_start_func();
      break;
    case 12:
      v.pcr = static_cast<uint8_t>(data);
      if (ca2_manual(v.pcr) && v.out_ca2 != ((v.pcr >> 1) & 1)) set_ca2(v, (v.pcr >> 1) & 1);
      if (cb2_manual(v.pcr) && v.out_cb2 != ((v.pcr >> 5) & 1)) set_cb2(v, (v.pcr >> 5) & 1);
      break;
    case 13:
      clear_int(v, (data & 0x80) ? 0x7f : data);
      break;
    case 14:
      // Bit 7 chooses between enabling and disabling the named bits: 0x82 enables bit 1, 0x02
      // disables it.
      if (data & 0x80)
        v.ier |= data & 0x7f;
      else
        v.ier &= static_cast<uint8_t>(~(data & 0x7f));
      // Flags gather even while disabled, so a new mask can raise the line for one already
      // pending, or drop it.
      if (v.ifr & VIA_INT_ANY) {
        if (!(v.ifr & v.ier & 0x7f)) {
          v.ifr &= 0x7f;
          if (intf.irq_func) intf.irq_func(0);
        }
      } else if (v.ier & v.ifr) {
        v.ifr |= VIA_INT_ANY;
        if (intf.irq_func) intf.irq_func(1);
      }
      break;
    default:
      v.out_a = static_cast<uint8_t>(data);
      output_a(v);
      break;
  }
}

// The stored value lasts until a read or a latching edge replaces it from in_a_func.
void via_set_input_a(int chip, int data) { via_chips[chip].in_a = static_cast<uint8_t>(data); }
void via_set_input_b(int chip, int data) { via_chips[chip].in_b = static_cast<uint8_t>(data); }

void via_set_input_ca1(int chip, int level) {
  Via6522State& v = via_chips[chip];
  level = level ? 1 : 0;
  if (level == v.in_ca1) return;
  // PCR bit 0 names the active level, so 1 means the rising edge. That edge captures the port when
  // latching is on and ends a handshake by raising CA2.
  if (level == (v.pcr & 0x01)) {
    if ((v.acr & ACR_PA_LATCH) && intf_of(v).in_a_func) v.in_a = intf_of(v).in_a_func(0);
    set_int(v, VIA_INT_CA1);
    if (ca2_handshake(v.pcr) && !v.out_ca2) set_ca2(v, 1);
  }
  v.in_ca1 = static_cast<uint8_t>(level);
}

void via_set_input_cb1(int chip, int level) {
  Via6522State& v = via_chips[chip];
  level = level ? 1 : 0;
  if (level == v.in_cb1) return;
  if (level == ((v.pcr >> 4) & 1)) {
    if ((v.acr & ACR_PB_LATCH) && intf_of(v).in_b_func) v.in_b = intf_of(v).in_b_func(0);
    set_int(v, VIA_INT_CB1);
    if (cb2_handshake(v.pcr) && !v.out_cb2) set_cb2(v, 1);
  }
  v.in_cb1 = static_cast<uint8_t>(level);
}

void via_set_input_ca2(int chip, int level) {
  Via6522State& v = via_chips[chip];
  level = level ? 1 : 0;
  if (level == v.in_ca2) return;
  // With bit 3 set CA2 is an output: the level given here is stored but raises no flag.
  if (!(v.pcr & 0x08)) {
    const bool rising_mode = (v.pcr & 0x0c) == 0x04;
    if ((level && rising_mode) || (!level && (v.pcr & 0x0c) == 0x00)) set_int(v, VIA_INT_CA2);
  }
  v.in_ca2 = static_cast<uint8_t>(level);
}

void via_set_input_cb2(int chip, int level) {
  Via6522State& v = via_chips[chip];
  level = level ? 1 : 0;
  if (level == v.in_cb2) return;
  if (!(v.pcr & 0x80)) {
    const bool rising_mode = (v.pcr & 0xc0) == 0x40;
    if ((level && rising_mode) || (!level && (v.pcr & 0xc0) == 0x00)) set_int(v, VIA_INT_CB2);
  }
  v.in_cb2 = static_cast<uint8_t>(level);
}

void via_set_input_sr(int chip, int data) {
  Via6522State& v = via_chips[chip];
  v.sr = static_cast<uint8_t>(data);
  set_int(v, VIA_INT_SR);
}

void via_t1_timeout(int chip) {
  Via6522State& v = via_chips[chip];
  if (v.acr & ACR_T1_CONTINUOUS) {
    // Flipping PB7 at each expiry gives a square wave whose half period is the latch plus 3
    // cycles.
    if (v.acr & ACR_T1_PB7) v.out_b ^= 0x80;
    run_t1(chip);
  } else {
    if (v.acr & ACR_T1_PB7) v.out_b |= 0x80;
    v.t1 = nullptr;  // the one-shot timer goes back to the pool
    v.time1 = now();
  }
  output_b(v);
  set_timer_int(v, VIA_INT_T1);
}

void via_t2_timeout(int chip) {
  Via6522State& v = via_chips[chip];
  // Called before the handle is cleared, since the elapsed time is read from it.
  if (intf_of(v).t2_callback) intf_of(v).t2_callback(v.t2 ? timer_time_elapsed(v.t2) : 0.0);
  v.t2 = nullptr;
  v.time2 = now();
  set_timer_int(v, VIA_INT_T2);
}
