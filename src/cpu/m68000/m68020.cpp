// The 68020-class core: the state record and its models, register access,
// state saving and contexts, init and reset, the execute loop, interrupts,
// the exception sequence, the indexed effective address, program-space
// reads and the condition tests.
#include "cpu/m68000/m68020.h"

#include <cstring>

#include "cpu/m68000/m68020_ops.h"
#include "memory.h"
#include "memory_internal.h"
#include "state.h"

using m68x::S;

// Runs the processor held in the single record m68x_state. m68x_init builds the opcode tables and
// installs default callbacks, m68x_set_cpu_type selects the model's masks and cycle tables, and
// m68x_reset loads A7 and the pc from addresses 0 and 4. m68x_execute then fetches opcode words
// and runs their threaded handlers until m68x_icount is used up. Exceptions and interrupts both
// push a frame and jump through the table at vbr, but interrupt time gathers in irq_cycles until
// m68x_execute charges it. The model must be set before reset or execution, because the address
// mask and cycle tables come from it.
M68kState m68x_state;
int m68x_initial_cycles = 0;
int m68x_tables_built = 0;
M68xHandler m68x_dispatch_table[65536];
M68xThreaded m68x_thread_table[65536];
int32_t m68x_chain_floor = 0;
uint8_t m68x_cycle_tables[3][65536];

namespace {

// Exception cycles by vector: 68000, 68010, 68EC020/68020.
struct ExceptionCycles {
  uint8_t t[3][256];
};
constexpr ExceptionCycles make_exception_cycles() {
  ExceptionCycles e{};
  struct Span {
    int first, last;
    uint8_t c[3];
  };
  constexpr Span spans[] = {
      {0, 1, {4, 4, 4}},     {2, 3, {50, 126, 50}},  {4, 4, {34, 38, 20}},   {5, 5, {38, 44, 38}},
      {6, 6, {40, 44, 40}},  {7, 7, {34, 34, 20}},   {8, 8, {34, 38, 34}},   {9, 9, {34, 38, 25}},
      {10, 11, {4, 4, 20}},  {12, 14, {4, 4, 4}},    {15, 15, {44, 44, 30}}, {16, 23, {4, 4, 4}},
      {24, 31, {44, 46, 30}}, {32, 47, {34, 38, 20}}, {48, 255, {4, 4, 4}},
  };
  for (const Span& s : spans)
    for (int v = s.first; v <= s.last; ++v)
      for (int m = 0; m < 3; ++m) e.t[m][v] = s.c[m];
  return e;
}
constexpr auto exception_cycles = make_exception_cycles();

// The module words into which the never-called default callbacks put their
// argument.
uint32_t last_bkpt_data, last_pc_changed, last_fc;

// Clears the pending level, so the interrupt is not taken again when the mask drops, and answers
// -1 for an autovector.
int default_irq_ack(int) {
  S.irq_level = 0;
  return -1;
}
void default_bkpt_ack(uint32_t data) { last_bkpt_data = data; }
int default_reset() { return 0; }
void default_pc_changed(uint32_t pc) { last_pc_changed = pc; }
void default_set_fc(uint32_t fc) { last_fc = fc; }
void default_instr_hook() {}

// The save buffer of what the record keeps in other forms.
struct SaveBuffer {
  uint16_t sr;
  int stopped;
  int halted;
} save_buffer;

// Stack pushes: A7 lowered first, the item written at A7 & addr_mask.
void push16(uint32_t v) {
  S.regs[15] -= 2;
  m68x::write<2>(S.regs[15], v);
}
void push32(uint32_t v) {
  S.regs[15] -= 4;
  m68x::write<4>(S.regs[15], v);
}

// Supervisor entry: trace off, A7 into the current mode's slot, then the
// interrupt or master stack. M is kept.
void enter_supervisor() {
  S.flag_t1 = 0;
  S.flag_t0 = 0;
  // The slot is chosen by the old S and M, so A7 must be stored before flag_s changes. From
  // supervisor mode the same slot is stored and reloaded, and A7 stays as it was.
  S.sp_slots[m68x_sp_slot(S)] = S.regs[15];
  S.flag_s = 4;
  S.regs[15] = S.sp_slots[S.flag_m ? 6 : 4];
}

// The interrupt exception of level L; the new mask is L.
void interrupt_exception(uint32_t level) {
  S.stop_state &= ~1u;
  if (S.stop_state) return;  // halted: the level stays pending
  int answer = S.irq_ack_callback(int(level));
  uint32_t vector;
  // Autovectors are 24 + level, so level 4 uses vector 28. A negative answer other than -1 and -2
  // turns into a large unsigned number and returns like one above 255, with nothing pushed.
  if (answer == -1) vector = 24 + level;
  else if (answer == -2) vector = 24;
  else if (uint32_t(answer) > 255) return;
  else vector = uint32_t(answer);

  // Taken before enter_supervisor clears the trace bits and sets S, so the frame holds the
  // interrupted mode.
  uint32_t sr = m68x_get_sr();
  enter_supervisor();
  S.irq_mask = level << 8;
  uint32_t target = m68x::read<4>(S.vbr + vector * 4);
  // A zero vector falls back to vector 15 (60 / 4); the frame and the cycles still use the
  // original number.
  if (target == 0) target = m68x::read<4>(S.vbr + 60);
  if (S.cpu_type != M68X_CPU_68000) push16(vector * 4);
  push32(S.pc);
  push16(sr);
  if ((S.cpu_type & M68X_CPU_68020) && S.flag_m) {
    // The 68020 leaves a throwaway frame on the interrupt stack as well.
    S.sp_slots[6] = S.regs[15];
    S.flag_m = 0;
    S.regs[15] = S.sp_slots[4];
    push16(0x1000 | vector * 4);
    push32(S.pc);
    push16(sr | 0x2000);
  }
  m68x::jump(target);
  // m68x_execute sets m68x_icount anew at its start, so time charged there between runs would be
  // lost.
  S.irq_cycles += S.exc_cycles[vector];
}

}  // namespace

const uint8_t (&m68x_exception_cycles)[3][256] = exception_cycles.t;

const uint8_t index_mode_cycles[64] = {
    0, 0, 0,  0,  0, 0,  0,  0,  0, 0,  0,  0,  0, 0,  0,  0,   // BD SIZE 00
    0, 5, 7,  7,  0, 5,  7,  7,  0, 5,  7,  7,  0, 5,  7,  7,   // 01
    2, 7, 9,  9,  0, 7,  9,  9,  0, 7,  9,  9,  0, 7,  9,  9,   // 10
    6, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13, 0, 11, 13, 13,  // 11
};

// ---- models ------------------------------------------------------------------

void m68x_set_cpu_type(int model) {
  struct Model {
    uint32_t cpu_type, addr_mask, sr_mask;
    int table;
    int32_t k[9];
  };
  static const Model models[4] = {
      {M68X_CPU_68000, 0x00ffffff, 0xa71f, 0, {-2, 2, -2, 2, 2, 2, 3, 1, 132}},
      {M68X_CPU_68010, 0x00ffffff, 0xa71f, 1, {-4, 0, 0, 6, 0, 2, 3, 1, 130}},
      {M68X_CPU_68EC020, 0x00ffffff, 0xf71f, 2, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
      {M68X_CPU_68020, 0xffffffff, 0xf71f, 2, {-2, 0, 0, 4, 0, 2, 2, 0, 518}},
  };
  // An unknown model changes nothing; the check also keeps model - 1 inside the four rows.
  if (model < M68K_MODEL_68000 || model > M68K_MODEL_68020) return;
  const Model& m = models[model - 1];
  S.cpu_type = m.cpu_type;
  S.addr_mask = m.addr_mask;
  S.sr_valid_mask = m.sr_mask;
  S.insn_cycles = m68x_cycle_tables[m.table];
  S.exc_cycles = m68x_exception_cycles[m.table];
  S.bcc_b_not_taken_adj = m.k[0];
  S.bcc_w_not_taken_adj = m.k[1];
  S.dbcc_loop_adj = m.k[2];
  S.dbcc_expired_adj = m.k[3];
  S.scc_true_adj = m.k[4];
  S.movem_w_shift = m.k[5];
  S.movem_l_shift = m.k[6];
  S.shift_cycle_shift = m.k[7];
  S.reset_cycles = m.k[8];
}

// ---- registers -------------------------------------------------------------------

uint32_t m68x_get_reg(const M68kState* context, int regnum) {
  const M68kState& c = context ? *context : m68x_state;
  if (regnum >= 0 && regnum < 16) return c.regs[regnum];
  switch (regnum) {
    case M68X_REG_PC: return c.pc;
    case M68X_REG_SR: return m68x_sr_of(c);
    case M68X_REG_SP: return c.regs[15];
    // The current mode's slot is stale while its stack is in use, so each pointer is read from A7
    // when it is the active one: ISP in supervisor mode with M clear, MSP with M set.
    case M68X_REG_USP: return c.flag_s ? c.sp_slots[0] : c.regs[15];
    case M68X_REG_ISP: return !c.flag_s || c.flag_m ? c.sp_slots[4] : c.regs[15];
    case M68X_REG_MSP: return c.flag_s && c.flag_m ? c.regs[15] : c.sp_slots[6];
    case M68X_REG_SFC: return c.sfc;
    case M68X_REG_DFC: return c.dfc;
    case M68X_REG_VBR: return c.vbr;
    case M68X_REG_CACR: return c.cacr;
    case M68X_REG_CAAR: return c.caar;
    case M68X_REG_PREF_ADDR: return c.prefetch_addr;
    case M68X_REG_PREF_DATA: return c.prefetch_data;
    case M68X_REG_PPC: return c.prev_pc;
    case M68X_REG_IR: return c.ir;
    case M68X_REG_CPU_TYPE:
      switch (c.cpu_type) {
        case M68X_CPU_68000: return M68K_MODEL_68000;
        case M68X_CPU_68010: return M68K_MODEL_68010;
        case M68X_CPU_68EC020: return M68K_MODEL_68EC020;
        case M68X_CPU_68020: return M68K_MODEL_68020;
        default: return 0;
      }
    default: return 0;
  }
}

void m68x_set_reg(int regnum, uint32_t value) {
  if (regnum >= 0 && regnum < 16) {
    S.regs[regnum] = value;
    return;
  }
  switch (regnum) {
    case M68X_REG_PC: m68x::jump(value); break;
    case M68X_REG_SR:
      m68x_set_sr(value);
      // The new mask may be lower than a level already waiting, which is then taken at once.
      take_pending_interrupt();
      break;
    case M68X_REG_SP: S.regs[15] = value; break;
    case M68X_REG_USP: (S.flag_s ? S.sp_slots[0] : S.regs[15]) = value; break;
    case M68X_REG_ISP: (!S.flag_s || S.flag_m ? S.sp_slots[4] : S.regs[15]) = value; break;
    case M68X_REG_MSP: (S.flag_s && S.flag_m ? S.regs[15] : S.sp_slots[6]) = value; break;
    case M68X_REG_SFC: S.sfc = value & 7; break;
    case M68X_REG_DFC: S.dfc = value & 7; break;
    case M68X_REG_VBR: S.vbr = value; break;
    case M68X_REG_CACR: S.cacr = value; break;
    case M68X_REG_CAAR: S.caar = value; break;
    case M68X_REG_PPC: S.prev_pc = value; break;
    case M68X_REG_IR: S.ir = value & 0xffff; break;
    case M68X_REG_CPU_TYPE: m68x_set_cpu_type(int(value)); break;
    default: break;  // the prefetch registers and unknown numbers
  }
}

// ---- state saving and contexts -------------------------------------------------------

void m68x_pre_save() {
  save_buffer.sr = uint16_t(m68x_get_sr());
  save_buffer.stopped = int(S.stop_state & 1);
  save_buffer.halted = int((S.stop_state >> 1) & 1);
}

void m68x_post_load() {
  // The SR's fields without moving a stack pointer: A7 and the three slots
  // came from the file.
  uint32_t v = save_buffer.sr & S.sr_valid_mask;
  // The masked SR goes back into the flag forms: 0x2700 gives irq_mask 0x700, flag_s (0x2700 >>
  // 11) & 4 = 4 and flag_m 0.
  S.flag_t1 = v & 0x8000;
  S.flag_t0 = v & 0x4000;
  S.irq_mask = v & 0x700;
  m68x_set_ccr(v);
  S.flag_s = (v >> 11) & 4;
  S.flag_m = (v >> 11) & 2;
  S.stop_state = (save_buffer.stopped ? 1u : 0u) | (save_buffer.halted ? 2u : 0u);
  // A pending level of 0-7 and 3-bit function codes.
  S.irq_level &= 0x700;
  S.sfc &= 7;
  S.dfc &= 7;
  m68x_memory.change_pc(S.pc & S.addr_mask);
}

// The model and its masks and cycle tables are not registered, so m68x_set_cpu_type must have run
// before a load: m68x_post_load uses sr_valid_mask.
void m68x_state_register(const char* module) {
  int cpu = cpu_getactivecpu();
  state_save_add_u32(module, cpu, "D", &S.regs[0], 8);
  state_save_add_u32(module, cpu, "A", &S.regs[8], 8);
  state_save_add_u32(module, cpu, "PPC", &S.prev_pc, 1);
  state_save_add_u32(module, cpu, "PC", &S.pc, 1);
  state_save_add_u32(module, cpu, "USP", &S.sp_slots[0], 1);
  state_save_add_u32(module, cpu, "ISP", &S.sp_slots[4], 1);
  state_save_add_u32(module, cpu, "MSP", &S.sp_slots[6], 1);
  state_save_add_u32(module, cpu, "VBR", &S.vbr, 1);
  state_save_add_u32(module, cpu, "SFC", &S.sfc, 1);
  state_save_add_u32(module, cpu, "DFC", &S.dfc, 1);
  state_save_add_u32(module, cpu, "CACR", &S.cacr, 1);
  state_save_add_u32(module, cpu, "CAAR", &S.caar, 1);
  state_save_add_u16(module, cpu, "SR", &save_buffer.sr, 1);
  state_save_add_u32(module, cpu, "INT_LEVEL", &S.irq_level, 1);
  state_save_add_u32(module, cpu, "INT_CYCLES", &S.irq_cycles, 1);
  state_save_add_int(module, cpu, "STOPPED", &save_buffer.stopped);
  state_save_add_int(module, cpu, "HALTED", &save_buffer.halted);
  state_save_add_u32(module, cpu, "PREF_ADDR", &S.prefetch_addr, 1);
  state_save_add_u32(module, cpu, "PREF_DATA", &S.prefetch_data, 1);
  state_save_add_presave(m68x_pre_save);
  state_save_add_postload(m68x_post_load);
}

// A null dst only asks for the size. The bytes include callback and table pointers, so a copy is
// good only inside the same running program. m68x_icount is not part of it.
uint32_t m68x_get_context(void* dst) {
  if (dst) std::memcpy(dst, &m68x_state, sizeof m68x_state);
  return sizeof m68x_state;
}

void m68x_set_context(const void* src) {
  if (src) std::memcpy(&m68x_state, src, sizeof m68x_state);
}

// ---- init, reset, execute ----------------------------------------------------------------

void m68x_set_irq_ack_callback(IrqCallback callback) {
  S.irq_ack_callback = callback ? callback : default_irq_ack;
}

void m68x_set_reset_callback(int (*callback)()) { S.reset_callback = callback ? callback : default_reset; }

void m68x_init() {
  // The tables are built once, but the callbacks return to their defaults on each call, so others
  // must be set after m68x_init.
  if (!m68x_tables_built) {
    build_dispatch_tables();
    m68x_tables_built = 1;
  }
  S.irq_ack_callback = default_irq_ack;
  S.bkpt_ack_callback = default_bkpt_ack;
  S.reset_callback = default_reset;
  S.pc_changed_callback = default_pc_changed;
  S.set_fc_callback = default_set_fc;
  S.instr_hook_callback = default_instr_hook;
}

void m68x_reset() {
  S.sp_slots[m68x_sp_slot(S)] = S.regs[15];
  S.stop_state = 0;
  S.flag_t1 = 0;
  S.flag_t0 = 0;
  S.irq_mask = 0x700;
  S.vbr = 0;
  S.regs[15] = S.sp_slots[4];
  m68x_icount = 0;
  S.flag_s = 4;
  S.flag_m = 0;
  // A sentinel that no fetch from address 0 matches: the next fetch refills.
  S.prefetch_addr = 0x1000;
  S.pc = 0;
  m68x_memory.change_pc(0);
  // Both fetches start from pc 0 and advance it: the first long goes to A7, the second to the pc.
  S.regs[15] = m68x_fetch_ext32();
  S.pc = m68x_fetch_ext32();
  m68x_memory.change_pc(S.pc & S.addr_mask);
}

int m68x_execute(int cycles) {
  if (S.stop_state) {
    m68x_icount = 0;
    S.irq_cycles = 0;
    return cycles;
  }
  m68x_initial_cycles = cycles;
  m68x_icount = cycles - int(S.irq_cycles);
  S.irq_cycles = 0;
  do {
    // One instruction, and the chain of those that follow while the counter
    // stays above the floor.
    m68x_chain_floor = m68x_icount > kM68xChainCycles ? m68x_icount - kM68xChainCycles : 0;
    S.prev_pc = S.pc;
    const uint32_t ir = m68x_fetch_ext();
    m68x_thread_table[ir](ir, S.pc);
  } while (m68x_icount > 0);
  S.prev_pc = S.pc;
  m68x_icount -= int(S.irq_cycles);
  S.irq_cycles = 0;
  // The last instruction may overshoot: for 100 cycles and a counter ending at -6 the result is
  // 106.
  return m68x_initial_cycles - m68x_icount;
}

void m68x_chain_slow() {
  const uint32_t pc = S.pc;
  // The prefetch holds an aligned pair of words: for pc 0x1002 the long at 0x1000 is loaded and
  // its low half is the opcode.
  m68x::prefetch_refill_words(pc & ~3u);
  S.pc = pc + 2;
  const uint32_t ir = m68x::prefetch_word(pc);
  m68x_thread_table[ir](ir, pc + 2);
}

void m68x_thread_generic(uint32_t ir, uint32_t pc) {
  S.ir = ir;
  S.pc = pc;
  m68x_dispatch_table[S.ir]();
  m68x_icount -= S.insn_cycles[S.ir];
  m68x_chain_next();
}

// ---- interrupts and exceptions -----------------------------------------------------------

void m68x_set_irq(int level) {
  // The old level is kept to detect the edge: a second call with 7 is an ordinary level and is
  // held back by a mask of 7.
  uint32_t old = S.irq_level;
  S.irq_level = uint32_t(level) << 8;
  // Level 7 is edge-triggered: a rising edge is taken whatever the mask.
  if (old != 0x700 && S.irq_level == 0x700) interrupt_exception(7);
  else take_pending_interrupt();
}

void take_pending_interrupt() {
  // Both sides hold the level in bits 8-10. The comparison is strict, so a level equal to the mask
  // waits.
  if (S.irq_level > S.irq_mask) interrupt_exception(S.irq_level >> 8);
}

void m68x_raise_exception(uint32_t vector, M68xFrame frame, M68xCharge charge) {
  uint32_t sr = m68x_get_sr();
  enter_supervisor();
  if (S.cpu_type == M68X_CPU_68000) {
    push32(S.pc);
    push16(sr);
  } else {
    // Pushes run from the end of the frame to its start. Models after the 68000 have a format word
    // above the pc; on the 68EC020 and 68020 an address frame also holds prev_pc, and vector 5
    // gives 0x2014.
    if (frame == M68X_FRAME_ADDRESS && (S.cpu_type & 0x0c)) {
      push32(S.prev_pc);
      push16(0x2000 | vector * 4);
    } else {
      push16(vector * 4);
    }
    push32(S.pc);
    push16(sr);
  }
  m68x::jump(m68x::read<4>(S.vbr + vector * 4));
  // The dispatcher still subtracts the instruction's base cycles, so REPLACE adds them back first:
  // with 4 base cycles and 34 for the exception, +4 - 34 and the later -4 leave -34.
  if (charge == M68X_CHARGE_REPLACE) m68x_icount += int(S.insn_cycles[S.ir]) - int(S.exc_cycles[vector]);
  else m68x_icount -= int(S.exc_cycles[vector]);
}

// ---- addressing helpers --------------------------------------------------------------------

uint32_t calc_indexed_ea_full(uint32_t base, uint32_t e, uint32_t x) {
  using m68x::sext16;
  const uint32_t scale = (e >> 9) & 3;
  m68x_icount -= index_mode_cycles[e & 0x3f];
  // Bits 7 and 6 of e suppress base and index. For e 0x0520, base 0x1000, x 2 and a displacement
  // word of 0x10, the index becomes 2 << 2 = 8 and the result 0x1018.
  if (e & 0x80) base = 0;
  x = (e & 0x40) ? 0 : x << scale;
  uint32_t bd = 0;
  if (e & 0x20) bd = (e & 0x10) ? m68x_fetch_ext32() : sext16(m68x_fetch_ext());
  if (!(e & 7)) return base + bd + x;
  uint32_t od = 0;
  // The outer displacement follows the base displacement in the instruction stream, so its fetch
  // must come second.
  if (e & 2) od = (e & 1) ? m68x_fetch_ext32() : sext16(m68x_fetch_ext());
  if (e & 4) return m68x::read<4>(base + bd) + x + od;  // post-indexed
  return m68x::read<4>(base + bd + x) + od;            // pre-indexed
}

bool m68x_in_opcode_data_range(uint32_t address) {
  int cpu = memory_internal::active_cpu;
  // With no active CPU there is no range to test, so the answer is false. The end address itself
  // lies outside the range.
  if (cpu < 0 || cpu >= MAX_CPU) return false;
  const MemoryCpuRecord& r = memory_internal::cpudata[cpu];
  return address >= r.opcode_data_start && address < r.opcode_data_end;
}

bool m68x_test_cond(uint32_t code) {
  // m68x_cond takes its condition as a template argument, so a run-time code needs this switch;
  // bits above the low four are ignored.
  switch (code & 15) {
    case 0: return m68x_cond<0>();
    case 1: return m68x_cond<1>();
    case 2: return m68x_cond<2>();
    case 3: return m68x_cond<3>();
    case 4: return m68x_cond<4>();
    case 5: return m68x_cond<5>();
    case 6: return m68x_cond<6>();
    case 7: return m68x_cond<7>();
    case 8: return m68x_cond<8>();
    case 9: return m68x_cond<9>();
    case 10: return m68x_cond<10>();
    case 11: return m68x_cond<11>();
    case 12: return m68x_cond<12>();
    case 13: return m68x_cond<13>();
    case 14: return m68x_cond<14>();
    default: return m68x_cond<15>();
  }
}
