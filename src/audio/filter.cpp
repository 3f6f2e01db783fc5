// Windowed-sinc low-pass filters (Hamming window) for the mixer's resampler.
#include "audio/filter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Designs symmetric low-pass taps in 1/32768 units and manages the sample rings they run over. One
// half of the taps is computed, divided by the sum of all taps for unit gain at DC, trimmed of
// trailing zeros and mirrored about the centre. A history must be cleared or relaid out for a
// filter before samples are pushed through it.
FirFilter* fir_create_lowpass(double cutoff, int order) {
  auto* f = new (std::nothrow) FirFilter{};
  if (!f) return nullptr;
  if (order > FIR_ORDER) order = FIR_ORDER;
  if (order < 3) order = 3;
  // FIR_ORDER is odd, so rounding up cannot pass it: 30 becomes 31.
  order |= 1;

  const double pi = 3.14159265358979323846;
  double h0 = 2 * cutoff;
  double c[FIR_MAX_COEFFICIENTS] = {};
  f->coef[0] = static_cast<int32_t>(h0 * 32768);
  double sum = h0;
  int n = (order - 1) / 2;
  for (int j = 1; j <= n; j++) {
    // The window weighs 1 at the centre, so coefficient 0 needs no factor, and falls to 0.08 at j
    // = n.
    c[j] = std::sin(j * 2 * pi * cutoff) / (j * pi) * (0.54 - 0.46 * std::cos((n + j) * 2 * pi / (order - 1)));
    f->coef[j] = static_cast<int32_t>(c[j] * 32768);
    sum += 2 * c[j];
  }
  for (int j = 0; j <= n; j++) f->coef[j] = static_cast<int32_t>(f->coef[j] / sum);
  while (n > 0 && f->coef[n] == 0) n--;
  f->length = 2 * n + 1;

  // The window's taps, oldest sample first.
  f->fits16 = true;
  for (int j = 0; j < f->length; j++) {
    f->taps[j] = f->coef[std::abs(n - j)];
    if (f->taps[j] < -32768 || f->taps[j] > 32767) f->fits16 = false;
  }
  if (f->fits16)
    for (int k = 0; k < 32; k++) f->taps16[k] = static_cast<int16_t>(f->taps[k]);
  return f;
}

void fir_destroy(FirFilter* filter) { delete filter; }

FirHistory* fir_history_create() { return new (std::nothrow) FirHistory{}; }

void fir_history_destroy(FirHistory* history) { delete history; }

void fir_history_clear(FirHistory* history, const FirFilter* filter) {
  history->index = 0;
  history->layout = filter->length;
  std::memset(history->sample, 0, sizeof history->sample);
}

void fir_history_relayout(FirHistory* history, const FirFilter* filter) {
  const int m = filter->length;
  if (history->layout == m) return;
  for (int j = 0; j < m; j++) history->sample[j + m] = history->sample[j];
  // The window ends at index + m, so a larger index would run past the second copy: going from 31
  // to 21, index 25 becomes 20.
  if (history->index >= m) history->index = m - 1;
  history->layout = m;
}

int32_t fir_output_reference(const FirFilter* f, const FirHistory* h) {
  const int m = f->length;
  int newest = h->index;
  int oldest = newest + 1 == m ? 0 : newest + 1;
  uint32_t sum = 0;
  for (int k = m / 2; k > 0; k--) {
    sum += (static_cast<uint32_t>(h->sample[oldest]) + static_cast<uint32_t>(h->sample[newest])) * static_cast<uint32_t>(f->coef[k]);
    newest = newest == 0 ? m - 1 : newest - 1;
    oldest = oldest + 1 == m ? 0 : oldest + 1;
  }
  // Both walks have met at the centre: with m = 5 and index 1, the pairs are (2, 1) and (3, 0),
  // leaving 4.
  sum += static_cast<uint32_t>(f->coef[0]) * static_cast<uint32_t>(h->sample[newest]);
  return static_cast<int32_t>(sum) >> 15;
}
