#include "platform/detail/StillLayers.h"

#include <algorithm>

#include "platform/detail/LargeSurface.h"

namespace platform::detail {

namespace {

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

void clipTo(cairo_t* cr, const std::vector<PixelRect>& areas) {
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    for (const auto& r : areas) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    cairo_clip(cr);
}

} // namespace

StillLayers::~StillLayers() { release(); }

void StillLayers::release() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    width_ = height_ = 0;
    valid_ = false;
    shown_.clear();
}

void StillLayers::age(const std::vector<SceneItem>& items, const std::vector<size_t>& same) {
    std::vector<uint32_t> next(items.size(), 0);
    for (size_t j = 0; j < items.size() && j < same.size(); ++j)
        if (same[j] < ages_.size()) next[j] = std::min(ages_[same[j]], kStillAfter) + 1;
    ages_.swap(next);
}

void StillLayers::reset() {
    ages_.clear();
    valid_ = false;
    shown_.clear();
}

std::vector<PixelRect> StillLayers::take(std::vector<PixelRect>& damage, const std::vector<SceneItem>& items) const {
    std::vector<PixelRect> served;
    if (ages_.size() != items.size()) return served;
    for (const SceneItem& item : items)
        if (item.wholeFrame) return served; // composed only as a whole frame
    auto servable = [&](const PixelRect& r) {
        bool moving = false, anyStill = false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!overlaps(items[i].area, r)) continue;
            if (!still(i)) moving = true;
            else if (moving) return false; // a still item above a moving one
            else anyStill = true;
        }
        return anyStill;
    };
    auto keep = damage.begin();
    for (const PixelRect& r : damage) {
        if (servable(r)) served.push_back(r);
        else *keep++ = r;
    }
    damage.erase(keep, damage.end());
    return served;
}

bool StillLayers::ensure(int width, int height, uint32_t color) {
    if (!surface_ || width != width_ || height != height_) {
        release();
        surface_ = createImageSurface(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
        cr_ = cairo_create(surface_);
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            release();
            return false;
        }
        width_ = width;
        height_ = height;
    }
    if (color != color_) valid_ = false;
    color_ = color;
    return true;
}

bool StillLayers::compose(cairo_t* cr, const std::vector<PixelRect>& areas, const std::vector<SceneItem>& items,
                          int width, int height, uint32_t color, const Painter& paint) {
    if (areas.empty()) return true;
    if (!ensure(width, height, color)) return false;
    std::vector<Shown> stillItems;
    std::vector<const void*> stillSources, movingSources;
    stillItems.reserve(items.size());
    stillSources.reserve(items.size());
    movingSources.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (still(i)) {
            stillItems.push_back({items[i].key, items[i].area});
            stillSources.push_back(items[i].source);
        } else {
            movingSources.push_back(items[i].source);
        }
    }
    std::sort(stillSources.begin(), stillSources.end());
    std::sort(movingSources.begin(), movingSources.end());

    // Bring the still picture up to date where its items came, went or
    // changed since it was composed.
    std::vector<PixelRect> stale;
    if (!valid_) stale.push_back({0, 0, width, height});
    else FrameDamage::unmatched(shown_, stillItems, stale);
    stale = FrameDamage::simplify(std::move(stale), width, height);
    if (!stale.empty()) {
        cairo_save(cr_);
        clipTo(cr_, stale);
        cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr_, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
        cairo_paint(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        paint(cr_, stillSources);
        cairo_restore(cr_);
        for (const auto& r : stale) composedPixels_ += r.area();
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            release();
            return false;
        }
    }
    valid_ = true;
    shown_ = std::move(stillItems);

    cairo_save(cr);
    clipTo(cr, areas);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    paint(cr, movingSources);
    cairo_restore(cr);
    return true;
}

} // namespace platform::detail
