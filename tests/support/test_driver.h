// A small game of our own for whole runs: one scripted CPU on a 64 KB bus
// (program ROM from the set, RAM above 0x8000), a gfx set decoded from the
// set, a video update that draws it, an NVRAM handler, and a ROM set written
// as a zip by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"
#include "support/zipbuilder.h"

namespace zolt_test {

// Indices into testdrv_list.
enum : int {
  TD_GAME = 0,  // "testdrv"
  TD_WARN,      // "testdrvw": a clone flagged with imperfect sound (warnings)
  TD_BADGFX,    // "testdrvg": a clone whose gfx layout cannot be decoded
  TD_SPRITES,   // "testdrvs": video buffers the 256 bytes of sprite RAM at 0x9000
  TD_NOSPRITES, // "testdrvn": video buffers sprite RAM, but the map names none
  TD_COUNT
};
extern const GameDefinition* const testdrv_list[];

// The CPU's address space (region CPU1, 64 KB).
constexpr uint32_t TD_PROG_SIZE = 0x4000;   // "td_prog.bin" at 0
constexpr uint32_t TD_NVRAM = 0xc000;       // battery-backed block
constexpr uint32_t TD_NVRAM_SIZE = 0x100;
constexpr uint32_t TD_HISCORE = 0xd000;     // where the game builds its table
constexpr uint32_t TD_GFX_SIZE = 0x200;     // "td_gfx.bin": 64 elements of 8x8, 1 plane
constexpr uint32_t TD_USER_SIZE = 0x100;    // "td_user.bin": a region disposed after start

// NVRAM byte 0 counts the runs that reached the CPU; byte 1 holds the
// last frame number the CPU saw (low byte).
struct TestDriverScript {
  uint32_t context_size = 16;          // the context's size; 0 makes the CPU's set-up fail
  int video_start_result = 0;          // non-zero: the driver's video fails
  void (*on_slice)(int frame) = nullptr;  // every CPU slice, with the frame number
};

struct TestDriverLog {
  int game_inits, machine_inits, cpu_resets, slices;
  int video_starts, video_stops, video_updates, eofs;
  int nvram_loads, nvram_loads_from_file, nvram_saves;
  int user_region_at_init;  // the disposable region had memory at game init
};

extern TestDriverScript testdrv_script;
extern TestDriverLog testdrv_log;

// Puts the driver's CPU type into slot 1 of the type table and clears the
// script and the log; testdrv_restore puts the built-in type back.
void testdrv_install();
void testdrv_restore();

// The CPU's memory (the CPU1 region), or none outside a run.
uint8_t* testdrv_ram();

// The contents of a ROM file of the set.
std::vector<uint8_t> testdrv_rom(const std::string& name);
// Writes ROMS/testdrv.zip (the program stored, the rest deflated), leaving
// out the file named by `missing`.
void testdrv_write_roms(const TempDir& dir, const std::string& missing = "");

// The console text of a run whose set lacks that one required file: the
// ROM report and its error line.
std::string testdrv_missing_report(const std::string& file);

}  // namespace zolt_test
