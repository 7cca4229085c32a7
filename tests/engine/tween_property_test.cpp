/*
 * Drives tweens that change named properties, and alarms that count updates, one update at a time.
 * A probe object logs every write to its numeric properties, so the tests see the values, their
 * order and the updates that write nothing. The last test uses the FP shortcuts and checks which
 * tweener ends up running the result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/Record.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/tweens/misc/MultiVarTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/utils/Ease.h"
#include "platform/Error.h"

using namespace net::reruveruz;
using namespace net::reruveruz::tweens::misc;

namespace {

// Two numeric properties whose writes are logged in order, and a text.
struct Probe : Object {
    double a = 10;
    int32_t b = 0;
    std::vector<std::string> writes;
    // The table is built on the first call and shared by all probes, so its accessors take the
    // object as an argument and hold no state. Each numeric setter stores the value and then logs
    // the text of what it was given. The name entry has a getter that returns text and no setter,
    // which makes it a property that exists but is not numeric.
    const PropertyTable& properties() const override {
        static const PropertyTable table =
            PropertyTable(&Object::classProperties())
                .add("a", [](Object& o) { return Dynamic(static_cast<Probe&>(o).a); },
                     [](Object& o, const Dynamic& v) {
                         auto& p = static_cast<Probe&>(o);
                         p.a = v.toDouble();
                         p.writes.push_back("a=" + v.toString());
                     })
                .add("b", [](Object& o) { return Dynamic(static_cast<Probe&>(o).b); },
                     [](Object& o, const Dynamic& v) {
                         auto& p = static_cast<Probe&>(o);
                         p.b = v.toInt();
                         p.writes.push_back("b=" + v.toString());
                     })
                .add("name", [](Object&) { return Dynamic("probe"); });
        return table;
    }
};

class PropertyTweens : public ::testing::Test {
protected:
    enginetest::EngineState state;
    Tweener tweener;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();

    // The log is emptied first, so the result holds the writes of these updates alone.
    std::vector<std::string> run(int updates) {
        probe->writes.clear();
        for (int i = 0; i < updates; ++i) tweener.updateTweens();
        return probe->writes;
    }
};

} // namespace

TEST_F(PropertyTweens, VarTweenWritesEasedValues) {
    struct Case {
        Tween::EaseFunction ease;
        std::vector<std::string> writes;
    } cases[] = {
        {nullptr, {"a=15", "a=20", "a=25", "a=30"}},
        {utils::Ease::quadOut, {"a=18.75", "a=25", "a=28.75", "a=30"}},
    };
    // The value goes from 10 to 30 in four updates. Linear steps add 5; quadOut at 1/4 gives
    // 0.4375, and 10 + 20 * 0.4375 is 18.75. The fifth update must write nothing. Setting a back
    // to 10 matters because the tween starts from the current value.
    for (const Case& c : cases) {
        probe->a = 10;
        auto t = tweener.addTween(std::make_shared<VarTween>());
        t->tween(probe, "a", 30, 4, c.ease);
        EXPECT_EQ(run(5), c.writes);
        tweener.removeTween(*t);
    }
}

TEST_F(PropertyTweens, DelayHoldsTheValueBack) {
    auto t = std::make_shared<VarTween>();
    t->delay = 3;
    t->tween(probe, "a", 30, 4);
    tweener.addTween(t);
    // Two updates only count the delay down. The third ends it and writes the starting value at
    // time 0; the fourth is the first real step.
    EXPECT_EQ(run(2), std::vector<std::string>{});
    EXPECT_EQ(run(1), std::vector<std::string>{"a=10"});
    EXPECT_EQ(run(1), std::vector<std::string>{"a=15"});
}

TEST_F(PropertyTweens, MissingOrNonNumericPropertiesAreRefused) {
    for (const char* name : {"missing", "name"}) {
        VarTween t;
        try {
            t.tween(probe, name, 1, 4);
            ADD_FAILURE() << name;
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("The property \"") + name + "\" is not numeric (or does not exist).");
        }
        EXPECT_FALSE(t.active);
    }
    MultiVarTween m;
    EXPECT_THROW(m.tween(probe, Record::make({{"a", 1}, {"missing", 2}}), 4), platform::Error);
    EXPECT_EQ(m._vars, std::vector<std::string>{"a"}) << "names before the bad one stay recorded";
    EXPECT_FALSE(m.active);
}

TEST_F(PropertyTweens, MultiVarTweenWritesInReverseOrder) {
    auto t = tweener.addTween(std::make_shared<MultiVarTween>());
    t->tween(probe, Record::make({{"a", 20}, {"b", 4}}), 2);
    // The record lists a before b, yet b is written first in both updates. A setter that depends
    // on another property will see them in this order.
    EXPECT_EQ(run(2), (std::vector<std::string>{"b=2", "a=15", "b=4", "a=20"}));
    EXPECT_EQ(probe->b, 4);
}

TEST_F(PropertyTweens, AlarmsCountTime) {
    int calls = 0;
    auto alarm = tweener.addTween(std::make_shared<Alarm>(60, [&] { ++calls; }), true);
    run(30);
    EXPECT_EQ(alarm->get_elapsed(), 30);
    EXPECT_EQ(alarm->get_remaining(), 30);
    run(29);
    EXPECT_EQ(calls, 0);
    run(1);
    EXPECT_EQ(calls, 1);
    // The finished alarm is still usable, since reset gives it a new duration.
    alarm->reset(0);
    EXPECT_FALSE(alarm->active) << "a zero duration never fires";
    run(100);
    EXPECT_EQ(calls, 1);
}

TEST_F(PropertyTweens, ShortcutsChooseTheirTweener) {
    auto e = std::make_shared<Entity>();
    auto t = FP::tween(e, Record::make({{"x", 30}}), 3);
    EXPECT_EQ(t->_parent, e.get()) << "an entity runs its own tweens";
    FP::tween(e, Record::make({{"y", 30}}), 3, Record::make({{"tweener", FP::tweener}, {"delay", 2}}));
    EXPECT_TRUE(FP::tweener->hasTweens());
    // These passes reach the y tween alone; x moves when the entity updates its own tweens. For y
    // the second pass ends the delay at time 0, and the third gives 30 / 3 = 10.
    for (int i = 0; i < 3; ++i) FP::tweener->updateTweens();
    EXPECT_EQ(e->y, 10) << "two updates of delay, then one of three";
    for (int i = 0; i < 3; ++i) e->updateTweens();
    EXPECT_EQ(e->x, 30);
    EXPECT_FALSE(e->hasTweens()) << "one-shot by default";

    int fired = 0;
    auto alarm = FP::alarm(2, [&] { ++fired; }, Tween::PERSIST);
    // The unfinished y tween is still in this list, so these two passes also complete it.
    FP::tweener->updateTweens();
    FP::tweener->updateTweens();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(alarm->_parent, FP::tweener.get()) << "a persisting alarm stays";
}
