/*
 * Counts sound frames without a device: start and update each return the next frame's size, and
 * the following update logs that many samples, up to the mixer's limit.
 */
#include "msdos/audio_standin.h"

#include <algorithm>

#include "audio/mixer.h"
#include "driver.h"
#include "osdepend.h"

AudioStandinLog audio_standin;

namespace {
double samples_per_frame = 0.0;
double fraction = 0.0;
int next_samples = 0;
bool forced = false;
int forced_samples = 0;

// Replaces only the reported count; the real one keeps advancing underneath.
int reported(int samples) { return forced ? forced_samples : samples; }
}  // namespace

void audio_standin_reset() {
  audio_standin = AudioStandinLog{};
  forced = false;
}

void audio_standin_force_frame_samples(int samples) {
  forced = true;
  forced_samples = samples;
}

int osd_audio_stream_start(int stereo) {
  audio_standin.starts++;
  audio_standin.running = 1;
  audio_standin.stereo = stereo;
  // With no machine or no positive rate, 60 keeps the division below defined.
  const double fps = Machine->machine && Machine->machine->fps > 0 ? Machine->machine->fps : 60.0;
  samples_per_frame = Machine->sample_rate / fps;
  next_samples = static_cast<int>(samples_per_frame);
  fraction = samples_per_frame - next_samples;
  return reported(next_samples);
}

int osd_audio_stream_update(int16_t* buffer) {
  audio_standin.updates++;
  // The mixer never fills more than its longest frame.
  const int frame = std::clamp(reported(next_samples), 0, static_cast<int>(MIXER_MAX_FRAME));
  audio_standin.frame_samples = frame;
  const int values = frame * (audio_standin.stereo ? 2 : 1);
  audio_standin.last_frame.assign(buffer, buffer + std::max(values, 0));
  // At 22050 Hz and 60 fps (367.5 a frame) the start returns 367, then updates return 368, 367,
  // 368, so the halves add up.
  const double t = fraction + samples_per_frame;
  next_samples = static_cast<int>(t);
  fraction = t - next_samples;
  return reported(next_samples);
}

void osd_audio_stream_stop() {
  audio_standin.stops++;
  audio_standin.running = 0;
}
