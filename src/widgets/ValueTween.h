#pragma once

#include <functional>
#include <memory>

#include "engine/FP.h"
#include "engine/Tween.h"
#include "engine/Tweener.h"

// A tween of a value the engine cannot reach by name (a member of a game
// class, the alpha or y of a display object, the highlight of a list). It
// behaves as the engine's property tweens do: the start value is the one
// given when the tween is made, nothing is written while the delay runs, and
// then every update hands the eased value between `from` and `to` to the
// setter. Durations are in updates.
class ValueTween : public net::reruveruz::Tween {
public:
    using Setter = std::function<void(double)>;

    ValueTween(double from, double to, double duration, Setter setter, EaseFunction ease = nullptr,
               Callback complete = nullptr, int32_t type = ONESHOT)
        : Tween(duration, type, std::move(complete), std::move(ease)), from_(from), to_(to),
          setter_(std::move(setter)) {}

    void update() override {
        Tween::update();
        if (delay > 0) return;
        if (setter_) setter_(from_ + (to_ - from_) * _t);
    }

    // Starts a tween in `tweener` and returns it.
    static std::shared_ptr<ValueTween> start(net::reruveruz::Tweener& tweener, double from, double to,
                                             double duration, Setter setter, EaseFunction ease = nullptr,
                                             Callback complete = nullptr, int32_t type = ONESHOT) {
        auto tween = std::make_shared<ValueTween>(from, to, duration, std::move(setter), std::move(ease),
                                                  std::move(complete), type);
        tweener.addTween(tween, true);
        return tween;
    }

    // Starts a one-shot tween after `delay` updates in `tweener` (the global
    // one when null) and returns it.
    static std::shared_ptr<ValueTween> start(double from, double to, double duration, Setter setter,
                                             EaseFunction ease = nullptr, double delay = 0,
                                             net::reruveruz::Tweener* tweener = nullptr) {
        auto tween = std::make_shared<ValueTween>(from, to, duration, std::move(setter), std::move(ease));
        tween->delay = delay;
        net::reruveruz::Tweener* into = tweener ? tweener : net::reruveruz::FP::tweener.get();
        if (into) into->addTween(tween, true);
        return tween;
    }

private:
    double from_;
    double to_;
    Setter setter_;
};
