// Scheduler overhead: two CPUs that burn each slice at once, 262 slices and
// 262 vblank slots per frame; prints frames per second as a multiple of 60.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"

namespace {

template <int N>
struct BurnCore {
  static inline int icount;
  static inline int live[4];
  static void init() {}
  static void reset(void*) {}
  static int execute(int cycles) {
    icount = 0;
    return cycles;
  }
  static uint32_t get_context(void* dst) {
    if (dst) std::memcpy(dst, live, sizeof(live));
    return sizeof(live);
  }
  static void set_context(void* src) {
    if (src) std::memcpy(live, src, sizeof(live));
  }
  static uint32_t get_reg(int) { return 0; }
  static void set_reg(int, uint32_t) {}
  static void set_irq_line(int, int) {}
  static void set_irq_callback(IrqCallback) {}
  static const char* info(void*, int query) {
    if (query == CPU_INFO_FILE) return N == 1 ? "bench/burn8" : "bench/burn16";
    return "";
  }
  static uint32_t dasm(char* buffer, uint32_t) {
    buffer[0] = 0;
    return 1;
  }
};

uint8_t no_read(uint32_t) { return 0; }
void no_write(uint32_t, uint8_t) {}
void no_op_base(uint32_t) {}

template <int N>
CpuInterface burn_interface() {
  using C = BurnCore<N>;
  CpuInterface c{};
  c.type_id = N;
  c.init = C::init;
  c.reset = C::reset;
  c.exit = C::init;
  c.execute = C::execute;
  c.get_context = C::get_context;
  c.set_context = C::set_context;
  c.get_reg = C::get_reg;
  c.set_reg = C::set_reg;
  c.set_irq_line = C::set_irq_line;
  c.set_irq_callback = C::set_irq_callback;
  c.cpu_info = C::info;
  c.cpu_dasm = C::dasm;
  c.num_irqs = N == 1 ? 1 : 8;
  c.default_vector = N == 1 ? 0xff : -1;
  c.icount = &C::icount;
  c.overclock = 1.0;
  c.irq_int = N == 1 ? -1000 : -1;
  c.databus_width = N == 1 ? 8 : 16;
  c.memory_read = no_read;
  c.memory_write = no_write;
  c.set_op_base = no_op_base;
  c.address_bits = N == 1 ? 16 : 24;
  c.endianess = N == 1 ? CPU_IS_LE : CPU_IS_BE;
  c.align_unit = N == 1 ? 1 : 2;
  c.max_inst_len = N == 1 ? 4 : 10;
  return c;
}

// Five runs of 100 emulated seconds each; the best one counts, so that a
// busy machine disturbs the figure less.
constexpr int kRuns = 5;
constexpr int kFrames = 60 * 100;
int frames;
int count_frames() { return ++frames >= kFrames; }
void nothing() {}
void nothing_named(const char*) {}

}  // namespace

int main() {
  cpuintrf[1] = burn_interface<1>();
  cpuintrf[2] = burn_interface<2>();

  MachineDefinition machine{};
  machine.cpu[0] = {CPU_M68000, 12000000, nullptr, nullptr, nullptr, nullptr, ignore_interrupt, 262, nullptr, 0, 0};
  machine.cpu[1] = {CPU_Z80 | CPU_AUDIO_CPU, 4000000, nullptr, nullptr, nullptr, nullptr, ignore_interrupt, 1,
                    nullptr, 0, 0};
  machine.fps = 60.0f;
  machine.cpu_slices_per_frame = 262;
  machine.screen_width = 320;
  machine.screen_height = 256;
  machine.default_visible_area = {8, 311, 16, 239};
  GameDefinition game{};
  game.name = "bench";
  game.machine = &machine;
  Machine->game = &game;
  Machine->machine = &machine;
  Machine->sample_rate = 44100;
  cpuexec_calls = {count_frames, nothing, nothing_named, nothing, nothing, nothing, nothing, nothing};

  double best = 0;
  for (int run = 0; run < kRuns; run++) {
    if (cpu_setup_all() != 0) {
      std::fprintf(stderr, "scheduler: set-up failed\n");
      return 1;
    }
    frames = 0;
    auto start = std::chrono::steady_clock::now();
    cpu_main_loop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_teardown_all();
    double fps = frames / seconds;
    if (fps > best) best = fps;
  }
  std::printf("scheduler: %.0f x-realtime\n", best / 60.0);
  return 0;
}
