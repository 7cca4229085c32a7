/*
 * Turns text rows into boards for the tests and turns the resulting state back into text to
 * compare. Rows pass through a character-to-code table into a tile grid, from which the shared
 * board is built. Drawing goes the other way, floor first and then atoms and bonds over it.
 */
#include "LevelFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fixture {

namespace {

int code(char c) {
    switch (c) {
    case '#': return 0;
    case '.': return 5;
    case '+': return 10;
    case 'h': return 1;
    case 'o': return 2;
    case 'n': return 3;
    case 'c': return 4;
    case 'H': return 6;
    case 'O': return 7;
    case 'N': return 8;
    case 'C': return 9;
    case 'p': return 15;
    case 'P': return 16;
    case 's': return 17;
    case 'S': return 18;
    case 'e': return 19;
    case 'E': return 20;
    default: throw std::invalid_argument(std::string("unknown level cell '") + c + "'");
    }
}

// The letter comes from maxBonds alone, so 0 gives 'e', 1 'h' and 4 'c'; a value above 6 would
// read past the letters.
char letter(const rules::Atom& atom) {
    static const char free[] = "ehoncps";
    const char c = free[atom.maxBonds];
    return atom.isPlayer ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

rules::TileGrid tiles(const std::vector<std::string>& rows) {
    // Zero-filled, and 0 is the code for '#', so short or absent rows stay wall.
    rules::TileGrid grid{};
    for (int y = 0; y < rules::Board::SIZE && y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < rules::Board::SIZE && x < static_cast<int>(rows[y].size()); ++x)
            grid[x][y] = code(rows[y][x]);
    return grid;
}

std::shared_ptr<const rules::Board> board(const Level& level) {
    return std::make_shared<const rules::Board>(tiles(level.rows), level.splitters, level.bonders,
                                                level.rotators);
}

std::vector<std::string> picture(const rules::Board& board, const rules::PuzzleState& state, int width,
                                 int height) {
    // Cells sit at even positions with bonds between them: 6 cells make 11 characters. Width and
    // height must be at least 1.
    std::vector<std::string> out(static_cast<std::size_t>(2 * height - 1),
                                 std::string(static_cast<std::size_t>(2 * width - 1), ' '));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int t = board.tiles()[x][y];
            out[2 * y][2 * x] = t == 0 ? '#' : t == 10 ? '+' : '.';
        }
    }
    static const char horizontal[] = " -=3456";
    static const char vertical[] = " |23456";
    for (const rules::Atom& a : state.atoms) {
        if (a.x < 0 || a.y < 0 || a.x >= width || a.y >= height) continue;
        out[2 * a.y][2 * a.x] = letter(a);
        for (int partner : a.bonds) {
            const rules::Atom& b = state.atom(partner);
            const int n = a.bonds.count(partner);
            // Looking only right and down draws a bond from its left or upper atom.
            if (b.y == a.y && b.x == a.x + 1 && a.x + 1 < width) out[2 * a.y][2 * a.x + 1] = horizontal[n];
            if (b.x == a.x && b.y == a.y + 1 && a.y + 1 < height) out[2 * a.y + 1][2 * a.x] = vertical[n];
        }
    }
    // On a blank line npos + 1 wraps to 0, so the whole line is erased.
    for (std::string& line : out) line.erase(line.find_last_not_of(' ') + 1);
    return out;
}

int idAt(const rules::PuzzleState& state, int x, int y) {
    const int id = state.atomAt(x, y);
    // EXPECT does not stop the test, so a negative id still reaches the caller.
    EXPECT_GE(id, 0) << "no atom at (" << x << ", " << y << ")";
    return id;
}

} // namespace fixture
