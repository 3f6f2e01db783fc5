// A machine for the cheat engine: CPU 0 a 68000 with 64 KB of RAM at 0
// (a big-endian region held as host words), CPU 1 a Z80 with 64 KB of RAM
// whose block F000-FFFF is a write-map entry with a base pointer, the game
// "nam1975", and the cheat files in a scratch directory of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"
#include "support/ram_machine.h"
#include "support/zipbuilder.h"

namespace zolt_test {

class CheatRig {
 public:
  static constexpr uint32_t RAM_SIZE = 0x10000;
  static constexpr uint32_t Z80_BLOCK = 0xf000;  // start of the entry with a base pointer

  // cheatfile: the option's text ("cheat.dat" when null).
  explicit CheatRig(const char* cheatfile = nullptr);
  ~CheatRig();
  CheatRig(const CheatRig&) = delete;
  CheatRig& operator=(const CheatRig&) = delete;

  // The byte at CPU address a of the 68000 (host byte a ^ 1) and the Z80.
  uint8_t& m68k(uint32_t a) { return m68k_ram_[a ^ 1]; }
  uint8_t& z80(uint32_t a) { return z80_ram_[a]; }
  std::vector<uint8_t>& m68k_host() { return m68k_ram_; }

  // Writes a cheat file into the scratch directory.
  void write_file(const std::string& name, const std::string& text);
  std::string read_file(const std::string& name) const;

  TempDir dir;

 private:
  std::vector<uint8_t> m68k_ram_, z80_ram_;
  MachineDefinition machine_{};
  MachineInPlace* in_place_ = nullptr;
  const char* saved_cheatdir_;
  const char* saved_cheatfile_;
  std::string cheatfile_;
};

}  // namespace zolt_test
