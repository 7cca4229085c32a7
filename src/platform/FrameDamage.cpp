#include "platform/detail/FrameDamage.h"

#include <algorithm>
#include <cmath>

#include "platform/detail/DrawLog.h"
#include "platform/detail/Paint.h"

namespace platform::detail {

namespace {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The frame pixels that bitmap pixels inside `r` can reach: one bitmap
// pixel more on each side for smoothing, two frame pixels for snapping.
PixelRect reach(const PixelRect& r, const Matrix& toFrame, const PixelRect& within) {
    const Rectangle b = transformBounds(toFrame, Rectangle(r.x0 - 1, r.y0 - 1, r.x1 - r.x0 + 2, r.y1 - r.y0 + 2));
    if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height))) return within;
    const PixelRect out{int(std::max(std::floor(b.x) - 2, -1e9)), int(std::max(std::floor(b.y) - 2, -1e9)),
                        int(std::min(std::ceil(b.right()) + 2, 1e9)), int(std::min(std::ceil(b.bottom()) + 2, 1e9))};
    return intersect(out, within);
}

} // namespace

std::vector<PixelRect> FrameDamage::between(const std::vector<SceneItem>& before, const std::vector<SceneItem>& after,
                                            int width, int height, std::vector<size_t>* same) {
    return withWholeItems(simplify(changed(before, after, width, height, same), width, height), after, width, height);
}

std::vector<PixelRect> FrameDamage::changed(const std::vector<SceneItem>& before, const std::vector<SceneItem>& after,
                                            int width, int height, std::vector<size_t>* same) {
    std::vector<PixelRect> damage;
    auto redrawn = [&](const SceneItem& item, size_t from, size_t to, const std::vector<bool>& matched) {
        if (!item.log) return to;
        for (size_t i = from; i < to; ++i) {
            if (matched[i] || !before[i].log || before[i].placeKey != item.placeKey || before[i].area != item.area)
                continue;
            for (const PixelRect& r : DrawLog::changedAreas(*before[i].log, *item.log)) {
                const PixelRect f = reach(r, item.toFrame, item.area);
                if (!f.empty()) damage.push_back(f);
            }
            return i;
        }
        return to;
    };
    match(before, after, damage, redrawn, same);
    const PixelRect frame{0, 0, width, height};
    for (PixelRect& r : damage) r = intersect(r, frame);
    // A mover's places before and after a small step, and a picture inside
    // another that moves with it (an electron's dot in its disc), are one
    // area before any joining, which weighs every pair, begins.
    absorb(damage);
    return withWholeItems(std::move(damage), after, width, height);
}

void FrameDamage::absorb(std::vector<PixelRect>& rects) {
    // A flood of areas is left to the joining, which unites it whole: this
    // pass weighs each area against every one kept.
    if (rects.size() > 1024) return;
    size_t kept = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const PixelRect r = rects[i];
        if (r.empty()) continue;
        const long long area = r.area();
        bool joined = false;
        for (size_t k = 0; k < kept && !joined; ++k) {
            const PixelRect u = unite(rects[k], r);
            if (u.area() <= rects[k].area() + area) {
                rects[k] = u;
                joined = true;
            }
        }
        if (!joined) rects[kept++] = r;
    }
    rects.resize(kept);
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
    for (PixelRect& r : rects) r = intersect(r, {0, 0, width, height});
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
    // A flood of areas (a level's forty atoms each with its orbiting
    // electrons make a hundred or more) is joined pair by pair as well; past
    // this many, weighing every pair costs more than it saves.
    if (rects.size() > 256) {
        PixelRect all = rects.front();
        for (const PixelRect& r : rects) all = unite(all, r);
        rects.assign(1, all);
    }
    // Join two rectangles when their union costs little more than the two
    // apart (overlapping ones always: the union then costs less); past a
    // handful, join the pair whose union adds the least, so clipping stays
    // cheap. The pair is the first of the cheapest in the order (i, j).
    // What each join adds is kept in a table, and each row keeps its
    // cheapest partner: a join changes only the joined rectangle's row and
    // column, so a frame of many small movers is not every pair again per
    // join.
    const size_t n = rects.size();
    if (n < 2) return rects;
    thread_local std::vector<long long> cost;
    thread_local std::vector<size_t> partner; // each row's cheapest, n for none
    thread_local std::vector<long long> least; // and what it adds
    thread_local std::vector<char> alive;
    thread_local std::vector<long long> own; // each rectangle's area
    cost.resize(n * n);
    partner.assign(n, n);
    least.assign(n, 0);
    alive.assign(n, 1);
    own.resize(n);
    for (size_t i = 0; i < n; ++i) own[i] = rects[i].area();
    // Both are not empty, so neither is their union.
    auto extra = [&](size_t i, size_t j) {
        const PixelRect& a = rects[i];
        const PixelRect& b = rects[j];
        return (long long)(std::max(a.x1, b.x1) - std::min(a.x0, b.x0)) * (std::max(a.y1, b.y1) - std::min(a.y0, b.y0)) -
               own[i] - own[j];
    };
    auto rescan = [&](size_t i) {
        const long long* row = &cost[i * n];
        size_t best = n;
        long long lowest = 0;
        for (size_t j = i + 1; j < n; ++j)
            if (alive[j] && (best == n || row[j] < lowest)) {
                best = j;
                lowest = row[j];
            }
        partner[i] = best;
        least[i] = lowest;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) cost[i * n + j] = extra(i, j);
    for (size_t i = 0; i < n; ++i) rescan(i);
    const size_t most = 24;
    size_t live = n;
    while (live > 1) {
        size_t bi = n;
        for (size_t i = 0; i < n; ++i)
            if (alive[i] && partner[i] != n && (bi == n || least[i] < least[bi])) bi = i;
        const size_t bj = partner[bi];
        if (least[bi] > 4096 && live <= most) break;
        rects[bi] = unite(rects[bi], rects[bj]);
        own[bi] = rects[bi].area();
        alive[bj] = 0;
        --live;
        for (size_t k = 0; k < n; ++k)
            if (alive[k] && k != bi) cost[k < bi ? k * n + bi : bi * n + k] = extra(k, bi);
        rescan(bi);
        for (size_t k = 0; k < bj; ++k) {
            if (!alive[k] || k == bi) continue;
            if (partner[k] == bi || partner[k] == bj) {
                rescan(k);
            } else if (k < bi) {
                const long long c = cost[k * n + bi];
                if (c < least[k] || (c == least[k] && bi < partner[k])) {
                    partner[k] = bi;
                    least[k] = c;
                }
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (alive[i]) rects[kept++] = rects[i];
    rects.resize(kept);
    return rects;
}

} // namespace platform::detail
