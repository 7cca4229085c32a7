/*
 * Moves a set of named numeric properties together on one clock. tween() fills three parallel
 * vectors with name, start and range, then starts the base tween; update() advances the base and
 * applies its _t to each entry.
 */
#include "engine/tweens/misc/MultiVarTween.h"

#include <algorithm>

#include "platform/Error.h"

namespace net::reruveruz::tweens::misc {

MultiVarTween::MultiVarTween(Callback complete, int32_t type) : Tween(0, type, std::move(complete), nullptr) {}

void MultiVarTween::tween(const std::shared_ptr<Object>& object, const std::shared_ptr<Object>& values,
                          double duration, EaseFunction ease, double startDelay) {
    _object = object;
    _vars = {};
    _start = {};
    _range = {};
    _target = duration;
    delay = startDelay;
    _ease = std::move(ease);
    if (values) {
        for (const std::string& p : values->propertyNames()) {
            Dynamic current = object ? object->getProperty(p) : Dynamic();
            if (!current.isNumeric())
                throw platform::Error("The property \"" + p + "\" is not numeric (or does not exist).");
            Dynamic target = values->getProperty(p);
            if (!target.isNumeric())
                throw platform::Error("The target of \"" + p + "\" is not numeric (or does not exist).");
            double range;
            // For example, from 2000000000 to -2000000000 the range wraps to 294967296; the
            // unsigned casts keep the overflow well defined.
            if (current.isInt() && target.isInt()) {
                // Whole numbers subtract as 32-bit integers, wrapping as they would.
                range = static_cast<int32_t>(static_cast<uint32_t>(target.toInt()) -
                                             static_cast<uint32_t>(current.toInt()));
            } else {
                range = target.toDouble() - current.toDouble();
            }
            _vars.push_back(p);
            _start.push_back(current.toDouble());
            _range.push_back(range);
        }
    }
    start();
}

void MultiVarTween::update() {
    Tween::update();
    if (delay > 0) return;
    // The lock keeps the object alive through the whole loop, even if a property write drops its
    // last other owner.
    auto object = _object.lock();
    if (!object) return;
    // A start of 10 with range 30 writes 25 when _t is 0.5.
    for (size_t i = _vars.size(); i-- > 0;) object->setProperty(_vars[i], _start[i] + _range[i] * _t);
}

} // namespace net::reruveruz::tweens::misc
