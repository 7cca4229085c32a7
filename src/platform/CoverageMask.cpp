#include "platform/detail/CoverageMask.h"

#include <algorithm>
#include <cmath>

namespace platform::detail {

void coverageMask(std::span<const Rectangle> rects, int x0, int y0, int x1, int y1, std::vector<uint8_t>& mask) {
    const int w = std::max(x1 - x0, 0), h = std::max(y1 - y0, 0);
    mask.assign(size_t(w) * size_t(h), 0);
    if (w == 0 || h == 0) return;
    // Kept between calls: a marching outline asks for its bands every frame.
    thread_local std::vector<float> share;
    share.assign(mask.size(), 0.0f);
    thread_local std::vector<double> across;
    for (const Rectangle& r : rects) {
        const double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
        if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) continue;
        if (!(right > left && bottom > top)) continue;
        // The pixels it touches, kept to the box (before turning whole, so
        // that far-off rectangles stay in range).
        auto within = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
        const int ix0 = within(std::floor(left), x0, x1), ix1 = within(std::ceil(right), x0, x1);
        const int iy0 = within(std::floor(top), y0, y1), iy1 = within(std::ceil(bottom), y0, y1);
        // Its share of a pixel is the share of its column times that of its
        // row: the columns' shares are worked out once.
        across.resize(size_t(std::max(ix1 - ix0, 0)));
        for (int x = ix0; x < ix1; ++x)
            across[size_t(x - ix0)] = std::min<double>(x + 1, right) - std::max<double>(x, left);
        for (int y = iy0; y < iy1; ++y) {
            const double cy = std::min<double>(y + 1, bottom) - std::max<double>(y, top);
            float* row = &share[size_t(y - y0) * size_t(w)] + (ix0 - x0);
            for (size_t i = 0; i < across.size(); ++i) row[i] += float(across[i] * cy);
        }
    }
    const float* from = share.data();
    uint8_t* to = mask.data();
    for (size_t i = 0, n = mask.size(); i < n; ++i) to[i] = uint8_t(std::clamp(from[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    // A rare large mask is not held on to.
    if (share.capacity() > (size_t(1) << 16)) share = {};
}

} // namespace platform::detail
