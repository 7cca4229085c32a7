/*
 * Tests the timing of tweens and the list a tweener keeps of them. Some tests call update on a
 * tween directly and watch its time and finish flag; others go through updateTweens, which walks
 * the list from the newest tween to the oldest, updates it and runs completions. Much of the care
 * goes to changes made during that walk: tweens that are added, cancelled, or lose the object they
 * are bound to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Tween.h"
#include "engine/Tweener.h"
#include "engine/utils/Ease.h"
#include "platform/Error.h"

using namespace net::reruveruz;

namespace {

class TweenTest : public ::testing::Test {
protected:
    enginetest::EngineState state;
    Tweener tweener;

    // The default is PERSIST, so a tween that has finished stays in its tweener and can still be
    // examined or started again.
    std::shared_ptr<Tween> make(double duration, int32_t type = Tween::PERSIST, Tween::Callback complete = nullptr,
                                Tween::EaseFunction ease = nullptr) {
        return std::make_shared<Tween>(duration, type, std::move(complete), std::move(ease));
    }
    // Updates until the tween's run ends; returns on which update (1-based), or 0.
    int updatesUntilFinish(Tween& t, int limit = 1000) {
        // Calling update directly leaves the tweener's pass out of it, so the count depends on the
        // tween alone. The limit stops a tween that does not finish from looping for good.
        for (int i = 1; i <= limit; ++i) {
            t.update();
            if (t._finish) return i;
        }
        return 0;
    }
};

// A tween that records each update it receives.
struct Recorder : Tween {
    std::vector<std::string>* log;
    std::string name;
    // A duration of 100 is far more than the passes in these tests, so a recorder does not end by
    // itself.
    Recorder(std::vector<std::string>* l, std::string n) : Tween(100), log(l), name(std::move(n)) {}
    void update() override {
        log->push_back(name);
        Tween::update();
    }
};

} // namespace

TEST_F(TweenTest, FrameCountedRunsAndDelays) {
    auto t = make(5);
    t->start();
    EXPECT_EQ(updatesUntilFinish(*t), 5);
    EXPECT_EQ(t->get_scale(), 1);

    // With a delay of d whole updates the first d − 1 change only the delay,
    // the d-th starts the time at 0, and the run ends on update d + n.
    auto d = make(5, Tween::PERSIST, nullptr, [](double v) { return v * 10 + 1; });
    d->delay = 3;
    d->start();
    d->update();
    d->update();
    EXPECT_EQ(d->delay, 1);
    EXPECT_EQ(d->_time, 0);
    EXPECT_EQ(d->_t, 0) << "nothing computed while delayed";
    d->update();
    EXPECT_EQ(d->_time, 0);
    EXPECT_EQ(d->_t, 1) << "ease(0) is applied on the update that ends the delay";
    EXPECT_EQ(updatesUntilFinish(*d), 5);
}

TEST_F(TweenTest, RatesScaleTheStep) {
    Tween::globalRate = 0.5;
    auto slow = make(4);
    slow->start();
    EXPECT_EQ(updatesUntilFinish(*slow), 8);
    // The global rate applies to all tweens, so it goes back to 1 before the next count: 4 / 0.5
    // took 8 updates, and 4 / 2 takes 2.
    Tween::globalRate = 1;
    auto fast = make(4);
    fast->rate = 2;
    fast->start();
    EXPECT_EQ(updatesUntilFinish(*fast), 2);

    // Counted in seconds when not counting updates.
    FP::timeInFrames = false;
    FP::elapsed = 0.25;
    auto timed = make(1);
    timed->start();
    EXPECT_EQ(updatesUntilFinish(*timed), 4);
}

TEST_F(TweenTest, ReverseAndPercent) {
    auto t = make(10);
    t->start();
    t->reverse = true;
    t->update();
    EXPECT_TRUE(t->_finish) << "a reversed run from 0 ends at once";

    auto back = make(10);
    back->delay = 50; // not used in reverse
    back->start();
    back->reverse = true;
    // Starting puts the time at 0, where a reversed run is already over, so the time is moved to
    // the end afterwards. Ten updates then count it down from 10.
    back->set_percent(1);
    EXPECT_EQ(back->_time, 10);
    EXPECT_EQ(updatesUntilFinish(*back), 10);
    EXPECT_EQ(back->delay, 50);

    auto p = make(10);
    EXPECT_EQ(p->set_percent(0.5), 0.5);
    EXPECT_EQ(p->_time, 5);
    p->_time = 15;
    EXPECT_EQ(p->get_percent(), 1.5);
}

TEST_F(TweenTest, DurationZeroNeverRuns) {
    int calls = 0;
    auto t = tweener.addTween(make(0, Tween::ONESHOT, [&] { ++calls; }), true);
    EXPECT_FALSE(t->active);
    for (int i = 0; i < 10; ++i) tweener.updateTweens();
    EXPECT_EQ(calls, 0);
    // Even a one-shot stays listed here, because it leaves on finishing and this one does not get
    // that far.
    EXPECT_TRUE(tweener.hasTweens());
}

TEST_F(TweenTest, EndingsByType) {
    // PERSIST: stays in the list, inactive, restartable.
    int persistCalls = 0;
    auto persist = tweener.addTween(make(3, Tween::PERSIST, [&] { ++persistCalls; }), true);
    for (int i = 0; i < 5; ++i) tweener.updateTweens();
    EXPECT_EQ(persistCalls, 1);
    EXPECT_FALSE(persist->active);
    EXPECT_EQ(persist->_parent, &tweener);
    EXPECT_EQ(persist->_time, 3);
    persist->start();
    for (int i = 0; i < 3; ++i) tweener.updateTweens();
    EXPECT_EQ(persistCalls, 2);
    tweener.clearTweens();

    // LOOPING: restarted before complete runs; an overshoot is dropped.
    double seenTime = -1;
    bool seenActive = false;
    std::shared_ptr<Tween> looping;
    looping = tweener.addTween(make(2.5, Tween::LOOPING, [&] {
                                   seenTime = looping->_time;
                                   seenActive = looping->active;
                               }),
                               true);
    for (int i = 0; i < 3; ++i) tweener.updateTweens();
    EXPECT_EQ(seenTime, 0);
    EXPECT_TRUE(seenActive);
    // The time goes 1, 2, 3 and passes 2.5 by 0.5. The restart sets it to 0, while the scale keeps
    // 0.5 / 2.5 = 0.2.
    EXPECT_EQ(looping->get_scale(), 0.5 / 2.5) << "the overshoot shows in scale only";
    tweener.updateTweens();
    EXPECT_EQ(looping->_time, 1) << "not carried into the next run";
    tweener.clearTweens();

    // ONESHOT: leaves its tweener before complete runs and may be added again there.
    std::shared_ptr<Tween> oneshot;
    bool inTweenerDuringComplete = true;
    int runs = 0;
    oneshot = tweener.addTween(make(2, Tween::ONESHOT, [&] {
                                   // The state has to be read before the tween is added again,
                                   // since adding it sets both the parent and active.
                                   inTweenerDuringComplete = oneshot->_parent != nullptr || oneshot->active;
                                   if (++runs == 1) tweener.addTween(oneshot, true);
                               }),
                               true);
    // The first run ends on pass 2 and adds the tween again behind the walk. The second run takes
    // passes 3 and 4, and the last two passes find an empty list.
    for (int i = 0; i < 6; ++i) tweener.updateTweens();
    EXPECT_FALSE(inTweenerDuringComplete);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(tweener.hasTweens());
}

TEST_F(TweenTest, ListOrderAndAdditionsDuringAPass) {
    std::vector<std::string> log;
    auto a = std::make_shared<Recorder>(&log, "A");
    auto b = std::make_shared<Recorder>(&log, "B");
    auto c = std::make_shared<Recorder>(&log, "C");
    tweener.addTween(a, true);
    tweener.addTween(b, true);
    tweener.addTween(c, true);
    tweener.updateTweens();
    // New tweens go to the head of the list, so the newest is updated first.
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));

    // A tween added by a completion is behind the walk: first updated next pass.
    log.clear();
    tweener.clearTweens();
    auto late = std::make_shared<Recorder>(&log, "late");
    tweener.addTween(make(1, Tween::ONESHOT, [&] { tweener.addTween(late, true); }), true);
    tweener.updateTweens();
    EXPECT_TRUE(log.empty());
    tweener.updateTweens();
    EXPECT_EQ(log, std::vector<std::string>{"late"});
}

TEST_F(TweenTest, SelfCancelDuringThePassIsSafe) {
    std::vector<std::string> log;
    auto a = std::make_shared<Recorder>(&log, "A");
    std::shared_ptr<Tween> canceller = make(1, Tween::PERSIST);
    // The raw pointer keeps the tween from owning itself through its own callback, which would
    // stop it from being freed.
    canceller->complete = [raw = canceller.get()] { raw->cancel(); };
    tweener.addTween(a, true);
    tweener.addTween(canceller, true);
    // From here, cancel() gives up the list's hold while the callback is still running. The pass
    // must hold the tween until the callback returns, and must know the next tween by then, or it
    // would go on from freed memory.
    canceller = nullptr; // only the list holds it now
    tweener.updateTweens();
    EXPECT_EQ(log, std::vector<std::string>{"A"}) << "the walk continues past the tween that left";
    ASSERT_TRUE(tweener._tween);
    EXPECT_EQ(tweener._tween.get(), a.get());
}

// A tween on one tweener that reaches into another object is bound to it:
// once that object is gone the tween neither updates nor completes, and its
// tweener lets go of it. An owner that ends during the tween's own update
// (its setter ends a world) still gets no completion.
TEST_F(TweenTest, ABoundTweenDiesWithItsOwner) {
    std::vector<std::string> log;
    auto owner = std::make_unique<Tweener>();
    auto alarm = tweener.addTween(make(3, Tween::ONESHOT, [&] { log.push_back("rang"); }), true);
    alarm->bindTo(*owner);
    auto recorder = std::make_shared<Recorder>(&log, "update");
    tweener.addTween(recorder, true);
    recorder->bindTo(*owner);
    auto free = tweener.addTween(make(3, Tween::ONESHOT, [&] { log.push_back("free rang"); }), true);
    tweener.updateTweens();
    EXPECT_EQ(log, std::vector<std::string>{"update"});

    owner.reset();
    EXPECT_TRUE(alarm->orphaned());
    // All three had one pass before the owner ended. The unbound alarm needs two more and rings;
    // the bound one had just as long to go and stays silent.
    for (int i = 0; i < 5; ++i) tweener.updateTweens();
    EXPECT_EQ(log, (std::vector<std::string>{"update", "free rang"})) << "only the unbound alarm rang";
    EXPECT_EQ(alarm->_parent, nullptr) << "dropped from the list";
    EXPECT_EQ(recorder->_parent, nullptr);
    EXPECT_FALSE(tweener.hasTweens());

    log.clear();
    auto ending = std::make_unique<Tweener>();
    auto last = std::make_shared<Recorder>(&log, "last update");
    last->_target = 1;
    last->complete = [&] { log.push_back("completed"); };
    tweener.addTween(last, true);
    last->bindTo(*ending);
    auto ender = tweener.addTween(make(1, Tween::ONESHOT, [&] { ending.reset(); }), true);
    (void)ender;
    tweener.updateTweens(); // the ender is newest, so it runs first
    // An update would have logged a line, so the empty log shows that a tween whose owner ends
    // earlier in the same pass is not updated even once more.
    EXPECT_TRUE(log.empty());

    auto endsInOwnUpdate = std::make_unique<Tweener>();
    struct Ender : Tween {
        std::unique_ptr<Tweener>* owner;
        explicit Ender(std::unique_ptr<Tweener>* o) : Tween(1, ONESHOT), owner(o) {}
        void update() override {
            // The base update comes first, so the run of 1 has already finished when the owner
            // goes. The pass therefore has to look at the owner again between the update and the
            // completion; a check before the update alone would let the callback run.
            Tween::update();
            owner->reset();
        }
    };
    auto self = std::make_shared<Ender>(&endsInOwnUpdate);
    self->complete = [&] { log.push_back("completed after its owner ended"); };
    tweener.addTween(self, true);
    self->bindTo(*endsInOwnUpdate);
    tweener.updateTweens();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(tweener.hasTweens());
}

TEST_F(TweenTest, MembershipErrors) {
    Tweener other;
    auto t = tweener.addTween(make(5));
    try {
        other.addTween(t);
        FAIL();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot add a Tween object more than once.");
    }
    try {
        other.removeTween(*t);
        FAIL();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Core object does not contain Tween.");
    }
    EXPECT_EQ(t->_parent, &tweener);

    auto loose = make(5);
    loose->active = true;
    // Without a tweener there is nothing to leave, so cancel only makes the tween inactive and
    // does not throw.
    loose->cancel();
    EXPECT_FALSE(loose->active);

    tweener.clearTweens();
    EXPECT_EQ(t->_parent, nullptr);
    // Clearing the first tweener reset the parent, which is what lets another one take the tween.
    EXPECT_NO_THROW(other.addTween(t));
    Tweener().clearTweens();
}

TEST_F(TweenTest, EasedProgress) {
    auto t = make(4, Tween::PERSIST, nullptr, utils::Ease::quadOut);
    t->start();
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i) {
        t->update();
        seen.push_back(t->get_scale());
    }
    // With quadOut the scale is 1 - (1 - t)², so t = 1/4 gives 1 - 0.5625 = 0.4375. These
    // fractions are exact in binary, which is why the doubles can be compared without a tolerance.
    EXPECT_EQ(seen, (std::vector<double>{0.4375, 0.75, 0.9375, 1}));
}
