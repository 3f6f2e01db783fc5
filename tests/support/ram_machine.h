// Pieces for tests and benchmarks that put a small machine of their own on
// the real CPU cores and memory system: maps that make the first 64 KB RAM,
// 68000 images as host words, a guard that puts the running machine back,
// and scheduler calls that do nothing but count frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver.h"
#include "memory.h"

namespace zolt_test {

// The first 64 KB is RAM: on an 8-bit bus (the Z80) and a 16-bit bus (the
// 68000).
extern const MemoryReadRange ram64k_read8[];
extern const MemoryWriteRange ram64k_write8[];
extern const MemoryReadRange ram64k_read16[];
extern const MemoryWriteRange ram64k_write16[];

// A 68000 image (big-endian bytes) in `size` bytes of zeroed RAM as host
// words, the way ROM loading swaps 16-bit regions; what does not fit is left
// out.
std::vector<uint8_t> host_words(const std::vector<uint8_t>& image, size_t size);
// The big-endian word and long at address a of such RAM.
inline uint16_t host_word(const std::vector<uint8_t>& ram, uint32_t a) {
  return uint16_t(ram[a ^ 1] << 8 | ram[(a + 1) ^ 1]);
}
inline uint32_t host_long(const std::vector<uint8_t>& ram, uint32_t a) {
  return uint32_t(host_word(ram, a)) << 16 | host_word(ram, a + 2);
}

// Points Machine at a test's machine, and at a game record of its own for
// it (source file and name as given), while it lives. On leaving it clears
// the regions set through region() and puts the machine, the game and the
// sample rate back (tests may change Machine->sample_rate meanwhile).
class MachineInPlace {
 public:
  MachineInPlace(const MachineDefinition* machine, const char* source_file, const char* name);
  ~MachineInPlace();
  MachineInPlace(const MachineInPlace&) = delete;
  MachineInPlace& operator=(const MachineInPlace&) = delete;

  void region(int n, const MemoryRegion& r);

 private:
  GameDefinition game_{};
  const MachineDefinition* saved_machine_;
  const GameDefinition* saved_game_;
  int saved_sample_rate_;
  std::vector<int> regions_;
};

// The CPUs of the machine in place and the memory system, started the way
// the scheduler starts them: the state entries cleared, each CPU's state
// registered under its own tag (CPU n under n + 1), then the memory system.
// False when a step fails.
bool start_cpus_and_memory();

// Points cpuexec_calls at calls that do nothing but count frames in
// frames_seen (from 0): the frame update asks the main loop to end at frame
// quit_after. cpuexec_restore_calls() puts the real ones back.
extern int frames_seen;
void use_frame_counting_calls(int quit_after);

}  // namespace zolt_test
