#pragma once

// Platform-internal: what a frame must compose again.

#include <cstdint>
#include <memory>
#include <algorithm>
#include <vector>

#include "platform/Matrix.h"

namespace platform::detail {

class DrawLog;

// A whole-pixel rectangle of the frame: [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

// One thing the stage paints, in painting order: a drawing, a bitmap, a
// text, or a whole layered group. `key` stands for everything that decides
// its pixels (content, placement, colour, blend, clip); `area` covers every
// pixel it can touch.
struct SceneItem {
    uint64_t key = 0;
    PixelRect area;
    // Composed only as part of the whole frame: cairo steps through a
    // scaled or turned bitmap (too large to be resampled on its own) from
    // where it starts composing, so starting elsewhere could round a
    // sample the other way than the whole frame does.
    bool wholeFrame = false;
    // A bitmap that keeps a log of its drawing: `placeKey` stands for
    // everything but its pixels, `toFrame` takes its pixels to the frame's
    // (set too for everything laid over, see overAt). Drawn anew in the same
    // place, only what its log says changed counts.
    uint64_t placeKey = 0;
    std::shared_ptr<const DrawLog> log;
    Matrix toFrame;
    // The object that paints it, to pick it out when painting (only while
    // no object has come, gone or moved since it was collected).
    const void* source = nullptr;
    // Paints nothing: a wholly transparent bitmap laid over what is below.
    bool blank = false;
    // What makes the item again when only pixels of bitmaps changed (see
    // SceneCollector::refresh): the key of the state its object's own
    // content is drawn in (0 for a layered group), whether that content is
    // a bitmap that may be blank or keep a drawing log, and whether its
    // area follows the pixels that show (a turned bitmap).
    uint64_t state = 0;
    bool mayBeBlank = false;
    bool mayLog = false;
    bool turned = false;
    // The bitmap data whose pixels alone its content follows (a bitmap's
    // own), or null when its content may follow any pixels.
    const void* pixels = nullptr;
    // A picture laid over the frame's pixels by our own loops
    // (DisplayObject::layOver through `toFrame`), with the normal blend at
    // the strength `overAlpha` and no clip of its own: it can be painted
    // without the walk.
    bool overAt = false;
    double overAlpha = 1;
};

// Compares the items of two frames. A pixel can only differ when an item
// that covers it came or went, or when items covering it changed their
// order; everything else composes to the same value.
class FrameDamage {
public:
    // The areas to compose again, merged into a few rectangles inside
    // width × height; empty when the pictures are the same. `same`, when
    // given, receives for each item of `after` the index of the item of
    // `before` it is unchanged from, or `npos`.
    static std::vector<PixelRect> between(const std::vector<SceneItem>& before, const std::vector<SceneItem>& after,
                                          int width, int height, std::vector<size_t>* same = nullptr);
    // The same before the joining: an area for each thing that changed, or
    // for a few close together (see absorb), inside the frame; between()
    // is simplify() of these.
    static std::vector<PixelRect> changed(const std::vector<SceneItem>& before, const std::vector<SceneItem>& after,
                                          int width, int height, std::vector<size_t>* same = nullptr);
    static constexpr size_t npos = static_cast<size_t>(-1);
    // Merges overlapping or nearby rectangles until few are left.
    static std::vector<PixelRect> simplify(std::vector<PixelRect> rects, int width, int height);
    // Joins each rectangle to the first one kept before it whose union with
    // it is no larger than the two apart (one inside the other, or both
    // much the same), in one pass; empty ones go.
    static void absorb(std::vector<PixelRect>& rects);
    // The whole frame when the areas touch an item that asks for it.
    static std::vector<PixelRect> withWholeItems(std::vector<PixelRect> bands, const std::vector<SceneItem>& items,
                                                 int width, int height);

    // Matches the items of two painting orders (anything with a `key` and an
    // `area`): an item of `after` is the same as the first unmatched equal
    // item of `before` when that lies after every earlier match. Items left
    // unmatched on either side add their areas to `damage`. `pair` may take
    // an unmatched item of `after` as drawn anew from one of `before` that
    // keeps the order: it returns that index (having added the damage of
    // the difference) or `before.size()`. `unchanged`, when given,
    // receives what `between` says of `same`.
    template <class Item, class Pair>
    static void match(const std::vector<Item>& before, const std::vector<Item>& after, std::vector<PixelRect>& damage,
                      Pair&& pair, std::vector<size_t>* unchanged = nullptr);
    template <class Item>
    static void unmatched(const std::vector<Item>& before, const std::vector<Item>& after,
                          std::vector<PixelRect>& damage) {
        match(before, after, damage,
              [&](const Item&, size_t, size_t, const std::vector<bool>&) { return before.size(); });
    }

private:
    struct Keyed {
        uint64_t key;
        PixelRect area;
        size_t index;
        bool same(const Keyed& o) const { return key == o.key && area == o.area; }
        // By what it is, then by its place in the painting order.
        static bool less(const Keyed& a, const Keyed& b) {
            if (a.key != b.key) return a.key < b.key;
            const PixelRect &p = a.area, &q = b.area;
            if (p.x0 != q.x0) return p.x0 < q.x0;
            if (p.y0 != q.y0) return p.y0 < q.y0;
            if (p.x1 != q.x1) return p.x1 < q.x1;
            if (p.y1 != q.y1) return p.y1 < q.y1;
            return a.index < b.index;
        }
    };
};

template <class Item, class Pair>
void FrameDamage::match(const std::vector<Item>& before, const std::vector<Item>& after, std::vector<PixelRect>& damage,
                        Pair&& pair, std::vector<size_t>* unchanged) {
    // Most of a frame is what the last one painted, in the same order: the
    // items alike at both ends match one for one, and only those between
    // need looking up.
    auto same = [&](size_t i, size_t j) { return before[i].key == after[j].key && before[i].area == after[j].area; };
    size_t head = 0;
    while (head < before.size() && head < after.size() && same(head, head)) ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           same(before.size() - 1 - tail, after.size() - 1 - tail))
        ++tail;
    const size_t beforeEnd = before.size() - tail, afterEnd = after.size() - tail;
    if (unchanged) {
        unchanged->assign(after.size(), npos);
        for (size_t i = 0; i < head; ++i) (*unchanged)[i] = i;
        for (size_t i = 0; i < tail; ++i) (*unchanged)[afterEnd + i] = beforeEnd + i;
    }
    if (head == beforeEnd && head == afterEnd) return;
    // Each earlier item by what it is, then by its place: one sorted list,
    // looked up by halving (no allocation per item, as a hash of lists had).
    std::vector<Keyed> earlier;
    earlier.reserve(beforeEnd - head);
    for (size_t i = head; i < beforeEnd; ++i) earlier.push_back({before[i].key, before[i].area, i});
    std::sort(earlier.begin(), earlier.end(), Keyed::less);
    std::vector<bool> matched(before.size(), false);
    for (size_t i = 0; i < head; ++i) matched[i] = true;
    for (size_t i = beforeEnd; i < before.size(); ++i) matched[i] = true;
    size_t lastMatch = head > 0 ? head - 1 : 0;
    bool anyMatch = head > 0;
    for (size_t j = head; j < afterEnd; ++j) {
        const Item& item = after[j];
        const Keyed wanted{item.key, item.area, 0};
        auto it = std::lower_bound(earlier.begin(), earlier.end(), wanted, Keyed::less);
        // The first equal item not matched yet.
        while (it != earlier.end() && it->same(wanted) && matched[it->index]) ++it;
        if (it != earlier.end() && it->same(wanted)) {
            const size_t index = it->index;
            if (!anyMatch || index > lastMatch) {
                matched[index] = true;
                lastMatch = index;
                anyMatch = true;
                if (unchanged) (*unchanged)[j] = index;
                continue;
            }
            // The same item, but now above something it was under.
        }
        const size_t paired = pair(item, anyMatch ? lastMatch + 1 : 0, beforeEnd, matched);
        if (paired < beforeEnd) {
            matched[paired] = true;
            lastMatch = paired;
            anyMatch = true;
            continue;
        }
        if (!item.area.empty()) damage.push_back(item.area);
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i] && !before[i].area.empty()) damage.push_back(before[i].area);
}

} // namespace platform::detail
