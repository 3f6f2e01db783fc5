#include "msdos/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/mixer.h"
#include "driver.h"
#include "log.h"
#include "msdos/config.h"
#include "msdos/ticker.h"
#include "osdepend.h"
#include "platform/console.h"
#include "zolt.h"

using namespace seal;

AudioStream audio_stream;
int throttle = 1;

namespace {

int master_volume_db = 0;
int master_value = 256;
bool audio_opened = false;  // a device other than 0 is open

// Frames written with the wait in force, and the time base when the first
// of them was: a position that lets a second of frames through in less
// than AHEAD_SHARE of a second runs ahead of real time; one that, with
// most frames (WAITED_SHARE) waiting for it, takes more than BEHIND_SHARE
// of a second for them, BEHIND_WINDOWS times in a row, lags behind it (the
// emulation was not what held the frames back).
constexpr double AHEAD_SHARE = 0.9;
constexpr double BEHIND_SHARE = 1.02;
constexpr double WAITED_SHARE = 0.75;
constexpr int BEHIND_WINDOWS = 2;
int paced_frames = 0;
uint64_t paced_from = 0;
int waited_frames = 0;
int behind_windows = 0;

// From here on the throttle paces the run by the clock: the play position
// is no measure of time. Said once in the log.
void pace_by_clock(const char* why) {
  if (audio_stream.clock_paced) return;
  audio_stream.clock_paced = 1;
  log_printf("sound output %s: the run is paced by the clock\n", why);
}

double frame_rate() {
  return Machine->machine && Machine->machine->fps > 0 ? static_cast<double>(Machine->machine->fps) : 60.0;
}

// The samples one pump of the library stands for: a frame's worth.
int pump_samples() { return static_cast<int>(Machine->sample_rate / frame_rate()); }

// Waits `ticks` of the time base, pumping the library about once a frame
// and sleeping in between.
void wait_ticks(uint64_t ticks, uint64_t from = ticker_read()) {
  const uint64_t frame = static_cast<uint64_t>(static_cast<double>(ticker.ticks_per_second) / frame_rate());
  for (;;) {
    const uint64_t gone = ticker_read() - from;
    if (gone >= ticks) break;
    AUpdateAudioEx(pump_samples());
    ticker_sleep_short_of(std::min(ticks - gone, frame), pcmodel::MEASURE_MARGIN_NS);
  }
}

// The voice's position as it moves on from `first` (a library that mixes a
// fragment at a time moves it in steps), and the time base then; a
// position that stays a tenth of a second is taken as it is.
long next_step(AudioVoice voice, long first, uint64_t& at) {
  const uint64_t from = ticker_read();
  for (;;) {
    long pos = -1;
    at = ticker_read();
    AGetVoicePosition(voice, &pos);
    if (pos != first || at - from >= ticker.ticks_per_second / 10) return pos;
    AUpdateAudioEx(pump_samples());
  }
}

// Interleaved stereo samples in[2i], in[2i + 1] to the two voices' bytes
// at left and right (16-bit samples, the host's order): eight pairs at a
// time where the processor has SSE2.
void split_pairs(const int16_t* in, uint8_t* left, uint8_t* right, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 8));
    // Each 32-bit lane holds a pair: the low half is the left sample.
    const __m128i l =
        _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    const __m128i r = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 2 * i), l);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 2 * i), r);
  }
#endif
  for (; i < n; i++) {
    std::memcpy(left + 2 * i, in + 2 * i, 2);
    std::memcpy(right + 2 * i, in + 2 * i + 1, 2);
  }
}

// What choose_device answers when the question was broken off by a request
// to exit (the entry then says so).
constexpr int NO_DEVICE = -1;

// Whether the device choice lists a device: the library describes it, and
// it is not the one card the library cannot drive.
bool device_listed(int device, AudioCaps& caps) {
  if (device < 0 || device >= AGetAudioNumDevs() || AGetAudioDevCaps(device, &caps) != AUDIO_OK) return false;
  return std::strncmp(caps.product_name, "Sound Blaster AWE32", 20) != 0;
}

bool device_listed(int device) {
  AudioCaps caps;
  return device_listed(device, caps);
}

// One answer from the terminal: a device number, the silent device for
// Escape, -1 for anything else (asked again), -2 when the wait was broken
// off (a signal, or the terminal went away).
int read_device_answer(int count) {
  if (count > 9) {
    char line[32];
    if (!std::fgets(line, sizeof line, stdin)) {
      std::clearerr(stdin);
      return -2;
    }
    if (line[0] == 27) return 0;
    char* end = nullptr;
    const long n = std::strtol(line, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) end++;
    return end != line && end && *end == 0 && n >= 0 && n < count ? static_cast<int>(n) : -1;
  }
  const int key = console_read_key([] { return osd_exit_requested() != 0; });
  if (key < 0) return -2;
  if (key == 27) return 0;
  return key >= '0' && key <= '9' ? key - '0' : -1;
}

int choose_device() {
  int device = dos_settings.soundcard;
  if (device != -1) return device;
  if (!osd_console_has_terminal()) {
    // No key can come (a pipe, a closed input, a desktop launcher).
    log_printf("no terminal to ask for the audio device: device 1 taken\n");
    return 1;
  }
  std::printf("\nSelect the audio device:\n");
  const int count = AGetAudioNumDevs();
  for (int i = 0; i < count; i++) {
    AudioCaps caps;
    if (!device_listed(i, caps)) continue;
    std::printf("  %2d. %s\n", i, caps.product_name);
  }
  std::printf("\n");
  std::fflush(stdout);
  for (;;) {
    device = read_device_answer(count);
    if (osd_exit_requested()) return NO_DEVICE;
    if (device == -2) {
      // The terminal went away: as without one.
      log_printf("the terminal went away at the audio device question: device 1 taken\n");
      return 1;
    }
    if (device >= 0 && device_listed(device)) return device;
    std::printf("Type the number of a device listed above (Escape for no sound)\n");
    std::fflush(stdout);
  }
}

// Plays a silent voice for a second and counts how far its position moved:
// the rate the card really plays at.
void detect_sample_rate() {
  const int rate = Machine->sample_rate;
  AudioVoice voice = nullptr;
  AudioWave* wave = new AudioWave{};
  wave->format = AUDIO_FORMAT_8BITS;
  wave->sample_rate = static_cast<uint16_t>(rate);
  wave->length = wave->loop_end = static_cast<uint32_t>(3 * rate);
  wave->loop_start = 0;
  bool ok = ACreateAudioVoice(&voice) == AUDIO_OK;
  bool have_data = ok && ACreateAudioData(wave) == AUDIO_OK;
  ok = have_data;
  if (ok) {
    std::memset(wave->data, 0, wave->length);
    ok = AWriteAudioData(wave, 0, wave->length) == AUDIO_OK && APrimeVoice(voice, wave) == AUDIO_OK &&
         ASetVoiceFrequency(voice, rate) == AUDIO_OK && ASetVoiceVolume(voice, 0) == AUDIO_OK &&
         AStartVoice(voice) == AUDIO_OK;
  }
  audio_stream.voice_rate = rate;
  if (ok) {
    // A position that moves in steps (it read the same twice) is counted
    // from one step to another, over the time that took: read at any
    // moment it would be off by up to a step (a hundredth of a second for
    // a library that mixes a fragment at a time).
    long before = -1, start = -1, end = -1;
    wait_ticks(ticker.ticks_per_second / 10);
    AGetVoicePosition(voice, &before);
    AGetVoicePosition(voice, &start);
    uint64_t t_start = ticker_read(), t_end = 0;
    const bool steps = start == before;
    if (steps) start = next_step(voice, start, t_start);
    wait_ticks(ticker.ticks_per_second, t_start);
    AGetVoicePosition(voice, &end);
    if (steps) end = next_step(voice, end, t_end);
    const double seconds = static_cast<double>(t_end - t_start) / static_cast<double>(ticker.ticks_per_second);
    const long measured =
        !steps ? end - start : seconds > 0 ? std::lround(static_cast<double>(end - start) / seconds) : 0;
    // A position that did not move (or reads -1) is no measurement.
    if (measured >= rate / 2 && measured <= rate + rate / 2) {
      Machine->sample_rate = static_cast<int>(measured);
      log_printf("actual sample rate: %d\n", Machine->sample_rate);
    } else {
      log_printf("sample rate detection measured %ld: keeping %d\n", measured, rate);
      pace_by_clock("plays at no plausible rate");
    }
  } else {
    log_printf("sample rate detection could not play its voice: keeping %d\n", rate);
  }
  if (voice) AStopVoice(voice);
  if (have_data) ADestroyAudioData(wave);
  delete wave;
  if (voice) ADestroyAudioVoice(voice);
}

}  // namespace

int osd_audio_library_init() { return AInitialize() == AUDIO_OK ? 0 : 1; }

int osd_audio_open() {
  audio_opened = false;
  audio_stream.clock_paced = 0;
  const int device = choose_device();
  if (device == NO_DEVICE) return 1;  // the entry says it was interrupted
  if (device == 0) {
    Machine->sample_rate = 0;
    return 0;
  }

  const bool stereo =
      dos_settings.stereo && Machine->machine && (Machine->machine->sound_attributes & SOUND_SUPPORTS_STEREO);
  AudioInfo info{device, static_cast<uint16_t>(stereo ? 0x4101 : 0x4001), static_cast<uint16_t>(Machine->sample_rate)};
  if (AOpenAudio(&info) != AUDIO_OK) {
    if (device_listed(device)) {
      std::printf("audio initialization failed\n");
    } else {
      std::fprintf(stderr, "-soundcard %d: no audio device %d\n", device, device);
      run_failure_flag = 1;  // said in full
    }
    return 1;
  }
  AudioCaps caps{};
  AGetAudioDevCaps(info.device, &caps);
  log_printf("Using %s at %d-bit %s %u Hz\n", caps.product_name, (info.format & AUDIO_FORMAT_16BITS) ? 16 : 8,
             (info.format & AUDIO_FORMAT_STEREO) ? "stereo" : "mono", static_cast<unsigned>(info.sample_rate));
  if (AOpenVoices(2) != AUDIO_OK) {
    std::printf("voices initialization failed\n");
    ACloseAudio();
    return 1;
  }
  audio_opened = true;
  audio_stream.voices[0] = audio_stream.voices[1] = nullptr;
  audio_stream.waves[0] = audio_stream.waves[1] = nullptr;
  log_printf("set sample rate: %d\n", Machine->sample_rate);

  if (dos_settings.sampleratedetect)
    detect_sample_rate();
  else
    audio_stream.voice_rate = Machine->sample_rate;

  osd_master_volume_set(dos_settings.volume);
  return 0;
}

int osd_audio_stream_start(int stereo) {
  AudioStream& s = audio_stream;
  s.started = 0;
  s.stereo = stereo;
  s.frame_buffer = nullptr;
  s.frame_samples = 0;
  s.samples_per_frame = Machine->sample_rate / frame_rate();
  s.next_samples = static_cast<int>(s.samples_per_frame);
  s.fraction = s.samples_per_frame - s.next_samples;
  s.ring_samples = static_cast<int>(s.samples_per_frame * 3) + 20;
  paced_frames = 0;
  behind_windows = 0;
  if (Machine->sample_rate == 0) return 0;

  const int voices = stereo ? 2 : 1;
  for (int i = 0; i < voices; i++) {
    if (ACreateAudioVoice(&s.voices[i]) != AUDIO_OK) {
      s.voices[i] = nullptr;
      return 0;
    }
    AudioWave* wave = new AudioWave{};
    wave->sample_rate = static_cast<uint16_t>(s.voice_rate);
    wave->format = AUDIO_FORMAT_16BITS | AUDIO_FORMAT_LOOP;
    wave->length = static_cast<uint32_t>(2 * s.ring_samples);
    wave->loop_start = 0;
    wave->loop_end = wave->length;
    if (ACreateAudioData(wave) != AUDIO_OK) {
      delete wave;
      return 0;
    }
    s.waves[i] = wave;
    std::memset(wave->data, 0, wave->length);
    if (APrimeVoice(s.voices[i], wave) != AUDIO_OK || ASetVoiceFrequency(s.voices[i], s.voice_rate) != AUDIO_OK)
      return 0;
  }
  if (stereo) {
    if (ASetVoiceVolume(s.voices[0], 32) != AUDIO_OK || ASetVoiceVolume(s.voices[1], 32) != AUDIO_OK ||
        ASetVoicePanning(s.voices[0], 0) != AUDIO_OK || ASetVoicePanning(s.voices[1], 255) != AUDIO_OK ||
        AStartVoice(s.voices[0]) != AUDIO_OK || AStartVoice(s.voices[1]) != AUDIO_OK)
      return 0;
  } else {
    if (ASetVoiceVolume(s.voices[0], 64) != AUDIO_OK || ASetVoicePanning(s.voices[0], 128) != AUDIO_OK ||
        AStartVoice(s.voices[0]) != AUDIO_OK)
      return 0;
  }
  s.started = 1;
  s.write_pos = 0;
  return s.next_samples;
}

int osd_audio_stream_update(int16_t* buffer) {
  AudioStream& s = audio_stream;
  s.frame_buffer = buffer;
  // The mixer never fills more than its longest frame.
  s.frame_samples = std::clamp(s.next_samples, 0, static_cast<int>(MIXER_MAX_FRAME));
  const double t = s.fraction + s.samples_per_frame;
  s.next_samples = static_cast<int>(t);
  s.fraction = t - s.next_samples;
  return s.next_samples;
}

int audio_frame_update() {
  if (Machine->sample_rate == 0 || !audio_stream.frame_buffer) return 0;
  AUpdateAudioEx(pump_samples());
  audio_stream_write_ring();
  return audio_stream.clock_paced ? 0 : 1;
}

void audio_stream_write_ring() {
  AudioStream& s = audio_stream;
  if (!s.started) return;
  const int n = std::min(s.frame_samples, s.ring_samples);
  int end = s.write_pos + n;
  const bool wraps = end > s.ring_samples;
  if (wraps) end -= s.ring_samples;

  if (!throttle || s.clock_paced) paced_frames = behind_windows = 0;
  if (throttle && !s.clock_paced) {
    // Wait while the play position lies in the part about to be written;
    // a device whose position stalls is given two frame periods, and then
    // the clock paces the run.
    const uint64_t limit = static_cast<uint64_t>(2.0 * static_cast<double>(ticker.ticks_per_second) / frame_rate());
    const uint64_t from = ticker_read();
    bool waited = false;
    for (;;) {
      long pos = -1;
      AGetVoicePosition(s.voices[0], &pos);
      const bool inside = wraps ? (pos >= s.write_pos || pos < end) : (pos >= s.write_pos && pos < end);
      if (!inside) break;
      waited = true;
      const uint64_t gone = ticker_read() - from;
      if (gone >= limit) {
        pace_by_clock("stalled");
        break;
      }
      // Asleep until the position should have left the part, at the rate
      // the voices play at; then read again.
      const long left = (end - pos + s.ring_samples) % s.ring_samples;
      const uint64_t due = s.voice_rate > 0 ? static_cast<uint64_t>(left) * ticker.ticks_per_second /
                                                  static_cast<uint64_t>(s.voice_rate)
                                            : 0;
      ticker_sleep_short_of(std::min(due, limit - gone));
      AUpdateAudioEx(pump_samples());
    }
    const uint64_t now = ticker_read();
    if (paced_frames == 0) {
      paced_from = now;
      waited_frames = 0;
    } else {
      waited_frames += waited;
    }
    if (++paced_frames > frame_rate()) {
      const double took = static_cast<double>(now - paced_from) / static_cast<double>(ticker.ticks_per_second);
      const bool held_back = waited_frames >= WAITED_SHARE * frame_rate();
      behind_windows = held_back && took > BEHIND_SHARE ? behind_windows + 1 : 0;
      if (took < AHEAD_SHARE)
        pace_by_clock("runs ahead of real time");
      else if (behind_windows >= BEHIND_WINDOWS)
        pace_by_clock("lags behind real time");
      paced_frames = 0;
    }
  }

  const int sides = s.stereo ? 2 : 1;
  // The frame in the one or two runs the ring's end splits it into.
  const int first = wraps ? s.ring_samples - s.write_pos : n;
  if (sides == 2) {
    split_pairs(s.frame_buffer, s.waves[0]->data + 2 * s.write_pos, s.waves[1]->data + 2 * s.write_pos, first);
    split_pairs(s.frame_buffer + 2 * first, s.waves[0]->data, s.waves[1]->data, n - first);
  } else {
    std::memcpy(s.waves[0]->data + 2 * s.write_pos, s.frame_buffer, 2 * static_cast<size_t>(first));
    std::memcpy(s.waves[0]->data, s.frame_buffer + first, 2 * static_cast<size_t>(n - first));
  }
  for (int c = 0; c < sides; c++) {
    if (!wraps) {
      AWriteAudioData(s.waves[c], static_cast<uint32_t>(2 * s.write_pos), static_cast<uint32_t>(2 * n));
    } else {
      AWriteAudioData(s.waves[c], static_cast<uint32_t>(2 * s.write_pos),
                      static_cast<uint32_t>(2 * (s.ring_samples - s.write_pos)));
      AWriteAudioData(s.waves[c], 0, static_cast<uint32_t>(2 * end));
    }
  }
  s.write_pos = end == s.ring_samples ? 0 : end;
}

void osd_audio_stream_stop() {
  AudioStream& s = audio_stream;
  if (Machine->sample_rate != 0) {
    for (int i = 0; i < 2; i++) {
      if (s.waves[i]) {
        AStopVoice(s.voices[i]);
        ADestroyAudioData(s.waves[i]);
        delete s.waves[i];
        s.waves[i] = nullptr;
      }
      // A voice whose data never came is given back too.
      if (s.voices[i]) ADestroyAudioVoice(s.voices[i]);
      s.voices[i] = nullptr;
    }
  }
  s.started = 0;
  s.frame_buffer = nullptr;
}

void osd_audio_close() {
  if (!audio_opened) return;
  ACloseVoices();
  ACloseAudio();
  audio_opened = false;
}

void osd_master_volume_set(int attenuation) {
  master_volume_db = std::clamp(attenuation, -32, 0);
  float value = 256.0f;
  for (int i = master_volume_db; i < 0; i++) value = static_cast<float>(value / 1.122018454);
  master_value = static_cast<int>(value);
  if (audio_opened) ASetAudioMixerValue(AUDIO_MIXER_MASTER_VOLUME, master_value);
}

int osd_master_volume_get() { return master_volume_db; }

void osd_audio_enable(int enable) {
  if (audio_opened) ASetAudioMixerValue(AUDIO_MIXER_MASTER_VOLUME, enable ? master_value : 0);
}
