// The Z80 core: the sound CPU's interpreter and its CPU-interface glue.
#pragma once

#include <array>
#include <cstdint>
#include "cpuintrf.h"

// One interrupting device of a daisy chain. A machine hands an array of them
// to the Z80 as its reset parameter, ended by an entry whose param is -1.
struct Z80DaisyDevice {
  void (*reset)(int param);            // may be null
  int (*interrupt_entry)(int param);   // acknowledge: returns the vector
  void (*reti)(int param);             // end of service
  int param;
};

// A 32-bit register slot: the low byte is F, C, E, L or the low index half,
// the next byte A, B, D, H or the high half. The upper half stays 0.
union Z80Pair {
  struct {
    uint8_t l, h, h2, h3;
  } b;
  struct {
    uint16_t l, h;
  } w;
  uint32_t d;
};

// The live register record; the context calls copy it whole.
struct Z80State {
  IrqCallback irq_callback;  // (first: no word the loop stores sits at the start)
  uint32_t prev_pc;  // instruction now executing; 0xffffffff after an interrupt
  Z80Pair PC, SP;
  Z80Pair AF, BC, DE, HL, IX, IY;
  Z80Pair AF2, BC2, DE2, HL2;
  uint8_t R;   // refresh counter, whole byte counts
  uint8_t R2;  // bit 7 of the value last loaded into R
  uint8_t IFF1, IFF2;
  uint8_t HALT;
  uint8_t IM;
  uint8_t I;
  uint8_t irq_max;      // daisy-chain devices (0-4)
  int8_t request_irq;   // device to be accepted next, -1 none
  int8_t service_irq;   // device in service, -1 none
  uint8_t nmi_state;
  uint8_t irq_state;
  uint8_t int_state[4];  // per device: bit 0 requesting, bit 1 in service
  Z80DaisyDevice daisy[4];
  int32_t extra_cycles;  // charged by interrupt acceptance, not yet taken
};

enum : int { Z80_MAXDAISY = 4, Z80_INT_REQ = 0x01, Z80_INT_IEO = 0x02 };

// Register numbers of z80_get_reg / z80_set_reg / z80_info.
enum : int {
  Z80_PC = 1, Z80_SP, Z80_AF, Z80_BC, Z80_DE, Z80_HL, Z80_IX, Z80_IY,
  Z80_AF2, Z80_BC2, Z80_DE2, Z80_HL2, Z80_R, Z80_I, Z80_IM, Z80_IFF1, Z80_IFF2,
  Z80_HALT, Z80_NMI_STATE, Z80_IRQ_STATE, Z80_DC0, Z80_DC1, Z80_DC2, Z80_DC3,
};

// Cycle-table slots.
enum : int {
  Z80_TABLE_op = 0, Z80_TABLE_cb, Z80_TABLE_ed, Z80_TABLE_xy, Z80_TABLE_xycb, Z80_TABLE_ex,
  Z80_TABLE_COUNT
};

enum : int { Z80_NMI_LINE = 127 };

extern int z80_icount;

// Default T-state tables and the replaceable slots read on every use.
extern const std::array<uint8_t, 256> z80_cycles_main;
extern const std::array<uint8_t, 256> z80_cycles_cb;
extern const std::array<uint8_t, 256> z80_cycles_ed;
extern const std::array<uint8_t, 256> z80_cycles_xy;
extern const std::array<uint8_t, 256> z80_cycles_xycb;
extern const std::array<uint8_t, 256> z80_cycles_extra;
extern const uint8_t* z80_cycle_tables[Z80_TABLE_COUNT];

// Flag tables built by z80_init, and the constant DAA table.
extern uint8_t (&z80_flags_sz)[256];
extern uint8_t (&z80_flags_sz_bit)[256];
extern uint8_t (&z80_flags_szp)[256];
extern uint8_t (&z80_flags_inc)[256];
extern uint8_t (&z80_flags_dec)[256];
extern const std::array<uint16_t, 2048> z80_daa_table;

// Handler tables of the prefix levels (and the unprefixed handlers that EI,
// the prefix entries and the index fallback run).
using Z80Handler = void (*)();
extern const std::array<Z80Handler, 256> z80_op_table;
extern const std::array<Z80Handler, 256> z80_cb_table;
extern const std::array<Z80Handler, 256> z80_dd_table;
extern const std::array<Z80Handler, 256> z80_ed_table;
extern const std::array<Z80Handler, 256> z80_fd_table;
extern const std::array<Z80Handler, 256> z80_ddfdcb_table;

void z80_init();
void z80_reset(void* param);
void z80_exit();
int z80_execute(int cycles);
void z80_burn(int cycles);
uint32_t z80_get_context(void* dst);
void z80_set_context(void* src);
const void* z80_get_cycle_table(int which);
void z80_set_cycle_table(int which, void* table);
uint32_t z80_get_reg(int regnum);
void z80_set_reg(int regnum, uint32_t value);
void z80_set_irq_line(int irqline, int state);
void z80_set_irq_callback(IrqCallback callback);
const char* z80_info(void* context, int regnum);
uint32_t z80_dasm(char* buffer, uint32_t pc);
