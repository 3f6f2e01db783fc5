// A headless machine with one CPU of the "68020" type on the real memory
// system: a 32-bit big-endian bus, the program in host dwords, and a handler
// range that records every access, for running assembled fixture programs
// on each of the core's models.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/m68000/m68020.h"
#include "driver.h"

namespace zolt_test {

// The four models every test runs on, their names for test names, and the
// cycle-table column each prices from (the 68EC020 shares the 68020's).
inline constexpr int kModels[] = {M68K_MODEL_68000, M68K_MODEL_68010, M68K_MODEL_68EC020, M68K_MODEL_68020};
inline std::string model_name(int model) {
  switch (model) {
    case M68K_MODEL_68000: return "68000";
    case M68K_MODEL_68010: return "68010";
    case M68K_MODEL_68EC020: return "68EC020";
    default: return "68020";
  }
}
inline int column(int model) { return model == M68K_MODEL_68000 ? 0 : model == M68K_MODEL_68010 ? 1 : 2; }


// A big-endian program image built from words and longs placed at byte
// addresses.
struct M68020Image {
  std::vector<uint8_t> bytes;
  explicit M68020Image(size_t size = 0x10000) : bytes(size, 0) {}
  void word(uint32_t a, uint16_t v) {
    bytes.at(a) = uint8_t(v >> 8);
    bytes.at(a + 1) = uint8_t(v);
  }
  void lng(uint32_t a, uint32_t v) {
    word(a, uint16_t(v >> 16));
    word(a + 2, uint16_t(v));
  }
  void code(uint32_t a, std::initializer_list<uint16_t> ws) {
    for (uint16_t w : ws) word(a, w), a += 2;
  }
};

// A big-endian image in `size` bytes of zeroed RAM as host dwords, the way
// a 32-bit big-endian region holds it.
std::vector<uint8_t> host_dwords(const std::vector<uint8_t>& image, size_t size);

// An image whose reset vectors give SSP 0x10000 and PC 0x400 (an ILLEGAL
// word) and whose vectors 2-255 each lead to an ILLEGAL word of their own at 0x2000 + 4 x n
// (so that running into any of them keeps taking vector 4, whose own word
// is at 0x2010).
struct M68020Program : M68020Image {
  static constexpr uint32_t kStart = 0x400, kStack = 0x10000;
  static constexpr uint32_t handler(int vector) { return 0x2000 + 4 * uint32_t(vector); }
  M68020Program() {
    lng(0, kStack);
    lng(4, kStart);
    word(kStart, 0x4afc);
    for (int v = 2; v < 256; ++v) {
      lng(4 * uint32_t(v), handler(v));
      word(handler(v), 0x4afc);
    }
  }
};

// Puts a handler and its three base cycles at one opcode word of the live
// tables while it lives (a test's own instruction; the execute loop reaches
// it through m68x_thread_generic).
class PatchedOpcode {
 public:
  PatchedOpcode(uint16_t op, M68xHandler handler, uint8_t c68000, uint8_t c68010, uint8_t c68020)
      : op_(op), saved_(m68x_dispatch_table[op]), saved_threaded_(m68x_thread_table[op]) {
    const uint8_t c[3] = {c68000, c68010, c68020};
    for (int m = 0; m < 3; ++m) {
      saved_cycles_[m] = m68x_cycle_tables[m][op];
      m68x_cycle_tables[m][op] = c[m];
    }
    m68x_dispatch_table[op] = handler;
    m68x_thread_table[op] = m68x_thread_generic;
  }
  ~PatchedOpcode() {
    m68x_dispatch_table[op_] = saved_;
    m68x_thread_table[op_] = saved_threaded_;
    for (int m = 0; m < 3; ++m) m68x_cycle_tables[m][op_] = saved_cycles_[m];
  }
  PatchedOpcode(const PatchedOpcode&) = delete;
  PatchedOpcode& operator=(const PatchedOpcode&) = delete;

 private:
  uint16_t op_;
  M68xHandler saved_;
  M68xThreaded saved_threaded_;
  uint8_t saved_cycles_[3];
};

class M68020Machine {
 public:
  // 2 MB of RAM at 0 (the CPU's region, holding the program) and three
  // 64 KB ranges of 32-bit handlers that record their accesses: one at
  // 0x300000, and one at the top of each address width (a 24-bit model's
  // 0xff0000 and a 32-bit model's 0xffff0000, where sign-extended short
  // addresses land).
  static constexpr uint32_t kRamSize = 0x200000;
  static constexpr uint32_t kIoBase = 0x300000;
  static constexpr uint32_t kTop24Base = 0xff0000;
  static constexpr uint32_t kTop32Base = 0xffff0000;

  // One access of a handler range: its dword offset, the mem_mask (a 1 in
  // every bit not touched), the data and the range's first address.
  struct Access {
    bool write;
    uint32_t offset;
    uint32_t mem_mask;
    uint32_t data;
    uint32_t base = kIoBase;
    // Bytes touched: 1, 2 or 4.
    int width() const;
    // Byte address of the first byte touched.
    uint32_t address() const;
  };
  static std::vector<Access> io_log;
  static uint32_t io_read_value;  // what handler reads answer (a whole dword)
  // Called after each write to a handler range is logged (a test's own
  // device: raising an interrupt line, say); null for none.
  static void (*io_write_hook)(const Access& write);

  M68020Machine();
  ~M68020Machine();
  M68020Machine(const M68020Machine&) = delete;
  M68020Machine& operator=(const M68020Machine&) = delete;

  // Loads a fixture's flat binary (big-endian bytes) at address 0, starts
  // the memory system, selects the model (M68kCpuModel) through core
  // register 31 and resets the CPU. False when the fixture is missing or a
  // start fails.
  bool load_fixture(const std::string& name, int model = M68K_MODEL_68020);
  bool load(const std::vector<uint8_t>& image, int model = M68K_MODEL_68020);

  void set_model(int model) { m68x_set_reg(M68X_REG_CPU_TYPE, uint32_t(model)); }
  // One execute(0): one instruction (or nothing on a stopped core); the
  // cycles it reports.
  int step() { return m68020_execute(0); }
  int run(int cycles) { return m68020_execute(cycles); }

  uint8_t byte(uint32_t a) const { return ram_[a ^ 3]; }
  uint16_t word(uint32_t a) const { return uint16_t(byte(a) << 8 | byte(a + 1)); }
  uint32_t lng(uint32_t a) const { return uint32_t(word(a)) << 16 | word(a + 2); }
  void set_byte(uint32_t a, uint8_t v) { ram_[a ^ 3] = v; }
  void set_word(uint32_t a, uint16_t v) {
    set_byte(a, uint8_t(v >> 8));
    set_byte(a + 1, uint8_t(v));
  }
  void set_lng(uint32_t a, uint32_t v) {
    set_word(a, uint16_t(v >> 16));
    set_word(a + 2, uint16_t(v));
  }

  uint32_t d(int n) const { return m68x_state.regs[n]; }
  uint32_t a(int n) const { return m68x_state.regs[8 + n]; }
  uint32_t pc() const { return m68x_state.pc; }
  uint32_t sr() const { return m68x_get_reg(nullptr, M68X_REG_SR); }

 private:
  std::vector<uint8_t> ram_;
  MachineState state_{};
  MachineDefinition def_{};
  MachineState* saved_machine_ = nullptr;
  bool started_ = false;
};

}  // namespace zolt_test
