/*
 * Tests a rectangle placed relative to its entity against other masks, and copies that rectangle
 * into the entity's hit box. The checks registered in the constructor call virtual tests, so a
 * subclass gets its own override without registering again. The setters store a value and then go
 * through changed(), which refreshes the enclosing list if there is one, otherwise the entity.
 * Both tests read the entity positions when called, and a mask without an entity hits nothing.
 */
#include "engine/masks/Hitbox.h"

#include "engine/Entity.h"
#include "engine/masks/Masklist.h"

namespace net::reruveruz::masks {

Hitbox::Hitbox(int32_t width, int32_t height, int32_t x, int32_t y)
    : _width(width), _height(height), _x(x), _y(y) {
    _class = CLASS_NAME;
    setCheck(Mask::CLASS_NAME, [this](Mask& m) { return collideMask(m); });
    // Only Hitboxes (and their subclasses) carry that class name.
    setCheck(CLASS_NAME, [this](Mask& m) { return collideHitbox(static_cast<Hitbox&>(m)); });
}

// The other mask is represented by its entity's hit box. The comparisons are strict, so boxes that
// only share an edge do not hit: a left edge of 0 with width 16 misses a box starting at 16.
bool Hitbox::collideMask(Mask& other) {
    if (!parent || !other.parent) return false;
    const Entity& b = *other.parent;
    double left = parent->x + _x, top = parent->y + _y;
    double bLeft = b.x - b.originX, bTop = b.y - b.originY;
    return left + _width > bLeft && top + _height > bTop && left < bLeft + b.width && top < bTop + b.height;
}

bool Hitbox::collideHitbox(Hitbox& other) {
    if (!parent || !other.parent) return false;
    double left = parent->x + _x, top = parent->y + _y;
    double oLeft = other.parent->x + other._x, oTop = other.parent->y + other._y;
    return left + _width > oLeft && top + _height > oTop && left < oLeft + other._width &&
           top < oTop + other._height;
}

void Hitbox::update() {
    if (list) {
        list->update();
        return;
    }
    if (!parent) return;
    // The origin is the negated offset, because readers compute the left edge as x - originX: with
    // _x = -8 an entity at 100 gets originX 8 and a left edge of 92.
    parent->originX = -_x;
    parent->originY = -_y;
    parent->width = _width;
    parent->height = _height;
}

void Hitbox::changed() {
    if (list) list->update();
    else if (parent) update();
}

int32_t Hitbox::set_x(int32_t value) {
    if (value == _x) return value;
    _x = value;
    changed();
    return value;
}

int32_t Hitbox::set_y(int32_t value) {
    if (value == _y) return value;
    _y = value;
    changed();
    return value;
}

int32_t Hitbox::set_width(int32_t value) {
    if (value == _width) return value;
    _width = value;
    changed();
    return value;
}

int32_t Hitbox::set_height(int32_t value) {
    if (value == _height) return value;
    _height = value;
    changed();
    return value;
}

const PropertyTable& Hitbox::properties() const { return classProperties(); }

const PropertyTable& Hitbox::classProperties() {
    static const PropertyTable table = PropertyTable(&Mask::classProperties())
                                           .property<Hitbox>("x", &Hitbox::get_x, &Hitbox::set_x)
                                           .property<Hitbox>("y", &Hitbox::get_y, &Hitbox::set_y)
                                           .property<Hitbox>("width", &Hitbox::get_width, &Hitbox::set_width)
                                           .property<Hitbox>("height", &Hitbox::get_height, &Hitbox::set_height);
    return table;
}

} // namespace net::reruveruz::masks
