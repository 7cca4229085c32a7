/*
 * Decides whether two masks touch by looking up a test for the other mask's class name, first in
 * this mask's table, then in the other's. The fallback test compares the hit boxes of the two
 * parent entities, so it needs both masks attached.
 */
#include "engine/Mask.h"

#include "engine/Entity.h"
#include "engine/masks/Masklist.h"

namespace net::reruveruz {

Mask::Mask() : _class(CLASS_NAME) {
    // The lambda makes a virtual call, so a subclass that overrides collideMask changes this row's
    // result without entering a new one.
    setCheck(CLASS_NAME, [this](Mask& m) { return collideMask(m); });
    // Only a Masklist carries that class name, so the cast is safe.
    setCheck(masks::Masklist::CLASS_NAME,
             [this](Mask& m) { return collideMasklist(static_cast<masks::Masklist&>(m)); });
}

void Mask::setCheck(std::string key, Check check) {
    for (auto& row : _check)
        if (row.first == key) {
            row.second = std::move(check);
            return;
        }
    // Growing the table can move its rows, so a pointer from findCheck must not be kept across
    // this call.
    _check.emplace_back(std::move(key), std::move(check));
}

const Mask::Check* Mask::findCheck(std::string_view key) const {
    for (const auto& row : _check)
        if (row.first == key) return &row.second;
    return nullptr;
}

bool Mask::collide(Mask& mask) {
    if (const Check* check = findCheck(mask._class)) return (*check)(mask);
    if (const Check* check = mask.findCheck(_class)) return (*check)(*this);
    return false;
}

bool Mask::collideMask(Mask& other) {
    // Both masks must belong to entities; a detached one touches nothing.
    if (!parent || !other.parent) return false;
    const Entity& a = *parent;
    const Entity& b = *other.parent;
    double aLeft = a.x - a.originX, aTop = a.y - a.originY;
    double bLeft = b.x - b.originX, bTop = b.y - b.originY;
    // With aLeft 0, width 10 and bLeft 10, 10 > 10 is false: no overlap.
    return aLeft + a.width > bLeft && aTop + a.height > bTop && aLeft < bLeft + b.width && aTop < bTop + b.height;
}

bool Mask::collideMasklist(masks::Masklist& other) { return other.collide(*this); }

void Mask::assignTo(Entity* value) {
    parent = value;
    // A mask in a list skips its own update here.
    if (!list && value) update();
}

const PropertyTable& Mask::properties() const { return classProperties(); }

const PropertyTable& Mask::classProperties() {
    static const PropertyTable table(&Object::classProperties());
    return table;
}

} // namespace net::reruveruz
