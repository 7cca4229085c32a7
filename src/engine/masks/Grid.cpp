/*
 * Stores solid and empty cells as the pixels of a transparent bitmap and tests them for contact
 * with other masks. The constructor registers one check for each kind of mask it handles. Entity
 * boxes and hitboxes become a range of cells that the bitmap tests in one call, pixel masks are
 * tested against one solid cell at a time, and two grids are compared at sample points. Each of
 * these checks answers false while either mask has no parent. The pixel mask check moves _tile
 * about, so only its width and height are lasting values.
 */
#include "engine/masks/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Screen.h"
#include "engine/masks/Pixelmask.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Graphics.h"

namespace net::reruveruz::masks {

namespace {

// Splits at every occurrence of sep, keeping empty pieces; an empty
// separator splits into single characters.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    if (sep.empty()) {
        for (char c : s) out.emplace_back(1, c);
        return out;
    }
    size_t start = 0;
    for (size_t p; (p = s.find(sep, start)) != std::string::npos; start = p + sep.size())
        out.push_back(s.substr(start, p - start));
    out.push_back(s.substr(start));
    return out;
}

// The leading number of a text, as a text-to-number reading takes it; NaN
// when the text does not start with one.
double parseNumber(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // Text without a number gives NaN, which lets loadFromString tell it from nothing else than an
    // empty cell: NaN fails its comparison with 0.
    return end == begin ? std::numeric_limits<double>::quiet_NaN() : v;
}

} // namespace

Grid::Grid(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t x, int32_t y)
    : _rect(FP::rect), _point(FP::point) {
    _class = CLASS_NAME;
    if (width == 0 || height == 0 || tileWidth == 0 || tileHeight == 0)
        throw platform::Error("Illegal Grid, sizes cannot be 0.");
    // A negative tile size would make the cell walks of the tests step backwards forever.
    if (width < 0 || height < 0 || tileWidth < 0 || tileHeight < 0)
        throw platform::Error("Illegal Grid, sizes cannot be negative.");
    // Rounded to the nearest count, not up: 100 pixels at 32 per tile are 3.125, so 3 columns.
    _columns = detail::round(static_cast<double>(width) / tileWidth);
    _rows = detail::round(static_cast<double>(height) / tileHeight);
    _data = std::make_shared<platform::BitmapData>(_columns, _rows, true, 0);
    _tile = platform::Rectangle(0, 0, tileWidth, tileHeight);
    _x = x;
    _y = y;
    _width = width;
    _height = height;
    // Each handler casts its argument without a check, so the name it is registered under must
    // belong to the type it casts to. The handlers hold this grid's address and must not outlive
    // it.
    setCheck(Mask::CLASS_NAME, [this](Mask& m) { return collideMask(m); });
    setCheck(Hitbox::CLASS_NAME, [this](Mask& m) { return collideHitbox(static_cast<Hitbox&>(m)); });
    setCheck(Pixelmask::CLASS_NAME, [this](Mask& m) { return collidePixelmask(static_cast<Pixelmask&>(m)); });
    setCheck(CLASS_NAME, [this](Mask& m) { return collideGrid(static_cast<Grid&>(m)); });
}

int32_t Grid::get_tileWidth() const { return detail::round(_tile.width); }

int32_t Grid::get_tileHeight() const { return detail::round(_tile.height); }

// Rounds to the nearest cell, for positions and sizes alike: 50 at 32 pixels per tile is 1.56 and
// gives 2.
int32_t Grid::toColumn(int32_t position) const { return detail::round(position / _tile.width); }

int32_t Grid::toRow(int32_t position) const { return detail::round(position / _tile.height); }

// Empty cells are fully zero pixels and solid ones 0xFFFFFFFF. The alpha matters as well, because
// collideBox has the bitmap test it.
bool Grid::solid(int32_t column, int32_t row) const { return _data->getPixel32(column, row) != 0; }

void Grid::setTile(int32_t column, int32_t row, bool isSolid) {
    if (usePositions) {
        column = toColumn(column);
        row = toRow(row);
    }
    _data->setPixel32(column, row, isSolid ? 0xFFFFFFFF : 0);
}

bool Grid::getTile(int32_t column, int32_t row) const {
    if (usePositions) {
        column = toColumn(column);
        row = toRow(row);
    }
    return solid(column, row);
}

void Grid::setRect(int32_t column, int32_t row, int32_t width, int32_t height, bool isSolid) {
    // Start and size are rounded separately: with 32-pixel tiles, position 50 and width 50 give
    // column 2 and 2 columns.
    if (usePositions) {
        column = toColumn(column);
        row = toRow(row);
        width = toColumn(width);
        height = toRow(height);
    }
    _rect.setTo(column, row, width, height);
    _data->fillRect(_rect, isSolid ? 0xFFFFFFFF : 0);
}

void Grid::loadFromString(const std::string& str, const std::string& columnSep, const std::string& rowSep) {
    std::vector<std::string> rows = split(str, rowSep);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].empty()) continue;
        std::vector<std::string> cells = split(rows[row], columnSep);
        for (size_t column = 0; column < cells.size(); ++column) {
            if (cells[column].empty()) continue;
            // Values from 0.5 up are solid: 0.5 becomes 1, while 0.4 becomes 0. Text that is not a
            // number stays NaN, and NaN > 0 is false, so it empties the cell.
            double v = std::floor(parseNumber(cells[column]) + 0.5);
            // Positions past 32 bits lie outside any grid.
            if (row > INT32_MAX || column > INT32_MAX) continue;
            setTile(static_cast<int32_t>(column), static_cast<int32_t>(row), v > 0);
        }
    }
}

std::string Grid::saveToString(const std::string& columnSep, const std::string& rowSep) const {
    std::string out;
    for (int32_t row = 0; row < _rows; ++row) {
        for (int32_t column = 0; column < _columns; ++column) {
            out += getTile(column, row) ? "1" : "0";
            if (column != _columns - 1) out += columnSep;
        }
        if (row != _rows - 1) out += rowSep;
    }
    return out;
}

bool Grid::collideBox(double rx, double ry, double w, double h) {
    // The box comes in pixels relative to the grid's corner and leaves as a rectangle of cells,
    // since one cell is one pixel of the bitmap. With 32-pixel tiles, rx = 10 and w = 22 end at
    // floor(31 / 32) + 1 = 1, so the width is 1; w = 23 reaches 32 and the width is 2.
    const double tw = _tile.width, th = _tile.height;
    // Subtracting 1 keeps a box that ends on a cell border out of the next cell.
    _point.x = std::floor((rx + w - 1) / tw) + 1;
    _point.y = std::floor((ry + h - 1) / th) + 1;
    _rect.x = std::floor(rx / tw);
    _rect.y = std::floor(ry / th);
    _rect.width = _point.x - _rect.x;
    _rect.height = _point.y - _rect.y;
    return _data->hitTest(FP::zero, 1, _rect);
}

bool Grid::collideMask(Mask& other) {
    if (!parent || !other.parent) return false;
    const Entity& o = *other.parent;
    // A plain mask has no shape of its own, so the entity's size and origin give the box.
    return collideBox(o.x - o.originX - parent->x + parent->originX, o.y - o.originY - parent->y + parent->originY,
                      o.width, o.height);
}

bool Grid::collideHitbox(Hitbox& other) {
    if (!parent || !other.parent) return false;
    // Both sides add their mask offset to their entity's position: a hitbox at 100 + 5 and a grid
    // at 40 + 0 give 65.
    return collideBox(other.parent->x + other._x - parent->x - _x, other.parent->y + other._y - parent->y - _y,
                      other._width, other._height);
}

bool Grid::collidePixelmask(Pixelmask& other) {
    if (!parent || !other.parent) return false;
    const double tw = _tile.width, th = _tile.height;
    const double x1 = std::floor(other.parent->x + other._x - parent->x - _x);
    const double y1 = std::floor(other.parent->y + other._y - parent->y - _y);
    const int32_t lastColumn = detail::toInt32(std::floor((x1 + other._width - 1) / tw));
    const int32_t lastRow = detail::toInt32(std::floor((y1 + other._height - 1) / th));
    // The point places the pixel mask in the grid's own coordinates, the same ones the cell
    // rectangles below use.
    _point.setTo(x1, y1);
    const int32_t firstColumn = detail::toInt32(std::floor(x1 / tw));
    const int32_t firstRow = detail::toInt32(std::floor(y1 / th));
    // Only cells inside the grid can be solid: the walk skips the rest.
    const int32_t fromColumn = std::max(firstColumn, 0), toColumn = std::min(lastColumn, _columns - 1);
    // The local names toColumn and toRow hide the methods of the same name in the rest of this
    // function.
    const int32_t fromRow = std::max(firstRow, 0), toRow = std::min(lastRow, _rows - 1);
    for (int32_t row = fromRow; row <= toRow; ++row) {
        for (int32_t column = fromColumn; column <= toColumn; ++column) {
            _tile.x = column * tw;
            _tile.y = row * th;
            // The cell is looked up first, so the costlier pixel test runs only for solid cells.
            if (solid(column, row) && other._data->hitTest(_point, 1, _tile)) return true;
        }
    }
    return false;
}

bool Grid::collideGrid(Grid& other) {
    if (!parent || !other.parent) return false;
    const Grid& a = *this;
    const Grid& b = other;
    const double aLeft = a.parent->x + a._x, aTop = a.parent->y + a._y;
    const double aRight = aLeft + a._width, aBottom = aTop + a._height;
    const double bLeft = b.parent->x + b._x, bTop = b.parent->y + b._y;
    const double bRight = bLeft + b._width, bBottom = bTop + b._height;
    if (bLeft > aRight || bRight < aLeft || bTop > aBottom || bBottom < aTop) return false;
    const double ox1 = std::max(aLeft, bLeft), ox2 = std::min(aRight, bRight);
    const double oy1 = std::max(aTop, bTop), oy2 = std::min(aBottom, bBottom);

    // Each axis steps by the smaller of the two tile sizes, chosen separately, so that a step
    // never jumps over a cell of either grid.
    const bool xFromA = a._tile.width < b._tile.width;
    const bool yFromA = a._tile.height < b._tile.height;
    const double sx = xFromA ? a._tile.width : b._tile.width;
    const double sy = yFromA ? a._tile.height : b._tile.height;
    const double baseLeft = xFromA ? aLeft : bLeft;
    const double baseTop = yFromA ? aTop : bTop;
    // Goes back to the start of the step cell that holds the overlap's edge. With tiles of 16 from
    // 0 and an overlap from 40, the walk starts at floor(2.5) * 16 = 32.
    const double x0 = std::floor((ox1 - baseLeft) / sx) * sx + baseLeft;
    const double y0 = std::floor((oy1 - baseTop) / sy) * sy + baseTop;

    auto cellSolid = [](const Grid& g, double left, double top, double px, double py) {
        return g.solid(detail::toInt32(std::floor((px - left) / g._tile.width)),
                       detail::toInt32(std::floor((py - top) / g._tile.height)));
    };
    auto both = [&](double px, double py) {
        return cellSolid(a, aLeft, aTop, px, py) && cellSolid(b, bLeft, bTop, px, py);
    };
    for (double y = y0; y < oy2; y += sy) {
        for (double x = x0; x < ox2; x += sx) {
            // A step cell can straddle a border of the other grid, so its first and last pixels
            // are both tried. In the example above, with the other grid starting at 40, x = 32
            // lies outside it, but fx = 47 lies in its column 0.
            const double fx = x + sx - 1, fy = y + sy - 1;
            if (both(x, y) || both(fx, y) || both(x, fy) || both(fx, fy)) return true;
        }
    }
    return false;
}

void Grid::renderDebug(platform::Graphics& graphics) {
    if (!parent) return;
    // Without a screen the outlines are drawn unscaled.
    double sx = 1, sy = 1;
    if (FP::screen) {
        sx = FP::screen->get_scaleX() * FP::screen->get_scale();
        sy = FP::screen->get_scaleY() * FP::screen->get_scale();
    }
    const double tw = _tile.width, th = _tile.height;
    graphics.lineStyle(1, 0xFFFFFF, 0.25);
    for (int32_t row = 0; row < _rows; ++row) {
        for (int32_t column = 0; column < _columns; ++column) {
            if (!solid(column, row)) continue;
            // The camera is subtracted before scaling, so that position and cell size are scaled
            // alike.
            graphics.drawRect((parent->x - parent->originX - FP::camera->x + column * tw) * sx,
                              (parent->y - parent->originY - FP::camera->y + row * th) * sy, tw * sx, th * sy);
        }
    }
}

const PropertyTable& Grid::properties() const { return classProperties(); }

const PropertyTable& Grid::classProperties() {
    static const PropertyTable table = PropertyTable(&Hitbox::classProperties())
                                           .field("usePositions", &Grid::usePositions)
                                           .readOnly<Grid>("tileWidth", &Grid::get_tileWidth)
                                           .readOnly<Grid>("tileHeight", &Grid::get_tileHeight)
                                           .readOnly<Grid>("columns", &Grid::get_columns)
                                           .readOnly<Grid>("rows", &Grid::get_rows);
    return table;
}

} // namespace net::reruveruz::masks
