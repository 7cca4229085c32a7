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

std::vector<PixelRect> FrameDamage::withWholeItems(std::vector<PixelRect> bands, const std::vector<SceneItem>& items,
                                                   int width, int height) {
    bool grown = !bands.empty();
    while (grown) {
        grown = false;
        for (const SceneItem& item : items) {
            if (!item.fromTop || item.area.empty()) continue;
            for (PixelRect& band : bands) {
                const bool touches = band.y0 < item.area.y1 && item.area.y0 < band.y1;
                if (touches && (item.area.y0 < band.y0 || item.area.y1 > band.y1)) {
                    band.y0 = std::min(band.y0, item.area.y0);
                    band.y1 = std::max(band.y1, item.area.y1);
                    grown = true;
                }
            }
        }
        if (grown) bands = simplify(std::move(bands), width, height);
    }
    return bands;
}

std::vector<PixelRect> FrameDamage::simplify(std::vector<PixelRect> rects, int width, int height) {
    // Whole rows: cairo steps through a scaled picture from the left edge of
    // what it composes, so a composition that starts mid-row could round a
    // sample the other way than the whole frame does.
    for (PixelRect& r : rects) r = {0, std::max(r.y0, 0), width, std::min(r.y1, height)};
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
    std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) { return a.y0 < b.y0; });
    // Bands that overlap or nearly touch become one.
    std::vector<PixelRect> bands;
    for (const PixelRect& r : rects) {
        if (!bands.empty() && r.y0 <= bands.back().y1 + 8) bands.back().y1 = std::max(bands.back().y1, r.y1);
        else bands.push_back(r);
    }
    return bands;
}

} // namespace platform::detail
