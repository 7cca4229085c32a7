#include "platform/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/Bitmap.h"
#include "platform/DisplayObject.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/CoverageMask.h"
#include "platform/detail/DrawLog.h"
#include "platform/detail/KeyHash.h"
#include "platform/detail/LargeSurface.h"
#include "platform/detail/PixelOver.h"
#include "platform/detail/Paint.h"
#include "platform/detail/Renderer.h"

namespace platform {

using detail::premultiply;
using detail::unpremultiply;

// The premultiplied copy of the pixels, made the first time the bitmap is
// composited or drawn into.
struct BitmapData::Surface {
    cairo_surface_t* s = nullptr;
    // Pixels were written straight into the surface's memory since cairo last saw it.
    bool touched = false;
    ~Surface() {
        if (s) cairo_surface_destroy(s);
    }
    uint32_t* data() const { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)); }
};

// A whole fill held back (see repeated()): the pixels still show `held`,
// and the drawing since the fill has repeated its first `matched` steps,
// each a copy kept in `copies` to be done again should the repetition end
// early.
struct BitmapData::Repeat {
    std::shared_ptr<const detail::DrawLog> held;
    uint32_t base = 0;
    size_t matched = 0;
    // A copy of pixels, or a bitmap drawn through a matrix (`drawn`: its
    // Bitmap's snapping and smoothing, and the draw's own settings).
    struct Copy {
        const BitmapData* source;
        int sx0, sy0, dx0, dy0, i0, j0, i1, j1;
        bool mergeAlpha;
        struct Drawn {
            std::string snapping;
            bool bitmapSmoothing;
            Matrix matrix;
            std::optional<ColorTransform> colorTransform;
            int op;
            bool smoothing;
        };
        std::optional<Drawn> drawn;
    };
    std::vector<Copy> copies;
    // The sources, kept alive; those drawn into after their copy are kept
    // as they were (see beforeChange).
    std::vector<std::shared_ptr<const BitmapData>> kept;
};

namespace {

// The bitmaps of this thread holding a fill back: seldom more than one or
// two (the screen's buffers between their clearing and the frame's end).
// Nothing to destroy, so it is still there for bitmaps destroyed at exit.
struct Repeating {
    static constexpr size_t kMost = 16;
    const BitmapData* list[kMost];
    size_t count = 0;
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    const BitmapData* operator[](size_t i) const { return list[i]; }
    bool add(const BitmapData* b) {
        if (count == kMost) return false;
        list[count++] = b;
        return true;
    }
};
thread_local Repeating g_repeating;

void stopRepeating(const BitmapData* b) {
    for (size_t i = 0; i < g_repeating.count; ++i)
        if (g_repeating.list[i] == b) {
            g_repeating.list[i] = g_repeating.list[--g_repeating.count];
            return;
        }
}

constexpr double kCoordLimit = 1 << 30;

// floor(v + 0.5) as an int, with NaN and huge values kept in range.
int whole(double v) {
    if (!(v == v)) return 0;
    double r = std::floor(v + 0.5);
    if (r < -kCoordLimit) return -int(kCoordLimit);
    if (r > kCoordLimit) return int(kCoordLimit);
    return int(r);
}

struct Span {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Span toSpan(const Rectangle& r) {
    int x0 = whole(r.x), y0 = whole(r.y);
    return {x0, y0, whole(r.x + r.width), whole(r.y + r.height)};
}

Span clipSpan(Span s, int w, int h) {
    s.x0 = std::max(s.x0, 0);
    s.y0 = std::max(s.y0, 0);
    s.x1 = std::min(s.x1, w);
    s.y1 = std::min(s.y1, h);
    return s;
}

// Straight source-over of one pixel on another, rounded to nearest. A fully
// opaque source replaces, a fully transparent one leaves the pixel as it was.
inline uint32_t over(uint32_t s, uint32_t d) {
    uint32_t sa = s >> 24;
    if (sa == 255) return s;
    if (sa == 0) return d;
    uint32_t da = d >> 24;
    uint32_t sw = sa * 255;               // source weight ×255
    uint32_t dw = da * (255 - sa);        // destination weight ×255
    uint32_t ra = sw + dw;                // result alpha ×255
    uint32_t half = ra / 2;
    auto mix = [&](int shift) {
        return (((s >> shift) & 0xFF) * sw + ((d >> shift) & 0xFF) * dw + half) / ra;
    };
    return (((ra + 127) / 255) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
}

bool compare(uint32_t a, uint32_t b, int op) {
    switch (op) {
    case 0: return a < b;
    case 1: return a <= b;
    case 2: return a > b;
    case 3: return a >= b;
    case 4: return a == b;
    default: return a != b;
    }
}

int operationCode(const std::string& op) {
    if (op == "<") return 0;
    if (op == "<=") return 1;
    if (op == ">") return 2;
    if (op == ">=") return 3;
    if (op == "==") return 4;
    if (op == "!=") return 5;
    return -1;
}

} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : transparent_(transparent) {
    if (width < 1 || height < 1) width = height = 0;
    width_ = width;
    height_ = height;
    uint32_t v = transparent ? fillColor : (fillColor | 0xFF000000u);
    // The storage starts out zero: transparent black needs no writing, and
    // a big bitmap of it takes no memory until it is drawn into.
    pixels_.resize(size_t(width_) * size_t(height_));
    if (v != 0) std::fill(pixels_.begin(), pixels_.end(), v);
    if (width_ > 0) filledWith(v);
}

BitmapData::~BitmapData() {
    beforeChange();
    if (repeat_) stopRepeating(this);
}

std::shared_ptr<BitmapData> BitmapData::fromPixels(int width, int height, const uint32_t* pixels, bool transparent) {
    auto b = std::make_shared<BitmapData>(width, height, transparent, 0);
    if (pixels && b->width_ > 0) {
        std::memcpy(b->pixels_.data(), pixels, b->pixels_.size() * 4);
        if (!transparent)
            for (auto& p : b->pixels_) p |= 0xFF000000u;
        // Known by its pixels alone, not by any drawing.
        b->log_.reset();
        b->filled_ = false;
    }
    return b;
}

uint64_t BitmapData::contentKey() const {
    if (keyVersion_ == version_) return key_;
    keyVersion_ = version_;
    if (log_) {
        // Known by what was drawn into it, without reading a pixel.
        key_ = detail::KeyHash().add(uint64_t(0x3C6EF372FE94F82Bull)).add(uint64_t(transparent_)).add(log_->key()).value();
        return key_;
    }
    if (keysUnread_ > 0) {
        // Pixels that kept changing are taken as changed without reading
        // them: their area is composed again anyway. A key no picture shares.
        static std::atomic<uint64_t> fresh{0};
        --keysUnread_;
        key_ = detail::KeyHash().add(uint64_t(0x6A09E667F3BCC909ull)).add(++fresh).value();
        return key_;
    }
    detail::KeyHash h;
    h.add(uint64_t(width_)).add(uint64_t(height_)).add(uint64_t(transparent_));
    h.addBytes(pixels_.data(), pixels_.size() * sizeof(uint32_t));
    const uint64_t read = h.value();
    // A large picture drawn anew each frame (an animation through a
    // full-screen buffer) is read again only now and then, to notice when it
    // comes to rest (within two pauses); small ones cost little to read
    // every time.
    if (readKey_ != 0 && readKey_ != read && pixels_.size() >= kUnreadFrom) keysUnread_ = kKeysUnread;
    readKey_ = key_ = read;
    return key_;
}

void BitmapData::changed() {
    ++version_;
    detail::markPixelsChanged(this, loggedIn_);
}

void BitmapData::drawnOver(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    for (const Box& b : drawn_)
        if (b.x0 <= x0 && b.y0 <= y0 && x1 <= b.x1 && y1 <= b.y1) return;
    drawn_.push_back({x0, y0, x1, y1});
    if (drawn_.size() <= 16) return;
    // Too many to keep apart: join pairs whose joining adds the least
    // area, until a handful is left.
    auto area = [](const Box& b) { return (long long)(b.x1 - b.x0) * (b.y1 - b.y0); };
    auto unite = [](const Box& a, const Box& b) {
        return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    while (drawn_.size() > 8) {
        size_t bi = 0, bj = 1;
        long long best = 0;
        for (size_t i = 0; i < drawn_.size(); ++i)
            for (size_t j = i + 1; j < drawn_.size(); ++j) {
                const long long extra = area(unite(drawn_[i], drawn_[j])) - area(drawn_[i]) - area(drawn_[j]);
                if ((i == 0 && j == 1) || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        drawn_[bi] = unite(drawn_[bi], drawn_[bj]);
        drawn_.erase(drawn_.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

void BitmapData::logStep(uint64_t key, int x0, int y0, int x1, int y1) {
    if (!log_) return;
    if (log_->steps().size() >= detail::DrawLog::MOST_STEPS) {
        log_.reset();
        return;
    }
    // A log shown in an earlier frame stays as it was.
    if (log_.use_count() > 1) log_ = std::make_shared<detail::DrawLog>(*log_);
    log_->add(key, {x0, y0, x1, y1});
}

void BitmapData::filledWith(uint32_t v) {
    filled_ = true;
    fillValue_ = v;
    drawn_.clear();
    log_ = std::make_shared<detail::DrawLog>(v, width_, height_);
}

bool BitmapData::repeated(uint64_t key, int x0, int y0, int x1, int y1) {
    Repeat& r = *repeat_;
    const auto& steps = r.held->steps();
    if (r.matched < steps.size() && steps[r.matched].key == key &&
        steps[r.matched].area == detail::PixelRect{x0, y0, x1, y1}) {
        ++r.matched;
        return true;
    }
    settle();
    return false;
}

void BitmapData::settle() const {
    if (!repeat_) return;
    auto* self = const_cast<BitmapData*>(this);
    const std::unique_ptr<Repeat> r = std::move(self->repeat_);
    stopRepeating(this);
    // Repeated to the end: the pixels hold the picture asked for.
    if (r->matched == r->held->steps().size()) return;
    // Otherwise the fill, where the held picture differs from it, and the
    // copies repeated so far, done now.
    for (const Box& b : drawn_) self->fillSpan(b.x0, b.y0, b.x1, b.y1, r->base);
    self->drawn_.clear();
    if (surface_ && surface_->s) surface_->touched = true;
    for (const Repeat::Copy& c : r->copies) {
        if (!c.drawn) {
            self->copyNow(*c.source, c.sx0, c.sy0, c.dx0, c.dy0, c.i0, c.j0, c.i1, c.j1, nullptr, 0, 0, c.mergeAlpha);
            continue;
        }
        // The bitmap drawn again as it was: a Bitmap of the same pixels,
        // snapping and smoothing.
        std::shared_ptr<BitmapData> pixels;
        for (const auto& k : r->kept)
            if (k.get() == c.source) pixels = std::const_pointer_cast<BitmapData>(k);
        const Bitmap shown(pixels, c.drawn->snapping, c.drawn->bitmapSmoothing);
        self->drawNow(shown, c.drawn->matrix, c.drawn->colorTransform ? &*c.drawn->colorTransform : nullptr,
                      c.drawn->op, c.dx0, c.dy0, c.i1, c.j1, c.drawn->smoothing);
    }
}

void BitmapData::beforeChange() const {
    if (g_repeating.empty()) return;
    // A small source (a sprite sheet's frame, set anew between its copies)
    // is kept as it was for the copies held back; a large one has them done.
    constexpr size_t kKeepAtMost = 256 * 256;
    std::shared_ptr<const BitmapData> kept;
    for (size_t i = 0; i < g_repeating.size();) {
        const BitmapData* b = g_repeating[i];
        const bool reads = b != this && std::any_of(b->repeat_->copies.begin(), b->repeat_->copies.end(),
                                                    [&](const Repeat::Copy& c) { return c.source == this; });
        if (!reads) {
            ++i;
            continue;
        }
        if (pixels_.size() > kKeepAtMost) {
            b->settle(); // leaves the list
            continue;
        }
        if (!kept) kept = clone();
        for (Repeat::Copy& c : b->repeat_->copies)
            if (c.source == this) c.source = kept.get();
        for (auto& k : b->repeat_->kept)
            if (k.get() == this) k = kept;
        b->repeat_->kept.push_back(kept);
        ++i;
    }
}

void BitmapData::fillSpan(int x0, int y0, int x1, int y1, uint32_t v) {
    const uint32_t pv = transparent_ ? premultiply(v) : v;
    uint32_t* dst = surface_ && surface_->s ? surface_->data() : nullptr;
    const int stride = dst ? cairo_image_surface_get_stride(surface_->s) / 4 : 0;
    auto fillRow = [](uint32_t* from, uint32_t* to, uint32_t value) {
        // Clearing, the common case, is a plain memset.
        if (value == 0)
            std::memset(from, 0, size_t(to - from) * sizeof(uint32_t));
        else
            std::fill(from, to, value);
    };
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = &pixels_[size_t(y) * width_];
        fillRow(row + x0, row + x1, v);
        if (dst) fillRow(dst + size_t(y) * stride + x0, dst + size_t(y) * stride + x1, pv);
    }
}

void BitmapData::syncSurface(int x0, int y0, int x1, int y1) {
    changed();
    drawnOver(x0, y0, x1, y1);
    if (!surface_ || !surface_->s) return;
    uint32_t* dst = surface_->data();
    int stride = cairo_image_surface_get_stride(surface_->s) / 4;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* src = &pixels_[size_t(y) * width_];
        uint32_t* row = dst + size_t(y) * stride;
        if (transparent_)
            for (int x = x0; x < x1; ++x) row[x] = premultiply(src[x]);
        else
            std::memcpy(row + x0, src + x0, size_t(x1 - x0) * 4);
    }
    surface_->touched = true;
}

const BitmapData::Pixels& BitmapData::pixels() const {
    settle();
    return pixels_;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    settle();
    return pixels_[size_t(y) * width_ + x];
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const uint32_t old = getPixel32(x, y);
    setPixel32(x, y, (old & 0xFF000000u) | (rgb & 0xFFFFFF));
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    beforeChange();
    settle();
    const uint32_t v = transparent_ ? argb : (argb | 0xFF000000u);
    pixels_[size_t(y) * width_ + x] = v;
    syncSurface(x, y, x + 1, y + 1);
    logStep(detail::KeyHash().add(uint64_t(4)).add(uint64_t(v)).value(), x, y, x + 1, y + 1);
}

void BitmapData::fillRect(const Rectangle& rect, uint32_t argb) {
    Span s = clipSpan(toSpan(rect), width_, height_);
    if (s.empty()) return;
    uint32_t v = transparent_ ? argb : (argb | 0xFF000000u);
    const bool whole = s.x0 == 0 && s.y0 == 0 && s.x1 == width_ && s.y1 == height_;
    beforeChange();
    if (whole && repeat_ && repeat_->base == v) {
        // Filled again with nothing drawn since: no change at all.
        if (log_ && log_->steps().empty()) return;
        // Filled again before the held picture was repeated: the
        // repetition starts over.
        repeat_->matched = 0;
        repeat_->copies.clear();
        repeat_->kept.clear();
        changed();
        log_ = std::make_shared<detail::DrawLog>(v, width_, height_);
        return;
    }
    settle();
    // Only what was drawn since the last fill of this colour differs from
    // it (a screen buffer cleared every frame pays for its drawing only);
    // nothing at all when nothing was drawn, not even a look at the surface.
    if (whole && filled_ && fillValue_ == v && drawn_.empty()) return;
    if (whole && filled_ && fillValue_ == v && log_ && log_->base() == v && !log_->steps().empty() &&
        g_repeating.add(this)) {
        // Held back: the drawing that follows may well be the same again.
        // drawn_ keeps saying where the pixels differ from the fill.
        repeat_ = std::make_unique<Repeat>();
        repeat_->held = std::move(log_);
        repeat_->base = v;
        changed();
        log_ = std::make_shared<detail::DrawLog>(v, width_, height_);
        return;
    }
    if (whole && filled_ && fillValue_ == v) {
        for (const Box& b : drawn_) fillSpan(b.x0, b.y0, b.x1, b.y1, v);
    } else {
        fillSpan(s.x0, s.y0, s.x1, s.y1, v);
    }
    changed();
    if (surface_ && surface_->s) surface_->touched = true;
    if (whole) {
        filledWith(v);
    } else {
        drawnOver(s.x0, s.y0, s.x1, s.y1);
        logStep(detail::KeyHash().add(uint64_t(1)).add(uint64_t(v)).value(), s.x0, s.y0, s.x1, s.y1);
    }
}

void BitmapData::fillCoverage(std::span<const Rectangle> rects, uint32_t rgb, std::span<const Rectangle> clipRects) {
    if (width_ == 0 || rects.empty()) return;
    beforeChange();
    settle();
    uint32_t* dst = surface_ && surface_->s ? surface_->data() : nullptr;
    const int stride = dst ? cairo_image_surface_get_stride(surface_->s) / 4 : 0;
    detail::KeyHash rectsKey;
    rectsKey.add(uint64_t(8)).add(uint64_t(rgb & 0xFFFFFF));
    for (const Rectangle& r : rects) rectsKey.add(r.x).add(r.y).add(r.width).add(r.height);
    thread_local std::vector<uint8_t> mask; // kept between calls, as the outline's bands come every frame
    bool wrote = false;
    for (const Rectangle& clip : clipRects) {
        const Span s = clipSpan(toSpan(clip), width_, height_);
        if (s.empty()) continue;
        // Only the pixels the rectangles reach are drawn over, and logged.
        const detail::PixelRect reached = detail::coverageMask(rects, s.x0, s.y0, s.x1, s.y1, mask);
        if (reached.empty()) continue;
        const int bx0 = reached.x0, by0 = reached.y0, bx1 = reached.x1, by1 = reached.y1;
        for (int y = by0; y < by1; ++y) {
            const uint8_t* m = &mask[size_t(y - by0) * size_t(bx1 - bx0)];
            uint32_t* px = &pixels_[size_t(y) * width_];
            uint32_t* row = dst ? dst + size_t(y) * stride : nullptr;
            for (int x = bx0; x < bx1; ++x) {
                const uint32_t a = m[x - bx0];
                if (a == 0) continue;
                // The colour at this share, laid over what was there.
                const uint32_t d = row ? row[x] : transparent_ ? premultiply(px[x]) : (px[x] | 0xFF000000u);
                const uint32_t v = detail::over(premultiply(a << 24 | (rgb & 0xFFFFFF)), d);
                if (transparent_) {
                    if (row) row[x] = v;
                    px[x] = unpremultiply(v);
                } else {
                    if (row) row[x] = v | 0xFF000000u;
                    px[x] = v | 0xFF000000u;
                }
            }
        }
        wrote = true;
        drawnOver(bx0, by0, bx1, by1);
        logStep(detail::KeyHash(rectsKey).add(uint64_t(uint32_t(bx0)) << 32 | uint32_t(by0))
                    .add(uint64_t(uint32_t(bx1)) << 32 | uint32_t(by1)).value(),
                bx0, by0, bx1, by1);
    }
    if (mask.capacity() > (size_t(1) << 16)) mask = {}; // a rare large one is not held on to
    if (!wrote) return;
    changed();
    if (dst) surface_->touched = true;
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmapData, const Point* alphaPoint, bool mergeAlpha) {
    Span sr = toSpan(sourceRect);
    int dx0 = whole(destPoint.x), dy0 = whole(destPoint.y);
    // Offsets (i, j) from the source rectangle's corner that every bitmap involved covers.
    int i0 = std::max({0, -sr.x0, -dx0}), j0 = std::max({0, -sr.y0, -dy0});
    int i1 = std::min({sr.x1 - sr.x0, source.width_ - sr.x0, width_ - dx0});
    int j1 = std::min({sr.y1 - sr.y0, source.height_ - sr.y0, height_ - dy0});
    int ax0 = 0, ay0 = 0;
    if (alphaBitmapData) {
        if (alphaPoint) {
            ax0 = whole(alphaPoint->x);
            ay0 = whole(alphaPoint->y);
        }
        i0 = std::max(i0, -ax0);
        j0 = std::max(j0, -ay0);
        i1 = std::min(i1, alphaBitmapData->width_ - ax0);
        j1 = std::min(j1, alphaBitmapData->height_ - ay0);
    }
    if (i1 <= i0 || j1 <= j0) return;
    beforeChange();
    if (&source == this || alphaBitmapData == this) {
        settle();
        log_.reset(); // the result depends on other pixels of this one
    } else if (log_) {
        detail::KeyHash k;
        // Where each source pixel lands, not the rectangles as given: the
        // area written is the step's area.
        k.add(uint64_t(2)).add(source.contentKey()).add(uint64_t(uint32_t(sr.x0 - dx0)))
            .add(uint64_t(uint32_t(sr.y0 - dy0))).add(uint64_t(mergeAlpha));
        if (alphaBitmapData)
            k.add(alphaBitmapData->contentKey()).add(uint64_t(uint32_t(ax0 - dx0))).add(uint64_t(uint32_t(ay0 - dy0)));
        const uint64_t key = k.value();
        if (repeat_ && !alphaBitmapData && repeated(key, dx0 + i0, dy0 + j0, dx0 + i1, dy0 + j1)) {
            repeat_->copies.push_back({&source, sr.x0, sr.y0, dx0, dy0, i0, j0, i1, j1, mergeAlpha, std::nullopt});
            changed();
            logStep(key, dx0 + i0, dy0 + j0, dx0 + i1, dy0 + j1);
            if (!log_) settle(); // no longer known by its log
            return;
        }
        settle();
        // A copy that replaces every pixel leaves nothing of what was drawn
        // before: the log starts again (a sprite sheet's frame set anew
        // again and again keeps a short log, the same for the same frame).
        if (!mergeAlpha && dx0 + i0 == 0 && dy0 + j0 == 0 && dx0 + i1 == width_ && dy0 + j1 == height_)
            log_ = std::make_shared<detail::DrawLog>(log_->base(), width_, height_);
        logStep(key, dx0 + i0, dy0 + j0, dx0 + i1, dy0 + j1);
    } else {
        settle();
    }
    copyNow(source, sr.x0, sr.y0, dx0, dy0, i0, j0, i1, j1, alphaBitmapData, ax0, ay0, mergeAlpha);
}

void BitmapData::copyNow(const BitmapData& source, int sx0, int sy0, int dx0, int dy0, int i0, int j0, int i1,
                         int j1, const BitmapData* alphaBitmapData, int ax0, int ay0, bool mergeAlpha) {
    source.settle();
    if (alphaBitmapData) alphaBitmapData->settle();
    // Reading and writing one bitmap: take the source pixels first.
    const uint32_t* src = source.pixels_.data();
    int srcStride = source.width_;
    int sx = sx0, sy = sy0;
    std::vector<uint32_t> copy;
    if (&source == this || alphaBitmapData == this) {
        copy.resize(size_t(i1 - i0) * size_t(j1 - j0));
        for (int j = j0; j < j1; ++j)
            std::memcpy(&copy[size_t(j - j0) * (i1 - i0)], &src[size_t(sy + j) * srcStride + sx + i0],
                        size_t(i1 - i0) * 4);
        src = copy.data();
        srcStride = i1 - i0;
        sx = -i0;
        sy = -j0;
    }
    std::vector<uint32_t> alphaCopy;
    const uint32_t* alp = nullptr;
    int alpStride = 0;
    if (alphaBitmapData) {
        alp = alphaBitmapData->pixels_.data();
        alpStride = alphaBitmapData->width_;
        if (alphaBitmapData == this) {
            alphaCopy.assign(pixels_.begin(), pixels_.end());
            alp = alphaCopy.data();
        }
    }
    bool alphaOpaque = alphaBitmapData && !alphaBitmapData->transparent_;
    uint32_t force = transparent_ ? 0 : 0xFF000000u;
    for (int j = j0; j < j1; ++j) {
        const uint32_t* srow = src + size_t(sy + j) * srcStride + sx;
        uint32_t* drow = &pixels_[size_t(dy0 + j) * width_ + dx0];
        const uint32_t* arow = alp ? alp + size_t(ay0 + j) * alpStride + ax0 : nullptr;
        if (!arow && !mergeAlpha) {
            if (force)
                for (int i = i0; i < i1; ++i) drow[i] = srow[i] | force;
            else
                std::memcpy(drow + i0, srow + i0, size_t(i1 - i0) * 4);
            continue;
        }
        for (int i = i0; i < i1; ++i) {
            uint32_t s = srow[i];
            if (arow && !alphaOpaque) {
                uint32_t am = arow[i] >> 24;
                uint32_t sa = ((s >> 24) * am + 127) / 255;
                s = (sa << 24) | (s & 0xFFFFFF);
            }
            drow[i] = (mergeAlpha ? over(s, drow[i]) : s) | force;
        }
    }
    syncSurface(dx0 + i0, dy0 + j0, dx0 + i1, dy0 + j1);
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& ct) {
    Span s = clipSpan(toSpan(rect), width_, height_);
    if (s.empty()) return;
    beforeChange();
    settle();
    uint32_t force = transparent_ ? 0 : 0xFF000000u;
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = &pixels_[size_t(y) * width_];
        for (int x = s.x0; x < s.x1; ++x) row[x] = ct.apply(row[x]) | force;
    }
    syncSurface(s.x0, s.y0, s.x1, s.y1);
    logStep(detail::KeyHash()
                .add(uint64_t(3))
                .add(ct)
                .value(),
            s.x0, s.y0, s.x1, s.y1);
}

bool BitmapData::hitTest(const Point& firstPoint, uint32_t threshold, const Point& p) const {
    settle();
    double fx = std::floor(p.x - firstPoint.x), fy = std::floor(p.y - firstPoint.y);
    if (!(fx >= 0 && fy >= 0 && fx < width_ && fy < height_)) return false;
    return (pixels_[size_t(fy) * width_ + size_t(fx)] >> 24) >= threshold;
}

bool BitmapData::hitTest(const Point& firstPoint, uint32_t threshold, const Rectangle& r) const {
    settle();
    Span s = clipSpan(toSpan(Rectangle(r.x - firstPoint.x, r.y - firstPoint.y, r.width, r.height)), width_, height_);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            if ((pixels_[size_t(y) * width_ + x] >> 24) >= threshold) return true;
    return false;
}

bool BitmapData::hitTest(const Point& firstPoint, uint32_t threshold, const BitmapData& second,
                         const Point& secondPoint, uint32_t secondThreshold) const {
    settle();
    second.settle();
    int ox = whole(secondPoint.x - firstPoint.x), oy = whole(secondPoint.y - firstPoint.y);
    int x0 = std::max(0, ox), y0 = std::max(0, oy);
    int x1 = std::min(width_, ox + second.width_), y1 = std::min(height_, oy + second.height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((pixels_[size_t(y) * width_ + x] >> 24) >= threshold &&
                (second.pixels_[size_t(y - oy) * second.width_ + (x - ox)] >> 24) >= secondThreshold)
                return true;
    return false;
}

uint32_t BitmapData::threshold(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                               const std::string& operation, uint32_t thresholdValue, uint32_t color, uint32_t mask,
                               bool copySource) {
    int op = operationCode(operation);
    if (op < 0) return 0;
    Span sr = toSpan(sourceRect);
    int dx0 = whole(destPoint.x), dy0 = whole(destPoint.y);
    int i0 = std::max({0, -sr.x0, -dx0}), j0 = std::max({0, -sr.y0, -dy0});
    int i1 = std::min({sr.x1 - sr.x0, source.width_ - sr.x0, width_ - dx0});
    int j1 = std::min({sr.y1 - sr.y0, source.height_ - sr.y0, height_ - dy0});
    if (i1 <= i0 || j1 <= j0) return 0;
    beforeChange();
    settle();
    source.settle();
    Pixels copy;
    const Pixels* src = &source.pixels_;
    if (&source == this) {
        copy = pixels_;
        src = &copy;
        log_.reset(); // the result depends on other pixels of this one
    } else if (log_) {
        logStep(detail::KeyHash()
                    .add(uint64_t(5)).add(source.contentKey())
                    .add(uint64_t(uint32_t(sr.x0 - dx0))).add(uint64_t(uint32_t(sr.y0 - dy0)))
                    .add(uint64_t(op)).add(uint64_t(thresholdValue)).add(uint64_t(color)).add(uint64_t(mask))
                    .add(uint64_t(copySource))
                    .value(),
                dx0 + i0, dy0 + j0, dx0 + i1, dy0 + j1);
    }
    uint32_t force = transparent_ ? 0 : 0xFF000000u;
    uint32_t target = thresholdValue & mask;
    uint32_t count = 0;
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            uint32_t s = (*src)[size_t(sr.y0 + j) * source.width_ + sr.x0 + i];
            uint32_t& d = pixels_[size_t(dy0 + j) * width_ + dx0 + i];
            if (compare(s & mask, target, op)) {
                d = color | force;
                ++count;
            } else if (copySource) {
                d = s | force;
            }
        }
    }
    syncSurface(dx0 + i0, dy0 + j0, dx0 + i1, dy0 + j1);
    return count;
}

void BitmapData::floodFill(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    beforeChange();
    settle();
    uint32_t v = transparent_ ? color : (color | 0xFF000000u);
    uint32_t from = pixels_[size_t(y) * width_ + x];
    if (from == v) return;
    Span box{x, y, x + 1, y + 1};
    // Scan-line fill: each stack entry is a seed; fill its run, then seed the rows above and below.
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        uint32_t* row = &pixels_[size_t(sy) * width_];
        if (row[sx] != from) continue;
        int l = sx, r = sx;
        while (l > 0 && row[l - 1] == from) --l;
        while (r + 1 < width_ && row[r + 1] == from) ++r;
        for (int i = l; i <= r; ++i) row[i] = v;
        box.x0 = std::min(box.x0, l);
        box.x1 = std::max(box.x1, r + 1);
        box.y0 = std::min(box.y0, sy);
        box.y1 = std::max(box.y1, sy + 1);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            const uint32_t* nrow = &pixels_[size_t(ny) * width_];
            for (int i = l; i <= r; ++i)
                if (nrow[i] == from && (i == l || nrow[i - 1] != from)) stack.emplace_back(i, ny);
        }
    }
    syncSurface(box.x0, box.y0, box.x1, box.y1);
    log_.reset(); // what it fills depends on the pixels around
}

void BitmapData::scroll(int dx, int dy) {
    if (width_ == 0) return;
    beforeChange();
    settle();
    int x0 = std::max(0, dx), x1 = std::min(width_, width_ + dx);
    int y0 = std::max(0, dy), y1 = std::min(height_, height_ + dy);
    if (x1 <= x0 || y1 <= y0) return;
    size_t n = size_t(x1 - x0) * 4;
    // Copy rows in the order that never reads a row already overwritten.
    if (dy > 0) {
        for (int y = y1 - 1; y >= y0; --y)
            std::memmove(&pixels_[size_t(y) * width_ + x0], &pixels_[size_t(y - dy) * width_ + x0 - dx], n);
    } else {
        for (int y = y0; y < y1; ++y)
            std::memmove(&pixels_[size_t(y) * width_ + x0], &pixels_[size_t(y - dy) * width_ + x0 - dx], n);
    }
    syncSurface(x0, y0, x1, y1);
    log_.reset(); // moved pixels come from elsewhere in this one
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    settle();
    return fromPixels(width_, height_, pixels_.data(), transparent_);
}

void BitmapData::dispose() {
    beforeChange();
    if (repeat_) stopRepeating(this);
    repeat_.reset();
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = 0;
    surface_.reset();
    log_.reset();
    filled_ = false;
    changed();
    detail::markChanged(); // its size changed too
}

void BitmapData::draw(const IBitmapDrawable& source, const Matrix* matrix, const ColorTransform* ct,
                      const std::string& blendMode, const Rectangle* clipRect, bool smoothing) {
    if (width_ == 0) return;
    Matrix m = matrix ? *matrix : Matrix();
    if (!detail::paintable(m)) return;
    // The target pixels the drawing can reach, one pixel wider for anti-aliasing.
    Rectangle b = source.drawableBounds();
    if (b.isEmpty()) return;
    Rectangle area = detail::transformBounds(m, b);
    int x0 = int(std::floor(std::max(area.x, -kCoordLimit))) - 1;
    int y0 = int(std::floor(std::max(area.y, -kCoordLimit))) - 1;
    int x1 = int(std::ceil(std::min(area.right(), kCoordLimit))) + 1;
    int y1 = int(std::ceil(std::min(area.bottom(), kCoordLimit))) + 1;
    if (clipRect) {
        Span c = toSpan(*clipRect);
        x0 = std::max(x0, c.x0);
        y0 = std::max(y0, c.y0);
        x1 = std::min(x1, c.x1);
        y1 = std::min(y1, c.y1);
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x1 <= x0 || y1 <= y0) return;
    beforeChange();
    const cairo_operator_t op = detail::blendOperator(blendMode);
    if (log_) {
        detail::KeyHash k;
        k.add(uint64_t(6)).add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty).add(uint64_t(op))
            .add(uint64_t(smoothing));
        if (ct) k.add(*ct);
        const Bitmap* shown = nullptr;
        if (auto* bitmap = dynamic_cast<const BitmapData*>(&source)) {
            if (bitmap == this) log_.reset(); // read from a copy of this one
            else k.add(bitmap->contentKey());
        } else if (auto* object = dynamic_cast<const DisplayObject*>(&source)) {
            k.add(detail::SceneCollector::drawKey(*object, m, ct ? *ct : ColorTransform(), op, {x0, y0, x1, y1}));
            shown = object->asBitmap();
        } else {
            log_.reset();
        }
        // A bitmap shown through a Bitmap, drawn again as before, can wait
        // with the copies (an engine image scaled or faded into the screen).
        const auto& pixels = shown ? shown->bitmapData() : nullptr;
        if (log_ && repeat_ && pixels && pixels.get() != this && repeated(k.value(), x0, y0, x1, y1)) {
            Repeat::Copy c{pixels.get(), 0, 0, x0, y0, 0, 0, x1, y1, false, std::nullopt};
            c.drawn = Repeat::Copy::Drawn{shown->pixelSnapping(), shown->smoothing(), m,
                                         ct ? std::optional<ColorTransform>(*ct) : std::nullopt, int(op), smoothing};
            repeat_->copies.push_back(std::move(c));
            repeat_->kept.push_back(pixels);
            changed();
            logStep(k.value(), x0, y0, x1, y1);
            if (!log_) settle(); // no longer known by its log
            return;
        }
        settle();
        if (log_) logStep(k.value(), x0, y0, x1, y1);
    } else {
        settle();
    }
    drawNow(source, m, ct, int(op), x0, y0, x1, y1, smoothing);
}

void BitmapData::drawNow(const IBitmapDrawable& source, const Matrix& m, const ColorTransform* ct, int op, int x0,
                         int y0, int x1, int y1, bool smoothing) {
    detail::BitmapAccess::paint(*this, x0, y0, x1, y1, [&](cairo_t* cr) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr);
        detail::RenderState st;
        st.cr = cr;
        st.matrix = m;
        if (ct) st.colorTransform = *ct;
        st.op = cairo_operator_t(op);
        st.smoothing = smoothing;
        st.target = this;
        source.drawInto(st);
    });
}

void BitmapData::drawInto(detail::RenderState& state) const {
    detail::paintBitmap(state, *this, state.smoothing, false, nullptr);
}

namespace detail {

cairo_surface_t* BitmapAccess::surface(const BitmapData& b) {
    if (b.width_ == 0) return nullptr;
    b.settle();
    if (!b.surface_) b.surface_ = std::make_unique<BitmapData::Surface>();
    auto& sf = *b.surface_;
    // One that cairo put in error (a drawing into the bitmap it refused)
    // would spoil every context it is painted on or with: it is made
    // again from the pixels, which kept what was drawn before the refusal.
    if (sf.s && cairo_surface_status(sf.s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(sf.s);
        sf.s = nullptr;
    }
    if (!sf.s) {
        sf.s = createImageSurface(b.transparent_ ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, b.width_, b.height_);
        if (cairo_surface_status(sf.s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(sf.s);
            sf.s = nullptr;
            return nullptr;
        }
        cairo_surface_flush(sf.s);
        uint32_t* dst = sf.data();
        int stride = cairo_image_surface_get_stride(sf.s) / 4;
        for (int y = 0; y < b.height_; ++y) {
            const uint32_t* src = &b.pixels_[size_t(y) * b.width_];
            uint32_t* row = dst + size_t(y) * stride;
            if (b.transparent_)
                for (int x = 0; x < b.width_; ++x) row[x] = premultiply(src[x]);
            else
                std::memcpy(row, src, size_t(b.width_) * 4);
        }
        sf.touched = true;
    }
    if (sf.touched) {
        cairo_surface_mark_dirty(sf.s);
        sf.touched = false;
    }
    return sf.s;
}

std::shared_ptr<const DrawLog> BitmapAccess::log(const BitmapData& b) { return b.log_; }

bool BitmapAccess::blank(const BitmapData& b) {
    // A fill held back is what the picture is, whatever the pixels still hold.
    if (b.repeat_) return b.log_ && b.log_->steps().empty() && (b.fillValue_ >> 24) == 0;
    return b.filled_ && b.drawn_.empty() && (b.fillValue_ >> 24) == 0;
}

cairo_surface_t* BitmapAccess::beginPaint(BitmapData& b, int& x0, int& y0, int& x1, int& y1) {
    b.beforeChange();
    b.settle();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, b.width_);
    y1 = std::min(y1, b.height_);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    return surface(b);
}

void BitmapAccess::endPaint(BitmapData& b, int x0, int y0, int x1, int y1) {
    auto& sf = *b.surface_;
    cairo_surface_flush(sf.s);
    uint32_t* data = sf.data();
    int stride = cairo_image_surface_get_stride(sf.s) / 4;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = data + size_t(y) * stride;
        uint32_t* px = &b.pixels_[size_t(y) * b.width_];
        if (b.transparent_) {
            // Only pixels the drawing changed take the (rounded) drawn value;
            // the others keep their exact straight colour.
            for (int x = x0; x < x1; ++x)
                if (row[x] != premultiply(px[x])) px[x] = unpremultiply(row[x]);
        } else {
            for (int x = x0; x < x1; ++x) {
                uint32_t v = row[x] | 0xFF000000u;
                row[x] = v;
                px[x] = v;
            }
        }
    }
    sf.touched = !b.transparent_;
    b.changed();
    b.drawnOver(x0, y0, x1, y1);
}

std::shared_ptr<BitmapData> bitmapFromSurface(cairo_surface_t* s) {
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    cairo_surface_flush(s);
    cairo_format_t f = cairo_image_surface_get_format(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data || (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24)) return nullptr;
    bool transparent = f == CAIRO_FORMAT_ARGB32;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = transparent ? unpremultiply(row[x]) : (row[x] | 0xFF000000u);
    }
    return BitmapData::fromPixels(w, h, pixels.data(), transparent);
}

} // namespace detail

} // namespace platform
