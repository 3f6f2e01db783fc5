// libFuzzer target for the state file loader, against a machine of a 68000
// and a Z80 on RAM maps (their registers, the scheduler's interrupt state and
// the RAM registered as the running machine does) and one entry of every
// type besides. The first input byte chooses the file:
//   bit 0 clear: the rest of the input is the file;
//   bit 0 set:   a good save of the machine, its flags byte taken from input
//                byte 1, patched from the offset in bytes 2-5 (modulo the
//                file's size) with the rest of the input; with bit 1 set the
//                file ends right after the patch.
// Every input starts from the same machine (both CPUs reset, the first save
// loaded). A refused file must leave every registered value as it was; a
// file cut short must be refused; an accepted file is loaded step by step as
// the scheduler does, and both CPUs then run a little on what it held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "byteorder.h"
#include "cpuexec.h"
#include "cpuintrf.h"
#include "driver.h"
#include "fileio.h"
#include "log.h"
#include "memory.h"
#include "state.h"
#include "support/file_handles.h"
#include "support/ram_machine.h"

namespace {

const MemoryReadRange m68k_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_16), {0x000000, 0x003fff, MRA_RAM}, MEMORY_END};
const MemoryWriteRange m68k_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_16), {0x000000, 0x003fff, MWA_RAM}, MEMORY_END};
const MemoryReadRange z80_read[] = {
    MEMORY_READ_START(MEMPORT_WIDTH_8), {0x0000, 0x0fff, MRA_ROM}, {0x1000, 0x1fff, MRA_RAM}, MEMORY_END};
const MemoryWriteRange z80_write[] = {
    MEMORY_WRITE_START(MEMPORT_WIDTH_8), {0x0000, 0x0fff, MWA_ROM}, {0x1000, 0x1fff, MWA_RAM}, MEMORY_END};

std::vector<uint8_t> m68k_region(0x4000), z80_region(0x10000);
MachineDefinition machine{};

// One entry of every type, with a post-load function.
struct Values {
  int8_t s8[3];
  uint8_t u8[5];
  int16_t s16[2];
  uint16_t u16[3];
  int32_t s32[2];
  uint32_t u32[2];
  int native;
  double dbl[2];
} values;
int postloads = 0;
void count_postload() { postloads++; }

std::vector<uint8_t> baseline;

void quiet(const char*) {}

// The steps of the scheduler's save or load: the system, then each CPU as
// the active one.
template <typename Step>
void steps(Step step) {
  state_save_use_tag(0);
  step();
  for (int cpu = 0; cpu < cpu_gettotalcpu(); cpu++) {
    cpuintrf_push_context(cpu);
    activecpu_reset_banking();
    state_save_use_tag(cpu + 1);
    step();
    cpuintrf_pop_context();
  }
  state_save_use_tag(0);
}

// Every registered value, as a save writes it.
std::vector<uint8_t> snapshot() {
  FakeFileHandle* h = zolt_test::temp_handle();
  state_save_save_begin(h);
  steps(state_save_save_entries);
  if (state_save_save_end() != 0) std::abort();
  std::vector<uint8_t> out(static_cast<size_t>(osd_flength(h)));
  osd_fseek(h, 0, SEEK_SET);
  if (osd_fread(h, out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) std::abort();
  osd_fclose(h);
  return out;
}

// 0 when the file was accepted and loaded.
int load(const std::vector<uint8_t>& file) {
  FakeFileHandle* h = zolt_test::memory_handle(file);
  int refused = state_save_load_open(h);
  if (!refused) {
    steps(state_save_load_entries);
    state_save_load_end();
  }
  osd_fclose(h);
  return refused;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log_set_sink(quiet);
  machine.cpu[0] = {CPU_M68000, 12000000, m68k_read, m68k_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.cpu[1] = {CPU_Z80, 4000000, z80_read, z80_write, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  machine.fps = 60;
  machine.cpu_slices_per_frame = 1;
  static zolt_test::MachineInPlace in_place(&machine, "tests/fuzz/state_fuzz.cpp", "statefuzz");
  in_place.region(0, {m68k_region.data(), 0x4000, REGION_CPU1, ROMREGION_16BIT | ROMREGION_BE});
  in_place.region(1, {z80_region.data(), 0x10000, REGION_CPU2, 0});
  Machine->sample_rate = 44100;

  state_save_clear_all();
  if (cpu_setup_all() != 0 || memory_init() != 1) std::abort();
  state_save_use_tag(0);
  state_save_add_s8("fuzz", 0, "s8", values.s8, 3);
  state_save_add_u8("fuzz", 0, "u8", values.u8, 5);
  state_save_add_s16("fuzz", 1, "s16", values.s16, 2);
  state_save_add_u16("fuzz", 1, "u16", values.u16, 3);
  state_save_add_s32("fuzz", 2, "s32", values.s32, 2);
  state_save_add_u32("fuzz", 2, "u32", values.u32, 2);
  state_save_add_int("fuzz", 24, "native", &values.native);
  state_save_add_double("fuzz", 24, "dbl", values.dbl, 2);
  state_save_add_postload(count_postload);

  // A little program for each CPU, so the first save holds running state.
  for (size_t i = 0; i < m68k_region.size(); i += 2) m68k_region[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < z80_region.size(); i++) z80_region[i] = static_cast<uint8_t>(i * 13);
  cpunum_reset(0, nullptr, nullptr);
  cpunum_reset(1, nullptr, nullptr);
  cpunum_execute(0, 200);
  cpunum_execute(1, 200);
  values = {{-1, 2, -3}, {1, 2, 3, 4, 5}, {-300, 300}, {1, 0x8000, 0xffff}, {-70000, 70000}, {7, 0xdeadbeef},
            -12345, {1.5, -2.25}};
  baseline = snapshot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same machine for every input.
  cpunum_reset(0, nullptr, nullptr);
  cpunum_reset(1, nullptr, nullptr);
  if (load(baseline) != 0) std::abort();
  const std::vector<uint8_t> before = snapshot();

  std::vector<uint8_t> file;
  bool cut = false;
  if (size >= 6 && (data[0] & 1)) {
    file = baseline;
    file[9] = data[1];
    size_t at = get_le32(data + 2) % file.size();
    size_t n = size - 6;
    if (n > file.size() - at) n = file.size() - at;
    std::memcpy(file.data() + at, data + 6, n);
    if ((data[0] & 2) && at + n < file.size()) {
      file.resize(at + n);
      cut = true;
    }
  } else {
    file.assign(data, data + size);
    cut = size < baseline.size();
  }

  int before_postloads = postloads;
  int refused = load(file);
  if (refused) {
    if (postloads != before_postloads) std::abort();
    if (snapshot() != before) std::abort();
    return 0;
  }
  if (cut) std::abort();
  if (postloads != before_postloads + 1) std::abort();
  cpunum_execute(0, 300);
  cpunum_execute(1, 300);
  return 0;
}
