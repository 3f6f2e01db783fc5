// The AY-3-8910: registers, ports, and the render that counts in units of
// 1/32768 of an output sample.
#include "audio/ay8910.h"

#include <cstring>
#include <utility>

#include "audio/sndintrf.h"
#include "audio/mixer.h"
#include "audio/streams.h"
#include "cpuintrf.h"
#include "driver.h"
#include "log.h"
#include "strformat.h"

// Emulates the sound chips by counting time in fixed units and measuring, for each output sample,
// how long each tone output was high. Bus writes set a register latch and then pass through
// synced_write, which has the stream rendered up to now before a sound register changes;
// ay8910_write_reg then turns the register bytes into periods, volumes and envelope state.
// ay8910_render works from that derived state and carries the counters over to the next call. A
// chip needs its sample rate, clock step and volume table in place before a reset writes its
// registers.
Ay8910 ay8910_chips[MAX_8910];

namespace {

// Register numbers in the chip's own order. Registers 0-5 pair a low byte with a 4-bit high part
// for each channel, and code below relies on the ports coming last, since reg < AY_PORTA means a
// register that shapes the sound.
enum : int {
  AY_AFINE = 0, AY_ACOARSE, AY_BFINE, AY_BCOARSE, AY_CFINE, AY_CCOARSE, AY_NOISEPER, AY_ENABLE,
  AY_AVOL, AY_BVOL, AY_CVOL, AY_EFINE, AY_ECOARSE, AY_ESHAPE, AY_PORTA, AY_PORTB,
};

int chip_count = 0;    // chips in use
int first_number = 0;  // the first chip number of the last start

const Ay8910Interface* interface_of(const SoundSlot* slot) {
  return static_cast<const Ay8910Interface*>(slot->sound_interface);
}

unsigned previous_pc() { return static_cast<unsigned>(activecpu_get_reg(REG_PREVIOUSPC)); }

// Counter units for a period register value; 0 counts as 1.
int tone_period(const Ay8910& psg, int value) {
  // The product is formed in 64 bits before it is narrowed. With an update_step of 7707, a
  // register value of 100 gives 770700 units between two flips of the output, about 23.5 samples.
  const int64_t p = static_cast<int64_t>(value) * psg.update_step;
  return p == 0 ? psg.update_step : static_cast<int>(p);
}

// A period change moves the counter by the difference, never below 1.
void retime(int& count, int& period, int new_period) {
  // The time already spent in the running period is kept. With count 300 of period 1000, 700 units
  // have passed; a new period of 400 gives 300 + 400 - 1000 = -300, which becomes 1, so the
  // overdue flip comes at once.
  count += new_period - period;
  period = new_period;
  if (count < 1) count = 1;
}

// Bit 4 hands the channel to the envelope. A fixed level has 4 bits while the table has 32
// entries, so level n uses entry 2n + 1: level 15 gives entry 31, full volume, and level 1 gives
// entry 3. Level 0 is set apart because entry 1 is not silent.
unsigned channel_volume(const Ay8910& psg, int reg) {
  const int level = psg.regs[reg] & 0x0f;
  if (psg.regs[reg] & 0x10) return psg.vol_e;
  return level ? psg.vol_table[2 * level + 1] : psg.vol_table[0];
}

// Must follow each change of vol_e, because the render multiplies by vol_a, vol_b and vol_c and
// does not look at vol_e itself. Channels on a fixed volume keep theirs.
void take_envelope_volume(Ay8910& psg) {
  if (psg.env_a) psg.vol_a = psg.vol_e;
  if (psg.env_b) psg.vol_b = psg.vol_e;
  if (psg.env_c) psg.vol_c = psg.vol_e;
}

// Fills the table from the top down: entry 31 is 32767, entry 30 is 27570, and so on. Entry 0 is
// set by hand, as repeated division would leave a small value there instead of silence.
void build_volume_table(Ay8910& psg) {
  double out = 32767;
  for (int i = 31; i > 0; i--) {
    psg.vol_table[i] = static_cast<unsigned>(out + 0.5);
    out /= 1.188502227;  // 1.5 dB
  }
  psg.vol_table[0] = 0;
}

// One tone channel over a piece of a sample. With the noise mask's bit set,
// high_units gains the units during which the output is high.
inline void tone_piece(int& count, uint8_t& out, int period, int piece, int& high_units, bool counted) {
  // The rest of a high stretch is added in advance, and what reaches beyond the piece is taken off
  // at the end. Example: out 1, count 100, period 300, piece 1000. high_units goes 100, 400, 700
  // while count goes -900, -300, 300; taking off the last 300 leaves 400, which is the 100 units
  // before the first flip plus one full high period.
  if (counted) {
    if (out) high_units += count;
    count -= piece;
    while (count <= 0) {
      count += period;
      if (count > 0) {
        out ^= 1;
        if (out) high_units += period;
        break;
      }
      // Two flips fit here, so out ends as it was, and exactly one of the two periods was high,
      // whichever level came first.
      count += period;
      high_units += period;
    }
    if (out) high_units -= count;
  } else {
    // The same counter walk without the sum: while noise holds the channel low, the tone must
    // still keep its phase.
    count -= piece;
    while (count <= 0) {
      count += period;
      if (count > 0) {
        out ^= 1;
        break;
      }
      count += period;
    }
  }
}

// One sample's step of the envelope counter (while it is not holding).
inline void envelope_sample(Ay8910& psg, int period_e, int& count_e, int& count_env) {
  // The envelope moves once per sample, by a whole sample's units. A period shorter than a sample
  // makes the loop below take several steps at once, so count_env can drop well below 0.
  count_e -= AY_STEP;
  if (count_e > 0) return;
  do {
    count_env--;
    count_e += period_e;
  } while (count_e <= 0);
  if (count_env < 0) {
    // A held envelope stops at step 0, and attack then decides the level: entry 0 when attack is
    // 0, entry 31 when it is 0x1f. Flipping attack first makes an alternating shape hold at the
    // opposite end from where its ramp finished.
    if (psg.hold) {
      if (psg.alternate) psg.attack ^= 0x1f;
      psg.holding = 1;
      count_env = 0;
    } else {
      // Bit 5 of the negative count tells whether an odd number of ramps has passed. At -1 it is
      // set and the direction flips; at -33 two ramps have passed, it is clear and the direction
      // stays. The mask then gives step 31 in both cases.
      if (psg.alternate && (count_env & 0x20)) psg.attack ^= 0x1f;
      count_env &= 0x1f;
    }
  }
  psg.vol_e = psg.vol_table[count_env ^ psg.attack];
  take_envelope_volume(psg);
}

// One step of the noise generator: the output flips where bits 0 and 1
// differ.
inline void noise_step(int& rng, uint8_t& output_n) {
  // Adding 1 sets bit 1 just when the low two bits are 01 or 10. The shift register must not be 0,
  // because it would then stay 0 and the noise output would stop changing; a nonzero value cannot
  // turn into 0 here.
  if ((rng + 1) & 2) output_n = static_cast<uint8_t>(~output_n);
  if (rng & 1) rng ^= 0x28000;
  rng >>= 1;
}

// Keeps an idle counter from running out during a render of `total` units.
inline void push(int& count, int total) {
  // A count of 1 or more ends up above total, so no flip happens during the render. Taking total
  // off again leaves the old count: 5 becomes 65541 for two samples (65536 units) and returns to
  // 5, which freezes the phase.
  if (count <= total) count += total;
}

// Sets up the records and opens one stream of three mixer channels per chip; 1 means failure. The
// registers are not written here, so periods and counters stay 0 until register writes, such as
// those of ay8910_reset_chip, fill them in.
int start_chips(const SoundSlot* slot) {
  const Ay8910Interface* intf = interface_of(slot);
  const int first = chip_count;
  if (intf->num < 0 || first + intf->num > MAX_8910) return 1;
  first_number = first;
  chip_count = intf->num;
  const char* type_name = sound_chip_name(slot);
  for (int i = 0; i < intf->num; i++) {
    const int chip = first + i;
    Ay8910& psg = ay8910_chips[chip];
    std::memset(&psg, 0, sizeof psg);
    // Has to come before ay8910_set_clock, which computes the step from this rate, and after the
    // memset, which would clear it.
    psg.sample_rate = Machine->sample_rate;
    psg.port_a_read = intf->port_a_read[i];
    psg.port_b_read = intf->port_b_read[i];
    psg.port_a_write = intf->port_a_write[i];
    psg.port_b_write = intf->port_b_write[i];
    std::string names[3];
    const char* name_ptrs[3];
    int levels[3];
    for (int c = 0; c < 3; c++) {
      names[c] = string_printf("%s #%d Ch %c", type_name, i, 'A' + c);
      name_ptrs[c] = names[c].c_str();
      levels[c] = intf->mixing_level[i] & 0xffff;
    }
    psg.channel = stream_open_multi(3, name_ptrs, levels, psg.sample_rate, chip, ay8910_render);
    if (psg.channel == -1) return 1;
    ay8910_set_clock(chip, intf->baseclock);
    build_volume_table(psg);
  }
  return 0;
}

// The render-first rule of a data write: registers 0-12 render only when
// the value changes; register 13 always does (it restarts the envelope).
void synced_write(int chip, int reg, int value) {
  // Samples up to now must be made with the old value, so the render comes before the write. The
  // mask makes the comparison with the stored byte valid. Ports 14 and 15 don't affect the sound
  // and cause no render.
  Ay8910& psg = ay8910_chips[chip];
  value &= 0xff;
  if (reg < AY_PORTA && (reg == AY_ESHAPE || value != psg.regs[reg])) stream_render_to_now(psg.channel, 0);
  ay8910_write_reg(chip, reg, value);
}

// The bus handlers of chip N.
template <int N>
uint8_t data_r(uint32_t) {
  return static_cast<uint8_t>(ay8910_read_reg(N, ay8910_chips[N].register_latch));
}
template <int N>
uint16_t data_lsb_r(uint32_t, uint32_t) {
  return static_cast<uint16_t>(ay8910_read_reg(N, ay8910_chips[N].register_latch) & 0xff);
}
template <int N>
uint16_t data_msb_r(uint32_t, uint32_t) {
  return static_cast<uint16_t>((ay8910_read_reg(N, ay8910_chips[N].register_latch) & 0xff) << 8);
}
template <int N>
void address_w(uint32_t, uint8_t data) {
  ay8910_chips[N].register_latch = data & 0x0f;
}
template <int N>
void address_lsb_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  // A clear bit in mem_mask marks a data line that takes part in the write. The latch changes if
  // the whole low byte is driven; a write to the other half of the bus leaves it alone.
  if ((mem_mask & 0xff) == 0) ay8910_chips[N].register_latch = data & 0x0f;
}
template <int N>
void address_msb_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  if ((mem_mask & 0xff00) == 0) ay8910_chips[N].register_latch = (data >> 8) & 0x0f;
}
template <int N>
void data_w(uint32_t, uint8_t data) {
  const int latch = ay8910_chips[N].register_latch;
  if (latch <= 15) synced_write(N, latch, data);
}
template <int N>
void data_lsb_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  const int latch = ay8910_chips[N].register_latch;
  if ((mem_mask & 0xff) == 0 && latch <= 15) synced_write(N, latch, data & 0xff);
}
template <int N>
void data_msb_w(uint32_t, uint16_t data, uint32_t mem_mask) {
  const int latch = ay8910_chips[N].register_latch;
  if ((mem_mask & 0xff00) == 0 && latch <= 15) synced_write(N, latch, (data >> 8) & 0xff);
}

}  // namespace

int ay8910_chips_in_use() { return chip_count; }

int ay8910_start(const SoundSlot* slot) { return start_chips(slot); }

int ay8910_start_after(const SoundSlot* slot) {
  if (chip_count + interface_of(slot)->num > MAX_8910) return 1;
  return start_chips(slot);
}

// The records and their streams are left as they are; just the counts move back.
void ay8910_release_after() {
  // The chips of the last start are given back.
  chip_count = first_number;
  first_number = 0;
}

void ay8910_reset() {
  for (int chip = 0; chip < chip_count; chip++) ay8910_reset_chip(chip);
}

// The AY-3-8910 and YM2610 records both begin with {number of chips, clock
// in Hz}; the queries read just those two words.
int ay8910_chip_count(const SoundSlot* slot) {
  int32_t words[2];
  // Copying the words out avoids reading one record type through a pointer to another.
  std::memcpy(words, slot->sound_interface, sizeof words);
  return words[0];
}
int ay8910_chip_clock(const SoundSlot* slot) {
  int32_t words[2];
  std::memcpy(words, slot->sound_interface, sizeof words);
  return words[1];
}

// The order matters: last_enable must be -1 before register 7 is written, so that both ports get
// their 0xff whatever their earlier direction. The writes go through ay8910_write_reg, so nothing
// is rendered first, and the two port registers keep their bytes.
void ay8910_reset_chip(int chip) {
  Ay8910& psg = ay8910_chips[chip];
  psg.register_latch = 0;
  psg.rng = 1;
  psg.output_a = psg.output_b = psg.output_c = 0;
  psg.output_n = 0xff;
  psg.last_enable = -1;
  for (int r = 0; r < AY_PORTA; r++) ay8910_write_reg(chip, r, 0);
}

void ay8910_set_clock(int chip, int clock) {
  Ay8910& psg = ay8910_chips[chip];
  // The step is the number of counter units in 8 chip clocks. At 44100 Hz output and a 1500000 Hz
  // clock it is 44100 * 32768 * 8 / 1500000 = 7707. The product passes 32 bits, hence the wide
  // type. Periods already set keep their length until their registers are written again.
  psg.update_step = clock > 0 ? static_cast<int>(static_cast<int64_t>(psg.sample_rate) * AY_STEP * 8 / clock) : 0;
}

void ay8910_set_volume(int chip, int channel, int volume) {
  const Ay8910& psg = ay8910_chips[chip];
  for (int c = 0; c < 3; c++)
    if (channel == c || channel == -1) mixer_set_channel_volume(psg.channel + c, volume);
}

void ay8910_port_w(int chip, int a0, int data) {
  Ay8910& psg = ay8910_chips[chip];
  if ((a0 & 1) == 0) {
    psg.register_latch = data & 0x0f;
  } else if (psg.register_latch <= 15) {
    synced_write(chip, psg.register_latch, data);
  }
}

int ay8910_port_r(int chip) { return ay8910_read_reg(chip, ay8910_chips[chip].register_latch) & 0xff; }

void ay8910_write_reg_synced(int chip, int reg, int value) {
  if (reg >= 0 && reg <= 15) synced_write(chip, reg, value);
}

// Stores the byte, trims it in place to the bits the register has, so reads return the trimmed
// value, and derives the state the render uses. It does not bring the stream up to date; callers
// who change the sound in mid-stream use the synced form.
void ay8910_write_reg(int chip, int reg, int value) {
  if (reg < 0 || reg > 15) return;
  Ay8910& psg = ay8910_chips[chip];
  psg.regs[reg] = static_cast<uint8_t>(value);
  switch (reg) {
    case AY_AFINE:
    case AY_ACOARSE:
      psg.regs[AY_ACOARSE] &= 0x0f;
      retime(psg.count_a, psg.period_a, tone_period(psg, psg.regs[AY_AFINE] | psg.regs[AY_ACOARSE] << 8));
      break;
    case AY_BFINE:
    case AY_BCOARSE:
      psg.regs[AY_BCOARSE] &= 0x0f;
      retime(psg.count_b, psg.period_b, tone_period(psg, psg.regs[AY_BFINE] | psg.regs[AY_BCOARSE] << 8));
      break;
    case AY_CFINE:
    case AY_CCOARSE:
      psg.regs[AY_CCOARSE] &= 0x0f;
      retime(psg.count_c, psg.period_c, tone_period(psg, psg.regs[AY_CFINE] | psg.regs[AY_CCOARSE] << 8));
      break;
    case AY_NOISEPER:
      psg.regs[AY_NOISEPER] &= 0x1f;
      retime(psg.count_n, psg.period_n, tone_period(psg, psg.regs[AY_NOISEPER]));
      break;
    case AY_ENABLE: {
      const int enable = psg.regs[AY_ENABLE];
      // Bits 6 and 7 make a port an output. A handler is called when its port's direction changes,
      // or on the first write after a reset: a port turned to output sends the byte stored
      // earlier, one turned to input sends 0xff.
      if (psg.last_enable == -1 || ((psg.last_enable ^ enable) & 0x40)) {
        if (psg.port_a_write) psg.port_a_write(0, (enable & 0x40) ? psg.regs[AY_PORTA] : 0xff);
      }
      if (psg.last_enable == -1 || ((psg.last_enable ^ enable) & 0x80)) {
        if (psg.port_b_write) psg.port_b_write(0, (enable & 0x80) ? psg.regs[AY_PORTB] : 0xff);
      }
      psg.last_enable = enable;
      break;
    }
    case AY_AVOL:
    case AY_BVOL:
    case AY_CVOL: {
      psg.regs[reg] &= 0x1f;
      const uint8_t env = (psg.regs[reg] & 0x10) ? 1 : 0;
      const unsigned vol = channel_volume(psg, reg);
      if (reg == AY_AVOL) psg.env_a = env, psg.vol_a = vol;
      if (reg == AY_BVOL) psg.env_b = env, psg.vol_b = vol;
      if (reg == AY_CVOL) psg.env_c = env, psg.vol_c = vol;
      break;
    }
    case AY_EFINE:
    case AY_ECOARSE: {
      // This is the time for one of the 32 steps of a ramp. With a step of 7707, a register value
      // of 256 gives 1972992 units, about 60 samples a step. A value of 0 counts as half a step,
      // unlike the tones, where it counts as 1.
      int64_t p = static_cast<int64_t>(psg.regs[AY_EFINE] | psg.regs[AY_ECOARSE] << 8) * psg.update_step;
      if (p > 0x3fffffff) p = 0x3fffffff;  // a clock far below the chip's range
      retime(psg.count_e, psg.period_e, p == 0 ? psg.update_step / 2 : static_cast<int>(p));
      break;
    }
    case AY_ESHAPE:
      psg.regs[AY_ESHAPE] &= 0x0f;
      psg.attack = (psg.regs[AY_ESHAPE] & 0x04) ? 0x1f : 0x00;
      // Without bit 3 the envelope makes one ramp and ends silent. Copying attack into alternate
      // does this: shape 4 rises from entry 0 to 31, then the flip turns attack to 0 and the hold
      // rests on entry 0. Shape 0 falls to entry 0 and needs no flip.
      if ((psg.regs[AY_ESHAPE] & 0x08) == 0) {
        psg.hold = 1;
        psg.alternate = psg.attack;
      } else {
        psg.hold = psg.regs[AY_ESHAPE] & 0x01;
        psg.alternate = psg.regs[AY_ESHAPE] & 0x02;
      }
      // Any write to this register restarts the ramp, even with the same value. count_env runs
      // down from 31, and XOR with attack turns the falling ramp into a rising one.
      psg.count_e = psg.period_e;
      psg.count_env = 0x1f;
      psg.holding = 0;
      psg.vol_e = psg.vol_table[psg.count_env ^ psg.attack];
      take_envelope_volume(psg);
      break;
    case AY_PORTA:
      // The byte has been stored above even when the port is an input, so a later switch to output
      // through register 7 sends it.
      if (psg.regs[AY_ENABLE] & 0x40) {
        if (psg.port_a_write)
          psg.port_a_write(0, psg.regs[AY_PORTA]);
        else
          log_printf("PC %04x: warning - write %02x to 8910 #%d Port A\n", previous_pc(), psg.regs[AY_PORTA], chip);
      } else {
        log_printf("warning: write to 8910 #%d Port A set as input - ignored\n", chip);
      }
      break;
    case AY_PORTB:
      if (psg.regs[AY_ENABLE] & 0x80) {
        if (psg.port_b_write)
          psg.port_b_write(0, psg.regs[AY_PORTB]);
        else
          log_printf("PC %04x: warning - write %02x to 8910 #%d Port B\n", previous_pc(), psg.regs[AY_PORTB], chip);
      } else {
        log_printf("warning: write to 8910 #%d Port B set as input - ignored\n", chip);
      }
      break;
    default: break;
  }
}

// Reading a port changes state: the handler's result replaces the stored byte, even if the port is
// set as output. Without a handler, the last stored byte is returned.
int ay8910_read_reg(int chip, int reg) {
  if (reg < 0 || reg > 15) return 0;
  Ay8910& psg = ay8910_chips[chip];
  if (reg == AY_PORTA) {
    if (psg.regs[AY_ENABLE] & 0x40) log_printf("warning: read from 8910 #%d Port A set as output\n", chip);
    if (psg.port_a_read)
      psg.regs[AY_PORTA] = psg.port_a_read(0);
    else
      log_printf("PC %04x: warning - read 8910 #%d Port A\n", previous_pc(), chip);
  } else if (reg == AY_PORTB) {
    if (psg.regs[AY_ENABLE] & 0x80) log_printf("warning: read from 8910 #%d Port B set as output\n", chip);
    if (psg.port_b_read)
      psg.regs[AY_PORTB] = psg.port_b_read(0);
    else
      log_printf("PC %04x: warning - read 8910 #%d Port B\n", previous_pc(), chip);
  }
  return psg.regs[reg];
}

// On a cache line of its own start, so that where the linker puts it does
// not move its loops across line boundaries.
[[gnu::aligned(64)]] void ay8910_render(int chip, int16_t** buffers, int length) {
  Ay8910& psg = ay8910_chips[chip];
  int16_t* out_a = buffers[0];
  int16_t* out_b = buffers[1];
  int16_t* out_c = buffers[2];
  const uint8_t enable = psg.regs[AY_ENABLE];
  // The total has to fit an int, so length must stay below 65536, and push adds to it further.
  const int total = length * AY_STEP;

  // Idle channels are pushed past the render instead of toggling through it.
  if (enable & 0x01) {
    // With its tone switched off, a channel counts as constantly high, so it passes the noise, or
    // a steady level if noise is off too. At volume 0 the output is left alone and just the
    // counter is frozen.
    push(psg.count_a, total);
    psg.output_a = 1;
  } else if (psg.regs[AY_AVOL] == 0) {
    push(psg.count_a, total);
  }
  if (enable & 0x02) {
    push(psg.count_b, total);
    psg.output_b = 1;
  } else if (psg.regs[AY_BVOL] == 0) {
    push(psg.count_b, total);
  }
  if (enable & 0x04) {
    push(psg.count_c, total);
    psg.output_c = 1;
  } else if (psg.regs[AY_CVOL] == 0) {
    push(psg.count_c, total);
  }
  if ((enable & 0x38) == 0x38) push(psg.count_n, total);

  // The render works on locals and stores them back at the end.
  int count_a = psg.count_a, count_b = psg.count_b, count_c = psg.count_c;
  int count_n = psg.count_n, count_e = psg.count_e;
  const int period_a = psg.period_a, period_b = psg.period_b, period_c = psg.period_c;
  const int period_n = psg.period_n, period_e = psg.period_e;
  uint8_t output_a = psg.output_a, output_b = psg.output_b, output_c = psg.output_c, output_n = psg.output_n;
  int rng = psg.rng;
  int count_env = psg.count_env;
  // Bits 3-5 switch noise off per channel. output_n is 0xff or 0, so after the OR a channel's bit
  // is set when its noise is off or the noise is high at the moment, which is when its tone may be
  // counted.
  int noise_mask = output_n | enable;

  // Three channels at volume 0 and off the envelope give nothing: their
  // counters (pushed above) only run down, and the noise generator and the
  // envelope step as they would.
  const bool silent = !(psg.regs[AY_AVOL] | psg.regs[AY_BVOL] | psg.regs[AY_CVOL]) &&
                      !(psg.vol_a | psg.vol_b | psg.vol_c) && !(psg.env_a | psg.env_b | psg.env_c);
  if (silent) {
    const size_t bytes = sizeof(int16_t) * static_cast<size_t>(length > 0 ? length : 0);
    std::memset(out_a, 0, bytes);
    std::memset(out_b, 0, bytes);
    std::memset(out_c, 0, bytes);
    count_a -= total;
    count_b -= total;
    count_c -= total;
    int left = total;
    // Jumps from one noise step to the next instead of going sample by sample. A step falling
    // exactly on the end of the render is taken now, as in the full loop, so count_n stays above
    // 0.
    while (left >= count_n) {
      left -= count_n;
      noise_step(rng, output_n);
      count_n = period_n;
    }
    count_n -= left;
    for (int s = 0; s < length && !psg.holding; s++) envelope_sample(psg, period_e, count_e, count_env);
  } else {
    for (int s = 0; s < length; s++) {
      int high_a = 0, high_b = 0, high_c = 0;
      int left = AY_STEP;
      do {
        // The sample is cut wherever the noise steps, so noise_mask is constant within a piece and
        // the tone counters can cross it in one go.
        const int piece = count_n < left ? count_n : left;
        tone_piece(count_a, output_a, period_a, piece, high_a, noise_mask & 0x08);
        tone_piece(count_b, output_b, period_b, piece, high_b, noise_mask & 0x10);
        tone_piece(count_c, output_c, period_c, piece, high_c, noise_mask & 0x20);
        count_n -= piece;
        if (count_n <= 0) {
          noise_step(rng, output_n);
          noise_mask = output_n | enable;
          count_n += period_n;
        }
        left -= piece;
      } while (left > 0);

      if (!psg.holding) envelope_sample(psg, period_e, count_e, count_env);

      // A channel high for the full 32768 units gives exactly its volume; one high for half of
      // them at volume 32767 gives 16383. The product stays below 2^32, and the result fits 16
      // bits.
      out_a[s] = static_cast<int16_t>((static_cast<unsigned>(high_a) * psg.vol_a) >> 15);
      out_b[s] = static_cast<int16_t>((static_cast<unsigned>(high_b) * psg.vol_b) >> 15);
      out_c[s] = static_cast<int16_t>((static_cast<unsigned>(high_c) * psg.vol_c) >> 15);
    }
  }

  // The volumes, attack and holding are absent here because envelope_sample writes them straight
  // into the record.
  psg.count_a = count_a;
  psg.count_b = count_b;
  psg.count_c = count_c;
  psg.count_n = count_n;
  psg.count_e = count_e;
  psg.output_a = output_a;
  psg.output_b = output_b;
  psg.output_c = output_c;
  psg.output_n = output_n;
  psg.rng = rng;
  psg.count_env = static_cast<int8_t>(count_env);
}

// Copies the state as the last render or register write left it; nothing is rendered here.
Ay8910Motion ay8910_motion(int chip) {
  const Ay8910& psg = ay8910_chips[chip];
  Ay8910Motion m{};
  m.count[0] = psg.count_a;
  m.count[1] = psg.count_b;
  m.count[2] = psg.count_c;
  m.count[3] = psg.count_n;
  m.count[4] = psg.count_e;
  m.output[0] = psg.output_a;
  m.output[1] = psg.output_b;
  m.output[2] = psg.output_c;
  m.output[3] = psg.output_n;
  m.count_env = psg.count_env;
  m.env[0] = psg.hold;
  m.env[1] = psg.alternate;
  m.env[2] = psg.attack;
  m.env[3] = psg.holding;
  m.rng = psg.rng;
  return m;
}

// The registers must be written before this call: the clamps use the periods, and the envelope
// volume reaches the channels through flags set by the volume registers. Writing register 13
// afterwards would restart the envelope and lose the restored position.
void ay8910_set_motion(int chip, const Ay8910Motion& m) {
  Ay8910& psg = ay8910_chips[chip];
  psg.count_a = m.count[0];
  psg.count_b = m.count[1];
  psg.count_c = m.count[2];
  psg.count_n = m.count[3];
  psg.count_e = m.count[4];
  psg.output_a = m.output[0] ? 1 : 0;
  psg.output_b = m.output[1] ? 1 : 0;
  psg.output_c = m.output[2] ? 1 : 0;
  psg.output_n = m.output[3] ? 0xff : 0;
  // The mask, together with attack being 0 or 0x1f, keeps the index into vol_table within 0-31.
  psg.count_env = static_cast<int8_t>(m.count_env & 0x1f);
  psg.hold = m.env[0] ? 1 : 0;
  psg.alternate = m.env[1];
  psg.attack = m.env[2] ? 0x1f : 0;
  psg.holding = m.env[3] ? 1 : 0;
  psg.rng = m.rng & 0x1ffff;
  if (psg.rng == 0) psg.rng = 1;
  // A counter that a file holds at 0 or below would stall no render, but
  // the chip never leaves one there, nor one above its period.
  const std::pair<int*, int> counters[] = {{&psg.count_a, psg.period_a}, {&psg.count_b, psg.period_b},
                                           {&psg.count_c, psg.period_c}, {&psg.count_n, psg.period_n},
                                           {&psg.count_e, psg.period_e}};
  for (const auto& [c, period] : counters) {
    if (*c < 1) *c = 1;
    // A period not yet set is 0, and clamping to it would undo the minimum of 1 from the line
    // before.
    if (period >= 1 && *c > period) *c = period;
  }
  psg.vol_e = psg.vol_table[psg.count_env ^ psg.attack];
  take_envelope_volume(psg);
}

// Bus handlers get an offset but no chip number, so each chip needs its own named functions. These
// forward to the templates above, and the list of chips must match the declarations in the header.
#define AY8910_HANDLERS(N)                                                                                            \
  uint8_t ay8910_data_##N##_r(uint32_t offset) { return data_r<N>(offset); }                                          \
  uint16_t ay8910_data_##N##_lsb_r(uint32_t offset, uint32_t mask) { return data_lsb_r<N>(offset, mask); }            \
  uint16_t ay8910_data_##N##_msb_r(uint32_t offset, uint32_t mask) { return data_msb_r<N>(offset, mask); }            \
  void ay8910_address_##N##_w(uint32_t offset, uint8_t data) { address_w<N>(offset, data); }                          \
  void ay8910_address_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mask) { address_lsb_w<N>(offset, data, mask); } \
  void ay8910_address_##N##_msb_w(uint32_t offset, uint16_t data, uint32_t mask) { address_msb_w<N>(offset, data, mask); } \
  void ay8910_data_##N##_w(uint32_t offset, uint8_t data) { data_w<N>(offset, data); }                                \
  void ay8910_data_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mask) { data_lsb_w<N>(offset, data, mask); }  \
  void ay8910_data_##N##_msb_w(uint32_t offset, uint16_t data, uint32_t mask) { data_msb_w<N>(offset, data, mask); }
AY8910_HANDLERS(0)
AY8910_HANDLERS(1)
AY8910_HANDLERS(2)
AY8910_HANDLERS(3)
AY8910_HANDLERS(4)
#undef AY8910_HANDLERS
