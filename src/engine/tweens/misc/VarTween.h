#pragma once

#include <memory>
#include <string>

#include "engine/Tween.h"

namespace net::reruveruz::tweens::misc {

// Drives one numeric property of an object, read and written by name, from
// its value when tween() is called to a target value.
class VarTween : public Tween {
public:
    explicit VarTween(Callback complete = nullptr, int32_t type = PERSIST);

    // Records the start value and starts the tween. Throws when the
    // property is missing or not numeric; the tween is then not started.
    void tween(const std::shared_ptr<Object>& object, const std::string& property, double to, double duration,
               EaseFunction ease = nullptr);
    void update() override;

    // Held weakly: a tween never keeps alive the object it drives (often its
    // own tweener); once the object is gone nothing is written.
    std::weak_ptr<Object> _object;
    std::string _property;
    double _start = 0;
    double _range = 0;
};

} // namespace net::reruveruz::tweens::misc
