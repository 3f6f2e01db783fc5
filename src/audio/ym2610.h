// The YM2610 (and YM2610B) as a CPU sees it: the interface record, the
// sound-chip table's start, stop and reset of types 2 and 3, the chip
// record, the four bus ports and their handlers, the register dispatch, the
// status and read ports, the two timers and the interrupt line, and the
// state-save registration. The SSG part is an AY-3-8910; the FM engine and
// the ADPCM units sit behind the register writers of fm.h and adpcm.h.
#pragma once

#include <cstdint>

#include "audio/adpcm.h"
#include "audio/ay8910.h"
#include "audio/fm.h"

struct SoundSlot;

enum : int { MAX_2610 = 2 };

struct Ym2610Interface {
  // The SSG part: its irq_handler entries are the YM2610's IRQ handlers
  // (each takes the new state, 1 raised or 0 lowered).
  Ay8910Interface ssg;
  int delta_t_region[MAX_2610];
  int adpcm_a_region[MAX_2610];
  int fm_mixing_level[MAX_2610];  // low half left, high half right
};

struct Ym2610Chip {
  uint8_t regs[512];  // port A register r at r, port B at 0x100 + r
  Opn opn;
  FmChannel ch[6];
  int address1;  // port B address latch
  // ADPCM-A.
  uint8_t adpcm_tl;  // (TL & 0x3f) ^ 0x3f
  uint8_t* pcmbuf;
  uint32_t pcm_size;
  AdpcmAChannel adpcm[6];
  uint16_t adpcmreg[0x30];
  uint8_t adpcm_arrived;  // end flags: bits 0-5 ADPCM-A, bit 7 Delta-T
  DeltaT deltat;
  int ssg_chip;  // the SSG part's AY-3-8910 number
};

// The chip records (null while none exist) and their count.
extern Ym2610Chip* ym2610_chips;
extern int ym2610_chip_total;

// Sound-chip table entries 2 and 3.
int ym2610_start(const SoundSlot* slot);
int ym2610b_start(const SoundSlot* slot);
void ym2610_stop();
void ym2610_reset();
int ym2610_chip_count(const SoundSlot* slot);
int ym2610_chip_clock(const SoundSlot* slot);

// The chip itself. init gives 0, or -1 when records exist already or cannot
// be had.
int ym2610_chip_init(int chips, int clock, int rate, uint8_t** adpcma_base, const uint32_t* adpcma_size,
                     uint8_t** deltat_base, const uint32_t* deltat_size,
                     void (*timer_handler)(int chip, int timer, int count, double step),
                     void (*irq_handler)(int chip, int state));
void ym2610_chip_shutdown();
void ym2610_chip_reset(int chip);
int ym2610_chip_write(int chip, int port, int value);  // gives the IRQ state
uint8_t ym2610_chip_read(int chip, int port);
int ym2610_chip_timer_over(int chip, int timer);  // timer 0 A, 1 B; gives the IRQ state
// The timer and status part's own mode registers 0x20-0x2f.
void opn_write_mode(Ym2610Chip& chip, int reg, int value);

void ym2610_stream_catch_up(int chip);
void ym2610_timer_handler(int chip, int timer, int count, double step);
void ym2610_irq_handler(int chip, int state);
void ym2610_timer_expired(int param);
void ym2610_post_load();
// The pending core timer of a chip's timer (null when none), for tests.
const struct Timer* ym2610_pending_timer(int chip, int timer);

// Bus handlers of chips 0 and 1: 8-bit forms, and the low byte of a 16-bit
// bus.
#define YM2610_HANDLERS(N)                                                          \
  uint8_t ym2610_status_a_##N##_r(uint32_t offset);                                 \
  uint8_t ym2610_data_a_##N##_r(uint32_t offset);                                   \
  uint8_t ym2610_status_b_##N##_r(uint32_t offset);                                 \
  uint16_t ym2610_status_a_##N##_lsb_r(uint32_t offset, uint32_t mem_mask);         \
  uint16_t ym2610_data_a_##N##_lsb_r(uint32_t offset, uint32_t mem_mask);           \
  uint16_t ym2610_status_b_##N##_lsb_r(uint32_t offset, uint32_t mem_mask);         \
  void ym2610_address_a_##N##_w(uint32_t offset, uint8_t data);                     \
  void ym2610_data_a_##N##_w(uint32_t offset, uint8_t data);                        \
  void ym2610_address_b_##N##_w(uint32_t offset, uint8_t data);                     \
  void ym2610_data_b_##N##_w(uint32_t offset, uint8_t data);                        \
  void ym2610_address_a_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask); \
  void ym2610_data_a_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask);    \
  void ym2610_address_b_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask); \
  void ym2610_data_b_##N##_lsb_w(uint32_t offset, uint16_t data, uint32_t mem_mask);
YM2610_HANDLERS(0)
YM2610_HANDLERS(1)
#undef YM2610_HANDLERS
