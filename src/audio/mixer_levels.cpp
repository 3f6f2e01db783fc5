// The mixer's level block of the game's input configuration file. Until
// the mixer's channels exist, the levels are only kept here: 16 default
// and 16 current levels, 0xff where a level is not set.
#include "audio/mixer_levels.h"

#include <cstring>

#include "fileio.h"

namespace {
uint8_t levels[2 * MIXER_MAX_CHANNELS] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};
}  // namespace

void mixer_load_levels(FakeFileHandle* file) {
  memset(levels, MIXER_LEVEL_NOT_SET, sizeof levels);
  osd_fread(file, levels, sizeof levels);
}

void mixer_save_levels(FakeFileHandle* file) { osd_fwrite(file, levels, sizeof levels); }

uint8_t mixer_stored_level(int index) {
  return index >= 0 && index < 2 * MIXER_MAX_CHANNELS ? levels[index] : static_cast<uint8_t>(MIXER_LEVEL_NOT_SET);
}

void mixer_set_stored_level(int index, uint8_t level) {
  if (index >= 0 && index < 2 * MIXER_MAX_CHANNELS) levels[index] = level;
}
