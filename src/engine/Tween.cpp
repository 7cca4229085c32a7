/*
 * Turns steps of time into a progress value and settles what happens when a run ends. update()
 * moves the clock and raises _finish, but does not end the run itself; the tweener's pass sees the
 * flag and calls finish(), which applies the type and runs the callback. That pass skips inactive
 * tweens, so start() or the active flag has to come first.
 */
#include "engine/Tween.h"

#include <cmath>

#include "engine/FP.h"
#include "engine/Tweener.h"

namespace net::reruveruz {

double Tween::globalRate = 1;

Tween::Tween(double duration, int32_t type, Callback complete, EaseFunction ease)
    : complete(std::move(complete)), _type(type), _ease(std::move(ease)), _target(duration) {}

Tween::~Tween() = default;

void Tween::update() {
    // The rates multiply: globalRate 0.5 with rate 2 leaves the step unchanged.
    double step = (FP::timeInFrames ? 1 : FP::elapsed) * (globalRate * rate);
    if (reverse) {
        // A reversed run ignores the delay altogether.
        _time -= step;
        if (_time <= 0) _finish = true;
    } else if (delay > 0) {
        delay -= step;
        if (delay > 0) return;
        // The part of the step past the end of the delay counts as time.
        _time -= delay;
    } else {
        _time += step;
    }
    _t = _time / _target;
    if (_time >= _target) {
        _finish = true;
        _t = 1;
    }
    // The final 1 is eased too, so the end value is whatever the ease function returns for 1.
    if (_ease) _t = _ease(_t);
}

void Tween::start() {
    _time = 0;
    // update() divides by _target, so a zero duration must not run.
    active = _target != 0;
}

void Tween::cancel() {
    active = false;
    // Removal may drop the last hold on this tween, so nothing may follow it; `complete` is not
    // called.
    if (_parent) _parent->removeTween(*this);
}

void Tween::bindTo(const Tweener& owner) {
    _owner = owner.lifetime();
    // An empty weak_ptr also counts as expired, so this flag tells a tween never bound from one
    // whose owner is gone.
    _bound = true;
}

void Tween::finish() {
    // Holds the tween while its own list lets go of it (a one-shot ending).
    std::shared_ptr<Tween> keep;
    switch (_type) {
    case PERSIST:
        _time = _target;
        active = false;
        break;
    case LOOPING:
        _time = std::fmod(_time, _target);
        _t = _time / _target;
        if (_ease) _t = _ease(_t);
        start();
        break;
    case ONESHOT:
        _time = _target;
        active = false;
        if (_parent) keep = _parent->removeTween(*this);
        break;
    default: break;
    }
    _finish = false;
    if (complete) {
        // The callback may replace itself; run the copy taken here.
        Callback callback = complete;
        callback();
    }
}

double Tween::set_percent(double value) {
    // Moves only the clock; get_scale() keeps its old value until the next update().
    _time = value * _target;
    return value;
}

const PropertyTable& Tween::properties() const { return classProperties(); }

const PropertyTable& Tween::classProperties() {
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .field("active", &Tween::active)
                                           .field("complete", &Tween::complete)
                                           .field("rate", &Tween::rate)
                                           .field("reverse", &Tween::reverse)
                                           .field("delay", &Tween::delay)
                                           .property<Tween>("percent", &Tween::get_percent, &Tween::set_percent)
                                           .readOnly<Tween>("scale", &Tween::get_scale);
    return table;
}

} // namespace net::reruveruz
