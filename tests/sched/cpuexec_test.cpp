#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpuexec.h"
#include "cpuintrf.h"
#include "log.h"
#include "state.h"
#include "fileio.h"
#include "support/testcpu.h"
#include "support/zipbuilder.h"

using namespace zolt_test;

namespace {

// What the scheduler's outside calls and the machine's callbacks saw.
struct Seen {
  int frames;
  int quit_at;  // frame update that asks to quit
  int resets;
  int hiscore_saves;
  std::vector<int> frame_at_save;
  int vblank[2];
  int timed[2];
  std::vector<int> iloops;
  int64_t cycles_at_quit[2];
  void (*on_frame)(int frame);
  std::string log;
} seen;

int count_frame() {
  seen.frames++;
  if (seen.on_frame) seen.on_frame(seen.frames);
  if (seen.frames == seen.quit_at) {
    seen.cycles_at_quit[0] = test_cpu_live(2).cycles;
    seen.cycles_at_quit[1] = test_cpu_live(1).cycles;
    return 1;
  }
  return 0;
}
void count_reset(const char*) { seen.resets++; }
void count_save() {
  seen.hiscore_saves++;
  seen.frame_at_save.push_back(cpu_frame_number());
}
void nothing() {}
void log_to_seen(const char* text) { seen.log += text; }

int vblank0() {
  seen.vblank[0]++;
  seen.iloops.push_back(cpu_getiloops());
  return INTERRUPT_NONE;
}
int vblank1() {
  seen.vblank[1]++;
  return INTERRUPT_NONE;
}
int timed0() {
  seen.timed[0]++;
  return INTERRUPT_NONE;
}

CpuSlot slot(int type, int clock, int (*vblank)(), int per_frame, int (*timed)() = nullptr, int rate = 0) {
  return {type, clock, nullptr, nullptr, nullptr, nullptr, vblank, per_frame, timed, rate, 0};
}

class SchedulerTest : public ::testing::Test {
 protected:
  MachineDefinition machine = make_test_machine();

  void SetUp() override {
    install_test_cpus();
    seen = {};
    seen.quit_at = 1;
    cpuexec_calls = {count_frame, nothing, count_reset, nothing, nothing, count_save, nothing, nothing};
    log_set_sink(log_to_seen);
    state_save_clear_all();
  }
  void TearDown() override {
    state_save_clear_all();
    log_set_sink(nullptr);
    cpuexec_restore_calls();
    restore_test_cpus();
    // The machine record must not keep pointing at this fixture's definition.
    if (Machine->machine == &machine) Machine->machine = nullptr;
  }
  // Sets the machine up and runs it until the frame update numbered
  // quit_at asks to quit.
  void run(int quit_at, int sample_rate = 44100) {
    state_save_clear_all();
    seen.quit_at = quit_at;
    use_test_machine(&machine, sample_rate);
    ASSERT_EQ(cpu_setup_all(), 0);
    cpu_main_loop();
    cpu_teardown_all();
  }
};

TEST_F(SchedulerTest, SixtyFramesOfTwoCpus) {
  machine.cpu_slices_per_frame = 262;
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, 262);
  machine.cpu[1] = slot(CPU_Z80 | CPU_AUDIO_CPU, 6000000, vblank1, 1);
  run(60);
  EXPECT_EQ(seen.frames, 60);
  EXPECT_EQ(seen.vblank[0], 15720);
  EXPECT_EQ(seen.vblank[1], 60);
  EXPECT_NEAR(static_cast<double>(seen.cycles_at_quit[0]), 12000000.0, 1.0);
  EXPECT_NEAR(static_cast<double>(seen.cycles_at_quit[1]), 6000000.0, 1.0);
  EXPECT_EQ(seen.resets, 1);
  EXPECT_EQ(seen.hiscore_saves, 1);
  // Inside a frame the main CPU's remaining interrupts count down to 0.
  ASSERT_GE(seen.iloops.size(), 262u);
  for (int i = 0; i < 262; i++) EXPECT_EQ(seen.iloops[i], 261 - i) << i;
  EXPECT_EQ(seen.iloops[262], 261);
}

std::vector<int> audio_iloops;
void audio_iloops_in_slice(int, int) {
  cpuintrf_push_context(1);
  audio_iloops.push_back(cpu_getiloops());
  cpuintrf_pop_context();
}
void probe_sound_off(int frame) {
  if (frame != 2) return;
  EXPECT_EQ(cpu_is_running(0), 1);
  EXPECT_EQ(cpu_is_running(1), 0);
  EXPECT_EQ(cpu_is_running(2), 0);
  // Requests for the disabled CPU or a CPU that does not exist are dropped.
  cpu_set_irq_line(1, 0, ASSERT_LINE);
  cpu_raise_irq_code(1, INTERRUPT_NMI);
  cpu_set_irq_line(5, 0, ASSERT_LINE);
}

TEST_F(SchedulerTest, SoundOffKeepsTheAudioCpuStill) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, 1);
  machine.cpu[1] = slot(CPU_Z80 | CPU_AUDIO_CPU, 6000000, vblank1, 1);
  seen.on_frame = probe_sound_off;
  audio_iloops.clear();
  test_cpu_script[2].after_step = audio_iloops_in_slice;
  run(3, 0);
  ASSERT_FALSE(audio_iloops.empty());
  for (int v : audio_iloops) EXPECT_EQ(v, -1);
  EXPECT_EQ(seen.frames, 3);
  EXPECT_EQ(seen.vblank[0], 3);
  EXPECT_EQ(seen.vblank[1], 0);
  EXPECT_EQ(test_cpu_live(1).slices, 0);
  EXPECT_EQ(test_cpu_live(1).cycles, 0);
  EXPECT_NEAR(static_cast<double>(seen.cycles_at_quit[0]), 600000.0, 1.0);
  for (const IrqEvent& e : test_irq_events) EXPECT_NE(e.type, 1) << "line " << e.line;
}

struct MultiplierCase {
  int per_frame0, per_frame1;
  int multiplier;
};

class MultiplierTest : public SchedulerTest, public ::testing::WithParamInterface<MultiplierCase> {};

TEST_P(MultiplierTest, VblankSlotsAreTheLeastCommonMultiple) {
  const MultiplierCase& c = GetParam();
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, c.per_frame0);
  machine.cpu[1] = slot(CPU_Z80, 6000000, vblank1, c.per_frame1);
  run(2);
  EXPECT_EQ(cpu_vblank_multiplier(), c.multiplier);
  EXPECT_EQ(seen.vblank[0], 2 * c.per_frame0);
  EXPECT_EQ(seen.vblank[1], 2 * c.per_frame1);
}

INSTANTIATE_TEST_SUITE_P(Counts, MultiplierTest,
                         ::testing::Values(MultiplierCase{1, 2, 2}, MultiplierCase{3, 2, 6},
                                           MultiplierCase{262, 0, 262}, MultiplierCase{0, 0, 1}),
                         [](const ::testing::TestParamInfo<MultiplierCase>& info) {
                           return "PerFrame" + std::to_string(info.param.per_frame0) + "And" +
                                  std::to_string(info.param.per_frame1);
                         });

struct TimedCase {
  int rate;
  int per_frame;  // timed interrupts in one frame of 1/60 s
};

class TimedInterruptTest : public SchedulerTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedInterruptTest, RateAbove49999IsAPeriodInNanoseconds) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, nullptr, 1, timed0, GetParam().rate);
  run(1);
  EXPECT_EQ(seen.timed[0], GetParam().per_frame);
}

// 50000 ns is a 50 us period: 333 in 16.67 ms; 49999 Hz gives 833.
INSTANTIATE_TEST_SUITE_P(Rates, TimedInterruptTest,
                         ::testing::Values(TimedCase{50000, 333}, TimedCase{49999, 833}, TimedCase{1000000, 16},
                                           TimedCase{600, 10}),
                         [](const ::testing::TestParamInfo<TimedCase>& info) {
                           return "Rate" + std::to_string(info.param.rate);
                         });

int kicks_left;
void kick_watchdog_in_first_frame(int, int) {
  if (kicks_left > 0) {
    kicks_left--;
    watchdog_kick16_w(0, 0, 0);
  }
}

TEST_F(SchedulerTest, WatchdogResetsAfter180FramesWithoutAKick) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, 1);
  test_cpu_script[2].after_step = kick_watchdog_in_first_frame;
  kicks_left = 1;
  run(200);
  EXPECT_EQ(seen.resets, 2);
  ASSERT_EQ(seen.frame_at_save.size(), 2u);
  EXPECT_EQ(seen.frame_at_save[0], 180);
  EXPECT_EQ(seen.frame_at_save[1], 20);
  EXPECT_NE(seen.log.find("watchdog armed\n"), std::string::npos);
  EXPECT_NE(seen.log.find("reset caused by the watchdog\n"), std::string::npos);
  EXPECT_EQ(test_cpu_live(2).resets, 2);
}

TEST_F(SchedulerTest, WatchdogNeverKickedNeverResets) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, 1);
  run(200);
  EXPECT_EQ(seen.resets, 1);
  EXPECT_EQ(cpu_watchdog_counter(), -1);
  EXPECT_EQ(seen.log.find("watchdog"), std::string::npos);
}

// Z80-style CPU: the program sets the vector register during the first
// slice; the vblank interrupt then holds line 0 with that vector until the
// core takes it.
int ack_vector;
void set_vector_once(int, int) {
  if (test_cpu_live(1).slices == 1) interrupt_vector_w(0, 0xcf);
}
void acknowledge_at_frame(int frame) {
  if (frame == 1) {
    EXPECT_EQ(cpu_irq_line_state(0, 0), CLEAR_LINE);
  } else if (frame == 3) {
    // Two vblank interrupts later, still held and never taken.
    EXPECT_EQ(cpu_irq_line_state(0, 0), HOLD_LINE);
    EXPECT_EQ(cpu_irq_line_vector(0, 0), 0xcf);
    EXPECT_EQ(test_cpu_live(1).lines[0], ASSERT_LINE);
    cpuintrf_push_context(0);
    ack_vector = test_cpu_live(1).callback(0);
    cpuintrf_pop_context();
    EXPECT_EQ(test_cpu_live(1).lines[0], CLEAR_LINE);
    EXPECT_EQ(cpu_irq_line_state(0, 0), CLEAR_LINE);
  }
}

TEST_F(SchedulerTest, InterruptHoldsTheVectorUntilAcknowledged) {
  machine.cpu[0] = slot(CPU_Z80, 4000000, interrupt, 1);
  test_cpu_script[1] = {1000, set_vector_once};
  seen.on_frame = acknowledge_at_frame;
  run(3);
  EXPECT_EQ(ack_vector, 0xcf);
  // The vector change first cleared the lines (non-maskable and line 0),
  // then each vblank asserted line 0, and the acknowledge cleared it (the
  // third frame's interrupt lands after its frame update).
  std::vector<std::pair<int, int>> lines;
  for (const IrqEvent& e : test_irq_events) lines.push_back({e.line, e.state});
  std::vector<std::pair<int, int>> expected = {{127, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 1}};
  EXPECT_EQ(lines, expected);
}

// The non-maskable line keeps no state or vector of its own: acknowledging
// it answers the CPU's default vector, or the driver's callback, and sends
// no line change to the core.
struct NmiAck {
  int z80, m68k, driver;
  size_t events;
} nmi_ack;
int driver_vector(int line) { return 0x100 + line; }
void acknowledge_nmi(int frame) {
  if (frame != 1) return;
  size_t before = test_irq_events.size();
  cpuintrf_push_context(0);
  nmi_ack.z80 = cpu_irq_ack_callback_0(IRQ_LINE_NMI);
  cpu_set_irq_ack_callback(0, driver_vector);
  nmi_ack.driver = cpu_irq_ack_callback_0(IRQ_LINE_NMI);
  cpuintrf_pop_context();
  cpuintrf_push_context(1);
  nmi_ack.m68k = cpu_irq_ack_callback_1(IRQ_LINE_NMI);
  cpuintrf_pop_context();
  nmi_ack.events = test_irq_events.size() - before;
}

TEST_F(SchedulerTest, AcknowledgingTheNonMaskableLine) {
  machine.cpu[0] = slot(CPU_Z80, 4000000, nullptr, 1);
  machine.cpu[1] = slot(CPU_M68000, 12000000, nullptr, 1);
  seen.on_frame = acknowledge_nmi;
  nmi_ack = {0, 0, 0, 99};
  run(1);
  EXPECT_EQ(nmi_ack.z80, 0xff);
  EXPECT_EQ(nmi_ack.m68k, -1);
  EXPECT_EQ(nmi_ack.driver, 0x100 + IRQ_LINE_NMI);
  EXPECT_EQ(nmi_ack.events, 0u);
}

void pulse_and_vector(int, int) {
  if (test_cpu_live(2).slices == 1 && test_cpu_live(2).cycles == 1000) {
    cpu_set_irq_line(0, 3, PULSE_LINE);
    cpu_set_irq_line_with_vector(0, 2, ASSERT_LINE, -5);
    // Nothing reaches the core inside the slice.
    EXPECT_TRUE(test_irq_events.empty());
  }
}

TEST_F(SchedulerTest, LineRequestsLandBetweenSlices) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, m68_irq1, 1);
  test_cpu_script[2] = {1000, pulse_and_vector};
  run(1);
  EXPECT_EQ(cpu_irq_line_state(0, 3), PULSE_LINE);
  EXPECT_EQ(cpu_irq_line_state(0, 2), ASSERT_LINE);
  EXPECT_EQ(cpu_irq_line_vector(0, 2), -5);
  // m68_irq1 holds level 1 with the autovector.
  EXPECT_EQ(cpu_irq_line_state(0, 1), HOLD_LINE);
  EXPECT_EQ(cpu_irq_line_vector(0, 1), -1);
  std::vector<std::pair<int, int>> lines;
  for (const IrqEvent& e : test_irq_events) lines.push_back({e.line, e.state});
  std::vector<std::pair<int, int>> expected = {{3, 1}, {3, 0}, {2, 1}, {1, 1}};
  EXPECT_EQ(lines, expected);
  // The requests cut the first slice short after the 1000 cycles.
  EXPECT_GE(test_cpu_live(2).slices, 2);
}

void halt_and_reset_lines(int frame) {
  if (frame == 1) cpu_request_halt_line(1, ASSERT_LINE);
  if (frame == 2) {
    seen.cycles_at_quit[1] = test_cpu_live(1).cycles;
    cpu_request_halt_line(1, CLEAR_LINE);
    cpu_request_reset_line(1, PULSE_LINE);
  }
}

TEST_F(SchedulerTest, HaltAndResetLines) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, nullptr, 1);
  machine.cpu[1] = slot(CPU_Z80, 6000000, nullptr, 1);
  seen.on_frame = halt_and_reset_lines;
  run(3);
  // Halted through frame 2: CPU 1 ran frame 1 only, then catches up from the
  // present after the halt is lifted, so it ran two frames' worth.
  EXPECT_NEAR(static_cast<double>(seen.cycles_at_quit[1]), 200000.0, 1.0);
  EXPECT_EQ(test_cpu_live(1).resets, 2);
  EXPECT_EQ(test_cpu_live(2).resets, 1);
}

// A driver hands its CPU's reset a pointer (a Z80's daisy chain) through the
// machine definition; the whole pointer must arrive on a 64-bit host.
TEST_F(SchedulerTest, ResetParameterReachesTheCpuWhole) {
  static const int chain[4] = {1, 2, 3, 4};
  machine.cpu[0] = slot(CPU_M68000, 12000000, nullptr, 1);
  machine.cpu[1] = slot(CPU_Z80, 6000000, nullptr, 1);
  machine.cpu[1].reset_param = chain;
  run(2);
  EXPECT_EQ(test_cpu_live(1).reset_param, static_cast<const void*>(chain));
  EXPECT_EQ(test_cpu_live(2).reset_param, nullptr);
}

void spin_once(int, int) {
  if (test_cpu_live(2).cycles == 1000) cpu_spin_for_time(50e-6);
}

TEST_F(SchedulerTest, SpinForTimeSkipsThatMuchTime) {
  machine.cpu[0] = slot(CPU_M68000, 12000000, nullptr, 1);
  test_cpu_script[2] = {1000, spin_once};
  run(1);
  // 50 us at 12 MHz are 600 cycles not run in the frame.
  EXPECT_NEAR(static_cast<double>(seen.cycles_at_quit[0]), 200000.0 - 600.0, 1.0);
}

bool state_file_exists() {
  FakeFileHandle* f = osd_fopen("schedtest", "1", FILETYPE_STATE, 0);
  if (f) osd_fclose(f);
  return f != nullptr;
}
bool exists_inside_slice;
void request_save_in_slice(int, int) {
  if (test_cpu_live(2).slices == 1 && test_cpu_live(2).cycles == 1000) {
    cpu_request_state(STATE_REQUEST_SAVE, '1');
    exists_inside_slice = state_file_exists();
  }
}
bool exists_at_frame_1;
void check_state_file(int frame) {
  if (frame == 1) exists_at_frame_1 = state_file_exists();
}

TEST_F(SchedulerTest, SaveRequestIsServedBetweenSlices) {
  TempDir dir;
  const char* saved_stadir = stadir;
  std::string sta = dir.mkdir("sta");
  stadir = sta.c_str();
  machine.cpu[0] = slot(CPU_M68000, 12000000, nullptr, 1);
  test_cpu_script[2] = {1000, request_save_in_slice};
  seen.on_frame = check_state_file;
  exists_inside_slice = exists_at_frame_1 = true;
  run(1);
  stadir = saved_stadir;
  EXPECT_FALSE(exists_inside_slice);
  EXPECT_TRUE(exists_at_frame_1);
}

struct Queries {
  int scanline, icount, fraction, hpos, vblank;
} queries;
void query_at_half_frame(int, int) {
  if (test_cpu_live(2).cycles == 100000) {
    queries = {cpu_current_scanline(), cpu_geticount(), cpu_frame_fraction_scale(1000), cpu_horizontal_position(),
               cpu_vblank_active()};
  }
}

TEST_F(SchedulerTest, TimeQueriesInsideASlice) {
  // Half way through the first frame of a 256-line screen without vblank.
  machine.cpu[0] = slot(CPU_M68000, 12000000, nullptr, 1);
  test_cpu_script[2] = {25000, query_at_half_frame};
  queries = {-1, -1, -1, -1, -1};
  run(1);
  EXPECT_NEAR(queries.scanline, 128, 1);
  EXPECT_NEAR(queries.icount, 100000, 1);
  EXPECT_NEAR(queries.fraction, 500, 1);
  EXPECT_EQ(queries.vblank, 0);
  EXPECT_GE(queries.hpos, 0);
  EXPECT_LT(queries.hpos, 320);
  EXPECT_DOUBLE_EQ(cpu_scanline_period(), 1.0 / 60 / 256);
}

struct VblankCase {
  uint32_t video_attributes;
  double first_update;  // seconds
  int vblanks_before;   // vblank interrupts before it
};

class VblankDurationTest : public SchedulerTest, public ::testing::WithParamInterface<VblankCase> {};

double first_update_time;
int vblanks_before_update;
void note_first_update(int frame) {
  if (frame == 1) {
    first_update_time = timer_current_time();
    vblanks_before_update = seen.vblank[0];
  }
}

TEST_P(VblankDurationTest, LongVblankIsCaughtUpAtReset) {
  // Ten slots of 1666.7 us and a vblank of 2500 us: one slot is counted
  // down at the reset without an interrupt, the first slot comes 833.3 us
  // in, the vblank starts at the ninth and ends 2500 us later, after the
  // next frame's first slot.
  machine.vblank_duration = 2500;
  machine.video_attributes = GetParam().video_attributes;
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, 10);
  seen.on_frame = note_first_update;
  run(2);
  EXPECT_NEAR(first_update_time, GetParam().first_update, 1e-9);
  EXPECT_EQ(vblanks_before_update, GetParam().vblanks_before);
}

INSTANTIATE_TEST_SUITE_P(Updates, VblankDurationTest,
                         ::testing::Values(VblankCase{0, 1.0 / 60 - 2500e-6, 9},
                                           VblankCase{VIDEO_UPDATE_AFTER_VBLANK, 1.0 / 60, 10}),
                         [](const ::testing::TestParamInfo<VblankCase>& info) {
                           return std::string(info.param.video_attributes ? "UpdateAfterVblank" : "UpdateBeforeVblank");
                         });

// Run A kicks the watchdog in its first frame, asserts line 5 and saves at
// frame 10; run B loads that save at frame 1 and must then run on as A did:
// the line is asserted again and the watchdog fires the same number of
// frames after the load as after the save.
void run_a_frames(int frame) {
  if (frame == 3) cpu_set_irq_line(0, 5, ASSERT_LINE);
  if (frame == 10) cpu_request_state(STATE_REQUEST_SAVE, '1');
}
int line5_after_load = -1;
int watchdog_after_load = -1;
void run_b_frames(int frame) {
  if (frame == 1) {
    EXPECT_EQ(cpu_irq_line_state(0, 5), CLEAR_LINE);
    cpu_request_state(STATE_REQUEST_LOAD, '1');
  }
  if (frame == 2) {
    line5_after_load = cpu_irq_line_state(0, 5);
    watchdog_after_load = cpu_watchdog_counter();
  }
}

TEST_F(SchedulerTest, SavedStateRunsOnIdentically) {
  TempDir dir;
  const char* saved_stadir = stadir;
  std::string sta = dir.mkdir("sta");
  stadir = sta.c_str();
  machine.cpu[0] = slot(CPU_M68000, 12000000, vblank0, 1);
  test_cpu_script[2].after_step = kick_watchdog_in_first_frame;

  kicks_left = 1;
  seen.on_frame = run_a_frames;
  run(185);
  ASSERT_EQ(seen.frame_at_save.size(), 2u);
  const int a_reset_frame = seen.frame_at_save[0];
  EXPECT_EQ(a_reset_frame, 180);
  FakeFileHandle* f = osd_fopen("schedtest", "1", FILETYPE_STATE, 0);
  ASSERT_NE(f, nullptr);
  char magic[9] = {};
  EXPECT_EQ(osd_fread(f, magic, 8), 8);
  osd_fclose(f);
  EXPECT_STREQ(magic, "ZOLTSAVE");

  seen = {};
  test_irq_events.clear();
  kicks_left = 0;
  seen.on_frame = run_b_frames;
  run(185);
  stadir = saved_stadir;
  EXPECT_EQ(line5_after_load, ASSERT_LINE);
  EXPECT_EQ(watchdog_after_load, 170);
  ASSERT_GE(seen.frame_at_save.size(), 1u);
  // Saved after 10 frames, loaded after 1: the watchdog has the same 170
  // frames left in both runs.
  EXPECT_EQ(seen.frame_at_save[0] - 1, a_reset_frame - 10);
  EXPECT_EQ(seen.resets, 2);
}

TEST_F(SchedulerTest, IrqLineRequestEncoding) {
  constexpr IrqLineRequest r = irq_line_request(5, HOLD_LINE, 127, -1);
  static_assert(irq_request_cpu(r) == 5);
  static_assert(irq_request_state(r) == HOLD_LINE);
  static_assert(irq_request_line(r) == 127);
  static_assert(irq_request_has_vector(r));
  static_assert(irq_request_vector(r) == -1);
  static_assert(irq_line_request(1, 1, 3) == 0x0311);
  static_assert(irq_line_request(0, 2, 0, 0xcf) == static_cast<int>(0x00cf8020));
  static_assert(!irq_request_has_vector(irq_line_request(1, 1, 3)));
}

TEST_F(SchedulerTest, InterruptFunctionsWithoutAnActiveCpu) {
  EXPECT_EQ(interrupt(), INTERRUPT_NONE);
  EXPECT_EQ(m68_irq4(), INTERRUPT_NONE);
  EXPECT_EQ(cpu_getiloops(), 0);
  EXPECT_EQ(seen.log,
            "interrupt() called with no active cpu!\n"
            "m68_irq() called with no active cpu!\n"
            "cpu_getiloops() called with no active cpu!\n");
}

}  // namespace
