// The 68000 core: register record, memory interface, CPU-interface entry.
#pragma once

#include <cstdint>

#include "cpu/m68000/m68kmemory.h"
#include "cpu/m68000/m68kregs.h"
#include "cpuintrf.h"

// The cell that holds the function the RESET instruction calls.
using M68000ResetCallback = void (*)();

// The register record. One live instance; get/set context copy it whole.
struct M68000Context {
  uint32_t dar[16];      // D0-D7, then A0-A7 (A7 is the active stack pointer)
  uint32_t ssp;          // supervisor SP while in user mode
  uint32_t sr_high;      // T (bit 7), S (bit 5), interrupt mask (bits 0-2)
  uint32_t flags;        // C bit 0, Z bit 6, N bit 7, V bit 11 (current outside a slice)
  uint32_t x;            // extend flag in bit 0
  uint32_t pc;           // masked to the bus's address width
  uint32_t level;        // bits 0-2 pending level, bit 7 stopped
  uint16_t sr;           // SR image for state saving (filled just before a save)
  IrqCallback irq_callback;
  uint32_t ppc;          // opcode address of the last instruction that accessed memory
  M68000ResetCallback* reset_callback;
  uint32_t sfc, dfc;
  uint32_t usp;          // user SP while in supervisor mode
  uint32_t vbr;
  uint32_t cpu_version;
  uint32_t last_jump;    // unmasked target of the last taken branch, jump, return or exception
  M68kMemoryInterface memory;
  // Condition codes while running: C is 0 or 1, V and N are bit 31 of
  // their words, Z is set when notz is 0. Packed into `flags` at every
  // slice end and context copy.
  uint32_t flag_c, flag_v, flag_n, notz;
  // Set when the CPU fetched an odd address-error vector while processing
  // an address error: it stays halted until the next reset.
  int halted;
};

extern M68000Context m68000_context;
extern M68kMemoryInterface m68000_memory;
extern const M68kMemoryInterface m68000_default_memory;
extern const uint16_t m68000_ccr_to_flags[32];
extern const uint8_t m68000_exception_cycles[48];

// An entry of the dispatch table: the opcode, the PC past it and the cycle
// counter, which the handler stores as the live PC and counter (see
// threaded in m68000_ops.h).
using M68000Handler = void (*)(uint32_t opcode, uint32_t pc, int32_t cycles);
extern M68000Handler m68000_dispatch_table[65536];

// Execution model.
void m68000_build_dispatch_table();
void m68000_run();
void m68000_run_exit();
void m68000_exception(uint32_t vector);

// CPU-interface entry points.
void m68000_init();
void m68000_reset(void* param);
void m68000_exit();
int m68000_execute(int cycles);
uint32_t m68000_get_context(void* dst);
void m68000_set_context(void* src);
uint32_t m68000_get_reg(int regnum);
void m68000_set_reg(int regnum, uint32_t value);
void m68000_set_irq_line(int irqline, int state);
void m68000_set_irq_callback(IrqCallback callback);
const char* m68000_info(void* context, int regnum);
uint32_t m68000_dasm(char* buffer, uint32_t pc);

// Helpers of the 24-bit bus.
uint32_t m68000_read_long(uint32_t address);
void m68000_write_long(uint32_t address, uint32_t data);
void m68000_change_pc(uint32_t pc);
void m68000_raise_irq(uint32_t level);
void m68000_clear_irq();
void m68000_set_reset_callback(M68000ResetCallback* cell);
void m68000_state_register(const char* module);
void m68000_pre_save();
void m68000_post_load();
