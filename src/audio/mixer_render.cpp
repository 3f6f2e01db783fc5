// The filtered resampling loops and the straight one's AVX2 form. A block is worked in two passes: the first
// walks the phase, puts every value the filter takes into one straight run
// behind the filter's current window and notes where each output's window
// ends; the second works out the outputs from that run, in a portable form
// or, when the processor has them, in AVX2 forms eight outputs at a time.
// Every form gives the same sums: 32-bit products that wrap.
#include "audio/mixer_render.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZOLT_MIXER_AVX2 1
#endif

#include <algorithm>

#include "audio/mixer.h"
#include "host_cpu.h"

namespace {

constexpr uint32_t MASK = MIXER_ACCUMULATOR_SIZE - 1;
constexpr uint32_t CHUNK = 4096;  // values taken per pass

// The run: the window before the block, then the block's values; read 32 at
// a time past any window's start.
alignas(32) int32_t run32[FIR_MAX_LENGTH + CHUNK + 64];
alignas(32) int16_t run16[FIR_MAX_LENGTH + CHUNK + 64];
uint32_t window_end[CHUNK];  // per output: the index of its newest value

// How a source sample enters the filter.
inline int32_t push_value(int32_t volume, int16_t s) { return volume * s / 256; }
inline int32_t push_value(int32_t volume, int8_t s) { return volume * s; }

inline int32_t dot_portable(const int32_t* taps, const int32_t* w) {
  uint32_t sum = 0;
  for (int k = 0; k < 32; k++) sum += static_cast<uint32_t>(taps[k]) * static_cast<uint32_t>(w[k]);
  return static_cast<int32_t>(sum) >> 15;
}

// Outputs q = 0..count-1 from windows ending at ends[q] into acc from dst.
void outputs_portable(const FirFilter* f, const uint32_t* ends, uint32_t count, int32_t* acc, uint32_t dst) {
  const int m = f->length;
  for (uint32_t q = 0; q < count; q++) {
    acc[dst] += dot_portable(f->taps, run32 + ends[q] + 1 - m);
    dst = (dst + 1) & MASK;
  }
}

#ifdef ZOLT_MIXER_AVX2
// Eight vectors of eight partial sums to one vector of their eight totals.
__attribute__((target("avx2"))) inline __m256i total8(const __m256i* s) {
  const __m256i a = _mm256_hadd_epi32(s[0], s[1]);
  const __m256i b = _mm256_hadd_epi32(s[2], s[3]);
  const __m256i c = _mm256_hadd_epi32(s[4], s[5]);
  const __m256i d = _mm256_hadd_epi32(s[6], s[7]);
  const __m256i ab = _mm256_hadd_epi32(a, b);
  const __m256i cd = _mm256_hadd_epi32(c, d);
  return _mm256_add_epi32(_mm256_permute2x128_si256(ab, cd, 0x20), _mm256_permute2x128_si256(ab, cd, 0x31));
}

__attribute__((target("avx2"))) inline void add8(int32_t* acc, uint32_t dst, __m256i values) {
  if (dst + 8 <= MIXER_ACCUMULATOR_SIZE) {
    auto* p = reinterpret_cast<__m256i*>(acc + dst);
    _mm256_storeu_si256(p, _mm256_add_epi32(_mm256_loadu_si256(p), values));
    return;
  }
  alignas(32) int32_t v[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(v), values);
  for (int i = 0; i < 8; i++) acc[(dst + i) & MASK] += v[i];
}

// 32-bit values times 32-bit taps.
__attribute__((target("avx2"))) void outputs_avx2(const FirFilter* f, const uint32_t* ends, uint32_t count,
                                                  int32_t* acc, uint32_t dst) {
  const int m = f->length;
  const auto* tp = reinterpret_cast<const __m256i*>(f->taps);
  const __m256i t0 = _mm256_load_si256(tp), t1 = _mm256_load_si256(tp + 1), t2 = _mm256_load_si256(tp + 2),
                t3 = _mm256_load_si256(tp + 3);
  uint32_t q = 0;
  for (; q + 8 <= count; q += 8) {
    __m256i s[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i++) {
      const auto* w = reinterpret_cast<const __m256i*>(run32 + ends[q + i] + 1 - m);
      __m256i x = _mm256_mullo_epi32(_mm256_loadu_si256(w), t0);
      x = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_loadu_si256(w + 1), t1));
      x = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_loadu_si256(w + 2), t2));
      s[i] = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_loadu_si256(w + 3), t3));
    }
    add8(acc, dst, _mm256_srai_epi32(total8(s), 15));
    dst = (dst + 8) & MASK;
  }
  outputs_portable(f, ends + q, count - q, acc, dst);
}

// Values that fit 16 bits times the 16-bit taps: sixteen pairs in two
// multiply-adds.
__attribute__((target("avx2"))) void outputs_avx2_narrow(const FirFilter* f, const uint32_t* ends, uint32_t count,
                                                         int32_t* acc, uint32_t dst, uint32_t values) {
  // The run in 16 bits (the packs work within 128-bit halves; the permute
  // puts the halves back in order).
  for (uint32_t i = 0; i < values; i += 16) {
    const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(run32 + i));
    const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(run32 + i + 8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(run16 + i),
                       _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xd8));
  }
  const int m = f->length;
  const auto* tp = reinterpret_cast<const __m256i*>(f->taps16);
  const __m256i t0 = _mm256_load_si256(tp), t1 = _mm256_load_si256(tp + 1);
  uint32_t q = 0;
  for (; q + 8 <= count; q += 8) {
    __m256i s[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i++) {
      const auto* w = reinterpret_cast<const __m256i*>(run16 + ends[q + i] + 1 - m);
      s[i] = _mm256_add_epi32(_mm256_madd_epi16(_mm256_loadu_si256(w), t0),
                              _mm256_madd_epi16(_mm256_loadu_si256(w + 1), t1));
    }
    add8(acc, dst, _mm256_srai_epi32(total8(s), 15));
    dst = (dst + 8) & MASK;
  }
  outputs_portable(f, ends + q, count - q, acc, dst);
}

__attribute__((target("avx2"))) bool run_fits16(uint32_t values) {
  __m256i lo = _mm256_set1_epi32(0), hi = _mm256_set1_epi32(0);
  uint32_t i = 0;
  for (; i + 8 <= values; i += 8) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(run32 + i));
    lo = _mm256_min_epi32(lo, v);
    hi = _mm256_max_epi32(hi, v);
  }
  alignas(32) int32_t l[8], h[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(l), lo);
  _mm256_store_si256(reinterpret_cast<__m256i*>(h), hi);
  int32_t mn = *std::min_element(l, l + 8), mx = *std::max_element(h, h + 8);
  for (; i < values; i++) {
    mn = std::min(mn, run32[i]);
    mx = std::max(mx, run32[i]);
  }
  return mn >= -32768 && mx <= 32767;
}

int detect_form() { return host_cpu::avx2() ? 1 : 0; }
#else
int detect_form() { return 0; }
#endif

int form = detect_form();

template <typename T>
void convert_portable(int32_t* dst, const T* src, uint32_t n, int32_t volume) {
  for (uint32_t i = 0; i < n; i++) dst[i] = push_value(volume, src[i]);
}

#ifdef ZOLT_MIXER_AVX2
// volume x sample / 256, rounded toward zero like the division.
__attribute__((target("avx2"))) inline __m256i scale16(__m256i x, __m256i volume) {
  x = _mm256_mullo_epi32(x, volume);
  return _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_and_si256(_mm256_srai_epi32(x, 31), _mm256_set1_epi32(255))),
                           8);
}
__attribute__((target("avx2"))) void convert_avx2(int32_t* dst, const int16_t* src, uint32_t n, int32_t volume) {
  const __m256i v = _mm256_set1_epi32(volume);
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i x = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), scale16(x, v));
  }
  convert_portable(dst + i, src + i, n - i, volume);
}
__attribute__((target("avx2"))) void convert_avx2(int32_t* dst, const int8_t* src, uint32_t n, int32_t volume) {
  const __m256i v = _mm256_set1_epi32(volume);
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i x = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_mullo_epi32(x, v));
  }
  convert_portable(dst + i, src + i, n - i, volume);
}
#endif

template <typename T>
void convert(int32_t* dst, const T* src, uint32_t n, int32_t volume) {
#ifdef ZOLT_MIXER_AVX2
  if (form == 1) {
    convert_avx2(dst, src, n, volume);
    return;
  }
#endif
  convert_portable(dst, src, n, volume);
}

#ifdef ZOLT_MIXER_AVX2
// ends[j] := m + (p + j x from) / to for j below n (p at or above zero):
// eight quotients at a time in doubles, which hold every numerator exactly
// and whose correctly rounded division never crosses an integer here.
__attribute__((target("avx2"))) void walk_avx2(uint32_t* ends, uint32_t n, uint32_t m, int32_t p, int32_t from,
                                               int32_t to) {
  const double f = from;
  __m256d lo = _mm256_setr_pd(p, p + f, p + 2 * f, p + 3 * f);
  __m256d hi = _mm256_add_pd(lo, _mm256_set1_pd(4 * f));
  const __m256d eight = _mm256_set1_pd(8 * f), divisor = _mm256_set1_pd(to);
  const __m256i base = _mm256_set1_epi32(static_cast<int>(m));
  uint32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m128i q0 = _mm256_cvttpd_epi32(_mm256_div_pd(lo, divisor));
    const __m128i q1 = _mm256_cvttpd_epi32(_mm256_div_pd(hi, divisor));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ends + j), _mm256_add_epi32(_mm256_set_m128i(q1, q0), base));
    lo = _mm256_add_pd(lo, eight);
    hi = _mm256_add_pd(hi, eight);
  }
  for (; j < n; j++) ends[j] = m + static_cast<uint32_t>((p + static_cast<int64_t>(j) * from) / to);
}
#endif

#ifdef ZOLT_MIXER_AVX2
__attribute__((target("avx2"))) uint32_t straight_avx2(int32_t* acc, int32_t volume, const int16_t* src,
                                                       uint32_t count) {
  const __m256i v = _mm256_set1_epi32(volume);
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i lo = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    const __m256i hi = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)));
    auto* p = reinterpret_cast<__m256i*>(acc + i);
    _mm256_storeu_si256(p, _mm256_add_epi32(_mm256_loadu_si256(p), _mm256_srai_epi32(_mm256_mullo_epi32(lo, v), 8)));
    _mm256_storeu_si256(p + 1,
                        _mm256_add_epi32(_mm256_loadu_si256(p + 1), _mm256_srai_epi32(_mm256_mullo_epi32(hi, v), 8)));
  }
  return i;
}
#endif

uint32_t source_index[CHUNK];  // upsampling: the source sample each output holds

template <bool Up, typename T>
uint32_t filter_run(FilterRun& run, const T* src, uint32_t count) {
  const FirFilter* f = run.filter;
  FirHistory* h = run.history;
  const int m = f->length;
  const auto mu = static_cast<uint32_t>(m);
  const int32_t from = run.from, to = run.to, volume = run.volume;
  uint32_t used = 0;
  while (used < count && run.dst != run.dst_end) {
    // The window so far, oldest first.
    const int32_t* window = h->sample + h->index + 1;
    for (int j = 0; j < m; j++) run32[j] = window[j];

    // The phase walk: the values this pass takes and the outputs' windows.
    const uint32_t room = (run.dst_end - run.dst) & MASK;
    int32_t pivot = run.pivot;
    uint32_t pushed = 0, outputs = 0;
    if constexpr (!Up) {
      // A value per source sample; an output when the phase runs below zero.
      const uint32_t limit = std::min(count - used, CHUNK);
      if (pivot >= 0) {
        // From a phase p at or above zero, output j comes at source sample
        // (p + j x from) / to: walk the outputs instead of the samples.
        const auto a = static_cast<uint32_t>(from / to), b = static_cast<uint32_t>(from % to);
        const auto t = static_cast<uint32_t>(to);
        uint32_t k = static_cast<uint32_t>(pivot) / t, r = static_cast<uint32_t>(pivot) % t;
        // The outputs whose sample lies below the limit: p + j x from < limit x to.
        const int64_t span = static_cast<int64_t>(limit) * to - pivot;
        const auto below = static_cast<uint32_t>(span > 0 ? (span + from - 1) / from : 0);
        outputs = std::min(room, below);
        uint32_t* ends = window_end;
#ifdef ZOLT_MIXER_AVX2
        if (form == 1) {
          walk_avx2(ends, outputs, mu, pivot, from, to);
        } else
#endif
          for (uint32_t j = 0; j < outputs; j++) {
            ends[j] = mu + k;
            r += b;
            const uint32_t carry = r >= t;
            k += a + carry;
            r -= carry ? t : 0;
          }
        pushed = outputs == room && outputs > 0 ? ends[outputs - 1] - mu + 1 : limit;
        pivot = static_cast<int32_t>(pivot - static_cast<int64_t>(pushed) * to + static_cast<int64_t>(outputs) * from);
      } else {
        while (pushed < limit && outputs < room) {
          pivot -= to;
          const uint32_t fire = pivot < 0;
          window_end[outputs] = mu + pushed;
          outputs += fire;
          pivot += fire ? from : 0;
          pushed++;
        }
      }
      convert(run32 + m, src + used, pushed, volume);
      used += pushed;
    } else {
      // A value and an output per step; the source moves on when the phase
      // passes zero.
      while (used < count && outputs < room && outputs < CHUNK) {
        source_index[outputs] = used;
        pivot += from;
        const uint32_t advance = pivot > 0;
        used += advance;
        pivot -= advance ? to : 0;
        window_end[outputs] = mu + outputs;
        outputs++;
      }
      pushed = outputs;
      for (uint32_t j = 0; j < pushed; j++) run32[mu + j] = push_value(volume, src[source_index[j]]);
    }
    run.pivot = pivot;

    const uint32_t values = mu + pushed;
#ifdef ZOLT_MIXER_AVX2
    if (form == 1) {
      if (f->fits16 && run_fits16(values))
        outputs_avx2_narrow(f, window_end, outputs, run.acc, run.dst, values);
      else
        outputs_avx2(f, window_end, outputs, run.acc, run.dst);
    } else {
      outputs_portable(f, window_end, outputs, run.acc, run.dst);
    }
#else
    outputs_portable(f, window_end, outputs, run.acc, run.dst);
#endif
    run.dst = (run.dst + outputs) & MASK;

    // The window at the end becomes the history.
    for (int j = 0; j < m; j++) h->sample[j] = h->sample[j + m] = run32[pushed + static_cast<uint32_t>(j)];
    h->index = m - 1;
  }
  return used;
}

}  // namespace

uint32_t mixer_straight_block(int32_t* acc, int32_t volume, const int16_t* src, uint32_t count) {
#ifdef ZOLT_MIXER_AVX2
  if (form == 1) return straight_avx2(acc, volume, src, count);
#else
  (void)acc, (void)volume, (void)src, (void)count;
#endif
  return 0;
}

void mixer_render_select(int f) { form = f != 0 ? detect_form() : 0; }
int mixer_render_form() { return form; }

uint32_t filter_downsample(FilterRun& run, const int16_t* src, uint32_t count) {
  return filter_run<false>(run, src, count);
}
uint32_t filter_downsample(FilterRun& run, const int8_t* src, uint32_t count) {
  return filter_run<false>(run, src, count);
}
uint32_t filter_upsample(FilterRun& run, const int16_t* src, uint32_t count) {
  return filter_run<true>(run, src, count);
}
uint32_t filter_upsample(FilterRun& run, const int8_t* src, uint32_t count) {
  return filter_run<true>(run, src, count);
}
