// A machine with one Z80 for the Z80 tests: the CPU's region is RAM over the
// whole address space (or a smaller region with handler-mapped I/O above it),
// every port is a test handler, and the CPU stays active while the rig lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/z80/z80.h"
#include "driver.h"
#include "memory.h"

namespace zolt_test {

struct Z80Rig {
  struct Options {
    uint32_t region_length = 0x10000;  // RAM from address 0
    bool io_above_region = false;      // map the rest to a handler (no RAM there)
    const Z80DaisyDevice* daisy = nullptr;
    bool bank1_at_8000 = false;  // 0x8000-0xbfff read and written through bank 1
  };

  Z80Rig();
  explicit Z80Rig(const Options& options);
  ~Z80Rig();
  Z80Rig(const Z80Rig&) = delete;
  Z80Rig& operator=(const Z80Rig&) = delete;

  // Copies bytes into memory at an address.
  void load(const std::vector<uint8_t>& bytes, uint16_t at = 0);
  // Loads an assembled fixture at 0; false when it is missing.
  bool load_fixture(const std::string& name);

  int run(int cycles) { return z80_execute(cycles); }
  uint32_t reg(int n) { return z80_get_reg(n); }
  void set(int n, uint32_t v) { z80_set_reg(n, v); }
  uint8_t& mem(uint16_t a) { return memory[a]; }
  uint16_t word(uint16_t a) { return static_cast<uint16_t>(memory[a] | (memory[(a + 1) & 0xffff] << 8)); }
  Z80State state();

  std::vector<uint8_t> memory;      // the CPU's region
  std::vector<uint8_t> bank;        // what bank 1 points at (16 KB) when asked for
  std::vector<uint8_t> port_value;  // what a port read at each 16-bit port gives
  std::vector<uint32_t> port_reads;                        // ports read, in order
  std::vector<std::pair<uint32_t, uint8_t>> port_writes;   // (port, value) written
  int irq_vector = 0xff;  // what the acknowledge callback returns
  int acks = 0;           // acknowledge callback calls
  int io_reads = 0;       // reads of the handler-mapped area
  int io_writes = 0;      // writes to it

  static Z80Rig* current;

 private:
  void start(const Options& options);
  MachineDefinition machine_{};
  GameDefinition game_{};
  MemoryReadRange read_map_[5]{};
  MemoryWriteRange write_map_[5]{};
  PortRange port_read_map_[3]{};
  PortRange port_write_map_[3]{};
  const MachineDefinition* saved_machine_ = nullptr;
  const GameDefinition* saved_game_ = nullptr;
};

// Flag bits of F.
enum : uint8_t { Z80_S = 0x80, Z80_Z = 0x40, Z80_5 = 0x20, Z80_H = 0x10, Z80_3 = 0x08, Z80_V = 0x04, Z80_N = 0x02, Z80_C = 0x01 };

}  // namespace zolt_test
