#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Object.h"

namespace net::reruveruz {

class Tweener;

// A timed run from progress 0 to 1 over a duration (counted in updates when
// FP.timeInFrames is set, else in seconds), optionally eased, delayed or
// reversed, ending as its type says. A tweener holds it in an intrusive list.
class Tween : public Object {
public:
    using Callback = std::function<void()>;
    using EaseFunction = std::function<double(double)>;

    static constexpr int32_t PERSIST = 0;
    static constexpr int32_t LOOPING = 1;
    static constexpr int32_t ONESHOT = 2;
    // Speed factor applied to every tween's step.
    static double globalRate;

    explicit Tween(double duration, int32_t type = PERSIST, Callback complete = nullptr, EaseFunction ease = nullptr);
    ~Tween() override;

    // One step of time and progress; sets _finish at the end of a run.
    virtual void update();
    // Restarts the run from 0. A duration of 0 leaves the tween inactive.
    void start();
    void cancel();
    // Ends a run according to the type, then calls `complete`.
    void finish();
    // Ties the tween to the life of `owner` (a world, an entity): once the
    // owner is gone the tween neither runs nor calls again, and its tweener
    // lets go of it. A tween kept by another tweener (the global one) whose
    // setter or completion reaches into a world or entity is bound to it,
    // so that one ending first is never called through it.
    void bindTo(const Tweener& owner);
    // Bound to an owner that no longer exists.
    bool orphaned() const { return _bound && _owner.expired(); }

    double get_percent() const { return _time / _target; }
    double set_percent(double value);
    double get_scale() const { return _t; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool active = false;
    Callback complete;
    double rate = 1;
    bool reverse = false;
    double delay = 0;

    // Engine internals, read by the tweener and the property tweens.
    int32_t _type;
    EaseFunction _ease;
    double _t = 0;
    double _time = 0;
    double _target;
    bool _finish = false;
    Tweener* _parent = nullptr;
    Tween* _prev = nullptr;
    std::shared_ptr<Tween> _next; // the list owns its tweens through these links

private:
    std::weak_ptr<const void> _owner;
    bool _bound = false;
};

} // namespace net::reruveruz
