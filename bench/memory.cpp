// Memory accessor benchmark: 16-bit reads and writes of RAM, ROM, a bank and
// a driver handler through the 24-bit big-endian accessors, against a plain
// array read of the same buffer at the same addresses in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench.h"
#include "cpuintrf.h"
#include "driver.h"
#include "memory.h"

namespace {

// Has to be a power of two, because offset_of() wraps with the mask kWindow - 2. For i = 2 the
// product 0x13c74 becomes 0x3c74. The multiplier is twice an odd number, so 32768 consecutive
// values of i visit each even offset once.
constexpr uint32_t kWindow = 0x10000;  // bytes touched per test (cache resident)
// Also the divisor in time_ns(), so a timed body must make exactly this many accesses.
int kAccesses = 1 << 23;  // fewer when counted under callgrind
constexpr int kRuns = 7;

uint16_t handler_value;
uint16_t bench_handler_r(uint32_t offset, uint32_t) { return static_cast<uint16_t>(handler_value + offset); }
void bench_handler_w(uint32_t, uint16_t data, uint32_t) { handler_value = data; }

// Each range is 1 MB, so a base plus any offset below kWindow stays within one entry, and the base
// alone picks the kind of access measured.
const MemoryReadRange read_map[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MRA_ROM},
    {0x100000, 0x1fffff, MRA_RAM},
    {0x200000, 0x2fffff, MRA_BANK(4)},
    {0x300000, 0x3fffff, bench_handler_r},
    MEMORY_END,
};
const MemoryWriteRange write_map[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16),
    {0x000000, 0x0fffff, MWA_ROM},
    {0x100000, 0x1fffff, MWA_RAM},
    {0x200000, 0x2fffff, MWA_BANK(4)},
    {0x300000, 0x3fffff, bench_handler_w},
    MEMORY_END,
};

// The address of access i inside the window: even, scattered.
inline uint32_t offset_of(uint32_t i) { return (i * 0x9e3a) & (kWindow - 2); }

template <typename F>
double time_ns(F&& body) {
  auto t0 = std::chrono::steady_clock::now();
  body();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kAccesses;
}

// The volatile store makes each sum observable, so the compiler can't drop the reads that produced
// it.
volatile uint32_t sink;

// Needs kWindow readable bytes at buf: the highest offset is 0xfffe, and the read there takes
// bytes 0xfffe and 0xffff.
void plain_read(const uint8_t* buf) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < uint32_t(kAccesses); i++) {
    uint16_t v;
    std::memcpy(&v, buf + offset_of(i), 2);
    sum += v;
    asm volatile("" : "+r"(sum));  // one access per iteration, no vectorising
  }
  sink = sum;
}

void accessor_read(uint32_t base) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < uint32_t(kAccesses); i++) {
    sum += memory_readword_d16be_a24(base + offset_of(i));
    asm volatile("" : "+r"(sum));
  }
  sink = sum;
}

void accessor_write(uint32_t base) {
  for (uint32_t i = 0; i < uint32_t(kAccesses); i++) {
    uint32_t v = i;
    // Hides the value of v from the optimiser, so each pass has to hand over a fresh value instead
    // of one worked out ahead for several passes.
    asm volatile("" : "+r"(v));
    memory_writeword_d16be_a24(base + offset_of(i), static_cast<uint16_t>(v));
  }
}

// Runs the plain read and the accessor in alternation and keeps the best
// time of each, so that both see the same machine load.
struct Pair {
  // Nanoseconds per access.
  double plain, accessor;
};
template <typename F>
Pair measure(const uint8_t* buf, F&& accessor) {
  // Larger than any real timing, so the first run replaces both.
  Pair best{1e30, 1e30};
  for (int r = 0; r < kRuns; r++) {
    double p = time_ns([&] { plain_read(buf); });
    double a = time_ns(accessor);
    if (p < best.plain) best.plain = p;
    if (a < best.accessor) best.accessor = a;
  }
  return best;
}

// Counted: the host instructions of one pass, per access.
template <typename F>
void count(const char* name, F&& accessor) {
  // Runs the accessor once, with no plain read beside it; main() counts that read as a figure of
  // its own.
  zolt_bench::measured(accessor);
  zolt_bench::count(name, kAccesses, "access");
}

void report(const char* name, Pair t) {
  std::printf("%s-ns: %.2f ns\n", name, t.accessor);
  std::printf("%s-plain-ns: %.2f ns\n", name, t.plain);
  // A ratio of 1.00 means as fast as the array: 3.0 ns against 1.5 ns prints 2.00.
  std::printf("%s: %.2f x-plain\n", name, t.accessor / t.plain);
}

}  // namespace

int main() {
  // Holds both the ROM and the RAM range, so an address below 0x200000 equals its offset here.
  std::vector<uint8_t> region(0x200000);
  std::vector<uint8_t> bank(0x100000);
  for (size_t i = 0; i < region.size(); i++) region[i] = static_cast<uint8_t>(i * 13);
  for (size_t i = 0; i < bank.size(); i++) bank[i] = static_cast<uint8_t>(i * 7);

  // No CPU core is started; this entry is filled in by hand, before memory_init(), with the 24-bit
  // big-endian accessors.
  cpuintrf[CPU_M68000].type_id = CPU_M68000;
  cpuintrf[CPU_M68000].databus_width = 16;
  cpuintrf[CPU_M68000].memory_read = memory_readbyte_d16be_a24;
  cpuintrf[CPU_M68000].memory_write = memory_writebyte_d16be_a24;
  cpuintrf[CPU_M68000].set_op_base = memory_set_opbase_d16be_a24;
  cpuintrf[CPU_M68000].address_bits = 24;

  static MachineDefinition machine{};
  static GameDefinition game{};
  machine.cpu[0].cpu_type = CPU_M68000;
  machine.cpu[0].memory_read = read_map;
  machine.cpu[0].memory_write = write_map;
  game.machine = &machine;
  Machine->machine = &machine;
  Machine->game = &game;
  Machine->regions[0] = MemoryRegion{region.data(), static_cast<uint32_t>(region.size()), REGION_CPU1, 0};
  if (!memory_init()) {
    std::printf("memory_init failed\n");
    return 1;
  }
  memory_switch_context(0);
  // The number matches MRA_BANK(4) and MWA_BANK(4) in the maps, and the buffer covers the whole 1
  // MB range.
  memory_set_bank_base(4, bank.data());

  const uint8_t* ram = region.data() + 0x100000;
  const uint8_t* rom = region.data();
  plain_read(ram);  // warm-up
  if (zolt_bench::counting()) {
    // Set before the first count(), which reports it as the number of accesses; 65536 of them
    // cover the window twice.
    kAccesses = 1 << 16;
    count("mem16-plain-read", [&] { plain_read(ram); });
    count("mem16-ram-read", [] { accessor_read(0x100000); });
    count("mem16-rom-read", [] { accessor_read(0x000000); });
    count("mem16-bank-read", [] { accessor_read(0x200000); });
    count("mem16-handler-read", [] { accessor_read(0x300000); });
    count("mem16-ram-write", [] { accessor_write(0x100000); });
    count("mem16-handler-write", [] { accessor_write(0x300000); });
  } else {
    report("mem16-ram-read", measure(ram, [] { accessor_read(0x100000); }));
    report("mem16-rom-read", measure(rom, [] { accessor_read(0x000000); }));
    report("mem16-bank-read", measure(bank.data(), [] { accessor_read(0x200000); }));
    // A handler has no buffer behind it, so the RAM half serves as its baseline.
    report("mem16-handler-read", measure(ram, [] { accessor_read(0x300000); }));
    // Writes are set against the plain read too, so their ratio is write time over read time.
    report("mem16-ram-write", measure(ram, [] { accessor_write(0x100000); }));
    report("mem16-bank-write", measure(bank.data(), [] { accessor_write(0x200000); }));
    report("mem16-handler-write", measure(ram, [] { accessor_write(0x300000); }));
    report("mem16-rom-write", measure(rom, [] { accessor_write(0x000000); }));
  }

  memory_teardown();
  // The region's bytes belong to a local vector, so the global Machine drops its pointer before
  // main() returns and frees them.
  Machine->regions[0] = MemoryRegion{};
  Machine->machine = nullptr;
  Machine->game = nullptr;
  return 0;
}
