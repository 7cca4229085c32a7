/*
 * Checks a tile map on two sides: the index stored in a cell and the pixels painted for it, which
 * can differ after a clear or for an index outside the tile set. Maps are built over a small tile
 * set in which every cell has its own colour, so one pixel tells which tile was drawn. The tests
 * edit a fresh map, then read indices through getTile or saveToString and pixels at a cell's
 * top-left corner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FP.h"
#include "engine/graphics/Tilemap.h"
#include "engine/masks/Grid.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

using namespace net::reruveruz;
using graphics::Tilemap;
using platform::BitmapData;

namespace {

constexpr int TILE = 2;
constexpr int SET_COLUMNS = 5, SET_ROWS = 6;

// Tile-set cell (c, r) is filled with a colour that names its index.
uint32_t tileColor(int index) { return 0xFF000000u | (uint32_t(index + 1) << 8) | 0x40; }

// The sheet is 10 by 12 pixels and starts transparent; the loops then paint all 30 cells. Index 0
// gets 0xFF000140 and index 29 gets 0xFF001E40, so no tile is coloured 0, and a pixel of 0 means
// that nothing is drawn there.
std::shared_ptr<BitmapData> tileSet() {
    auto set = std::make_shared<BitmapData>(SET_COLUMNS * TILE, SET_ROWS * TILE, true, 0);
    for (int r = 0; r < SET_ROWS; ++r)
        for (int c = 0; c < SET_COLUMNS; ++c)
            set->fillRect(platform::Rectangle(c * TILE, r * TILE, TILE, TILE), tileColor(r * SET_COLUMNS + c));
    return set;
}

// A map of columns × rows cells of TILE × TILE pixels.
std::shared_ptr<Tilemap> makeMap(int columns, int rows) {
    return std::make_shared<Tilemap>(graphics::ImageSource(tileSet()), columns * TILE, rows * TILE, TILE, TILE);
}

// The picture's top-left pixel of a cell.
uint32_t picture(const Tilemap& map, int column, int row) { return map.getPixel(column * TILE, row * TILE); }

std::vector<int> rowOf(const Tilemap& map, int row) {
    std::vector<int> v;
    for (int c = 0; c < map.get_columns(); ++c) v.push_back(map.getTile(c, row));
    return v;
}

} // namespace

TEST(TilemapTest, ConstructionAndItsErrors) {
    auto map = makeMap(10, 3);
    EXPECT_EQ(map->get_columns(), 10);
    EXPECT_EQ(map->get_rows(), 3);
    EXPECT_EQ(map->get_tileCount(), 30);
    EXPECT_EQ(map->get_tileWidth(), TILE);

    // A partly covered last column still counts; the canvas keeps the pixel size.
    Tilemap partial(tileSet(), 25, 10, 10, 10);
    EXPECT_EQ(partial.get_columns(), 3);
    EXPECT_EQ(partial.get_width(), 25);

    // Buffers hold whole tiles.
    EXPECT_EQ(Tilemap(tileSet(), 10, 10, 7, 60)._maxWidth, 2877);
    EXPECT_EQ(Tilemap(tileSet(), 10, 10, 7, 60)._maxHeight, 2880);

    // A tile wider than a buffer cannot be kept whole in one: it spans two.
    auto wideSet = std::make_shared<BitmapData>(6000, 10, true, 0xFF00FF00);
    wideSet->fillRect(platform::Rectangle(2000, 0, 1000, 10), 0xFFFF0000);
    Tilemap wide(wideSet, 6000, 10, 3000, 10);
    EXPECT_EQ(wide._maxWidth, 2880);
    ASSERT_EQ(wide._buffers.size(), 3u);
    wide.setTile(1, 0, 0);
    // Cell 1 covers map pixels 3000 to 5999, so pixel 5000 reads tile pixel 2000, the first red
    // one, and 5999 reads 2999, the last. Pixel 2999 lies in cell 0, which was not painted.
    EXPECT_EQ(wide.getPixel(3000, 5), 0xFF00FF00u);
    EXPECT_EQ(wide.getPixel(5000, 5), 0xFFFF0000u) << "across the seam at 5760";
    EXPECT_EQ(wide.getPixel(5999, 5), 0xFFFF0000u);
    EXPECT_EQ(wide.getPixel(2999, 5), 0u);

    // Gives the error's text, or a fixed phrase when build returns normally, so a missing throw
    // shows up as a plain string mismatch.
    auto message = [](auto build) {
        try {
            build();
        } catch (const platform::Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { Tilemap(std::shared_ptr<BitmapData>(), 10, 10, 2, 2); }),
              "Invalid tileset graphic provided.");
    // Here the source itself is present and its factory returns null, so the null can be noticed
    // only after the factory has run.
    ImageClass empty{"Empty", [] { return std::shared_ptr<BitmapData>(); }};
    EXPECT_EQ(message([&] { Tilemap(empty, 10, 10, 2, 2); }), "Invalid tileset graphic provided.");
    EXPECT_EQ(message([] { Tilemap(tileSet(), 10, 10, 0, 2); }), "Mod by 0 Error.");
    EXPECT_EQ(message([] { Tilemap(tileSet(), 0, 10, 2, 2).getTile(0, 0); }), "Mod by 0 Error.");
}

TEST(TilemapTest, IndexShowsItsTileSetCell) {
    auto map = makeMap(10, 3);
    struct Case {
        int index, setColumn, setRow;
    };
    for (Case c : {Case{3, 3, 0}, Case{7, 2, 1}, Case{0, 0, 0}, Case{29, 4, 5}}) {
        map->setTile(1, 1, c.index);
        EXPECT_EQ(map->getTile(1, 1), c.index);
        EXPECT_EQ(picture(*map, 1, 1), tileColor(c.setRow * SET_COLUMNS + c.setColumn)) << c.index;
        EXPECT_EQ(map->getIndex(c.setColumn, c.setRow), c.index);
    }
    // 7 % 5 is 2 and -1 % 6 stays -1, which gives -3.
    EXPECT_EQ(map->getIndex(7, -1), -1 * SET_COLUMNS + 2) << "the remainder keeps the sign";
}

TEST(TilemapTest, IndicesOutsideTheTileSetCopyNothing) {
    // Cells whose tile lies past the tile set's edges: the copy must be
    // clipped to the tile set, never read beyond it.
    auto map = makeMap(10, 3);
    map->setTile(4, 1, 6);
    // The lowest int is written as a difference because its literal does not fit an int. Its low
    // 24 bits are all 0, so getTile gives 0, yet the cell still shows tile 6: the copy has to go
    // by the full index, not by the masked one. For -6 the stored value is 16777210.
    for (int index : {30, 31, 0xFFFFFF, -1, -6, 2147483647, -2147483647 - 1}) {
        map->setTile(4, 1, index);
        EXPECT_EQ(map->getTile(4, 1), index & 0xFFFFFF) << index;
        EXPECT_EQ(picture(*map, 4, 1), tileColor(6)) << "the cell keeps its pixels for index " << index;
    }
}

TEST(TilemapTest, CoordinatesWrapAndConvert) {
    auto map = makeMap(10, 4);
    map->setTile(0, 0, 9);
    // The remainder keeps the sign, so -1 % 10 is -1, while 10 % 10 is 0 and 12 % 10 is 2. Reading
    // at -1 gives 0 and writing there changes nothing.
    EXPECT_EQ(map->getTile(-1, 0), 0) << "−1 stays −1 and addresses no cell";
    EXPECT_EQ(map->getTile(10, 0), 9);
    map->setTile(-1, 0, 5);
    EXPECT_EQ(rowOf(*map, 0), (std::vector<int>{9, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "no cell written";
    map->setTile(12, 3, 4);
    EXPECT_EQ(map->getTile(2, 3), 4);

    auto set60 = std::make_shared<BitmapData>(120, 60, true, 0xFF0000FF);
    set60->fillRect(platform::Rectangle(60, 0, 60, 60), 0xFF00FF00);
    Tilemap big(set60, 600, 120, 60, 60);
    big.setTile(0, 0, 0);
    big.setTile(1, 0, 1);
    big.usePositions = true;
    EXPECT_EQ(big.getTile(59, 0), 0) << "truncation: pixel 59 is in column 0";
    EXPECT_EQ(big.getTile(60, 0), 1);
    // 59 / 60 is about 0.98, which rounds to column 1 here although getTile truncates it to 0.
    // Pixel 60 is therefore cleared and pixel 0 keeps its colour.
    big.clearRect(59, 0, 60, 60); // rounded: column 1, one cell
    EXPECT_TRUE(big.usePositions) << "restored after the loop";
    EXPECT_EQ(big.getPixel(60, 0), 0u);
    EXPECT_NE(big.getPixel(0, 0), 0u);
    EXPECT_EQ(big.getPixel(120, 0), 0u) << "column 2 was never painted";
    EXPECT_EQ(big.getIndex(60, 29), 1) << "positions in the tile set, rounded";
    EXPECT_EQ(big.getIndex(29, 0), 0);
}

TEST(TilemapTest, RectanglesOutlinesLinesAndFloods) {
    struct Case {
        const char* name;
        void (*edit)(Tilemap&);
        std::vector<std::vector<int>> rows;
        // Bulk edits repaint every cell from its index; cell edits paint
        // only their own cells and leave the rest of a new map transparent.
        bool repaintsAll = true;
    };
    // The map has 10 by 5 cells, and rows a case leaves out are not checked. setRect at column 8,
    // four wide, reaches column 11, and columns 10 and 11 wrap to 0 and 1. The outline at (8, 3)
    // would reach column 13 and row 8; inside the map remain its top edge at columns 8 and 9 and
    // its left edge at row 4. The line from -9 to 12 keeps -9 and turns 12 into 2, so columns 0 to
    // 2 are drawn.
    const Case cases[] = {
        {"setRect runs past the edge", [](Tilemap& m) { m.setRect(8, 0, 4, 1, 5); },
         {{5, 5, 0, 0, 0, 0, 0, 0, 5, 5}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         false},
        {"setRect wraps rows too", [](Tilemap& m) { m.setRect(0, 4, 2, 2, 3); },
         {{3, 3, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
         false},
        {"outline covers one cell more", [](Tilemap& m) { m.setRectOutline(0, 0, 3, 3, 1); },
         {{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
          {1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"outline is clipped, not wrapped", [](Tilemap& m) { m.setRectOutline(8, 3, 5, 5, 2); },
         {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 2, 0}}},
        {"line includes both ends", [](Tilemap& m) { m.line(1, 1, 4, 3, 7); },
         {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 7, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 7, 7, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 7, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"line ends wrap with the sign kept", [](Tilemap& m) { m.line(-9, 0, 12, 0, 2); },
         {{2, 2, 2, 0, 0, 0, 0, 0, 0, 0}}},
        {"flood fills the connected area",
         [](Tilemap& m) {
             // A full row of 4 is a wall below row 0. Row 2 stays 0 afterwards, which also shows
             // that the flood does not wrap from the top row round to the bottom one.
             m.setRect(0, 1, 10, 1, 4);
             m.floodFill(3, 0, 6);
         },
         {{6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        auto map = makeMap(10, 5);
        c.edit(*map);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(rowOf(*map, int(r)), c.rows[r]) << c.name << ", row " << r;
            for (int col = 0; col < 10; ++col) {
                int index = c.rows[r][size_t(col)];
                // Index 0 is both a real tile and the value of an untouched cell, so the pixel has
                // to tell them apart. The || binds tighter than ?:, so a non-zero index must show
                // its tile in either kind of case.
                EXPECT_EQ(picture(*map, col, int(r)), index || c.repaintsAll ? tileColor(index) : 0u) << c.name;
            }
        }
    }
}

TEST(TilemapTest, ClearKeepsTheIndexUntilRepainted) {
    auto map = makeMap(4, 2);
    map->setTile(2, 1, 8);
    map->clearTile(2, 1);
    EXPECT_EQ(map->getTile(2, 1), 8);
    EXPECT_EQ(picture(*map, 2, 1), 0u);
    EXPECT_EQ(map->getPixel(2 * TILE + 1, 1 * TILE + 1), 0u) << "the whole cell";
    map->updateTile(2, 1);
    EXPECT_EQ(picture(*map, 2, 1), tileColor(8));

    map->setRect(0, 0, 4, 2, 3);
    // The rectangle is in cells: columns 1 and 2 of row 0. Cells 0 and 3 are the neighbours that
    // must keep their tiles.
    map->updateRect(platform::Rectangle(1, 0, 2, 1), true);
    EXPECT_EQ(picture(*map, 0, 0), tileColor(3));
    EXPECT_EQ(picture(*map, 1, 0), 0u);
    EXPECT_EQ(picture(*map, 2, 0), 0u);
    EXPECT_EQ(picture(*map, 3, 0), tileColor(3));
    map->updateAll();
    EXPECT_EQ(picture(*map, 1, 0), tileColor(3));
}

TEST(TilemapTest, LoadAndSaveText) {
    struct Case {
        const char* name;
        int columns, rows;
        const char* load;
        const char* columnSep;
        const char* rowSep;
        const char* saved; // with the default separators
    };
    // Every map is first filled with 9, so a 9 in the result marks a cell the text skipped. In the
    // 2 by 1 case the third entry goes to column 2 % 2 = 0 and overwrites the 1, giving 3,2.
    // Numbers are read from the start of an entry: 12x is 12 and abc is 0.
    const Case cases[] = {
        {"all cells", 7, 3, "19,1,2,3,4,15,17\n20,6,7,8,9,16,18\n0,5,10,11,12,13,14", ",", "\n",
         "19,1,2,3,4,15,17\n20,6,7,8,9,16,18\n0,5,10,11,12,13,14"},
        {"empty entries and rows keep their cells", 3, 3, "1,,3\n\n,5", ",", "\n", "1,9,3\n9,9,9\n9,5,9"},
        {"letters, signs, spaces and hex", 5, 1, "abc, 12x,+4,0x1F,-0", ",", "\n", "0,12,4,31,0"},
        {"a negative index keeps its low 24 bits", 1, 1, "-1", ",", "\n", "16777215"},
        {"text beyond the grid wraps", 2, 1, "1,2,3", ",", "\n", "3,2"},
        {"other separators", 2, 2, "1;2|3;4", ";", "|", "1,2\n3,4"},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.columns, c.rows);
        map->setRect(0, 0, c.columns, c.rows, 9);
        map->loadFromString(c.load, c.columnSep, c.rowSep);
        EXPECT_EQ(map->saveToString(), c.saved) << c.name;
        // And back: what was saved loads into a fresh map unchanged.
        auto copy = makeMap(c.columns, c.rows);
        copy->loadFromString(map->saveToString());
        EXPECT_EQ(copy->saveToString(), c.saved) << c.name;
        // Index 16777215 has no tile to copy, so the first map still shows tile 9 from the fill
        // while the fresh copy shows nothing. The pictures can be compared only for an index the
        // tile set holds.
        if (copy->getTile(0, 0) < SET_COLUMNS * SET_ROWS) {
            EXPECT_EQ(picture(*copy, 0, 0), picture(*map, 0, 0)) << c.name;
        }
    }
    EXPECT_EQ(makeMap(3, 2)->saveToString(), "0,0,0\n0,0,0");
    EXPECT_EQ(makeMap(3, 2)->saveToString(";", "|"), "0;0;0|0;0;0");
}

TEST(TilemapTest, ShiftTiles) {
    struct Case {
        int columns, rows;
        bool wrap;
        std::vector<int> first, second; // the two rows afterwards
    };
    // Start: row 0 = 1, 2, 3; row 1 = 4, 5, 6.
    const Case cases[] = {
        {1, 0, true, {3, 1, 2}, {6, 4, 5}},  {1, 0, false, {0, 1, 2}, {0, 4, 5}},
        {-1, 0, true, {2, 3, 1}, {5, 6, 4}}, {-2, 0, false, {3, 0, 0}, {6, 0, 0}},
        {0, 1, true, {4, 5, 6}, {1, 2, 3}},  {0, 1, false, {0, 0, 0}, {1, 2, 3}},
        {1, 1, true, {6, 4, 5}, {3, 1, 2}},
        // By the whole grid or more: with wrap the remainder, without it nothing is left.
        {3, 0, true, {1, 2, 3}, {4, 5, 6}},  {4, 0, true, {3, 1, 2}, {6, 4, 5}},
        {-5, 2, true, {3, 1, 2}, {6, 4, 5}}, {5, 0, false, {0, 0, 0}, {0, 0, 0}},
        {0, -2, false, {0, 0, 0}, {0, 0, 0}}, {2147483647, 0, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto map = makeMap(3, 2);
        map->loadFromString("1,2,3\n4,5,6");
        map->shiftTiles(c.columns, c.rows, c.wrap);
        std::string name = std::to_string(c.columns) + "," + std::to_string(c.rows) + (c.wrap ? " wrap" : "");
        EXPECT_EQ(rowOf(*map, 0), c.first) << name;
        EXPECT_EQ(rowOf(*map, 1), c.second) << name;
        // Without wrap the vacated cells' pictures become transparent.
        for (int r = 0; r < 2; ++r) {
            // The start holds 1 to 6, so a 0 here is a vacated cell, whose pixels must be
            // transparent rather than those of tile 0.
            const auto& expect = r == 0 ? c.first : c.second;
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(picture(*map, col, r), expect[size_t(col)] ? tileColor(expect[size_t(col)]) : 0u)
                    << name << " cell " << col << "," << r;
        }
    }
}

TEST(TilemapTest, SubMapCopiesIndicesAndPicture) {
    auto map = makeMap(4, 3);
    map->loadFromString("1,2,3,4\n5,6,7,8\n9,10,11,12");
    // The request covers rows 1 to 3, but the source ends at row 2. The last row does not wrap
    // round to 2,3 from row 0; it gets index 0 with transparent pixels, not the picture of tile 0.
    auto sub = map->getSubMap(1, 1, 2, 3);
    EXPECT_EQ(sub->get_columns(), 2);
    EXPECT_EQ(sub->get_rows(), 3);
    EXPECT_EQ(sub->saveToString(), "6,7\n10,11\n0,0") << "cells beyond the source stay 0";
    EXPECT_EQ(picture(*sub, 0, 0), tileColor(6));
    EXPECT_EQ(picture(*sub, 1, 1), tileColor(11));
    EXPECT_EQ(picture(*sub, 0, 2), 0u);
}

TEST(TilemapTest, CreateGrid) {
    auto map = makeMap(4, 2);
    auto all = map->createGrid({0});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->saveToString(), "1,1,1,1\n1,1,1,1");
    EXPECT_EQ(all->get_tileWidth(), TILE);

    map->loadFromString("1,2,3,1\n0,1,2,3");
    auto grid = std::make_shared<masks::Grid>(4 * TILE, 2 * TILE, TILE, TILE);
    // This cell holds index 0, which is not in {1, 3}, so it is solid in the result only because
    // it was set beforehand.
    grid->setTile(0, 1, true);
    EXPECT_EQ(map->createGrid({1, 3}, grid), grid) << "the grid given is filled";
    EXPECT_EQ(grid->saveToString(), "1,0,1,1\n1,1,0,1") << "cells already solid stay solid";

    int calls = 0;
    // The factory supplies the grid to fill: it gets pixel sizes before tile sizes, and the tiles
    // of index 2 become solid in what it returns.
    auto made = map->createGrid({2}, [&](int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x) {
        ++calls;
        EXPECT_EQ(x, 0);
        return std::make_shared<masks::Grid>(w, h, tw, th, x);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(made->saveToString(), "0,1,0,0\n0,0,1,0");
}
