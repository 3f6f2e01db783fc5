// The mixer's stored channel levels, kept in the game's input
// configuration file as one 32-byte block.
#pragma once

#include <cstdint>

struct FakeFileHandle;

enum : int { MIXER_MAX_CHANNELS = 16, MIXER_LEVEL_NOT_SET = 0xff };

// Reads the block at the handle's position: 16 default levels, then 16
// current levels; bytes the file does not hold stay 0xff (not set).
void mixer_load_levels(FakeFileHandle* file);
// Writes the same block at the handle's position.
void mixer_save_levels(FakeFileHandle* file);

// The stored levels (0-15 default, 16-31 current), and setting one of them.
uint8_t mixer_stored_level(int index);
void mixer_set_stored_level(int index, uint8_t level);
