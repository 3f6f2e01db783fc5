// The audio library the layer plays its sound through: an audio-output kit
// of looping voices. A device is opened at a format and a rate; up to 32
// voices each play an audio-data record (8- or 16-bit mono samples, looping
// or once) at their own frequency, volume (0-64) and panning (0-255); the
// data lives on the device, so samples written into a record's buffer are
// heard only after AWriteAudioData has copied them over, from the next pass
// of the play position on. The play position advances at the opened rate.
//
// Devices: 0 "Silence" and 1 the sound output. Behind the sound output:
// - Allegro's digital sound (ALSA through the module the library ships)
//   when install_sound finds a driver other than its null one: one looping
//   Allegro sample per voice, the play position read from the library;
// - otherwise a timed null output: the position runs on the time source
//   (time_source.h) and the samples are dropped;
// - for tests, chosen with seal_setup: the same timed clock writing every
//   sample the play position passes into a 16-bit PCM WAV file (mono, or
//   stereo with voice 0 on the left and voice 1 on the right, the master
//   value applied; voice volume and panning are not applied), exact under
//   the fake clock.
// Every call is recorded (the last calls, and a count per call).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace seal {

enum : int {
  AUDIO_OK = 0,
  AUDIO_ERROR_HANDLE = 1,     // no such voice or data, or none free
  AUDIO_ERROR_PARAM = 2,      // a value out of range
  AUDIO_ERROR_DEVICE = 3,     // no such device, or it cannot be opened
  AUDIO_ERROR_STATE = 4,      // not initialised, not open, voices not open
  AUDIO_ERROR_MEMORY = 5,
};

// Format word bits (device and data).
enum : uint16_t {
  AUDIO_FORMAT_8BITS = 0x0000,
  AUDIO_FORMAT_16BITS = 0x0001,
  AUDIO_FORMAT_LOOP = 0x0010,
  AUDIO_FORMAT_STEREO = 0x0100,
  AUDIO_FORMAT_FILTER = 0x4000,  // the device's output filter (no effect here)
};

enum : int { AUDIO_MIXER_MASTER_VOLUME = 1, AUDIO_MAX_VOICES = 32, AUDIO_DEVICE_COUNT = 2 };

struct AudioInfo {
  int device;
  uint16_t format;
  uint16_t sample_rate;
};

struct AudioCaps {
  uint16_t product_id;
  char product_name[30];
  uint32_t formats;  // bit n: a format the device plays (bit 0 8-bit mono ... bit 3 16-bit stereo)
};

// An audio-data record. The caller fills everything but `data` and
// `handle`; ACreateAudioData gives the buffer (`length` bytes) and the
// handle, ADestroyAudioData takes the buffer back.
struct AudioWave {
  uint8_t* data;
  uint32_t handle;
  uint32_t length;      // bytes
  uint32_t loop_start;  // bytes
  uint32_t loop_end;    // bytes
  uint16_t sample_rate;
  uint16_t format;  // AUDIO_FORMAT_8BITS / _16BITS, with AUDIO_FORMAT_LOOP
};

struct Voice;
using AudioVoice = Voice*;

int AInitialize();
int AGetAudioNumDevs();
int AGetAudioDevCaps(int device, AudioCaps* caps);
int AOpenAudio(AudioInfo* info);
int AOpenVoices(int count);
int ACreateAudioVoice(AudioVoice* voice);
int ACreateAudioData(AudioWave* wave);
// Copies `count` bytes from `offset` of the record's buffer to the device.
int AWriteAudioData(AudioWave* wave, uint32_t offset, uint32_t count);
int APrimeVoice(AudioVoice voice, AudioWave* wave);
int ASetVoiceFrequency(AudioVoice voice, long frequency);
int ASetVoiceVolume(AudioVoice voice, int volume);
int ASetVoicePanning(AudioVoice voice, int panning);
int AStartVoice(AudioVoice voice);
// The play position in samples of the voice's data.
int AGetVoicePosition(AudioVoice voice, long* position);
// Gives the device the chance to play `samples` more; the outputs here
// play by themselves, so this only brings the timed clock up to date.
int AUpdateAudioEx(int samples);
int ASetAudioMixerValue(int control, int value);
int AStopVoice(AudioVoice voice);
int ADestroyAudioData(AudioWave* wave);
int ADestroyAudioVoice(AudioVoice voice);
int ACloseVoices();
int ACloseAudio();

}  // namespace seal

namespace pcmodel {

enum class AudioOutput {
  automatic,  // Allegro's digital sound, else the null output
  null,       // the timed null output, without asking Allegro
  wav,        // the timed WAV writer
};

// The stand-in's set-up call: what device 1 plays through from its next
// open on (wav_path for AudioOutput::wav).
void seal_setup(AudioOutput output, const std::string& wav_path = {});
// What the open device plays through ("" when none is open): "allegro",
// "null" or "wav".
std::string seal_output_in_use();

// Test knobs of the timed outputs: the rate the device really plays at (0:
// the opened rate), and a play position that stops moving.
void seal_true_rate(int hz);
void seal_freeze_position(bool frozen);

enum class SealCall : uint8_t {
  AInitialize,
  AGetAudioNumDevs,
  AGetAudioDevCaps,
  AOpenAudio,
  AOpenVoices,
  ACreateAudioVoice,
  ACreateAudioData,
  AWriteAudioData,
  APrimeVoice,
  ASetVoiceFrequency,
  ASetVoiceVolume,
  ASetVoicePanning,
  AStartVoice,
  AGetVoicePosition,
  AUpdateAudioEx,
  ASetAudioMixerValue,
  AStopVoice,
  ADestroyAudioData,
  ADestroyAudioVoice,
  ACloseVoices,
  ACloseAudio,
  count
};

constexpr int64_t SEAL_NO_ARG = INT64_MIN;

// One call: its arguments (a voice as its slot number, a data record as
// its handle, AGetVoicePosition's answer as its second; SEAL_NO_ARG where
// there is none) and its result.
struct SealCallRecord {
  SealCall call;
  int64_t a, b, c;
  int result;
};

// A commit (AWriteAudioData that succeeded): the record's handle, the byte
// range and the play position (samples) of every voice playing it, as the
// device last looked.
struct SealCommit {
  uint32_t handle;
  uint32_t offset, count;
  std::vector<long> positions;
};

const char* seal_call_name(SealCall call);
// The last 65536 calls in order.
std::vector<SealCallRecord> seal_calls();
// Every call but the per-frame ones (AGetVoicePosition, AUpdateAudioEx,
// AWriteAudioData), in order, none dropped.
const std::vector<SealCallRecord>& seal_setup_calls();
// "Name(a, b, c) = result" with only the arguments the call has.
std::string seal_call_text(const SealCallRecord& record);
uint64_t seal_call_count(SealCall call);
// The last 65536 commits in order.
const std::deque<SealCommit>& seal_commits();
void seal_clear_records();

// Closes whatever is open, forgets the records and the knobs; the output
// choice goes back to automatic.
void seal_reset();

}  // namespace pcmodel
