// The 68000 core: run entry, exception processing, interrupts, the dispatch
// table and the CPU-interface glue (reset, execute, contexts, registers,
// information texts, state saving).
#include "cpu/m68000/m68000.h"

#include <cstdio>
#include <cstring>

#include "cpu/m68000/m68000_ops.h"
#include "log.h"
#include "memory.h"
#include "state.h"

using namespace m68k;

M68000Context m68000_context;
M68kMemoryInterface m68000_memory;
M68000Handler m68000_dispatch_table[65536];

// update_direct_memory compares the six data accessors with these very functions; putting another
// one in any of those places sends all the slow-path data accesses through the pointers.
const M68kMemoryInterface m68000_default_memory = {
    0,
    memory_readbyte_d16be_a24,
    memory_readword_d16be_a24,
    m68000_read_long,
    memory_writebyte_d16be_a24,
    memory_writeword_d16be_a24,
    m68000_write_long,
    m68000_change_pc,
    memory_readbyte_d16be_a24,
    memory_readword_d16be_a24,
    m68000_read_long,
    memory_readword_d16be_a24,
    m68000_read_long,
};

// CCR (X N Z V C) to the flags-word image with X in bit 8.
static constexpr uint16_t ccr_entry(int ccr) {
  // N, Z, V and C land on the x86 flag positions 7, 6, 11 and 0. A CCR of 5, Z with C, gives
  // 0x041; 0x18, X with N, gives 0x180.
  return uint16_t(((ccr & 1) ? 0x001 : 0) | ((ccr & 2) ? 0x800 : 0) | ((ccr & 4) ? 0x040 : 0) |
                  ((ccr & 8) ? 0x080 : 0) | ((ccr & 16) ? 0x100 : 0));
}
const uint16_t m68000_ccr_to_flags[32] = {
    ccr_entry(0),  ccr_entry(1),  ccr_entry(2),  ccr_entry(3),  ccr_entry(4),  ccr_entry(5),  ccr_entry(6),
    ccr_entry(7),  ccr_entry(8),  ccr_entry(9),  ccr_entry(10), ccr_entry(11), ccr_entry(12), ccr_entry(13),
    ccr_entry(14), ccr_entry(15), ccr_entry(16), ccr_entry(17), ccr_entry(18), ccr_entry(19), ccr_entry(20),
    ccr_entry(21), ccr_entry(22), ccr_entry(23), ccr_entry(24), ccr_entry(25), ccr_entry(26), ccr_entry(27),
    ccr_entry(28), ccr_entry(29), ccr_entry(30), ccr_entry(31),
};

const uint8_t m68000_exception_cycles[48] = {
    0,  0,  0,  0,  38, 42, 44, 38, 38, 0,  38, 38, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    46, 46, 46, 46, 46, 46, 46, 46, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38,
};

namespace m68k {
// The run loop ORs this with the cycle counter and tests the sign once, so a request and a used-up
// slice leave the loop by the same test.
uint32_t attention = 0;
int32_t chain_floor = 0;
const M68000Handler* dispatch = m68000_dispatch_table;
M68000Handler return_table[65536];
bool direct_memory = false;
uint32_t amask = 0;
uint32_t entry_flip = 0;
uint32_t odd_target = 0;
// Takes the place of the real page tables when accessors have been replaced, so a page lookup
// finds null instead of memory that would bypass those accessors.
static uint8_t* const no_pages[PAGE16_A24_COUNT] = {};
uint8_t* const* pages_read = no_pages;
uint8_t* const* pages_write = no_pages;

void take_memory_view() {
  amask = opcode_address_mask & 0xffffff;
  pages_read = direct_memory ? page_read16_a24 : no_pages;
  pages_write = direct_memory ? page_write16_a24 : no_pages;
}

// Must follow any change to m68000_memory, as in m68000_reset and m68000_set_context. One replaced
// data accessor is enough to turn direct access off. entry_flip depends on change_pc alone, and
// the assertion keeps its bit 9 clear of OPCODE_ENTRY_REDERIVE.
void update_direct_memory() {
  const M68kMemoryInterface& m = m68000_memory;
  direct_memory = m.read8 == memory_readbyte_d16be_a24 && m.read16 == memory_readword_d16be_a24 &&
                  m.read32 == m68000_read_long && m.write8 == memory_writebyte_d16be_a24 &&
                  m.write16 == memory_writeword_d16be_a24 && m.write32 == m68000_write_long;
  entry_flip = m.change_pc == m68000_change_pc ? 0 : 0x200;
  static_assert(OPCODE_ENTRY_REDERIVE < 0x200);
  take_memory_view();
}

uint32_t rd8_slow(uint32_t a) { return direct_memory ? memory_readbyte_d16be_a24(a) : m68000_memory.read8(a); }
uint32_t rd16_slow(uint32_t a) { return direct_memory ? memory_readword_d16be_a24(a) : m68000_memory.read16(a); }
uint32_t rd32_slow(uint32_t a) { return direct_memory ? m68000_read_long(a) : m68000_memory.read32(a); }
void wr8_slow(uint32_t a, uint32_t v) {
  if (direct_memory) memory_writebyte_d16be_a24(a, uint8_t(v));
  else m68000_memory.write8(a, uint8_t(v));
}
void wr16_slow(uint32_t a, uint32_t v) {
  if (direct_memory) memory_writeword_d16be_a24(a, uint16_t(v));
  else m68000_memory.write16(a, uint16_t(v));
}
// Returns the read in the low half and hands keep back in the high half: keep 0x12 with a read of
// 0x34 gives 0x0000001200000034.
uint64_t rd8_slow_keep(uint32_t a, uint32_t keep) { return uint64_t(keep) << 32 | rd8_slow(a); }
uint64_t rd16_slow_keep(uint32_t a, uint32_t keep) { return uint64_t(keep) << 32 | rd16_slow(a); }
uint64_t rd32_slow_keep(uint32_t a, uint32_t keep) { return uint64_t(keep) << 32 | rd32_slow(a); }
uint32_t wr32_slow_keep(uint32_t a, uint32_t v, uint32_t keep) {
  wr32_slow(a, v);
  return keep;
}
void wr32_slow(uint32_t a, uint32_t v) {
  if (direct_memory) m68000_write_long(a, v);
  else m68000_memory.write32(a, v);
}
}  // namespace m68k

static bool in_run = false;    // inside m68000_run (an instruction may be executing)
static uint32_t spare_word = 0;  // MSP, CACR, CAAR, PREF_ADDR, PREF_DATA
static int stopped_saved = 0;

// ---- flags in the packed form of the context -------------------------------
static void pack_flags(M68000Context& c) {
  // The live flags are kept in loose form: Z is set when notz is 0, and N and V are bit 31 of
  // their words, while flag_c must be 0 or 1. A result of zero with carry packs to 0x041. X is
  // left out, being held in its own field.
  c.flags = c.flag_c | (c.notz == 0) << 6 | (c.flag_n >> 31) << 7 | (c.flag_v >> 31) << 11;
}
// The inverse of pack_flags: shifting bit 7 by 24 and bit 11 by 20 brings both to bit 31, and notz
// becomes 1 or 0 rather than the old result.
static void unpack_flags(M68000Context& c) {
  c.flag_c = c.flags & 1;
  c.notz = !((c.flags >> 6) & 1);
  c.flag_n = (c.flags & 0x80) << 24;
  c.flag_v = (c.flags & 0x800) << 20;
}

// ---- status register and interrupts --------------------------------------
namespace m68k {

// A7 holds the stack pointer of the current mode, and the other one waits in its slot. When S
// changes, the outgoing A7 is stored before the incoming one is loaded; without a change neither
// is touched.
void set_sr(uint32_t v) {
  uint32_t old_s = CTX.sr_high & 0x20;
  load_sr_word(v);
  uint32_t new_s = CTX.sr_high & 0x20;
  if (old_s && !new_s) {
    CTX.ssp = AREG(7);
    AREG(7) = CTX.usp;
  } else if (!old_s && new_s) {
    CTX.usp = AREG(7);
    AREG(7) = CTX.ssp;
  }
}

// The pending level and the stopped bit are cleared before the callback, so a new level it sets is
// kept. A negative answer selects vector 24 + level, so level 4 uses 28; otherwise the low 8 bits
// of the answer are the vector. The mask is raised after the exception, because the stacked SR
// must show the old mask.
static void take_interrupt(uint32_t level) {
  CTX.level &= ~0x87u;
  int answer = CTX.irq_callback ? CTX.irq_callback(int(level)) : -1;
  uint32_t vector = answer < 0 ? 24 + level : uint32_t(answer) & 0xff;
  m68000_exception(vector);
  CTX.sr_high = (CTX.sr_high & ~7u) | level;
}

// Level 7 is taken whatever the mask; others must exceed it, so a mask of 4 lets 5 through but
// holds 4. A held level stays in CTX.level for a later check.
void check_irq() {
  uint32_t level = CTX.level & 7;
  if (level && (level == 7 || level > (CTX.sr_high & 7))) take_interrupt(level);
}

void address_error(uint32_t target) {
  PC = target - 2;
  m68000_exception(3);
}

// Both bits are dropped before acting, because change_pc or the exception may make new requests
// that must survive. An odd target takes precedence, and its exception sets the new PC itself.
void finish_jump() {
  const uint32_t what = attention;
  attention &= ~(ATTN_NEW_PC | ATTN_ODD_PC);
  if (what & ATTN_ODD_PC) address_error(odd_target);
  else change_pc(PC);
}

void dispatch_outside_window(uint32_t pc) { dispatch[0xffff](0xffff, pc + 2, m68x_icount); }

// Every entry of the return table: the opcode just fetched stays unrun (the
// live PC still points at it), and the chain goes back to the run loop.
static void return_to_run_loop(uint32_t, uint32_t, int32_t) {}

// PC has moved past the opcode; stepping back makes the stacked address that of the illegal
// instruction itself.
void illegal(uint32_t) {
  PC -= 2;
  CTX.ppc = PC;
  m68000_exception(4);
  end_on_zero();
}

}  // namespace m68k

// Charges the cycles, enters supervisor mode and builds a 6-byte frame with SR at A7 and PC at A7
// + 2. SR is composed first, so it records the mode left behind. If user mode was active, A7 is
// saved to usp and replaced by ssp before the push. The target is the long at vbr + 4 * vector:
// vector 28 reads vbr + 0x70.
void m68000_exception(uint32_t vector) {
  m68x_icount -= vector < 48 ? m68000_exception_cycles[vector] : 46;
  uint32_t sr = compose_sr();
  if (!(CTX.sr_high & 0x20)) {
    CTX.sr_high |= 0x20;
    CTX.usp = AREG(7);
    AREG(7) = CTX.ssp;
  }
  AREG(7) -= 6;
  wr16(AREG(7), sr);
  wr32(AREG(7) + 2, PC);
  uint32_t target = rd32(CTX.vbr + 4 * vector);
  // An odd target raises vector 3 in turn. That can nest once at most, since an odd target for
  // vector 3 halts the CPU instead.
  if (target & 1) {
    PC = target - 2;
    if (vector == 3) {
      // A double fault: the real chip halts. Stay halted until reset.
      CTX.halted = 1;
      request(ATTN_END);
      log_printf("m68000: odd address-error vector %08X, CPU halted until reset\n", target);
      return;
    }
    m68000_exception(3);
    end_on_zero();
    return;
  }
  CTX.last_jump = target;
  PC = target & opcode_address_mask;
  change_pc(PC);
}

// ---- run entry -------------------------------------------------------------
// Called when the loop's test sees the counter run out or a request: takes a
// requested interrupt test and tells whether the slice goes on.
[[gnu::always_inline]] static inline bool go_on_after_request() {
  for (;;) {
    // A jump still pending has to be completed first: an interrupt taken below stacks PC, and a
    // slice that ends here keeps it.
    if (attention & (ATTN_NEW_PC | ATTN_ODD_PC)) finish_jump();
    // An interrupt request left over at this point is not lost, since its level stays in CTX.level
    // and run_slice tests it on entry.
    if (m68x_icount < 0 || (attention & ATTN_END)) return false;
    const bool irq = attention & ATTN_IRQ;
    // Cleared before check_irq so that requests made by the acknowledge callback or the exception
    // remain; the test below then goes round again.
    attention = 0;
    if (irq) check_irq();  // (an acknowledge callback may ask again)
    if ((m68x_icount | int32_t(attention)) >= 0) return true;
  }
}

// Slice end: PC and flags in the context, both stack slots current.
[[gnu::always_inline]] static inline void run_exit() {
  // During a run the active stack pointer lives in A7, so its slot is brought up to date here for
  // m68000_get_reg and the saved context.
  if (CTX.sr_high & 0x20) CTX.ssp = AREG(7);
  else CTX.usp = AREG(7);
  pack_flags(CTX);
  attention = 0;
  dispatch = m68000_dispatch_table;
  in_run = false;
}

// The run loop, in m68000_run and in the slice entry.
[[gnu::always_inline]] static inline void run_slice() {
  in_run = true;
  attention = 0;
  take_memory_view();
  if (!CTX.halted) {
    if (CTX.level & 7) check_irq();
    // Each pass starts one chain of handlers (see threaded in m68000_ops.h),
    // which comes back when the slice ends, a request is made or the chain
    // has run its cycles.
    while ((m68x_icount | int32_t(attention)) >= 0 || go_on_after_request()) {
      // A count of exactly 0 still runs an instruction; the slice ends when the count goes below
      // zero.
      uint32_t pc = PC;
      uint32_t op = cpu_readop16(pc);
      dispatch = m68000_dispatch_table;
      if constexpr (!M68K_CHAIN_JUMPS) chain_floor = m68x_icount > kChainCycles ? m68x_icount - kChainCycles : 0;
      m68000_dispatch_table[op](op, pc + 2, m68x_icount);
    }
  }
  run_exit();
}

void m68000_run() { run_slice(); }

void m68000_run_exit() { run_exit(); }

// ---- dispatch table --------------------------------------------------------
static const DecodeList& decode_table() {
  static const DecodeList list = [] {
    DecodeList l;
    decode_move(l);
    decode_arith(l);
    decode_logic(l);
    decode_shift(l);
    decode_bit(l);
    decode_flow(l);
    decode_misc(l);
    return l;
  }();
  return list;
}

// The table is the same every time: built once, by the first init or reset.
static bool dispatch_built = false;

void m68000_build_dispatch_table() {
  dispatch_built = true;
  for (auto& h : m68000_dispatch_table) h = TH(illegal);
  for (auto& h : return_table) h = return_to_run_loop;
  for (const DecodeEntry& e : decode_table()) {
    // The bits outside the mask are free, and the subtraction steps through their combinations:
    // for free bits 0x5, s runs 0, 1, 4, 5 and back to 0, which ends the loop. An entry without
    // free bits is stored once. Opcodes that no entry matches keep the illegal handler.
    uint32_t free_bits = ~uint32_t(e.mask) & 0xffff;
    uint32_t s = 0;
    do {
      m68000_dispatch_table[e.pattern | s] = e.handler;
      s = (s - free_bits) & free_bits;
    } while (s != 0);
  }
}

// ---- memory helpers of the 24-bit bus --------------------------------------
uint32_t m68000_read_long(uint32_t address) {
  uint32_t hi = memory_readword_d16be_a24(address);
  return hi << 16 | memory_readword_d16be_a24(address + 2);
}
void m68000_write_long(uint32_t address, uint32_t data) {
  memory_writeword_d16be_a24(address, uint16_t(data >> 16));
  memory_writeword_d16be_a24(address + 2, uint16_t(data));
}
void m68000_change_pc(uint32_t pc) { memory_change_pc_d16be_a24(pc); }

// ---- CPU-interface functions -----------------------------------------------
void m68000_init() {
  m68000_state_register("m68000");
  if (!dispatch_built) m68000_build_dispatch_table();
}

void m68000_reset(void* param) {
  if (m68000_memory.read8 != memory_readbyte_d16be_a24) m68000_memory = m68000_default_memory;
  if (param) {
    using Any = void (*)();
    const Any* slots = static_cast<const Any*>(param);
    m68000_memory.read8_pcrel = reinterpret_cast<uint8_t (*)(uint32_t)>(slots[0]);
    m68000_memory.read16_pcrel = reinterpret_cast<uint16_t (*)(uint32_t)>(slots[1]);
    m68000_memory.read32_pcrel = reinterpret_cast<uint32_t (*)(uint32_t)>(slots[2]);
    m68000_memory.read16_spare = reinterpret_cast<uint16_t (*)(uint32_t)>(slots[3]);
    m68000_memory.read32_spare = reinterpret_cast<uint32_t (*)(uint32_t)>(slots[4]);
  }
  // This also clears the interrupt and reset callbacks, so they have to be set after a reset.
  std::memset(&m68000_context, 0, sizeof m68000_context);
  CTX.sr_high = 0x27;
  CTX.notz = 1;
  uint32_t x = m68000_memory.opcode_xor;
  uint32_t mask = opcode_address_mask;
  auto word = [&](uint32_t a) -> uint32_t { return cpu_readop16((a ^ x) & mask); };
  AREG(7) = CTX.ssp = word(0) << 16 | word(2);
  PC = (word(4) << 16 | word(6)) & 0xffffff;
  if (!dispatch_built) m68000_build_dispatch_table();
  pack_flags(CTX);
  CTX.memory = m68000_memory;
  update_direct_memory();
}

void m68000_exit() {}

// (Apart, so that the return of a stopped CPU takes no register saves.)
[[gnu::noinline]] static int execute_running(int cycles) {
  // The last instruction can overrun the slice: 100 cycles ending at a count of -6 return 106.
  m68x_icount = cycles;
  run_slice();
  return cycles - m68x_icount;
}

int m68000_execute(int cycles) {
  // 0x80 alone means stopped with no level pending. Such a CPU reports its whole slice as used, so
  // time passes without running.
  if (CTX.level == 0x80 || CTX.halted) return cycles;
  return execute_running(cycles);
}

uint32_t m68000_get_context(void* dst) {
  if (dst) {
    pack_flags(m68000_context);
    std::memcpy(dst, &m68000_context, sizeof m68000_context);
  }
  return sizeof m68000_context;
}

void m68000_set_context(void* src) {
  if (!src) return;
  std::memcpy(&m68000_context, src, sizeof m68000_context);
  unpack_flags(m68000_context);
  m68000_memory = m68000_context.memory;
  update_direct_memory();
}

uint32_t m68000_get_reg(int regnum) {
  switch (regnum) {
    case M68K_PC: case REG_PC: return PC;
    case M68K_ISP: case REG_SP: return CTX.ssp;
    case M68K_USP: return CTX.usp;
    case M68K_SR: return compose_sr();
    case M68K_VBR: return CTX.vbr;
    case M68K_SFC: return CTX.sfc;
    case M68K_DFC: return CTX.dfc;
    case REG_PREVIOUSPC: return CTX.ppc;
    default:
      if (regnum >= M68K_D0 && regnum <= M68K_A7) return CTX.dar[regnum - M68K_D0];
      if (regnum <= REG_SP_CONTENTS) {
        // Numbers from REG_SP_CONTENTS downward name longs on the supervisor stack: two below it
        // gives offset 8. The two limits keep the address, even after wrapping, within the 24-bit
        // space.
        uint32_t offset = 4 * uint32_t(REG_SP_CONTENTS - regnum);
        uint32_t address = CTX.ssp + offset;
        if (offset <= 0xfffffc && address <= 0xfffffc) return m68000_memory.read32(address);
      }
      return 0;
  }
}

void m68000_set_reg(int regnum, uint32_t value) {
  switch (regnum) {
    case M68K_PC: case REG_PC: PC = value; break;
    case M68K_ISP: case REG_SP: CTX.ssp = value; break;
    case M68K_USP: CTX.usp = value; break;
    case M68K_SR: set_sr(value & 0xffff); break;
    case M68K_VBR: CTX.vbr = value; break;
    case M68K_SFC: CTX.sfc = value; break;
    case M68K_DFC: CTX.dfc = value; break;
    default:
      if (regnum >= M68K_D0 && regnum <= M68K_A7) CTX.dar[regnum - M68K_D0] = value;
      else if (regnum <= REG_SP_CONTENTS) {
        uint32_t offset = 4 * uint32_t(REG_SP_CONTENTS - regnum);
        uint32_t address = CTX.ssp + offset;
        if (offset <= 0xfffffc && address <= 0xfffffc) m68000_memory.write32(address, value);
      }
      break;
  }
}

void m68000_set_irq_line(int irqline, int state) {
  if (state == CLEAR_LINE)
    m68000_clear_irq();
  else
    m68000_raise_irq((irqline == 127 ? 7u : uint32_t(irqline)) & 7);
}

void m68000_set_irq_callback(IrqCallback callback) { CTX.irq_callback = callback; }

void m68000_raise_irq(uint32_t level) {
  if (in_run) {
    // Raised from inside an instruction (one of this CPU's own handlers):
    // taken at the next instruction boundary.
    CTX.level = level;
    request(ATTN_IRQ);
    return;
  }
  // Outside a run, a slice with a count of -1 is started: run_slice tests the interrupt on entry,
  // but no instruction follows. The saved count is restored afterwards, so the exception's cycles
  // are not charged.
  int saved = m68x_icount;
  CTX.level = level;
  m68x_icount = -1;
  m68000_run();
  m68x_icount = saved;
}
void m68000_clear_irq() { CTX.level = 0; }
void m68000_set_reset_callback(M68000ResetCallback* cell) { CTX.reset_callback = cell; }

// ---- information texts -----------------------------------------------------
static char m68000_info_buffers[32][48];
static int m68000_info_index = 0;
static const uint8_t m68000_reg_layout[] = {1,  3,  0xff, 6,  4,  0xff, 14, 22, 0xff, 15, 23, 0xff, 16, 24, 0xff,
                                            17, 25, 0xff, 18, 26, 0xff, 19, 27, 0xff, 20, 28, 0xff, 21, 29, 0};
static const uint8_t m68000_win_layout[] = {48, 0, 32, 13, 0, 0, 47, 13, 0, 14, 47, 8, 48, 14, 32, 8, 0, 23, 80, 1};

const char* m68000_info(void* context, int regnum) {
  const M68000Context& c = context ? *static_cast<const M68000Context*>(context) : m68000_context;
  switch (regnum) {
    case CPU_INFO_NAME: return "68000";
    case CPU_INFO_FAMILY: return "Motorola 68K";
    case CPU_INFO_VERSION: return "0.16";
    case CPU_INFO_FILE: return "src/cpu/m68000/asmintf";
    case CPU_INFO_CREDITS: return "The ZOLT team.";
    case CPU_INFO_REG_LAYOUT: return reinterpret_cast<const char*>(m68000_reg_layout);
    case CPU_INFO_WIN_LAYOUT: return reinterpret_cast<const char*>(m68000_win_layout);
    default: break;
  }
  // The buffers are used in turn, so a returned text stays valid until the 32nd text after it is
  // made.
  char* buf = m68000_info_buffers[m68000_info_index];
  m68000_info_index = (m68000_info_index + 1) % 32;
  buf[0] = 0;
  switch (regnum) {
    case M68K_PC: std::snprintf(buf, 48, "PC:%06X", c.pc); break;
    case M68K_ISP: std::snprintf(buf, 48, "ISP:%08X", c.ssp); break;
    case M68K_USP: std::snprintf(buf, 48, "USP:%08X", c.usp); break;
    case M68K_SR: std::snprintf(buf, 48, "SR:%08X", compose_sr(c)); break;
    case M68K_VBR: std::snprintf(buf, 48, "VBR:%08X", c.vbr); break;
    case M68K_SFC: std::snprintf(buf, 48, "SFC:%08X", c.sfc); break;
    case M68K_DFC: std::snprintf(buf, 48, "DFC:%08X", c.dfc); break;
    case CPU_INFO_FLAGS: {
      static const char names[] = "T?S??III???XNZVC";
      uint32_t sr = compose_sr(c);
      char f[16];
      // Bit 15 comes first: an SR of 0x2700 shows as ..S..III followed by eight dots.
      for (int i = 0; i < 16; ++i) f[i] = (sr & (0x8000u >> i)) ? names[i] : '.';
      std::snprintf(buf, 48, "%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c", f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7],
                    f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]);
      break;
    }
    default:
      if (regnum >= M68K_D0 && regnum <= M68K_D7) std::snprintf(buf, 48, "D%d:%08X", regnum - M68K_D0, c.dar[regnum - M68K_D0]);
      else if (regnum >= M68K_A0 && regnum <= M68K_A7) std::snprintf(buf, 48, "A%d:%08X", regnum - M68K_A0, c.dar[regnum - M68K_D0]);
      break;
  }
  return buf;
}

uint32_t m68000_dasm(char* buffer, uint32_t pc) {
  // Moves the fetch window to pc before reading; the text is the raw opcode word, such as $4E71,
  // and two bytes are reported as its length.
  if (m68000_memory.change_pc) m68000_memory.change_pc(pc);
  std::snprintf(buffer, 8, "$%04X", unsigned(cpu_readop16(pc)));
  return 2;
}

// ---- state saving ----------------------------------------------------------
void m68000_pre_save() {
  stopped_saved = (CTX.level >> 7) & 1;
  CTX.sr = uint16_t(compose_sr());
}

// A state file's registers by the chip's rules: the SR's defined bits
// (T, S, the interrupt mask and the condition codes), an even PC on the
// 24-bit bus, 3-bit function codes, a pending level of 0-7 with the stopped
// bit, and halted or not.
void m68000_post_load() {
  CTX.sr &= 0xa71f;
  CTX.sr_high = (CTX.sr >> 8) & 0xa7;
  CTX.pc &= 0xfffffe;
  CTX.ppc &= 0xfffffe;
  CTX.sfc &= 7;
  CTX.dfc &= 7;
  CTX.level &= 0x87;
  CTX.halted = CTX.halted ? 1 : 0;
  // X comes out of the table in bit 8 and goes to its own field, the rest to the packed flags: a
  // CCR of 0x11 gives 0x101, so x is 1 and flags 0x001.
  uint32_t f = m68000_ccr_to_flags[CTX.sr & 0x1f];
  CTX.x = (f >> 8) & 1;
  CTX.flags = f & ~0x100u;
  unpack_flags(CTX);
}

// Entries point into the live context, so this CPU's context must be loaded whenever a state is
// saved or read.
void m68000_state_register(const char* module) {
  int cpu = cpu_getactivecpu();
  state_save_add_u32(module, cpu, "D", &CTX.dar[0], 8);
  state_save_add_u32(module, cpu, "A", &CTX.dar[8], 8);
  state_save_add_u32(module, cpu, "PPC", &CTX.ppc, 1);
  state_save_add_u32(module, cpu, "PC", &CTX.pc, 1);
  state_save_add_u32(module, cpu, "USP", &CTX.usp, 1);
  state_save_add_u32(module, cpu, "ISP", &CTX.ssp, 1);
  state_save_add_u32(module, cpu, "MSP", &spare_word, 1);
  state_save_add_u32(module, cpu, "VBR", &CTX.vbr, 1);
  state_save_add_u32(module, cpu, "SFC", &CTX.sfc, 1);
  state_save_add_u32(module, cpu, "DFC", &CTX.dfc, 1);
  state_save_add_u32(module, cpu, "CACR", &spare_word, 1);
  state_save_add_u32(module, cpu, "CAAR", &spare_word, 1);
  state_save_add_u16(module, cpu, "SR", &CTX.sr, 1);
  state_save_add_u32(module, cpu, "INT_LEVEL", &CTX.level, 1);
  state_save_add_u32(module, cpu, "INT_CYCLES", reinterpret_cast<uint32_t*>(&m68x_icount), 1);
  state_save_add_int(module, cpu, "STOPPED", &stopped_saved);
  state_save_add_int(module, cpu, "HALTED", &CTX.halted);
  state_save_add_u32(module, cpu, "PREF_ADDR", &spare_word, 1);
  state_save_add_u32(module, cpu, "PREF_DATA", &spare_word, 1);
  state_save_add_presave(m68000_pre_save);
  state_save_add_postload(m68000_post_load);
}

// Values are matched by position with CpuInterface, so their order must not change; a null
// function entry marks one this core does not supply.
const CpuInterface m68000_cpu_interface = {
    CPU_M68000,
    m68000_init,
    m68000_reset,
    m68000_exit,
    m68000_execute,
    nullptr,
    m68000_get_context,
    m68000_set_context,
    nullptr,
    nullptr,
    m68000_get_reg,
    m68000_set_reg,
    m68000_set_irq_line,
    m68000_set_irq_callback,
    m68000_info,
    m68000_dasm,
    8,
    -1,
    &m68x_icount,
    1.0,
    -1,
    16,
    memory_readbyte_d16be_a24,
    memory_writebyte_d16be_a24,
    nullptr,
    nullptr,
    0,
    memory_set_opbase_d16be_a24,
    0,
    24,
    CPU_IS_BE,
    2,
    10,
};
