// FP's shortcuts that build and start property tweens and alarms.
#include "engine/FP.h"
#include "engine/Tweener.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/tweens/misc/MultiVarTween.h"
#include "platform/Error.h"

namespace net::reruveruz {

// Builds a tween or an alarm, hands it to a tweener and returns it, so the caller can keep hold of
// it. A tweener named by the caller comes first, and FP.tweener is the fallback when nothing
// better is found; with none at all, both methods throw before anything is added. A tween's
// optional settings are read by name from an object, and those missing keep their defaults.
std::shared_ptr<tweens::misc::MultiVarTween> FP::tween(const std::shared_ptr<Object>& object,
                                                       const std::shared_ptr<Object>& values, double duration,
                                                       const std::shared_ptr<Object>& options) {
    int32_t type = Tween::ONESHOT;
    Tween::Callback complete;
    Tween::EaseFunction ease;
    double delay = 0;
    std::shared_ptr<Tweener> target = std::dynamic_pointer_cast<Tweener>(object);
    if (!target) target = tweener;
    if (options) {
        if (options->hasProperty("type")) type = options->getProperty("type").toInt();
        if (options->hasProperty("complete")) complete = options->getProperty("complete").toFunction();
        if (options->hasProperty("ease")) ease = options->getProperty("ease").toEase();
        if (options->hasProperty("tweener")) {
            target = options->getProperty("tweener").as<Tweener>();
            // A wrong value is an error here, because falling back would run the tween on a
            // tweener the caller did not ask for.
            if (!target) throw platform::Error("The \"tweener\" option must be a Tweener.");
        }
        if (options->hasProperty("delay")) delay = options->getProperty("delay").toDouble();
    }
    if (!target) throw platform::Error("There is no tweener to add the tween to.");
    auto t = std::make_shared<tweens::misc::MultiVarTween>(complete, type);
    // The tween gets its object, values and timing before it is added, so the tweener never
    // receives one half set up.
    t->tween(object, values, duration, ease, delay);
    target->addTween(t);
    return t;
}

std::shared_ptr<tweens::misc::Alarm> FP::alarm(double delay, std::function<void()> complete, int32_t type,
                                               const std::shared_ptr<Tweener>& target) {
    // complete is moved into the alarm, so it must not be used below this line.
    auto a = std::make_shared<tweens::misc::Alarm>(delay, std::move(complete), type);
    const std::shared_ptr<Tweener>& into = target ? target : tweener;
    if (!into) throw platform::Error("There is no tweener to add the alarm to.");
    into->addTween(a, true);
    return a;
}

} // namespace net::reruveruz
