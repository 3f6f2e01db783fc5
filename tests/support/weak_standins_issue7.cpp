// Stand-ins for the CPU interface, the state registry and the file layer
// while they are not in the tree yet. Each block drops out by itself as soon
// as the real source file exists, and is weak besides, so a real definition
// always wins.
#include <cstdlib>
#include <cstring>

#include "cpuintrf.h"
#include "fileio.h"
#include "memory.h"
#include "state.h"

// Runs several CPUs on cores that hold just one live state per type. Each CPU has a record with
// its saved context, family_owner notes whose state a type's core currently holds, and switch_to
// copies contexts only when that owner changes. Call cpuintrf_init first, then cpuintrf_init_cpu
// in ascending order for every CPU before any of them runs. Execution and reset then bracket their
// work with a push and a pop of the active CPU.
#define ZOLT_WEAK __attribute__((weak))

#if !__has_include("cpuintrf.cpp")
namespace {
int standin_dummy_icount;
void d_init() {}
void d_reset(void*) {}
int d_execute(int cycles) { return cycles; }
// A size of 0 makes cpuintrf_init_cpu fail, so a dummy type can fill a table slot but never
// becomes a running CPU.
uint32_t d_get_context(void*) { return 0; }
void d_set_context(void*) {}
uint32_t d_get_reg(int) { return 0; }
void d_set_reg(int, uint32_t) {}
void d_set_irq_line(int, int) {}
void d_set_irq_callback(IrqCallback) {}
const char* d_info(void*, int q) { return q == CPU_INFO_FILE ? "src/cpuintrf" : ""; }
uint32_t d_dasm(char* b, uint32_t) {
  std::strcpy(b, "???");
  return 1;
}
CpuInterface make_dummy() {
  CpuInterface c{};
  c.init = d_init;
  c.reset = d_reset;
  c.exit = d_init;
  c.execute = d_execute;
  c.get_context = d_get_context;
  c.set_context = d_set_context;
  c.get_reg = d_get_reg;
  c.set_reg = d_set_reg;
  c.set_irq_line = d_set_irq_line;
  c.set_irq_callback = d_set_irq_callback;
  c.cpu_info = d_info;
  c.cpu_dasm = d_dasm;
  c.num_irqs = 1;
  c.icount = &standin_dummy_icount;
  c.overclock = 1.0;
  c.irq_int = -1;
  c.databus_width = 8;
  c.address_bits = 16;
  c.align_unit = 1;
  c.max_inst_len = 1;
  return c;
}

// intf is a copy taken at set-up, so later changes to cpuintrf do not reach a CPU already set up.
// The record owns context.
struct Record {
  CpuInterface intf;
  int type;
  void* context;
};
Record records[MAX_CPU];
int cpu_count;
int active_cpu = -1;
// Indexed by CPU type; -1 means that no CPU's state counts as loaded in that core.
int family_owner[CPU_COUNT] = {-1, -1, -1, -1};
// Holds the previously active CPU of each nested push, up to four deep.
int context_stack[4];
int context_depth;

// Say CPUs 0 and 1 share a type and CPU 2 has another. Going from 0 to 1 saves 0 and loads 1.
// Going from 0 to 2 and back to 0 copies nothing for 0 on return, since its core still holds it;
// only the memory context is switched.
void switch_to(int n) {
  if (n == active_cpu || n < 0) return;
  int family = records[n].type;
  int owner = family_owner[family];
  if (owner != n && owner != -1) records[owner].intf.get_context(records[owner].context);
  active_cpu = n;
  memory_switch_context(n);
  if (owner != n) {
    records[n].intf.set_context(records[n].context);
    family_owner[family] = n;
  }
}
}  // namespace

// A program that brings CPU types of its own (the scheduler benchmark)
// defines ZOLT_STANDIN_WITHOUT_CORES, so that the cores and the memory system
// they need are not linked in.
#ifdef ZOLT_STANDIN_WITHOUT_CORES
#define STANDIN_CORE(entry) make_dummy()
#else
#define STANDIN_CORE(entry) entry
#endif
ZOLT_WEAK CpuInterface cpuintrf[CPU_COUNT] = {make_dummy(), STANDIN_CORE(z80_cpu_interface),
                                              STANDIN_CORE(m68000_cpu_interface),
                                              STANDIN_CORE(m68020_cpu_interface)};
// Must list the same entries as the initialiser above; it undoes a test's changes to the table.
ZOLT_WEAK void cpuintrf_restore_table() {
  cpuintrf[0] = make_dummy();
  cpuintrf[1] = STANDIN_CORE(z80_cpu_interface);
  cpuintrf[2] = STANDIN_CORE(m68000_cpu_interface);
  cpuintrf[3] = STANDIN_CORE(m68020_cpu_interface);
}
ZOLT_WEAK int cpuintrf_init() {
  for (int& f : family_owner) f = -1;
  // Contexts of an earlier run are freed before the memset below wipes their pointers.
  for (int i = 0; i < cpu_count; i++) {
    std::free(records[i].context);
    records[i].context = nullptr;
  }
  std::memset(records, 0, sizeof(records));
  cpu_count = 0;
  active_cpu = -1;
  context_depth = 0;
  return 0;
}
ZOLT_WEAK int cpuintrf_init_cpu(int cpu, int type) {
  records[cpu].intf = cpuintrf[type];
  records[cpu].type = type;
  // A null destination asks the core for its context size only.
  uint32_t size = records[cpu].intf.get_context(nullptr);
  if (size == 0) return 1;
  records[cpu].context = std::calloc(1, size);
  // Active during init, so that a core asking for the active CPU gets this one.
  active_cpu = cpu;
  records[cpu].intf.init();
  records[cpu].intf.get_context(records[cpu].context);
  // Init has overwritten the core's live state, so no CPU owns it now. The next switch loads from
  // a saved context without first saving the stale state over another CPU's.
  family_owner[type] = -1;
  active_cpu = -1;
  // Set from the index, not counted up, which is why CPUs must be set up in ascending order.
  cpu_count = cpu + 1;
  return 0;
}
ZOLT_WEAK void cpuintrf_exit_cpu(int cpu) {
  if (records[cpu].intf.exit) records[cpu].intf.exit();
  std::free(records[cpu].context);
  // Cleared so that the free in the next cpuintrf_init is harmless.
  records[cpu].context = nullptr;
}
ZOLT_WEAK void cpuintrf_push_context(int cpu) {
  context_stack[context_depth++] = active_cpu;
  switch_to(cpu);
  // switch_to ignores negative numbers, so the active CPU is set here as well.
  active_cpu = cpu;
}
ZOLT_WEAK void cpuintrf_pop_context() {
  int n = context_stack[--context_depth];
  switch_to(n);
  // Popping back to -1 leaves no CPU active, but the core keeps its state and owner, so pushing
  // the same CPU again needs no copy.
  active_cpu = n;
}
ZOLT_WEAK int cpunum_execute(int cpu, int cycles) {
  if (cpu < 0 || cpu >= cpu_count) return 0;
  cpuintrf_push_context(cpu);
  // Follows the push, so the opcode base is set with this CPU's memory context in place.
  records[cpu].intf.set_op_base(0);
  int ran = records[cpu].intf.execute(cycles);
  cpuintrf_pop_context();
  return ran;
}
ZOLT_WEAK void cpunum_reset(int cpu, void* param, IrqCallback callback) {
  if (cpu < 0 || cpu >= cpu_count) return;
  cpuintrf_push_context(cpu);
  records[cpu].intf.reset(param);
  // Set after the reset, so a core that clears its callback there still ends up with this one;
  // null keeps what the core has.
  if (callback) records[cpu].intf.set_irq_callback(callback);
  cpuintrf_pop_context();
}
ZOLT_WEAK int cpu_gettotalcpu() { return cpu_count; }
ZOLT_WEAK int cpu_getactivecpu() { return active_cpu; }
ZOLT_WEAK int activecpu_get_icount() { return active_cpu < 0 ? 0 : *records[active_cpu].intf.icount; }
ZOLT_WEAK void activecpu_set_irq_line(int line, int state) {
  if (active_cpu < 0 || (state != 100 && state != 101)) return;
  // Codes 100 and 101 reach the core as 0 and 1; other states were dropped above.
  records[active_cpu].intf.set_irq_line(line, state - 100);
}
ZOLT_WEAK int activecpu_default_irq_line() { return active_cpu < 0 ? 0 : records[active_cpu].intf.irq_int; }
ZOLT_WEAK void activecpu_reset_banking() {}
ZOLT_WEAK int cpunum_default_irq_vector(int cpu) {
  return cpu < 0 || cpu >= cpu_count ? 0 : records[cpu].intf.default_vector;
}
ZOLT_WEAK int cpu_irq_code_to_line(int cpu, int code, int* vector) {
  int type = cpu >= 0 && cpu < cpu_count ? records[cpu].type : 0;
  if (type == CPU_Z80) {
    *vector = code;
    return 0;
  }
  *vector = (type == CPU_M68000 || type == CPU_M68020) ? -1 : code;
  return code;
}
#endif

#if !__has_include("state.cpp")
ZOLT_WEAK void state_save_use_tag(int) {}
ZOLT_WEAK void state_save_add_u8(const char*, int, const char*, uint8_t*, unsigned) {}
ZOLT_WEAK void state_save_add_s32(const char*, int, const char*, int32_t*, unsigned) {}
ZOLT_WEAK void state_save_save_begin(FakeFileHandle*) {}
ZOLT_WEAK void state_save_save_entries() {}
ZOLT_WEAK void state_save_save_end() {}
ZOLT_WEAK int state_save_load_open(FakeFileHandle*) { return 1; }
ZOLT_WEAK void state_save_load_entries() {}
ZOLT_WEAK void state_save_load_end() {}
ZOLT_WEAK void state_save_nothing() {}
#endif

#if !__has_include("msdos/fileio.cpp")
// Every open yields null, so no handle from here ever needs closing.
ZOLT_WEAK FakeFileHandle* osd_fopen(const char*, const char*, int, int) { return nullptr; }
ZOLT_WEAK void osd_fclose(FakeFileHandle*) {}
#endif
