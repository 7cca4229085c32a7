/*
 * Keeps one vector shape per piece in the level's corner layer and redraws it on each render. The
 * pulse is static: updateSizes advances it, and draw reads it for whatever piece it is given. The
 * blink belongs to the single piece, fades in update and reaches draw as an argument.
 */
#include "puzzle/CornerPiece.h"

#include <algorithm>
#include <cmath>

#include "data/GConstants.h"
#include "engine/IntMath.h"
#include "platform/Graphics.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "puzzle/Level.h"

using net::reruveruz::roundHalfUp;

namespace {

void bar(platform::Graphics& g, double x, double y, double w, double h, uint32_t color) {
    g.beginFill(color, 1);
    g.drawRect(x, y, w, h);
    g.endFill();
}

void circle(platform::Graphics& g, double x, double y, double r, uint32_t color) {
    g.beginFill(color, 1);
    g.drawCircle(x, y, r);
    g.endFill();
}

} // namespace

CornerPiece::CornerPiece(double x, double y, const std::string& kind)
    : Entity(x, y), shape(std::make_shared<platform::Shape>()), kind(kind) {
    set_type(kind);
    setHitbox(4, 4, 2, 2);
    set_layer(6);
    // Rounding comes before the cast, which would otherwise truncate a quotient of 2.9999 to 2.
    ix = static_cast<int>(roundHalfUp(x / GConstants::TW));
    iy = static_cast<int>(roundHalfUp(y / GConstants::TW));
}

CornerPiece::~CornerPiece() {
    if (auto* parent = shape->parent()) parent->removeChild(shape);
}

// Falls from highlightValue to zero in about 15 updates, then runs on below zero; draw counts that
// as unlit.
void CornerPiece::update() { highlight -= highlightValue / 15; }

void CornerPiece::updateSizes() {
    // Swings between 0 and 1, starting at 0.5, with a period of about 79 frames.
    size = std::sin(timer * 0.08) * 0.5 + 0.5;
    ++timer;
}

void CornerPiece::render() {
    if (auto* level = dynamic_cast<Level*>(get_world())) renderOn(*level);
}

void CornerPiece::renderOn(Level& level) {
    if (!level.cornerLayer) return;
    if (timer < 0) {
        size = 0;
        highlight = 0;
    }
    const double tileSize = level.tileSize;
    const double f = tileSize / GConstants::TW;
    // Whole pixels, at least 1: a tile size of 60 gives 1, 75 gives 2.
    const double d = std::max(1.0, std::ceil(roundHalfUp(tileSize / 30) * 0.5));
    const double a = (ix - level.minX) * tileSize;
    const double b = (iy - level.minY) * tileSize;
    if (shape->parent() != level.cornerLayer.get()) level.cornerLayer->addChild(shape);
    // Drawn about the shape's own origin: pieces of a kind pulse in step
    // and then show the same drawing, rasterised once for all of them.
    shape->setX(a);
    shape->setY(b);
    shape->graphics().clear();
    draw(shape->graphics(), kind, 0, 0, f, d, highlight);
}

void CornerPiece::draw(platform::Graphics& g, const std::string& kind, double a, double b, double f, double d,
                       double h) {
    const double s = size;
    // Without this test a negative blink would shrink the piece.
    const bool lit = h > 0;
    if (kind == "splitter") {
        const uint32_t red = 0xE24641;
        const double l = (lit ? h * 6 + s * 2 + 8 : s * 2 + 8) * f;
        bar(g, a - d, b - l, 2 * d, 2 * l, red);
        bar(g, a - l, b - d, 2 * l, 2 * d, red);
        circle(g, a, b, (lit ? h * 2 + 4 : s + 3) * f, red);
    } else if (kind == "bonder") {
        circle(g, a, b, (lit ? h * 6 + 9 : s + 8) * f, 0x17BF4E);
        const double m = (s + 5) * f + (lit ? h * 4 * f : 0);
        bar(g, a - d, b - m, 2 * d, 2 * m, 0xFFFFFF);
        bar(g, a - m, b - d, 2 * m, 2 * d, 0xFFFFFF);
    } else if (kind == "rotator") {
        circle(g, a, b, (lit ? h * 2 + 8 : s + 7) * f, 0x0096FF);
        // Painted last in the background colour, so the blue disc shows as a ring.
        circle(g, a, b, (s * 0.5 + 2.5) * f + (lit ? h * 2 * f : 0), GConstants::BG_COLOR);
    }
}
