// Stream buffers, the render up to now and the end-of-frame hand-off.
#include "audio/streams.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "audio/mixer.h"
#include "audio/sndintrf.h"
#include "driver.h"

namespace {

// Keeps one entry per mixer channel in a shared table; a stream of several channels holds
// consecutive entries, and its callback, parameter and channel count are read from the first.
// Opening a stream reserves the channels and allocates a buffer for each. During a frame
// stream_render_to_now appends samples at position, so a caller that renders before changing a
// register keeps the earlier samples on the old value. streams_end_frame renders the remainder,
// rewinds the positions, filters where asked and passes the blocks to the mixer.
struct StreamEntry {
  int joined;  // channels of the stream, in its first channel's entry
  std::unique_ptr<int16_t[]> buffer;
  int sample_rate;
  int position;  // samples rendered in this frame
  int us_per_sample;
  int param;
  StreamCallback callback;
  StreamMultiCallback multi_callback;
  int r1, r2, r3, capacitance;
  int16_t last_filtered;
};

StreamEntry entries[MIXER_MAX_CHANNELS];

bool alloc_buffer(StreamEntry& e) {
  // The trailing () zeroes the samples; nothrow turns a failed allocation into null, which the
  // open functions report as -1.
  e.buffer.reset(new (std::nothrow) int16_t[STREAM_BUFFER_SAMPLES]());
  return e.buffer != nullptr;
}

void set_rate(StreamEntry& e, int sample_rate) {
  e.sample_rate = sample_rate;
  e.position = 0;
  // The quotient is cut to whole microseconds: 44100 Hz gives 22. A rate of 0 gives 0 instead of
  // dividing by zero.
  e.us_per_sample = sample_rate != 0 ? 1000000 / sample_rate : 0;
}

// Samples the channel must hold at the end of the frame, never more than
// its buffer.
int samples_due(int channel) {
  const int due = mixer_channel_samples_due(channel, entries[channel].sample_rate);
  return due < STREAM_BUFFER_SAMPLES ? due : STREAM_BUFFER_SAMPLES;
}

// Calls the stream's callback for n samples from the current positions.
void render(int channel, int n) {
  StreamEntry& first = entries[channel];
  if (first.joined <= 1 && first.callback) {
    first.callback(first.param, first.buffer.get() + first.position, n);
    first.position += n;
    return;
  }
  int16_t* buffers[MIXER_MAX_CHANNELS];
  // Each joined channel has its own buffer and position; the callback fills n samples in all of
  // them, so the positions advance together.
  for (int i = 0; i < first.joined; i++) buffers[i] = entries[channel + i].buffer.get() + entries[channel + i].position;
  if (first.multi_callback) first.multi_callback(first.param, buffers, n);
  for (int i = 0; i < first.joined; i++) entries[channel + i].position += n;
}

void apply_rc_lowpass(StreamEntry& e, int16_t* samples, int count) {
  // r1 in parallel with r2 + r3; the capacitance is taken in picofarads.
  const double r = static_cast<double>(e.r1) * (e.r2 + e.r3) / (e.r1 + e.r2 + e.r3);
  const float farads = static_cast<float>(e.capacitance * 1e-12);
  const int c = static_cast<int>(std::exp(-1 / (r * farads) / e.sample_rate) * 65536);
  int prev = e.last_filtered;
  for (int i = 0; i < count; i++) {
    const int s = samples[i];
    // c is the share of the previous output that is kept, in 65536ths: with c 32768 and prev 0,
    // inputs 1000 and 1000 give 500 and 750. The product needs 64 bits, as a difference near 65535
    // times c passes 32.
    samples[i] = static_cast<int16_t>(s + static_cast<int64_t>(prev - s) * c / 65536);
    prev = samples[i];
  }
  // Carried into the next frame, so the filter runs on without a step at the block boundary.
  e.last_filtered = static_cast<int16_t>(prev);
}

}  // namespace

int streams_start() {
  for (StreamEntry& e : entries) {
    e.joined = 1;
    e.buffer.reset();
  }
  return 0;
}

void streams_stop() {
  for (StreamEntry& e : entries) e.buffer.reset();
}

int stream_open(const char* name, int level, int sample_rate, int param, StreamCallback callback) {
  const int channel = mixer_reserve_channel(level);
  StreamEntry& e = entries[channel];
  e.joined = 1;
  mixer_set_channel_name(channel, name);
  if (!alloc_buffer(e)) return -1;
  set_rate(e, sample_rate);
  e.param = param;
  e.callback = callback;
  e.multi_callback = nullptr;
  e.r1 = e.r2 = e.r3 = e.capacitance = 0;
  e.last_filtered = 0;
  return channel;
}

int stream_open_multi(int channels, const char** names, const int* levels, int sample_rate, int param,
                      StreamMultiCallback callback) {
  const int channel = mixer_reserve_channels(channels, levels);
  entries[channel].joined = channels;
  for (int i = 0; i < channels; i++) {
    StreamEntry& e = entries[channel + i];
    mixer_set_channel_name(channel + i, names[i]);
    if (!alloc_buffer(e)) return -1;
    set_rate(e, sample_rate);
    e.r1 = e.r2 = e.r3 = e.capacitance = 0;
    e.last_filtered = 0;
  }
  StreamEntry& first = entries[channel];
  first.param = param;
  first.callback = nullptr;
  first.multi_callback = callback;
  return channel;
}

void stream_render_to_now(int channel, int min_interval) {
  if (Machine->sample_rate == 0) return;
  StreamEntry& e = entries[channel];
  if (!e.buffer) return;
  const int n = sound_frame_position(samples_due(channel)) - e.position;
  // With a min_interval of 0 this also stops an n of zero or below, so render never gets a
  // negative length from here.
  if (min_interval >= n * e.us_per_sample) return;
  render(channel, n);
}

void stream_set_rc_lowpass(int channel, int r1, int r2, int r3, int capacitance) {
  StreamEntry& e = entries[channel];
  e.r1 = r1;
  e.r2 = r2;
  e.r3 = r3;
  e.capacitance = capacitance;
}

void streams_end_frame() {
  if (Machine->sample_rate == 0) return;
  // Steps by joined to visit only first channels; an entry never opened holds 0 there and counts
  // as 1, or the loop would not advance.
  for (int channel = 0; channel < MIXER_MAX_CHANNELS; channel += entries[channel].joined > 0 ? entries[channel].joined : 1) {
    StreamEntry& first = entries[channel];
    if (!first.buffer) continue;
    const int due = samples_due(channel);
    const int n = due - first.position;
    if (n > 0) render(channel, n);
    for (int i = 0; i < first.joined; i++) {
      StreamEntry& e = entries[channel + i];
      e.position = 0;
      if (e.capacitance != 0) apply_rc_lowpass(e, e.buffer.get(), due);
    }
  }
  for (int channel = 0; channel < MIXER_MAX_CHANNELS; channel += entries[channel].joined > 0 ? entries[channel].joined : 1) {
    StreamEntry& first = entries[channel];
    if (!first.buffer) continue;
    for (int i = 0; i < first.joined; i++) {
      StreamEntry& e = entries[channel + i];
      // Twice the sample count is the block's size in bytes.
      mixer_add_stream_block(channel + i, e.buffer.get(), 2 * samples_due(channel + i), e.sample_rate);
    }
  }
}
