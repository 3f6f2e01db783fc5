/*
 * Drives the CPU interface through made-up cores whose registers, call counts and texts the tests
 * can read and set, so a switch of context shows up as a counted copy. The fixture puts three such
 * cores into table slots 1 to 3 before a test and brings the real table back afterwards. Tests set
 * up CPUs, push and pop contexts, then compare return values, counters and the captured log text.
 * The cores' state is static and outlives a test, so SetUp has to clear it. Two tests bring the
 * real table back first and check real CPU types.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "cpuintrf.h"
#include "log.h"
#include "state.h"

namespace {

// Text is appended here, so an equality check also proves that no second message was logged.
std::string log_text;
void capture(const char* text) { log_text += text; }

// A small core with a live register set; types A and B share one core file
// (one family), type C has its own.
struct Live {
  // This struct is the whole context: it is copied with memcpy, so its members must stay trivially
  // copyable.
  uint32_t pc;
  uint32_t r[4];
};

struct CoreCalls {
  int get_context = 0;  // copies out (destination not null)
  int set_context = 0;  // copies in (source not null)
  int inits = 0;
  uint32_t last_op_base = 0xdeadbeef;
  int last_irq_line = -1, last_irq_state = -1;
};

// The interface takes plain function pointers with no object argument, so a distinct N supplies
// distinct functions and distinct statics per CPU type. Core<1> and Core<2> pass as one shared
// core, yet have a live set each, which lets a test see whose state was touched.
template <int N>
struct Core {
  static inline Live live;
  static inline int icount;
  static inline CoreCalls calls;
  // Indexed directly by the cpu_info query number; a register whose text is left empty does not
  // appear in a dump.
  static inline std::string reg_text[8];
  // Register numbers as bytes, with 0xff for a line break. It is handed out through c_str(), so it
  // ends at the first zero byte.
  static inline std::string layout;

  static void init() {
    calls.inits++;
    std::memset(&live, 0, sizeof live);
    // The PC tells which init filled a context: 0x100, 0x200 or 0x300.
    live.pc = 0x100 * N;
  }
  static void reset(void*) { live.pc = 0; }
  static void exit() {}
  // For 100 cycles icount ends at 50 and 100 - 50 = 50 is returned. r[0] counts the runs, so a
  // test can see that the call reached the right CPU.
  static int execute(int cycles) {
    icount = cycles;
    live.r[0] += 1;
    icount -= cycles / 2;  // stops half way
    return cycles - icount;
  }
  // A null dst asks for the size alone and is not counted.
  static uint32_t get_context(void* dst) {
    if (dst) {
      std::memcpy(dst, &live, sizeof live);
      calls.get_context++;
    }
    return sizeof live;
  }
  static void set_context(void* src) {
    if (src) {
      std::memcpy(&live, src, sizeof live);
      calls.set_context++;
    }
  }
  // Registers 1 to 4 map to r[0] to r[3]; an unknown number reads as 0, and set_reg ignores it.
  static uint32_t get_reg(int n) {
    if (n == REG_PC) return live.pc;
    return n >= 1 && n <= 4 ? live.r[n - 1] : 0;
  }
  static void set_reg(int n, uint32_t v) {
    if (n == REG_PC) live.pc = v;
    if (n >= 1 && n <= 4) live.r[n - 1] = v;
  }
  static void set_irq_line(int line, int state) {
    calls.last_irq_line = line;
    calls.last_irq_state = state;
  }
  static void set_irq_callback(IrqCallback) {}
  static const char* info(void*, int q) {
    switch (q) {
      case CPU_INFO_NAME: return N == 1 ? "TESTA" : N == 2 ? "TESTB" : "TESTC";
      case CPU_INFO_FAMILY: return "test family";
      // The three types give the same family name, but types 1 and 2 also share this file name.
      // The tests expect type 3 to be left out of their context switches, so the file name decides
      // who shares a core.
      case CPU_INFO_FILE: return N == 3 ? "tests/core/own_core" : "tests/core/shared_core";
      case CPU_INFO_REG_LAYOUT: return layout.c_str();
      case CPU_INFO_FLAGS: return "flags";
      default: return q >= 0 && q < 8 ? reg_text[q].c_str() : "";
    }
  }
  static uint32_t dasm(char* buffer, uint32_t) {
    std::strcpy(buffer, "nop");
    return 2;
  }
  static void set_op_base(uint32_t address) { calls.last_op_base = address; }
  // Adding N shows whose handler ran: type 3 at address 0x10 gives 0x13.
  static uint8_t read(uint32_t address) { return static_cast<uint8_t>(address + N); }
  static inline uint32_t written = 0;
  static void write(uint32_t address, uint8_t data) { written = address << 8 | data; }

  // Most values derive from N so that an answer from the wrong table entry stands out: type 2 gets
  // vector 0x42, interrupt line -2, bus width 16 and instruction length 4.
  static CpuInterface make(uint32_t address_bits, int address_shift) {
    CpuInterface c{};
    c.type_id = N;
    c.init = init;
    c.reset = reset;
    c.exit = exit;
    c.execute = execute;
    c.get_context = get_context;
    c.set_context = set_context;
    c.get_reg = get_reg;
    c.set_reg = set_reg;
    c.set_irq_line = set_irq_line;
    c.set_irq_callback = set_irq_callback;
    c.cpu_info = info;
    c.cpu_dasm = dasm;
    c.num_irqs = 1;
    c.default_vector = 0x40 + N;
    // The interface works on the static itself, so its changes to the count can be seen from a
    // test.
    c.icount = &icount;
    c.overclock = 1.0;
    c.irq_int = -N;
    c.databus_width = 8 * N;
    c.memory_read = read;
    c.memory_write = write;
    c.set_op_base = set_op_base;
    c.address_shift = address_shift;
    c.address_bits = address_bits;
    c.endianess = N == 1 ? CPU_IS_LE : CPU_IS_BE;
    c.align_unit = N;
    c.max_inst_len = 2 * N;
    return c;
  }
  // Leaves live alone, because init resets that when a CPU is set up.
  static void clear() {
    calls = CoreCalls{};
    for (auto& t : reg_text) t.clear();
    layout.clear();
  }
};

class CpuIntrf : public ::testing::Test {
 protected:
  void SetUp() override {
    Core<1>::clear();
    Core<2>::clear();
    Core<3>::clear();
    cpuintrf[1] = Core<1>::make(16, 0);
    cpuintrf[2] = Core<2>::make(24, -1);
    cpuintrf[3] = Core<3>::make(32, 0);
    // The slots must be filled by now, since this call checks that an entry's type ID matches its
    // slot and ends the program if not.
    ASSERT_EQ(cpuintrf_init(), 0);
    log_text.clear();
    log_set_sink(capture);
  }
  void TearDown() override {
    log_set_sink(nullptr);
    // The CPUs are closed while the table still holds the test cores that they were set up with;
    // the real entries return after that.
    for (int n = 0; n < cpu_gettotalcpu(); n++) cpuintrf_exit_cpu(n);
    cpuintrf_init();
    cpuintrf_restore_table();
    state_save_clear_all();
  }
  // cpu 0 type A, cpu 1 type B (same family), cpu 2 type C.
  void three_cpus() {
    ASSERT_EQ(cpuintrf_init_cpu(0, 1), 0);
    ASSERT_EQ(cpuintrf_init_cpu(1, 2 | CPU_AUDIO_CPU), 0);
    ASSERT_EQ(cpuintrf_init_cpu(2, 3), 0);
    // Set-up fills the context buffers through these same functions, so the counters restart here
    // and a test counts just its own switches.
    Core<1>::calls = Core<2>::calls = Core<3>::calls = CoreCalls{};
  }
};

// Switching is lazy: a pop leaves the registers in the core, and they are saved when another CPU
// of the same family needs it. Until then the owner's buffer is out of date, and its context
// pointer reads as null.
TEST_F(CpuIntrf, ContextsMoveOnlyWhenTheOtherCpuOfAFamilyTakesTheCore) {
  three_cpus();
  EXPECT_EQ(cpu_gettotalcpu(), 3);
  // Set-up left each buffer holding the state its init made.
  EXPECT_EQ(static_cast<Live*>(cpunum_get_context_ptr(1))->pc, 0x200u);

  cpuintrf_push_context(0);  // first activation loads cpu 0's buffer
  EXPECT_EQ(Core<1>::calls.set_context, 1);
  EXPECT_EQ(Core<1>::live.pc, 0x100u);
  Core<1>::live.r[1] = 11;  // cpu 0 changes its live registers
  cpuintrf_pop_context();
  EXPECT_EQ(cpu_getactivecpu(), -1);
  EXPECT_EQ(cpunum_get_context_ptr(0), nullptr);  // cpu 0 owns the core: buffer stale
  EXPECT_NE(cpunum_get_context_ptr(1), nullptr);

  cpuintrf_push_context(0);  // still the owner: nothing copied
  cpuintrf_pop_context();
  EXPECT_EQ(Core<1>::calls.set_context, 1);
  EXPECT_EQ(Core<1>::calls.get_context, 0);

  cpuintrf_push_context(2);  // another family: no copy of the shared core
  cpuintrf_pop_context();
  EXPECT_EQ(Core<1>::calls.get_context, 0);
  EXPECT_EQ(Core<3>::calls.set_context, 1);

  cpuintrf_push_context(1);  // cpu 1 takes the shared core: cpu 0 saved through its own type
  EXPECT_EQ(Core<1>::calls.get_context, 1);
  EXPECT_EQ(Core<2>::calls.set_context, 1);
  // The 11 was written to the live registers alone, so finding it in the buffer proves that cpu 0
  // was saved.
  EXPECT_EQ(static_cast<Live*>(cpunum_get_context_ptr(0))->r[1], 11u);
  EXPECT_EQ(cpunum_get_context_ptr(1), nullptr);
  cpuintrf_pop_context();

  // Register 2 is r[1]. The call activates cpu 0 for its own duration, which saves cpu 1 and loads
  // cpu 0 again, then returns to no active CPU.
  EXPECT_EQ(cpunum_get_reg(0, 2), 11u);  // by number: cpu 0 takes the core back
  EXPECT_EQ(Core<2>::calls.get_context, 1);
  EXPECT_EQ(Core<1>::calls.set_context, 2);
  EXPECT_EQ(cpu_getactivecpu(), -1);

  cpuintrf_push_context(2);  // cpu 2 has its core to itself: never copied again
  cpuintrf_pop_context();
  cpuintrf_push_context(2);
  cpuintrf_pop_context();
  EXPECT_EQ(Core<3>::calls.set_context, 1);
  EXPECT_EQ(Core<3>::calls.get_context, 0);
  EXPECT_TRUE(log_text.empty()) << log_text;
}

TEST_F(CpuIntrf, PushOfNoCpuAndNestingAndAFullStack) {
  three_cpus();
  cpuintrf_push_context(0);
  Core<1>::live.r[0] = 7;
  // With -1 no CPU is active, but the core stays with cpu 0: nothing is saved and r[0] is still 7
  // after the pop.
  cpuintrf_push_context(-1);
  EXPECT_EQ(cpu_getactivecpu(), -1);
  cpuintrf_pop_context();
  EXPECT_EQ(cpu_getactivecpu(), 0);
  EXPECT_EQ(Core<1>::live.r[0], 7u);
  EXPECT_EQ(Core<1>::calls.get_context, 0);

  // Four levels fit; a fifth push is refused and its pop matches it.
  cpuintrf_push_context(1);
  cpuintrf_push_context(2);
  // Together with the first push of the test the levels are now 0, 1, 2, 0.
  cpuintrf_push_context(0);
  EXPECT_TRUE(log_text.empty());
  cpuintrf_push_context(2);
  EXPECT_NE(log_text.find("context stack full"), std::string::npos) << log_text;
  EXPECT_EQ(cpu_getactivecpu(), 0);
  cpuintrf_pop_context();  // the refused one
  EXPECT_EQ(cpu_getactivecpu(), 0);
  cpuintrf_pop_context();
  EXPECT_EQ(cpu_getactivecpu(), 2);
  cpuintrf_pop_context();
  EXPECT_EQ(cpu_getactivecpu(), 1);
  cpuintrf_pop_context();
  EXPECT_EQ(cpu_getactivecpu(), 0);
  cpuintrf_pop_context();
  EXPECT_EQ(cpu_getactivecpu(), -1);
}

TEST_F(CpuIntrf, RunningResettingAndMemoryByNumber) {
  three_cpus();
  Core<2>::live.pc = 0;
  cpunum_set_reg(1, REG_PC, 0x1234);
  EXPECT_EQ(cpunum_execute(1, 100), 50);
  EXPECT_EQ(Core<2>::calls.last_op_base, 0x2468u);  // address shift -1: PC << 1
  EXPECT_EQ(cpunum_get_pc_byte(1), 0x2468u);
  // Register 1 is r[0]: init zeroed it and the single run above raised it to 1.
  EXPECT_EQ(cpunum_get_reg(1, 1), 1u);
  EXPECT_EQ(cpunum_read_byte(2, 0x10), 0x13);
  cpunum_write_byte(0, 0x55, 0xaa);
  EXPECT_EQ(Core<1>::written, 0x55aau);
  cpunum_reset(0, nullptr, nullptr);
  EXPECT_EQ(cpunum_get_reg(0, REG_PC), 0u);
  EXPECT_EQ(cpu_getactivecpu(), -1);

  cpuintrf_push_context(2);
  activecpu_adjust_icount(-5);
  // icount is not cleared between tests, so the comparison is with the static and not with a fixed
  // number.
  EXPECT_EQ(activecpu_get_icount(), Core<3>::icount);
  // State 101 reaches the core as 1. The plain state 1 below is logged and not passed on, so the
  // last line seen stays 3.
  activecpu_set_irq_line(3, 101);
  EXPECT_EQ(Core<3>::calls.last_irq_line, 3);
  EXPECT_EQ(Core<3>::calls.last_irq_state, 1);
  activecpu_set_irq_line(4, 1);
  EXPECT_EQ(Core<3>::calls.last_irq_line, 3);
  EXPECT_EQ(log_text, "activecpu_set_irq_line called when cpu_set_irq_line should have been used!\n");
  cpuintrf_pop_context();

  int vector = 0;
  EXPECT_EQ(cpu_irq_code_to_line(7, 5, &vector), 5);  // no CPU of a known kind: line = vector = code
  EXPECT_EQ(vector, 5);
}

TEST_F(CpuIntrf, IrqCodesByCpuType) {
  // The mapping depends on the real CPU type, so the test cores must go before the CPUs are set
  // up.
  cpuintrf_restore_table();
  ASSERT_EQ(cpuintrf_init(), 0);
  ASSERT_EQ(cpuintrf_init_cpu(0, CPU_M68020), 0);
  ASSERT_EQ(cpuintrf_init_cpu(1, CPU_Z80), 0);
  int vector = 0;
  EXPECT_EQ(cpu_irq_code_to_line(0, 4, &vector), 4);
  EXPECT_EQ(vector, -1);
  EXPECT_EQ(cpu_irq_code_to_line(1, 0x38, &vector), 0);
  EXPECT_EQ(vector, 0x38);
}

TEST_F(CpuIntrf, AccessorsWithoutACpuLogTheirNameAndGiveDefaults) {
  // The CPU is set up but not pushed, so the activecpu calls have none to work on, while numbers
  // such as 1, 8 or -1 are out of range.
  ASSERT_EQ(cpuintrf_init_cpu(0, 1), 0);
  char buffer[16] = "";
  struct Case {
    const char* log;
    std::function<uint64_t()> call;
    uint64_t expected;
  };
  // The default is 0 except for the two dasm calls, which give 1, so a loop that steps by the
  // length still moves on. Texts are compared by length, so they must be empty and not null.
  const Case cases[] = {
      {"activecpu_get_reg() called with no active cpu!\n", [] { return activecpu_get_reg(1); }, 0},
      {"activecpu_get_pc_byte() called with no active cpu!\n", [] { return activecpu_get_pc_byte(); }, 0},
      {"activecpu_dasm() called with no active cpu!\n", [&] { return activecpu_dasm(buffer, 0); }, 1},
      {"activecpu_address_bits() called with no active cpu!\n", [] { return activecpu_address_bits(); }, 0},
      {"activecpu_name() called with no active cpu!\n", [] { return std::strlen(activecpu_name()); }, 0},
      {"activecpu_dump_state() called with no active cpu!\n", [] { return std::strlen(activecpu_dump_state()); }, 0},
      {"cpunum_get_reg() called for invalid cpu num!\n", [] { return cpunum_get_reg(1, 1); }, 0},
      {"cpunum_dasm() called for invalid cpu num!\n", [&] { return cpunum_dasm(-1, buffer, 0); }, 1},
      {"cpunum_execute() called for invalid cpu num!\n", [] { return static_cast<uint64_t>(cpunum_execute(8, 10)); }, 0},
      {"cpunum_name() called for invalid cpu num!\n", [] { return std::strlen(cpunum_name(3)); }, 0},
      {"cpunum_address_mask() called for invalid cpu num!\n", [] { return cpunum_address_mask(5); }, 0},
      {"cputype_name() called with invalid cpu type!\n", [] { return std::strlen(cputype_name(4)); }, 0},
      {"cputype_databus_width() called with invalid cpu type!\n", [] { return cputype_databus_width(-1); }, 0},
  };
  for (const Case& c : cases) {
    log_text.clear();
    EXPECT_EQ(c.call(), c.expected) << c.log;
    EXPECT_EQ(log_text, c.log);
  }
  log_text.clear();
  EXPECT_STREQ(cputype_name(0x8001), "TESTA");  // flag bits ignored
  EXPECT_STREQ(cputype_core_family(0), "no CPU");
  EXPECT_STREQ(cputype_core_file(0), "src/cpuintrf");
  EXPECT_STREQ(cputype_core_version(0), "0.0");
  EXPECT_STREQ(cputype_core_credits(0), "The ZOLT team.");
  EXPECT_EQ(cputype_address_mask(1), 0xffffu);
  EXPECT_EQ(cputype_address_mask(2), 0xffffffu);
  // 32 bits is the edge case: shifting a 32-bit 1 by 32 would be undefined in C++.
  EXPECT_EQ(cputype_address_mask(3), 0xffffffffu);
  EXPECT_EQ(cpunum_default_irq_vector(0), 0x41);
  EXPECT_EQ(cpunum_default_irq_line(0), -1);
  EXPECT_EQ(cputype_endianess(2), 1u);
  EXPECT_EQ(cputype_max_inst_len(3 | CPU_16BIT_PORT), 6u);
  cpuintrf_push_context(0);
  EXPECT_EQ(activecpu_address_mask(), 0xffffu);
  EXPECT_STREQ(activecpu_flags(), "flags");
  cpuintrf_pop_context();
  EXPECT_TRUE(log_text.empty()) << log_text;
}

TEST_F(CpuIntrf, StateDumpWrapsAtColumn79AndAtLayoutBreaks) {
  ASSERT_EQ(cpuintrf_init_cpu(0, 1), 0);
  ASSERT_EQ(cpuintrf_init_cpu(1, 3), 0);
  // Texts of 29 characters: two fit on a line (60 columns), the third (90) wraps.
  Core<1>::reg_text[1] = "R1:" + std::string(26, 'a');
  Core<1>::reg_text[2] = "R2:" + std::string(26, 'b');
  Core<1>::reg_text[3] = "R3:" + std::string(26, 'c');
  Core<1>::reg_text[4] = "";  // empty texts are skipped
  Core<1>::reg_text[5] = "F:1";
  // The 0xff ends the line after the third text, so F:1 gets a line of its own although it would
  // fit behind 30 columns.
  Core<1>::layout = std::string("\x01\x02\x03\x04\xff\x05", 6);
  cpunum_set_reg(0, REG_PC, 0xbeef);
  // The PC has four digits for the 16 address bits of type 1; type 3 with 32 bits shows eight.
  std::string expected = "CPU #0 [TESTA]\n" + Core<1>::reg_text[1] + " " + Core<1>::reg_text[2] + " \n" +
                         Core<1>::reg_text[3] + " \nF:1 \nBEEF: nop\n\n";
  EXPECT_EQ(cpunum_dump_state(0), expected);

  // A text that ends exactly at column 79 stays on its line; one more wraps.
  Core<3>::reg_text[1] = std::string(39, 'x');
  // 39 + 1 + 38 + 1 = 79 columns with the blanks, so this text stays and the next one wraps.
  Core<3>::reg_text[2] = std::string(38, 'y');
  Core<3>::reg_text[3] = std::string(39, 'z');
  Core<3>::layout = "\x01\x02\x03";
  cpunum_set_reg(1, REG_PC, 0x42);
  EXPECT_EQ(std::string(cpunum_dump_state(1)), "CPU #1 [TESTC]\n" + std::string(39, 'x') + " " +
                                                    std::string(38, 'y') + " \n" + std::string(39, 'z') +
                                                    " \n00000042: nop\n\n");

  // An over-long register text cannot run the dump past its buffer.
  Core<1>::reg_text[1] = std::string(2000, 'q');
  Core<1>::layout = "\x01\x01";
  std::string dump = cpunum_dump_state(0);
  // Two texts of 2000 characters are cut to a fixed total length, and the header in front
  // survives.
  EXPECT_EQ(dump.size(), 1031u);
  EXPECT_EQ(dump.rfind("CPU #0 [TESTA]\n", 0), 0u);
}

TEST_F(CpuIntrf, CpuDumpStatesPrintsEveryCpu) {
  ASSERT_EQ(cpuintrf_init_cpu(0, 1), 0);
  ASSERT_EQ(cpuintrf_init_cpu(1, 3), 0);
  testing::internal::CaptureStdout();
  cpu_dump_states();
  std::string out = testing::internal::GetCapturedStdout();
  // No layout is set, so an empty line stands where the registers would be, and the PCs are those
  // that init left.
  EXPECT_EQ(out, "CPU #0 [TESTA]\n\n0100: nop\n\n\nCPU #1 [TESTC]\n\n00000300: nop\n\n\n");
}

TEST_F(CpuIntrf, SetUpFailsForACoreWithoutContext) {
  EXPECT_EQ(cpuintrf_init_cpu(0, 0), 1);
  EXPECT_EQ(log_text, "CPU #0 claims to need no context buffer!\n");
  EXPECT_EQ(cpu_gettotalcpu(), 0);
}

TEST_F(CpuIntrf, WrongTypeIdStopsTheProgram) {
  cpuintrf[2].type_id = 3;
  // EXPECT_EXIT runs the block in a child process and matches its standard error, so the child's
  // standard output is sent there as well.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        cpuintrf_init();
      },
      testing::ExitedWithCode(1), "CPU #2 \\[TESTB\\] wrong ID 3: check enum CPU_\\.\\.\\. in src/cpuintrf!");
  // The exit took place in the child; here the entry is still wrong, and cpuintrf_init() in
  // TearDown would end the whole test program.
  cpuintrf[2].type_id = 2;
}

TEST_F(CpuIntrf, ResetVectorOnANon68kCpuStopsTheProgram) {
  ASSERT_EQ(cpuintrf_init_cpu(0, 1), 0);
  EXPECT_EXIT(cpunum_set_m68k_reset_vector(0, nullptr), testing::ExitedWithCode(1), "");
}

// The "68020" type: its own context and core file, register numbers and
// texts through the interface.
TEST_F(CpuIntrf, The68020TypeHasItsOwnContextAndFamily) {
  cpuintrf_restore_table();
  ASSERT_EQ(cpuintrf_init(), 0);
  EXPECT_EQ(m68020_get_context(nullptr), sizeof(M68kState));
  EXPECT_STREQ(cputype_name(CPU_M68020), "68020");
  EXPECT_STREQ(cputype_core_family(CPU_M68020), "Motorola 68K");
  EXPECT_STREQ(cputype_core_version(CPU_M68020), "3.2");
  // Since the file name decides who shares a core, a 68000 and a 68020 do not swap contexts with
  // each other.
  EXPECT_STRNE(cputype_core_file(CPU_M68020), cputype_core_file(CPU_M68000));
  EXPECT_EQ(cputype_databus_width(CPU_M68020), 32u);
  EXPECT_EQ(cputype_endianess(CPU_M68020), 1u);
  EXPECT_EQ(cputype_default_irq_vector(CPU_M68020), -1);

  ASSERT_EQ(cpuintrf_init_cpu(0, CPU_M68020), 0);
  cpuintrf_push_context(0);
  activecpu_set_reg(M68K_D3, 0x12345678);
  activecpu_set_reg(M68K_A7, 0x8000);
  EXPECT_EQ(activecpu_get_reg(REG_SP), 0x8000u);
  EXPECT_STREQ(activecpu_dump_reg(M68K_D3), "D3 :12345678");
  // 0x2715 is 0x2000 (S) + 0x0700 (III) + 0x10 (X) + 4 (Z) + 1 (C), which gives the letters below
  // from bit 15 down to bit 0.
  activecpu_set_reg(M68K_SR, 0x2715);
  EXPECT_STREQ(activecpu_flags(), "..S..III...X.Z.C");
  cpuintrf_pop_context();
  EXPECT_EQ(static_cast<uint32_t*>(cpunum_get_context_ptr(0)), nullptr);
}

}  // namespace
