// The 68020-class core ("68020" CPU type): its CPU-interface entry points.
#pragma once

#include <cstdint>

#include "cpuintrf.h"

void m68020_init();
void m68020_reset(void* param);
void m68020_exit();
int m68020_execute(int cycles);
uint32_t m68020_get_context(void* dst);
void m68020_set_context(void* src);
uint32_t m68020_get_reg(int regnum);
void m68020_set_reg(int regnum, uint32_t value);
void m68020_set_irq_line(int irqline, int state);
void m68020_set_irq_callback(IrqCallback callback);
const char* m68020_info(void* context, int query);
uint32_t m68020_dasm(char* buffer, uint32_t pc);

// Register numbers of the core (its info texts use the same numbers).
enum : int {
  M68K_PC = 1, M68K_SP, M68K_ISP, M68K_USP, M68K_MSP, M68K_SR, M68K_VBR, M68K_SFC, M68K_DFC,
  M68K_CACR, M68K_CAAR, M68K_PREF_ADDR, M68K_PREF_DATA,
  M68K_D0, M68K_D1, M68K_D2, M68K_D3, M68K_D4, M68K_D5, M68K_D6, M68K_D7,
  M68K_A0, M68K_A1, M68K_A2, M68K_A3, M68K_A4, M68K_A5, M68K_A6, M68K_A7,
};

// The RESET-instruction callback shared by the 68000-family cores; null
// selects the built-in one, which does nothing.
void m68x_set_reset_callback(int (*callback)());
