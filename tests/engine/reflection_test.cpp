/*
 * Checks the engine's access to properties by name. Dynamic carries a value of one of several
 * kinds and converts it on request, throwing when the kind or range does not fit. Objects list
 * their members in property tables that chain from the base class to the derived one, while a
 * Record holds its own named fields in order. Base and Derived below are small classes that
 * exercise such a chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/Object.h"
#include "engine/Record.h"
#include "engine/Tween.h"
#include "platform/Error.h"

using namespace net::reruveruz;

namespace {

// A class of the game's kind: its own members after those of its base.
struct Base : Object {
    int32_t count = 0;
    const PropertyTable& properties() const override { return classProperties(); }
    static const PropertyTable& classProperties() {
        // The table is built once, on first use, and points at the parent's table, which that same
        // call builds first. The virtual properties() picks the table of the object's real class,
        // so a lookup through a base reference still finds the derived members.
        static const PropertyTable table = PropertyTable(&Object::classProperties()).field("count", &Base::count);
        return table;
    }
};

struct Derived : Base {
    double speed = 1.5;
    int writes = 0;
    double get_doubled() const { return speed * 2; }
    // Writing 10 stores a speed of 5; the counter proves that a write by name goes through this
    // setter.
    double set_doubled(double v) {
        ++writes;
        speed = v / 2;
        return v;
    }
    const PropertyTable& properties() const override { return classProperties(); }
    static const PropertyTable& classProperties() {
        static const PropertyTable table = PropertyTable(&Base::classProperties())
                                               .field("speed", &Derived::speed)
                                               .property<Derived>("doubled", &Derived::get_doubled, &Derived::set_doubled);
        return table;
    }
};

} // namespace

TEST(Dynamic, KindsAndConversions) {
    EXPECT_TRUE(Dynamic().isNull());
    EXPECT_TRUE(Dynamic(nullptr).isNull());
    EXPECT_TRUE(Dynamic(3).isInt());
    EXPECT_TRUE(Dynamic(3).isNumeric());
    EXPECT_TRUE(Dynamic(2.5).isNumeric());
    EXPECT_FALSE(Dynamic(true).isNumeric());
    EXPECT_FALSE(Dynamic("3").isNumeric());
    EXPECT_EQ(Dynamic(3).toDouble(), 3);
    EXPECT_EQ(Dynamic(-2.9).toInt(), -2);
    EXPECT_THROW(Dynamic(1e12).toInt(), platform::Error);
    EXPECT_THROW(Dynamic(std::nan("")).toInt(), platform::Error);
    EXPECT_THROW(Dynamic("x").toDouble(), platform::Error);
    EXPECT_THROW(Dynamic(1).toBool(), platform::Error);
    EXPECT_TRUE(Dynamic(Dynamic::Function()).isNull()) << "an empty callback is null";
    int calls = 0;
    Dynamic f(Dynamic::Function([&] { ++calls; }));
    f.toFunction()();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Dynamic(Dynamic::EaseFunction([](double t) { return t; })).isEase());

    // Integers and doubles compare by value, but a bool is not a number here, so 1 and true
    // differ. Records compare by identity: two empty ones are unequal.
    EXPECT_EQ(Dynamic(3), Dynamic(3.0));
    EXPECT_FALSE(Dynamic(1) == Dynamic(true));
    auto r = Record::make({});
    EXPECT_EQ(Dynamic(r), Dynamic(r));
    EXPECT_FALSE(Dynamic(r) == Dynamic(Record::make({})));
    EXPECT_EQ(Dynamic(r).as<Record>(), r);

    struct Case {
        Dynamic value;
        const char* text;
    };
    const Case texts[] = {{Dynamic(), "null"}, {true, "true"}, {12, "12"}, {0.5, "0.5"},
                          {3.0, "3"},          {-0.1, "-0.1"}, {"hi", "hi"}};
    for (const auto& c : texts) EXPECT_EQ(c.value.toString(), c.text);
}

TEST(Reflection, TablesChainAndRouteThroughAccessors) {
    Derived d;
    EXPECT_EQ(d.propertyNames(), (std::vector<std::string>{"count", "speed", "doubled"}));
    EXPECT_TRUE(d.setProperty("count", 4));
    EXPECT_EQ(d.count, 4);
    EXPECT_EQ(d.getProperty("doubled").toDouble(), 3);
    EXPECT_TRUE(d.setProperty("doubled", 10));
    EXPECT_EQ(d.writes, 1);
    EXPECT_EQ(d.speed, 5);
    // An unknown name is reported quietly, as null on reading and false on writing; a known name
    // given the wrong kind of value throws.
    EXPECT_TRUE(d.getProperty("absent").isNull());
    EXPECT_FALSE(d.hasProperty("absent"));
    EXPECT_FALSE(d.setProperty("absent", 1));
    EXPECT_THROW(d.setProperty("count", "four"), platform::Error);

    Tween t(10);
    EXPECT_TRUE(t.setProperty("percent", 0.5));
    // Half of the duration of 10 given to the constructor.
    EXPECT_EQ(t._time, 5);
    EXPECT_FALSE(t.setProperty("scale", 1)) << "scale is read-only";
}

TEST(Reflection, RecordsKeepFieldOrder) {
    auto r = Record::make({{"y", 2}, {"x", 1}});
    r->setProperty("z", "three");
    // Overwriting y keeps its place at the front, while the new z goes to the end.
    r->setProperty("y", 20);
    EXPECT_EQ(r->propertyNames(), (std::vector<std::string>{"y", "x", "z"}));
    EXPECT_EQ(r->getProperty("y").toInt(), 20);
    EXPECT_TRUE(r->getProperty("w").isNull());
}
