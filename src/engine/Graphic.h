#pragma once

#include <functional>

#include "engine/Object.h"
#include "platform/Point.h"

namespace platform {
class BitmapData;
}

namespace net::reruveruz {

// The base of everything that can be drawn. Owners call update() once per
// engine update while `active`, and render() while `visible`.
class Graphic : public Object {
public:
    using Callback = std::function<void()>;

    Graphic() = default;
    ~Graphic() override = default;

    virtual void update() {}
    // Draws into `target` at point + (x, y) − camera × (scrollX, scrollY).
    // `point` and `camera` belong to the caller and are valid only during the call.
    virtual void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) {
        (void)target;
        (void)point;
        (void)camera;
    }

    const Callback& get_assign() const { return _assign; }
    const Callback& set_assign(Callback value) {
        _assign = std::move(value);
        return _assign;
    }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool active = false;
    bool visible = true;
    double x = 0;
    double y = 0;
    double scrollX = 1;
    double scrollY = 1;
    bool relative = true;

    Callback _assign;
    // Where a drawable computes its destination, so drawing allocates nothing.
    platform::Point _point;
};

} // namespace net::reruveruz
