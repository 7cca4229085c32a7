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

} // namespace
