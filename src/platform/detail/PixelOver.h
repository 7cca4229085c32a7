#pragma once

// Platform-internal: one premultiplied pixel laid over another, as cairo
// composes them.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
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

} // namespace platform::detail
