// A level record read from its level string plays through the rules.
#include <gtest/gtest.h>

#include "data/LevelData.h"
#include "rules/Direction.h"
#include "rules/LevelBoard.h"
#include "rules/Puzzle.h"

namespace {

TEST(LevelBoard, CarriesTilesAndCornerPieces) {
    // A player hydrogen over a free one, a splitter at corner (2, 2) and a
    // rotator at corner (10, 10).
    const LevelData level("BeJxjYIADNkYYi5UVk0UBYJRgYKwAAAn7AK4=");
    const auto board = rules::LevelBoard::make(level);
    ASSERT_EQ(board->cornerPieces().size(), 2u);
    EXPECT_EQ(board->cornerPieces()[0].kind, rules::CornerKind::SPLITTER);
    EXPECT_EQ(board->cornerPieces()[0].at, (rules::LatticePoint{2, 2}));
    EXPECT_EQ(board->cornerPieces()[1].kind, rules::CornerKind::ROTATOR);
    EXPECT_EQ(board->cornerPieces()[1].at, (rules::LatticePoint{10, 10}));

    rules::Puzzle puzzle(board);
    EXPECT_EQ(puzzle.state().atomCount(), 2);
    EXPECT_TRUE(puzzle.state().atom(0).isPlayer);
    EXPECT_TRUE(puzzle.step(rules::RIGHT).split);
    EXPECT_TRUE(puzzle.state().atom(0).bonds.empty());
}

TEST(LevelBoard, ALevelWithoutTilesIsAllWall) {
    const auto board = rules::LevelBoard::make(LevelData());
    EXPECT_TRUE(board->solid(4, 4));
    EXPECT_EQ(rules::Puzzle(board).state().atomCount(), 0);
}

} // namespace
