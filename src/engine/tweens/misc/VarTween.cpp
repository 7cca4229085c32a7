/*
 * Moves one named property along the base tween's clock: tween() records the start and the
 * distance, and update() applies _t to them once no delay is left.
 */
#include "engine/tweens/misc/VarTween.h"

#include "platform/Error.h"

namespace net::reruveruz::tweens::misc {

VarTween::VarTween(Callback complete, int32_t type) : Tween(0, type, std::move(complete), nullptr) {}

void VarTween::tween(const std::shared_ptr<Object>& object, const std::string& property, double to, double duration,
                     EaseFunction ease) {
    _object = object;
    _property = property;
    _ease = ease;
    if (!object || !object->getProperty(property).isNumeric())
        throw platform::Error("The property \"" + property + "\" is not numeric (or does not exist).");
    _start = object->getProperty(property).toDouble();
    // The range is signed: going from 10 to 4 gives -6, so _t = 0.5 writes 7.
    _range = to - _start;
    _target = duration;
    _ease = std::move(ease);
    start();
}

void VarTween::update() {
    Tween::update();
    if (delay > 0) return;
    if (auto object = _object.lock()) object->setProperty(_property, _start + _range * _t);
}

} // namespace net::reruveruz::tweens::misc
