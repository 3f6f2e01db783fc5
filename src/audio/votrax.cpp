// Phoneme speech from a sample set.
#include "audio/votrax.h"

#include "audio/mixer.h"
#include "common.h"
#include "log.h"

// Turns a written byte into a sample on one mixer channel: votrax_start loads the set under these
// names, and votrax_w uses the phoneme number as index into both.
const char* const votrax_phonemes[65] = {
    "EH3", "EH2", "EH1", "PA0", "DT",  "A1",  "A2",  "ZH",  "AH2", "I3",  "I2",  "I1",  "M",   "N",   "B",  "V",
    "CH",  "SH",  "Z",   "AW1", "NG",  "AH1", "OO1", "OO",  "L",   "K",   "J",   "H",   "G",   "F",   "D",  "S",
    "A",   "AY",  "Y1",  "UH3", "AH",  "P",   "O",   "I",   "U",   "Y",   "T",   "R",   "E",   "W",   "AE", "AE1",
    "AW2", "UH2", "UH1", "UH",  "O2",  "O1",  "IU",  "U1",  "THV", "TH",  "ER",  "EH",  "E1",  "AW",  "PA1", "STOP",
    nullptr};

namespace {

constexpr int kBaseFrequency = 8000;
constexpr int kBaseVolume = 230;
constexpr int kStop = 63;

SampleSet* samples = nullptr;
int speech_channel = 0;

}  // namespace

SampleSet* votrax_start(int channel) {
  const char* names[65];
  for (int i = 0; i < 65; i++) names[i] = votrax_phonemes[i];
  samples = load_sample_set(names, "votrax");
  speech_channel = channel;
  return samples;
}

void votrax_stop() {
  free_sample_set(samples);
  samples = nullptr;
}

void votrax_w(uint8_t data) {
  const int phoneme = data & 0x3F;
  const int intonation = data >> 6;
  log_printf("Speech : %s at intonation %d\n", votrax_phonemes[phoneme], intonation);
  // Comes before the checks below, so a stop works without a loaded set too.
  if (phoneme == kStop) mixer_sample_stop(speech_channel);
  if (!samples || phoneme >= samples->total) return;
  const Sample* s = samples->sample[phoneme];
  if (!s) return;
  // Intonations 0 to 3 give volumes 230, 233, 236 and 239 and rates of 8000, 8256, 8512 and 8768.
  // Byte 0x41 is thus EH2 at volume 233 and rate 8256.
  mixer_set_channel_volume(speech_channel, kBaseVolume + intonation * 800 / 255);
  mixer_start_sample(speech_channel, s->data, s->length, kBaseFrequency + 256 * intonation, 0);
}

int votrax_status_r() { return mixer_sample_playing(speech_channel); }
