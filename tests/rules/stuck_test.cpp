// The positions the game recognises as dead ends.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "rules/Rules.h"
#include "rules/StuckTests.h"

namespace {

using rules::StuckContext;
using rules::StuckTests;

// Runs both dead-end checks on the starting position of small drawn levels. No moves are played:
// initialState makes the start-up bonds, and the position is judged together with a context that
// selects which rule applies. Every case states both answers, so it also shows that the other
// check stays quiet.
struct StuckCase {
    const char* name;
    fixture::Level level;
    // The level's number, its label, and whether the level is made of several molecules.
    StuckContext context;
    bool first;
    bool second;
};

TEST(Stuck, Tests) {
    // Neighbouring cases differ in one thing, which shows what decides the answer. A bonded pair
    // of hydrogens is stuck until the level has a splitter or several molecules; the splitter at
    // {5, 5} lies outside the 4 by 3 drawing, so its presence alone counts. In level 5, a hydrogen
    // at (2,1) has floor on both sides and is not stuck, while one at (1,1) touches the wall and
    // is.
    const StuckCase cases[] = {
        {"bonded hydrogens", {{"####", "#Hh#", "####"}}, {1, "", false}, true, false},
        {"bonded hydrogens with a splitter", {{"####", "#Hh#", "####"}, {{5, 5}}}, {1, "", false}, false, false},
        {"bonded hydrogens in a several-molecule level", {{"####", "#Hh#", "####"}}, {1, "", true}, false, false},
        {"hydrogen bonded to oxygen", {{"####", "#Ho#", "####"}}, {1, "", false}, false, false},
        {"PUSH: a lone atom walled in above and below", {{"####", "#H.e#", "####"}}, {9, "PUSH", false}, false,
         true},
        {"PUSH: room above", {{"#####", "#...#", "#H.e#", "#####"}}, {9, "PUSH", false}, false, false},
        {"CELL: an atom right of the player", {{"#####", "#Ee.#", "#####"}}, {5, "CELL", false}, false, true},
        {"CELL: nothing right of the player", {{"#####", "#eE.#", "#####"}}, {5, "CELL", false}, false, false},
        {"level 5: a lone hydrogen with room on both sides", {{"#####", "#.h.#", "#####"}}, {5, "", false},
         false, false},
        {"level 5: no room", {{"#####", "#h..#", "#####"}}, {5, "", false}, false, true},
        {"level 5: no atoms", {{"###", "#.#", "###"}}, {5, "", false}, false, true},
        {"level 102: oxygen bonded, a free hydrogen with room", {{"######", "#Oh..#", "#....#", "#..h.#", "#....#",
                                                                 "#....#", "######"}},
         {102, "", false}, false, true},
        {"level 102: a lone oxygen", {{"######", "#O...#", "#....#", "#..h.#", "#....#", "#....#", "######"}},
         {102, "", false}, false, false},
        {"another level", {{"#####", "#h..#", "#####"}}, {7, "", false}, false, false},
        // The same room as the first level-102 case: the label decides alone.
        {"a label decides alone, whatever the number",
         {{"######", "#Oh..#", "#....#", "#..h.#", "#....#", "#....#", "######"}}, {102, "PUSH", false}, false,
         false},
    };
    for (const StuckCase& c : cases) {
        const auto board = fixture::board(c.level);
        const rules::PuzzleState s = rules::Rules::initialState(*board);
        // EXPECT lets the remaining cases run after a failure, and the name tells which one
        // failed.
        EXPECT_EQ(StuckTests::checkStuckness1(*board, s, c.context), c.first) << c.name;
        EXPECT_EQ(StuckTests::checkStuckness2(*board, s, c.context), c.second) << c.name;
    }
}

} // namespace
