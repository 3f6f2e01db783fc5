// A headless machine with one 68000 on the real memory system, for running
// assembled fixture programs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/m68000/m68000.h"
#include "driver.h"

namespace zolt_test {

// A big-endian program image of 8 KB built from 16-bit words placed at
// byte addresses, for M68kMachine::load.
struct M68kImage {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x2000, 0);
  void word(uint32_t a, uint16_t v) {
    bytes[a] = uint8_t(v >> 8);
    bytes[a + 1] = uint8_t(v);
  }
  void lng(uint32_t a, uint32_t v) {
    word(a, uint16_t(v >> 16));
    word(a + 2, uint16_t(v));
  }
  void code(uint32_t a, std::initializer_list<uint16_t> ws) {
    for (uint16_t w : ws) word(a, w), a += 2;
  }
};

class M68kMachine {
 public:
  // 2 MB of RAM at 0 (the CPU's region, holding the program), and a 16-bit
  // handler range at 0x300000-0x30ffff served by the hooks below.
  static constexpr uint32_t kRamSize = 0x200000;
  static constexpr uint32_t kIoBase = 0x300000;

  M68kMachine();
  ~M68kMachine();
  M68kMachine(const M68kMachine&) = delete;
  M68kMachine& operator=(const M68kMachine&) = delete;

  // Loads a fixture's flat binary (big-endian bytes) at address 0, swaps it
  // into host words as ROM loading does, starts the memory system and
  // resets the CPU. False when the fixture is missing or a start fails.
  bool load_fixture(const std::string& name);
  bool load(const std::vector<uint8_t>& image);

  // One execute(0): one instruction (or an interrupt entry); its cycles.
  int step();
  // Steps until the opcode at PC is BRA.S * (0x60fe); total cycles, or -1
  // when max_steps ran out.
  int run_to_halt(int max_steps = 100000);

  uint8_t byte(uint32_t a) const { return ram_[a ^ 1]; }
  uint16_t word(uint32_t a) const { return uint16_t(byte(a) << 8 | byte(a + 1)); }
  uint32_t lng(uint32_t a) const { return uint32_t(word(a)) << 16 | word(a + 2); }
  void set_word(uint32_t a, uint16_t v) {
    ram_[a ^ 1] = uint8_t(v >> 8);
    ram_[(a + 1) ^ 1] = uint8_t(v);
  }
  // Address of a symbol-like marker: the long stored at a (fixtures keep
  // pointers to their tables at fixed addresses).
  uint32_t d(int n) const { return m68000_context.dar[n]; }
  uint32_t a(int n) const { return m68000_context.dar[8 + n]; }
  uint32_t pc() const { return m68000_context.pc; }
  // The live SR (system byte and condition codes).
  uint16_t sr() const;

  // Hooks of the handler range (word offsets).
  static uint16_t (*io_read)(uint32_t offset);
  static void (*io_write)(uint32_t offset, uint16_t data);
  static int io_writes;

 private:
  std::vector<uint8_t> ram_;
  MachineState state_{};
  MachineDefinition def_{};
  MachineState* saved_machine_ = nullptr;
  bool started_ = false;
};

}  // namespace zolt_test
