#include "engine/Tweener.h"

#include "platform/Error.h"

namespace net::reruveruz {

Tweener::~Tweener() {
    // Unlinks one by one so a long list is not freed by nested destructors,
    // and so tweens held elsewhere do not point back at a dead tweener.
    while (_tween) {
        std::shared_ptr<Tween> t = std::move(_tween);
        _tween = std::move(t->_next);
        if (_tween) _tween->_prev = nullptr;
        t->_parent = nullptr;
        t->active = false;
    }
}

void Tweener::addTweenBase(const std::shared_ptr<Tween>& tween, bool start) {
    if (!tween) throw platform::Error("Cannot add a null Tween.");
    if (tween->_parent) throw platform::Error("Cannot add a Tween object more than once.");
    tween->_parent = this;
    tween->_next = _tween;
    if (_tween) _tween->_prev = tween.get();
    _tween = tween;
    if (start) tween->start();
}

std::shared_ptr<Tween> Tweener::removeTween(Tween& tween) {
    if (tween._parent != this) throw platform::Error("Core object does not contain Tween.");
    // The hold that owned the tween: the head pointer or its predecessor's link.
    std::shared_ptr<Tween>& holder = tween._prev ? tween._prev->_next : _tween;
    std::shared_ptr<Tween> self = holder;
    if (tween._next) tween._next->_prev = tween._prev;
    holder = tween._next;
    tween._next = nullptr;
    tween._prev = nullptr;
    tween._parent = nullptr;
    tween.active = false;
    return self;
}

void Tweener::clearTweens() {
    std::shared_ptr<Tween> t = _tween;
    while (t) {
        std::shared_ptr<Tween> next = t->_next;
        removeTween(*t);
        t = std::move(next);
    }
}

void Tweener::updateTweens() {
    // The successor is read first, and both are held, so a tween that leaves
    // the list during its own update or completion does not break the walk.
    std::shared_ptr<Tween> t = _tween;
    while (t) {
        std::shared_ptr<Tween> next = t->_next;
        // The owner may end in any call of the pass, this tween's own update
        // included: it is asked again before the completion.
        if (t->active && !t->orphaned()) {
            t->update();
            if (t->_finish && !t->orphaned()) t->finish();
        }
        if (t->orphaned() && t->_parent == this) removeTween(*t);
        t = std::move(next);
    }
}

std::weak_ptr<const void> Tweener::lifetime() const {
    if (!_lifetime) _lifetime = std::make_shared<const char>(0);
    return _lifetime;
}

const PropertyTable& Tweener::properties() const { return classProperties(); }

const PropertyTable& Tweener::classProperties() {
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .constant<Tweener>("PERSIST", &Tween::PERSIST)
                                           .constant<Tweener>("LOOPING", &Tween::LOOPING)
                                           .constant<Tweener>("ONESHOT", &Tween::ONESHOT)
                                           .field("active", &Tweener::active)
                                           .field("autoClear", &Tweener::autoClear);
    return table;
}

} // namespace net::reruveruz
