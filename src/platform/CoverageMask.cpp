#include "platform/detail/CoverageMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::detail {

namespace {

// A rectangle's pixels, kept to the box (before turning whole, so that
// far-off rectangles stay in range); empty for one that covers nothing.
PixelRect reachOf(const Rectangle& r, int x0, int y0, int x1, int y1) {
    const double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    // Wholly outside, or not a number: nothing (most of an outline's
    // dashes lie outside any one of its bands).
    if (!(right > x0 && left < x1 && bottom > y0 && top < y1)) return {};
    if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) return {};
    if (!(right > left && bottom > top)) return {};
    auto within = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
    return {within(std::floor(left), x0, x1), within(std::floor(top), y0, y1), within(std::ceil(right), x0, x1),
            within(std::ceil(bottom), y0, y1)};
}

// Shares to bytes: all of a pixel at most, rounded.
void toBytes(const float* from, uint8_t* to, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    // The same steps as below, four at a time: the shares are finite and
    // the conversion truncates, as the cast does.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    auto bytes = [&](const float* p) {
        const __m128 v = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(p), one), zero);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, scale), half));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i lo = _mm_packs_epi32(bytes(from + i), bytes(from + i + 4));
        const __m128i hi = _mm_packs_epi32(bytes(from + i + 8), bytes(from + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) to[i] = uint8_t(std::clamp(from[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

PixelRect coverageMask(std::span<const Rectangle> rects, int x0, int y0, int x1, int y1, std::vector<uint8_t>& mask) {
    mask.clear();
    if (x1 <= x0 || y1 <= y0) return {};
    // Only the part of the box the rectangles reach is worked out: an
    // outline's bands are mostly margin.
    thread_local std::vector<std::pair<const Rectangle*, PixelRect>> reached;
    reached.clear();
    PixelRect box{x1, y1, x0, y0};
    for (const Rectangle& r : rects) {
        const PixelRect at = reachOf(r, x0, y0, x1, y1);
        if (at.empty()) continue;
        reached.push_back({&r, at});
        box = {std::min(box.x0, at.x0), std::min(box.y0, at.y0), std::max(box.x1, at.x1), std::max(box.y1, at.y1)};
    }
    if (box.empty()) return {};
    const size_t bw = size_t(box.x1 - box.x0), bh = size_t(box.y1 - box.y0);
    // Kept between calls: a marching outline asks for its bands every frame.
    thread_local std::vector<float> share;
    share.resize(bw * bh);
    std::memset(share.data(), 0, share.size() * sizeof(float)); // all bits clear is 0.0f
    thread_local std::vector<double> across;
    for (const auto& [rect, at] : reached) {
        const Rectangle& r = *rect;
        const double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
        // Its share of a pixel is the share of its column times that of its
        // row: the columns' shares are worked out once.
        across.resize(size_t(at.x1 - at.x0));
        for (int x = at.x0; x < at.x1; ++x)
            across[size_t(x - at.x0)] = std::min<double>(x + 1, right) - std::max<double>(x, left);
        for (int y = at.y0; y < at.y1; ++y) {
            const double cy = std::min<double>(y + 1, bottom) - std::max<double>(y, top);
            float* row = &share[size_t(y - box.y0) * bw] + (at.x0 - box.x0);
            for (size_t i = 0; i < across.size(); ++i) row[i] += float(across[i] * cy);
        }
    }
    mask.resize(share.size());
    toBytes(share.data(), mask.data(), share.size());
    // A rare large mask is not held on to.
    if (share.capacity() > (size_t(1) << 16)) share = {};
    return box;
}

} // namespace platform::detail
