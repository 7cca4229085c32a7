#pragma once

#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/Tween.h"

namespace net::reruveruz {

// Owns a list of tweens and advances them once per update. The base of
// World and Entity; FP.tweener is a plain one for tweens of nobody.
class Tweener : public Object {
public:
    const int32_t PERSIST = Tween::PERSIST;
    const int32_t LOOPING = Tween::LOOPING;
    const int32_t ONESHOT = Tween::ONESHOT;

    Tweener() = default;
    ~Tweener() override;
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    virtual void update() {}

    // Links the tween at the head; a tween already in a tweener is refused
    // with "Cannot add a Tween object more than once.".
    template <class T>
    std::shared_ptr<T> addTween(std::shared_ptr<T> tween, bool start = false) {
        addTweenBase(tween, start);
        return tween;
    }
    // Unlinks and deactivates the tween; returns the list's hold on it so a
    // caller inside the tween's own code keeps it alive.
    std::shared_ptr<Tween> removeTween(Tween& tween);
    void clearTweens();
    // One pass, newest first; tweens added during the pass wait for the next.
    void updateTweens();
    bool hasTweens() const { return _tween != nullptr; }
    // A token that lives exactly as long as this tweener: what the tweens
    // bound to it (Tween::bindTo) watch.
    std::weak_ptr<const void> lifetime() const;

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool active = true;
    bool autoClear = false;
    std::shared_ptr<Tween> _tween; // head: the most recently added

private:
    void addTweenBase(const std::shared_ptr<Tween>& tween, bool start);

    // Made on the first bind; most tweeners never need one.
    mutable std::shared_ptr<const char> _lifetime;
};

} // namespace net::reruveruz
