// The CPU interface: the type table, one record per CPU of the running
// machine, lazy context switching between CPUs of one core family, and the
// activecpu_ / cpunum_ / cputype_ accessor families.
#include "cpuintrf.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/m68000/m68020.h"
#include "log.h"
#include "memory.h"
#include "memory_internal.h"

// ---------------------------------------------------------------------------
// The dummy CPU type 0 ("no CPU").

namespace {

// Gives the table entry's icount pointer a real target, since activecpu_get_icount and
// activecpu_adjust_icount dereference that pointer without a null test.
int dummy_icount;

void dummy_init() {}
void dummy_reset(void*) {}
void dummy_exit() {}
int dummy_execute(int cycles) { return cycles; }
// The zero size makes cpuintrf_init_cpu return 1 for type 0, so this type can be queried through
// the table but not set up as a running CPU.
uint32_t dummy_get_context(void*) { return 0; }
void dummy_set_context(void*) {}
uint32_t dummy_get_reg(int) { return 0; }
void dummy_set_reg(int, uint32_t) {}
void dummy_set_irq_line(int, int) {}
void dummy_set_irq_callback(IrqCallback) {}
// The empty default also answers the register layout query, which activecpu_dump_state reads as a
// layout with no registers.
const char* dummy_info(void*, int query) {
  switch (query) {
    case CPU_INFO_NAME: return "";
    case CPU_INFO_FAMILY: return "no CPU";
    case CPU_INFO_VERSION: return "0.0";
    case CPU_INFO_FILE: return "src/cpuintrf";
    case CPU_INFO_CREDITS: return "The ZOLT team.";
    default: return "";
  }
}
// A non-null buffer needs room for four bytes, the terminator included.
uint32_t dummy_dasm(char* buffer, uint32_t) {
  if (buffer) std::strcpy(buffer, "???");
  return 1;
}

// The initialisers are positional and must stay in the member order of CpuInterface. The null
// entries are burn, the two cycle-table functions and the two internal memory handlers; a caller
// has to test such optional members first.
constexpr CpuInterface dummy_cpu_interface = {
    CPU_DUMMY,
    dummy_init,
    dummy_reset,
    dummy_exit,
    dummy_execute,
    nullptr,
    dummy_get_context,
    dummy_set_context,
    nullptr,
    nullptr,
    dummy_get_reg,
    dummy_set_reg,
    dummy_set_irq_line,
    dummy_set_irq_callback,
    dummy_info,
    dummy_dasm,
    1,     // irq lines
    0,     // default vector
    &dummy_icount,
    1.0,   // overclock
    -1,    // default irq line
    8,     // data bus
    memory_readbyte_d8_a16,
    memory_writebyte_d8_a16,
    nullptr,
    nullptr,
    0,     // pc offset
    memory_set_opbase_d8_a16,
    0,     // address shift
    16,    // address bits
    CPU_IS_LE,
    1,     // alignment
    1,     // longest instruction
};

}  // namespace

// The position of an entry is its type number and must equal its type_id; cpuintrf_init ends the
// program on a mismatch.
CpuInterface cpuintrf[CPU_COUNT] = {
    dummy_cpu_interface,
    z80_cpu_interface,
    m68000_cpu_interface,
    m68020_cpu_interface,
};

// CPUs already set up are not affected, because each record works from its own copy of the entry.
void cpuintrf_restore_table() {
  cpuintrf[CPU_DUMMY] = dummy_cpu_interface;
  cpuintrf[CPU_Z80] = z80_cpu_interface;
  cpuintrf[CPU_M68000] = m68000_cpu_interface;
  cpuintrf[CPU_M68020] = m68020_cpu_interface;
}

// ---------------------------------------------------------------------------
// Interface state.

namespace cpuintrf_detail {
// It has external linkage, unlike the rest of the state, because the inline cpu_getactivecpu in
// the header reads it directly.
int active_cpu = -1;
}  // namespace cpuintrf_detail

namespace {

using cpuintrf_detail::active_cpu;

struct CpuRecord {
  // Taken in cpuintrf_init_cpu, so a later change to the type table does not reach a CPU that is
  // already set up.
  CpuInterface intf;  // copy of the type's entry
  int cpu_type;
  // Index into family_owner: the lowest type number whose core reports the same CPU_INFO_FILE
  // text.
  int family;
  int executing;  // slices of this CPU under way (a handler may run another)
  // Buffer owned by the record, from calloc. It is out of date while this CPU is its family's
  // owner, as the live state is then in the core itself. Null before set-up and after teardown.
  void* context;
};

constexpr int CONTEXT_STACK_SIZE = 4;
constexpr int DUMP_SIZE = 1032;

CpuRecord cpu[MAX_CPU];
// One more than the number last set up, so CPUs are expected to be set up in ascending order from
// 0.
int cpu_count = 0;
// For each family, the CPU whose state the core holds now, or -1 for none. This can differ from
// the active CPU: a pop leaves the state in the core until another CPU of the family needs it.
int family_owner[CPU_COUNT] = {-1, -1, -1, -1};
// Each entry is the CPU that was active before a push, not the one pushed; -1 means there was
// none.
int context_stack[CONTEXT_STACK_SIZE] = {-1, -1, -1, -1};
int context_depth = 0;
int refused_pushes = 0;  // pushes turned away by a full stack, matched by pops
char dump_active[DUMP_SIZE];
// Separate from dump_active because cpunum_dump_state copies from that buffer into this one, and
// snprintf must not read and write overlapping memory.
char dump_cpunum[DUMP_SIZE];

// A core without an info function answers every query with an empty text.
const char* info_of(const CpuInterface& intf, void* context, int query) {
  if (!intf.cpu_info) return "";
  const char* text = intf.cpu_info(context, query);
  return text ? text : "";
}

int strip_type(int type) { return type & ~CPU_FLAGS_MASK; }

// Teardown does not lower cpu_count, so this tests the range of the number and not whether the CPU
// still has a context.
bool valid_cpunum(int n) { return n >= 0 && n < cpu_count; }

bool check_active(const char* name) {
  if (active_cpu >= 0) return true;
  log_printf("%s() called with no active cpu!\n", name);
  return false;
}

bool check_cpunum(const char* name, int n) {
  if (valid_cpunum(n)) return true;
  log_printf("%s() called for invalid cpu num!\n", name);
  return false;
}

// The type with its flag bits cleared, or -1 after the log line.
int check_cputype(const char* name, int type) {
  int t = strip_type(type);
  if (t >= 0 && t < CPU_COUNT) return t;
  log_printf("%s() called with invalid cpu type!\n", name);
  return -1;
}

// The common step of push and pop: the core of n's family is given to n,
// saving the state of the CPU that held it.
[[gnu::always_inline]] inline void switch_to(int n) {
  // A negative n returns with active_cpu unchanged, so push and pop set it themselves afterwards.
  if (n == active_cpu || n < 0) return;
  CpuRecord& rec = cpu[n];
  int owner = family_owner[rec.family];
  // The cores keep one live state per family, so the old owner's must be copied out before
  // set_context overwrites it. With CPUs 0 and 1 in one family and 0 the owner, a switch to 1
  // saves 0, loads 1 and records 1 as owner. Going to a CPU of another family copies nothing here
  // unless that family's owner differs.
  if (owner != n && owner != -1) cpu[owner].intf.get_context(cpu[owner].context);
  active_cpu = n;
  memory_switch_context(n);
  // An owner's state is still in the core and newer than its buffer, so loading the buffer here
  // would throw away its progress.
  if (owner != n) {
    rec.intf.set_context(rec.context);
    family_owner[rec.family] = n;
  }
}

// A positive shift divides and a negative one multiplies: 0x1000 with shift 3 gives 0x200, and
// 0x100 with shift -1 gives 0x200. Kept out of line because pc_byte treats a non-zero shift as the
// rare case.
[[gnu::noinline, gnu::cold]] uint32_t shifted_pc(uint32_t pc, int shift) {
  return shift < 0 ? pc << -shift : pc >> shift;
}

// Turns the core's PC into the address set_op_base takes: shift first, then add the offset.
// get_reg has no context argument, so the core must already hold the state of rec's CPU.
uint32_t pc_byte(const CpuRecord& rec) {
  uint32_t pc = rec.intf.get_reg(REG_PC);
  if (int shift = rec.intf.address_shift) [[unlikely]]
    pc = shifted_pc(pc, shift);
  return static_cast<uint32_t>(rec.intf.pc_offset) + pc;
}

// Zero is handled apart because shifting a 32-bit value by 32 is undefined. Sixteen bits give
// 0xffff and 32 give the full mask; bits must not exceed 32.
uint32_t mask_of(uint32_t bits) { return bits == 0 ? 0 : 0xffffffffu >> (32 - bits); }

// Appends printf-style text to a dump buffer, never past its end.
void dump_append(char* buf, size_t& used, const char* format, ...) ZOLT_PRINTF(3, 4);
void dump_append(char* buf, size_t& used, const char* format, ...) {
  // Here used is the index of the terminating zero, so DUMP_SIZE - 1 means the buffer is full.
  if (used >= DUMP_SIZE - 1) return;
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf + used, DUMP_SIZE - used, format, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had, even when it was cut. With used at
  // 1000 and a text of 100, only 31 characters fit; the sum 1100 is brought back to 1031, where
  // the terminator stands.
  used += static_cast<size_t>(n);
  if (used > DUMP_SIZE - 1) used = DUMP_SIZE - 1;
}

// Pushes cpu n for a call by number, when the number is valid.
struct PushGuard {
  // The caller checks the number first. In a return statement the result is computed before the
  // destructor pops, so the core is still on the right CPU when it is read. Copying is deleted
  // because a copy would pop a second time.
  explicit PushGuard(int n) { cpuintrf_push_context(n); }
  ~PushGuard() { cpuintrf_pop_context(); }
  PushGuard(const PushGuard&) = delete;
  PushGuard& operator=(const PushGuard&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and teardown.

int cpuintrf_init() {
  // The order of the table is checked before any state is touched, since all later lookups index
  // it by type number.
  for (int i = 0; i < CPU_COUNT; i++) {
    if (static_cast<int>(cpuintrf[i].type_id) != i) {
      std::fprintf(stderr, "CPU #%d [%s] wrong ID %d: check enum CPU_... in src/cpuintrf!\n", i, cputype_name(i),
                  static_cast<int>(cpuintrf[i].type_id));
      std::exit(1);
    }
  }
  for (int& owner : family_owner) owner = -1;
  for (CpuRecord& rec : cpu) {
    // Frees what an earlier machine left behind before the record is cleared, or the pointer would
    // be lost. The cores' exit functions are not called here; that is the work of
    // cpuintrf_exit_cpu.
    std::free(rec.context);
    rec = CpuRecord{};
  }
  cpu_count = 0;
  active_cpu = -1;
  for (int& entry : context_stack) entry = -1;
  context_depth = 0;
  refused_pushes = 0;
  return 0;
}

// Returns 0 on success and 1 on a bad number, a bad type, a zero context size or a failed
// allocation. On failure cpu_count is left alone.
int cpuintrf_init_cpu(int cpunum, int cputype) {
  int type = strip_type(cputype);
  if (cpunum < 0 || cpunum >= MAX_CPU || type < 0 || type >= CPU_COUNT) return 1;
  CpuRecord& rec = cpu[cpunum];
  std::free(rec.context);
  rec = CpuRecord{};
  rec.intf = cpuintrf[type];
  rec.cpu_type = type;

  const char* file = info_of(cpuintrf[type], nullptr, CPU_INFO_FILE);
  rec.family = type;
  // The first match wins, and the type itself matches at the latest, so a family is found. If
  // types 2 and 3 report the same file, both get family 2 and share one owner slot. Cores that
  // report an empty text also count as one family.
  for (int j = 0; j < CPU_COUNT; j++) {
    if (std::strcmp(info_of(cpuintrf[j], nullptr, CPU_INFO_FILE), file) == 0) {
      rec.family = j;
      break;
    }
  }

  // Called with null, get_context is a query for the buffer size.
  uint32_t size = rec.intf.get_context ? rec.intf.get_context(nullptr) : 0;
  if (size == 0) {
    log_printf("CPU #%d claims to need no context buffer!\n", cpunum);
    return 1;
  }
  rec.context = std::calloc(1, size);
  if (!rec.context) {
    log_printf("CPU #%d failed to allocate context buffer (%d bytes)!\n", cpunum, static_cast<int>(size));
    return 1;
  }

  // The number is active during init, so activecpu_ calls made by the core reach this record. init
  // sets up the core's own state, and get_context then copies it to the buffer as this CPU's
  // starting state.
  active_cpu = cpunum;
  rec.intf.init();
  rec.intf.get_context(rec.context);
  // The next CPU of this family runs init over the same core state. With no owner recorded, the
  // first push loads the CPU from its buffer and does not save the core's leftover state over
  // another CPU's.
  family_owner[rec.family] = -1;
  active_cpu = -1;
  cpu_count = cpunum + 1;
  return 0;
}

void cpuintrf_exit_cpu(int cpunum) {
  if (cpunum < 0 || cpunum >= MAX_CPU) return;
  CpuRecord& rec = cpu[cpunum];
  // The test covers a record that was never set up, whose pointers are all null.
  if (rec.intf.exit) rec.intf.exit();
  std::free(rec.context);
  // The null pointer marks the CPU as torn down for each_cpu_state and keeps a later free from
  // releasing the buffer twice.
  rec.context = nullptr;
}

// ---------------------------------------------------------------------------
// Context switching.

namespace {

[[gnu::always_inline]] inline void push_context(int cpunum) {
  // A refused push changes nothing but the count, so its pop must not take an entry either. With
  // four entries, a fifth push sets the count to 1, the next pop returns it to 0, and the one
  // after removes the fourth entry.
  if (context_depth >= CONTEXT_STACK_SIZE) [[unlikely]] {
    log_printf("cpuintrf_push_context(%d) refused: context stack full!\n", cpunum);
    refused_pushes++;
    return;
  }
  context_stack[context_depth++] = active_cpu;
  switch_to(cpunum);
  // Has an effect for a negative number, which switch_to ignores: pushing -1 makes no CPU active.
  active_cpu = cpunum;
}

[[gnu::always_inline]] inline void pop_context() {
  if (refused_pushes > 0) [[unlikely]] {
    refused_pushes--;
    return;
  }
  if (context_depth == 0) [[unlikely]] {
    log_printf("cpuintrf_pop_context() called with an empty context stack!\n");
    return;
  }
  int n = context_stack[--context_depth];
  // Must be worked out before switch_to changes active_cpu.
  bool switched = n >= 0 && n != active_cpu;
  switch_to(n);
  active_cpu = n;
  // Back to a CPU in the middle of its slice: its next fetch follows its PC,
  // not the region base the context switch left.
  if (switched && cpu[n].executing) cpu[n].intf.set_op_base(pc_byte(cpu[n]));
}

// The pop back to no CPU (the scheduler's case, and that of most calls
// between slices) only sets the number; false for any other pop.
[[gnu::always_inline]] inline bool pop_to_no_cpu() {
  // The memory map and the family owner are left as they are, which lets a later push of the same
  // CPU skip the state copy. A refused push, an empty stack or a real CPU on top goes to the full
  // pop.
  int depth = context_depth;
  if (refused_pushes != 0 || depth <= 0 || context_stack[depth - 1] >= 0) [[unlikely]]
    return false;
  context_depth = depth - 1;
  active_cpu = context_stack[depth - 1];
  return true;
}

[[gnu::noinline]] void push_context_any(int cpunum) { push_context(cpunum); }
[[gnu::noinline]] void pop_context_any() { pop_context(); }

}  // namespace

// The push to a CPU whose state its core holds already (as for every call
// into a CPU between slices on a machine of one CPU per core) is the stack
// entry and the memory switch.
void cpuintrf_push_context(int cpunum) {
  int depth = context_depth;
  int previous = active_cpu;
  // The unsigned comparison also rejects negative numbers, as -1 becomes the largest value, and it
  // has to come before cpu[cpunum] is indexed. Pushing the CPU that is already active takes the
  // other path, which adds the stack entry without a memory switch.
  if (depth < CONTEXT_STACK_SIZE && static_cast<unsigned>(cpunum) < static_cast<unsigned>(MAX_CPU) &&
      cpunum != previous && family_owner[cpu[cpunum].family] == cpunum) [[likely]] {
    context_stack[depth] = previous;
    context_depth = depth + 1;
    active_cpu = cpunum;
    memory_switch_context_inline(cpunum);
    return;
  }
  push_context_any(cpunum);
}

void cpuintrf_pop_context() {
  if (!pop_to_no_cpu()) [[unlikely]] pop_context_any();
}

namespace {

// The entry of a slice of a CPU whose state the core does not hold (or
// with the stack full): the push, then the op-code base of its PC.
[[gnu::noinline]] void enter_slice(CpuRecord& rec, int cpunum) {
  // The push comes first because pc_byte reads the PC out of the core, which until then may hold
  // another CPU's registers.
  push_context(cpunum);
  rec.intf.set_op_base(pc_byte(rec));
}

}  // namespace

int cpu_gettotalcpu() { return cpu_count; }

// ---------------------------------------------------------------------------
// Running by number.

namespace {

// A slice of cpunum, whose record is rec (apart, so that the record's
// address stays in one register instead of being made again from the
// number after every call).
[[gnu::noinline]] int run_slice(CpuRecord& rec, int cpunum, int cycles) {
  int depth = context_depth;
  int previous = active_cpu;
  if (depth < CONTEXT_STACK_SIZE && cpunum != previous && family_owner[rec.family] == cpunum) [[likely]] {
    // The core holds this CPU's state already: the push is the stack entry
    // and the memory switch, which takes the op-code base with it.
    context_stack[depth] = previous;
    context_depth = depth + 1;
    active_cpu = cpunum;
    // The PC can be read straight away because the core already holds this CPU's registers.
    memory_switch_context_at(cpunum, rec.intf.set_op_base, pc_byte(rec));
  } else {
    enter_slice(rec, cpunum);
  }
  // A count and not a flag, as slices can nest. If a handler in CPU 0's slice runs CPU 1, the pop
  // back finds 0 still executing and sets its op-code base from its PC again.
  rec.executing++;
  int ran = rec.intf.execute(cycles);
  rec.executing--;
  if (!pop_to_no_cpu()) [[unlikely]] pop_context_any();
  return ran;
}

}  // namespace

int cpunum_execute(int cpunum, int cycles) {
  // One unsigned comparison covers negative and too large numbers; check_cpunum is then called for
  // its log line.
  if (static_cast<unsigned>(cpunum) >= static_cast<unsigned>(cpu_count)) [[unlikely]] {
    check_cpunum(__func__, cpunum);
    return 0;
  }
  return run_slice(cpu[cpunum], cpunum, cycles);
}

void cpunum_reset(int cpunum, void* param, IrqCallback callback) {
  if (!check_cpunum(__func__, cpunum)) return;
  PushGuard guard(cpunum);
  cpu[cpunum].intf.reset(param);
  // Installed after the reset and while the CPU is still pushed; a null callback leaves the core's
  // setting alone.
  if (callback) cpu[cpunum].intf.set_irq_callback(callback);
}

uint8_t cpunum_read_byte(int cpunum, uint32_t address) {
  if (!check_cpunum(__func__, cpunum)) return 0;
  PushGuard guard(cpunum);
  // The handler takes no CPU number, so the push is what selects whose memory map the address
  // refers to.
  return cpu[cpunum].intf.memory_read(address);
}

void cpunum_write_byte(int cpunum, uint32_t address, uint8_t data) {
  if (!check_cpunum(__func__, cpunum)) return;
  PushGuard guard(cpunum);
  cpu[cpunum].intf.memory_write(address, data & 0xff);
}

void* cpunum_get_context_ptr(int cpunum) {
  if (!check_cpunum(__func__, cpunum)) return nullptr;
  const CpuRecord& rec = cpu[cpunum];
  // While this CPU owns the core its buffer is stale, so the caller gets null and has to go
  // through the register functions instead.
  if (family_owner[rec.family] == cpunum) return nullptr;
  return rec.context;
}

// ---------------------------------------------------------------------------
// Active CPU.

void activecpu_adjust_icount(int delta) {
  if (!check_active(__func__)) return;
  *cpu[active_cpu].intf.icount += delta;
}

int activecpu_get_icount() {
  if (!check_active(__func__)) return 0;
  return *cpu[active_cpu].intf.icount;
}

void activecpu_reset_banking() {
  if (!check_active(__func__)) return;
  CpuRecord& rec = cpu[active_cpu];
  // Derives the op-code base again from the present PC, for use after the memory under the PC has
  // been remapped.
  rec.intf.set_op_base(pc_byte(rec));
}

void activecpu_set_irq_line(int irqline, int state) {
  if (!check_active(__func__)) return;
  if (state != 100 && state != 101) {
    log_printf("activecpu_set_irq_line called when cpu_set_irq_line should have been used!\n");
    return;
  }
  // The accepted states 100 and 101 reach the core as 0 and 1, CLEAR_LINE and ASSERT_LINE.
  cpu[active_cpu].intf.set_irq_line(irqline, state - 100);
}

const void* activecpu_get_cycle_table(int which) {
  if (!check_active(__func__)) return nullptr;
  CpuRecord& rec = cpu[active_cpu];
  return rec.intf.get_cycle_table ? rec.intf.get_cycle_table(which) : nullptr;
}

void activecpu_set_cycle_tbl(int which, void* table) {
  if (!check_active(__func__)) return;
  CpuRecord& rec = cpu[active_cpu];
  if (rec.intf.set_cycle_tbl) rec.intf.set_cycle_tbl(which, table);
}

uint32_t activecpu_get_reg(int regnum) {
  if (!check_active(__func__)) return 0;
  return cpu[active_cpu].intf.get_reg(regnum);
}

void activecpu_set_reg(int regnum, uint32_t value) {
  if (!check_active(__func__)) return;
  cpu[active_cpu].intf.set_reg(regnum, value);
}

uint32_t activecpu_get_pc_byte() {
  if (!check_active(__func__)) return 0;
  return pc_byte(cpu[active_cpu]);
}

void activecpu_set_op_base(uint32_t address) {
  if (!check_active(__func__)) return;
  cpu[active_cpu].intf.set_op_base(address);
}

uint32_t activecpu_dasm(char* buffer, uint32_t pc) {
  // Returns a length of 1, not 0, so a caller that steps by the result still moves on; the buffer
  // is not written.
  if (!check_active(__func__)) return 1;
  return cpu[active_cpu].intf.cpu_dasm(buffer, pc);
}

const char* activecpu_flags() {
  if (!check_active(__func__)) return "";
  return info_of(cpu[active_cpu].intf, nullptr, CPU_INFO_FLAGS);
}

const char* activecpu_dump_reg(int regnum) {
  if (!check_active(__func__)) return "";
  return info_of(cpu[active_cpu].intf, nullptr, regnum);
}

// The text lives in a static buffer that the next call overwrites. Text beyond its size is cut off
// by dump_append.
const char* activecpu_dump_state() {
  if (!check_active(__func__)) return "";
  CpuRecord& rec = cpu[active_cpu];
  size_t used = 0;
  dump_active[0] = 0;
  dump_append(dump_active, used, "CPU #%d [%s]\n", active_cpu, activecpu_name());

  // The layout is a string of register numbers in which 0 ends the list and 0xff starts a new
  // line. It is read as unsigned because 0xff in a signed char would compare as -1 and miss the
  // test below.
  const unsigned char* layout = reinterpret_cast<const unsigned char*>(activecpu_reg_layout());
  int column = 0;
  for (; *layout; layout++) {
    if (*layout == 0xff) {
      dump_append(dump_active, used, "\n");
      column = 0;
      continue;
    }
    const char* text = activecpu_dump_reg(*layout);
    int length = static_cast<int>(std::strlen(text));
    if (length == 0) continue;
    // The 1 is the space written after each text. At column 70 a text of 8 makes 79 and stays on
    // the line, while one of 9 makes 80 and moves to the next.
    if (column + length + 1 > 79) {
      dump_append(dump_active, used, "\n");
      column = 0;
    }
    dump_append(dump_active, used, "%s ", text);
    column += length + 1;
  }

  uint32_t pc = rec.intf.get_reg(REG_PC);
  // The width is the address size in hex digits, rounded up: 16 bits give 4 digits and 24 give 6.
  // This is the core's own PC, without the shift and offset of pc_byte.
  dump_append(dump_active, used, "\n%0*X: ", static_cast<int>((rec.intf.address_bits + 3) / 4), pc);
  char dasm[256] = {0};
  if (rec.intf.cpu_dasm) rec.intf.cpu_dasm(dasm, pc);
  dasm[sizeof dasm - 1] = 0;
  dump_append(dump_active, used, "%s", dasm);
  dump_append(dump_active, used, "\n\n");
  return dump_active;
}

// expr is written in terms of a variable named intf, which each of the three macros binds to a
// different source: the active CPU's record, a numbered record or the type table. __func__ puts
// the generated function's name in the log line.
#define ZOLT_ACTIVE_WORD(rtype, name, expr)      \
  rtype activecpu_##name() {                     \
    if (!check_active(__func__)) return 0;       \
    const CpuInterface& intf = cpu[active_cpu].intf; \
    return static_cast<rtype>(expr);             \
  }
#define ZOLT_CPUNUM_WORD(rtype, name, expr)            \
  rtype cpunum_##name(int cpunum) {                    \
    if (!check_cpunum(__func__, cpunum)) return 0;     \
    const CpuInterface& intf = cpu[cpunum].intf;       \
    return static_cast<rtype>(expr);                   \
  }
// Reads the live table, so unlike the other two it sees an entry patched after the CPUs were set
// up.
#define ZOLT_CPUTYPE_WORD(rtype, name, expr)           \
  rtype cputype_##name(int cputype) {                  \
    int t = check_cputype(__func__, cputype);          \
    if (t < 0) return 0;                               \
    const CpuInterface& intf = cpuintrf[t];            \
    return static_cast<rtype>(expr);                   \
  }
#define ZOLT_WORD_FAMILY(rtype, name, expr) \
  ZOLT_ACTIVE_WORD(rtype, name, expr)       \
  ZOLT_CPUNUM_WORD(rtype, name, expr)       \
  ZOLT_CPUTYPE_WORD(rtype, name, expr)

// This line defines activecpu_default_irq_line, cpunum_default_irq_line and
// cputype_default_irq_line, each returning irq_int, or 0 when its check fails.
ZOLT_WORD_FAMILY(int, default_irq_line, intf.irq_int)
ZOLT_WORD_FAMILY(int, default_irq_vector, intf.default_vector)
ZOLT_WORD_FAMILY(uint32_t, address_bits, intf.address_bits)
ZOLT_WORD_FAMILY(uint32_t, address_mask, mask_of(intf.address_bits))
ZOLT_WORD_FAMILY(int, address_shift, intf.address_shift)
ZOLT_WORD_FAMILY(uint32_t, endianess, intf.endianess)
ZOLT_WORD_FAMILY(uint32_t, databus_width, intf.databus_width)
ZOLT_WORD_FAMILY(uint32_t, align_unit, intf.align_unit)
ZOLT_WORD_FAMILY(uint32_t, max_inst_len, intf.max_inst_len)

#define ZOLT_TEXT_FAMILY(name, query)                                 \
  const char* activecpu_##name() {                                    \
    if (!check_active(__func__)) return "";                           \
    return info_of(cpu[active_cpu].intf, nullptr, query);             \
  }                                                                   \
  const char* cpunum_##name(int cpunum) {                             \
    if (!check_cpunum(__func__, cpunum)) return "";                   \
    return info_of(cpu[cpunum].intf, nullptr, query);                 \
  }                                                                   \
  const char* cputype_##name(int cputype) {                           \
    int t = check_cputype(__func__, cputype);                         \
    if (t < 0) return "";                                             \
    return info_of(cpuintrf[t], nullptr, query);                      \
  }

ZOLT_TEXT_FAMILY(name, CPU_INFO_NAME)
ZOLT_TEXT_FAMILY(core_family, CPU_INFO_FAMILY)
ZOLT_TEXT_FAMILY(core_version, CPU_INFO_VERSION)
ZOLT_TEXT_FAMILY(core_file, CPU_INFO_FILE)
ZOLT_TEXT_FAMILY(core_credits, CPU_INFO_CREDITS)
ZOLT_TEXT_FAMILY(reg_layout, CPU_INFO_REG_LAYOUT)
ZOLT_TEXT_FAMILY(win_layout, CPU_INFO_WIN_LAYOUT)

// ---------------------------------------------------------------------------
// CPU by number: calls into the core run with the CPU pushed.

const void* cpunum_get_cycle_table(int cpunum, int which) {
  if (!check_cpunum(__func__, cpunum)) return nullptr;
  // The guard makes cpunum the active CPU, so the activecpu_ function can do the work; the same
  // pattern serves the functions below.
  PushGuard guard(cpunum);
  return activecpu_get_cycle_table(which);
}

void cpunum_set_cycle_tbl(int cpunum, int which, void* table) {
  if (!check_cpunum(__func__, cpunum)) return;
  PushGuard guard(cpunum);
  activecpu_set_cycle_tbl(which, table);
}

uint32_t cpunum_get_reg(int cpunum, int regnum) {
  if (!check_cpunum(__func__, cpunum)) return 0;
  PushGuard guard(cpunum);
  return activecpu_get_reg(regnum);
}

void cpunum_set_reg(int cpunum, int regnum, uint32_t value) {
  if (!check_cpunum(__func__, cpunum)) return;
  PushGuard guard(cpunum);
  activecpu_set_reg(regnum, value);
}

uint32_t cpunum_get_pc_byte(int cpunum) {
  if (!check_cpunum(__func__, cpunum)) return 0;
  PushGuard guard(cpunum);
  return activecpu_get_pc_byte();
}

void cpunum_set_op_base(int cpunum, uint32_t address) {
  if (!check_cpunum(__func__, cpunum)) return;
  PushGuard guard(cpunum);
  activecpu_set_op_base(address);
}

uint32_t cpunum_dasm(int cpunum, char* buffer, uint32_t pc) {
  if (!check_cpunum(__func__, cpunum)) return 1;
  PushGuard guard(cpunum);
  return activecpu_dasm(buffer, pc);
}

const char* cpunum_flags(int cpunum) {
  if (!check_cpunum(__func__, cpunum)) return "";
  PushGuard guard(cpunum);
  return activecpu_flags();
}

const char* cpunum_dump_reg(int cpunum, int regnum) {
  if (!check_cpunum(__func__, cpunum)) return "";
  PushGuard guard(cpunum);
  return activecpu_dump_reg(regnum);
}

const char* cpunum_dump_state(int cpunum) {
  if (!check_cpunum(__func__, cpunum)) return "";
  PushGuard guard(cpunum);
  // Copied out so that a later activecpu_dump_state does not change the text returned here. The
  // next call of this function does.
  std::snprintf(dump_cpunum, sizeof dump_cpunum, "%s", activecpu_dump_state());
  return dump_cpunum;
}

// ---------------------------------------------------------------------------
// Further operations.

namespace {

// Hands the state text of every CPU that is set up, in order, to put
// (which allocates nothing of its own here: the fatal-signal handler
// writes through it).
template <typename Put>
void each_cpu_state(Put put) {
  for (int n = 0; n < cpu_count; n++) {
    if (!cpu[n].context) continue;  // torn down
    // The same buffer is filled again for the next CPU, so put must use or copy the text before it
    // returns.
    put(cpunum_dump_state(n));
    put("\n");
  }
}

}  // namespace

std::string cpu_states_text() {
  std::string text;
  each_cpu_state([&](const char* part) { text += part; });
  return text;
}

void cpu_dump_states() {
  each_cpu_state([](const char* part) { std::fputs(part, stdout); });
  std::fflush(stdout);
}

int cpu_irq_code_to_line(int cpunum, int code, int* vector) {
  // An unknown number gets type -1 and falls through to the general case, where line and vector
  // both equal the code.
  int type = valid_cpunum(cpunum) ? cpu[cpunum].cpu_type : -1;
  int line = code;
  int vec = code;
  if (type == CPU_Z80) {
    line = 0;
  } else if (type == CPU_M68000 || type == CPU_M68020) {
    vec = -1;
  }
  if (vector) *vector = vec;
  return line;
}

void cpunum_set_m68k_reset_vector(int cpunum, int (*callback)()) {
  int type = valid_cpunum(cpunum) ? cpu[cpunum].cpu_type : -1;
  if (type != CPU_M68000 && type != CPU_M68020) {
    log_printf("Trying to set m68k reset vector on non-68k cpu\n");
    std::exit(1);
  }
  // The setter takes no CPU number, so the CPU is pushed to have its state in the core when the
  // callback is set.
  PushGuard guard(cpunum);
  m68x_set_reset_callback(callback);
}
