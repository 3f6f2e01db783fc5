// The mixer: 16 channels, each fed by a stream or playing a recorded sample,
// resampled to the output rate, levelled, panned, summed and clipped into one
// frame of 16-bit samples that goes to the platform's audio stream.
#pragma once

#include <cstdint>

struct FakeFileHandle;

enum : int { MIXER_MAX_CHANNELS = 16, MIXER_LEVEL_NOT_SET = 0xff };

// The mixing-level word of a chip's channel: bits 0-7 the level (0-100; a
// value above 100 is taken as level x 25 / 255), bits 8-9 the pan, bits 10-11
// a gain (a left shift of the volume).
enum : int {
  MIXER_PAN_CENTER = 0,
  MIXER_PAN_LEFT = 1,
  MIXER_PAN_RIGHT = 2,
  MIXER_GAIN_1x = 0 << 10,
  MIXER_GAIN_2x = 1 << 10,
  MIXER_GAIN_4x = 2 << 10,
  MIXER_GAIN_8x = 3 << 10,
};
constexpr int MIXER(int level, int pan) { return (level & 0xff) | ((pan & 0x03) << 8); }

// The most samples a frame can have: the accumulators are rings of 8192
// samples, and a channel may run a little ahead into the next frame.
enum : int { MIXER_ACCUMULATOR_SIZE = 8192, MIXER_MAX_FRAME = MIXER_ACCUMULATOR_SIZE / 2 };

// Lifecycle (the sound start and stop call these).
int mixer_start();
void mixer_stop();
void mixer_end_frame();

// Channels. Reserving more than 16 in all ends the program (exit code 1).
int mixer_reserve_channels(int count, const int* levels);
int mixer_reserve_channel(int level);
void mixer_set_channel_name(int channel, const char* name);
const char* mixer_get_channel_name(int channel);  // null when it has none

// Mixes one frame's block of 16-bit stream samples into the channel.
void mixer_add_stream_block(int channel, const int16_t* data, int bytes, int rate);
// How many samples at `rate` the channel needs to reach the frame's end.
int mixer_channel_samples_due(int channel, int rate);
int mixer_frame_length();

void mixer_set_channel_volume(int channel, int volume);
void mixer_set_channel_volumes(int channel, int left, int right);
void mixer_set_level(int channel, int level);
int mixer_get_level(int channel);
int mixer_get_default_level(int channel);
void mixer_set_channel_lowpass(int channel, int frequency);
void mixer_enable_all(int enable);

// Recorded samples: 8-bit or 16-bit signed data (the length in bytes), one
// shot or looping. The data stays the caller's.
void mixer_start_sample(int channel, const int8_t* data, int length, int frequency, int loop);
void mixer_start_sample_16(int channel, const int16_t* data, int length, int frequency, int loop);
void mixer_sample_stop(int channel);
int mixer_sample_playing(int channel);
void mixer_set_sample_rate(int channel, int frequency);
// Plays the channel's sample up to that position of the frame.
void mixer_flush_channel(int channel, int position);

// The mixer block of the game's input configuration file: 16 default levels,
// then 16 levels. The load keeps what it read (bytes the file does not hold
// stay 0xff) for the channels to come; the save writes the channels' levels
// (0xff for a channel not reserved).
void mixer_load_levels(FakeFileHandle* file);
void mixer_save_levels(FakeFileHandle* file);
// What the last load read: 0-15 the default levels, 16-31 the levels.
uint8_t mixer_loaded_level(int index);
// Forgets what was loaded (every byte 0xff), as before any load.
void mixer_clear_loaded_levels();
