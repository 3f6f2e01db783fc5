// Streams: a sound chip's render callback fills a buffer of 16-bit samples
// up to each moment its registers change; at the end of the frame the rest
// is rendered and the frame goes to the mixer.
#pragma once

#include <cstdint>

enum : int { STREAM_BUFFER_SAMPLES = 16384 };

using StreamCallback = void (*)(int param, int16_t* buffer, int length);
using StreamMultiCallback = void (*)(int param, int16_t** buffers, int length);

int streams_start();  // 0
void streams_stop();
void streams_end_frame();

// Both give the (first) mixer channel of the stream, or -1 when a buffer
// could not be had.
int stream_open(const char* name, int level, int sample_rate, int param, StreamCallback callback);
int stream_open_multi(int channels, const char** names, const int* levels, int sample_rate, int param,
                      StreamMultiCallback callback);

// Renders the stream of that first channel up to now, unless fewer samples
// are pending than min_interval microseconds hold.
void stream_render_to_now(int channel, int min_interval);
void stream_set_rc_lowpass(int channel, int r1, int r2, int r3, int capacitance);
