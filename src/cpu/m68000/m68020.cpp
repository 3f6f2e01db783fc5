// The "68020" CPU type. This build carries the core's state, reset, register
// access, interrupt level and CPU-interface glue; it executes no instructions
// (a slice is consumed as by a stopped CPU) and disassembles nothing.
#include "cpu/m68000/m68020.h"

#include <cstdio>
#include <cstring>

#include "memory.h"
#include "state.h"

namespace {

// The core's whole state; get_context copies exactly this record.
struct M68020State {
  uint32_t dar[16];  // D0-D7, A0-A7
  uint32_t ppc;
  uint32_t pc;
  uint32_t usp, isp, msp;
  uint32_t vbr, sfc, dfc, cacr, caar;
  uint32_t sr;
  uint32_t int_level;
  uint32_t stopped;
  uint32_t pref_addr, pref_data;
  uint32_t memory_interface;  // which memory interface the state was made with
  uint8_t reserved[264 - 32 * 4];
};
static_assert(sizeof(M68020State) == 264, "68020 context is 264 bytes");

constexpr uint32_t MEMORY_INTERFACE_68020 = 0x68020;

M68020State state;
IrqCallback irq_callback = nullptr;
uint32_t installed_interface = 0;

int default_reset_callback() { return 0; }
int (*reset_callback)() = default_reset_callback;

void install_memory_interface() {
  installed_interface = MEMORY_INTERFACE_68020;
  state.memory_interface = MEMORY_INTERFACE_68020;
}

uint32_t read_long(uint32_t address) { return memory_readdword_d32be_a32(address); }

// Address of a stack-slot register: REG_SP_CONTENTS is the long at SP, each
// lower number the next long up the stack.
uint32_t stack_slot(int regnum) { return state.dar[15] + 4u * static_cast<uint32_t>(REG_SP_CONTENTS - regnum); }

const M68020State& view(void* context) {
  return context ? *static_cast<const M68020State*>(context) : state;
}

// Register texts live in a small ring so that a few may be in use at once.
char* next_text() {
  static char ring[8][48];
  static int which = 0;
  which = (which + 1) & 7;
  return ring[which];
}

const uint8_t reg_layout[] = {
    M68K_PC, M68K_MSP, 0xff, M68K_SR, M68K_ISP, 0xff, M68K_SFC, M68K_USP, 0xff, M68K_DFC, M68K_VBR, 0xff,
    M68K_CACR, M68K_CAAR, 0xff, M68K_D0, M68K_A0, 0xff, M68K_D1, M68K_A1, 0xff, M68K_D2, M68K_A2, 0xff,
    M68K_D3, M68K_A3, 0xff, M68K_D4, M68K_A4, 0xff, M68K_D5, M68K_A5, 0xff, M68K_D6, M68K_A6, 0xff,
    M68K_D7, M68K_A7, 0,
};
const uint8_t win_layout[] = {
    48, 0, 32, 13, 0, 0, 47, 13, 48, 14, 32, 8, 0, 23, 80, 1,
};

}  // namespace

void m68x_set_reset_callback(int (*callback)()) { reset_callback = callback ? callback : default_reset_callback; }

void m68020_init() {
  std::memset(&state, 0, sizeof state);
  install_memory_interface();
  int cpu = cpu_getactivecpu();
  state_save_add_u32("m68020", cpu, "D", &state.dar[0], 8);
  state_save_add_u32("m68020", cpu, "A", &state.dar[8], 8);
  state_save_add_u32("m68020", cpu, "PPC", &state.ppc, 1);
  state_save_add_u32("m68020", cpu, "PC", &state.pc, 1);
  state_save_add_u32("m68020", cpu, "USP", &state.usp, 1);
  state_save_add_u32("m68020", cpu, "ISP", &state.isp, 1);
  state_save_add_u32("m68020", cpu, "MSP", &state.msp, 1);
  state_save_add_u32("m68020", cpu, "VBR", &state.vbr, 1);
  state_save_add_u32("m68020", cpu, "SFC", &state.sfc, 1);
  state_save_add_u32("m68020", cpu, "DFC", &state.dfc, 1);
  state_save_add_u32("m68020", cpu, "CACR", &state.cacr, 1);
  state_save_add_u32("m68020", cpu, "CAAR", &state.caar, 1);
  state_save_add_u32("m68020", cpu, "SR", &state.sr, 1);
  state_save_add_u32("m68020", cpu, "IRQ", &state.int_level, 1);
  state_save_add_u32("m68020", cpu, "STOP", &state.stopped, 1);
}

void m68020_reset(void*) {
  state.stopped = 0;
  state.sr = 0x2700;  // supervisor, interrupt mask 7
  state.vbr = 0;
  state.isp = read_long(0);
  state.dar[15] = state.isp;
  state.pc = read_long(4);
  state.ppc = state.pc;
  state.int_level = 0;
  m68x_icount = 0;
}

void m68020_exit() {}

int m68020_execute(int cycles) {
  m68x_icount = cycles;
  // No instruction is executed in this build: the budget is used up at once,
  // as by a stopped CPU.
  if (m68x_icount > 0) m68x_icount = 0;
  return cycles - m68x_icount;
}

uint32_t m68020_get_context(void* dst) {
  if (dst) std::memcpy(dst, &state, sizeof state);
  return sizeof state;
}

void m68020_set_context(void* src) {
  if (installed_interface != MEMORY_INTERFACE_68020) install_memory_interface();
  if (src) std::memcpy(&state, src, sizeof state);
}

uint32_t m68020_get_reg(int regnum) {
  switch (regnum) {
    case REG_PREVIOUSPC: return state.ppc;
    case REG_PC:
    case M68K_PC: return state.pc;
    case REG_SP:
    case M68K_SP: return state.dar[15];
    case M68K_ISP: return state.isp;
    case M68K_USP: return state.usp;
    case M68K_MSP: return state.msp;
    case M68K_SR: return state.sr;
    case M68K_VBR: return state.vbr;
    case M68K_SFC: return state.sfc;
    case M68K_DFC: return state.dfc;
    case M68K_CACR: return state.cacr;
    case M68K_CAAR: return state.caar;
    case M68K_PREF_ADDR: return state.pref_addr;
    case M68K_PREF_DATA: return state.pref_data;
    default:
      if (regnum >= M68K_D0 && regnum <= M68K_A7) return state.dar[regnum - M68K_D0];
      if (regnum <= REG_SP_CONTENTS) return read_long(stack_slot(regnum));
      return 0;
  }
}

void m68020_set_reg(int regnum, uint32_t value) {
  switch (regnum) {
    case REG_PC:
    case M68K_PC: state.pc = value; break;
    case REG_SP:
    case M68K_SP: state.dar[15] = value; break;
    case M68K_ISP: state.isp = value; break;
    case M68K_USP: state.usp = value; break;
    case M68K_MSP: state.msp = value; break;
    case M68K_SR: state.sr = value; break;
    case M68K_VBR: state.vbr = value; break;
    case M68K_SFC: state.sfc = value; break;
    case M68K_DFC: state.dfc = value; break;
    case M68K_CACR: state.cacr = value; break;
    case M68K_CAAR: state.caar = value; break;
    default:
      if (regnum >= M68K_D0 && regnum <= M68K_A7) {
        state.dar[regnum - M68K_D0] = value;
      } else if (regnum <= REG_SP_CONTENTS) {
        memory_writedword_d32be_a32(stack_slot(regnum), value);
      }
      break;
  }
}

void m68020_set_irq_line(int irqline, int linestate) {
  if (linestate == CLEAR_LINE) {
    state.int_level = 0;
  } else {
    state.int_level = irqline == 127 ? 7 : static_cast<uint32_t>(irqline) & 7;
  }
}

void m68020_set_irq_callback(IrqCallback callback) { irq_callback = callback; }

const char* m68020_info(void* context, int query) {
  const M68020State& s = view(context);
  char* text = next_text();
  auto reg = [&](const char* name, uint32_t value) {
    std::snprintf(text, 48, "%s:%08X", name, value);
    return text;
  };
  switch (query) {
    case M68K_PC: return reg("PC", s.pc);
    case M68K_SP: return reg("SP", s.dar[15]);
    case M68K_ISP: return reg("ISP", s.isp);
    case M68K_USP: return reg("USP", s.usp);
    case M68K_MSP: return reg("MSP", s.msp);
    case M68K_SR: return reg("SR", s.sr);
    case M68K_VBR: return reg("VBR", s.vbr);
    case M68K_SFC: return reg("SFC", s.sfc);
    case M68K_DFC: return reg("DFC", s.dfc);
    case M68K_CACR: return reg("CACR", s.cacr);
    case M68K_CAAR: return reg("CAAR", s.caar);
    case M68K_PREF_ADDR: return reg("PREF_ADDR", s.pref_addr);
    case M68K_PREF_DATA: return reg("PREF_DATA", s.pref_data);
    case CPU_INFO_FLAGS: {
      uint32_t sr = s.sr;
      std::snprintf(text, 48, "%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c", sr & 0x8000 ? 'T' : '.',
                    sr & 0x4000 ? 't' : '.', sr & 0x2000 ? 'S' : '.', sr & 0x1000 ? 'M' : '.',
                    sr & 0x0800 ? '?' : '.', sr & 0x0400 ? 'I' : '.', sr & 0x0200 ? 'I' : '.',
                    sr & 0x0100 ? 'I' : '.', sr & 0x0080 ? '?' : '.', sr & 0x0040 ? '?' : '.',
                    sr & 0x0020 ? '?' : '.', sr & 0x0010 ? 'X' : '.', sr & 0x0008 ? 'N' : '.',
                    sr & 0x0004 ? 'Z' : '.', sr & 0x0002 ? 'V' : '.', sr & 0x0001 ? 'C' : '.');
      return text;
    }
    case CPU_INFO_NAME: return "68020";
    case CPU_INFO_FAMILY: return "Motorola 68K";
    case CPU_INFO_VERSION: return "3.2";
    case CPU_INFO_FILE: return "src/cpu/m68000/m68kzolt.cpp";
    case CPU_INFO_CREDITS: return "68020-class core of the ZOLT team.";
    case CPU_INFO_REG_LAYOUT: return reinterpret_cast<const char*>(reg_layout);
    case CPU_INFO_WIN_LAYOUT: return reinterpret_cast<const char*>(win_layout);
    default:
      if (query >= M68K_D0 && query <= M68K_D7) {
        std::snprintf(text, 48, "D%d:%08X", query - M68K_D0, s.dar[query - M68K_D0]);
        return text;
      }
      if (query >= M68K_A0 && query <= M68K_A7) {
        std::snprintf(text, 48, "A%d:%08X", query - M68K_A0, s.dar[query - M68K_D0]);
        return text;
      }
      return "";
  }
}

uint32_t m68020_dasm(char* buffer, uint32_t pc) {
  std::snprintf(buffer, 8, "$%04X", memory_readword_d32be_a32(pc));
  return 2;
}

const CpuInterface m68020_cpu_interface = {
    CPU_M68020,
    m68020_init,
    m68020_reset,
    m68020_exit,
    m68020_execute,
    nullptr,
    m68020_get_context,
    m68020_set_context,
    nullptr,
    nullptr,
    m68020_get_reg,
    m68020_set_reg,
    m68020_set_irq_line,
    m68020_set_irq_callback,
    m68020_info,
    m68020_dasm,
    8,      // irq lines
    -1,     // default vector: autovector
    &m68x_icount,
    1.0,    // overclock
    -1,     // default irq line
    32,     // data bus
    memory_readbyte_d32be_a32,
    memory_writebyte_d32be_a32,
    nullptr,
    nullptr,
    0,      // pc offset
    memory_set_opbase_d32be_a32,
    0,      // address shift
    32,     // address bits
    CPU_IS_BE,
    4,      // alignment
    10,     // longest instruction
};
