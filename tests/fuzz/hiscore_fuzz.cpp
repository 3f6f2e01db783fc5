// libFuzzer target for the high-score readers: the input is a "hiscore.dat"
// text, then (after the first zero byte) the game's .hi file. The game is a
// Z80 (64 KB) and a 68000 (16 MB) whose every byte is served by handlers
// that log each write. Its description is read and armed, and the .hi file
// loaded: only entries of the game's CPUs and within their memory may be
// kept, and the load must write the file's bytes, in order, exactly at the
// listed ranges (CPU, address onwards, length bytes), stop where the file
// or the ranges end, and write nothing else. The table is then saved and must come back as the bytes the ranges
// hold.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "hiscore.h"
#include "log.h"
#include "memory.h"
#include "support/ram_machine.h"
#include "support/zipbuilder.h"

namespace {

constexpr uint32_t Z80_SIZE = 0x10000;
constexpr uint32_t M68K_SIZE = 0x1000000;

std::vector<uint8_t> z80_mem(Z80_SIZE), m68k_mem(M68K_SIZE);
std::vector<uint8_t> z80_region(Z80_SIZE), m68k_region(0x10000);

uint32_t address_mask(int cpu) { return cpu == 0 ? Z80_SIZE - 1 : M68K_SIZE - 1; }

// While the .hi file loads, each write must be the next byte of the file at
// the next position of the ranges laid end to end.
struct Expected {
  bool on = false;
  const uint8_t* hi;
  size_t size, k;
  int entry;
  uint32_t offset;
} expected;

void check_write(int cpu, uint32_t address, uint8_t value) {
  if (!expected.on) return;
  Expected& x = expected;
  while (x.entry < hiscore_entry_count() && x.offset >= hiscore_entry(x.entry)->length) x.entry++, x.offset = 0;
  if (x.k >= x.size || x.entry >= hiscore_entry_count()) std::abort();  // a write beyond the file or the ranges
  const HiscoreEntry* e = hiscore_entry(x.entry);
  if (cpu != e->cpu || address != ((e->address + x.offset) & address_mask(cpu)) || value != x.hi[x.k])
    std::abort();
  x.k++;
  x.offset++;
}

uint8_t z80_r(uint32_t offset) { return z80_mem[offset & 0xffff]; }
void z80_w(uint32_t offset, uint8_t data) {
  offset &= 0xffff;
  z80_mem[offset] = data;
  check_write(0, offset, data);
}
// A 16-bit bus: the offset counts words; mem_mask keeps the lane not written.
uint16_t m68k_r(uint32_t offset, uint32_t) {
  uint32_t a = (offset * 2) & (M68K_SIZE - 1);
  return static_cast<uint16_t>(m68k_mem[a] << 8 | m68k_mem[a + 1]);
}
void m68k_w(uint32_t offset, uint16_t data, uint32_t mem_mask) {
  uint32_t a = (offset * 2) & (M68K_SIZE - 1);
  if (!(mem_mask & 0xff00)) {
    m68k_mem[a] = static_cast<uint8_t>(data >> 8);
    check_write(1, a, static_cast<uint8_t>(data >> 8));
  }
  if (!(mem_mask & 0x00ff)) {
    m68k_mem[a + 1] = static_cast<uint8_t>(data);
    check_write(1, a + 1, static_cast<uint8_t>(data));
  }
}

const MemoryReadRange z80_read[] = {MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0xffff, z80_r}, MEMORY_END};
const MemoryWriteRange z80_write[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_8), {0x0000, 0xffff, z80_w}, MEMORY_END};
const MemoryReadRange m68k_read[] = {MEMORY_READ_START(MEMPORT_WIDTH_16), {0x000000, 0xffffff, m68k_r}, MEMORY_END};
const MemoryWriteRange m68k_write[] = {MEMORY_WRITE_START(MEMPORT_WIDTH_16), {0x000000, 0xffffff, m68k_w},
                                       MEMORY_END};

MachineDefinition machine{};
zolt_test::TempDir* scratch;
std::string hi_dir, hi_path;

void quiet(const char*) {}

std::vector<uint8_t> read_all(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
  }
  return out;
}

void write_all(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  scratch = new zolt_test::TempDir;
  std::atexit([] { delete scratch; });
  if (chdir(scratch->path().c_str()) != 0) std::abort();
  hi_dir = scratch->mkdir("hi");
  hi_path = hi_dir + "/fuzzgame.hi";
  hidir = hi_dir.c_str();

  machine.cpu[0] = {CPU_Z80, 4000000, z80_read, z80_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.cpu[1] = {CPU_M68000, 12000000, m68k_read, m68k_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.fps = 60;
  static zolt_test::MachineInPlace in_place(&machine, "tests/fuzz/hiscore_fuzz.cpp", "fuzzgame");
  in_place.region(0, {z80_region.data(), Z80_SIZE, REGION_CPU1, 0});
  in_place.region(1, {m68k_region.data(), 0x10000, REGION_CPU2, ROMREGION_16BIT | ROMREGION_BE});
  if (cpuintrf_init() != 0 || cpuintrf_init_cpu(0, CPU_Z80) != 0 || cpuintrf_init_cpu(1, CPU_M68000) != 0 ||
      memory_init() != 1)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t db_size = split ? static_cast<size_t>(split - data) : size;
  const uint8_t* hi = split ? split + 1 : data + size;
  size_t hi_size = static_cast<size_t>(data + size - hi);
  write_all("hiscore.dat", data, db_size);
  write_all(hi_path, hi, hi_size);

  hiscore_read_description("fuzzgame");
  hiscore_arm();

  // The entries kept are of the game's CPUs, within their memory.
  uint64_t total = 0;
  for (int i = 0; i < hiscore_entry_count(); i++) {
    const HiscoreEntry* e = hiscore_entry(i);
    if (e->cpu < 0 || e->cpu > 1) std::abort();
    total += e->length;
  }
  if (total > Z80_SIZE + M68K_SIZE) std::abort();

  // The load: byte k of the file goes to position k of the ranges laid end
  // to end, as far as both go.
  expected = {true, hi, hi_size, 0, 0, 0};
  hiscore_load_file();
  expected.on = false;
  if (expected.k != (total < hi_size ? total : hi_size)) std::abort();
  if (!hiscore_table_loaded()) std::abort();

  // The save: every range as it stands now.
  std::vector<uint8_t> table;
  table.reserve(total);
  for (int i = 0; i < hiscore_entry_count(); i++) {
    const HiscoreEntry* e = hiscore_entry(i);
    for (uint32_t b = 0; b < e->length; b++) {
      uint32_t a = (e->address + b) & address_mask(e->cpu);
      table.push_back(e->cpu == 0 ? z80_mem[a] : m68k_mem[a]);
    }
  }
  hiscore_save();
  if (read_all(hi_path) != table) std::abort();
  if (hiscore_entry_count() != 0) std::abort();
  return 0;
}
