// 32-bit sums to 16-bit samples, each held to -32768..32767: the loops that
// end a render or a frame, eight samples at a time where the processor has
// SSE2 (its saturating pack is exactly that clamp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline int16_t pack16_one(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// out[i] = a[i] + b[i], held.
inline void pack16_sum(const int32_t* a, const int32_t* b, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i lo = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    const __m128i hi = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 4)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
  }
#endif
  for (; i < n; i++) out[i] = pack16_one(a[i] + b[i]);
}

// out[i] = a[i], held; a is cleared.
inline void pack16_take(int32_t* a, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(a + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)));
    _mm_storeu_si128(p, _mm_setzero_si128());
    _mm_storeu_si128(p + 1, _mm_setzero_si128());
  }
#endif
  for (; i < n; i++) {
    out[i] = pack16_one(a[i]);
    a[i] = 0;
  }
}

// out[2i] = l[i], out[2i + 1] = r[i], held; l and r are cleared.
inline void pack16_take_pairs(int32_t* l, int32_t* r, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    __m128i* pl = reinterpret_cast<__m128i*>(l + i);
    __m128i* pr = reinterpret_cast<__m128i*>(r + i);
    const __m128i vl = _mm_loadu_si128(pl), vr = _mm_loadu_si128(pr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                     _mm_packs_epi32(_mm_unpacklo_epi32(vl, vr), _mm_unpackhi_epi32(vl, vr)));
    _mm_storeu_si128(pl, _mm_setzero_si128());
    _mm_storeu_si128(pr, _mm_setzero_si128());
  }
#endif
  for (; i < n; i++) {
    out[2 * i] = pack16_one(l[i]);
    out[2 * i + 1] = pack16_one(r[i]);
    l[i] = r[i] = 0;
  }
}
