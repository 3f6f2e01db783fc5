// The YM2610 chip interface: ports, register dispatch, status, timers, the
// IRQ line, reset and the state-save registration.
#include "audio/ym2610.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/sndintrf.h"
#include "audio/streams.h"
#include "common.h"
#include "driver.h"
#include "state.h"
#include "strformat.h"
#include "timer.h"

// Routes CPU accesses at a chip's four ports to its parts: an AY-3-8910 for the SSG registers, the
// FM engine, the ADPCM-A channels and the Delta-T unit. Data bytes are also kept in regs, from
// which a state load replays the settings. Start opens the SSG chips first, then a two-channel
// stream per chip, and then creates the records. A timer's load bit starts a one-shot core timer,
// whose expiry can set a status flag and starts the next one. Status and mask together drive the
// IRQ line, and its handler is called only when the line changes.
Ym2610Chip* ym2610_chips = nullptr;
int ym2610_chip_total = 0;

namespace {

const Ym2610Interface* intf = nullptr;
// The first of the two mixer channels of each chip's FM and ADPCM stream.
int stream_channel[MAX_2610];
// Indexed by chip, then 0 for timer A and 1 for timer B; null while no core timer is pending.
Timer* timer_slot[MAX_2610][2];
// What a state file keeps of each SSG part's counters and envelope; the
// pre-save fills it, the post-load puts it back after the register replay.
Ay8910Motion ssg_motion[MAX_2610];
// The AY-3-8910 number of chip 0's SSG part: the AY chip count before the
// start.
int first_ssg = 0;

const Ym2610Interface* interface_of(const SoundSlot* slot) {
  return static_cast<const Ym2610Interface*>(slot->sound_interface);
}

// irq remembers the line's level, so a second flag arriving while the line is up does not call the
// handler again. It is set before the call, so a handler that reads or writes the chip already
// meets the new level.
void raise_irq_if_due(OpnState& st) {
  if (!st.irq && (st.status & st.irqmask)) {
    st.irq = 1;
    if (st.irq_handler) st.irq_handler(st.index, 1);
  }
}

// The line falls only when no unmasked flag is left: with both timer flags set, clearing one keeps
// it up.
void lower_irq_if_clear(OpnState& st) {
  if (st.irq && !(st.status & st.irqmask)) {
    st.irq = 0;
    if (st.irq_handler) st.irq_handler(st.index, 0);
  }
}

void set_status(OpnState& st, uint8_t flag) {
  st.status |= flag;
  raise_irq_if_due(st);
}

void reset_status(OpnState& st, uint8_t flag) {
  st.status &= static_cast<uint8_t>(~flag);
  lower_irq_if_clear(st);
}

// The count is in units of timer_base seconds; a count of 0 asks for the timer to be stopped.
void start_timer(OpnState& st, int timer, int count) {
  if (st.timer_handler) st.timer_handler(st.index, timer, count, st.timer_base);
}

// Register 0x27: the flag resets, then the load bits of timers B and A.
void write_timer_mode(OpnState& st, int v) {
  st.mode = static_cast<uint32_t>(v);
  if (v & 0x20) reset_status(st, 0x02);
  if (v & 0x10) reset_status(st, 0x01);
  // A count other than 0 marks a running timer. A load bit written again leaves that timer alone,
  // so a write that only clears flags does not restart it; a cleared load bit stops it.
  if (v & 0x02) {
    if (st.tbc == 0) {
      // Timer B counts in steps of 16: a tb of 0xF0 gives (256 - 240) << 4 = 256 units, and 0
      // gives the longest count, 4096.
      st.tbc = (256 - st.tb) << 4;
      start_timer(st, 1, st.tbc);
    }
  } else if (st.tbc != 0) {
    st.tbc = 0;
    start_timer(st, 1, 0);
  }
  if (v & 0x01) {
    if (st.tac == 0) {
      // Timer A counts up from its 10-bit value: a ta of 1000 leaves 24 units, 0 leaves 1024.
      st.tac = 1024 - st.ta;
      start_timer(st, 0, st.tac);
    }
  } else if (st.tac != 0) {
    st.tac = 0;
    start_timer(st, 0, 0);
  }
}

// Gives 0 on success and 1 on failure. model_b picks the YM2610B's render callback and the other
// way of starting the AY chips; the rest is the same for both models.
int start_common(const SoundSlot* slot, bool model_b) {
  const int rate = Machine->sample_rate;
  intf = interface_of(slot);
  const int num = intf->ssg.num;
  if (num > MAX_2610 || num < 0) return 1;
  first_ssg = ay8910_chips_in_use();
  if ((model_b ? ay8910_start_after(slot) : ay8910_start(slot)) != 0) return 1;
  std::memset(timer_slot, 0, sizeof timer_slot);

  uint8_t* adpcma_base[MAX_2610] = {};
  uint32_t adpcma_size[MAX_2610] = {};
  uint8_t* deltat_base[MAX_2610] = {};
  uint32_t deltat_size[MAX_2610] = {};
  const char* type_name = sound_chip_name(slot);
  for (int i = 0; i < num; i++) {
    const std::string names[2] = {string_printf("%s #%d Ch%d", type_name, i, 1),
                                  string_printf("%s #%d Ch%d", type_name, i, 2)};
    const char* name_ptrs[2] = {names[0].c_str(), names[1].c_str()};
    // One int packs both levels: 0x00400080 gives 0x80 for the first channel and 0x40 for the
    // second.
    const uint32_t level = static_cast<uint32_t>(intf->fm_mixing_level[i]);
    const int levels[2] = {static_cast<int>(level & 0xffff), static_cast<int>(level >> 16)};
    // The chip number i goes along as param, which tells the render callback which record to use.
    stream_channel[i] = stream_open_multi(2, name_ptrs, levels, rate, i, model_b ? ym2610b_render : ym2610_render);
    if (stream_channel[i] == -1) return 1;
    adpcma_base[i] = memory_region_base(intf->adpcm_a_region[i]);
    adpcma_size[i] = memory_region_size(intf->adpcm_a_region[i]);
    deltat_base[i] = memory_region_base(intf->delta_t_region[i]);
    deltat_size[i] = memory_region_size(intf->delta_t_region[i]);
  }
  // Runs after the AY start because it resets each chip, and that reset already sets the clock of
  // the chip's SSG part.
  if (ym2610_chip_init(num, intf->ssg.baseclock, rate, adpcma_base, adpcma_size, deltat_base, deltat_size,
                       ym2610_timer_handler, ym2610_irq_handler) != 0)
    return 1;
  return 0;
}

// Registers addresses inside the chip record, not values, so the record must stay where it is
// while the registrations are in use. Core timers are not registered: tac and tbc are enough for
// the post-load to start them again.
void save_state(int chip) {
  Ym2610Chip& c = ym2610_chips[chip];
  OpnState& st = c.opn.st;
  const char* mod = "YM2610";
  state_save_add_u8(mod, chip, "regs", c.regs, 512);
  state_save_add_double(mod, chip, "BusyExpire", &st.busy_expiry, 1);
  state_save_add_u8(mod, chip, "address", &st.address, 1);
  state_save_add_u8(mod, chip, "IRQ", &st.irq, 1);
  state_save_add_u8(mod, chip, "IRQ MASK", &st.irqmask, 1);
  state_save_add_u8(mod, chip, "status", &st.status, 1);
  state_save_add_u32(mod, chip, "mode", &st.mode, 1);
  state_save_add_u8(mod, chip, "prescaler", &st.prescaler, 1);
  state_save_add_u8(mod, chip, "freq latch", &st.fn_h, 1);
  state_save_add_int(mod, chip, "TIMER A", &st.ta);
  state_save_add_int(mod, chip, "TIMER Acnt", &st.tac);
  state_save_add_u8(mod, chip, "TIMER B", &st.tb, 1);
  state_save_add_int(mod, chip, "TIMER Bcnt", &st.tbc);
  // The slot array follows the register layout, so slot[1] is saved under SLOT3 and slot[2] under
  // SLOT2.
  static const int slot_number[4] = {1, 3, 2, 4};  // register order
  for (int ch = 0; ch < 6; ch++) {
    FmChannel& fc = c.ch[ch];
    const std::string cmod = string_printf("%s.CH%d", mod, ch);
    state_save_add_s32(cmod.c_str(), chip, "feedback", fc.op1_out, 2);
    state_save_add_u32(cmod.c_str(), chip, "phasestep", &fc.fc, 1);
    for (int s = 0; s < 4; s++) {
      FmSlot& sl = fc.slot[s];
      const std::string smod = string_printf("%s.CH%d.SLOT%d", mod, ch, slot_number[s]);
      state_save_add_u32(smod.c_str(), chip, "phasecount", &sl.cnt, 1);
      state_save_add_u8(smod.c_str(), chip, "state", &sl.state, 1);
      state_save_add_s32(smod.c_str(), chip, "volume", &sl.volume, 1);
      state_save_add_u32(smod.c_str(), chip, "totallevel", &sl.tll, 1);
    }
  }
  state_save_add_u32(mod, chip, "slot3fc", c.opn.sl3.fc, 3);
  state_save_add_u8(mod, chip, "slot3fh", &c.opn.sl3.fn_h, 1);
  state_save_add_u8(mod, chip, "slot3kc", c.opn.sl3.kcode, 3);
  state_save_add_int(mod, chip, "address1", &c.address1);
  state_save_add_u8(mod, chip, "arrivedFlag", &c.adpcm_arrived, 1);
  for (int ch = 0; ch < 6; ch++) {
    AdpcmAChannel& a = c.adpcm[ch];
    const std::string cmod = string_printf("%s.CH%d", mod, ch);
    state_save_add_u8(cmod.c_str(), chip, "flag", &a.flag, 1);
    state_save_add_u8(cmod.c_str(), chip, "data", &a.now_data, 1);
    state_save_add_u32(cmod.c_str(), chip, "addr", &a.now_addr, 1);
    state_save_add_u32(cmod.c_str(), chip, "step", &a.now_step, 1);
    state_save_add_s32(cmod.c_str(), chip, "a_acc", &a.adpcm_acc, 1);
    state_save_add_s32(cmod.c_str(), chip, "a_step", &a.adpcm_step, 1);
    state_save_add_s32(cmod.c_str(), chip, "a_out", &a.adpcm_out, 1);
  }
  DeltaT& d = c.deltat;
  state_save_add_u8(mod, chip, "DeltaT.portstate", &d.portstate, 1);
  state_save_add_u32(mod, chip, "DeltaT.address", &d.now_addr, 1);
  state_save_add_u32(mod, chip, "DeltaT.step", &d.now_step, 1);
  state_save_add_s32(mod, chip, "DeltaT.acc", &d.acc, 1);
  state_save_add_s32(mod, chip, "DeltaT.adpcmd", &d.adpcmd, 1);
  state_save_add_s32(mod, chip, "DeltaT.adpcml", &d.adpcml, 1);
  state_save_add_s32(mod, chip, "DeltaT.old_leveling", &d.old_leveling, 1);
  state_save_add_s32(mod, chip, "DeltaT.next_leveling", &d.next_leveling, 1);
  // The FM engine's LFO counter, each channel's key code (it sets detune and
  // key scaling at every refresh) and each operator's key (without it a
  // note sounding in the file could never be keyed off).
  state_save_add_u32("YM2610.FM", chip, "lfocnt", &c.opn.lfo_cnt, 1);
  for (int ch = 0; ch < 6; ch++) {
    state_save_add_u8(string_printf("YM2610.FM.CH%d", ch).c_str(), chip, "keycode", &c.ch[ch].kcode, 1);
    for (int s = 0; s < 4; s++)
      state_save_add_int(string_printf("YM2610.FM.CH%d.SLOT%d", ch, slot_number[s]).c_str(), chip, "key",
                         &c.ch[ch].slot[s].key);
  }
  // The SSG part's counters, outputs, envelope and noise register.
  Ay8910Motion& m = ssg_motion[chip];
  const char* ssg = "YM2610.SSG";
  state_save_add_s32(ssg, chip, "count", m.count, 5);
  state_save_add_u8(ssg, chip, "output", m.output, 4);
  state_save_add_s8(ssg, chip, "envstep", &m.count_env, 1);
  state_save_add_u8(ssg, chip, "envelope", m.env, 4);
  state_save_add_s32(ssg, chip, "noise", &m.rng, 1);
}

// Renders the chip's two streams (the FM and ADPCM one, the SSG's) up to
// now.
void render_to_now(int chip) {
  // An interval of 0 renders whatever is pending, unlike the 100 microseconds that register writes
  // allow.
  stream_render_to_now(stream_channel[chip], 0);
  stream_render_to_now(ay8910_chips[ym2610_chips[chip].ssg_chip].channel, 0);
}

// A state file holds the chips as of the moment of the save: the streams
// are rendered up to then first.
void pre_save() {
  for (int i = 0; i < ym2610_chip_total; i++) {
    render_to_now(i);
    // Taken after the rendering, which moves these counters on.
    ssg_motion[i] = ay8910_motion(ym2610_chips[i].ssg_chip);
  }
}

template <int N>
uint8_t status_a_r(uint32_t) { return ym2610_chip_read(N, 0); }
template <int N>
uint8_t data_a_r(uint32_t) { return ym2610_chip_read(N, 1); }
template <int N>
uint8_t status_b_r(uint32_t) { return ym2610_chip_read(N, 2); }
template <int N, int Port>
void port_w(uint32_t, uint8_t data) { ym2610_chip_write(N, Port, data); }
template <int N, int Port>
void port_lsb_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  // Set bits in mem_mask mark the bits the CPU does not write, so an access to the high byte alone
  // is ignored.
  if ((mem_mask & 0xff) == 0) ym2610_chip_write(N, Port, data & 0xff);
}

}  // namespace

int ym2610_start(const SoundSlot* slot) { return start_common(slot, false); }
int ym2610b_start(const SoundSlot* slot) { return start_common(slot, true); }

void ym2610_stop() {
  // The pending timers go before the records their expiry would use.
  for (auto& chip_slots : timer_slot)
    for (Timer*& t : chip_slots) {
      if (t) timer_release(t);
      t = nullptr;
    }
  ym2610_chip_shutdown();
  ay8910_release_after();
  intf = nullptr;
}

void ym2610_reset() {
  // Nothing to do before a start or after a stop. The second bound in the loop covers a start that
  // ended before the records were created, when the count of records is 0.
  if (!intf) return;
  for (int i = 0; i < intf->ssg.num && i < ym2610_chip_total; i++) ym2610_chip_reset(i);
}

// The AY functions can take the same slot because ssg is the first member of Ym2610Interface, so a
// pointer to the record is also a pointer to its AY part. Moving ssg would break this.
int ym2610_chip_count(const SoundSlot* slot) { return ay8910_chip_count(slot); }
int ym2610_chip_clock(const SoundSlot* slot) { return ay8910_chip_clock(slot); }

int ym2610_chip_init(int chips, int clock, int rate, uint8_t** adpcma_base, const uint32_t* adpcma_size,
                     uint8_t** deltat_base, const uint32_t* deltat_size,
                     void (*timer_handler)(int, int, int, double), void (*irq_handler)(int, int)) {
  // Existing records must be shut down first; replacing them here would lose the old block.
  if (ym2610_chips) return -1;
  if (chips < 0 || chips > MAX_2610) return -1;
  ym2610_chip_total = chips;
  ym2610_forget_cached_chip();
  // At least one record is allocated, so that a count of 0 still gives a pointer other than null.
  // Zeroed memory leaves the counts, flags and handlers of a new record at a defined start.
  ym2610_chips = static_cast<Ym2610Chip*>(std::calloc(chips > 0 ? chips : 1, sizeof(Ym2610Chip)));
  if (!ym2610_chips) {
    ym2610_chip_total = 0;
    return -1;
  }
  ym2610_init_tables();
  for (int i = 0; i < chips; i++) {
    Ym2610Chip& c = ym2610_chips[i];
    // The SSG parts were started in one run, so chip i has the i-th AY number from first_ssg on.
    c.ssg_chip = first_ssg + i;
    c.opn.st.index = static_cast<uint8_t>(i);
    c.opn.type = OPN_TYPE_YM2610;
    c.opn.st.clock = clock;
    c.opn.st.rate = rate;
    c.opn.st.timer_handler = timer_handler;
    c.opn.st.irq_handler = irq_handler;
    c.pcmbuf = adpcma_base[i];
    c.pcm_size = adpcma_size[i];
    c.deltat.memory = deltat_base[i];
    c.deltat.memory_size = deltat_size[i];
    // The Delta-T unit reports its end in the same byte as the ADPCM-A channels, which lets one
    // read of port 2 show them all.
    c.deltat.end_flag = &c.adpcm_arrived;
    // Needs the clock, rate, handlers and SSG number set above.
    ym2610_chip_reset(i);
  }
  adpcma_init_tables();
  for (int i = 0; i < chips; i++) save_state(i);
  state_save_add_presave(pre_save);
  state_save_add_postload(ym2610_post_load);
  return 0;
}

void ym2610_chip_shutdown() {
  // Setting the pointer to null is what lets ym2610_chip_init run again.
  std::free(ym2610_chips);
  ym2610_chips = nullptr;
  ym2610_chip_total = 0;
}

// Brings a chip to its start state, keeping the clock, rate, memory and handlers that init stored.
// It is used both by init and by a later machine reset, so it must also cope with running timers
// and a raised IRQ line.
void ym2610_chip_reset(int chip) {
  Ym2610Chip& c = ym2610_chips[chip];
  OpnState& st = c.opn.st;
  // FM phase steps per output sample: an 8 MHz clock at 44100 Hz gives about 1.26. Without sound
  // the rate is 0 and the division is left out.
  st.freqbase = st.rate ? static_cast<double>(st.clock) / st.rate / 144.0 : 0.0;
  st.timer_base = 144.0 / st.clock;
  // A quarter of the chip clock: 8 MHz gives the SSG part 2 MHz.
  ay8910_set_clock(c.ssg_chip, st.clock * 2 / 8);
  opn_init_tables(c);
  ay8910_reset_chip(c.ssg_chip);
  st.irqmask = 0x03;
  raise_irq_if_due(st);
  lower_irq_if_clear(st);
  st.busy_expiry = 0;
  // Clears both flags and, with both load bits 0, stops the running timers. It must come before
  // tac and tbc are zeroed, since a count of 0 reads as stopped and the core timers would stay
  // pending.
  opn_write_mode(c, 0x27, 0x30);
  st.mode = 0;
  st.status = 0;
  lower_irq_if_clear(st);
  st.ta = st.tac = 0;
  st.tb = 0;
  st.tbc = 0;
  opn_reset_channels(c);
  for (int r = 0xb4; r <= 0xb6; r++) {
    opn_write_reg(c, r, 0xc0);
    opn_write_reg(c, r | 0x100, 0xc0);
  }
  // Ends at 0xb2, so the 0xc0 just written to 0xb4-0xb6 stays.
  for (int r = 0x30; r <= 0xb2; r++) {
    opn_write_reg(c, r, 0);
    opn_write_reg(c, r | 0x100, 0);
  }
  adpcm_reset(c);
}

void opn_write_mode(Ym2610Chip& chip, int reg, int value) {
  OpnState& st = chip.opn.st;
  switch (reg) {
    case 0x22: opn_write_lfo(chip, value); break;
    // Timer A's value is split: 0x24 holds the upper eight bits and 0x25 the lower two. Writing
    // 0x80 and then 0x02 gives 0x202, or 514, and a count of 510. A running timer keeps its count;
    // the new value is used at the next load or expiry.
    case 0x24: st.ta = (st.ta & 0x03) | ((value & 0xff) << 2); break;
    case 0x25: st.ta = (st.ta & 0x3fc) | (value & 0x03); break;
    case 0x26: st.tb = static_cast<uint8_t>(value); break;
    case 0x27: write_timer_mode(st, value); break;
    case 0x28: opn_write_key(chip, value); break;
    default: break;
  }
}

// Ports 0 and 2 latch an address, ports 1 and 3 write data to it. The two latches are separate and
// keep their value, so several data bytes can go to one register.
int ym2610_chip_write(int chip, int port, int value) {
  Ym2610Chip& c = ym2610_chips[chip];
  OpnState& st = c.opn.st;
  const uint8_t v = static_cast<uint8_t>(value);
  switch (port & 3) {
    case 0:
      st.address = v;
      // The AY chip has a latch of its own, which must follow for the data write and for reads
      // through port 1.
      if (v <= 0x0f) ay8910_port_w(c.ssg_chip, 0, v);
      break;
    case 1: {
      const int addr = st.address;
      c.regs[addr] = v;
      switch (addr & 0xf0) {
        case 0x00: ay8910_port_w(c.ssg_chip, 1, v); break;
        case 0x10:
          // Pending samples are rendered before the register changes, as they belong to the old
          // setting.
          ym2610_stream_catch_up(chip);
          if (addr == 0x1c) {
            // Flag control: a set bit masks that unit's end flag and clears it.
            const uint8_t d = static_cast<uint8_t>(~v);
            // A value of 0x81 gives d = 0x7e: channel 0 and Delta-T lose their mask bits, and bits
            // 0 and 7 of the end flags are cleared.
            for (int ch = 0; ch < 6; ch++) c.adpcm[ch].flag_mask = static_cast<uint8_t>(d & (1 << ch));
            c.deltat.flag_mask = d & 0x80;
            c.adpcm_arrived &= d;
          } else {
            // The Delta-T unit numbers its registers from 0, so 0x1b reaches it as 0x0b.
            deltat_write_reg(c.deltat, addr - 0x10, v);
          }
          break;
        case 0x20:
          ym2610_stream_catch_up(chip);
          opn_write_mode(c, addr, v);
          break;
        default:
          ym2610_stream_catch_up(chip);
          opn_write_reg(c, addr, v);
          break;
      }
      break;
    }
    case 2: c.address1 = v; break;
    case 3: {
      ym2610_stream_catch_up(chip);
      const int addr = c.address1;
      c.regs[0x100 | addr] = v;
      // Below 0x30 port B belongs to ADPCM-A; from there on it is the FM engine's second bank,
      // marked by 0x100.
      if (addr < 0x30)
        adpcma_write_reg(c, addr, v);
      else
        opn_write_reg(c, addr | 0x100, v);
      break;
    }
  }
  return st.irq;
}

uint8_t ym2610_chip_read(int chip, int port) {
  Ym2610Chip& c = ym2610_chips[chip];
  OpnState& st = c.opn.st;
  switch (port & 3) {
    case 0:
      // The busy bit is not stored in status but derived from the time: 0x80 is added until
      // busy_expiry has passed. Setting the expiry to 0 then spares later reads the look at the
      // clock.
      if (st.busy_expiry != 0) {
        if (st.busy_expiry - timer_current_time() > 0) return static_cast<uint8_t>((st.status | 0x80) & 0x83);
        st.busy_expiry = 0;
      }
      return st.status & 0x83;
    case 1:
      if (st.address < 0x10) return static_cast<uint8_t>(ay8910_port_r(c.ssg_chip));
      // Beyond the SSG registers only address 0xff answers, with 1.
      return st.address == 0xff ? 1 : 0;
    case 2: return c.adpcm_arrived;
    default: return 0;
  }
}

// The flag is set only if its enable bit in mode is on, but the timer is started again either way,
// with the value its registers hold now. Timer A can also key FM channels in CSM mode, hence the
// rendering before it.
int ym2610_chip_timer_over(int chip, int timer) {
  Ym2610Chip& c = ym2610_chips[chip];
  OpnState& st = c.opn.st;
  if (timer == 0) {
    ym2610_stream_catch_up(chip);
    if (st.mode & 0x04) set_status(st, 0x01);
    st.tac = 1024 - st.ta;
    start_timer(st, 0, st.tac);
    if (st.mode & 0x80) opn_csm_key(c);
  } else {
    if (st.mode & 0x08) set_status(st, 0x02);
    st.tbc = (256 - st.tb) << 4;
    start_timer(st, 1, st.tbc);
  }
  return st.irq;
}

// Less than 100 microseconds of sound is left pending, which saves many tiny renders when
// registers are written in bursts. At 44100 Hz, with 22 microseconds per sample, five pending
// samples are rendered and four are not.
void ym2610_stream_catch_up(int chip) { stream_render_to_now(stream_channel[chip], 100); }

// A start is ignored while a core timer is pending, so a caller that wants a new period must stop
// the old one first.
void ym2610_timer_handler(int chip, int timer, int count, double step) {
  Timer*& slot = timer_slot[chip][timer];
  if (count == 0) {
    if (slot) timer_release(slot);
    slot = nullptr;
  } else if (!slot) {
    // Chip and timer share one int: chip 1 with timer B gives 1 | 1 << 7 = 129, which
    // ym2610_timer_expired splits again.
    slot = timer_start_oneshot(count * step, chip | timer << 7, ym2610_timer_expired);
  }
}

void ym2610_timer_expired(int param) {
  const int chip = param & 0x7f;
  const int timer = param >> 7;
  // The slot is emptied before the chip hears of the expiry; otherwise the restart from
  // ym2610_chip_timer_over would find it taken and the timer would run only once.
  timer_slot[chip][timer] = nullptr;
  if (chip < ym2610_chip_total) ym2610_chip_timer_over(chip, timer);
}

void ym2610_irq_handler(int chip, int state) {
  // After ym2610_stop has cleared intf no handler is called.
  if (intf && intf->ssg.irq_handler[chip]) intf->ssg.irq_handler[chip](state);
}

const Timer* ym2610_pending_timer(int chip, int timer) { return timer_slot[chip][timer]; }

namespace {

// A state file's timer, latch and status values brought into the ranges
// the chip works with: a 10-bit timer A and its count of 1-1024 (0 stopped),
// timer B's count of 16-4096, the port B address byte, the status flags and
// a finite busy time. A count out of range restarts from its timer's value.
void bound_loaded(Ym2610Chip& c) {
  OpnState& st = c.opn.st;
  // Masked first, since a replaced timer A count is worked out from it.
  st.ta &= 0x3ff;
  if (st.tac < 0 || st.tac > 1024) st.tac = 1024 - st.ta;
  if (st.tbc < 0 || st.tbc > 4096) st.tbc = (256 - st.tb) << 4;
  st.mode &= 0xff;
  st.status &= 0x03;
  st.irq = st.irq ? 1 : 0;
  if (!std::isfinite(st.busy_expiry)) st.busy_expiry = 0;
  // Keeps 0x100 | address1 inside the 512 bytes of regs at the next data write.
  c.address1 &= 0xff;
  opn_bound_loaded(c);
  adpcm_bound_loaded(c);
}

}  // namespace

// Rebuilds what the file does not hold from the register bytes it does: the values are bounded
// first, then the registers are replayed and the core timers matched to the counts. The writers
// are called directly and not through ym2610_chip_write, which leaves the loaded address latches
// as they are.
void ym2610_post_load() {
  for (int i = 0; i < ym2610_chip_total; i++) {
    Ym2610Chip& c = ym2610_chips[i];
    bound_loaded(c);
    // What the streams still owe before this moment is the old state's.
    render_to_now(i);
    for (int r = 0; r < 16; r++) {
      // Each SSG register takes two writes, its number and then its value.
      ay8910_port_w(c.ssg_chip, 0, r);
      ay8910_port_w(c.ssg_chip, 1, c.regs[r]);
    }
    // The replay restarted the envelope; the counters go back to the file's.
    ay8910_set_motion(c.ssg_chip, ssg_motion[i]);
    for (int r = 0x30; r < 0x9e; r++) {
      // Each bank has three channels, so an address whose low two bits are 3, such as 0x33,
      // belongs to none. Registers 0xa0-0xaf are not replayed, as the phase steps and key codes
      // come from the file.
      if ((r & 3) == 3) continue;
      opn_write_reg(c, r, c.regs[r]);
      opn_write_reg(c, r | 0x100, c.regs[r | 0x100]);
    }
    for (int r = 0xb0; r < 0xb6; r++) {
      if ((r & 3) == 3) continue;
      opn_write_reg(c, r, c.regs[r]);
      opn_write_reg(c, r | 0x100, c.regs[r | 0x100]);
    }
    opn_write_lfo(c, c.regs[0x22]);
    // Register 0 of ADPCM-A, which keys channels on and off, is left out; the channels' flags and
    // addresses were loaded and a replay would disturb them.
    adpcma_write_reg(c, 1, c.regs[0x101]);
    for (int r = 0x08; r < 0x0e; r++) adpcma_write_reg(c, r, c.regs[0x100 + r]);
    adpcma_post_load(c);
    deltat_post_load(c.deltat, &c.regs[0x10]);
    // A timer the file has counting runs from here; one it has stopped stops.
    OpnState& st = c.opn.st;
    // Both hold the whole period, not the time left of it.
    const int counts[2] = {st.tac, st.tbc};
    for (int t = 0; t < 2; t++) {
      if (counts[t] == 0) {
        // Releases a timer still pending from before the load; it would otherwise expire into the
        // new state.
        ym2610_timer_handler(i, t, 0, st.timer_base);
      } else if (!timer_slot[i][t]) {
        ym2610_timer_handler(i, t, counts[t], st.timer_base);
      }
    }
  }
  ym2610_forget_cached_chip();
}

// Bus handlers get no chip number, so each chip needs functions of its own; N is pasted into the
// name and also picks the template instance. The lsb readers give the byte in the low half of the
// word and ignore the mask.
#define YM2610_HANDLERS(N)                                                                                          \
  uint8_t ym2610_status_a_##N##_r(uint32_t offset) { return status_a_r<N>(offset); }                                \
  uint8_t ym2610_data_a_##N##_r(uint32_t offset) { return data_a_r<N>(offset); }                                    \
  uint8_t ym2610_status_b_##N##_r(uint32_t offset) { return status_b_r<N>(offset); }                                \
  uint16_t ym2610_status_a_##N##_lsb_r(uint32_t offset, uint32_t) { return status_a_r<N>(offset); }                 \
  uint16_t ym2610_data_a_##N##_lsb_r(uint32_t offset, uint32_t) { return data_a_r<N>(offset); }                     \
  uint16_t ym2610_status_b_##N##_lsb_r(uint32_t offset, uint32_t) { return status_b_r<N>(offset); }                 \
  void ym2610_address_a_##N##_w(uint32_t offset, uint8_t data) { port_w<N, 0>(offset, data); }                      \
  void ym2610_data_a_##N##_w(uint32_t offset, uint8_t data) { port_w<N, 1>(offset, data); }                         \
  void ym2610_address_b_##N##_w(uint32_t offset, uint8_t data) { port_w<N, 2>(offset, data); }                      \
  void ym2610_data_b_##N##_w(uint32_t offset, uint8_t data) { port_w<N, 3>(offset, data); }                         \
  void ym2610_address_a_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mask) { port_lsb_w<N, 0>(offset, data, mask); } \
  void ym2610_data_a_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mask) { port_lsb_w<N, 1>(offset, data, mask); }    \
  void ym2610_address_b_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mask) { port_lsb_w<N, 2>(offset, data, mask); } \
  void ym2610_data_b_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mask) { port_lsb_w<N, 3>(offset, data, mask); }
YM2610_HANDLERS(0)
YM2610_HANDLERS(1)
#undef YM2610_HANDLERS
