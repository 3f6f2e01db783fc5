// A fake running machine for the memory tests: regions, a machine definition
// with CPU slots of the real type numbers, and test entries in the CPU type
// table whose memory accessors give the address and bus widths wanted.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpuintrf.h"
#include "driver.h"
#include "log.h"
#include "memory.h"
#include "memory_internal.h"

namespace memtest {

// Program counter that the test CPUs of each type report.
inline uint32_t test_pc[CPU_COUNT];

template <int Type>
uint32_t get_reg(int regnum) {
  return regnum == REG_PC ? test_pc[Type] : 0;
}
inline uint32_t get_context(void*) { return 16; }
inline void set_context(void*) {}
inline void noop() {}
template <int Type>
const char* info(void*, int query) {
  static const char* files[CPU_COUNT] = {"t0", "t1", "t2", "t3"};
  return query == CPU_INFO_FILE ? files[Type] : "";
}

// A CPU type entry with the given memory family.
template <int Type>
CpuInterface make_cpu(uint32_t width, uint8_t (*read)(uint32_t), void (*write)(uint32_t, uint8_t),
                      void (*opbase)(uint32_t), uint32_t bits) {
  uint32_t type = Type;
  uint32_t (*reg)(int) = get_reg<Type>;
  CpuInterface c = cpuintrf[type];
  c.type_id = type;
  c.init = noop;
  c.exit = noop;
  c.get_context = get_context;
  c.set_context = set_context;
  c.get_reg = reg;
  c.cpu_info = info<Type>;
  c.databus_width = width;
  c.memory_read = read;
  c.memory_write = write;
  c.set_op_base = opbase;
  c.address_bits = bits;
  c.endianess = width > 8 ? 1 : 0;
  return c;
}

// Collects log lines.
inline std::vector<std::string> log_lines;
inline void log_sink(const char* text) { log_lines.emplace_back(text); }

// Collects state registrations as "module/instance/name/count".
inline std::vector<std::string> registrations;
inline void* last_registered_data;
inline void record(const char* module, int instance, const char* name, void* data, unsigned count) {
  registrations.push_back(std::string(module) + "/" + std::to_string(instance) + "/" + name + "/" +
                          std::to_string(count));
  last_registered_data = data;
}
inline void rec8(const char* m, int i, const char* n, uint8_t* d, unsigned c) { record(m, i, n, d, c); }
inline void rec16(const char* m, int i, const char* n, uint16_t* d, unsigned c) { record(m, i, n, d, c); }
inline void rec32(const char* m, int i, const char* n, uint32_t* d, unsigned c) { record(m, i, n, d, c); }
// Entries saved through a pointer are marked with a leading "*".
inline uint8_t* const* last_registered_through;
inline void rec_through(const char* m, int i, const char* n, uint8_t* const* base, int, unsigned c) {
  record(m, i, n, *base, c);
  registrations.back().insert(0, "*");
  last_registered_through = base;
}

// A dummy ROM table: the memory system only asks whether there is one.
inline const int rom_table_stub = 0;

class MemoryMachine : public ::testing::Test {
 protected:
  MachineDefinition machine{};
  GameDefinition game{};
  std::vector<std::vector<uint8_t>> region_data;
  MemoryStateRegistrar saved_registrar{};

  void SetUp() override {
    saved_registrar = memory_state_registrar;
    memory_state_registrar = {rec8, rec16, rec32, rec_through};
    registrations.clear();
    log_lines.clear();
    log_set_sink(log_sink);
    for (auto& pc : test_pc) pc = 0;
    game.rom_table = reinterpret_cast<const RomModule*>(&rom_table_stub);
    game.machine = &machine;
    Machine->game = &game;
    Machine->machine = &machine;
    for (auto& r : Machine->regions) r = MemoryRegion{};
    cpuintrf[CPU_Z80] =
        make_cpu<CPU_Z80>(8, memory_readbyte_d8_a16, memory_writebyte_d8_a16, memory_set_opbase_d8_a16, 16);
    cpuintrf[CPU_M68000] = make_cpu<CPU_M68000>(16, memory_readbyte_d16be_a24, memory_writebyte_d16be_a24,
                                                memory_set_opbase_d16be_a24, 24);
  }

  void TearDown() override {
    while (cpus_pushed > 0) pop();
    memory_teardown();
    for (int i = 0; i < cpus_started; i++) cpuintrf_exit_cpu(i);
    cpuintrf_restore_table();
    for (auto& r : Machine->regions) r = MemoryRegion{};
    Machine->game = nullptr;
    Machine->machine = nullptr;
    log_set_sink(nullptr);
    memory_state_registrar = saved_registrar;
  }

  // A region of the given number filled with a pattern (byte i = i * 7 + 1),
  // or with zeros.
  uint8_t* add_region(int number, uint32_t length, bool pattern = false) {
    region_data.emplace_back(length);
    auto& d = region_data.back();
    if (pattern)
      for (uint32_t i = 0; i < length; i++) d[i] = static_cast<uint8_t>(i * 7 + 1);
    for (auto& r : Machine->regions)
      if (!r.base) {
        r = MemoryRegion{d.data(), length, number, 0};
        return d.data();
      }
    return nullptr;
  }

  // Sets up the CPU interface for the machine's CPUs and builds the memory
  // system; the result of memory_init.
  int start() {
    for (int i = 0; i < cpus_started; i++) cpuintrf_exit_cpu(i);
    cpus_started = 0;
    cpuintrf_init();
    for (int i = 0; i < MAX_CPU && (machine.cpu[i].cpu_type & 0xff); i++) {
      if (cpuintrf_init_cpu(i, machine.cpu[i].cpu_type & 0xff) != 0) return -1;
      cpus_started = i + 1;
    }
    return memory_init();
  }

  // Makes a CPU active (the CPU interface switches the memory context).
  void push(int cpu) {
    cpuintrf_push_context(cpu);
    cpus_pushed++;
  }
  void pop() {
    cpuintrf_pop_context();
    cpus_pushed--;
  }

  static MemoryCpuRecord& cpu(int n) { return memory_internal::cpudata[n]; }

  // The resolved index of an address in a CPU's memory table.
  static uint32_t index_of(int n, uint32_t address, bool write = false, bool port = false) {
    const MemoryTableSet& set = port ? cpu(n).port : cpu(n).mem;
    const uint8_t* t = write ? set.write.table : set.read.table;
    uint32_t a = address & set.address_mask;
    uint32_t e = t[a >> (set.l2 + set.s)];
    if (e >= SUBTABLE_FIRST)
      e = t[(1u << set.l1) + ((e - SUBTABLE_FIRST) << set.l2) + ((a >> set.s) & ((1u << set.l2) - 1))];
    return e;
  }
  static uint32_t level1_of(int n, uint32_t address, bool write = false) {
    const MemoryTableSet& set = cpu(n).mem;
    const uint8_t* t = write ? set.write.table : set.read.table;
    return t[(address & set.address_mask) >> (set.l2 + set.s)];
  }

  int cpus_started = 0;
  int cpus_pushed = 0;
};

}  // namespace memtest
