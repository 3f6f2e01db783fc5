/*
 * Implements two fake CPU cores that burn cycles without running any code and record what the
 * scheduler does to them. Each core keeps its state in statics, and the scheduler swaps CPUs of
 * one type through get_context and set_context. Tests steer execute through test_cpu_script and
 * read results from the live state and from test_irq_events, which both types share. Install the
 * types before setting scripts, since installing clears them.
 */
#include "support/testcpu.h"

#include <cstring>

namespace zolt_test {

// Indexed directly by CPU type, so slot 0 is unused.
TestCpuScript test_cpu_script[3];
std::vector<IrqEvent> test_irq_events;

namespace {

// Each N gets its own icount and live state, so the two types never disturb each other.
template <int N>
struct TestCore {
  static inline int icount;
  static inline TestCpuLive live;

  static void init() { std::memset(&live, 0, sizeof(live)); }
  // Counts up rather than clearing, so totals survive a reset; only init zeroes the state.
  static void reset(void* param) {
    live.resets++;
    live.reset_param = param;
  }
  static void exit() {}
  static int execute(int cycles) {
    icount = cycles;
    live.slices++;
    const TestCpuScript& script = test_cpu_script[N];
    // Runs at least one step, even on a zero budget. With step 30 and a budget of 100 the steps
    // are 30, 30, 30 and 10, and the hook sees 70, 40, 10 and 0 left.
    do {
      int step = script.step > 0 && script.step < icount ? script.step : icount;
      icount -= step;
      live.cycles += step;
      if (script.after_step) script.after_step(N, icount);
    } while (icount > 0);
    // The hook may change icount. If it cuts 70 to 0 after the first step of 30, the loop ends and
    // 100 is returned, while live.cycles has grown by only 30.
    return cycles - icount;
  }
  // A null dst only asks for the size.
  static uint32_t get_context(void* dst) {
    if (dst) std::memcpy(dst, &live, sizeof(live));
    return sizeof(live);
  }
  static void set_context(void* src) {
    if (src) std::memcpy(&live, src, sizeof(live));
  }
  static uint32_t get_reg(int) { return 0; }
  static void set_reg(int, uint32_t) {}
  static void set_irq_line(int line, int state) {
    live.lines[line == 127 ? 8 : (line & 7)] = state;
    test_irq_events.push_back({N, line, state});
  }
  static void set_irq_callback(IrqCallback callback) { live.callback = callback; }
  static const char* info(void*, int query) {
    switch (query) {
      case CPU_INFO_NAME: return N == 1 ? "TEST8" : "TEST16";
      case CPU_INFO_FAMILY: return "test";
      case CPU_INFO_VERSION: return "1.0";
      case CPU_INFO_FILE: return N == 1 ? "tests/support/testcpu8" : "tests/support/testcpu16";
      default: return "";
    }
  }
  static uint32_t dasm(char* buffer, uint32_t) {
    std::strcpy(buffer, "nop");
    return 1;
  }
};

uint8_t test_read(uint32_t) { return 0; }
void test_write(uint32_t, uint8_t) {}
void test_set_op_base(uint32_t) {}

template <int N>
CpuInterface make_interface() {
  using C = TestCore<N>;
  CpuInterface intf{};
  intf.type_id = N;
  intf.init = C::init;
  intf.reset = C::reset;
  intf.exit = C::exit;
  intf.execute = C::execute;
  intf.burn = nullptr;
  intf.get_context = C::get_context;
  intf.set_context = C::set_context;
  intf.get_reg = C::get_reg;
  intf.set_reg = C::set_reg;
  intf.set_irq_line = C::set_irq_line;
  intf.set_irq_callback = C::set_irq_callback;
  intf.cpu_info = C::info;
  intf.cpu_dasm = C::dasm;
  intf.num_irqs = N == 1 ? 1 : 8;
  intf.default_vector = N == 1 ? 0xff : -1;
  intf.icount = &C::icount;
  intf.overclock = 1.0;
  intf.irq_int = N == 1 ? -1000 : -1;
  intf.databus_width = N == 1 ? 8 : 16;
  intf.memory_read = test_read;
  intf.memory_write = test_write;
  intf.set_op_base = test_set_op_base;
  intf.address_bits = N == 1 ? 16 : 24;
  intf.endianess = N == 1 ? CPU_IS_LE : CPU_IS_BE;
  intf.align_unit = N == 1 ? 1 : 2;
  intf.max_inst_len = N == 1 ? 4 : 10;
  return intf;
}

// Not const, because use_test_machine rewrites its machine pointer.
GameDefinition test_game = {
    "tests/support/testcpu.cpp", nullptr, "schedtest", "Scheduler test", "2026", "zolt", nullptr,
    nullptr, nullptr, nullptr, 0,
};

}  // namespace

// Any type other than 1 selects the core of type 2.
TestCpuLive& test_cpu_live(int type) { return type == 1 ? TestCore<1>::live : TestCore<2>::live; }
int test_cpu_icount(int type) { return type == 1 ? TestCore<1>::icount : TestCore<2>::icount; }

void install_test_cpus() {
  cpuintrf[1] = make_interface<1>();
  cpuintrf[2] = make_interface<2>();
  test_cpu_script[1] = {};
  test_cpu_script[2] = {};
  test_irq_events.clear();
}

// test_irq_events is left alone, so the events can still be read after the restore.
void restore_test_cpus() {
  cpuintrf_restore_table();
  test_cpu_script[1] = {};
  test_cpu_script[2] = {};
}

MachineDefinition make_test_machine() {
  MachineDefinition m{};
  m.fps = 60.0f;
  m.vblank_duration = 0;
  m.cpu_slices_per_frame = 1;
  m.screen_width = 320;
  m.screen_height = 256;
  m.default_visible_area = {8, 311, 16, 239};
  m.total_colors = 16;
  return m;
}

// Only the pointer is stored, so the definition must outlive its use; a later call redirects the
// same shared game record.
void use_test_machine(const MachineDefinition* machine, int sample_rate) {
  test_game.machine = machine;
  Machine->game = &test_game;
  Machine->machine = machine;
  Machine->sample_rate = sample_rate;
}

}  // namespace zolt_test
