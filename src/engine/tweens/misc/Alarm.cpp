/*
 * Uses a tween purely as a timer, with no easing function, and reads the elapsed and remaining
 * time straight from the base's clock fields.
 */
#include "engine/tweens/misc/Alarm.h"

namespace net::reruveruz::tweens::misc {

Alarm::Alarm(double duration, Callback complete, int32_t type) : Tween(duration, type, std::move(complete), nullptr) {}

void Alarm::reset(double duration) {
    // Stored before start(), so that the restarted run is measured against the new duration.
    _target = duration;
    start();
}

const PropertyTable& Alarm::properties() const { return classProperties(); }

const PropertyTable& Alarm::classProperties() {
    static const PropertyTable table = PropertyTable(&Tween::classProperties())
                                           .readOnly<Alarm>("elapsed", &Alarm::get_elapsed)
                                           .readOnly<Alarm>("duration", &Alarm::get_duration)
                                           .readOnly<Alarm>("remaining", &Alarm::get_remaining);
    return table;
}

} // namespace net::reruveruz::tweens::misc
