// The filtered resampling loops in a portable form and in AVX2 forms picked
// at run time. Every form gives the same sums: 32-bit products that wrap.
#include "audio/mixer_render.h"

#include <immintrin.h>

#include <algorithm>

#include "audio/mixer.h"

namespace {

constexpr uint32_t MASK = MIXER_ACCUMULATOR_SIZE - 1;

// How a source sample enters the filter.
inline int32_t push_value(int32_t volume, int16_t s) { return volume * s / 256; }
inline int32_t push_value(int32_t volume, int8_t s) { return volume * s; }

// The loudest volume whose pushed values all stay within 16 bits.
constexpr int32_t NARROW_VOLUME = 256;

struct PortableFir {
  static int32_t output(const FirFilter* f, const FirHistory* h) { return fir_output(f, h); }
};

#if defined(__x86_64__) || defined(__i386__)
// 32-bit taps times 32-bit samples, eight at a time.
struct Avx2Fir {
  __attribute__((target("avx2"))) static int32_t output(const FirFilter* f, const FirHistory* h) {
    const int32_t* w = h->sample + h->index + 1;
    const auto* t = reinterpret_cast<const __m256i*>(f->taps);
    __m256i s = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)), _mm256_load_si256(t));
    s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8)),
                                               _mm256_load_si256(t + 1)));
    s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16)),
                                               _mm256_load_si256(t + 2)));
    s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 24)),
                                               _mm256_load_si256(t + 3)));
    __m128i r = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0x4e));
    r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0xb1));
    return _mm_cvtsi128_si32(r) >> 15;
  }
};

// Samples that fit 16 bits, packed, times the 16-bit taps: sixteen pairs in
// two multiply-adds.
struct Avx2NarrowFir {
  __attribute__((target("avx2"))) static int32_t output(const FirFilter* f, const FirHistory* h) {
    const int32_t* w = h->sample + h->index + 1;
    const __m256i lo = _mm256_packs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8)));
    const __m256i hi = _mm256_packs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 24)));
    const auto* t = reinterpret_cast<const __m256i*>(f->taps16);
    const __m256i s = _mm256_add_epi32(_mm256_madd_epi16(lo, _mm256_load_si256(t)),
                                       _mm256_madd_epi16(hi, _mm256_load_si256(t + 1)));
    __m128i r = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0x4e));
    r = _mm_add_epi32(r, _mm_shuffle_epi32(r, 0xb1));
    return _mm_cvtsi128_si32(r) >> 15;
  }
};
#endif

template <typename Fir, typename T>
__attribute__((always_inline)) inline uint32_t downsample_loop(FilterRun& run, const T* src, uint32_t count) {
  const FirFilter* f = run.filter;
  FirHistory* h = run.history;
  int32_t* acc = run.acc;
  uint32_t dst = run.dst;
  const uint32_t dst_end = run.dst_end;
  int32_t pivot = run.pivot;
  const int32_t from = run.from, to = run.to, volume = run.volume;
  uint32_t i = 0;
  while (i < count && dst != dst_end) {
    fir_history_push(h, f, push_value(volume, src[i]));
    pivot -= to;
    if (pivot < 0) {
      pivot += from;
      acc[dst] += Fir::output(f, h);
      dst = (dst + 1) & MASK;
    }
    i++;
  }
  run.dst = dst;
  run.pivot = pivot;
  return i;
}

template <typename Fir, typename T>
__attribute__((always_inline)) inline uint32_t upsample_loop(FilterRun& run, const T* src, uint32_t count) {
  const FirFilter* f = run.filter;
  FirHistory* h = run.history;
  int32_t* acc = run.acc;
  uint32_t dst = run.dst;
  const uint32_t dst_end = run.dst_end;
  int32_t pivot = run.pivot;
  const int32_t from = run.from, to = run.to, volume = run.volume;
  uint32_t i = 0;
  while (i < count && dst != dst_end) {
    fir_history_push(h, f, push_value(volume, src[i]));
    pivot += from;
    if (pivot > 0) {
      i++;
      pivot -= to;
    }
    acc[dst] += Fir::output(f, h);
    dst = (dst + 1) & MASK;
  }
  run.dst = dst;
  run.pivot = pivot;
  return i;
}

template <typename T>
uint32_t portable_down(FilterRun& run, const T* src, uint32_t count) {
  return downsample_loop<PortableFir>(run, src, count);
}
template <typename T>
uint32_t portable_up(FilterRun& run, const T* src, uint32_t count) {
  return upsample_loop<PortableFir>(run, src, count);
}

#if defined(__x86_64__) || defined(__i386__)
template <typename T>
__attribute__((target("avx2"))) uint32_t avx2_down(FilterRun& run, const T* src, uint32_t count) {
  return downsample_loop<Avx2Fir>(run, src, count);
}
template <typename T>
__attribute__((target("avx2"))) uint32_t avx2_up(FilterRun& run, const T* src, uint32_t count) {
  return upsample_loop<Avx2Fir>(run, src, count);
}
template <typename T>
__attribute__((target("avx2"))) uint32_t avx2_narrow_down(FilterRun& run, const T* src, uint32_t count) {
  return downsample_loop<Avx2NarrowFir>(run, src, count);
}
template <typename T>
__attribute__((target("avx2"))) uint32_t avx2_narrow_up(FilterRun& run, const T* src, uint32_t count) {
  return upsample_loop<Avx2NarrowFir>(run, src, count);
}

int detect_form() { return __builtin_cpu_supports("avx2") ? 1 : 0; }
#else
int detect_form() { return 0; }
#endif

int form = detect_form();

// A history that took wide values keeps them for one filter length of
// pushes; the narrow form waits until they are gone.
template <typename T, typename Loop>
uint32_t run_block(FilterRun& run, const T* src, uint32_t count, Loop portable, Loop wide, Loop narrow) {
  if (form == 0) return portable(run, src, count);
  FirHistory* h = run.history;
  const bool narrow_block = run.volume <= NARROW_VOLUME && run.volume >= 0;
  if (narrow_block && h->wide_pushes == 0 && run.filter->fits16) return narrow(run, src, count);
  const uint32_t used = wide(run, src, count);
  if (!narrow_block)
    h->wide_pushes = run.filter->length;
  else
    h->wide_pushes = std::max(0, h->wide_pushes - static_cast<int>(std::min<uint32_t>(used, 1u << 20)));
  return used;
}

}  // namespace

void mixer_render_select(int f) { form = f != 0 ? detect_form() : 0; }
int mixer_render_form() { return form; }

#if defined(__x86_64__) || defined(__i386__)
uint32_t filter_downsample(FilterRun& run, const int16_t* src, uint32_t count) {
  return run_block(run, src, count, portable_down<int16_t>, avx2_down<int16_t>, avx2_narrow_down<int16_t>);
}
uint32_t filter_downsample(FilterRun& run, const int8_t* src, uint32_t count) {
  return run_block(run, src, count, portable_down<int8_t>, avx2_down<int8_t>, avx2_narrow_down<int8_t>);
}
uint32_t filter_upsample(FilterRun& run, const int16_t* src, uint32_t count) {
  return run_block(run, src, count, portable_up<int16_t>, avx2_up<int16_t>, avx2_narrow_up<int16_t>);
}
uint32_t filter_upsample(FilterRun& run, const int8_t* src, uint32_t count) {
  return run_block(run, src, count, portable_up<int8_t>, avx2_up<int8_t>, avx2_narrow_up<int8_t>);
}
#else
uint32_t filter_downsample(FilterRun& run, const int16_t* src, uint32_t count) { return portable_down(run, src, count); }
uint32_t filter_downsample(FilterRun& run, const int8_t* src, uint32_t count) { return portable_down(run, src, count); }
uint32_t filter_upsample(FilterRun& run, const int16_t* src, uint32_t count) { return portable_up(run, src, count); }
uint32_t filter_upsample(FilterRun& run, const int8_t* src, uint32_t count) { return portable_up(run, src, count); }
#endif
