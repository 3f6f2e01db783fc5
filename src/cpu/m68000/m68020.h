// The 68020-class core ("68020" CPU type): one interpreter for four models of
// the 68000 family (68000, 68010, 68EC020, 68020) on a single live state
// record, with its CPU-interface entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/m68000/m68kmemory.h"
#include "cpu/m68000/m68kregs.h"
#include "cpuintrf.h"

// The models as the outside numbers them (core register 31, set_cpu_type).
enum M68kCpuModel : int {
  M68K_MODEL_68000 = 1,
  M68K_MODEL_68010 = 2,
  M68K_MODEL_68EC020 = 3,
  M68K_MODEL_68020 = 4,
};

// The model as one bit of M68kState::cpu_type, which the handlers test.
enum : uint32_t {
  M68X_CPU_68000 = 1,
  M68X_CPU_68010 = 2,
  M68X_CPU_68EC020 = 4,
  M68X_CPU_68020 = 8,
};

// The core's own register numbers (m68x_get_reg, m68x_set_reg); the CPU
// interface numbers them otherwise (M68kInterfaceRegister).
enum M68xCoreRegister : int {
  M68X_REG_D0 = 0,
  M68X_REG_A0 = 8,
  M68X_REG_A7 = 15,
  M68X_REG_PC = 16,
  M68X_REG_SR,
  M68X_REG_SP,
  M68X_REG_USP,
  M68X_REG_ISP,
  M68X_REG_MSP,
  M68X_REG_SFC,
  M68X_REG_DFC,
  M68X_REG_VBR,
  M68X_REG_CACR,
  M68X_REG_CAAR,
  M68X_REG_PREF_ADDR,
  M68X_REG_PREF_DATA,
  M68X_REG_PPC,
  M68X_REG_IR,
  M68X_REG_CPU_TYPE,
};

using M68xHandler = void (*)();
// A threaded form (see m68020_ops.h): the opcode word and the pc past it,
// which it stores into the record before its handler runs.
using M68xThreaded = void (*)(uint32_t ir, uint32_t pc);

// The whole processor state. Flags are kept as the raw values of the last
// computation: N and V in bit 7, C and X in bit 8, Z set when flag_notz is 0
// (stored cut to the operand size); the SR is composed only when read.
struct M68kState {
  uint32_t cpu_type;        // one M68X_CPU_* bit
  uint32_t regs[16];        // D0-D7, A0-A7; A7 is always the active stack pointer
  uint32_t prev_pc;         // opcode address of the instruction being executed
  uint32_t pc;              // past the opcode word while a handler runs
  uint32_t sp_slots[7];     // 0 USP, 4 ISP, 6 MSP; the current mode's slot is stale
  uint32_t vbr;
  uint32_t sfc, dfc;        // 3 bits each
  uint32_t cacr, caar;      // kept and read back, no effect
  uint32_t ir;              // the opcode word
  uint32_t flag_t1;         // 0 or 0x8000
  uint32_t flag_t0;         // 0 or 0x4000
  uint32_t flag_s;          // 0 or 4
  uint32_t flag_m;          // 0 or 2
  uint32_t flag_x;          // bit 8
  uint32_t flag_n;          // bit 7
  uint32_t flag_notz;       // 0 when Z is set
  uint32_t flag_v;          // bit 7
  uint32_t flag_c;          // bit 8
  uint32_t irq_mask;        // SR mask in place: 0x000-0x700
  uint32_t irq_level;       // pending level << 8
  uint32_t irq_cycles;      // interrupt cycles not yet charged
  uint32_t stop_state;      // bit 0 stopped by STOP, bit 1 halted
  uint32_t prefetch_addr;   // a multiple of 4
  uint32_t prefetch_data;   // word at prefetch_addr in bits 16-31, the next in 0-15
  uint32_t addr_mask;       // 0x00ffffff or 0xffffffff
  uint32_t sr_valid_mask;   // 0xa71f or 0xf71f
  // The model's cycle constants (charged: subtracted from m68x_icount).
  int32_t bcc_b_not_taken_adj;
  int32_t bcc_w_not_taken_adj;
  int32_t dbcc_loop_adj;      // DBcc false, counter not expired
  int32_t dbcc_expired_adj;   // DBcc false, counter expired
  int32_t scc_true_adj;       // Scc to a register when true
  int32_t movem_w_shift;      // MOVEM.W: registers << this
  int32_t movem_l_shift;      // MOVEM.L: registers << this
  int32_t shift_cycle_shift;  // shifts: count << this
  int32_t reset_cycles;       // RESET instruction
  const uint8_t* insn_cycles;  // the model's base cycles, by opcode word
  const uint8_t* exc_cycles;   // the model's exception cycles, by vector
  IrqCallback irq_ack_callback;          // (level) -> vector, -1 autovector, -2 spurious
  void (*bkpt_ack_callback)(uint32_t);  // kept, never called
  int (*reset_callback)();               // run by the RESET instruction
  void (*pc_changed_callback)(uint32_t);  // kept, never called
  void (*set_fc_callback)(uint32_t);      // kept, never called
  void (*instr_hook_callback)();          // kept, never called
};

extern M68kState m68x_state;
extern M68kMemoryInterface m68x_memory;
extern int m68x_initial_cycles;
extern int m68x_tables_built;
extern M68xHandler m68x_dispatch_table[65536];
// The execute loop's own table: for each word the threaded form of its
// dispatch-table handler (see m68020_ops.h), or m68x_thread_generic, which
// runs whatever the dispatch table holds. Built with the dispatch table;
// whoever puts another handler into the dispatch table puts
// m68x_thread_generic here.
extern M68xThreaded m68x_thread_table[65536];
extern int32_t m68x_chain_floor;
void m68x_thread_generic(uint32_t ir, uint32_t pc);
extern uint8_t m68x_cycle_tables[3][65536];          // 68000, 68010, 68EC020/68020
extern const uint8_t (&m68x_exception_cycles)[3][256];  // by vector, same order
extern const uint8_t index_mode_cycles[64];

// Memory interfaces: the 68020's (32-bit addresses, installed by the entry)
// and the 68EC020's (24-bit addresses, installed by nothing).
extern const M68kMemoryInterface m68020_memory_interface;
extern const M68kMemoryInterface m68ec020_memory_interface;

// ---- the core --------------------------------------------------------------
void m68x_init();
void m68x_reset();
int m68x_execute(int cycles);
void m68x_set_irq(int level);
void m68x_set_irq_ack_callback(IrqCallback callback);
// The RESET-instruction callback; null selects the built-in one, which does
// nothing.
void m68x_set_reset_callback(int (*callback)());
void m68x_set_cpu_type(int model);
uint32_t m68x_get_reg(const M68kState* context, int regnum);
void m68x_set_reg(int regnum, uint32_t value);
void m68x_state_register(const char* module);
void m68x_pre_save();
void m68x_post_load();
uint32_t m68x_get_context(void* dst);
void m68x_set_context(const void* src);
void take_pending_interrupt();

// ---- the opcode tables -----------------------------------------------------
// One row of the pattern table: the handler serves every opcode word op with
// (op & mask) == match; a cycles byte of 0 marks a model without the form.
struct HandlerPattern {
  M68xHandler handler;
  uint32_t mask;
  uint32_t match;
  uint8_t cycles[3];  // 68000, 68010, 68EC020/68020
  uint8_t pad;
  M68xThreaded threaded;  // the execute loop's form of handler; null: m68x_thread_generic
};

// The rows that one family of handlers contributes.
struct M68xRowList {
  const HandlerPattern* rows;
  size_t count;
};

// The whole pattern table: every family's rows in group order, ended by a
// row of zeros.
const HandlerPattern* m68x_handler_pattern_table();
// Puts rows of families in group order (general masks by fewer fixed bits
// first, then the 0xff00, 0xf1f8, 0xfff0, 0xf1ff, 0xfff8 and 0xffff groups),
// keeping the families' order inside a group, and ends them with a zero row.
size_t m68x_assemble_patterns(const M68xRowList* const* lists, size_t list_count, HandlerPattern* out,
                              size_t out_size);
// Fills a dispatch table and its three cycle tables from a pattern table in
// group order: every word ILLEGAL at 0 cycles first, later rows overwriting;
// and, when given, the threaded table beside them.
void m68x_build_tables(const HandlerPattern* table, M68xHandler* dispatch, uint8_t (*cycles)[65536],
                       M68xThreaded* threaded = nullptr);
// The tables of the core from the whole pattern table.
void build_dispatch_tables();

void m68x_op_illegal();

// ---- CPU-interface entry points ---------------------------------------------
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

// Memory accessors of the interfaces (odd and unaligned accesses split).
uint16_t m68020_read16(uint32_t address);
uint32_t m68020_read32(uint32_t address);
void m68020_write16(uint32_t address, uint16_t data);
void m68020_write32(uint32_t address, uint32_t data);
void m68020_change_pc(uint32_t pc);
uint16_t m68ec020_read16(uint32_t address);
uint32_t m68ec020_read32(uint32_t address);
void m68ec020_write16(uint32_t address, uint16_t data);
void m68ec020_write32(uint32_t address, uint32_t data);
void m68ec020_change_pc(uint32_t pc);

extern const uint8_t m68x_reg_layout[];
extern const uint8_t m68x_win_layout[];
