/*
 * Collides a group of masks as one and derives the group's box from its members. The editing
 * methods keep _masks, _count and each member's back pointer in step, then call update(), which
 * recomputes the box and hands it to Hitbox::update() for the enclosing list or the entity. The
 * collision tests stop at the first member that hits.
 */
#include "engine/masks/Masklist.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/IntMath.h"
#include "platform/Error.h"

namespace net::reruveruz::masks {

// With no masks given, update() does not run here, so the list keeps the 1 by 1 box of the Hitbox
// defaults until its first update.
Masklist::Masklist(const std::vector<std::shared_ptr<Mask>>& masks) {
    _class = CLASS_NAME;
    for (const auto& m : masks) add(m);
}

Masklist::~Masklist() {
    // Members are shared and can outlive the list. One added to another list since then points
    // there, so only pointers that still lead here are cleared.
    for (const auto& m : _masks)
        if (m && m->list == this) m->list = nullptr;
}

std::shared_ptr<Mask> Masklist::add(std::shared_ptr<Mask> mask) {
    if (!mask) throw platform::Error("Cannot add a null mask to a Masklist.");
    // Each list's update asks its enclosing list to update: a cycle would never end.
    for (const Mask* m = this; m; m = m->list)
        if (m == mask.get()) throw platform::Error("Cannot add a Masklist to itself.");
    if (static_cast<size_t>(_count) < _masks.size()) _masks[static_cast<size_t>(_count)] = mask;
    else _masks.push_back(mask);
    ++_count;
    mask->list = this;
    mask->parent = parent;
    update();
    return mask;
}

std::shared_ptr<Mask> Masklist::remove(const std::shared_ptr<Mask>& mask) {
    if (std::find(_masks.begin(), _masks.end(), mask) == _masks.end()) return mask;
    _temp = {};
    for (const auto& m : _masks) {
        if (m == mask) {
            m->list = nullptr;
            m->parent = nullptr;
            --_count;
        } else {
            _temp.push_back(m);
        }
    }
    // After the swap _temp holds the former members, so a removed mask stays owned here until the
    // next removal empties _temp.
    std::swap(_masks, _temp);
    update();
    return mask;
}

void Masklist::removeAt(int32_t index) {
    _temp = {};
    index = detail::mod(index, static_cast<int32_t>(_masks.size()));
    bool removed = false;
    // Walking from the back reverses the survivors: removing index 1 from A, B, C leaves C, A.
    // Index 4 on three members also means 1.
    for (size_t i = _masks.size(); i-- > 0;) {
        if (static_cast<int32_t>(i) == index) {
            _masks[i]->list = nullptr;
            --_count;
            removed = true;
        } else {
            _temp.push_back(_masks[i]);
        }
    }
    std::swap(_masks, _temp);
    // When no index matched, the members were only reordered, and the box does not depend on their
    // order.
    if (removed) update();
}

void Masklist::removeAll() {
    for (const auto& m : _masks) m->list = nullptr;
    _masks = {};
    _temp = {};
    _count = 0;
    update();
}

std::shared_ptr<Mask> Masklist::getMask(int32_t index) const {
    int32_t i = detail::mod(index, static_cast<int32_t>(_masks.size()));
    if (i < 0) return nullptr;
    return _masks[static_cast<size_t>(i)];
}

bool Masklist::collide(Mask& mask) {
    for (int32_t i = 0; i < _count && static_cast<size_t>(i) < _masks.size(); ++i)
        if (_masks[static_cast<size_t>(i)]->collide(mask)) return true;
    return false;
}

bool Masklist::collideMasklist(Masklist& other) {
    for (int32_t i = 0; i < _count && static_cast<size_t>(i) < _masks.size(); ++i)
        for (int32_t j = 0; j < other._count && static_cast<size_t>(j) < other._masks.size(); ++j)
            if (_masks[static_cast<size_t>(i)]->collide(*other._masks[static_cast<size_t>(j)])) return true;
    return false;
}

void Masklist::assignTo(Entity* value) {
    for (const auto& m : _masks) m->parent = value;
    Mask::assignTo(value);
}

// Starting from zeros keeps the entity's position inside the box. Members at (10, 10) sized 5 by 5
// and at (-4, 2) sized 8 by 8 give left -4, top 0, width 19 and height 15. Masks that are not
// Hitboxes add nothing to it.
void Masklist::update() {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (int32_t i = std::min(_count, static_cast<int32_t>(_masks.size())); i-- > 0;) {
        auto* h = dynamic_cast<Hitbox*>(_masks[static_cast<size_t>(i)].get());
        if (!h) continue;
        left = std::min(left, h->_x);
        top = std::min(top, h->_y);
        right = std::max(right, h->_x + h->_width);
        bottom = std::max(bottom, h->_y + h->_height);
    }
    // The fields are written directly because the setters would call changed() and set off another
    // update for each value.
    _x = left;
    _y = top;
    _width = right - left;
    _height = bottom - top;
    Hitbox::update();
}

void Masklist::renderDebug(platform::Graphics& graphics) {
    for (const auto& m : _masks) m->renderDebug(graphics);
}

const PropertyTable& Masklist::properties() const { return classProperties(); }

const PropertyTable& Masklist::classProperties() {
    static const PropertyTable table =
        PropertyTable(&Hitbox::classProperties()).readOnly<Masklist>("count", &Masklist::get_count);
    return table;
}

} // namespace net::reruveruz::masks
