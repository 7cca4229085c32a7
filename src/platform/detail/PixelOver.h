#pragma once

// Platform-internal: one premultiplied pixel laid over another, as cairo
// composes them.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::detail {

// A premultiplied pixel laid over another: each channel of `d` scaled by
// what `s` leaves through, rounded to nearest as cairo's compositing does
// (x·y + 128, then + its high byte, high byte of that), plus `s`.
#if defined(__SSE2__)
inline uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t through = 255 - (s >> 24);
    if (through == 0) return s;
    const __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), _mm_setzero_si128());
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, _mm_set1_epi16(short(through))), _mm_set1_epi16(0x80));
    t = _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101)); // (t + (t >> 8)) >> 8 for every t up to 65535
    return uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_packus_epi16(t, t), _mm_cvtsi32_si128(int(s)))));
}
#else
inline uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t through = 255 - (s >> 24);
    if (through == 0) return s;
    uint32_t rb = (d & 0x00FF00FFu) * through + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * through + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    const uint32_t kept = ag | rb;
    // Channel by channel, saturating (a colour never exceeds its alpha, so
    // only a pixel that is not premultiplied could reach past 255).
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = ((s >> shift) & 0xFF) + ((kept >> shift) & 0xFF);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}
#endif

// A row of premultiplied pixels laid over another, pixel by pixel as
// over() does; fully transparent ones leave what lies beneath. Four at a
// time where the machine has wide registers: the very same numbers. Four
// opaque ones are copied, four transparent ones passed over.
inline void overRowNarrow(const uint32_t* s, uint32_t* d, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), half = _mm_set1_epi16(0x80),
                  spread = _mm_set1_epi16(0x0101), opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src); // nothing shows through
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // What each source pixel leaves through, in all four of its channels.
        const __m128i through = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
        const __m128i packed = _mm_packs_epi32(through, through);
        const __m128i pairs = _mm_unpacklo_epi16(packed, packed);
        const __m128i first = _mm_unpacklo_epi32(pairs, pairs), second = _mm_unpackhi_epi32(pairs, pairs);
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), first), half);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), second), half);
        lo = _mm_mulhi_epu16(lo, spread);
        hi = _mm_mulhi_epu16(hi, spread);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(_mm_packus_epi16(lo, hi), src));
    }
#endif
    for (; i < n; ++i)
        if (s[i]) d[i] = over(s[i], d[i]);
}

// A row laid over at the strength m of 255: each channel of a source pixel
// scaled by m, rounded as over() rounds, then laid over as over() does, as
// cairo lays a picture through a mask of one alpha. Four at a time where
// the machine has wide registers.
inline void overRowAtNarrow(const uint32_t* s, uint32_t* d, size_t n, uint32_t m) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x0101),
                  strength = _mm_set1_epi16(short(m));
    alignas(16) uint32_t scaled[4];
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
        const __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), strength), half),
                                           spread);
        const __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), strength), half),
                                           spread);
        _mm_store_si128(reinterpret_cast<__m128i*>(scaled), _mm_packus_epi16(lo, hi));
        overRowNarrow(scaled, d + i, 4);
    }
#endif
    for (; i < n; ++i) {
        if (!s[i]) continue;
        uint32_t rb = (s[i] & 0x00FF00FFu) * m + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t ag = ((s[i] >> 8) & 0x00FF00FFu) * m + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        d[i] = over(ag | rb, d[i]);
    }
}


#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVANE_WIDE_PIXELS 1
// Eight pixels at a time where the processor has AVX2 (chosen as the
// program runs): the very same numbers as the rows above.
namespace wide {

__attribute__((target("avx2"))) inline __m256i over8(__m256i src, __m256i dst) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255), half = _mm256_set1_epi16(0x80),
                  spread = _mm256_set1_epi16(0x0101);
    // What each source pixel leaves through, in all four of its channels.
    const __m256i through = _mm256_sub_epi32(full, _mm256_srli_epi32(src, 24));
    const __m256i pairs = _mm256_or_si256(through, _mm256_slli_epi32(through, 16));
    const __m256i first = _mm256_unpacklo_epi32(pairs, pairs), second = _mm256_unpackhi_epi32(pairs, pairs);
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), first), half);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), second), half);
    lo = _mm256_mulhi_epu16(lo, spread);
    hi = _mm256_mulhi_epu16(hi, spread);
    return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), src);
}

__attribute__((target("avx2"))) inline size_t overRow(const uint32_t* s, uint32_t* d, size_t n) {
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(src, src)) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(src, opaque), opaque)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), src); // nothing shows through
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), over8(src, dst));
    }
    return i;
}

__attribute__((target("avx2"))) inline size_t overRowAt(const uint32_t* s, uint32_t* d, size_t n, uint32_t m) {
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80), spread = _mm256_set1_epi16(0x0101),
                  strength = _mm256_set1_epi16(short(m));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(src, src)) continue;
        const __m256i lo = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), strength), half), spread);
        const __m256i hi = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), strength), half), spread);
        const __m256i scaled = _mm256_packus_epi16(lo, hi);
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // An opaque pixel scaled below full strength lets the one beneath through.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), over8(scaled, dst));
    }
    return i;
}

inline bool available() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace wide
#endif

// A row of premultiplied pixels laid over another, as overRowNarrow does,
// eight at a time where the processor allows.
inline void overRow(const uint32_t* s, uint32_t* d, size_t n) {
#if defined(QUORVANE_WIDE_PIXELS)
    if (n >= 8 && wide::available()) {
        const size_t done = wide::overRow(s, d, n);
        s += done;
        d += done;
        n -= done;
    }
#endif
    overRowNarrow(s, d, n);
}

// A row laid over at the strength m of 255, as overRowAtNarrow does, eight
// at a time where the processor allows.
inline void overRowAt(const uint32_t* s, uint32_t* d, size_t n, uint32_t m) {
#if defined(QUORVANE_WIDE_PIXELS)
    if (n >= 8 && wide::available()) {
        const size_t done = wide::overRowAt(s, d, n, m);
        s += done;
        d += done;
        n -= done;
    }
#endif
    overRowAtNarrow(s, d, n, m);
}

} // namespace platform::detail
