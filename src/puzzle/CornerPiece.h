#pragma once

#include <memory>
#include <string>

#include "engine/Entity.h"

namespace platform {
class Graphics;
class Shape;
}
class Level;

// A splitter, bonder or rotator on a corner of the level grid. All pieces
// pulse together on a shared clock; a piece that acts blinks on its own.
// What the pieces do to bonds is decided by the rules; this entity only
// draws them.
class CornerPiece : public net::reruveruz::Entity {
public:
    // x, y in level pixels: the lattice point times the cell size.
    CornerPiece(double x, double y, const std::string& kind);
    ~CornerPiece() override;

    void update() override;
    void render() override;
    // Draws the piece into `level`'s corner layer, at the level's scale.
    void renderOn(Level& level);

    // Draws a piece of this kind centred on (a, b) at display factor f with
    // bar half-width d, using the shared pulse and the given blink.
    static void draw(platform::Graphics& g, const std::string& kind, double a, double b, double f, double d,
                     double highlight);

    // Once per rendered frame of a level, before the pieces draw.
    static void updateSizes();

    double highlight = 0;
    // What render draws on, in the level's corner layer.
    std::shared_ptr<platform::Shape> shape;
    int ix = 0;
    int iy = 0;
    std::string kind;

    static inline double size = 0;
    static inline double highlightValue = 1;
    // Counted in rendered frames; negative switches pulse and blink off.
    static inline int timer = 0;
};
