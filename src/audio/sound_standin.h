// Stand-in for the sound system until it exists: no chips, no streams; it
// starts, stops and counts its frame updates.
#pragma once

int sound_system_start();  // 0 on success
void sound_system_stop();
void sound_system_reset();
void sound_frame_update();

struct SoundStandinLog {
  int starts;
  int stops;
  int resets;
  int frames;
  int running;  // 1 between a successful start and the stop
};
extern SoundStandinLog sound_standin;

// Clears the log; fail makes the next starts fail.
void sound_standin_reset();
void sound_standin_fail_start(bool fail);
