// The YM2610's OPN FM engine: operators, channels, the per-chip tables and
// the timer and status part that the chip interface drives, the mode and
// channel register writers, and the stream render of the chip's stereo
// output (the FM channels with the ADPCM units mixed in).
#pragma once

#include <cstdint>

struct Ym2610Chip;

// One operator (four per channel, stored in register order: the register
// block's offsets 0, 4, 8 and 12 hold operators 1, 3, 2 and 4).
struct FmSlot {
  int detune_row;   // one of the 8 rows of the chip's detune table
  int tl;           // (TL & 0x7f) << 3
  uint8_t ksr_shift;  // 3 - KS
  uint8_t ar_index;   // 0 or 32 + 2 x AR
  int ar, d1r, d2r, rr;  // positions in the rate table
  uint8_t ssg;      // SSG-EG type, stored only
  uint8_t ksr;      // current key-scale code
  int mul;          // 2 x MUL, 1 for MUL 0
  uint32_t cnt;     // phase counter
  int incr;         // phase step; -1 when the channel must be refreshed
  uint8_t state;    // 0 off, 1 release, 2 sustain, 3 decay, 4 attack
  int32_t volume;   // attenuation, 16.16
  int sl;           // sustain level, 16.16
  int eg_ar, eg_d1r, eg_d2r, eg_rr;  // envelope increments
  uint32_t tll;     // latched total level
  int key;          // 1 while keyed
  int amon;         // AM enable mask: 0 or all ones
  int ams;          // AM depth
};

// Where an operator's output goes.
enum FmTarget : uint8_t { FM_TO_NONE = 0, FM_TO_C1, FM_TO_MEM, FM_TO_C2, FM_TO_OUT };

struct FmChannel {
  FmSlot slot[4];
  uint8_t algo;
  uint8_t fb;             // FB + 6, or 0 for FB 0
  int32_t op1_out[2];     // the two feedback samples
  uint8_t connect[4];     // FmTarget of operators 1-4
  int pms;
  int ams;
  uint32_t fc;            // F-number step
  uint8_t kcode;
};

// The timer and status part.
struct OpnState {
  uint8_t index;       // chip number
  int clock;
  int rate;
  double freqbase;     // clock / rate / 144; 0 when the rate is 0
  double timer_base;   // 144 / clock seconds
  double busy_expiry;  // only a state load sets it
  uint8_t address;     // port A address latch
  uint8_t irq;
  uint8_t irqmask;
  uint8_t status;      // bit 0 timer A, bit 1 timer B
  uint32_t mode;       // register 0x27
  uint8_t prescaler;
  uint8_t fn_h;        // F-number high latch
  int ta, tac;         // timer A value (10 bits) and count
  uint8_t tb;
  int tbc;
  void (*timer_handler)(int chip, int timer, int count, double step);
  void (*irq_handler)(int chip, int state);
};

// Channel 3's special frequencies.
struct FmSlot3 {
  uint32_t fc[3];
  uint8_t fn_h;
  uint8_t kcode[3];
};

enum : uint8_t { OPN_TYPE_SSG = 0x01, OPN_TYPE_LFOPAN = 0x04, OPN_TYPE_6CH = 0x08, OPN_TYPE_ADPCM = 0x20 };
enum : uint8_t { OPN_TYPE_YM2610 = OPN_TYPE_SSG | OPN_TYPE_LFOPAN | OPN_TYPE_6CH | OPN_TYPE_ADPCM };

struct Opn {
  uint8_t type;
  OpnState st;
  int32_t dt_tab[8][32];
  int32_t eg_tab[128];
  uint32_t fn_table[2048];
  int32_t lfo_freq[8];
  FmSlot3 sl3;
  uint32_t pan[6 * 2];  // left and right masks of each channel
  uint32_t lfo_cnt;
  int lfo_inc;
};

// The shared tables, built once by the chip init, and the LFO waveform
// (512 entries) that the chip init builds.
void ym2610_init_tables();
extern int32_t ym2610_lfo_wave[512];
// The chip's detune, rate and F-number tables and LFO steps, from its
// frequency base (chip reset).
void opn_init_tables(Ym2610Chip& chip);
// Every FM channel silent: F-number step 0, each operator's SSG-EG type 0,
// envelope off, attenuation at its maximum (chip reset).
void opn_reset_channels(Ym2610Chip& chip);
// Register 0x22 (LFO), 0x28 (key on and off), and the CSM key of a timer A
// overflow; the chip interface handles the timer registers 0x24-0x27.
void opn_write_lfo(Ym2610Chip& chip, int value);
void opn_write_key(Ym2610Chip& chip, int value);
void opn_csm_key(Ym2610Chip& chip);
// Channel registers 0x30-0xb6, or with 0x100 for port B.
void opn_write_reg(Ym2610Chip& chip, int reg, int value);
// After a state load, before anything renders: the file's frequency
// latches, key codes and steps, feedback samples and each operator's
// envelope state, attenuation, total level and key brought into the
// ranges the engine works with (a key code indexes the detune table).
void opn_bound_loaded(Ym2610Chip& chip);
// Makes the next render reload its per-chip values.
void ym2610_forget_cached_chip();

// Stream callbacks: buffer 0 left, buffer 1 right.
void ym2610_render(int chip, int16_t** buffers, int length);
void ym2610b_render(int chip, int16_t** buffers, int length);
