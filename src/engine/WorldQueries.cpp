// World's read-only queries and the drawing-order operations within a layer.
#include <cmath>
#include <cstdlib>

#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/World.h"

namespace net::reruveruz {

namespace {

// Answers lookups by walking the linked lists threaded through the entities themselves: one list
// per type, one per layer and the update list. Searches hand back a raw pointer to the first or
// best match, while the calls that fill a list turn each raw pointer into a shared one through
// shared(). Nearest searches compare squared distances from the three static helpers at the end.
// The drawing-order calls relink an entity among its layer neighbours and must keep the first and
// last entries of that layer in step with the links.
constexpr double FAR_AWAY = 10000000; // squared pixels: about 3162 pixels

// Looks up with find, so asking about an unknown type adds no entry to the map. The null it
// returns makes the callers' loops end at once.
Entity* typeHead(const std::unordered_map<std::string, Entity*>& heads, const std::string& type) {
    auto it = heads.find(type);
    return it != heads.end() ? it->second : nullptr;
}

} // namespace

// Tests each entity at its own current position, and passes over those with collidable off;
// collidePointInto has no such filter.
Entity* World::collidePoint(const std::string& type, double x, double y) {
    for (Entity* e = typeHead(_typeFirst, type); e; e = e->_typeNext)
        if (e->collidable && e->collidePoint(e->x, e->y, x, y)) return e;
    return nullptr;
}

Entity* World::collideRect(const std::string& type, double x, double y, double width, double height) {
    for (Entity* e = typeHead(_typeFirst, type); e; e = e->_typeNext)
        if (e->collideRect(e->x, e->y, x, y, width, height)) return e;
    return nullptr;
}

// Samples the segment with collidePoint at a fixed step along its longer axis. When p is wanted, a
// hit found with a coarse step is searched again from one step back at precision 1, so that p ends
// within a pixel step of the obstacle.
Entity* World::collideLine(const std::string& type, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                           int32_t precision, platform::Point* p) {
    if (precision < 1) precision = 1;
    // The segment is shorter than one step. Without p the end point alone decides; with p the walk
    // restarts at precision 1. That restart cannot loop, because distinct whole-number points are
    // at least 1 apart and equal ones are answered just above it.
    if (FP::distance(fromX, fromY, toX, toY) < precision) {
        if (!p) return collidePoint(type, toX, toY);
        if (fromX == toX && fromY == toY) {
            p->setTo(toX, toY);
            return collidePoint(type, toX, toY);
        }
        return collideLine(type, fromX, fromY, toX, toY, 1, p);
    }
    const double xDelta = std::fabs(static_cast<double>(toX) - fromX);
    const double yDelta = std::fabs(static_cast<double>(toY) - fromY);
    double xStep = fromX < toX ? precision : -precision;
    double yStep = fromY < toY ? precision : -precision;
    double x = fromX, y = fromY;
    // The longer axis moves by the full precision and the other is scaled down. From (0,0) to
    // (10,5) at precision 2 the steps are 2 and 2 * 5 / 10 = 1. Equal end points have already
    // returned, so the divisor is never zero, and an axis with no distance gets a step of zero
    // whatever sign it was given.
    const bool xMajor = xDelta > yDelta;
    if (xMajor) yStep = yStep * yDelta / xDelta;
    else xStep = xStep * xDelta / yDelta;
    // The longer axis alone ends the walk, and the comparison is strict, so the end point itself
    // is not sampled here.
    auto walking = [&] {
        if (xMajor) return xStep > 0 ? x < toX : x > toX;
        return yStep > 0 ? y < toY : y > toY;
    };
    while (walking()) {
        if (Entity* e = collidePoint(type, x, y)) {
            if (!p) return e;
            if (precision > 1)
                return collideLine(type, detail::round(x - xStep), detail::round(y - yStep), toX, toY, 1, p);
            p->setTo(x - xStep, y - yStep);
            return e;
        }
        x += xStep;
        y += yStep;
    }
    // A coarse walk can jump over the end. From 0 to 10 at precision 3 it samples 0, 3, 6 and 9
    // and stops with x at 12, so 10 is tested separately; a hit there restarts the fine search
    // from 9.
    if (precision > 1) {
        if (!p) return collidePoint(type, toX, toY);
        if (collidePoint(type, toX, toY))
            return collideLine(type, detail::round(x - xStep), detail::round(y - yStep), toX, toY, 1, p);
    }
    if (p) p->setTo(toX, toY);
    return nullptr;
}

void World::collidePointInto(const std::string& type, double x, double y, EntityList& into) {
    for (Entity* e = typeHead(_typeFirst, type); e; e = e->_typeNext)
        if (e->collidePoint(e->x, e->y, x, y)) into.push_back(shared(e));
}

void World::collideRectInto(const std::string& type, double x, double y, double width, double height,
                            EntityList& into) {
    for (Entity* e = typeHead(_typeFirst, type); e; e = e->_typeNext)
        if (e->collideRect(e->x, e->y, x, y, width, height)) into.push_back(shared(e));
}

// Boxes are taken at position minus origin. A box overlapping the rectangle has distance 0, so the
// first such entity in the type's list wins.
Entity* World::nearestToRect(const std::string& type, double x, double y, double width, double height,
                             const Entity* ignore) const {
    double best = FAR_AWAY;
    Entity* result = nullptr;
    for (Entity* n = typeHead(_typeFirst, type); n; n = n->_typeNext) {
        if (n == ignore) continue;
        double d = squareRects(x, y, width, height, n->x - n->originX, n->y - n->originY, n->width, n->height);
        if (d < best) {
            best = d;
            result = n;
        }
    }
    return result;
}

// With hitboxes the work goes to nearestToRect, with e passed as the one to ignore; otherwise e
// would be found at distance 0 when it has the requested type.
Entity* World::nearestToEntity(const std::string& type, const Entity& e, bool useHitboxes) const {
    if (useHitboxes) return nearestToRect(type, e.x - e.originX, e.y - e.originY, e.width, e.height, &e);
    double best = FAR_AWAY;
    Entity* result = nullptr;
    const double x = e.x - e.originX, y = e.y - e.originY;
    for (Entity* n = typeHead(_typeFirst, type); n; n = n->_typeNext) {
        if (n == &e) continue;
        double d = squarePoints(x, y, n->x, n->y);
        if (d < best) {
            best = d;
            result = n;
        }
    }
    return result;
}

// Nothing is ignored here, so an entity standing exactly on the point is a valid answer.
Entity* World::nearestToPoint(const std::string& type, double x, double y, bool useHitboxes) const {
    double best = FAR_AWAY;
    Entity* result = nullptr;
    for (Entity* n = typeHead(_typeFirst, type); n; n = n->_typeNext) {
        double d = useHitboxes ? squarePointRect(x, y, n->x - n->originX, n->y - n->originY, n->width, n->height)
                               : squarePoints(x, y, n->x, n->y);
        if (d < best) {
            best = d;
            result = n;
        }
    }
    return result;
}

int32_t World::typeCount(const std::string& type) const {
    auto it = _typeCount.find(type);
    return it != _typeCount.end() ? it->second : 0;
}

int32_t World::classCount(std::type_index classType) const {
    auto it = _classCount.find(classType);
    return it != _classCount.end() ? it->second : 0;
}

int32_t World::layerCount(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= _layerCount.size()) return 0;
    return _layerCount[static_cast<size_t>(index)];
}

Entity* World::typeFirst(const std::string& type) const {
    if (!_updateFirst) return nullptr;
    return typeHead(_typeFirst, type);
}

Entity* World::layerFirst(int32_t index) const {
    if (!_updateFirst || index < 0 || static_cast<size_t>(index) >= _renderFirst.size()) return nullptr;
    return _renderFirst[static_cast<size_t>(index)];
}

Entity* World::layerLast(int32_t index) const {
    if (!_updateFirst || index < 0 || static_cast<size_t>(index) >= _renderLast.size()) return nullptr;
    return _renderLast[static_cast<size_t>(index)];
}

// Relies on _layerList running from nearest to farthest: this takes the front entity of its first
// layer, get_farthest the back entity of its last.
Entity* World::get_nearest() const {
    if (!_updateFirst || _layerList.empty()) return nullptr;
    return layerFirst(_layerList.front());
}

Entity* World::get_farthest() const {
    if (!_updateFirst || _layerList.empty()) return nullptr;
    return layerLast(_layerList.back());
}

// An empty world also gives 0, which is the index of layer -12 as well, so check the count when
// the difference matters.
int32_t World::get_layerNearest() const {
    if (!_updateFirst || _layerList.empty()) return 0;
    return _layerList.front();
}

int32_t World::get_layerFarthest() const {
    if (!_updateFirst || _layerList.empty()) return 0;
    return _layerList.back();
}

Entity* World::getInstance(const std::string& name) const {
    auto it = _entityNames.find(name);
    return it != _entityNames.end() ? it->second : nullptr;
}

void World::getType(const std::string& type, EntityList& into) const {
    for (Entity* e = typeHead(_typeFirst, type); e; e = e->_typeNext) into.push_back(shared(e));
}

// Starting at the last entry and following _renderPrev is what gives the back to front order.
void World::getLayer(int32_t index, EntityList& into) const {
    if (index < 0 || static_cast<size_t>(index) >= _renderLast.size()) return;
    for (Entity* e = _renderLast[static_cast<size_t>(index)]; e; e = e->_renderPrev) into.push_back(shared(e));
}

void World::getAll(EntityList& into) const {
    for (std::shared_ptr<Entity> e = _updateFirst; e; e = e->_updateNext) into.push_back(e);
}

// Takes constant time. The world check has to come before the links are read: the head of another
// world's list has no predecessor either, and would yield this world's head.
std::shared_ptr<Entity> World::shared(const Entity* e) const {
    if (!e || e->_world != this) return nullptr;
    // The update list owns each entity through its predecessor's link (or the head).
    return e->_updatePrev ? e->_updatePrev->_updateNext : _updateFirst;
}

// With layer order a, b, e this gives e, a, b. Having a front neighbour proves that e is not the
// layer's head, so both that neighbour and the head can be used without null checks. The old head
// must be linked back to e before the head entry is overwritten.
bool World::bringToFront(Entity& e) {
    if (e._world != this || !e._renderPrev) return false;
    const auto L = static_cast<size_t>(e._layer);
    Entity* front = e._renderPrev;
    Entity* back = e._renderNext;
    front->_renderNext = back;
    if (back) back->_renderPrev = front;
    else _renderLast[L] = front;
    e._renderNext = _renderFirst[L];
    _renderFirst[L]->_renderPrev = &e;
    _renderFirst[L] = &e;
    e._renderPrev = nullptr;
    return true;
}

// Mirror image of bringToFront: here the back neighbour is known to exist, and the head entry
// changes if e was the front.
bool World::sendToBack(Entity& e) {
    if (e._world != this || !e._renderNext) return false;
    const auto L = static_cast<size_t>(e._layer);
    Entity* front = e._renderPrev;
    Entity* back = e._renderNext;
    back->_renderPrev = front;
    if (front) front->_renderNext = back;
    else _renderFirst[L] = back;
    e._renderPrev = _renderLast[L];
    _renderLast[L]->_renderNext = &e;
    _renderLast[L] = &e;
    e._renderNext = nullptr;
    return true;
}

// Requires f to be directly in front of e in the same layer, which the two callers ensure. The
// outer neighbours are read before any link is written, since the writes destroy them.
void World::swapWithFront(Entity& e, Entity& f) {
    // Before: outerFront, f, e, outerBack. After: outerFront, e, f, outerBack.
    const auto L = static_cast<size_t>(e._layer);
    Entity* outerFront = f._renderPrev;
    Entity* outerBack = e._renderNext;
    e._renderPrev = outerFront;
    e._renderNext = &f;
    f._renderPrev = &e;
    f._renderNext = outerBack;
    if (outerFront) outerFront->_renderNext = &e;
    else _renderFirst[L] = &e;
    if (outerBack) outerBack->_renderPrev = &f;
    else _renderLast[L] = &f;
}

bool World::bringForward(Entity& e) {
    if (e._world != this || !e._renderPrev) return false;
    swapWithFront(e, *e._renderPrev);
    return true;
}

bool World::sendBackward(Entity& e) {
    if (e._world != this || !e._renderNext) return false;
    // Moving e back is the same as moving its back neighbour forward, hence the reversed
    // arguments.
    swapWithFront(*e._renderNext, e);
    return true;
}

double World::squarePoints(double x1, double y1, double x2, double y2) {
    return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

// Edges count as inside. For the point (15,3) and a 10 by 10 rectangle at (0,0), x lies 5 past the
// right edge and y is within, giving 25.
double World::squarePointRect(double px, double py, double rx, double ry, double rw, double rh) {
    if (px >= rx && px <= rx + rw && py >= ry && py <= ry + rh) return 0;
    double dx = 0, dy = 0;
    if (!(px >= rx && px <= rx + rw)) dx = px > rx ? px - (rx + rw) : rx - px;
    if (!(py >= ry && py <= ry + rh)) dy = py > ry ? py - (ry + rh) : ry - py;
    return dx * dx + dy * dy;
}

// Touching edges do not count as overlap, but their gap is 0, so the result is 0 all the same. A
// 10 by 10 rectangle at (0,0) and another at (13,14) have gaps of 3 and 4, giving 25.
double World::squareRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
    const bool xOverlap = x1 < x2 + w2 && x2 < x1 + w1;
    const bool yOverlap = y1 < y2 + h2 && y2 < y1 + h1;
    if (xOverlap && yOverlap) return 0;
    const double dx = xOverlap ? 0 : (x1 > x2 ? x1 - (x2 + w2) : x2 - (x1 + w1));
    const double dy = yOverlap ? 0 : (y1 > y2 ? y1 - (y2 + h2) : y2 - (y1 + h1));
    return dx * dx + dy * dy;
}

} // namespace net::reruveruz
