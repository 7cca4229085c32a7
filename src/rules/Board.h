#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rules {

// Tile codes of a level's 10 x 10 grid, indexed [column][row].
using TileGrid = std::array<std::array<int, 10>, 10>;

enum class CornerKind : std::uint8_t { SPLITTER, BONDER, ROTATOR };

// A point of the 11 x 11 lattice of cell corners: (x, y) is the upper-left
// corner of cell (x, y).
struct LatticePoint {
    int x = 0;
    int y = 0;
    bool operator==(const LatticePoint&) const = default;
};

struct CornerPiece {
    CornerKind kind = CornerKind::SPLITTER;
    LatticePoint at;
};

// The fixed part of a level: walls, player switchers and corner pieces.
class Board {
public:
    static constexpr int SIZE = 10;
    static constexpr int WALL = 0;
    static constexpr int FLOOR = 5;
    static constexpr int SWITCHER = 10;

    Board(const TileGrid& tiles, const std::vector<LatticePoint>& splitters,
          const std::vector<LatticePoint>& bonders, const std::vector<LatticePoint>& rotators);

    const TileGrid& tiles() const { return tiles_; }

    // Outside the grid counts as wall: the level draws the outside as wall,
    // and an atom must not walk off a floor cell at the edge.
    bool solid(int x, int y) const {
        return !inside(x, y) || tiles_[x][y] == WALL;
    }
    bool switcher(int x, int y) const { return inside(x, y) && tiles_[x][y] == SWITCHER; }
    static bool inside(int x, int y) { return x >= 0 && x < SIZE && y >= 0 && y < SIZE; }

    // Pieces in creation order: splitters, then bonders, then rotators.
    const std::vector<CornerPiece>& cornerPieces() const { return pieces_; }
    bool hasSplitters() const { return splitterCount_ > 0; }

    // The piece of a kind standing at the midpoint of two cell centres
    // (a at cell (ax, ay), b at cell (bx, by)), or -1. A midpoint falls on a
    // corner only when the two cells are diagonal neighbours.
    int pieceAtMidpoint(CornerKind kind, int ax, int ay, int bx, int by) const {
        const int sx = ax + bx;
        const int sy = ay + by;
        if ((sx & 1) == 0 || (sy & 1) == 0) return -1;
        return pieceAt(kind, (sx + 1) / 2, (sy + 1) / 2);
    }
    int pieceAt(CornerKind kind, int ix, int iy) const {
        if (ix < 0 || ix > SIZE || iy < 0 || iy > SIZE) return -1;
        return lookup_[static_cast<int>(kind)][ix * (SIZE + 1) + iy];
    }

    // Tile code classification shared by everything that reads a grid.
    static bool isAtomTile(int code);
    static int elementOfTile(int code); // maxBonds of the atom a tile makes
    static bool isPlayerTile(int code);

private:
    TileGrid tiles_;
    std::vector<CornerPiece> pieces_;
    int splitterCount_ = 0;
    std::array<std::array<std::int16_t, (SIZE + 1) * (SIZE + 1)>, 3> lookup_;
};

} // namespace rules
