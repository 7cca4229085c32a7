/*
 * Turns a level record into an immutable shared board, copying tiles cell by cell (all wall when
 * there are none) and rounding corner pieces to whole lattice points.
 */
#include "rules/LevelBoard.h"

#include <cmath>

#include "data/LevelData.h"

namespace rules {

namespace {

std::vector<LatticePoint> lattice(const std::vector<CornerPoint>& points) {
    std::vector<LatticePoint> out;
    out.reserve(points.size());
    // Adding 0.5 before the floor rounds halves upward on both sides of zero: 2.5 gives 3, -2.5
    // gives -2.
    for (const CornerPoint& p : points)
        out.push_back({static_cast<int>(std::floor(p.x + 0.5)), static_cast<int>(std::floor(p.y + 0.5))});
    return out;
}

} // namespace

std::shared_ptr<const Board> LevelBoard::make(const LevelData& level) {
    TileGrid tiles{};
    for (int x = 0; x < Board::SIZE; ++x)
        for (int y = 0; y < Board::SIZE; ++y) tiles[x][y] = level.tiles ? level.tiles->get(x, y) : Board::WALL;
    return std::make_shared<const Board>(tiles, lattice(level.splitters), lattice(level.bonders),
                                         lattice(level.rotators));
}

} // namespace rules
