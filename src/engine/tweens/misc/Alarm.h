#pragma once

#include "engine/Tween.h"

namespace net::reruveruz::tweens::misc {

// A tween that changes nothing: it counts time and calls `complete` when
// the duration is up.
class Alarm : public Tween {
public:
    explicit Alarm(double duration, Callback complete = nullptr, int32_t type = PERSIST);

    // A new duration, then a restart. A duration of 0 leaves it inactive.
    void reset(double duration);

    double get_elapsed() const { return _time; }
    double get_duration() const { return _target; }
    double get_remaining() const { return _target - _time; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();
};

} // namespace net::reruveruz::tweens::misc
