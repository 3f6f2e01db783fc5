// Sound output through the audio library (platform/seal.h): the device
// choice, the opening and rate measurement at platform start, the game's
// sound stream as looping voices fed one frame at a time from a ring, the
// pacing of the emulation on the play position, and the master volume.
#pragma once

#include <cstdint>

#include "platform/seal.h"

struct AudioStream {
  int started;
  int16_t* frame_buffer;  // the mixer's samples of this frame
  int frame_samples;      // samples (pairs in stereo) of this frame
  int stereo;
  int write_pos;          // sample index in the ring
  int ring_samples;
  double samples_per_frame;
  double fraction;
  int next_samples;
  seal::AudioVoice voices[2];
  seal::AudioWave* waves[2];
  int voice_rate;  // the rate the voices play at
  int clock_paced;  // the device's position paces nothing: the clock does
};

extern AudioStream audio_stream;

// The frame update's throttle flag (1 at start): with it on, the ring
// write waits for the play position.
extern int throttle;

// Once per frame, from the display update: pumps the library and writes
// the frame into the ring. 1 while sound runs and paces the run, 0 with
// sound off, before the first frame, or when the device's play position
// turned out to be no measure of time (a rate far from the nominal one, a
// position that stops, runs ahead of real time or lags behind it): the
// clock paces then.
int audio_frame_update();
// The ring write of the current frame (nothing before the stream started).
void audio_stream_write_ring();
