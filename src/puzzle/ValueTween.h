#pragma once

#include <functional>
#include <memory>

#include "engine/Tween.h"
#include "engine/Tweener.h"

// A one-shot tween of a value the engine cannot reach by name (a member of
// a game class, the alpha of a display object): each update it hands the
// eased value between `from` and `to` to a setter. Durations are updates.
class ValueTween : public net::reruveruz::Tween {
public:
    using Setter = std::function<void(double)>;

    ValueTween(double from, double to, double duration, Setter setter, EaseFunction ease = nullptr,
               Callback complete = nullptr, int32_t type = ONESHOT)
        : Tween(duration, type, std::move(complete), std::move(ease)), from_(from), to_(to),
          setter_(std::move(setter)) {}

    void update() override {
        Tween::update();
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

private:
    double from_;
    double to_;
    Setter setter_;
};
