// Headless stand-in for the platform's sound stream until the sound output
// exists: frames are counted as the output would count them (the sample
// rate over the frame rate, the fraction carried on) and the last one is
// kept so that tests can see what the mixer handed over.
#pragma once

#include <cstdint>
#include <vector>

struct AudioStandinLog {
  int starts;          // osd_audio_stream_start calls
  int updates;         // osd_audio_stream_update calls
  int stops;           // osd_audio_stream_stop calls
  int running;         // 1 between a start and the stop
  int stereo;          // as the last start asked
  int frame_samples;   // samples per side in the last frame
  std::vector<int16_t> last_frame;  // its samples (pairs in stereo)
};

extern AudioStandinLog audio_standin;

// Clears the log and the hook below.
void audio_standin_reset();
// Makes the start and every update report this many samples for the next
// frame, whatever the count (until the reset).
void audio_standin_force_frame_samples(int samples);
