#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/Board.h"
#include "rules/PuzzleState.h"

// Levels written as text rows for the tests. Cells: '#' wall, '.' floor,
// '+' player switcher; atoms by letter, lower case free and upper case
// player-controlled: h H, o O, n N, c C, p P, s S, and e E for helium.
// Cells outside the rows given are wall.
namespace fixture {

struct Level {
    std::vector<std::string> rows;
    std::vector<rules::LatticePoint> splitters = {};
    std::vector<rules::LatticePoint> bonders = {};
    std::vector<rules::LatticePoint> rotators = {};
};

rules::TileGrid tiles(const std::vector<std::string>& rows);
std::shared_ptr<const rules::Board> board(const Level& level);

// The atoms and bonds in the same letters, one text line per row and one
// between rows: a bond between horizontal neighbours is '-' (single), '='
// (double) or '3' (triple); between vertical neighbours '|', '2' or '3'.
// Trailing blanks are dropped.
std::vector<std::string> picture(const rules::Board& board, const rules::PuzzleState& state, int width,
                                 int height);

// The id of the atom at a cell, failing the test when there is none.
int idAt(const rules::PuzzleState& state, int x, int y);

} // namespace fixture
