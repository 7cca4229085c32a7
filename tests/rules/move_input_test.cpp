// Choosing the step to try from keys, held keys and auto-play.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "rules/Direction.h"
#include "rules/MoveInput.h"

namespace {

using Keys = rules::MoveInput::Keys;

TEST(MoveInput, ABlockedKeyIsNotRetriedUntilReleased) {
    rules::MoveInput input;
    ASSERT_EQ(input.choose({rules::RIGHT, rules::RIGHT, true, false, true}), rules::RIGHT);
    EXPECT_TRUE(input.refused()); // a fresh press: "nope"
    for (int i = 0; i < 5; ++i) EXPECT_EQ(input.choose({0, rules::RIGHT, true, false, true}), rules::NONE);
    EXPECT_EQ(input.choose({0, 0, true, false, true}), rules::NONE); // released
    EXPECT_EQ(input.choose({rules::RIGHT, rules::RIGHT, true, false, true}), rules::RIGHT);
    EXPECT_TRUE(input.refused());
    // Another direction is tried at once.
    EXPECT_EQ(input.choose({rules::UP, rules::UP, true, false, true}), rules::UP);
}

TEST(MoveInput, HoldingAKeyRepeatsOnlyWithRepeatOn) {
    for (bool repeat : {false, true}) {
        rules::MoveInput input;
        ASSERT_EQ(input.choose({rules::LEFT, rules::LEFT, true, false, repeat}), rules::LEFT);
        input.accepted();
        EXPECT_EQ(input.choose({0, rules::LEFT, true, false, repeat}), repeat ? rules::LEFT : rules::NONE);
    }
}

TEST(MoveInput, APressDuringTheAnimationRunsWhenTheStepEnds) {
    rules::MoveInput input;
    ASSERT_EQ(input.choose({rules::RIGHT, rules::RIGHT, true, false, false}), rules::RIGHT);
    input.accepted();
    EXPECT_EQ(input.choose({rules::DOWN, rules::DOWN, false, false, false}), rules::NONE);
    EXPECT_EQ(input.choose({0, 0, false, false, false}), rules::NONE);
    // Released before the step ended, and still acted on.
    EXPECT_EQ(input.choose({0, 0, true, false, false}), rules::DOWN);
}

TEST(MoveInput, NothingIsTriedWhileResetting) {
    rules::MoveInput input;
    EXPECT_EQ(input.choose({rules::RIGHT, rules::RIGHT, true, true, false}), rules::NONE);
}

TEST(MoveInput, AutoPlayTriesABlockedLetterAgain) {
    rules::MoveInput input;
    input.startAutoPlay("RU");
    EXPECT_EQ(input.choose({}), rules::RIGHT);
    EXPECT_EQ(input.autoPlayMoves(), "U");
    input.refused();
    EXPECT_EQ(input.autoPlayMoves(), "RU");
    EXPECT_EQ(input.choose({}), rules::RIGHT);
    input.accepted();
    EXPECT_EQ(input.choose({}), rules::UP);
    input.accepted();
    EXPECT_EQ(input.choose({}), rules::NONE);
}

// On a touch screen a finger kept down keeps its last direction, a turn to
// the opposite one is no fresh press, and a held direction repeats a step
// only after a pause: 12 updates, and 8 more after a fresh press.
TEST(MoveInput, OnATouchScreenAHeldOrReversedDirectionWaitsForThePause) {
    auto touch = [](int pressed, int held, bool canMove, bool down) {
        Keys k{pressed, held, canMove, false, true};
        k.touch = true;
        k.pointerDown = down;
        return k;
    };
    // Updates after a step's end until the held direction steps again.
    auto wait = [&](rules::MoveInput& input, int held) {
        for (int i = 1; i <= 40; ++i)
            if (input.choose(touch(0, held, true, true)) != rules::NONE) return i;
        return -1;
    };
    rules::MoveInput input;
    ASSERT_EQ(input.choose(touch(rules::RIGHT, rules::RIGHT, true, true)), rules::RIGHT);
    input.accepted();
    EXPECT_EQ(wait(input, rules::RIGHT), 20) << "after a fresh press";
    input.accepted();
    EXPECT_EQ(wait(input, rules::RIGHT), 12) << "after a repeat";
    input.accepted();

    // The finger turns back while still down (a swipe the other way): not
    // fresh, so it waits too; a turn to the side is fresh.
    Keys back = touch(0, rules::LEFT, true, true);
    back.swipes = true;
    back.swiped = rules::LEFT;
    ASSERT_EQ(input.choose(back), rules::NONE);
    EXPECT_EQ(wait(input, rules::LEFT), 11);
    input.accepted();
    EXPECT_EQ(input.choose(touch(rules::UP, rules::UP, true, true)), rules::UP);
    input.accepted();

    // Lifted, the last direction is forgotten: the way back is fresh.
    EXPECT_EQ(input.choose(touch(0, 0, true, false)), rules::NONE);
    EXPECT_EQ(input.choose(touch(rules::DOWN, rules::DOWN, true, true)), rules::DOWN);

    // The keyboard knows no pause and no such turn.
    rules::MoveInput keys;
    ASSERT_EQ(keys.choose({rules::RIGHT, rules::RIGHT, true, false, true}), rules::RIGHT);
    keys.accepted();
    EXPECT_EQ(keys.choose({0, rules::RIGHT, true, false, true}), rules::RIGHT);
    keys.accepted();
    EXPECT_EQ(keys.choose({rules::LEFT, rules::LEFT, true, false, true}), rules::LEFT);
}

// On a touch screen a refused step, and a direction already blocked, let
// the next move start at once. The finger that found a direction blocked
// is not refused again that way while it stays down (one "nope" however
// far it drags on); a new touch tries afresh.
TEST(MoveInput, OnATouchScreenABlockedDirectionIsRefusedOncePerTouch) {
    Keys k{rules::RIGHT, 0, true, false, true};
    k.touch = true;
    k.pointerDown = true;
    k.swipes = true;
    k.swiped = rules::RIGHT;
    rules::MoveInput input;
    ASSERT_EQ(input.choose(k), rules::RIGHT);
    EXPECT_TRUE(input.refused());
    k.pressed = 0;
    EXPECT_EQ(input.choose(k), rules::NONE) << "the same swipe, still blocked";
    EXPECT_TRUE(input.metBlock()) << "which lets the next move begin";
    k.swiped = 0; // the level forgot the swipe
    EXPECT_EQ(input.choose(k), rules::NONE);
    k.swiped = rules::RIGHT;
    EXPECT_EQ(input.choose(k), rules::NONE) << "the same finger dragging on that way";
    EXPECT_TRUE(input.metBlock());
    k.swiped = 0;
    k.pointerDown = false; // lifted
    EXPECT_EQ(input.choose(k), rules::NONE);
    k.pointerDown = true;
    k.swiped = rules::RIGHT;
    EXPECT_EQ(input.choose(k), rules::RIGHT) << "a new touch swiping that way";
    EXPECT_TRUE(input.refused()) << "is a fresh press again";
}

// Every press made while a step animates is acted on once the steps before
// it have ended, in order and as a fresh press, whatever direction the
// step before went. A press the board refuses says so once: presses of
// the same direction queued behind it are refused with it.
TEST(MoveInput, EveryPressDuringAStepMakesAStepOfItsOwn) {
    using rules::DOWN;
    using rules::RIGHT;
    using rules::UP;
    struct Case {
        const char* name;
        std::vector<int> during;    // presses while the first step (right) animates
        std::set<int> blocked;      // directions the board refuses
        std::vector<int> steps;     // steps made after the first
        int refusals;               // refusals that say "nope"
    };
    const std::vector<int> many(12, RIGHT);
    for (const Case& c : {
             Case{"the same key again", {RIGHT}, {}, {RIGHT}, 0},
             Case{"twice more", {RIGHT, RIGHT}, {}, {RIGHT, RIGHT}, 0},
             Case{"another key", {DOWN}, {}, {DOWN}, 0},
             Case{"in order", {DOWN, RIGHT, UP}, {}, {DOWN, RIGHT, UP}, 0},
             Case{"into a wall, twice", {UP, UP, RIGHT}, {UP}, {RIGHT}, 1},
             Case{"a flood is cut short", many, {}, std::vector<int>(rules::MoveInput::MAX_KEPT_PRESSES, RIGHT), 0},
         }) {
        SCOPED_TRACE(c.name);
        rules::MoveInput input;
        ASSERT_EQ(input.choose({RIGHT, RIGHT, true, false, true}), RIGHT);
        input.accepted();
        for (int press : c.during) {
            EXPECT_EQ(input.choose({press, press, false, false, true}), rules::NONE);
            EXPECT_EQ(input.choose({0, 0, false, false, true}), rules::NONE); // released
        }
        std::vector<int> steps;
        int refusals = 0;
        for (int update = 0; update < 40; ++update) {
            const int d = input.choose({0, 0, true, false, true});
            if (d == rules::NONE) continue;
            if (c.blocked.count(d)) {
                refusals += input.refused() ? 1 : 0;
                continue;
            }
            steps.push_back(d);
            input.accepted();
            // The step's animation.
            for (int i = 0; i < 11; ++i) input.choose({0, 0, false, false, true});
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(refusals, c.refusals);
        EXPECT_EQ(input.pressesTaken(), input.pressesKept()) << "nothing left waiting";
    }
}

} // namespace
