#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Canvas.h"
#include "engine/graphics/ImageSource.h"
#include "platform/Rectangle.h"

namespace net::reruveruz::masks {
class Grid;
}

namespace net::reruveruz::graphics {

// A grid of cells, each showing one tile of a tile set. The tile index of
// every cell is kept as the RGB value of one pixel of an opaque bitmap (the
// index map), the picture in the canvas this class is; the two change
// together. Cell coordinates wrap around the grid with a remainder that
// keeps the sign, so −1 addresses no cell. With usePositions, coordinates
// and sizes are pixel positions, converted to cells.
class Tilemap : public Canvas {
public:
    // Builds a Grid of (width, height, tileWidth, tileHeight, 0): what a
    // grid class stands for when handed to createGrid.
    using GridFactory = std::function<std::shared_ptr<masks::Grid>(int32_t, int32_t, int32_t, int32_t, int32_t)>;

    // width and height in pixels. Throws "Invalid tileset graphic provided."
    // when the tile set yields no bitmap, and "Mod by 0 Error." for a zero
    // tile width or height.
    Tilemap(const ImageSource& tileset, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight);
    ~Tilemap() override;

    void setTile(int32_t column, int32_t row, int32_t index = 0);
    // Makes the cell transparent; its index stays (getTile still returns it).
    void clearTile(int32_t column, int32_t row);
    int32_t getTile(int32_t column, int32_t row) const;
    // Runs past the right or bottom edge continue at the left or top.
    void setRect(int32_t column, int32_t row, int32_t width = 1, int32_t height = 1, int32_t index = 0);
    void floodFill(int32_t column, int32_t row, int32_t index = 0);
    // Leaves immediate drawing pointed at the index map.
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t index);
    // Covers width + 1 by height + 1 cells; the part beyond the grid is cut
    // off, not wrapped. Leaves immediate drawing pointed at the index map.
    void setRectOutline(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index);
    void updateAll();
    void clearRect(int32_t column, int32_t row, int32_t width = 1, int32_t height = 1);
    // Cells the text does not mention keep their index; empty entries are skipped.
    void loadFromString(const std::string& text, const std::string& columnSep = ",",
                        const std::string& rowSep = "\n");
    std::string saveToString(const std::string& columnSep = ",", const std::string& rowSep = "\n") const;
    // The index that shows tile-set cell (tilesetX, tilesetY).
    int32_t getIndex(int32_t tilesetX, int32_t tilesetY) const;
    // Moves picture and indices by whole cells. The picture moves through
    // the canvas's shift, so the tile map's own position adds to it.
    void shiftTiles(int32_t columns, int32_t rows, bool wrap = false);
    std::shared_ptr<Tilemap> getSubMap(int32_t x, int32_t y, int32_t width, int32_t height);
    // rect in cells; repaints (or, with clear, makes transparent) its cells.
    void updateRect(const platform::Rectangle& rect, bool clear);
    // Paints the cell again from its stored index.
    void updateTile(int32_t column, int32_t row);
    // Marks solid the cells whose index is in solidTiles, in the grid given
    // or in a new one of the canvas's size with the tile size.
    std::shared_ptr<masks::Grid> createGrid(const std::vector<int32_t>& solidTiles,
                                            std::shared_ptr<masks::Grid> grid = nullptr) const;
    std::shared_ptr<masks::Grid> createGrid(const std::vector<int32_t>& solidTiles,
                                            const GridFactory& gridClass) const;

    int32_t get_tileWidth() const { return static_cast<int32_t>(_tile.width); }
    int32_t get_tileHeight() const { return static_cast<int32_t>(_tile.height); }
    int32_t get_tileCount() const { return _setCount; }
    int32_t get_columns() const { return _columns; }
    int32_t get_rows() const { return _rows; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool usePositions = false;
    std::shared_ptr<platform::BitmapData> _map;
    std::shared_ptr<platform::BitmapData> _temp;
    int32_t _columns = 0;
    int32_t _rows = 0;
    std::shared_ptr<platform::BitmapData> _set;
    int32_t _setColumns = 0;
    int32_t _setRows = 0;
    int32_t _setCount = 0;
    platform::Rectangle _tile;
    // The engine's scratch rectangle FP.rect.
    platform::Rectangle& _trect;

private:
    // Pixel positions to cells, when usePositions is set: the two rules the
    // operations use.
    int32_t truncX(int32_t v) const;
    int32_t truncY(int32_t v) const;
    int32_t roundX(int32_t v) const;
    int32_t roundY(int32_t v) const;
    std::shared_ptr<masks::Grid> fillGrid(const std::vector<int32_t>& solidTiles,
                                          const std::shared_ptr<masks::Grid>& grid) const;
};

} // namespace net::reruveruz::graphics
