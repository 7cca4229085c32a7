#pragma once

#include <cstdint>

#include "engine/Mask.h"

namespace net::reruveruz::masks {

// A rectangle at an offset from its entity's position. Attached to an
// entity, it writes its box into the entity's hit box, and keeps doing so
// as the box changes; inside a mask list it updates the list instead.
class Hitbox : public Mask {
public:
    static constexpr const char* CLASS_NAME = "net.reruveruz.masks.Hitbox";

    explicit Hitbox(int32_t width = 1, int32_t height = 1, int32_t x = 0, int32_t y = 0);

    bool collideMask(Mask& other) override;
    void update() override;
    virtual bool collideHitbox(Hitbox& other);

    int32_t get_x() const { return _x; }
    int32_t set_x(int32_t value);
    int32_t get_y() const { return _y; }
    int32_t set_y(int32_t value);
    int32_t get_width() const { return _width; }
    int32_t set_width(int32_t value);
    int32_t get_height() const { return _height; }
    int32_t set_height(int32_t value);

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    int32_t _width;
    int32_t _height;
    int32_t _x;
    int32_t _y;

private:
    // After a change of the box: the enclosing list, or the entity.
    void changed();
};

} // namespace net::reruveruz::masks
