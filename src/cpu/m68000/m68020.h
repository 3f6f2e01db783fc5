// The 68020-class core ("68020" CPU type): its CPU-interface entry points.
#pragma once

#include <cstdint>

#include "cpu/m68000/m68kregs.h"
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


// The RESET-instruction callback shared by the 68000-family cores; null
// selects the built-in one, which does nothing.
void m68x_set_reset_callback(int (*callback)());
