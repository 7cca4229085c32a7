// Entity's collision tests, movement, distances and hit-box setters.
#include <cmath>

#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/Graphic.h"
#include "engine/IntMath.h"
#include "engine/Mask.h"
#include "engine/World.h"
#include "engine/graphics/Image.h"

namespace net::reruveruz {

namespace {

// Places an entity for a test and puts it back however the test ends.
class Placed {
public:
    // The real position is kept in the entity's own _x and _y, so there is room for one placement
    // at a time. A second one on the same entity, nested in the first, would save the test
    // position over the real one.
    Placed(Entity& e, double x, double y) : e_(e) {
        e._x = e.x;
        e._y = e.y;
        e.x = x;
        e.y = y;
    }
    ~Placed() {
        e_.x = e_._x;
        e_.y = e_._y;
    }
    // A copy would put the entity back a second time, possibly after it had moved.
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;

private:
    Entity& e_;
};

// The scratch entity of the point and rectangle tests; made on first use
// when no engine has made it yet.
Entity& scratch() {
    // One entity shared by the tests, so its position and size hold only until the next of them.
    if (!FP::entity) FP::entity = std::make_shared<Entity>();
    return *FP::entity;
}

// A whole number from a member read by name: integers as they are,
// doubles truncated, Booleans as 0 or 1, anything else 0.
int32_t wholeNumber(const Dynamic& v) {
    if (v.isInt()) return v.toInt();
    if (v.isFloat()) return detail::toInt32(v.toDouble());
    if (v.isBool()) return v.toBool() ? 1 : 0;
    return 0;
}

// The strict overlap of a (where it stands now) with b.
bool boxOverlap(const Entity& a, const Entity& b) {
    // With a box from 0 to 10, a neighbour starting at 10 does not hit, since 10 > 10 fails, while
    // one starting at 9 does. A box of zero width still hits when it lies strictly inside the
    // other.
    return a.x - a.originX + a.width > b.x - b.originX && a.y - a.originY + a.height > b.y - b.originY &&
           a.x - a.originX < b.x - b.originX + b.width && a.y - a.originY < b.y - b.originY + b.height;
}

// After the boxes overlap: one mask-to-mask test, or none without masks.
bool maskRule(Entity& a, Entity& b) {
    // When one side has a mask, the other side's HITBOX stands in for the one it lacks. With no
    // mask on either side the box overlap has already decided.
    if (a._mask) return a._mask->collide(b._mask ? *b._mask : *b.HITBOX);
    return !b._mask || b._mask->collide(*a.HITBOX);
}

} // namespace

// Walks the world's list for the type and returns the first hit as a bare pointer, which passes on
// no ownership. Outside a world nothing is hit. This entity is skipped because it can be in the
// list itself, and its own collidable flag plays no part.
Entity* Entity::collide(const std::string& type, double px, double py) {
    if (!_world) return nullptr;
    auto it = _world->_typeFirst.find(type);
    if (it == _world->_typeFirst.end() || !it->second) return nullptr;
    Placed placed(*this, px, py);
    for (Entity* e = it->second; e; e = e->_typeNext)
        if (e->collidable && e != this && boxOverlap(*this, *e) && maskRule(*this, *e)) return e;
    return nullptr;
}

Entity* Entity::collideTypes(const CollisionTypes& types, double px, double py) {
    if (!_world) return nullptr;
    for (const std::string& type : types.types)
        if (Entity* e = collide(type, px, py)) return e;
    return nullptr;
}

// Needs no world and looks at no type, since the other entity is given directly.
Entity* Entity::collideWith(Entity& e, double px, double py) {
    Placed placed(*this, px, py);
    return e.collidable && boxOverlap(*this, e) && maskRule(*this, e) ? &e : nullptr;
}

bool Entity::collideRect(double px, double py, double rX, double rY, double rWidth, double rHeight) {
    // Touching counts here: a box from 0 to 10 meets a rectangle that starts at 10. With a mask,
    // this is just a cheap first test and the mask decides.
    if (!(px - originX + width >= rX && py - originY + height >= rY && rX + rWidth >= px - originX &&
          rY + rHeight >= py - originY))
        return false;
    if (!_mask) return true;
    // The mask test takes no position, so both this entity and the scratch one must really stand
    // where they are to be tested.
    Placed placed(*this, px, py);
    Entity& r = scratch();
    r.x = rX;
    r.y = rY;
    // The size is rounded because hit boxes are whole numbers; the position keeps its fraction.
    r.width = detail::round(rWidth);
    r.height = detail::round(rHeight);
    return _mask->collide(*r.HITBOX);
}

bool Entity::collidePoint(double px, double py, double pX, double pY) {
    // A box from 0 to 10 contains 0 and 9.5 but not 10, so boxes side by side do not both claim a
    // point on their shared edge.
    if (!(pX >= px - originX && pY >= py - originY && pX < px - originX + width && pY < py - originY + height))
        return false;
    if (!_mask) return true;
    Placed placed(*this, px, py);
    Entity& p = scratch();
    p.x = pX;
    p.y = pY;
    // For the mask, the point becomes a box of one pixel.
    p.width = 1;
    p.height = 1;
    return _mask->collide(*p.HITBOX);
}

// Hits are added after whatever the array already holds. World::shared turns the list's bare
// pointer into an owning one, so the results keep their entities alive.
void Entity::collideInto(const std::string& type, double px, double py, std::vector<std::shared_ptr<Entity>>& array) {
    if (!_world) return;
    auto it = _world->_typeFirst.find(type);
    if (it == _world->_typeFirst.end() || !it->second) return;
    Placed placed(*this, px, py);
    for (Entity* e = it->second; e; e = e->_typeNext)
        if (e->collidable && e != this && boxOverlap(*this, *e) && maskRule(*this, *e))
            array.push_back(_world->shared(e));
}

void Entity::collideTypesInto(const std::vector<std::string>& types, double px, double py,
                              std::vector<std::shared_ptr<Entity>>& array) {
    if (!_world) return;
    // A type named twice adds its hits twice, as nothing is filtered out.
    for (const std::string& type : types) collideInto(type, px, py, array);
}

// Without hit boxes the distance runs between the two positions, ignoring origins and sizes. With
// them, each box is given by its top left corner, the position less the origin.
double Entity::distanceFrom(const Entity& e, bool useHitboxes) const {
    if (!useHitboxes) return FP::distance(x, y, e.x, e.y);
    return FP::distanceRects(x - originX, y - originY, width, height, e.x - e.originX, e.y - e.originY, e.width,
                             e.height);
}

double Entity::distanceToPoint(double px, double py, bool useHitbox) const {
    if (!useHitbox) return FP::distance(x, y, px, py);
    return FP::distanceRectPoint(px, py, x - originX, y - originY, width, height);
}

double Entity::distanceToRect(double rx, double ry, double rwidth, double rheight) const {
    return FP::distanceRects(rx, ry, rwidth, rheight, x - originX, y - originY, width, height);
}

void Entity::moveBy(double dx, double dy, const CollisionTypes& solidType, bool sweep) {
    _moveX += dx;
    _moveY += dy;
    int32_t mx = detail::round(_moveX);
    int32_t my = detail::round(_moveY);
    // The rounding remainder stays for the next call: two moves of 0.4 give 0 and then 1, leaving
    // -0.2. Whole pixels are taken off here, before any test, so those lost against an obstacle
    // are not tried again later.
    _moveX -= mx;
    _moveY -= my;
    if (solidType.isNull()) {
        x += mx;
        y += my;
        return;
    }
    if (mx != 0) {
        // One test at the destination is enough for a free move without sweep. Otherwise the
        // entity goes pixel by pixel: with 5 to go and a wall hit on the fourth step, it stops
        // after 3. A moveCollideX that returns false lets it pass through.
        if (!sweep && !collideTypes(solidType, x + mx, y)) {
            x += mx;
        } else {
            const int32_t s = mx > 0 ? 1 : -1;
            while (mx != 0) {
                Entity* e = collideTypes(solidType, x + s, y);
                if (e && moveCollideX(*e)) break;
                x += s;
                mx -= s;
            }
        }
    }
    // Tested from the new x, so an entity stopped sideways can still slide along the wall.
    if (my != 0) {
        if (!sweep && !collideTypes(solidType, x, y + my)) {
            y += my;
        } else {
            const int32_t s = my > 0 ? 1 : -1;
            while (my != 0) {
                Entity* e = collideTypes(solidType, x, y + s);
                if (e && moveCollideY(*e)) break;
                y += s;
                my -= s;
            }
        }
    }
}

// Goes through moveBy and so in whole pixels: from 0 to 10.3 it moves 10 and carries 0.3.
void Entity::moveTo(double px, double py, const CollisionTypes& solidType, bool sweep) {
    moveBy(px - x, py - y, solidType, sweep);
}

void Entity::moveTowards(double px, double py, double amount, const CollisionTypes& solidType, bool sweep) {
    _point.x = px - x;
    _point.y = py - y;
    // Comparing squares spares a root. An offset of (6, 8) with amount 5 is cut to (3, 4), while
    // (3, 4) with amount 10 is used whole, so the entity does not overshoot.
    if (_point.x * _point.x + _point.y * _point.y > amount * amount) _point.normalize(amount);
    moveBy(_point.x, _point.y, solidType, sweep);
}

bool Entity::moveCollideX(Entity&) { return true; }

bool Entity::moveCollideY(Entity&) { return true; }

// Works on the edges of the box, not on x. In a room from 0 to 100 with padding 10, a box 20 wide
// with origin 0 goes from 5 to 10, and from 95 to 70.
void Entity::clampHorizontal(double left, double right, double padding) {
    if (left + padding > x - originX) x = left + originX + padding;
    if (x - originX + width > right - padding) x = right - width + originX - padding;
}

// The vertical counterpart. With bottom 100, no padding, height 20 and originY 10, a y of 95
// becomes 90, which puts the lower edge at 100.
void Entity::clampVertical(double top, double bottom, double padding) {
    if (top + padding > y - originY) y = top + originY + padding;
    if (y - originY + height > bottom - padding) y = bottom - height + originY - padding;
}

void Entity::setHitbox(int32_t w, int32_t h, int32_t ox, int32_t oy) {
    width = w;
    height = h;
    originX = ox;
    originY = oy;
}

void Entity::setHitboxTo(const platform::Rectangle& o) {
    width = detail::toInt32(o.width);
    height = detail::toInt32(o.height);
    // The box starts at position less origin, so the sign is turned: a rectangle at x -8 gives an
    // origin of 8.
    originX = detail::round(-o.x);
    originY = detail::round(-o.y);
}

void Entity::setHitboxTo(graphics::Image& o) {
    width = o.get_width();
    height = o.get_height();
    originX = detail::round(-o.x);
    originY = detail::round(-o.y);
}

void Entity::setHitboxTo(Object& o) {
    // Members the object lacks leave the present value alone, while one that is neither a number
    // nor a Boolean sets 0.
    if (o.hasProperty("width")) width = wholeNumber(o.getProperty("width"));
    if (o.hasProperty("height")) height = wholeNumber(o.getProperty("height"));
    // A graphic's x and y place it; its origin is where its hit box starts.
    const bool graphic = dynamic_cast<Graphic*>(&o) != nullptr;
    if (!graphic) {
        if (o.hasProperty("originX")) originX = wholeNumber(o.getProperty("originX"));
        if (o.hasProperty("originY")) originY = wholeNumber(o.getProperty("originY"));
    } else {
        if (o.hasProperty("x")) originX = detail::round(-o.getProperty("x").toDouble());
        if (o.hasProperty("y")) originY = detail::round(-o.getProperty("y").toDouble());
    }
}

void Entity::setOrigin(int32_t ox, int32_t oy) {
    originX = ox;
    originY = oy;
}

void Entity::centerOrigin() {
    // Uses the present size, so set the hit box first: a width of 32 gives 16. The position stays
    // and the box shifts around it.
    originX = detail::round(width * 0.5);
    originY = detail::round(height * 0.5);
}

bool Entity::get_onCamera() {
    double cx = _world ? _world->camera->x : 0;
    double cy = _world ? _world->camera->y : 0;
    // The view is the screen size placed at the camera, and an entity that just touches its edge
    // counts as visible.
    return collideRect(x, y, cx, cy, FP::width, FP::height);
}

} // namespace net::reruveruz
