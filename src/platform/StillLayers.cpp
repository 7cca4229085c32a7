#include "platform/detail/StillLayers.h"

#include <algorithm>
#include <cstring>

namespace platform::detail {

namespace {

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Copies `areas` of the still picture into the frame row by row: what
// painting it there with the SOURCE operator gives (a 32-bit pixel copied
// as it is, whether the frame keeps alpha or not), without the setting up
// that costs a frame at rest, which composes one small area, more than the
// copy. `cr` draws through no transform and no clip (see compose()); false,
// having copied nothing, where its pixels are not plain 32-bit ones.
bool copyStill(cairo_t* cr, cairo_surface_t* still, const std::vector<PixelRect>& areas) {
    cairo_surface_t* frame = plainTarget(cr, true);
    if (!frame || cairo_image_surface_get_format(still) != CAIRO_FORMAT_ARGB32) return false;
    cairo_surface_flush(still);
    cairo_surface_flush(frame);
    const unsigned char* from = cairo_image_surface_get_data(still);
    unsigned char* to = cairo_image_surface_get_data(frame);
    if (!from || !to) return false;
    const int fromStride = cairo_image_surface_get_stride(still), toStride = cairo_image_surface_get_stride(frame);
    const PixelRect bounds{0, 0, std::min(cairo_image_surface_get_width(still), cairo_image_surface_get_width(frame)),
                           std::min(cairo_image_surface_get_height(still), cairo_image_surface_get_height(frame))};
    for (const PixelRect& area : areas) {
        const PixelRect r{std::max(area.x0, bounds.x0), std::max(area.y0, bounds.y0), std::min(area.x1, bounds.x1),
                          std::min(area.y1, bounds.y1)};
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        for (int y = r.y0; y < r.y1; ++y)
            std::memcpy(to + size_t(y) * size_t(toStride) + size_t(r.x0) * 4,
                        from + size_t(y) * size_t(fromStride) + size_t(r.x0) * 4, size_t(r.x1 - r.x0) * 4);
        cairo_surface_mark_dirty_rectangle(frame, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
    return true;
}

} // namespace

StillLayers::~StillLayers() { release(); }

void StillLayers::release() {
    canvas_.release();
    valid_ = false;
    shown_.clear();
}

void StillLayers::age(const std::vector<SceneItem>& items, const std::vector<size_t>& same) {
    // Into the list of two frames ago, so a frame allocates nothing.
    std::vector<uint32_t>& next = lastAges_;
    next.assign(items.size(), 0);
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
            // A blank item, such as a cleared screen buffer over the rest,
            // is neither here nor there.
            if (items[i].blank || !overlaps(items[i].area, r)) continue;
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
    if (!canvas_.surface || width != canvas_.width || height != canvas_.height) {
        release();
        if (!canvas_.make(width, height)) {
            release();
            return false;
        }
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
        cairo_t* still = canvas_.cr;
        cairo_save(still);
        clipTo(still, stale);
        paintBackground(still, color);
        paint(still, stillSources);
        cairo_restore(still);
        for (const auto& r : stale) composedPixels_ += r.area();
        if (cairo_status(canvas_.cr) != CAIRO_STATUS_SUCCESS) {
            release();
            return false;
        }
    }
    valid_ = true;
    shown_ = std::move(stillItems);

    const bool copied = copyStill(cr, canvas_.surface, areas);
    cairo_save(cr);
    clipTo(cr, areas);
    if (!copied) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, canvas_.surface, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    paint(cr, movingSources);
    cairo_restore(cr);
    return true;
}

} // namespace platform::detail
