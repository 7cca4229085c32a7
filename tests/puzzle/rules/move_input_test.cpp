// Choosing the step to try from keys, held keys and auto-play.
#include <gtest/gtest.h>

#include "puzzle/rules/Direction.h"
#include "puzzle/rules/MoveInput.h"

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

    // The finger turns back while still down: not fresh, so it waits too;
    // a turn to the side is fresh.
    ASSERT_EQ(input.choose(touch(rules::LEFT, rules::LEFT, true, true)), rules::NONE);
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
// the next move start at once: the same direction is tried afresh.
TEST(MoveInput, OnATouchScreenABlockedDirectionIsTriedAfresh) {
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
    EXPECT_EQ(input.choose(k), rules::RIGHT) << "a new swipe that way";
    EXPECT_TRUE(input.refused()) << "is a fresh press again";
}

} // namespace
