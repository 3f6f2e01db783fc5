/*
 * Answers the seal calls from one static Library, which holds the open device, its voices, the
 * sample data and a log of the calls. The order is AInitialize, AOpenAudio, then AOpenVoices
 * before voices are created; APrimeVoice ties a voice to data and AStartVoice sets it going.
 * Output goes to Allegro or to a timed backend, where positions are computed from the clock:
 * look() moves the device count on, and the WAV backend renders the samples passed over. Stopping,
 * retuning or removing a voice takes a look first, so that the past is rendered with the old
 * state.
 */
#include "platform/seal.h"

#include <allegro.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "byteorder.h"
#include "platform/allegro_start.h"
#include "platform/time_source.h"

// One slot of the voice array; an AudioVoice is a pointer to it. `used` means handed out by
// ACreateAudioVoice, `started` means set playing. Volume and panning are passed on to Allegro,
// while the timed outputs do not read them.
struct seal::Voice {
  int slot = 0;
  bool used = false;
  bool started = false;
  uint32_t data = 0;  // handle of the primed data, 0 none
  long frequency = 0;
  int volume = 64;
  int panning = 128;
  // Timed outputs: the device count at which the unwrapped position was
  // `start_played`.
  int64_t start_count = 0;
  // Samples already played when the voice last started or changed frequency; also the resting
  // position of a stopped voice.
  int64_t start_played = 0;
  // Allegro.
  SAMPLE* sample = nullptr;
  int allegro_voice = -1;
};

namespace {

using namespace seal;
using pcmodel::AudioOutput;
using pcmodel::SealCall;
using pcmodel::SealCallRecord;
using pcmodel::SealCommit;

enum class Backend { none, silence, allegro, null, wav };

constexpr size_t RECORD_KEEP = 65536;

// wave->data is the caller's working buffer and `device` the copy that sounds: only
// AWriteAudioData moves bytes from one to the other. The length and the loop bounds are in bytes,
// while samples() and sample() count samples.
struct Data {
  AudioWave* wave = nullptr;
  uint16_t format = 0;
  uint32_t length = 0, loop_start = 0, loop_end = 0;
  std::vector<uint8_t> device;  // what the device holds
  int bytes() const { return format & AUDIO_FORMAT_16BITS ? 2 : 1; }
  int64_t samples() const { return length / bytes(); }
  // The sample at index i as a 16-bit value (8-bit data is signed).
  int sample(int64_t i) const {
    // Outside the data there is silence. 8-bit samples are scaled up by 256, so -128 becomes
    // -32768.
    if (i < 0 || i >= samples()) return 0;
    if (bytes() == 1) return static_cast<int8_t>(device[static_cast<size_t>(i)]) * 256;
    int16_t v;
    std::memcpy(&v, &device[static_cast<size_t>(i) * 2], 2);
    return v;
  }
};

struct Library {
  bool initialised = false;
  bool open = false;
  bool voices_open = false;
  int voice_count = 0;
  Backend backend = Backend::none;
  AudioInfo info{};
  std::array<Voice, AUDIO_MAX_VOICES> voices;
  // Keyed by the handle stored in the wave. Handles start at 1, so a voice whose `data` is 0 finds
  // nothing.
  std::map<uint32_t, std::unique_ptr<Data>> data;
  uint32_t next_handle = 1;
  int master = 256;
  char allegro_name[30] = {};
  // Timed clock: device samples counted at the true rate from base_ns on.
  uint64_t base_ns = 0;
  int64_t base_count = 0;
  int64_t count = 0;  // as the device last looked
  int true_rate_knob = 0;
  bool frozen = false;
  // WAV writer.
  FILE* wav = nullptr;
  int wav_channels = 1;
  uint32_t wav_frames = 0;
  // Set-up.
  AudioOutput output = AudioOutput::automatic;
  std::string wav_path;
  // Records.
  std::deque<SealCallRecord> calls;
  std::vector<SealCallRecord> setup_calls;
  std::array<uint64_t, static_cast<size_t>(SealCall::count)> counts{};
  std::deque<SealCommit> commits;
};

Library& lib() {
  static Library l;
  return l;
}

constexpr int64_t NONE = pcmodel::SEAL_NO_ARG;

int note(SealCall call, int result, int64_t a = NONE, int64_t b = NONE, int64_t c = NONE) {
  Library& l = lib();
  // The counts go on when old records are dropped from `calls`. Position, update and write calls
  // stay out of setup_calls.
  l.counts[static_cast<size_t>(call)]++;
  if (l.calls.size() >= RECORD_KEEP) l.calls.pop_front();
  l.calls.push_back({call, a, b, c, result});
  if (call != SealCall::AGetVoicePosition && call != SealCall::AUpdateAudioEx && call != SealCall::AWriteAudioData)
    l.setup_calls.push_back({call, a, b, c, result});
  return result;
}

bool timed(Backend b) { return b == Backend::silence || b == Backend::null || b == Backend::wav; }

// The rate at which the timed clock counts. With a knob of 44000 and a nominal 44100, a voice at
// 44100 Hz advances 44000 samples a second, because played_at() still divides by the nominal rate.
int true_rate() {
  Library& l = lib();
  return l.true_rate_knob > 0 ? l.true_rate_knob : l.info.sample_rate;
}

// Elapsed time times rate, rounded down: 1.5 s at 44100 adds 66150 samples to base_count. A clock
// reading before base_ns counts as no time passed, and 128 bits keep the product from overflowing
// on long runs.
int64_t clock_now() {
  Library& l = lib();
  if (l.frozen) return l.base_count;
  const uint64_t now = pcmodel::now_ns();
  const uint64_t elapsed = now > l.base_ns ? now - l.base_ns : 0;
  return l.base_count + static_cast<int64_t>(static_cast<unsigned __int128>(elapsed) *
                                             static_cast<uint64_t>(true_rate()) / 1000000000u);
}

// Starts the clock again from its present count (a knob changed).
void rebase_clock() {
  Library& l = lib();
  if (!l.open) return;
  // The count must be taken before base_ns moves, or the time since the last base would be lost.
  l.base_count = clock_now();
  l.base_ns = pcmodel::now_ns();
}

// Matches both handle and address: a copy of an AudioWave at another address, or a wave already
// destroyed, finds nothing.
Data* find_data(const AudioWave* wave) {
  if (!wave) return nullptr;
  auto it = lib().data.find(wave->handle);
  return it != lib().data.end() && it->second->wave == wave ? it->second.get() : nullptr;
}

Data* data_of(const Voice& v) {
  auto it = lib().data.find(v.data);
  return it != lib().data.end() ? it->second.get() : nullptr;
}

Voice* find_voice(AudioVoice voice) {
  Library& l = lib();
  // The bounds are compared before `used` is read, so a pointer from outside the voice array is
  // not dereferenced.
  if (!voice || voice < &l.voices[0] || voice > &l.voices[AUDIO_MAX_VOICES - 1] || !voice->used) return nullptr;
  return voice;
}

// Unlike find_voice(), answers the slot of an unused voice too, so that the log of a failed call
// still shows which one was meant.
int64_t slot_of(AudioVoice voice) {
  Library& l = lib();
  if (!voice || voice < &l.voices[0] || voice > &l.voices[AUDIO_MAX_VOICES - 1]) return NONE;
  return voice - &l.voices[0];
}

// The unwrapped count of samples a started voice has played at device
// count d.
int64_t played_at(const Voice& v, int64_t d) {
  const int rate = lib().info.sample_rate;
  if (rate <= 0) return v.start_played;
  // Device counts scaled by frequency over nominal rate: at 22050 Hz on a 44100 device, 1000
  // counts are 500 samples.
  return v.start_played + (d - v.start_count) * v.frequency / rate;
}

// The position in the data of an unwrapped count.
int64_t wrap_position(const Data& d, int64_t played) {
  const int b = d.bytes();
  const int64_t loop_start = d.loop_start / b, loop_end = d.loop_end / b;
  if ((d.format & AUDIO_FORMAT_LOOP) && loop_end > loop_start) {
    // With a loop from 100 to 300, a count of 750 gives 100 + 650 % 200 = 150. A count below the
    // loop end, the part before the loop included, is the position itself.
    if (played >= loop_end) played = loop_start + (played - loop_start) % (loop_end - loop_start);
    return played;
  }
  return std::min(played, d.samples());
}

long timed_position(const Voice& v) {
  const Data* d = data_of(v);
  if (!d) return 0;
  if (!v.started) return static_cast<long>(wrap_position(*d, v.start_played));
  return static_cast<long>(wrap_position(*d, played_at(v, lib().count)));
}

// The WAV writer's sample of one channel at device count k.
int wav_sample(int channel, int64_t k) {
  Library& l = lib();
  // Channel n is voice slot n, so a mono file holds voice 0 alone and a stereo file voices 0 and
  // 1; panning plays no part.
  if (channel >= l.voice_count) return 0;
  const Voice& v = l.voices[static_cast<size_t>(channel)];
  if (!v.used || !v.started || k < v.start_count) return 0;
  const Data* d = data_of(v);
  if (!d) return 0;
  const int64_t played = played_at(v, k);
  if (!(d->format & AUDIO_FORMAT_LOOP) && played >= d->samples()) return 0;
  return d->sample(wrap_position(*d, played)) * l.master / 256;
}

void wav_append(int64_t from, int64_t to) {
  Library& l = lib();
  // Covers the counts from `from` up to but not including `to`, one 16-bit little-endian sample
  // for each channel in turn.
  if (!l.wav || to <= from) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(to - from) * 2 * static_cast<size_t>(l.wav_channels));
  for (int64_t k = from; k < to; k++) {
    for (int c = 0; c < l.wav_channels; c++) {
      const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(wav_sample(c, k), -32768, 32767)));
      bytes.push_back(static_cast<uint8_t>(v));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  std::fwrite(bytes.data(), 1, bytes.size(), l.wav);
  l.wav_frames += static_cast<uint32_t>(to - from);
}

// The device looks at the clock: the WAV writer takes every sample the
// position passed since the last look.
void look() {
  // Samples up to now are written with the voices as they stand, so callers look before changing
  // them. Allegro keeps its own position, and a frozen clock leaves nothing to append.
  Library& l = lib();
  if (!l.open || !timed(l.backend)) return;
  const int64_t now = clock_now();
  if (now > l.count) {
    wav_append(l.count, now);
    l.count = now;
  }
}

void wav_header(uint8_t* h, int channels, uint32_t rate, uint32_t frames) {
  // 1000 stereo frames are 4000 data bytes, and the RIFF size is then 4036: the data and the
  // 44-byte header less its first 8 bytes.
  const uint32_t data_bytes = frames * 2 * static_cast<uint32_t>(channels);
  std::memcpy(h, "RIFF", 4);
  put_le32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_le32(h + 16, 16);
  h[20] = 1;  // PCM
  h[21] = 0;
  h[22] = static_cast<uint8_t>(channels);
  h[23] = 0;
  put_le32(h + 24, rate);
  put_le32(h + 28, rate * 2 * static_cast<uint32_t>(channels));
  h[32] = static_cast<uint8_t>(2 * channels);
  h[33] = 0;
  h[34] = 16;
  h[35] = 0;
  std::memcpy(h + 36, "data", 4);
  put_le32(h + 40, data_bytes);
}

void wav_close() {
  Library& l = lib();
  if (!l.wav) return;
  uint8_t h[44];
  // AOpenAudio wrote a header with 0 frames to hold the place; now that the count is known it is
  // written over.
  wav_header(h, l.wav_channels, static_cast<uint32_t>(true_rate()), l.wav_frames);
  std::fseek(l.wav, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, l.wav);
  std::fclose(l.wav);
  l.wav = nullptr;
}

// Allegro's samples are unsigned: 16-bit ones take the sign bit flipped,
// 8-bit ones 0x80.
void allegro_copy(Voice& v, const Data& d, uint32_t offset, uint32_t count) {
  if (!v.sample) return;
  auto* out = static_cast<uint8_t*>(v.sample->data);
  if (d.bytes() == 2) {
    // The byte range is widened to whole samples: offset 3 and count 2 cover bytes 2 to 5, which
    // are samples 1 and 2.
    const uint32_t end = std::min((offset + count + 1) & ~1u, d.length & ~1u);
    for (uint32_t i = offset & ~1u; i < end; i += 2) {
      uint16_t v;
      std::memcpy(&v, &d.device[i], 2);
      v ^= 0x8000;
      std::memcpy(out + i, &v, 2);
    }
  } else {
    for (uint32_t i = offset; i < offset + count; i++) out[i] = d.device[i] ^ 0x80;
  }
}

void allegro_release(Voice& v) {
  // The voice goes before the sample it plays. Resetting both fields lets a second release do
  // nothing.
  if (v.allegro_voice >= 0) deallocate_voice(v.allegro_voice);
  if (v.sample) destroy_sample(v.sample);
  v.allegro_voice = -1;
  v.sample = nullptr;
}

// Device 1 on Allegro: install_sound with fragments of one service period
// of the library (it mixes a fragment every 10 ms when the device does not
// make it wait, so a smaller fragment plays a device that never blocks, a
// file or null output, slower than its rate), which keeps the play
// position's steps below one frame of samples; four of them outlast the
// service period. Its null driver (no card, no sound server) does not
// count as a driver: its position never moves.
bool allegro_open(const AudioInfo& info) {
  if (!platform_allegro_running()) return false;
  char config[256];
  std::snprintf(config, sizeof config,
                "[sound]\nsound_freq = %d\nsound_bits = 16\nsound_stereo = %d\nalsa_fragsize = %d\n"
                "alsa_numfrags = 4\n",
                info.sample_rate, (info.format & AUDIO_FORMAT_STEREO) ? 1 : 0,
                std::max(128, (info.sample_rate + 99) / 100));
  // The override has to be in place when install_sound reads the configuration, and is withdrawn
  // afterwards whether that succeeded or not. At 44100 Hz the fragment is 441 samples; 8000 Hz
  // would give 80 and gets the minimum of 128.
  override_config_data(config, static_cast<int>(std::strlen(config)));
  reserve_voices(AUDIO_MAX_VOICES, 0);
  set_volume_per_voice(0);
  const int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
  override_config_data(nullptr, 0);
  if (result != 0) return false;
  if (!digi_driver || digi_driver->id == DIGI_NONE) {
    remove_sound();
    return false;
  }
  std::snprintf(lib().allegro_name, sizeof lib().allegro_name, "Allegro %s",
                digi_driver->ascii_name ? digi_driver->ascii_name : "digital sound");
  return true;
}

void release_voice(Voice& v) {
  if (lib().backend == Backend::allegro) allegro_release(v);
  // Assigning a fresh Voice would set the slot to 0, so it is carried over.
  const int slot = v.slot;
  v = Voice{};
  v.slot = slot;
}

// The order matters: a last look fills the WAV file while voices and data exist, voices are
// released while the backend is still known, and remove_sound comes after them. The buffers behind
// the waves are freed here too, so an AudioWave with live data must outlive the open device.
// `initialised` stays set, so AOpenAudio may follow.
void close_everything() {
  Library& l = lib();
  if (!l.open) return;
  look();
  for (Voice& v : l.voices) release_voice(v);
  for (auto& [handle, d] : l.data) {
    if (d->wave) {
      delete[] d->wave->data;
      d->wave->data = nullptr;
    }
  }
  l.data.clear();
  l.next_handle = 1;
  wav_close();
  if (l.backend == Backend::allegro) remove_sound();
  l.open = l.voices_open = false;
  l.voice_count = 0;
  l.backend = Backend::none;
  l.master = 256;
}

}  // namespace

namespace seal {

int AInitialize() {
  close_everything();
  lib().initialised = true;
  return note(SealCall::AInitialize, AUDIO_OK);
}

int AGetAudioNumDevs() {
  const int n = lib().initialised ? AUDIO_DEVICE_COUNT : 0;
  return note(SealCall::AGetAudioNumDevs, n);
}

int AGetAudioDevCaps(int device, AudioCaps* caps) {
  Library& l = lib();
  if (!l.initialised) return note(SealCall::AGetAudioDevCaps, AUDIO_ERROR_STATE, device);
  if (device < 0 || device >= AUDIO_DEVICE_COUNT || !caps)
    return note(SealCall::AGetAudioDevCaps, AUDIO_ERROR_DEVICE, device);
  *caps = AudioCaps{};
  caps->product_id = static_cast<uint16_t>(device);
  caps->formats = 0x0f;
  const char* name = "Silence";
  if (device == 1) {
    // Device 1 is named after its backend only while it is open, since AOpenAudio makes the
    // choice.
    const bool here = l.open && l.info.device == 1;
    name = !here                           ? "Sound output"
           : l.backend == Backend::allegro ? l.allegro_name
           : l.backend == Backend::wav     ? "WAV writer"
                                           : "Null output (timed)";
  }
  std::snprintf(caps->product_name, sizeof caps->product_name, "%s", name);
  return note(SealCall::AGetAudioDevCaps, AUDIO_OK, device);
}

int AOpenAudio(AudioInfo* info) {
  Library& l = lib();
  if (!info) return note(SealCall::AOpenAudio, AUDIO_ERROR_PARAM);
  const int64_t a = info->device, b = info->format, c = info->sample_rate;
  if (!l.initialised || l.open) return note(SealCall::AOpenAudio, AUDIO_ERROR_STATE, a, b, c);
  if (info->device < 0 || info->device >= AUDIO_DEVICE_COUNT)
    return note(SealCall::AOpenAudio, AUDIO_ERROR_DEVICE, a, b, c);
  if (info->sample_rate < 4000) return note(SealCall::AOpenAudio, AUDIO_ERROR_PARAM, a, b, c);
  // Set before the WAV header is written, because true_rate() reads it.
  l.info = *info;
  l.backend = Backend::silence;
  if (info->device == 1) {
    switch (l.output) {
      case AudioOutput::automatic:
        l.backend = allegro_open(*info) ? Backend::allegro : Backend::null;
        break;
      case AudioOutput::null:
        l.backend = Backend::null;
        break;
      case AudioOutput::wav:
        l.backend = Backend::wav;
        break;
    }
  }
  if (l.backend == Backend::wav) {
    l.wav = std::fopen(l.wav_path.c_str(), "wb");
    if (!l.wav) {
      l.backend = Backend::none;
      return note(SealCall::AOpenAudio, AUDIO_ERROR_DEVICE, a, b, c);
    }
    l.wav_channels = (info->format & AUDIO_FORMAT_STEREO) ? 2 : 1;
    l.wav_frames = 0;
    uint8_t h[44];
    wav_header(h, l.wav_channels, static_cast<uint32_t>(true_rate()), 0);
    std::fwrite(h, 1, sizeof h, l.wav);
  }
  l.open = true;
  // Device count 0 is this moment; voices, looks and the WAV file count from it.
  l.base_ns = pcmodel::now_ns();
  l.base_count = l.count = 0;
  l.master = 256;
  return note(SealCall::AOpenAudio, AUDIO_OK, a, b, c);
}

int AOpenVoices(int count) {
  Library& l = lib();
  if (!l.open || l.voices_open) return note(SealCall::AOpenVoices, AUDIO_ERROR_STATE, count);
  if (count < 1 || count > AUDIO_MAX_VOICES) return note(SealCall::AOpenVoices, AUDIO_ERROR_PARAM, count);
  l.voices_open = true;
  l.voice_count = count;
  for (int i = 0; i < AUDIO_MAX_VOICES; i++) {
    l.voices[static_cast<size_t>(i)] = Voice{};
    l.voices[static_cast<size_t>(i)].slot = i;
  }
  return note(SealCall::AOpenVoices, AUDIO_OK, count);
}

int ACreateAudioVoice(AudioVoice* voice) {
  Library& l = lib();
  if (!voice) return note(SealCall::ACreateAudioVoice, AUDIO_ERROR_PARAM);
  if (!l.voices_open) return note(SealCall::ACreateAudioVoice, AUDIO_ERROR_STATE);
  // The lowest free slot is taken, which also settles the WAV channel. The pointer leads into a
  // static array and keeps its address, so the handle of a destroyed voice can later name a new
  // one.
  for (int i = 0; i < l.voice_count; i++) {
    Voice& v = l.voices[static_cast<size_t>(i)];
    if (v.used) continue;
    v = Voice{};
    v.slot = i;
    v.used = true;
    *voice = &v;
    return note(SealCall::ACreateAudioVoice, AUDIO_OK, i);
  }
  return note(SealCall::ACreateAudioVoice, AUDIO_ERROR_HANDLE);
}

int ACreateAudioData(AudioWave* wave) {
  Library& l = lib();
  if (!wave) return note(SealCall::ACreateAudioData, AUDIO_ERROR_PARAM);
  const int64_t a = wave->length, b = wave->format;
  if (!l.open) return note(SealCall::ACreateAudioData, AUDIO_ERROR_STATE, NONE, a, b);
  const int bytes = (wave->format & AUDIO_FORMAT_16BITS) ? 2 : 1;
  // Lengths and loop bounds are in bytes. A 16-bit wave of 5 bytes is refused, since it would end
  // in half a sample, and so is a loop end of 101 in 100 bytes; format flags other than 16 bits
  // and loop are refused too.
  if (wave->length == 0 || wave->length % static_cast<uint32_t>(bytes) != 0 || wave->loop_end > wave->length ||
      wave->loop_start > wave->loop_end || (wave->format & ~(AUDIO_FORMAT_16BITS | AUDIO_FORMAT_LOOP)))
    return note(SealCall::ACreateAudioData, AUDIO_ERROR_PARAM, NONE, a, b);
  auto d = std::make_unique<Data>();
  d->wave = wave;
  d->format = wave->format;
  d->length = wave->length;
  d->loop_start = wave->loop_start;
  d->loop_end = wave->loop_end;
  d->device.assign(wave->length, 0);
  // The library owns this buffer: ADestroyAudioData or closing frees it and sets the pointer to
  // null. Its bytes start uninitialised, while the device copy starts as zeros.
  wave->data = new (std::nothrow) uint8_t[wave->length];
  if (!wave->data) return note(SealCall::ACreateAudioData, AUDIO_ERROR_MEMORY, NONE, a, b);
  wave->handle = l.next_handle++;
  l.data[wave->handle] = std::move(d);
  return note(SealCall::ACreateAudioData, AUDIO_OK, wave->handle, a, b);
}

int AWriteAudioData(AudioWave* wave, uint32_t offset, uint32_t count) {
  Library& l = lib();
  Data* d = find_data(wave);
  const int64_t h = wave ? wave->handle : NONE;
  if (!d) return note(SealCall::AWriteAudioData, AUDIO_ERROR_HANDLE, h, offset, count);
  // Subtracting avoids the wrap of offset + count: 10 + 4294967290 would come to 4 in 32 bits.
  if (offset > d->length || count > d->length - offset)
    return note(SealCall::AWriteAudioData, AUDIO_ERROR_PARAM, h, offset, count);
  std::memcpy(d->device.data() + offset, wave->data + offset, count);
  SealCommit commit{wave->handle, offset, count, {}};
  // One wave may be primed on several voices. Each has its own Allegro sample to refresh, while
  // the timed outputs read `device` directly. The commit notes where each started voice stood, for
  // timed outputs as of the last look.
  for (Voice& v : l.voices) {
    if (!v.used || v.data != wave->handle) continue;
    if (l.backend == Backend::allegro) allegro_copy(v, *d, offset, count);
    if (v.started)
      commit.positions.push_back(l.backend == Backend::allegro ? voice_get_position(v.allegro_voice)
                                                               : timed_position(v));
  }
  if (l.commits.size() >= RECORD_KEEP) l.commits.pop_front();
  l.commits.push_back(std::move(commit));
  return note(SealCall::AWriteAudioData, AUDIO_OK, h, offset, count);
}

int APrimeVoice(AudioVoice voice, AudioWave* wave) {
  Library& l = lib();
  Voice* v = find_voice(voice);
  Data* d = find_data(wave);
  const int64_t s = slot_of(voice), h = wave ? wave->handle : NONE;
  if (!v || !d) return note(SealCall::APrimeVoice, AUDIO_ERROR_HANDLE, s, h);
  // Allegro gets a separate sample for each voice, measured in samples and not bytes. Priming
  // again drops the old one first.
  if (l.backend == Backend::allegro) {
    allegro_release(*v);
    v->sample = create_sample(d->bytes() * 8, 0, wave->sample_rate ? wave->sample_rate : l.info.sample_rate,
                              static_cast<int>(d->samples()));
    if (!v->sample) return note(SealCall::APrimeVoice, AUDIO_ERROR_MEMORY, s, h);
    v->sample->loop_start = d->loop_start / static_cast<uint32_t>(d->bytes());
    v->sample->loop_end = (d->format & AUDIO_FORMAT_LOOP) ? d->loop_end / static_cast<uint32_t>(d->bytes())
                                                          : static_cast<unsigned long>(d->samples());
    allegro_copy(*v, *d, 0, d->length);
    v->allegro_voice = allocate_voice(v->sample);
    if (v->allegro_voice < 0) {
      allegro_release(*v);
      return note(SealCall::APrimeVoice, AUDIO_ERROR_HANDLE, s, h);
    }
    voice_set_playmode(v->allegro_voice, (d->format & AUDIO_FORMAT_LOOP) ? PLAYMODE_LOOP : PLAYMODE_PLAY);
  }
  // A primed voice is stopped at position 0 and needs AStartVoice. A frequency stored earlier is
  // kept; only 0 takes the wave's rate, or the device's when the wave has none.
  v->data = wave->handle;
  v->started = false;
  v->start_played = 0;
  if (v->frequency == 0) v->frequency = wave->sample_rate ? wave->sample_rate : l.info.sample_rate;
  return note(SealCall::APrimeVoice, AUDIO_OK, s, h);
}

int ASetVoiceFrequency(AudioVoice voice, long frequency) {
  Library& l = lib();
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v) return note(SealCall::ASetVoiceFrequency, AUDIO_ERROR_HANDLE, s, frequency);
  if (frequency < 1 || frequency > 1000000) return note(SealCall::ASetVoiceFrequency, AUDIO_ERROR_PARAM, s, frequency);
  if (v->started && timed(l.backend)) {  // the position goes on from where it is
    look();
    // Banks the samples played so far, or the new frequency would count for the past too. After
    // 1000 counts at 22050 Hz on a 44100 device, start_played becomes 500 and start_count 1000;
    // going on at 44100 Hz, count 1100 then gives 600.
    v->start_played = played_at(*v, l.count);
    v->start_count = l.count;
  }
  v->frequency = frequency;
  if (l.backend == Backend::allegro && v->allegro_voice >= 0)
    voice_set_frequency(v->allegro_voice, static_cast<int>(frequency));
  return note(SealCall::ASetVoiceFrequency, AUDIO_OK, s, frequency);
}

int ASetVoiceVolume(AudioVoice voice, int volume) {
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v) return note(SealCall::ASetVoiceVolume, AUDIO_ERROR_HANDLE, s, volume);
  if (volume < 0 || volume > 64) return note(SealCall::ASetVoiceVolume, AUDIO_ERROR_PARAM, s, volume);
  v->volume = volume;
  // Volumes here run from 0 to 64 and Allegro's from 0 to 255: 32 becomes 128, while 64 would be
  // 256 and is capped.
  if (lib().backend == Backend::allegro && v->allegro_voice >= 0)
    voice_set_volume(v->allegro_voice, std::min(volume * 4, 255));
  return note(SealCall::ASetVoiceVolume, AUDIO_OK, s, volume);
}

int ASetVoicePanning(AudioVoice voice, int panning) {
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v) return note(SealCall::ASetVoicePanning, AUDIO_ERROR_HANDLE, s, panning);
  if (panning < 0 || panning > 255) return note(SealCall::ASetVoicePanning, AUDIO_ERROR_PARAM, s, panning);
  v->panning = panning;
  if (lib().backend == Backend::allegro && v->allegro_voice >= 0) voice_set_pan(v->allegro_voice, panning);
  return note(SealCall::ASetVoicePanning, AUDIO_OK, s, panning);
}

int AStartVoice(AudioVoice voice) {
  Library& l = lib();
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v || !data_of(*v)) return note(SealCall::AStartVoice, AUDIO_ERROR_HANDLE, s);
  // Starting a started voice changes nothing and still answers AUDIO_OK. start_played is left
  // alone, so a timed voice that was stopped goes on from where it stood.
  if (!v->started) {
    // A timed voice starts at the device's count as it last looked, so
    // that voices started together play in step.
    v->started = true;
    v->start_count = l.count;
    if (l.backend == Backend::allegro && v->allegro_voice >= 0) voice_start(v->allegro_voice);
  }
  return note(SealCall::AStartVoice, AUDIO_OK, s);
}

int AGetVoicePosition(AudioVoice voice, long* position) {
  Library& l = lib();
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v || !position) return note(SealCall::AGetVoicePosition, AUDIO_ERROR_HANDLE, s);
  // Answers in samples, not bytes. Allegro is asked directly; a timed output looks first, so that
  // the answer belongs to this moment and the WAV file has reached it.
  if (l.backend == Backend::allegro) {
    *position = v->allegro_voice >= 0 ? voice_get_position(v->allegro_voice) : 0;
  } else {
    look();
    *position = timed_position(*v);
  }
  return note(SealCall::AGetVoicePosition, AUDIO_OK, s, *position);
}

int AUpdateAudioEx(int samples) {
  Library& l = lib();
  if (!l.open) return note(SealCall::AUpdateAudioEx, AUDIO_ERROR_STATE, samples);
  // The samples argument is only recorded; how far a timed device moves depends on the clock.
  look();
  return note(SealCall::AUpdateAudioEx, AUDIO_OK, samples);
}

int ASetAudioMixerValue(int control, int value) {
  Library& l = lib();
  if (!l.open) return note(SealCall::ASetAudioMixerValue, AUDIO_ERROR_STATE, control, value);
  if (control != AUDIO_MIXER_MASTER_VOLUME || value < 0 || value > 256)
    return note(SealCall::ASetAudioMixerValue, AUDIO_ERROR_PARAM, control, value);
  look();  // what played so far played at the old value
  l.master = value;
  // Allegro's maximum is 255, so 256 is capped; -1 leaves the MIDI volume as it is.
  if (l.backend == Backend::allegro) set_volume(std::min(value, 255), -1);
  return note(SealCall::ASetAudioMixerValue, AUDIO_OK, control, value);
}

int AStopVoice(AudioVoice voice) {
  Library& l = lib();
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v) return note(SealCall::AStopVoice, AUDIO_ERROR_HANDLE, s);
  if (v->started) {
    // The position is stored before `started` is cleared, since timed_position() of a stopped
    // voice reads start_played alone.
    if (timed(l.backend)) {
      look();
      v->start_played = played_at(*v, l.count);
    }
    if (l.backend == Backend::allegro && v->allegro_voice >= 0) voice_stop(v->allegro_voice);
  }
  v->started = false;
  return note(SealCall::AStopVoice, AUDIO_OK, s);
}

int ADestroyAudioData(AudioWave* wave) {
  Library& l = lib();
  Data* d = find_data(wave);
  const int64_t h = wave ? wave->handle : NONE;
  if (!d) return note(SealCall::ADestroyAudioData, AUDIO_ERROR_HANDLE, h);
  // Renders what played so far while the data still exists. The voices are then detached before
  // the buffer is freed; they stay created and can be primed with other data.
  look();
  for (Voice& v : l.voices) {
    if (!v.used || v.data != wave->handle) continue;
    if (l.backend == Backend::allegro) allegro_release(v);
    v.data = 0;
    v.started = false;
  }
  delete[] wave->data;
  wave->data = nullptr;
  // The wave keeps its handle, but it finds nothing any more, so destroying the wave twice answers
  // AUDIO_ERROR_HANDLE.
  l.data.erase(wave->handle);
  return note(SealCall::ADestroyAudioData, AUDIO_OK, h);
}

int ADestroyAudioVoice(AudioVoice voice) {
  Voice* v = find_voice(voice);
  const int64_t s = slot_of(voice);
  if (!v) return note(SealCall::ADestroyAudioVoice, AUDIO_ERROR_HANDLE, s);
  look();
  release_voice(*v);
  return note(SealCall::ADestroyAudioVoice, AUDIO_OK, s);
}

int ACloseVoices() {
  Library& l = lib();
  if (!l.voices_open) return note(SealCall::ACloseVoices, AUDIO_ERROR_STATE);
  look();
  // Unused slots are released too, which changes nothing for them. The device and the data stay,
  // so AOpenVoices may follow with another count.
  for (Voice& v : l.voices) release_voice(v);
  l.voices_open = false;
  l.voice_count = 0;
  return note(SealCall::ACloseVoices, AUDIO_OK);
}

int ACloseAudio() {
  if (!lib().open) return note(SealCall::ACloseAudio, AUDIO_ERROR_STATE);
  close_everything();
  return note(SealCall::ACloseAudio, AUDIO_OK);
}

}  // namespace seal

namespace pcmodel {

void seal_setup(AudioOutput output, const std::string& wav_path) {
  // Read by AOpenAudio for device 1 only, so a device already open keeps its output.
  lib().output = output;
  lib().wav_path = wav_path;
}

std::string seal_output_in_use() {
  const Library& l = lib();
  if (!l.open) return "";
  switch (l.backend) {
    case Backend::allegro:
      return "allegro";
    case Backend::wav:
      return "wav";
    case Backend::null:
      return "null";
    case Backend::silence:
      return "silence";
    case Backend::none:
      break;
  }
  return "";
}

void seal_true_rate(int hz) {
  // Rebased while the old rate is still in force: after one second at 44100 the count stays 44100
  // and grows at the new rate from there, where a knob of 48000 would otherwise make it jump to
  // 48000. A knob of 0 or less means the nominal rate.
  rebase_clock();
  lib().true_rate_knob = hz;
}

void seal_freeze_position(bool frozen) {
  Library& l = lib();
  if (l.frozen == frozen) return;
  // Freezing fixes base_count at the present count. On thawing the clock still reads as frozen
  // here, so base_ns moves to now and the frozen time is not counted.
  rebase_clock();
  l.frozen = frozen;
}

const char* seal_call_name(SealCall call) {
  // The names must stand in the order of SealCall; the assertion below checks their number, not
  // their order.
  static const char* const names[] = {"AInitialize", "AGetAudioNumDevs",   "AGetAudioDevCaps",   "AOpenAudio",
                                      "AOpenVoices", "ACreateAudioVoice",  "ACreateAudioData",   "AWriteAudioData",
                                      "APrimeVoice", "ASetVoiceFrequency", "ASetVoiceVolume",    "ASetVoicePanning",
                                      "AStartVoice", "AGetVoicePosition",  "AUpdateAudioEx",     "ASetAudioMixerValue",
                                      "AStopVoice",  "ADestroyAudioData",  "ADestroyAudioVoice", "ACloseVoices",
                                      "ACloseAudio"};
  static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(SealCall::count));
  return call < SealCall::count ? names[static_cast<size_t>(call)] : "?";
}

std::vector<SealCallRecord> seal_calls() { return {lib().calls.begin(), lib().calls.end()}; }
const std::vector<SealCallRecord>& seal_setup_calls() { return lib().setup_calls; }

std::string seal_call_text(const SealCallRecord& r) {
  std::string text = seal_call_name(r.call);
  text += "(";
  bool first = true;
  for (int64_t v : {r.a, r.b, r.c}) {
    // Arguments noted as SEAL_NO_ARG leave no gap: opening four voices reads "AOpenVoices(4) = "
    // and the result.
    if (v == SEAL_NO_ARG) continue;
    if (!first) text += ", ";
    text += std::to_string(v);
    first = false;
  }
  text += ") = " + std::to_string(r.result);
  return text;
}

uint64_t seal_call_count(SealCall call) { return call < SealCall::count ? lib().counts[static_cast<size_t>(call)] : 0; }

const std::deque<SealCommit>& seal_commits() { return lib().commits; }

void seal_clear_records() {
  Library& l = lib();
  l.calls.clear();
  l.setup_calls.clear();
  l.counts.fill(0);
  l.commits.clear();
}

void seal_reset() {
  // Closing comes first because the WAV header is finished with the true rate, whose knob is
  // cleared below.
  close_everything();
  Library& l = lib();
  l.initialised = false;
  l.true_rate_knob = 0;
  l.frozen = false;
  l.output = AudioOutput::automatic;
  l.wav_path.clear();
  seal_clear_records();
}

}  // namespace pcmodel
