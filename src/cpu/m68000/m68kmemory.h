// The record through which a 68000-family core reaches memory, shared by
// the 68000 core and the 68020-class core.
#pragma once

#include <cstdint>

struct M68kMemoryInterface {
  uint32_t opcode_xor;  // XORed into an address before op-code memory is read as host words
  uint8_t (*read8)(uint32_t address);
  uint16_t (*read16)(uint32_t address);
  uint32_t (*read32)(uint32_t address);
  void (*write8)(uint32_t address, uint8_t data);
  void (*write16)(uint32_t address, uint16_t data);
  void (*write32)(uint32_t address, uint32_t data);
  void (*change_pc)(uint32_t pc);
  // Used by the 68000 core only.
  uint8_t (*read8_pcrel)(uint32_t address);
  uint16_t (*read16_pcrel)(uint32_t address);
  uint32_t (*read32_pcrel)(uint32_t address);
  uint16_t (*read16_spare)(uint32_t address);
  uint32_t (*read32_spare)(uint32_t address);
};
