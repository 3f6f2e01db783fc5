// Speech by phonemes from recorded samples: each write names one of 64
// phonemes and an intonation, and the phoneme's sample of the "votrax" set
// plays on one mixer channel.
#pragma once

#include <cstdint>

struct SampleSet;

// The 64 phoneme names in phoneme order, ended by a null entry; also the
// sample names of the set.
extern const char* const votrax_phonemes[65];

// Loads the sample set and keeps the channel; the set, or null when nothing
// could be loaded (samples off, no files).
SampleSet* votrax_start(int channel);
void votrax_stop();
// Bits 0-5 the phoneme, bits 6-7 the intonation.
void votrax_w(uint8_t data);
// 1 while the channel still plays a phoneme.
int votrax_status_r();
