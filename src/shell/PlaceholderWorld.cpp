/*
 * Builds a still picture in begin(), puts it under G::content and takes it away again in end().
 * The view is a stack of two texts and, when there is a level, a 10 by 10 grid painted from its
 * tile codes. layout() works from the measured sizes of the children, so it has to run after they
 * are added. It does nothing while view_ is null, as before begin() and after end().
 */
#include "shell/PlaceholderWorld.h"

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/game/Language.h"
#include "engine/FP.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "shell/G.h"

using net::reruveruz::FP;

namespace {

constexpr int CELL = 24;
constexpr uint32_t TEXT_COLOR = 0x202020;
constexpr uint32_t WALL_COLOR = 0x5A5A5A;

// The atom colour of a tile code, or -1 for a tile without an atom.
int atomColor(int code) {
    // The first match wins. A negative atom number is raised to 0 before it is used as an index,
    // since the cast to size_t would turn it into a huge one.
    for (const auto& [tile, atom] : G::TILE_TO_ATOM)
        if (tile == code)
            return G::ATOM_COLORS[static_cast<size_t>(std::max(atom, 0))];
    return -1;
}

bool isPlayerAtom(int code) { return (code >= 6 && code <= 9) || code == 16 || code == 18 || code == 20; }

std::shared_ptr<platform::Shape> drawGrid(const LevelData& level) {
    auto grid = std::make_shared<platform::Shape>();
    auto& g = grid->graphics();
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            // A level without tiles reads as code 0 in every cell and is drawn as solid wall.
            const int code = level.tiles ? level.tiles->get(x, y) : 0;
            g.beginFill(code == 0 ? WALL_COLOR : G::FLOOR_COLOR);
            g.drawRect(x * CELL, y * CELL, CELL, CELL);
            g.endFill();
            if (code == 10) {
                g.beginFill(0xB0B0B0);
                g.drawRect(x * CELL + 6, y * CELL + 6, CELL - 12, CELL - 12);
                g.endFill();
            }
            const int color = atomColor(code);
            if (color < 0)
                continue;
            if (isPlayerAtom(code))
                g.lineStyle(2, TEXT_COLOR);
            g.beginFill(static_cast<uint32_t>(color));
            // Cell (2, 3) has its centre at (60, 84); the radius of 9.6 leaves 2.4 pixels to the
            // cell's edge.
            g.drawCircle(x * CELL + CELL / 2.0, y * CELL + CELL / 2.0, CELL * 0.4);
            g.endFill();
            // Ends the ring of a player atom, which would otherwise also outline the squares of
            // the cells drawn next.
            g.lineStyle();
        }
    }
    return grid;
}

} // namespace

PlaceholderWorld::PlaceholderWorld(std::shared_ptr<LevelData> level) : level(std::move(level)) {}

void PlaceholderWorld::begin() {
    view_ = std::make_shared<platform::Sprite>();
    view_->addChild(G::makeText("Quorvane", 64, Language::getFontTitle(), TEXT_COLOR));
    view_->addChild(G::makeText("editor", 24, Language::getFontMain(), TEXT_COLOR));
    if (level)
        view_->addChild(drawGrid(*level));
    if (G::content)
        G::content->addChild(view_);
    layout();
}

void PlaceholderWorld::end() {
    if (view_ && view_->parent())
        view_->parent()->removeChild(view_);
    view_ = nullptr;
}

void PlaceholderWorld::layout() {
    if (!view_)
        return;
    // Stack the children, each centred, in the middle of the game.
    double height = 0;
    for (const auto& child : view_->children())
        height += child->height() + 16;
    double y = (FP::height - height) / 2;
    for (const auto& child : view_->children()) {
        // Text widths can be odd or fractional; rounding down keeps each child on whole pixels.
        child->setX(std::floor((FP::width - child->width()) / 2));
        child->setY(std::floor(y));
        y += child->height() + 16;
    }
}
