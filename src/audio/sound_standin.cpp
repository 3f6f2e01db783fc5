/*
 * Counts the calls of the sound lifecycle in one global log, without making sound; while
 * fail_start is set, a start returns 1 and leaves the log untouched.
 */
#include "audio/sound_standin.h"

SoundStandinLog sound_standin;

namespace {
bool fail_start = false;
}

void sound_standin_reset() {
  sound_standin = SoundStandinLog{};
  fail_start = false;
}

void sound_standin_fail_start(bool fail) { fail_start = fail; }

int sound_system_start() {
  if (fail_start) return 1;
  sound_standin.starts++;
  sound_standin.running = 1;
  return 0;
}

void sound_system_stop() {
  sound_standin.stops++;
  sound_standin.running = 0;
}

void sound_system_reset() { sound_standin.resets++; }

void sound_frame_update() { sound_standin.frames++; }
