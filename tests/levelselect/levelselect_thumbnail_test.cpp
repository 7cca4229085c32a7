#include "levelselect/levelselect_fixture.h"

#include "engine/Screen.h"
#include "platform/Shape.h"

using namespace maptest;
using leveltest::levelString;
using net::reruveruz::graphics::Image;

namespace {

constexpr uint32_t OPAQUE = 0xFF000000;
const uint32_t YELLOW = OPAQUE | 0xFCCD56, PALE_YELLOW = OPAQUE | 0xFFF5DD;
const uint32_t FLOOR = OPAQUE | 0xFDFDFD;

// A ring of floor round a block of walls, the player's hydrogen in a corner.
const std::vector<std::string> RING = {
    "##########", "#H....####", "#.###.####", "#.###.####", "#.###.####", "#....h####",
};

// Floor along the grid's left edge: the drawing's margin lies outside the grid.
const std::vector<std::string> EDGE = {"##########", "H.h#######"};

class Thumbnails : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        startCampaign(mapPack({levelString(RING), levelString(EDGE), walkLevel(2)}, {{1, 2, 3}}, 1, 0, "",
                              {{"A", "FCCD56", "FFF5DD", {1, 2, 3}}}));
    }
};

TEST_F(Thumbnails, TheDrawingCoversTheLevelsBoxWithAOneCellMarginAndIsCentredOnItsSquare) {
    // RING spans 5 × 5 cells: (5 + 2) × 6 + 1 pixels each way with 6-pixel tiles.
    auto drawing = LevelButton::getSnapshotActual(1, 6, 1);
    EXPECT_EQ(drawing->width(), 43);
    EXPECT_EQ(drawing->height(), 43);

    // EDGE touches the grid's left edge: the margin column (outside the grid)
    // reads as wall and is drawn as a coloured block.
    auto edge = LevelButton::getSnapshotActual(2, 6, 1);
    EXPECT_EQ(edge->width(), (3 + 2) * 6 + 1);
    EXPECT_EQ(edge->height(), (1 + 2) * 6 + 1);
    EXPECT_EQ(edge->getPixel32(3, 9), YELLOW) << "the wall block of the margin column";
    EXPECT_EQ(edge->getPixel32(0, 9), FLOOR) << "the light seam left of the block";

    auto thumb = LevelButton::getSnapshot(1, 73);
    ASSERT_EQ(thumb->get_width(), 73);
    ASSERT_EQ(thumb->get_height(), 73);
    const int ox = (73 - 43) / 2; // the drawing's top-left corner on the square
    const auto& pic = *thumb->get_source();
    EXPECT_EQ(pic.getPixel32(0, 0), PALE_YELLOW) << "an unsolved level sits on the pale colour";
    EXPECT_EQ(pic.getPixel32(ox + 3, ox + 3), YELLOW) << "a wall touching the level";
    EXPECT_EQ(pic.getPixel32(ox, ox), FLOOR) << "the seam between wall blocks";
    EXPECT_EQ(pic.getPixel32(ox + 9, ox + 9), OPAQUE | 0xFE8A80) << "the player's hydrogen";
    EXPECT_EQ(pic.getPixel32(ox + 6 * 3 + 3, ox + 6 * 3 + 3), PALE_YELLOW)
        << "a wall with no floor around it stays transparent, so the square shows through";
}

TEST_F(Thumbnails, TheCacheRedrawsOnlyWhenWidthCompletionOrTheLevelChanges) {
    auto first = LevelButton::getSnapshot(1, 73);
    auto other = LevelButton::getSnapshot(3, 73);
    EXPECT_EQ(LevelButton::getSnapshot(1, 73)->get_source(), first->get_source()) << "a cache hit";

    // Another width (the window changed size): redrawn, and the entry replaced.
    auto wide = LevelButton::getSnapshot(1, 90);
    EXPECT_EQ(wide->get_width(), 90);
    EXPECT_NE(wide->get_source(), first->get_source());
    EXPECT_EQ(LevelButton::snapshots[1], wide->get_source());

    // Solving the level turns its square to the group's strong colour.
    complete(1);
    auto solved = LevelButton::getSnapshot(1, 90);
    EXPECT_NE(solved->get_source(), wide->get_source());
    EXPECT_EQ(solved->get_source()->getPixel32(0, 0), YELLOW);

    // Clearing one entry keeps the others under their own numbers.
    LevelButton::clearSnapshot(1);
    EXPECT_FALSE(LevelButton::snapshots[1]);
    EXPECT_EQ(LevelButton::getSnapshot(3, 73)->get_source(), other->get_source());

    // A pack read anew puts another level under number 3: its old picture
    // must not be shown for it, even when nobody emptied the cache.
    auto before = LevelButton::getSnapshot(3, 73)->get_source();
    ASSERT_TRUE(LevelData::readLevelPack(mapPack({levelString(RING), levelString(EDGE), walkLevel(4)}, {{1, 2, 3}},
                                                 1, 0, "", {{"A", "FCCD56", "FFF5DD", {1, 2, 3}}})));
    EXPECT_NE(LevelButton::getSnapshot(3, 73)->get_source(), before);
}

TEST_F(Thumbnails, TheSmallPicturesAreRebuiltForANewCellSizeAndAreSymmetric) {
    LevelButton::getSnapshotActual(3, 6, 1);
    ASSERT_TRUE(LevelButton::atoms);
    EXPECT_EQ(LevelButton::atoms->width(), 21 * 7);
    EXPECT_EQ(LevelButton::atoms->height(), 7);
    const auto& strip = *LevelButton::atoms;
    for (int t : {1, 2, 4, 19}) {
        SCOPED_TRACE(t);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) {
                EXPECT_EQ(strip.getPixel32(7 * t + i, j), strip.getPixel32(7 * t + 6 - i, j));
                EXPECT_EQ(strip.getPixel32(7 * t + i, j), strip.getPixel32(7 * t + i, 6 - j));
            }
    }
    EXPECT_EQ(LevelButton::splitter->width(), 5);
    EXPECT_EQ(LevelButton::splitter->getPixel32(2, 2), OPAQUE | 0xE24641);
    EXPECT_EQ(LevelButton::bonder->getPixel32(2, 1), OPAQUE | 0x17BF4E);
    EXPECT_EQ(LevelButton::splitter->getPixel32(0, 0), 0u);

    LevelButton::getSnapshotActual(3, 8, 2);
    EXPECT_EQ(LevelButton::atoms->height(), 10);
    EXPECT_EQ(LevelButton::splitter->width(), 10);
}

TEST_F(Thumbnails, ADottedSquareHasOneDashPerSegmentAndThePhaseMovesThem) {
    auto target = std::make_shared<platform::BitmapData>(60, 60, true, 0);
    FP::buffer = target;
    // Four dashes on a 40-pixel square: each half a side long, one per side.
    LevelButton::dottedSquare(10, 10, 40, 4, 2, 0x000000, 0);
    auto dark = [&target](int x, int y) { return (target->getPixel32(x, y) >> 24) > 0x80; };
    EXPECT_TRUE(dark(10, 15));
    EXPECT_FALSE(dark(10, 45));
    EXPECT_TRUE(dark(15, 50)) << "the dash along the bottom";
    EXPECT_FALSE(dark(45, 50));

    target->fillRect(target->rect(), 0);
    LevelButton::dottedSquare(10, 10, 40, 4, 2, 0x000000, 0.5);
    EXPECT_FALSE(dark(10, 15)) << "half a period on, the gaps stand where the dashes were";
    EXPECT_TRUE(dark(10, 45));
}

// The outline goes into the buffer as four bands round the square, leaving
// out its inside: the buffer must come out exactly as if the whole outline
// had been drawn in one piece, over a buffer that already holds a picture.
TEST_F(Thumbnails, ADottedSquareInBandsLeavesTheBufferAsOneWholeDrawingDoes) {
    struct Case {
        double x, y, size;
        int segments;
        double thickness, phase;
        uint32_t color;
    };
    const Case cases[] = {
        {10, 10, 40, 4, 2, 0, 0x000000},        // whole pixels
        {12.5, 9.25, 71.5, 15, 3, 0.37, 0x000000}, // a thumbnail cursor between pixels
        {7.8, 11.1, 30.3, 7, 5, 0.91, 0xA0A0A0},  // a thick pen, a grey one
        {20, 20, 6, 2, 3, 0.5, 0x000000},        // too small to have an inside
    };
    for (const Case& c : cases) {
        auto backdrop = [] {
            auto b = std::make_shared<platform::BitmapData>(100, 100, true, 0);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    b->setPixel32(x, y, (x + y) % 3 == 0 ? 0 : (uint32_t(40 + x + y) << 24) | uint32_t(x * 2557 + y * 97));
            return b;
        };
        auto inBands = backdrop();
        FP::buffer = inBands;
        LevelButton::dottedSquare(c.x, c.y, c.size, c.segments, c.thickness, c.color, c.phase);

        auto whole = backdrop();
        std::vector<platform::Rectangle> dashes;
        LevelButton::dottedDashes(dashes, c.x, c.y, c.size, c.segments, c.thickness, c.phase);
        const platform::Rectangle all = whole->rect();
        whole->fillCoverage(dashes, c.color, std::span(&all, 1));
        EXPECT_TRUE(inBands->pixels() == whole->pixels()) << "square at " << c.x << ", " << c.y << " of " << c.size;
        EXPECT_FALSE(whole->pixels() == backdrop()->pixels());
    }
}

// The dashes are the pen's own marks: what a line of that thickness with
// butt ends and mitred corners, drawn dash by dash along the perimeter,
// paints, corners turned included, to within a level of rounding between
// two ways of smoothing edges.
TEST_F(Thumbnails, ADottedSquaresDashesCoverWhatThePenPaints) {
    struct Case {
        double x, y, size;
        int segments;
        double thickness, phase;
    };
    const Case cases[] = {
        {10, 10, 40, 4, 2, 0}, {12.5, 9.25, 71.5, 15, 3, 0.37}, {7.8, 11.1, 30.3, 7, 5, 0.91}, {10.3, 12.6, 78.6, 9, 4, 0.66}};
    for (const Case& c : cases) {
        platform::Shape pen;
        platform::Graphics& g = pen.graphics();
        g.lineStyle(c.thickness, 0x000000, 1, false, "normal", "none", "miter");
        const double l = 2.0 / c.segments;
        double o = std::fmod(c.phase, 1.0) * 2 * l;
        auto point = [&c](double p) {
            p = std::fmod(p, 4.0);
            if (p < 1) return platform::Point(c.x, c.y + p * c.size);
            if (p < 2) return platform::Point(c.x + (p - 1) * c.size, c.y + c.size);
            if (p < 3) return platform::Point(c.x + c.size, c.y + c.size - (p - 2) * c.size);
            return platform::Point(c.x + c.size - (p - 3) * c.size, c.y);
        };
        for (int i = 0; i < 2 * c.segments; ++i, o += l) {
            const platform::Point p = point(o);
            if (i % 2 == 0) {
                g.moveTo(p.x, p.y);
                continue;
            }
            if (std::fmod(o, 1.0) < l) {
                const int k = static_cast<int>(std::floor(o + 0.5));
                g.lineTo(c.x + (k == 1 || k == 4 ? 0 : c.size), c.y + (k == 3 || k == 4 ? 0 : c.size));
            }
            g.lineTo(p.x, p.y);
        }
        auto stroked = std::make_shared<platform::BitmapData>(100, 100, true, 0);
        stroked->draw(pen);
        auto filled = std::make_shared<platform::BitmapData>(100, 100, true, 0);
        std::vector<platform::Rectangle> dashes;
        LevelButton::dottedDashes(dashes, c.x, c.y, c.size, c.segments, c.thickness, c.phase);
        EXPECT_GE(dashes.size(), size_t(c.segments));
        const platform::Rectangle all = filled->rect();
        filled->fillCoverage(dashes, 0x000000, std::span(&all, 1));
        int worst = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                worst = std::max(worst, std::abs(int(stroked->getPixel32(x, y) >> 24) - int(filled->getPixel32(x, y) >> 24)));
        EXPECT_LE(worst, 1) << "square at " << c.x << ", " << c.y << " of " << c.size;
    }
}

// The bands hug the pen (a pixel to spare): sweeping the square across a
// pixel, the dashes round their period and the pens the map uses, nothing
// the whole outline paints may fall outside them.
TEST_F(Thumbnails, ADottedSquaresBandsHoldEveryPixelItsDashesPaint) {
    auto inBands = std::make_shared<platform::BitmapData>(120, 120, true, 0);
    auto whole = std::make_shared<platform::BitmapData>(120, 120, true, 0);
    std::vector<platform::Rectangle> dashes;
    const platform::Rectangle all = whole->rect();
    int differing = 0;
    for (double thickness : {3.0, 4.0, 5.0})
        for (int sub = 0; sub < 8; ++sub)
            for (int step = 0; step < 12; ++step) {
                const double x = 10 + sub * 0.13, y = 12 + sub * 0.29, size = 78.5 + sub * 0.07;
                const double phase = step / 12.0 + sub * 0.011;
                const int segments = static_cast<int>(std::ceil((size + 10) * 0.5 / thickness));
                inBands->fillRect(inBands->rect(), 0);
                FP::buffer = inBands;
                LevelButton::dottedSquare(x, y, size, segments, thickness, 0x000000, phase);
                whole->fillRect(whole->rect(), 0);
                LevelButton::dottedDashes(dashes, x, y, size, segments, thickness, phase);
                whole->fillCoverage(dashes, 0x000000, std::span(&all, 1));
                if (inBands->pixels() != whole->pixels()) ++differing;
            }
    EXPECT_EQ(differing, 0);
}

} // namespace
