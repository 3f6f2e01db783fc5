// The CPU interface: one table of operations per CPU type, one record per CPU
// of the running machine, the active CPU and the accessor families.
#pragma once

#include <cstdint>
#include <string>
#include "driver.h"

using IrqCallback = int (*)(int irqline);

// Queries of cpu_info.
enum : int {
  CPU_INFO_REG = 0,
  CPU_INFO_FLAGS = 0x80,
  CPU_INFO_NAME,
  CPU_INFO_FAMILY,
  CPU_INFO_VERSION,
  CPU_INFO_FILE,
  CPU_INFO_CREDITS,
  CPU_INFO_REG_LAYOUT,
  CPU_INFO_WIN_LAYOUT,
};

// Generic register numbers.
enum : int {
  REG_PREVIOUSPC = -1,
  REG_PC = -2,
  REG_SP = -3,
  REG_SP_CONTENTS = -4,
};

// Interrupt line states as the cores see them.
enum : int { CLEAR_LINE = 0, ASSERT_LINE = 1, HOLD_LINE = 2, PULSE_LINE = 3 };

struct CpuInterface {
  uint32_t type_id;
  void (*init)();
  void (*reset)(void* param);
  void (*exit)();
  int (*execute)(int cycles);
  void (*burn)(int cycles);
  uint32_t (*get_context)(void* dst);
  void (*set_context)(void* src);
  const void* (*get_cycle_table)(int which);
  void (*set_cycle_tbl)(int which, void* table);
  uint32_t (*get_reg)(int regnum);
  void (*set_reg)(int regnum, uint32_t value);
  void (*set_irq_line)(int irqline, int linestate);
  void (*set_irq_callback)(IrqCallback callback);
  const char* (*cpu_info)(void* context, int regnum);
  uint32_t (*cpu_dasm)(char* buffer, uint32_t pc);
  uint32_t num_irqs;
  int default_vector;
  int* icount;
  double overclock;
  int irq_int;  // default_irq_line
  uint32_t databus_width;
  uint8_t (*memory_read)(uint32_t address);
  void (*memory_write)(uint32_t address, uint8_t data);
  void* internal_read;
  void* internal_write;
  int pc_offset;
  void (*set_op_base)(uint32_t pc);
  int address_shift;
  uint32_t address_bits;
  uint32_t endianess;  // 0 little-endian, 1 big-endian
  uint32_t align_unit;
  uint32_t max_inst_len;
};

enum { CPU_IS_LE = 0, CPU_IS_BE = 1 };

// The type table, indexed by type number. It is writable so that tests can
// put types of their own into it; the cores' entries are defined by the cores.
extern CpuInterface cpuintrf[CPU_COUNT];
extern const CpuInterface z80_cpu_interface;
extern const CpuInterface m68000_cpu_interface;
extern const CpuInterface m68020_cpu_interface;
// Restores the table to the built-in entries (tests call it after patching).
void cpuintrf_restore_table();

// Set-up and teardown.
int cpuintrf_init();
int cpuintrf_init_cpu(int cpunum, int cputype);
void cpuintrf_exit_cpu(int cpunum);

// Context switching.
void cpuintrf_push_context(int cpunum);
void cpuintrf_pop_context();

// Running by number.
int cpunum_execute(int cpunum, int cycles);
void cpunum_reset(int cpunum, void* param, IrqCallback callback);
uint8_t cpunum_read_byte(int cpunum, uint32_t address);
void cpunum_write_byte(int cpunum, uint32_t address, uint8_t data);
void* cpunum_get_context_ptr(int cpunum);

namespace cpuintrf_detail {
extern int active_cpu;  // the active CPU, -1 none
}  // namespace cpuintrf_detail

int cpu_gettotalcpu();
inline int cpu_getactivecpu() { return cpuintrf_detail::active_cpu; }

// Active CPU.
void activecpu_adjust_icount(int delta);
int activecpu_get_icount();
void activecpu_reset_banking();
void activecpu_set_irq_line(int irqline, int state);
const void* activecpu_get_cycle_table(int which);
void activecpu_set_cycle_tbl(int which, void* table);
uint32_t activecpu_get_reg(int regnum);
void activecpu_set_reg(int regnum, uint32_t value);
uint32_t activecpu_get_pc_byte();
void activecpu_set_op_base(uint32_t address);
uint32_t activecpu_dasm(char* buffer, uint32_t pc);
const char* activecpu_flags();
const char* activecpu_dump_reg(int regnum);
const char* activecpu_dump_state();
int activecpu_default_irq_line();
int activecpu_default_irq_vector();
uint32_t activecpu_address_bits();
uint32_t activecpu_address_mask();
int activecpu_address_shift();
uint32_t activecpu_endianess();
uint32_t activecpu_databus_width();
uint32_t activecpu_align_unit();
uint32_t activecpu_max_inst_len();
const char* activecpu_name();
const char* activecpu_core_family();
const char* activecpu_core_version();
const char* activecpu_core_file();
const char* activecpu_core_credits();
const char* activecpu_reg_layout();
const char* activecpu_win_layout();

// CPU by number.
const void* cpunum_get_cycle_table(int cpunum, int which);
void cpunum_set_cycle_tbl(int cpunum, int which, void* table);
uint32_t cpunum_get_reg(int cpunum, int regnum);
void cpunum_set_reg(int cpunum, int regnum, uint32_t value);
uint32_t cpunum_get_pc_byte(int cpunum);
void cpunum_set_op_base(int cpunum, uint32_t address);
uint32_t cpunum_dasm(int cpunum, char* buffer, uint32_t pc);
const char* cpunum_flags(int cpunum);
const char* cpunum_dump_reg(int cpunum, int regnum);
const char* cpunum_dump_state(int cpunum);
int cpunum_default_irq_line(int cpunum);
int cpunum_default_irq_vector(int cpunum);
uint32_t cpunum_address_bits(int cpunum);
uint32_t cpunum_address_mask(int cpunum);
int cpunum_address_shift(int cpunum);
uint32_t cpunum_endianess(int cpunum);
uint32_t cpunum_databus_width(int cpunum);
uint32_t cpunum_align_unit(int cpunum);
uint32_t cpunum_max_inst_len(int cpunum);
const char* cpunum_name(int cpunum);
const char* cpunum_core_family(int cpunum);
const char* cpunum_core_version(int cpunum);
const char* cpunum_core_file(int cpunum);
const char* cpunum_core_credits(int cpunum);
const char* cpunum_reg_layout(int cpunum);
const char* cpunum_win_layout(int cpunum);

// CPU by type (flag bits 8-15 ignored).
int cputype_default_irq_line(int cputype);
int cputype_default_irq_vector(int cputype);
uint32_t cputype_address_bits(int cputype);
uint32_t cputype_address_mask(int cputype);
int cputype_address_shift(int cputype);
uint32_t cputype_endianess(int cputype);
uint32_t cputype_databus_width(int cputype);
uint32_t cputype_align_unit(int cputype);
uint32_t cputype_max_inst_len(int cputype);
const char* cputype_name(int cputype);
const char* cputype_core_family(int cputype);
const char* cputype_core_version(int cputype);
const char* cputype_core_file(int cputype);
const char* cputype_core_credits(int cputype);
const char* cputype_reg_layout(int cputype);
const char* cputype_win_layout(int cputype);

// Writes the state of every CPU that is set up to the standard output;
// cpu_states_text gives the same text.
void cpu_dump_states();
std::string cpu_states_text();
int cpu_irq_code_to_line(int cpunum, int code, int* vector);
void cpunum_set_m68k_reset_vector(int cpunum, int (*callback)());

// The cycle counter shared by both 68000-family cores.
extern int m68x_icount;
