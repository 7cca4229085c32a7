#include "platform/detail/FrameDamage.h"

#include <algorithm>
#include <unordered_map>

namespace platform::detail {

namespace {

struct ItemKey {
    uint64_t key;
    PixelRect area;
    bool operator==(const ItemKey&) const = default;
};

struct ItemKeyHash {
    size_t operator()(const ItemKey& k) const {
        uint64_t h = k.key;
        for (int v : {k.area.x0, k.area.y0, k.area.x1, k.area.y1})
            h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
        return static_cast<size_t>(h);
    }
};

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

} // namespace

std::vector<PixelRect> FrameDamage::between(const std::vector<SceneItem>& before, const std::vector<SceneItem>& after,
                                            int width, int height) {
    // Each earlier item, by what it is, in order; matched at most once.
    std::unordered_map<ItemKey, std::vector<size_t>, ItemKeyHash> earlier;
    earlier.reserve(before.size() * 2);
    for (size_t i = before.size(); i-- > 0;)
        earlier[{before[i].key, before[i].area}].push_back(i); // reversed: back() is the first
    std::vector<bool> matched(before.size(), false);
    std::vector<PixelRect> damage;
    size_t lastMatch = 0;
    bool anyMatch = false;
    for (const SceneItem& item : after) {
        auto it = earlier.find({item.key, item.area});
        if (it != earlier.end() && !it->second.empty()) {
            size_t index = it->second.back();
            it->second.pop_back();
            if (!anyMatch || index > lastMatch) {
                matched[index] = true;
                lastMatch = index;
                anyMatch = true;
                continue;
            }
            // The same item, but now above something it was under.
        }
        if (!item.area.empty()) damage.push_back(item.area);
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i] && !before[i].area.empty()) damage.push_back(before[i].area);
    return withWholeItems(simplify(std::move(damage), width, height), after, width, height);
}

std::vector<PixelRect> FrameDamage::withWholeItems(std::vector<PixelRect> rects, const std::vector<SceneItem>& items,
                                                   int width, int height) {
    for (const SceneItem& item : items) {
        if (!item.wholeFrame) continue;
        for (const PixelRect& r : rects)
            if (r.x0 < item.area.x1 && item.area.x0 < r.x1 && r.y0 < item.area.y1 && item.area.y0 < r.y1)
                return {PixelRect{0, 0, width, height}};
    }
    return rects;
}

std::vector<PixelRect> FrameDamage::simplify(std::vector<PixelRect> rects, int width, int height) {
    for (PixelRect& r : rects)
        r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width), std::min(r.y1, height)};
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
    if (rects.size() > 64) {
        PixelRect all = rects.front();
        for (const PixelRect& r : rects) all = unite(all, r);
        rects.assign(1, all);
    }
    // Join two rectangles when their union costs little more than the two
    // apart; past a handful, join the pair whose union adds the least, so
    // clipping stays cheap.
    const size_t most = 24;
    for (;;) {
        size_t bi = 0, bj = 0;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const long long extra = unite(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (best < 0 || extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        if (best < 0 || (best > 4096 && rects.size() <= most)) break;
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return rects;
}

} // namespace platform::detail
