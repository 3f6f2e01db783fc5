// Two 68000-family cores on one machine, for running the same code on both
// and comparing the outcome: CPU 0 is the 68000 core, CPU 1 the
// 68020-class core with its model set to 68000. Each has 64 KB of RAM of
// its own (the same image, in its bus's host order) that its data accesses
// see mirrored over the whole 24-bit space, through memory interfaces that
// also note the accesses the two cores perform differently.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "driver.h"

namespace zolt_test {

// The registers that the comparison covers, in one form for both cores.
struct PairCpuState {
  uint32_t d[8] = {}, a[8] = {};  // a[7] is the active stack pointer
  uint32_t usp = 0, ssp = 0;
  uint32_t pc = 0;  // 24 bits
  uint16_t sr = 0;
  bool stopped = false;
  bool operator==(const PairCpuState&) const = default;
};
std::string describe(const PairCpuState& s);
inline void PrintTo(const PairCpuState& s, std::ostream* os) { *os << describe(s); }
// The live registers of the 68000 core and of the 68020-class core, taken
// between instructions.
PairCpuState m68000_live_state();
PairCpuState m68020_live_state();

// What a core's data accesses did since the last clear_notes().
struct PairAccessNotes {
  bool odd = false;           // a word or long access at an odd address
  bool vectors = false;       // a write into the vector table (0x000-0x3ff)
  bool watched = false;       // a write into the watched range
};

class M68kPair {
 public:
  static constexpr uint32_t kRamSize = 0x10000;
  static constexpr int kCores = 2;

  M68kPair();
  ~M68kPair();
  M68kPair(const M68kPair&) = delete;
  M68kPair& operator=(const M68kPair&) = delete;

  // Starts the machine; false when a start fails.
  bool start();

  // Puts a big-endian image (at most kRamSize bytes) into a core's RAM.
  void load(int core, const std::vector<uint8_t>& image);
  // Sets a core's registers (SR with its stacks, PC with a new op-code
  // base; nothing pending, not stopped) and clears its notes.
  void set_state(int core, const PairCpuState& s);
  PairCpuState state(int core);
  // One instruction (execute(0)) on a core.
  void step(int core);
  // The core's RAM as big-endian bytes.
  std::vector<uint8_t> ram(int core) const;
  uint16_t word(int core, uint32_t a) const;
  void set_word(int core, uint32_t a, uint16_t v);

  // Writes into [start, end) are noted as `watched`.
  void watch(uint32_t start, uint32_t end);
  PairAccessNotes& notes(int core);
  void clear_notes(int core) { notes(core) = PairAccessNotes{}; }

 private:
  void activate(int core);
  std::vector<uint8_t> ram_[kCores];
  MachineDefinition def_{};
  MachineState state_{};
  MachineState* saved_machine_ = nullptr;
  bool started_ = false;
  int active_ = -1;
};

}  // namespace zolt_test
