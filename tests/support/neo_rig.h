// A Neo-Geo board for the driver's tests: the real 68000 and Z80 cores on
// the driver's own machine definitions and maps, regions built from
// assembled fixtures, eight one-byte input ports whose values the test
// sets, a fixed host time for the calendar, and the real scheduler with a
// frame update that calls the test back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "inptport.h"
#include "support/audio_scene.h"

namespace zolt_test {

// The eight ports: one DIP byte each (port n's default is 0xff except the
// territory port 5, which starts at 0).
extern const InputPortTiny neo_rig_ports[];

class NeoRig {
 public:
  struct Options {
    const MachineDefinition* machine = nullptr;  // the vblank definition when none
    std::vector<uint8_t> program;      // 68000 image, big-endian bytes from address 0
    uint32_t program_size = 0x100000;  // region 0x81
    std::vector<uint8_t> audio;        // Z80 image from address 0
    uint32_t audio_size = 0x40000;     // region 0x82
    std::vector<uint8_t> bios;         // big-endian bytes; 128 KB of zeros when empty
    int sample_rate = 44100;
    const char* name = "neotest";
    // Starts the sound system (the YM2610 with it) after the video, resets
    // it with the machine and ends every frame with its frame update.
    bool sound = false;
    // Called after the regions are filled and before the driver init: the
    // test may change their bytes (host order: 68000 regions are swapped).
    std::function<void()> before_init;
    // Called after the driver init and before the video start (where a
    // program decodes the graphics and opens its display).
    std::function<void()> before_video;
  };

  explicit NeoRig(const Options& options);
  ~NeoRig();
  NeoRig(const NeoRig&) = delete;
  NeoRig& operator=(const NeoRig&) = delete;

  // Everything started: CPUs, memory, the driver init and the video start.
  bool ok() const { return ok_; }

  // Sets the value of a port (its one entry's default) for the next update.
  void set_port(int port, uint8_t value);

  // Runs the scheduler (starting with a machine reset) until `frames` frame
  // updates; the hook gets each frame's number from 1 before it is counted.
  void run(int frames, const std::function<void(int frame)>& hook = {});

  // The 68000's view of work RAM and the backup SRAM, big-endian words.
  uint16_t ram_word(uint32_t address) const;  // 0x100000-0x10ffff
  uint16_t sram_word(uint32_t address) const; // 0xd00000-0xd0ffff
  uint8_t z80_byte(uint16_t address) const;   // the Z80 region
  // An assembled fixture's bytes (the test fails when it is missing).
  static std::vector<uint8_t> fixture(const std::string& name);

 private:
  void add_region(int slot, int number, uint32_t size, uint32_t flags, const std::vector<uint8_t>& image,
                  bool swap);

  MachineState saved_{};
  GameDefinition game_{};
  bool ok_ = false;
  bool cpus_ = false, memory_ = false, video_ = false, sound_ = false;
  std::unique_ptr<TimedAudioOpen> audio_;  // the platform's sound for the sound system
  std::vector<int> slots_;
};

}  // namespace zolt_test
