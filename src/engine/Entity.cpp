/*
 * Implements the part of an entity that ties it to its world, graphic and mask. The setters for
 * layer, type and name relink the entity at once when it is in a world, and just store the value
 * when it is not. Drawing passes the graphic a position and a camera through two points shared by
 * all entities. The graphic is held by shared ownership, while masks point back at the entity
 * through a bare parent pointer that has to be cleared when they part.
 */
#include "engine/Entity.h"

#include <string>

#include "engine/FP.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/World.h"
#include "engine/graphics/Graphiclist.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

namespace net::reruveruz {

// HITBOX is a plain mask that stands for the entity's box in mask tests when it has no mask of its
// own. _point and _camera refer to the shared FP points, so their contents last only until the
// next user writes to them.
Entity::Entity(double px, double py, std::shared_ptr<Graphic> graphic, std::shared_ptr<Mask> mask)
    : HITBOX(std::make_shared<Mask>()), _point(FP::point), _camera(FP::point2) {
    x = px;
    y = py;
    if (graphic) set_graphic(std::move(graphic));
    if (mask) set_mask(std::move(mask));
    HITBOX->assignTo(this);
}

Entity::~Entity() {
    // Masks may outlive their entity; they must not point back at it.
    if (HITBOX) HITBOX->parent = nullptr;
    // (A mask list lets go of its members' parent pointers as well.)
    if (_mask && _mask->parent == this) _mask->assignTo(nullptr);
}

void Entity::render() {
    if (!_graphic || !_graphic->visible) return;
    // A relative graphic is drawn from the entity's position, any other from the world's origin.
    if (_graphic->relative) _point.setTo(x, y);
    else _point.setTo(0, 0);
    if (_world) _camera.setTo(_world->camera->x, _world->camera->y);
    else _camera.setTo(0, 0);
    platform::BitmapData* target = renderTarget ? renderTarget.get() : FP::buffer.get();
    if (!target) return; // no screen yet: nothing to draw into
    std::shared_ptr<Graphic> graphic = _graphic; // held while it draws, whatever it does to us
    graphic->render(*target, _point, _camera);
}

// An existing list is extended in place. A single graphic becomes the first member of a new list,
// so it keeps its place ahead of the added one.
std::shared_ptr<Graphic> Entity::addGraphic(std::shared_ptr<Graphic> graphic) {
    if (auto list = std::dynamic_pointer_cast<graphics::Graphiclist>(_graphic)) {
        list->add(graphic);
        return graphic;
    }
    auto list = std::make_shared<graphics::Graphiclist>();
    if (_graphic) list->add(_graphic);
    list->add(graphic);
    set_graphic(list);
    return graphic;
}

int32_t Entity::set_layer(int32_t value) {
    if (value < LOWEST_LAYER || value > HIGHEST_LAYER)
        throw platform::Error("Layer " + std::to_string(value) + " is out of range: layers go from -12 to " +
                              std::to_string(HIGHEST_LAYER) + ".");
    // Stored layers start at 0 so that they can index tables: -12 is stored as 0, 0 as 12 and
    // 100000 as 100012.
    int32_t stored = value - LOWEST_LAYER;
    if (_layer == stored) return value;
    if (!_world) {
        _layer = stored;
        return value;
    }
    // The entity is unlinked while _layer still holds the old value and linked after the new one
    // is stored, so each call sees the layer it has to work on.
    _world->removeRender(*this);
    _layer = stored;
    _world->addRender(*this);
    return value;
}

// No value means the entity belongs to no type list. Unlinking must come before _type changes,
// because the world finds the old list by the entity's type.
std::optional<std::string> Entity::set_type(std::optional<std::string> value) {
    if (value == _type) return value;
    if (!_world) {
        _type = value;
        return value;
    }
    if (_type) _world->removeType(*this);
    _type = value;
    if (_type) _world->addType(*this);
    return value;
}

// Follows the same order as set_type: the old name is given up before it is overwritten, and an
// empty name is not registered.
std::optional<std::string> Entity::set_name(std::optional<std::string> value) {
    if (value == _name) return value;
    if (_name && _world) _world->unregisterName(*this);
    _name = value;
    if (_name && _world) _world->registerName(*this);
    return value;
}

std::shared_ptr<Graphic> Entity::set_graphic(std::shared_ptr<Graphic> value) {
    if (value == _graphic) return value;
    _graphic = value;
    if (value && value->_assign) {
        // The callback is copied before it is called, so it may replace the graphic's _assign
        // without destroying the function that is running. The graphic is already in place by
        // then.
        Graphic::Callback assign = value->_assign;
        assign();
    }
    return value;
}

std::shared_ptr<Mask> Entity::set_mask(std::shared_ptr<Mask> value) {
    if (value == _mask) return value;
    // The old mask lets go before the new one is attached. Passing null leaves the entity without
    // a mask, and tests fall back on HITBOX.
    if (_mask) _mask->assignTo(nullptr);
    _mask = value;
    if (value) value->assignTo(this);
    return value;
}

const PropertyTable& Entity::properties() const { return classProperties(); }

const PropertyTable& Entity::classProperties() {
    // Layer, type, mask, graphic and name go through their setters, so writing them by name
    // relinks the entity just as a direct call does. Position and size are plain fields, and the
    // edges and centres derived from them are read-only.
    static const PropertyTable table = PropertyTable(&Tweener::classProperties())
                                           .readOnly<Entity>("onCamera", &Entity::get_onCamera)
                                           .readOnly<Entity>("halfWidth", &Entity::get_halfWidth)
                                           .readOnly<Entity>("halfHeight", &Entity::get_halfHeight)
                                           .readOnly<Entity>("centerX", &Entity::get_centerX)
                                           .readOnly<Entity>("centerY", &Entity::get_centerY)
                                           .readOnly<Entity>("left", &Entity::get_left)
                                           .readOnly<Entity>("right", &Entity::get_right)
                                           .readOnly<Entity>("top", &Entity::get_top)
                                           .readOnly<Entity>("bottom", &Entity::get_bottom)
                                           .property<Entity>("layer", &Entity::get_layer, &Entity::set_layer)
                                           .property<Entity>("type", &Entity::get_type, &Entity::set_type)
                                           .property<Entity>("mask", &Entity::get_mask, &Entity::set_mask)
                                           .property<Entity>("graphic", &Entity::get_graphic, &Entity::set_graphic)
                                           .property<Entity>("name", &Entity::get_name, &Entity::set_name)
                                           .field("visible", &Entity::visible)
                                           .field("collidable", &Entity::collidable)
                                           .field("x", &Entity::x)
                                           .field("y", &Entity::y)
                                           .field("width", &Entity::width)
                                           .field("height", &Entity::height)
                                           .field("originX", &Entity::originX)
                                           .field("originY", &Entity::originY);
    return table;
}

} // namespace net::reruveruz
