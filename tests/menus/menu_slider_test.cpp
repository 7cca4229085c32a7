/*
 * Tests SettingsSlider by itself, outside a list: each slider is built by make and moved by
 * calling its update directly. Input comes from static state that the tests set by hand, the held
 * direction for keys and the mouse flags with stage events for the pointer. That state outlives a
 * single slider, so it is put back after use. Expected notch positions come from notchAt, which
 * repeats the slider's formula.
 */
#include "menus/menu_fixture.h"

#include <cmath>
#include <limits>

#include "engine/utils/Input.h"

using namespace menutest;
using net::reruveruz::utils::Input;

namespace {

class Slider : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        startMenu();
    }

    std::shared_ptr<SettingsSlider> make(double value) {
        auto label = G::makeText("Music", 50, "Quicksand Regular", 0x202020, std::nullopt, "left");
        return std::make_shared<SettingsSlider>(label, value);
    }

    // The notch's distance along the bar for a value.
    static double notchAt(const SettingsSlider& s, double value) {
        // The offset grows in proportion to the value and is 0 at value 0. It is not limited here,
        // so a value above 1 gives a place beyond the one for 1.
        return ((s.sliderBG->width() - s.sliderNotch->width()) * 0.99 + 0.005) * value;
    }

    // Holds a horizontal direction for a number of updates on the selected row.
    static void hold(SettingsSlider& s, int dx, int updates, bool selected = true) {
        // Set directly, without key events, and cleared at the end so that the direction does not
        // carry over into later updates.
        MyInput::heldDX = dx;
        for (int i = 0; i < updates; ++i) s.update(selected);
        MyInput::heldDX = 0;
    }
};

TEST_F(Slider, TheBarFollowsTheLabelAndTheNotchSitsOnItsCentre) {
    auto s = make(0.25);
    EXPECT_DOUBLE_EQ(s->sliderBG->x(), s->label->textWidth() + 30);
    EXPECT_DOUBLE_EQ(s->sliderBG->width(), 300);
    EXPECT_DOUBLE_EQ(s->sliderBG->y(), (s->label->height() - 3) / 2);
    // 18 and 1.5 are the distances from the top edges of notch and bar to their middles.
    EXPECT_DOUBLE_EQ(s->sliderNotch->y() + 18, s->sliderBG->y() + 1.5) << "centred on the label";
    EXPECT_DOUBLE_EQ(s->sliderNotch->x(), s->sliderBG->x() + notchAt(*s, 0.25));
    // Children are drawn in index order, so the notch at 2 lies on top.
    EXPECT_EQ(s->getChildIndex(s->label), 0);
    EXPECT_EQ(s->getChildIndex(s->sliderNotch), 2);
}

TEST_F(Slider, KeysStepByAHundredthAndStopAtTheEnds) {
    struct Case {
        double start;
        int dx;
        int updates;
        double expected;
    };
    // Each update adds 0.01 times the direction: 49 steps from 0.5 give 0.99, and 80 would give
    // 1.3 but stop at 1. From 0.03, two steps down leave 0.01 and ten stop at 0.
    for (const Case& c : {Case{0.5, 1, 49, 0.99}, Case{0.5, 1, 50, 1}, Case{0.5, 1, 80, 1}, Case{0.03, -1, 2, 0.01},
                          Case{0.03, -1, 10, 0}, Case{0.4, 0, 10, 0.4}}) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.dx) + " x" + std::to_string(c.updates));
        auto s = make(c.start);
        hold(*s, c.dx, c.updates);
        EXPECT_NEAR(s->value, c.expected, 1e-9);
        EXPECT_NEAR(s->sliderNotch->x(), s->sliderBG->x() + notchAt(*s, s->value), 1e-9);
        EXPECT_GE(s->value, 0);
        EXPECT_LE(s->value, 1);
    }
}

TEST_F(Slider, AValueOutOfRangeWaitsForTheFirstSelectedUpdate) {
    auto s = make(1.2);
    EXPECT_DOUBLE_EQ(s->value, 1.2);
    EXPECT_GT(s->sliderNotch->x(), s->sliderBG->x() + notchAt(*s, 1)) << "beyond the bar at first";
    hold(*s, 1, 30, false);
    EXPECT_DOUBLE_EQ(s->value, 1.2) << "a row that is not selected ignores keys and is never clamped";
    // No direction is held any more, so it is the clamp alone that brings 1.2 down to 1.
    s->update(true);
    EXPECT_DOUBLE_EQ(s->value, 1);

    // Comparisons with NaN are false, so an ordinary clamp to 0 and 1 would let it through; it
    // needs handling of its own.
    auto broken = make(std::numeric_limits<double>::quiet_NaN());
    broken->update(true);
    EXPECT_EQ(broken->value, 0) << "not a number reads as 0";
    auto negative = make(-0.5);
    negative->update(true);
    EXPECT_EQ(negative->value, 0);
}

TEST_F(Slider, WithTouchInputThePressOnTheBarDragsTheNotch) {
    G::touchInput = true;
    auto s = make(0.5);
    const double barX = s->sliderBG->x();
    const double midY = s->height() / 2;
    // Places the pointer through a stage event and sets the flags to match, since the slider needs
    // both the position and the state of the button.
    auto pointer = [&](double x, bool down) {
        stage->dispatchMouse(down ? platform::MouseEvent::MOUSE_DOWN : platform::MouseEvent::MOUSE_MOVE, x, midY,
                             down);
        Input::mousePressed = down;
        Input::mouseDown = down;
    };

    pointer(barX - 5, true);
    MyInput::heldDX = 1;
    s->update(true);
    EXPECT_FALSE(s->dragging) << "left of the bar: no drag";
    EXPECT_NEAR(s->value, 0.51, 1e-9) << "the keys act in that same update";
    MyInput::heldDX = 0;

    // The centre can travel 288 units, starting 6 from the bar's left edge. The pointer is 6 + 72
    // = 78 along the bar, and (78 - 6) / 288 = 0.25.
    pointer(barX + 6 + 0.25 * 288, true);
    s->update(true);
    EXPECT_TRUE(s->dragging);
    EXPECT_NEAR(s->value, 0.25, 1e-9) << "the notch's centre follows the pointer";

    // A press lasts one update. From here only mouseDown is set, so the drag has to continue
    // without a new press, even with the pointer far outside the bar.
    Input::mousePressed = false;
    stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, barX + 400, midY, true);
    s->update(true);
    EXPECT_EQ(s->value, 1) << "past the right end";
    stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, barX - 400, midY, true);
    s->update(true);
    EXPECT_EQ(s->value, 0) << "past the left end";

    // The button is still down here, so losing the selection is what ends the drag.
    s->update(false);
    EXPECT_FALSE(s->dragging) << "another row selected ends the drag";
    Input::mouseDown = false;
    G::touchInput = false;

    auto desktop = make(0.5);
    Input::mousePressed = Input::mouseDown = true;
    desktop->update(true);
    EXPECT_FALSE(desktop->dragging) << "without touch input only keys move it";
    Input::mousePressed = Input::mouseDown = false;
}

} // namespace
