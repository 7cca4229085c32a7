#include "platform/detail/AffineResampler.h"
#include "platform/detail/PixelOver.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::detail {

namespace {

// Sample positions in source pixels, with 32 bits of fraction: finer than
// cairo's 16, so a position is the exact one to well within what the
// 7-bit smoothing weights can show.
constexpr int kFraction = 32;
constexpr int64_t kOne = int64_t(1) << kFraction;
constexpr int64_t kHalf = kOne / 2;
// Bits of a smoothing weight. Seven, as cairo uses, so a picture drawn
// either way comes out alike (blend() counts on it).
constexpr int kWeightBits = 7;

int64_t toFixed(double v) { return int64_t(std::llround(std::ldexp(v, kFraction))); }

// The first i of [0, n] at which a condition that, once true, stays true
// holds (n when it never does), searched from a guess: a row's bounds are
// guessed in floating point and settled exactly in a step or two, without
// the integer divisions that would otherwise cost more than the row itself.
template <class Holds>
int settle(double guess, int n, Holds&& holds) {
    int i = guess > n ? n : guess > 0 ? int(guess) : 0;
    while (i > 0 && holds(i - 1)) --i;
    while (i < n && !holds(i)) ++i;
    return i;
}

// The indices i of [0, n) for which lo <= start + i·step < hi, as [first, last).
// `inverse` is 1 / step (any value when step is 0): a guess needs no division.
void span(int64_t start, int64_t step, double inverse, int64_t lo, int64_t hi, int n, int& first, int& last) {
    const auto at = [&](int i) { return start + int64_t(i) * step; };
    if (step == 0) {
        first = 0;
        last = lo <= start && start < hi ? n : 0;
    } else if (step > 0) {
        first = settle(double(lo - start) * inverse, n, [&](int i) { return at(i) >= lo; });
        last = settle(double(hi - start) * inverse, n, [&](int i) { return at(i) >= hi; });
    } else {
        first = settle(double(hi - start) * inverse, n, [&](int i) { return at(i) < hi; });
        last = settle(double(lo - start) * inverse, n, [&](int i) { return at(i) < lo; });
    }
    last = std::max(first, last);
}

// The four neighbours weighted by (128 − wx, wx) × (128 − wy, wy), the
// weights adding up to 16384: each channel is the sum over 16384, rounded
// down, so a colour never exceeds its alpha. Wide registers do it where the
// machine has them; the plain version gives the very same numbers.
#if defined(__SSE2__)
inline uint32_t blend(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int wx, int wy) {
    const __m128i zero = _mm_setzero_si128();
    // Both rows as eight 16-bit channels, left pixel then right.
    const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(uint64_t(tr) << 32 | tl)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(uint64_t(br) << 32 | bl)), zero);
    // Down the columns: 255 × 128 at most, within a signed 16-bit lane.
    const __m128i column = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - wy))),
                                         _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wy))));
    // Across: each channel's left and right side by side, weighed and added in 32 bits.
    const __m128i sides = _mm_unpacklo_epi16(column, _mm_srli_si128(column, 8));
    __m128i sum = _mm_madd_epi16(sides, _mm_set1_epi32(int(uint32_t(wx) << 16 | uint32_t(128 - wx))));
    sum = _mm_srli_epi32(sum, 14);
    sum = _mm_packs_epi32(sum, sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#else
// A premultiplied pixel's channels in two words, each channel in a 32-bit
// lane, so four weighted neighbours add up without one lane spilling into
// the next: alpha and green, red and blue.
inline uint64_t laneAG(uint32_t p) {
    uint64_t x = (p >> 8) & 0x00FF00FFu;
    return (x | (x << 16)) & 0x000000FF000000FFull;
}
inline uint64_t laneRB(uint32_t p) {
    uint64_t x = p & 0x00FF00FFu;
    return (x | (x << 16)) & 0x000000FF000000FFull;
}
inline uint32_t blend(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int wx, int wy) {
    const uint64_t wbr = uint64_t(wx * wy);
    const uint64_t wbl = uint64_t((128 - wx) * wy);
    const uint64_t wtr = uint64_t(wx * (128 - wy));
    const uint64_t wtl = 16384 - wbr - wbl - wtr;
    uint64_t ag = laneAG(tl) * wtl + laneAG(tr) * wtr + laneAG(bl) * wbl + laneAG(br) * wbr;
    uint64_t rb = laneRB(tl) * wtl + laneRB(tr) * wtr + laneRB(bl) * wbl + laneRB(br) * wbr;
    ag = (ag >> 14) & 0x000000FF000000FFull;
    rb = (rb >> 14) & 0x000000FF000000FFull;
    return uint32_t((ag >> 32) << 24 | (rb >> 32) << 16 | (ag & 0xFF) << 8 | (rb & 0xFF));
}
#endif

struct Steps {
    int64_t u0, v0;   // the source position of the centre of target pixel (0, 0)
    int64_t ux, vx;   // one target pixel to the right
    int64_t uy, vy;   // one target pixel down
    double inverseUx = 0, inverseVx = 0; // 1 / ux, 1 / vx (0 for a step of 0)
};

// The target pixels of a row whose sample positions
// (u, v) = (u0, v0) + i·(ux, vx) lie in [ulo, uhi) × [vlo, vhi).
struct Reach {
    int first = 0, last = 0;
    Reach(int64_t u0, int64_t v0, const Steps& s, int64_t ulo, int64_t uhi, int64_t vlo, int64_t vhi, int n) {
        int a0, a1, b0, b1;
        span(u0, s.ux, s.inverseUx, ulo, uhi, n, a0, a1);
        span(v0, s.vx, s.inverseVx, vlo, vhi, n, b0, b1);
        first = std::max(a0, b0);
        last = std::max(first, std::min(a1, b1));
    }
};

// How many target pixels in a row, from one whose sampled source pixel
// lies `d` pixels (along either axis) from anything visible, surely see
// only transparent pixels. `reach` is how far around that pixel a sample
// looks: 0 for the nearest pixel, 1 for the four neighbours. After t more
// target pixels the position has moved by at most t·far (the larger step
// along either axis) and the sampled pixel by the whole pixels next above
// that, so the t-th is sure while that plus the reach stays below d.
struct Skips {
    int32_t count[256];
    int64_t du[256], dv[256]; // how far `count` target pixels move the position
    Skips(const Steps& s, int reach, bool needed) {
        if (!needed) return;
        const int64_t far = std::max(s.ux < 0 ? -s.ux : s.ux, s.vx < 0 ? -s.vx : s.vx);
        constexpr int kAll = 1 << 20; // more than a row holds
        for (int d = 0; d < 256; ++d) {
            int n = 0;
            if (d > reach) {
                // This one, and the most further ones t with t·far <= d − 1 − reach.
                const int64_t room = int64_t(d - 1 - reach) << kFraction;
                n = 1 + (far == 0 ? kAll : settle(double(room) / double(far), kAll, [&](int t) { return int64_t(t + 1) * far > room; }));
            }
            count[d] = n;
            du[d] = n * s.ux;
            dv[d] = n * s.vx;
        }
    }
    // Steps target pixel i, at position (u, v), over the empty space the
    // map value d promises (i reaches `last` when that is the rest of the
    // span). False: none, the pixel is to be sampled. The step comes from
    // tables, not a product: this chain of loads is what empty space costs.
    bool step(uint8_t d, int& i, int last, int64_t& u, int64_t& v) const {
        const int n = count[d];
        if (n <= 0) return false;
        if (n >= last - i) {
            i = last;
            return true;
        }
        i += n;
        u += du[d];
        v += dv[d];
        return true;
    }
};

// How a sample lands: written as it is into a picture of its own, or laid
// over what the target holds.
template <bool Over>
inline void store(uint32_t value, uint32_t& out) {
    if constexpr (Over) out = over(value, out);
    else out = value;
}

// One smoothed sample from four neighbours; transparent ones leave the
// target as it is.
template <bool Over>
inline void smoothSample(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int64_t u, int64_t v, uint32_t& out) {
    if ((tl | tr | bl | br) == 0) return;
    if (tl == tr && tl == bl && tl == br) {
        store<Over>(tl, out);
        return;
    }
    constexpr int shift = kFraction - kWeightBits;
    constexpr int64_t mask = (1 << kWeightBits) - 1;
    store<Over>(blend(tl, tr, bl, br, int((u >> shift) & mask), int((v >> shift) & mask)), out);
}

// The picture's pixels to make, [x0, x1) × [y0, y1), and where they go:
// picture pixel (i, j) is `rows[(j + dy) · stride + i + dx]`.
struct Output {
    uint32_t* rows = nullptr;
    int64_t stride = 0;
    int dx = 0, dy = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Picture row j, indexed by picture column plus dx.
    uint32_t* row(int j) const { return rows + (int64_t(j) + dy) * stride; }
};

// `clear`, when given, is the source's map of empty space (see measure()).
template <bool Over>
void resampleSmooth(const PixelView& src, const Output& dst, const Steps& s, const uint8_t* clear) {
    const int64_t w = src.width, h = src.height;
    const size_t stride = size_t(src.stride);
    const Skips skips(s, 1, clear != nullptr);
    const auto at = [&](int64_t x, int64_t y) {
        return uint64_t(x) < uint64_t(w) && uint64_t(y) < uint64_t(h) ? src.pixels[size_t(y) * stride + size_t(x)] : 0u;
    };
    // The rows ahead, asked for early: between frames the source and its
    // map leave the processor's caches, and a turned row crosses source
    // rows that the processor cannot guess.
    constexpr int kRowsAhead = 2;
    const auto askEarly = [&](int j) {
        if (j >= dst.y1) return;
        const int64_t ur = s.u0 + s.uy * j - kHalf, vr = s.v0 + s.vy * j - kHalf;
        const Reach inside(ur, vr, s, 0, (w - 1) * kOne, 0, (h - 1) * kOne, dst.x1);
        const int first = std::max(inside.first, dst.x0), last = std::min(inside.last, dst.x1);
        if (first >= last) return;
        // One look every 8 source pixels along the row: a cache line holds 16.
        const int64_t far = std::max(s.ux < 0 ? -s.ux : s.ux, s.vx < 0 ? -s.vx : s.vx);
        const int every = far > 0 ? int(std::clamp<int64_t>((int64_t(8) << kFraction) / far, 1, 64)) : 64;
        for (int i = first; i < last + every; i += every) {
            const int k = std::min(i, last - 1);
            const size_t x = size_t((ur + s.ux * k) >> kFraction), y = size_t((vr + s.vx * k) >> kFraction);
            __builtin_prefetch(src.pixels + y * stride + x);
            __builtin_prefetch(src.pixels + (y + 1) * stride + x);
            if (clear) __builtin_prefetch(clear + y * size_t(w) + x);
        }
    };
    for (int j = dst.y0; j < std::min(dst.y0 + kRowsAhead, dst.y1); ++j) askEarly(j);
    for (int j = dst.y0; j < dst.y1; ++j) {
        askEarly(j + kRowsAhead);
        // The top left neighbour's position: half a pixel up and to the left.
        const int64_t ur = s.u0 + s.uy * j - kHalf, vr = s.v0 + s.vy * j - kHalf;
        // Neighbourhoods from (−1, −1) to (w − 1, h − 1) reach the source;
        // those from (0, 0) to (w − 2, h − 2) lie wholly inside it.
        Reach reach(ur, vr, s, -kOne, w * kOne, -kOne, h * kOne, dst.x1);
        reach.first = std::max(reach.first, dst.x0);
        reach.last = std::max(reach.last, reach.first);
        Reach inside(ur, vr, s, 0, (w - 1) * kOne, 0, (h - 1) * kOne, dst.x1);
        inside.first = std::clamp(inside.first, reach.first, reach.last);
        inside.last = std::clamp(inside.last, inside.first, reach.last);
        uint32_t* out = dst.row(j) + dst.dx;
        const auto edge = [&](int from, int to) {
            int64_t u = ur + s.ux * from, v = vr + s.vx * from;
            for (int i = from; i < to; ++i, u += s.ux, v += s.vx) {
                const int64_t x = u >> kFraction, y = v >> kFraction;
                smoothSample<Over>(at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1), u, v, out[i]);
            }
        };
        edge(reach.first, inside.first);
        int64_t u = ur + s.ux * inside.first, v = vr + s.vx * inside.first;
        for (int i = inside.first; i < inside.last;) {
            const size_t x = size_t(u >> kFraction), y = size_t(v >> kFraction);
            if (clear && skips.step(clear[y * size_t(w) + x], i, inside.last, u, v)) continue;
            const uint32_t* p = src.pixels + y * stride + x;
            smoothSample<Over>(p[0], p[1], p[stride], p[stride + 1], u, v, out[i]);
            ++i;
            u += s.ux;
            v += s.vx;
        }
        edge(inside.last, reach.last);
    }
}

template <bool Over>
void resampleNearest(const PixelView& src, const Output& dst, const Steps& s, const uint8_t* clear) {
    const int64_t w = src.width, h = src.height;
    const size_t stride = size_t(src.stride);
    const Skips skips(s, 0, clear != nullptr);
    for (int j = dst.y0; j < dst.y1; ++j) {
        // A centre that falls on the border between two source pixels takes
        // the one above or to the left: one step back. (Cairo's choice there
        // turns on how its coarser positions happen to round.)
        const int64_t ur = s.u0 + s.uy * j - 1, vr = s.v0 + s.vy * j - 1;
        Reach reach(ur, vr, s, 0, w * kOne, 0, h * kOne, dst.x1);
        reach.first = std::max(reach.first, dst.x0);
        reach.last = std::max(reach.last, reach.first);
        uint32_t* out = dst.row(j) + dst.dx;
        int64_t u = ur + s.ux * reach.first, v = vr + s.vx * reach.first;
        for (int i = reach.first; i < reach.last;) {
            const size_t x = size_t(u >> kFraction), y = size_t(v >> kFraction);
            if (clear && skips.step(clear[y * size_t(w) + x], i, reach.last, u, v)) continue;
            const uint32_t p = src.pixels[y * stride + x];
            if (p) store<Over>(p, out[i]);
            ++i;
            u += s.ux;
            v += s.vx;
        }
    }
}

// Largest step and start, in source pixels, that keep every sample
// position of a 4096-pixel target well inside 64-bit fixed point.
constexpr double kMaxStep = 16384;
constexpr double kMaxStart = 1 << 20;
constexpr int kMaxSize = 1 << 15;
constexpr int64_t kMapLimit = 4096 * 4096; // source pixels

bool inverse(const Matrix& m, Steps& s) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || det == 0) return false;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double itx = (m.c * m.ty - m.d * m.tx) / det, ity = (m.b * m.tx - m.a * m.ty) / det;
    const double u0 = ia * 0.5 + ic * 0.5 + itx, v0 = ib * 0.5 + id * 0.5 + ity;
    for (double step : {ia, ib, ic, id})
        if (!(std::fabs(step) <= kMaxStep)) return false;
    if (!(std::fabs(u0) <= kMaxStart && std::fabs(v0) <= kMaxStart)) return false;
    s = {toFixed(u0), toFixed(v0), toFixed(ia), toFixed(ib), toFixed(ic), toFixed(id)};
    s.inverseUx = s.ux ? 1.0 / double(s.ux) : 0;
    s.inverseVx = s.vx ? 1.0 / double(s.vx) : 0;
    return true;
}

// `picture` is the size of the picture the matrix maps into; `out` says
// which of its pixels to make and where they go.
void run(const PixelView& source, int pictureWidth, int pictureHeight, const Output& out, bool over, const Matrix& m,
         bool smoothing, const uint8_t* clear) {
    Steps s;
    if (!AffineResampler::handles(m, source.width, source.height, pictureWidth, pictureHeight) || !inverse(m, s))
        return;
    if (out.x1 <= out.x0 || out.y1 <= out.y0) return;
    if (smoothing) {
        if (over) resampleSmooth<true>(source, out, s, clear);
        else resampleSmooth<false>(source, out, s, clear);
    } else {
        if (over) resampleNearest<true>(source, out, s, clear);
        else resampleNearest<false>(source, out, s, clear);
    }
}

// All of a picture of its own.
Output whole(const PixelView& target) {
    Output out;
    out.rows = target.pixels;
    out.stride = target.stride;
    out.x1 = target.width;
    out.y1 = target.height;
    return out;
}

void run(const PixelView& source, const PixelView& target, const Matrix& m, bool smoothing, const uint8_t* clear) {
    run(source, target.width, target.height, whole(target), false, m, smoothing, clear);
}

} // namespace

bool AffineResampler::handles(const Matrix& m, int sourceWidth, int sourceHeight, int targetWidth,
                              int targetHeight) {
    if (sourceWidth < 1 || sourceHeight < 1 || sourceWidth > kMaxSize || sourceHeight > kMaxSize) return false;
    if (targetWidth < 0 || targetHeight < 0 || targetWidth > 4096 || targetHeight > 4096) return false;
    Steps s;
    return inverse(m, s);
}

const uint8_t* AffineResampler::mapFor(const PixelView& source, uint64_t sourceKey) {
    // A map of a very large picture would cost more memory than it saves time.
    if (int64_t(source.width) * source.height > kMapLimit) {
        clearance_.clear();
        measured_ = false;
        return nullptr;
    }
    if (!measured_ || key_ != sourceKey || width_ != source.width || height_ != source.height) {
        // Mapped the second time the same pixels come: a picture whose
        // pixels change every frame never pays for a map.
        if (seen_ != sourceKey) {
            seen_ = sourceKey;
            return nullptr;
        }
        measure(source);
        key_ = sourceKey;
    }
    return clearance_.empty() ? nullptr : clearance_.data();
}

void AffineResampler::resample(const PixelView& source, uint64_t sourceKey, const PixelView& target, const Matrix& m,
                               bool smoothing) {
    const uint8_t* clear = mapFor(source, sourceKey);
    run(source, target, m, smoothing, clear);
}

void AffineResampler::resampleOver(const PixelView& source, uint64_t sourceKey, const PixelView& target,
                                   int pictureWidth, int pictureHeight, int pictureX, int pictureY, const Matrix& m,
                                   bool smoothing, int x0, int y0, int x1, int y1) {
    // The window in the target: inside the target, the picture and the clip.
    x0 = std::max({x0, 0, pictureX});
    y0 = std::max({y0, 0, pictureY});
    x1 = std::min({x1, target.width, pictureX + pictureWidth});
    y1 = std::min({y1, target.height, pictureY + pictureHeight});
    if (x1 <= x0 || y1 <= y0) return;
    Output out;
    out.rows = target.pixels;
    out.stride = target.stride;
    out.dx = pictureX;
    out.dy = pictureY;
    out.x0 = x0 - pictureX;
    out.y0 = y0 - pictureY;
    out.x1 = x1 - pictureX;
    out.y1 = y1 - pictureY;
    const uint8_t* clear = mapFor(source, sourceKey);
    run(source, pictureWidth, pictureHeight, out, true, m, smoothing, clear);
}

void AffineResampler::resampleEverySample(const PixelView& source, const PixelView& target, const Matrix& m,
                                          bool smoothing) {
    run(source, target, m, smoothing, nullptr);
}

// The distance, along either axis, to the nearest pixel that is not fully
// transparent (255 standing for that or more): two passes over the picture,
// each taking the least of the neighbours already passed, plus one.
void AffineResampler::measure(const PixelView& source) {
    const int w = source.width, h = source.height;
    width_ = w;
    height_ = h;
    clearance_.assign(size_t(w) * size_t(h), 255);
    uint8_t* d = clearance_.data();
    const auto nearer = [](uint8_t& here, uint8_t there) {
        if (there < 255 && there + 1 < here) here = uint8_t(there + 1);
    };
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = source.pixels + size_t(y) * size_t(source.stride);
        uint8_t* line = d + size_t(y) * w;
        const uint8_t* above = y > 0 ? line - w : nullptr;
        for (int x = 0; x < w; ++x) {
            if (row[x]) {
                line[x] = 0;
                continue;
            }
            if (x > 0) nearer(line[x], line[x - 1]);
            if (above) {
                if (x > 0) nearer(line[x], above[x - 1]);
                nearer(line[x], above[x]);
                if (x + 1 < w) nearer(line[x], above[x + 1]);
            }
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        uint8_t* line = d + size_t(y) * w;
        const uint8_t* below = y + 1 < h ? line + w : nullptr;
        for (int x = w - 1; x >= 0; --x) {
            if (x + 1 < w) nearer(line[x], line[x + 1]);
            if (below) {
                if (x + 1 < w) nearer(line[x], below[x + 1]);
                nearer(line[x], below[x]);
                if (x > 0) nearer(line[x], below[x - 1]);
            }
        }
    }
    measured_ = true;
    // Over a picture with little empty space, looking at the map costs
    // more than the steps it saves.
    size_t open = 0;
    for (uint8_t v : clearance_) open += v >= 2;
    if (open * 4 < clearance_.size()) clearance_.clear();
}

} // namespace platform::detail
