#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Tween.h"

namespace net::reruveruz::tweens::misc {

// Drives several numeric properties of an object at once, from their values
// when tween() is called to the targets held by the fields of `values`.
class MultiVarTween : public Tween {
public:
    explicit MultiVarTween(Callback complete = nullptr, int32_t type = PERSIST);

    // Records the start values in the order `values` lists its fields and
    // starts the tween. Throws when a property of the object is missing or
    // not numeric, or a target is not a number; the names before it stay
    // recorded and the tween is not started.
    void tween(const std::shared_ptr<Object>& object, const std::shared_ptr<Object>& values, double duration,
               EaseFunction ease = nullptr, double delay = 0);
    // Writes the properties in the reverse of the order they were recorded.
    void update() override;

    std::weak_ptr<Object> _object;
    std::vector<std::string> _vars;
    std::vector<double> _start;
    std::vector<double> _range;
};

} // namespace net::reruveruz::tweens::misc
