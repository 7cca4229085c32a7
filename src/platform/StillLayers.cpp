#include "platform/detail/StillLayers.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/Bitmap.h"
#include "platform/detail/Paint.h"

namespace platform::detail {

namespace {

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// `n` pixels of one colour from `row` on, through the C library's wide
// fill (32-bit characters here), which stores as widely as the processor
// allows.
void fillRow(uint32_t* row, size_t n, uint32_t color) {
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(color), n);
}

// The frame's surface, flushed, when `cr` draws straight onto plain 32-bit
// pixels that the still picture can be copied to as they are; else null.
cairo_surface_t* stillTarget(cairo_t* cr, cairo_surface_t* still) {
    cairo_surface_t* frame = plainTarget(cr, true);
    if (!frame || cairo_image_surface_get_format(still) != CAIRO_FORMAT_ARGB32) return nullptr;
    cairo_surface_flush(still);
    cairo_surface_flush(frame);
    if (!cairo_image_surface_get_data(still) || !cairo_image_surface_get_data(frame)) return nullptr;
    return frame;
}

// Copies `area` of the still picture into the frame (both flushed) row by
// row: what painting it there with the SOURCE operator gives (a 32-bit
// pixel copied as it is, whether the frame keeps alpha or not). A row of
// one colour (`rowColors`) is filled: nothing need be read for it.
void copyRows(cairo_surface_t* frame, cairo_surface_t* still, const PixelRect& area,
              const std::vector<uint32_t>& rowColors) {
    const unsigned char* from = cairo_image_surface_get_data(still);
    unsigned char* to = cairo_image_surface_get_data(frame);
    const int fromStride = cairo_image_surface_get_stride(still), toStride = cairo_image_surface_get_stride(frame);
    const PixelRect r{std::max(area.x0, 0), std::max(area.y0, 0),
                      std::min({area.x1, cairo_image_surface_get_width(still), cairo_image_surface_get_width(frame)}),
                      std::min({area.y1, cairo_image_surface_get_height(still), cairo_image_surface_get_height(frame)})};
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    for (int y = r.y0; y < r.y1; ++y) {
        unsigned char* row = to + size_t(y) * size_t(toStride) + size_t(r.x0) * 4;
        if (size_t(y) < rowColors.size() && rowColors[size_t(y)] >> 24 == 0xFF)
            fillRow(reinterpret_cast<uint32_t*>(row), size_t(r.x1 - r.x0), rowColors[size_t(y)]);
        else
            std::memcpy(row, from + size_t(y) * size_t(fromStride) + size_t(r.x0) * 4, size_t(r.x1 - r.x0) * 4);
    }
    cairo_surface_mark_dirty_rectangle(frame, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

// `r` less `cut`: what of it lies above, below, left and right of `cut`.
void cutAway(const PixelRect& r, const PixelRect& cut, std::vector<PixelRect>& out) {
    if (!overlaps(r, cut)) {
        out.push_back(r);
        return;
    }
    const int y0 = std::max(r.y0, cut.y0), y1 = std::min(r.y1, cut.y1);
    const PixelRect sides[4] = {
        {r.x0, r.y0, r.x1, cut.y0}, {r.x0, cut.y1, r.x1, r.y1}, {r.x0, y0, cut.x0, y1}, {cut.x1, y0, r.x1, y1}};
    for (const PixelRect& side : sides)
        if (!side.empty()) out.push_back(side);
}

// The pixels of `areas`, each once, as rectangles that do not overlap.
// Most areas meet no other (the changed areas of markers round different
// atoms): found by a sweep along x, those are taken as they are, and only
// the others are cut against each other.
void apart(const std::vector<PixelRect>& areas, std::vector<PixelRect>& out, std::vector<PixelRect>& scratch) {
    out.clear();
    thread_local std::vector<uint32_t> order;
    thread_local std::vector<uint8_t> meets;
    order.clear();
    for (uint32_t i = 0; i < areas.size(); ++i)
        if (!areas[i].empty()) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return areas[a].x0 < areas[b].x0; });
    meets.assign(areas.size(), 0);
    for (size_t k = 0; k < order.size(); ++k) {
        const PixelRect& a = areas[order[k]];
        for (size_t j = k + 1; j < order.size() && areas[order[j]].x0 < a.x1; ++j)
            if (overlaps(a, areas[order[j]])) meets[order[k]] = meets[order[j]] = 1;
    }
    for (uint32_t i = 0; i < areas.size(); ++i)
        if (!areas[i].empty() && !meets[i]) out.push_back(areas[i]);
    const size_t alone = out.size();
    for (uint32_t n = 0; n < areas.size(); ++n) {
        if (!meets[n]) continue;
        const PixelRect& area = areas[n];
        const size_t from = out.size();
        out.push_back(area);
        for (size_t k = alone; k < from; ++k) {
            scratch.clear();
            for (size_t i = from; i < out.size(); ++i) cutAway(out[i], out[k], scratch);
            out.resize(from);
            out.insert(out.end(), scratch.begin(), scratch.end());
        }
    }
}

// Whether the item shows nothing within `r`, by the picture it is laid
// with; false when that is not known. Asked every frame of small things
// meeting at their edges: a large picture is not made for it, nor a large
// area looked through.
bool showsNothingIn(const SceneItem& item, const PixelRect& r) {
    constexpr long long kLargest = 256 * 256, kMostLooked = 64 * 64;
    if (!item.overAt || !item.source || item.area.area() > kLargest || r.area() > kMostLooked) return false;
    const DisplayObject::LaidPicture p = static_cast<const DisplayObject*>(item.source)->laidPicture(item.toFrame);
    return p.surface && clearWithin(p.surface, p.x, p.y, r);
}

// Whether two items whose areas overlap may be laid in either order: where
// they meet, one of them shows nothing (a ring's empty corners over the
// round edge of a disc).
bool inEitherOrder(const SceneItem& a, const SceneItem& b) {
    const PixelRect meet{std::max(a.area.x0, b.area.x0), std::max(a.area.y0, b.area.y0), std::min(a.area.x1, b.area.x1),
                         std::min(a.area.y1, b.area.y1)};
    return showsNothingIn(a, meet) || showsNothingIn(b, meet);
}

} // namespace

StillLayers::~StillLayers() { release(); }

void StillLayers::release() {
    canvas_.release();
    rowColors_.clear();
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

bool StillLayers::cellsOf(const PixelRect& r, int& cx0, int& cy0, int& cx1, int& cy1) const {
    cx0 = std::max(r.x0, grid_.x0) - grid_.x0;
    cy0 = std::max(r.y0, grid_.y0) - grid_.y0;
    cx1 = std::min(r.x1, grid_.x1) - grid_.x0;
    cy1 = std::min(r.y1, grid_.y1) - grid_.y0;
    if (cx1 <= cx0 || cy1 <= cy0) return false;
    cx0 /= kCell;
    cy0 /= kCell;
    cx1 = (cx1 - 1) / kCell;
    cy1 = (cy1 - 1) / kCell;
    return true;
}

void StillLayers::hold(const std::vector<SceneItem>& items) {
    held_.assign(items.size(), 0);
    PixelRect all;
    for (const SceneItem& item : items) {
        if (item.area.empty()) continue;
        const PixelRect& r = item.area;
        all = all.empty() ? r
                          : PixelRect{std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
                                      std::max(all.y1, r.y1)};
    }
    if (all.empty()) return;
    // The items not held by the cells of a coarse grid over all of them, so
    // each item looks only at those near it.
    const int columns = (all.x1 - all.x0 + kCell - 1) / kCell, rows = (all.y1 - all.y0 + kCell - 1) / kCell;
    const size_t cells = size_t(columns) * size_t(rows);
    if (unheld_.size() < cells) unheld_.resize(cells);
    for (size_t c = 0; c < cells; ++c) unheld_[c].clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const PixelRect& r = items[i].area;
        if (r.empty()) continue;
        const int cx0 = (r.x0 - all.x0) / kCell, cy0 = (r.y0 - all.y0) / kCell;
        const int cx1 = (r.x1 - 1 - all.x0) / kCell, cy1 = (r.y1 - 1 - all.y0) / kCell;
        if (aged(i)) {
            bool over = false;
            for (int cy = cy0; cy <= cy1 && !over; ++cy)
                for (int cx = cx0; cx <= cx1 && !over; ++cx)
                    for (uint32_t k : unheld_[size_t(cy) * size_t(columns) + size_t(cx)])
                        if (overlaps(items[k].area, r) && !inEitherOrder(items[k], items[i])) {
                            over = true;
                            break;
                        }
            if (!over) {
                held_[i] = 1;
                continue;
            }
        }
        // A blank item, such as a cleared screen buffer over the rest, lays
        // nothing over what is beneath it.
        if (items[i].blank) continue;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) unheld_[size_t(cy) * size_t(columns) + size_t(cx)].push_back(uint32_t(i));
    }
}

std::vector<PixelRect> StillLayers::take(std::vector<PixelRect>& damage, const std::vector<SceneItem>& items) {
    std::vector<PixelRect> served;
    if (ages_.size() != items.size() || damage.empty()) return served;
    for (const SceneItem& item : items)
        if (item.wholeFrame) return served; // composed only as a whole frame
    // No item held lies over one that is not, so every area is the still
    // picture with the items not held painted over it.
    hold(items);
    // The items by the cells of a coarse grid over the areas they reach, so
    // each area looks only at the items near it: a level's electrons make a
    // hundred areas or more among as many hundred items.
    grid_ = damage.front();
    for (const PixelRect& r : damage)
        grid_ = {std::min(grid_.x0, r.x0), std::min(grid_.y0, r.y0), std::max(grid_.x1, r.x1), std::max(grid_.y1, r.y1)};
    columns_ = (grid_.x1 - grid_.x0 + kCell - 1) / kCell;
    const size_t cells = size_t(columns_) * size_t((grid_.y1 - grid_.y0 + kCell - 1) / kCell);
    if (cells_.size() < cells) cells_.resize(cells);
    for (size_t c = 0; c < cells; ++c) cells_[c].clear();
    for (size_t i = 0; i < items.size(); ++i) {
        int cx0, cy0, cx1, cy1;
        if (items[i].blank || !cellsOf(items[i].area, cx0, cy0, cx1, cy1)) continue;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) cells_[size_t(cy) * size_t(columns_) + size_t(cx)].push_back(uint32_t(i));
    }
    served.swap(damage);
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
    std::vector<Shown>& stillItems = nowStill_;
    stillItems.clear();
    stillItems.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (still(i)) stillItems.push_back({items[i].key, items[i].area});

    // Bring the still picture up to date where its items came, went or
    // changed since it was composed.
    std::vector<PixelRect> stale;
    if (!valid_) stale.push_back({0, 0, width, height});
    else FrameDamage::unmatched(shown_, stillItems, stale);
    stale = FrameDamage::simplify(std::move(stale), width, height);
    if (!stale.empty()) {
        std::vector<const void*> stillSources;
        stillSources.reserve(stillItems.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (still(i)) stillSources.push_back(items[i].source);
        std::sort(stillSources.begin(), stillSources.end());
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
        markOneColourRows(stale);
    }
    valid_ = true;
    shown_.swap(stillItems);

    cairo_surface_t* frame = stillTarget(cr, canvas_.surface);
    const bool copied = frame != nullptr;
    // The moving items laid over by our own loops where they all can be,
    // each piece copied from the still picture just before (its pixels are
    // then near at hand); the rest painted by the walk, clipped, over the
    // still picture copied after, so that nothing is laid twice where
    // those areas overlap the pieces.
    const std::vector<PixelRect>* painted = &areas;
    if (copied) {
        if (layMovingOver(frame, areas, items)) {
            if (left_.empty()) return true;
            for (const PixelRect& area : left_) copyRows(frame, canvas_.surface, area, rowColors_);
            painted = &left_;
        } else {
            // One could not be laid after all: the still picture everywhere.
            for (const PixelRect& area : areas) copyRows(frame, canvas_.surface, area, rowColors_);
        }
    }
    std::vector<const void*> movingSources;
    for (size_t i = 0; i < items.size(); ++i)
        if (!still(i)) movingSources.push_back(items[i].source);
    std::sort(movingSources.begin(), movingSources.end());
    cairo_save(cr);
    clipTo(cr, *painted);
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

void StillLayers::markOneColourRows(const std::vector<PixelRect>& stale) {
    const int h = canvas_.height, w = canvas_.width;
    rowColors_.resize(size_t(std::max(h, 0)), 0);
    cairo_surface_flush(canvas_.surface);
    const unsigned char* pixels = cairo_image_surface_get_data(canvas_.surface);
    if (!pixels || w <= 0 || cairo_image_surface_get_format(canvas_.surface) != CAIRO_FORMAT_ARGB32) {
        std::fill(rowColors_.begin(), rowColors_.end(), 0u);
        return;
    }
    const int stride = cairo_image_surface_get_stride(canvas_.surface);
    for (const PixelRect& r : stale) {
        for (int y = std::max(r.y0, 0); y < std::min(r.y1, h); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
            const uint32_t first = row[0];
            // Only an opaque colour counts: a clear one is not kept apart
            // from "not one colour".
            bool one = first >> 24 == 0xFF;
            for (int x = 1; one && x < w; ++x) one = row[x] == first;
            rowColors_[size_t(y)] = one ? first : 0;
        }
    }
}

bool StillLayers::layMovingOver(cairo_surface_t* frame, const std::vector<PixelRect>& areas,
                                const std::vector<SceneItem>& items) {
    left_.clear();
    // The areas a moving item reaches that our loops cannot lay go to the walk.
    layable_ = areas;
    for (size_t i = 0; i < items.size(); ++i) {
        const SceneItem& item = items[i];
        if (still(i) || item.blank || item.overAt) continue; // a blank one lays nothing over
        auto keep = layable_.begin();
        for (const PixelRect& a : layable_) {
            if (overlaps(item.area, a)) left_.push_back(a);
            else *keep++ = a;
        }
        layable_.erase(keep, layable_.end());
    }
    if (layable_.empty()) return true;
    // Pixels shared by two areas (an outline's bands meet at its corners)
    // must be laid over once; each piece takes the moving items that reach
    // it, found through take()'s grid, in painting order.
    apart(layable_, pieces_, scratch_);
    seenIn_.assign(items.size(), pieces_.size());
    for (size_t k = 0; k < pieces_.size(); ++k) {
        const PixelRect& piece = pieces_[k];
        copyRows(frame, canvas_.surface, piece, rowColors_);
        int cx0, cy0, cx1, cy1;
        if (!cellsOf(piece, cx0, cy0, cx1, cy1)) continue;
        reaching_.clear();
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (uint32_t i : cells_[size_t(cy) * size_t(columns_) + size_t(cx)]) {
                    if (seenIn_[i] == k) continue;
                    seenIn_[i] = k;
                    if (!still(i) && overlaps(items[i].area, piece)) reaching_.push_back(i);
                }
        std::sort(reaching_.begin(), reaching_.end());
        near_.assign(1, piece);
        for (uint32_t i : reaching_) {
            if (!static_cast<const DisplayObject*>(items[i].source)->layOver(items[i].toFrame, items[i].overAlpha, frame,
                                                                             near_))
                return false;
        }
    }
    return true;
}

} // namespace platform::detail
