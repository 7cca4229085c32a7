/*
 * Keeps a grid of tile indices and the picture painted from it in step. Painting one cell writes
 * its index to the index map and copies the tile to the canvas. Rectangles and loaded text go
 * through that step cell by cell, while flood fills, lines and outlines change the map first and
 * then repaint the whole grid from it. Pixel positions are converted to cells once, after which
 * usePositions is held off while the cells are walked. The rectangle _tile doubles as scratch
 * space: its x and y change with the operations, but its width and height are the tile size and
 * must stay.
 */
#include "engine/graphics/Tilemap.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/masks/Grid.h"
#include "engine/utils/Draw.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

namespace net::reruveruz::graphics {

namespace {

// Largest buffer side that holds whole tiles. A zero tile size fails here,
// before anything is built. A tile larger than a whole buffer would leave
// no room at all (a zero-sized buffer grid): such tiles span buffers
// instead, which the canvas's copies handle like any other seam.
int32_t bufferLimit(int32_t tileSize) {
    // If MAX_BUFFER were 100, tiles of 30 would give 100 − 10 = 90, three whole tiles. Tiles of
    // 120 would leave 100 − 100 = 0, so the full size is used instead.
    int32_t limit = Canvas::MAX_BUFFER - detail::mod(Canvas::MAX_BUFFER, tileSize);
    return limit > 0 ? limit : Canvas::MAX_BUFFER;
}

int32_t cellsFor(int32_t size, int32_t tileSize) {
    // A partly covered last cell counts: 100 pixels at 32 per tile are 3.125, so 4 cells. An
    // integer division would drop the fraction before ceil sees it.
    return detail::toInt32(std::ceil(static_cast<double>(size) / tileSize));
}

// Operations that visit several cells take them as cell coordinates.
class PositionsOff {
public:
    // Create this only after the pixel arguments are converted, since the conversions read the
    // same flag. The destructor restores the saved value on every way out, exceptions included.
    explicit PositionsOff(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
    ~PositionsOff() { flag_ = saved_; }
    PositionsOff(const PositionsOff&) = delete;
    PositionsOff& operator=(const PositionsOff&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// Splits at every separator, keeping empty pieces; an empty separator
// splits into single characters (UTF-8 sequences kept whole).
std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> pieces;
    if (sep.empty()) {
        for (size_t i = 0; i < text.size();) {
            size_t n = 1;
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
            pieces.push_back(text.substr(i, n));
            i += n;
        }
        return pieces;
    }
    size_t start = 0;
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
        pieces.push_back(text.substr(start, at - start));
    // The rest after the last separator is a piece too, even when empty: "1,2," gives "1", "2" and
    // "".
    pieces.push_back(text.substr(start));
    return pieces;
}

// An entry read as an integer: leading white space, an optional sign, then
// decimal digits, or hexadecimal ones after "0x"; reading stops at the first
// other character, and no digits at all give 0. Only the low 24 bits of an
// index are kept, so an overlong number wraps instead of overflowing.
int32_t parseIndex(const std::string& entry) {
    size_t i = 0;
    while (i < entry.size() && std::isspace(static_cast<unsigned char>(entry[i]))) ++i;
    bool negative = false;
    if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) negative = entry[i++] == '-';
    uint32_t value = 0;
    if (i + 1 < entry.size() && entry[i] == '0' && (entry[i + 1] == 'x' || entry[i + 1] == 'X')) {
        for (i += 2; i < entry.size() && std::isxdigit(static_cast<unsigned char>(entry[i])); ++i) {
            char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(entry[i])));
            // Digits sort before lower-case letters, so one comparison tells them apart: "0x1f"
            // gives 1 * 16 + 15 = 31.
            value = value * 16 + static_cast<uint32_t>(ch <= '9' ? ch - '0' : ch - 'a' + 10);
        }
    } else {
        for (; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])); ++i)
            value = value * 10 + static_cast<uint32_t>(entry[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

} // namespace

// The canvas base is built first, so a zero tile size fails there before any division by it. _temp
// is made with the size of the index map, because shiftTiles copies whole maps between the two.
Tilemap::Tilemap(const ImageSource& tileset, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight)
    : Canvas(width, height, bufferLimit(tileWidth), bufferLimit(tileHeight)), _trect(FP::rect) {
    _columns = cellsFor(width, tileWidth);
    _rows = cellsFor(height, tileHeight);
    _map = std::make_shared<platform::BitmapData>(_columns, _rows, false, 0);
    _temp = _map->clone();
    _tile.setTo(0, 0, tileWidth, tileHeight);
    _set = tileset.resolve();
    if (!_set) throw platform::Error("Invalid tileset graphic provided.");
    // A cut-off last column of the tile set counts as well, and so takes part in the numbering of
    // all tiles.
    _setColumns = cellsFor(_set->width(), tileWidth);
    _setRows = cellsFor(_set->height(), tileHeight);
    _setCount = static_cast<int32_t>(std::clamp(static_cast<int64_t>(_setColumns) * _setRows,
                                                static_cast<int64_t>(INT32_MIN), static_cast<int64_t>(INT32_MAX)));
}

Tilemap::~Tilemap() = default;

// A position anywhere inside a cell names that cell: 50 at 32 pixels per tile is 1.56 and gives 1.
int32_t Tilemap::truncX(int32_t v) const {
    return usePositions ? detail::toInt32(static_cast<double>(v) / get_tileWidth()) : v;
}
int32_t Tilemap::truncY(int32_t v) const {
    return usePositions ? detail::toInt32(static_cast<double>(v) / get_tileHeight()) : v;
}
// Takes the nearest cell instead: 50 at 32 pixels per tile gives 2, where truncX gives 1. Single
// cells, setRect and floodFill truncate; lines, outlines, clearRect, getIndex, shifts and sub maps
// round.
int32_t Tilemap::roundX(int32_t v) const {
    return usePositions ? detail::round(static_cast<double>(v) / get_tileWidth()) : v;
}
int32_t Tilemap::roundY(int32_t v) const {
    return usePositions ? detail::round(static_cast<double>(v) / get_tileHeight()) : v;
}

void Tilemap::setTile(int32_t column, int32_t row, int32_t index) {
    column = detail::mod(truncX(column), _columns);
    row = detail::mod(truncY(row), _rows);
    double tw = get_tileWidth(), th = get_tileHeight();
    // Doubles: an index far beyond the tile set must not overflow. Such a
    // tile lies outside the tile set, and the clipped copy takes nothing.
    _tile.x = detail::mod(index, _setColumns) * tw;
    // Tiles are numbered row by row: with 4 tile-set columns, index 6 is column 2 and row
    // floor(1.5) = 1.
    _tile.y = std::floor(static_cast<double>(index) / _setColumns) * th;
    _map->setPixel(column, row, static_cast<uint32_t>(index));
    copyPixels(*_set, _tile, platform::Point(column * tw, row * th));
}

void Tilemap::clearTile(int32_t column, int32_t row) {
    column = detail::mod(truncX(column), _columns);
    row = detail::mod(truncY(row), _rows);
    // Here the rectangle marks the cell on the canvas, not a tile in the tile set as in setTile.
    // The index map is left alone, so a later updateTile or updateAll brings the picture back.
    _tile.x = static_cast<double>(column) * get_tileWidth();
    _tile.y = static_cast<double>(row) * get_tileHeight();
    fill(_tile, 0, 0);
}

int32_t Tilemap::getTile(int32_t column, int32_t row) const {
    column = detail::mod(truncX(column), _columns);
    row = detail::mod(truncY(row), _rows);
    // Only 24 bits are kept, so an index set as −1 comes back as 16777215.
    return static_cast<int32_t>(_map->getPixel(column, row));
}

void Tilemap::setRect(int32_t column, int32_t row, int32_t width, int32_t height, int32_t index) {
    column = truncX(column);
    row = truncY(row);
    width = truncX(width);
    height = truncY(height);
    // Only the start wraps here; setTile wraps each cell after it. With 10 columns, column 8 and
    // width 4 paint columns 8, 9, 0 and 1. A width or height of 0 or less paints nothing.
    column = detail::mod(column, _columns);
    row = detail::mod(row, _rows);
    // Without this, setTile would divide the cell numbers by the tile size a second time.
    PositionsOff cells(usePositions);
    for (int64_t r = row; r < static_cast<int64_t>(row) + height; ++r)
        for (int64_t c = column; c < static_cast<int64_t>(column) + width; ++c)
            setTile(static_cast<int32_t>(c), static_cast<int32_t>(r), index);
}

void Tilemap::floodFill(int32_t column, int32_t row, int32_t index) {
    column = detail::mod(truncX(column), _columns);
    row = detail::mod(truncY(row), _rows);
    _map->floodFill(column, row, static_cast<uint32_t>(index));
    updateAll();
}

void Tilemap::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t index) {
    // Each end wraps on its own before drawing, so the line never crosses an edge of the grid:
    // with 10 columns, a line from 8 to 12 runs back from 8 to 2.
    x1 = detail::mod(roundX(x1), _columns);
    y1 = detail::mod(roundY(y1), _rows);
    x2 = detail::mod(roundX(x2), _columns);
    y2 = detail::mod(roundY(y2), _rows);
    utils::Draw::setTarget(_map);
    // Alpha 0 is harmless: the index map is opaque, only the RGB value counts.
    utils::Draw::line(x1, y1, x2, y2, index, 0);
    updateAll();
}

void Tilemap::setRectOutline(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index) {
    x = detail::mod(roundX(x), _columns);
    y = detail::mod(roundY(y), _rows);
    width = roundX(width);
    height = roundY(height);
    // Past the grid the lines are clipped by the bitmap: saturate instead of overflowing.
    int32_t x2 = detail::toInt32(static_cast<double>(x) + width);
    int32_t y2 = detail::toInt32(static_cast<double>(y) + height);
    utils::Draw::setTarget(_map);
    utils::Draw::line(x, y, x2, y, index, 0);
    utils::Draw::line(x, y2, x2, y2, index, 0);
    utils::Draw::line(x, y, x, y2, index, 0);
    utils::Draw::line(x2, y, x2, y2, index, 0);
    updateAll();
}

void Tilemap::updateAll() {
    // This overwrites the engine's shared scratch rectangle, so callers must not keep values in it
    // across a repaint.
    _trect.setTo(0, 0, _columns, _rows);
    updateRect(_trect, false);
}

void Tilemap::clearRect(int32_t column, int32_t row, int32_t width, int32_t height) {
    column = roundX(column);
    row = roundY(row);
    width = roundX(width);
    height = roundY(height);
    column = detail::mod(column, _columns);
    row = detail::mod(row, _rows);
    PositionsOff cells(usePositions);
    for (int64_t r = row; r < static_cast<int64_t>(row) + height; ++r)
        for (int64_t c = column; c < static_cast<int64_t>(column) + width; ++c)
            clearTile(static_cast<int32_t>(c), static_cast<int32_t>(r));
}

void Tilemap::updateRect(const platform::Rectangle& rect, bool clear) {
    // Read before the loop: rect may be a scratch rectangle the loop reuses.
    int64_t x0 = detail::round(rect.x), y0 = detail::round(rect.y);
    // The end is the rounded start plus the size, rounded again, and is itself left out: x = 1.4
    // with width 1.4 gives 1 up to 2, a single column.
    int64_t x1 = detail::round(static_cast<double>(x0) + rect.width);
    int64_t y1 = detail::round(static_cast<double>(y0) + rect.height);
    PositionsOff cells(usePositions);
    for (int64_t r = y0; r < y1; ++r) {
        for (int64_t c = x0; c < x1; ++c) {
            if (clear) clearTile(static_cast<int32_t>(c), static_cast<int32_t>(r));
            else updateTile(static_cast<int32_t>(c), static_cast<int32_t>(r));
        }
    }
}

void Tilemap::updateTile(int32_t column, int32_t row) {
    // Converted like setTile, so a direct call with usePositions set reads
    // and repaints the same cell.
    column = truncX(column);
    row = truncY(row);
    auto index = static_cast<int32_t>(_map->getPixel(detail::mod(column, _columns), detail::mod(row, _rows)));
    PositionsOff cells(usePositions);
    setTile(column, row, index);
}

void Tilemap::loadFromString(const std::string& text, const std::string& columnSep, const std::string& rowSep) {
    // Entry numbers count cells, whatever usePositions says.
    PositionsOff cells(usePositions);
    std::vector<std::string> rows = split(text, rowSep);
    for (size_t r = 0; r < rows.size(); ++r) {
        // An empty row still counts, so the rows after it keep their place, and a line break at
        // the end of the text changes nothing.
        if (rows[r].empty()) continue;
        std::vector<std::string> entries = split(rows[r], columnSep);
        // Entries beyond the grid wrap in setTile: with 5 columns, the sixth entry overwrites
        // column 0 of the same row.
        for (size_t c = 0; c < entries.size(); ++c) {
            if (entries[c].empty()) continue;
            // Positions past INT32_MAX cannot be reached by a real text;
            // saturating keeps the cast defined.
            setTile(static_cast<int32_t>(std::min<size_t>(c, INT32_MAX)),
                    static_cast<int32_t>(std::min<size_t>(r, INT32_MAX)), parseIndex(entries[c]));
        }
    }
}

std::string Tilemap::saveToString(const std::string& columnSep, const std::string& rowSep) const {
    std::string text;
    for (int32_t r = 0; r < _rows; ++r) {
        for (int32_t c = 0; c < _columns; ++c) {
            text += std::to_string(_map->getPixel(c, r));
            // Separators stand only between entries, since a trailing one would add an empty piece
            // when the text is split again.
            if (c != _columns - 1) text += columnSep;
        }
        if (r != _rows - 1) text += rowSep;
    }
    return text;
}

int32_t Tilemap::getIndex(int32_t tilesetX, int32_t tilesetY) const {
    tilesetX = roundX(tilesetX);
    tilesetY = roundY(tilesetY);
    int64_t row = detail::mod(tilesetY, _setRows);
    int64_t column = detail::mod(tilesetX, _setColumns);
    // The reverse of the numbering in setTile: with 4 tile-set columns, cell (2, 1) gives 1 * 4 +
    // 2 = 6.
    return static_cast<int32_t>(row * _setColumns + column);
}

// Works on one axis after the other: the canvas moves the picture, the map scrolls its indices,
// and the uncovered strip takes its indices from _temp before it is repainted or cleared.
void Tilemap::shiftTiles(int32_t columns, int32_t rows, bool wrap) {
    columns = roundX(columns);
    rows = roundY(rows);
    // A shift by the whole grid or more: with wrap it is the shift by the
    // remainder, without wrap it empties the grid. Taken literally, the
    // bitmap scroll and the strip would disagree and leave indices whose
    // pictures were cleared.
    auto inRange = [wrap](int32_t amount, int32_t size) {
        if (amount == 0) return amount;
        if (wrap) return detail::mod(amount, size);
        // In a grid of 10 columns, a shift by 12 becomes 2 with wrap and 10 without.
        return std::clamp(amount, -std::max(size, 0), std::max(size, 0));
    };
    columns = inRange(columns, _columns);
    rows = inRange(rows, _rows);
    // Without wrap, _temp stays zero through both steps, so uncovered cells get index 0. With wrap
    // it must hold the map as it was before the scroll, hence the copy in each branch.
    if (!wrap) _temp->fillRect(_temp->rect(), 0);
    if (columns != 0) {
        shift(detail::round(static_cast<double>(columns) * get_tileWidth()), 0);
        if (wrap) _temp->copyPixels(*_map, _map->rect(), platform::Point());
        _map->scroll(columns, 0);
        // With 10 columns and a shift of 2, the saved map lands at −8, so its columns 8 and 9 fall
        // on 0 and 1. A shift of −2 puts it at 8, and columns 0 and 1 fill 8 and 9.
        double at = columns > 0 ? static_cast<double>(columns) - _columns : static_cast<double>(columns) + _columns;
        _map->copyPixels(*_temp, _temp->rect(), platform::Point(at, 0));
        _rect.setTo(columns > 0 ? 0 : static_cast<double>(_columns) + columns, 0,
                    std::abs(static_cast<double>(columns)), _rows);
        updateRect(_rect, !wrap);
    }
    if (rows != 0) {
        shift(0, detail::round(static_cast<double>(rows) * get_tileHeight()));
        // Copied afresh, because the column step has already changed the map and the older copy
        // would bring back unshifted indices.
        if (wrap) _temp->copyPixels(*_map, _map->rect(), platform::Point());
        _map->scroll(0, rows);
        double at = rows > 0 ? static_cast<double>(rows) - _rows : static_cast<double>(rows) + _rows;
        _map->copyPixels(*_temp, _temp->rect(), platform::Point(0, at));
        _rect.setTo(0, rows > 0 ? 0 : static_cast<double>(_rows) + rows, _columns,
                    std::abs(static_cast<double>(rows)));
        updateRect(_rect, !wrap);
    }
}

std::shared_ptr<Tilemap> Tilemap::getSubMap(int32_t x, int32_t y, int32_t width, int32_t height) {
    x = roundX(x);
    y = roundY(y);
    width = roundX(width);
    height = roundY(height);
    int32_t tw = get_tileWidth(), th = get_tileHeight();
    auto sub = std::make_shared<Tilemap>(ImageSource(_set), detail::toInt32(static_cast<double>(tw) * width),
                                         detail::toInt32(static_cast<double>(th) * height), tw, th);
    // Indices and picture are copied separately, not painted tile by tile, so a cell cleared here
    // stays clear in the sub map although its index goes along.
    sub->_map->copyPixels(*_map, platform::Rectangle(x, y, width, height), platform::Point());
    // Drawing the whole map at minus the start brings cell (x, y) to the corner: x = 3 with
    // 32-pixel tiles draws at −96.
    sub->drawGraphic(detail::toInt32(static_cast<double>(tw) * -x), detail::toInt32(static_cast<double>(th) * -y),
                     *this);
    return sub;
}

std::shared_ptr<masks::Grid> Tilemap::createGrid(const std::vector<int32_t>& solidTiles,
                                                 std::shared_ptr<masks::Grid> grid) const {
    if (!grid) grid = std::make_shared<masks::Grid>(_width, _height, get_tileWidth(), get_tileHeight(), 0);
    return fillGrid(solidTiles, grid);
}

std::shared_ptr<masks::Grid> Tilemap::createGrid(const std::vector<int32_t>& solidTiles,
                                                 const GridFactory& gridClass) const {
    std::shared_ptr<masks::Grid> grid =
        gridClass ? gridClass(_width, _height, get_tileWidth(), get_tileHeight(), 0) : nullptr;
    // A null factory, or one that returns null, ends in the plain Grid that the other overload
    // makes.
    return createGrid(solidTiles, grid);
}

// Only adds solid cells; those already solid in a given grid stay so. Cell numbers are passed on,
// so the grid's own usePositions must be off.
std::shared_ptr<masks::Grid> Tilemap::fillGrid(const std::vector<int32_t>& solidTiles,
                                               const std::shared_ptr<masks::Grid>& grid) const {
    for (int32_t r = 0; r < _rows; ++r) {
        for (int32_t c = 0; c < _columns; ++c) {
            auto index = static_cast<int32_t>(_map->getPixel(c, r));
            if (std::find(solidTiles.begin(), solidTiles.end(), index) != solidTiles.end()) grid->setTile(c, r, true);
        }
    }
    return grid;
}

const PropertyTable& Tilemap::properties() const { return classProperties(); }

const PropertyTable& Tilemap::classProperties() {
    static const PropertyTable table = PropertyTable(&Canvas::classProperties())
                                           .field("usePositions", &Tilemap::usePositions)
                                           .readOnly<Tilemap>("tileWidth", &Tilemap::get_tileWidth)
                                           .readOnly<Tilemap>("tileHeight", &Tilemap::get_tileHeight)
                                           .readOnly<Tilemap>("tileCount", &Tilemap::get_tileCount)
                                           .readOnly<Tilemap>("columns", &Tilemap::get_columns)
                                           .readOnly<Tilemap>("rows", &Tilemap::get_rows);
    return table;
}

} // namespace net::reruveruz::graphics
