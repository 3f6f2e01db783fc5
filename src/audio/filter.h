// The mixer's windowed-sinc low-pass filter and its sample histories.
#pragma once

#include <cstdint>

enum { FIR_MAX_COEFFICIENTS = 26, FIR_MAX_LENGTH = 51, FIR_ORDER = 31 };

struct FirFilter {
  // Coefficient 0 is the centre tap, coefficient k the two taps at distance
  // k; units of 1/32768.
  int32_t coef[FIR_MAX_COEFFICIENTS];
  int length;  // odd: 2 x the last non-zero coefficient's index + 1
  // The same taps laid out over the whole window, oldest sample first, and
  // zero past the length; the 16-bit copy is usable when fits16.
  alignas(32) int32_t taps[32];
  alignas(32) int16_t taps16[32];
  bool fits16;
};

// A ring of the filter's length. Every sample is kept twice, at its place
// and one length further on, so that the window from the oldest to the
// newest sample always lies in one piece from index + 1.
struct FirHistory {
  int index;  // where the newest sample is
  int layout;  // the length the ring is laid out for
  alignas(32) int32_t sample[2 * FIR_MAX_LENGTH + 32];
};

// cutoff: a fraction of the filter's rate (below 0.5); order: odd, at most 31.
FirFilter* fir_create_lowpass(double cutoff, int order);
void fir_destroy(FirFilter* filter);
FirHistory* fir_history_create();
void fir_history_destroy(FirHistory* history);
void fir_history_clear(FirHistory* history, const FirFilter* filter);
// Lays the ring out again for a filter of another length.
void fir_history_relayout(FirHistory* history, const FirFilter* filter);

inline void fir_history_push(FirHistory* h, const FirFilter* f, int32_t value) {
  const int m = f->length;
  int i = h->index + 1;
  if (i >= m) i = 0;
  h->index = i;
  h->sample[i] = value;
  h->sample[i + m] = value;
}

// The filtered value at the newest sample: the sum of taps x samples over the
// window, shifted right by 15 (32-bit sums wrap).
inline int32_t fir_output(const FirFilter* f, const FirHistory* h) {
  const int32_t* w = h->sample + h->index + 1;
  uint32_t sum = 0;
  for (int k = 0; k < 32; k++) sum += static_cast<uint32_t>(f->taps[k]) * static_cast<uint32_t>(w[k]);
  return static_cast<int32_t>(sum) >> 15;
}

// The same as fir_output, as the filter describes it: pairs of samples at
// equal distances from the centre times their coefficient; for tests.
int32_t fir_output_reference(const FirFilter* f, const FirHistory* h);
