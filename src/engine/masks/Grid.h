#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/masks/Hitbox.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

namespace platform {
class BitmapData;
}

namespace net::reruveruz::masks {

class Pixelmask;

// A grid of equal cells, each solid or empty, over a rectangle at an offset
// from its entity; one pixel of a small bitmap per cell (solid when not 0).
// Tests turn the other box into a cell rectangle and hit-test the bitmap.
class Grid : public Hitbox {
public:
    static constexpr const char* CLASS_NAME = "net.reruveruz.masks.Grid";

    // Sizes in pixels. Throws "Illegal Grid, sizes cannot be 0." for a zero
    // size, and refuses negative ones. The cell counts are rounded, so a
    // width under half a tile gives a grid without cells (always empty).
    Grid(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t x = 0, int32_t y = 0);

    // Cells outside the grid are not stored and read as empty. With
    // usePositions, the numbers are pixel positions, rounded to the nearest cell.
    void setTile(int32_t column = 0, int32_t row = 0, bool solid = true);
    void clearTile(int32_t column = 0, int32_t row = 0) { setTile(column, row, false); }
    bool getTile(int32_t column = 0, int32_t row = 0) const;
    void setRect(int32_t column = 0, int32_t row = 0, int32_t width = 1, int32_t height = 1, bool solid = true);
    void clearRect(int32_t column = 0, int32_t row = 0, int32_t width = 1, int32_t height = 1) {
        setRect(column, row, width, height, false);
    }
    // Cells the text leaves out keep their state; numbers above 0 are solid.
    void loadFromString(const std::string& str, const std::string& columnSep = ",",
                        const std::string& rowSep = "\n");
    std::string saveToString(const std::string& columnSep = ",", const std::string& rowSep = "\n") const;

    bool collideMask(Mask& other) override;
    bool collideHitbox(Hitbox& other) override;
    bool collidePixelmask(Pixelmask& other);
    bool collideGrid(Grid& other);
    void renderDebug(platform::Graphics& graphics) override;

    int32_t get_tileWidth() const;
    int32_t get_tileHeight() const;
    int32_t get_columns() const { return _columns; }
    int32_t get_rows() const { return _rows; }
    const std::shared_ptr<platform::BitmapData>& get_data() const { return _data; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool usePositions = false;
    std::shared_ptr<platform::BitmapData> _data;
    int32_t _columns = 0;
    int32_t _rows = 0;
    platform::Rectangle _tile;
    platform::Rectangle& _rect;
    platform::Point& _point;

private:
    // Whether a solid cell lies under the box (rx, ry, w, h), given in
    // pixels from the grid's top-left corner.
    bool collideBox(double rx, double ry, double w, double h);
    bool solid(int32_t column, int32_t row) const;
    int32_t toColumn(int32_t position) const;
    int32_t toRow(int32_t position) const;
};

} // namespace net::reruveruz::masks
