// A small machine for the input-port tests: a game with a port list, the
// configuration directories in a scratch directory, scripted keys through
// the platform stand-in and the scheduler calls replaced by counters.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/mixer.h"
#include "common.h"
#include "driver.h"
#include "fileio.h"
#include "inptport.h"
#include "log.h"
#include "msdos/input_script.h"
#include "options.h"
#include "tests/support/zipbuilder.h"

// The hooks are static because the core takes plain function pointers, so their counters and log
// outlive a test and SetUp() clears them. SetUp() saves the globals it changes, and TearDown()
// puts them back.
class InputPortRig : public ::testing::Test {
 protected:
  static inline int fraction_num = 1, fraction_den = 1;
  static inline int resets = 0;
  static inline std::vector<std::string> log_lines;

  // Integer arithmetic that drops the remainder: with 1/2, a value of 7 gives 3. The default of
  // 1/1 changes nothing.
  static int fraction(int value) { return value * fraction_num / fraction_den; }
  static void reset_line(int cpu, int state) {
    if (cpu == 0 && state == 3) resets++;
  }
  static void sink(const char* text) { log_lines.emplace_back(text); }

  void SetUp() override {
    saved_machine_ = *Machine;
    saved_options_ = options;
    saved_cfgdir_ = cfgdir;
    saved_inpdir_ = inpdir;
    options.record = options.playback = nullptr;
    options.cheat = 0;
    cfg_ = dir_.mkdir("cfg");
    inp_ = dir_.mkdir("inp");
    // Points into cfg_, which must not be changed while cfgdir uses it; the same holds for inp_
    // and inpdir.
    cfgdir = cfg_.c_str();
    inpdir = inp_.c_str();
    input_script_release_all();
    // A failure here leaves SetUp() at once, but TearDown() still runs, so the globals must
    // already be saved by this point.
    ASSERT_EQ(code_init(), 0);
    fraction_num = fraction_den = 1;
    resets = 0;
    log_lines.clear();
    log_set_sink(sink);
    inptport_calls.frame_fraction_scale = fraction;
    inptport_calls.request_reset_line = reset_line;
    clear_coins();
    mixer_clear_loaded_levels();
    machine_def_ = MachineDefinition{};
    machine_def_.fps = 60;
    machine_def_.vblank_duration = 2500;
    game_ = GameDefinition{};
    game_.name = "testgame";
    game_.machine = &machine_def_;
    Machine->game = &game_;
    Machine->machine = &machine_def_;
    Machine->input_ports = Machine->input_ports_default = nullptr;
    mixer_start();  // every channel not reserved
  }

  void TearDown() override {
    mixer_stop();
    mixer_clear_loaded_levels();
    // Has to come before *Machine is restored, because unload() finds the lists to free through
    // Machine.
    unload();
    log_set_sink(nullptr);
    inptport_restore_calls();
    input_ports_reset_state();
    inputport_defaults_reset();
    input_script_release_all();
    code_close();
    clear_coins();
    *Machine = saved_machine_;
    options = saved_options_;
    cfgdir = saved_cfgdir_;
    inpdir = saved_inpdir_;
  }

  static void clear_coins() {
    for (int i = 0; i < COIN_COUNTERS; i++) coin_count[i] = coin_last_state[i] = coin_lockedout[i] = 0;
    dispensed_tickets = 0;
  }

  // Reserves mixer channels 0, 1, ... with these default levels and then
  // gives them these levels, as a game's chips and the user would.
  static void reserve_mixer_channels(const std::vector<int>& defaults, const std::vector<int>& levels) {
    // levels needs at least as many entries as defaults, since both are read with the same index.
    for (size_t i = 0; i < defaults.size(); i++) {
      const int channel = mixer_reserve_channel(defaults[i]);
      mixer_set_level(channel, levels[i]);
    }
  }

  // Expands the list twice and loads the settings, as the machine set-up does.
  int load(const InputPortTiny* list) {
    // Frees the lists of an earlier load, so a test can call load() again to see what the settings
    // file brings back.
    unload();
    // Two separate expansions, because unload() frees each list on its own.
    Machine->input_ports = ports_expand(list);
    Machine->input_ports_default = ports_expand(list);
    EXPECT_NE(Machine->input_ports, nullptr);
    return input_port_load_settings();
  }
  void unload() {
    ports_free(Machine->input_ports);
    ports_free(Machine->input_ports_default);
    Machine->input_ports = Machine->input_ports_default = nullptr;
  }

  static void hold(const std::vector<InputCode>& codes) {
    // Replaces the keys held before instead of adding to them, so an empty list releases
    // everything.
    input_script_release_all();
    for (InputCode c : codes) input_script_set_code(static_cast<int>(c), true);
  }

  int count_log(const std::string& text) const {
    int n = 0;
    // Counts only entries equal to the whole text; a line that merely contains it adds nothing.
    for (const std::string& l : log_lines) n += l == text;
    return n;
  }

  std::string cfg_path(const std::string& name) const { return cfg_ + "/" + name + ".cfg"; }

  zolt_test::TempDir dir_;
  std::string cfg_, inp_;
  MachineDefinition machine_def_{};
  GameDefinition game_{};

 private:
  MachineState saved_machine_{};
  GameOptions saved_options_{};
  const char* saved_cfgdir_ = nullptr;
  const char* saved_inpdir_ = nullptr;
};

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
