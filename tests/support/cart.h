// The test cartridge (tests/fixtures/cart): where the build leaves its ROM
// sets, and what its system ROM keeps in the 68000's work RAM.
#pragma once

#include <cstdint>
#include <string>

namespace zolt_test {

// The directory holding "neogeo.zip" and "nam1975.zip".
inline std::string cart_zip_dir() { return std::string(ZOLT_CART_DIR) + "/zip"; }
// The directory holding the sets as directories, "neogeo/" and "nam1975/".
inline std::string cart_set_dir() { return std::string(ZOLT_CART_DIR) + "/dir"; }

// The system ROM's work RAM (68000 addresses; fixtures/cart/cart.inc).
enum : uint32_t {
  CART_RAM_MAGIC = 0x100000,        // .l "ZOLT" once started, "TRAP" after an exception
  CART_RAM_FRAMES = 0x100004,       // .w vblank interrupts taken
  CART_RAM_RASTERS = 0x100006,      // .w raster interrupts taken
  CART_RAM_TERRITORY = 0x100008,    // .w system ROM word 0x400 as the board set it
  CART_RAM_P1 = 0x10000a,           // .w 0x300000: player 1 and the DIP switches
  CART_RAM_P2 = 0x10000c,           // .w 0x340000
  CART_RAM_START = 0x10000e,        // .w 0x380000
  CART_RAM_COINS = 0x100010,        // .w 0x320000's low byte without the calendar bits
  CART_RAM_TEST = 0x100012,         // .w 0x300080
  CART_RAM_COMMAND = 0x100014,      // .w last sound command sent (1, 2, 3 in turn, every 8 frames)
  CART_RAM_REPLY = 0x100016,        // .w last reply of the sound CPU read
  CART_RAM_ANSWERS = 0x100018,      // .w replies that answered their command (command | 0x80)
  CART_RAM_COMMANDS = 0x10001a,     // .w commands sent
  CART_RAM_VRAM_WRITES = 0x10001c,  // .l video RAM data words written
  CART_RAM_GAME_CALLS = 0x100020,   // .w calls of the cartridge's frame routine
  CART_RAM_CART_OK = 0x100022,      // .w 1 when the cartridge header was found
  CART_WORK_RAM = 0x100000,
  CART_WORK_RAM_SIZE = 0x10000,
  CART_MAGIC = 0x5a4f4c54,          // "ZOLT"
};

}  // namespace zolt_test
