/*
 * Keeps child graphics in a vector that removal replaces rather than edits, while additions go
 * into the current vector in place. The count and the active flag are kept beside it: adding can
 * only switch the flag on, and removal works it out again from the children that remain. Updating
 * and rendering walk the vector by index.
 */
#include "engine/graphics/Graphiclist.h"

#include <algorithm>

#include "engine/IntMath.h"

namespace net::reruveruz::graphics {

Graphiclist::Graphiclist(const List& graphics) {
    for (const auto& g : graphics) add(g);
}

std::shared_ptr<Graphic> Graphiclist::add(std::shared_ptr<Graphic> graphic) {
    if (!graphic) return graphic; // an empty entry is not a graphic; nothing to hold
    _graphics->push_back(graphic);
    ++_count;
    if (!active) active = graphic->active;
    return graphic;
}

std::shared_ptr<Graphic> Graphiclist::remove(const std::shared_ptr<Graphic>& graphic) {
    if (std::find(_graphics->begin(), _graphics->end(), graphic) == _graphics->end()) return graphic;
    // A fresh vector is needed: after an earlier removal `_temp` is the replaced list, which a
    // running pass may still be walking.
    _temp = std::make_shared<List>();
    for (const auto& g : *_graphics) {
        // Removing a from [a, b, a] takes the count from 3 to 1.
        if (g == graphic) --_count;
        else _temp->push_back(g);
    }
    std::swap(_graphics, _temp);
    updateCheck();
    return graphic;
}

void Graphiclist::removeAt(int32_t index) {
    if (_graphics->empty()) return;
    int32_t n = static_cast<int32_t>(_graphics->size());
    int32_t i = detail::mod(detail::mod(index, n), n);
    // The argument refers into the current vector. The swap in `remove` leaves that vector in
    // `_temp`, so the reference is still valid when it is returned.
    if (i >= 0 && i < n) remove((*_graphics)[static_cast<size_t>(i)]);
    updateCheck();
}

void Graphiclist::removeAll() {
    _graphics = std::make_shared<List>();
    _temp = std::make_shared<List>();
    _count = 0;
    active = false;
}

void Graphiclist::updateCheck() {
    active = false;
    for (const auto& g : *_graphics)
        if (g->active) {
            active = true;
            return;
        }
}

void Graphiclist::update() {
    std::shared_ptr<List> list = _graphics;
    // The length is read afresh each time: a child appended during the pass is visited.
    for (size_t i = 0; i < list->size(); ++i) {
        // Holding the child by its own pointer keeps it alive, and unaffected by a reallocation if
        // its update appends to the list.
        std::shared_ptr<Graphic> g = (*list)[i];
        if (g->active) g->update();
    }
}

void Graphiclist::render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) {
    point.x += x;
    point.y += y;
    camera.x *= scrollX;
    camera.y *= scrollY;
    std::shared_ptr<List> list = _graphics;
    for (size_t i = 0; i < list->size(); ++i) {
        std::shared_ptr<Graphic> g = (*list)[i];
        if (!g->visible) continue;
        // Reset for each child, since a child may change the point it is given, as a nested list
        // does.
        if (g->relative) _point.setTo(point.x, point.y);
        else _point.setTo(0, 0);
        _camera.setTo(camera.x, camera.y);
        g->render(target, _point, _camera);
    }
}

const PropertyTable& Graphiclist::properties() const { return classProperties(); }

const PropertyTable& Graphiclist::classProperties() {
    static const PropertyTable table =
        PropertyTable(&Graphic::classProperties()).readOnly<Graphiclist>("count", &Graphiclist::get_count);
    return table;
}

} // namespace net::reruveruz::graphics
