/*
 * Checks BitmapData's pixel writes, copies, fills, hit tests and draws, and the coverage mask
 * behind fractional rectangles, mostly by comparing pixels read back through getPixel32 with ARGB
 * values worked out by hand. Each test builds its own bitmaps, so tests share no state, but the
 * steps inside one test often build on each other and must keep their order. Many cases keep a
 * pixel beside the target area, to show that an operation does not spill over. The stretched-draw
 * and mask tests compute their expected values from geometry instead, and the last test measures
 * the resident memory of the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

#include "platform/BitmapData.h"
#include "platform/ColorTransform.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/detail/CoverageMask.h"

using namespace platform;

namespace {

// With the defaults this gives a clear bitmap, alpha and colour both zero. Passing false for
// transparent makes an opaque one, whose pixels read back with alpha FF whatever alpha the fill
// carries.
std::shared_ptr<BitmapData> make(int w, int h, bool transparent = true, uint32_t fill = 0) {
    return std::make_shared<BitmapData>(w, h, transparent, fill);
}

} // namespace

TEST(GfxBitmapData, PixelRoundTrips) {
    struct Case {
        bool transparent;
        uint32_t written;
        uint32_t read32;
    };
    const Case cases[] = {
        {true, 0x00000000, 0x00000000},  {true, 0x00FF8040, 0x00FF8040}, // colour kept at alpha 0
        {true, 0x01020304, 0x01020304},  {true, 0x7FABCDEF, 0x7FABCDEF},
        {true, 0xFFFFFFFF, 0xFFFFFFFF},  {false, 0x00123456, 0xFF123456}, // opaque forces alpha FF
        {false, 0x80FFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        auto b = make(3, 3, c.transparent);
        b->setPixel32(1, 2, c.written);
        EXPECT_EQ(b->getPixel32(1, 2), c.read32) << std::hex << c.written;
        EXPECT_EQ(b->getPixel(1, 2), c.read32 & 0xFFFFFF);
    }
    // setPixel writes colour only and keeps the pixel's alpha.
    auto b = make(2, 2, true, 0x40000000);
    // The FF in the top byte of the argument must be dropped: the pixel keeps alpha 40 from the
    // fill and takes just the colour 112233.
    b->setPixel(0, 0, 0xFF112233);
    EXPECT_EQ(b->getPixel32(0, 0), 0x40112233u);
}

TEST(GfxBitmapData, OutsideReadsZeroAndWritesAreIgnored) {
    auto b = make(4, 3, true, 0xFF00FF00);
    // The points (4, 0) and (0, 3) lie one step past the edges. In row order an unchecked (4, 0)
    // would land on the real pixel (0, 1), which is why the whole bitmap is compared after the
    // loop and not just the outside reads.
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100, 100}, {-100, 2}};
    for (auto& p : outside) {
        b->setPixel32(p[0], p[1], 0xFFFF0000);
        b->setPixel(p[0], p[1], 0x0000FF);
        EXPECT_EQ(b->getPixel32(p[0], p[1]), 0u);
    }
    for (uint32_t px : b->pixels()) EXPECT_EQ(px, 0xFF00FF00u);
    // A bitmap of no size accepts everything and holds nothing.
    BitmapData empty(0, 5);
    empty.fillRect(Rectangle(0, 0, 10, 10), 0xFFFFFFFF);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.getPixel32(0, 0), 0u);
}

TEST(GfxBitmapData, FillRectClipsAndRounds) {
    auto b = make(4, 4);
    b->fillRect(Rectangle(-2, -2, 4, 4), 0x11223344);  // only (0..1, 0..1)
    // The far edges, 13.4 and 12.6, are cut at 4, so this fill leaves the single pixel (3, 3). It
    // replaces the pixel and does not blend with it.
    b->fillRect(Rectangle(3.4, 2.6, 10, 10), 0xFFAABBCC); // edges round to x 3, y 3
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t want = (x < 2 && y < 2) ? 0x11223344u : (x == 3 && y == 3) ? 0xFFAABBCCu : 0u;
            EXPECT_EQ(b->getPixel32(x, y), want) << x << "," << y;
        }
    auto opaque = make(2, 1, false);
    opaque->fillRect(opaque->rect(), 0x00010203);
    EXPECT_EQ(opaque->getPixel32(1, 0), 0xFF010203u);
}

TEST(GfxBitmapData, CopyPixelsReplacesOrMerges) {
    auto src = make(2, 1);
    src->setPixel32(0, 0, 0x80FF0000); // half red
    src->setPixel32(1, 0, 0x00123456); // fully transparent, with colour
    struct Case {
        bool merge;
        bool opaqueDest;
        uint32_t dest;
        uint32_t want0;
        uint32_t want1;
    };
    // Over opaque blue, red at alpha 80 gives red 80 and leaves 127/255 of the blue, 7F. Over half
    // black, alpha becomes 128 + 128 × 127/255, about 192 or C0, and the straight red is 128 × 255
    // / 192 = 170, or AA.
    const Case cases[] = {
        {false, false, 0xFF0000FF, 0x80FF0000, 0x00123456}, // exact copy, alpha included
        {false, true, 0xFF0000FF, 0xFFFF0000, 0xFF123456},  // into opaque: alpha forced
        {true, false, 0xFF0000FF, 0xFF80007F, 0xFF0000FF},  // over opaque blue; transparent leaves dest
        {true, false, 0x00000000, 0x80FF0000, 0x00000000},  // over nothing: the source as it is
        {true, false, 0x80000000, 0xC0AA0000, 0x80000000},  // over half black
    };
    for (const Case& c : cases) {
        auto dst = make(3, 1, !c.opaqueDest, c.dest);
        // The source lands one pixel to the right, so destination pixel 0 is outside the copy and
        // must keep its fill.
        dst->copyPixels(*src, src->rect(), Point(1, 0), nullptr, nullptr, c.merge);
        EXPECT_EQ(dst->getPixel32(0, 0), c.opaqueDest ? (c.dest | 0xFF000000u) : c.dest);
        EXPECT_EQ(dst->getPixel32(1, 0), c.want0) << std::hex << c.dest << " merge " << c.merge;
        EXPECT_EQ(dst->getPixel32(2, 0), c.want1) << std::hex << c.dest << " merge " << c.merge;
    }
}

TEST(GfxBitmapData, CopyPixelsClipsToEveryBitmap) {
    auto src = make(4, 4, true, 0xFF00FF00);
    auto dst = make(4, 4, true, 0);
    // Source rectangle partly outside the source, destination partly outside the target.
    dst->copyPixels(*src, Rectangle(2, 2, 4, 4), Point(-1, 1));
    // The source rectangle shrinks to columns 2..3 and rows 2..3. Moved to (-1, 1), column 2 falls
    // off the left edge and column 3 lands on column 0. Counting over the whole bitmap also
    // catches a stray write elsewhere.
    int count = 0;
    for (uint32_t p : dst->pixels()) count += p == 0xFF00FF00u;
    EXPECT_EQ(count, 2); // source (3,2)(3,3) → target (0,1)(0,2)
    EXPECT_EQ(dst->getPixel32(0, 1), 0xFF00FF00u);
    EXPECT_EQ(dst->getPixel32(0, 2), 0xFF00FF00u);
}

TEST(GfxBitmapData, CopyPixelsWithAlphaBitmap) {
    auto src = make(2, 2, true, 0xFFFF0000);
    src->setPixel32(1, 1, 0x80FF0000);
    auto mask = make(3, 3, true, 0x00000000);
    mask->setPixel32(1, 1, 0xFF000000);
    mask->setPixel32(2, 1, 0x80000000);
    mask->setPixel32(2, 2, 0x80000000);
    auto dst = make(2, 2, true, 0xFF0000FF);
    Point alphaAt(1, 1); // mask (1,1) lines up with the source rectangle's corner
    // The source pixel (x, y) pairs with mask pixel (x + 1, y + 1), so the mask alphas used are FF
    // and 80 in the first row, 00 and 80 in the second. The mask's alpha scales the source's alpha
    // and leaves its colour as it is.
    dst->copyPixels(*src, src->rect(), Point(0, 0), mask.get(), &alphaAt, false);
    EXPECT_EQ(dst->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst->getPixel32(1, 0), 0x80FF0000u);
    // Without merging, a masked-out pixel still replaces the destination: the opaque blue is gone
    // and the red stays behind alpha 0.
    EXPECT_EQ(dst->getPixel32(0, 1), 0x00FF0000u);
    EXPECT_EQ(dst->getPixel32(1, 1), 0x40FF0000u); // 0x80 × 0x80 / 255
    // Where the alpha bitmap does not reach, nothing is copied.
    auto small = make(1, 1, true, 0xFF000000);
    auto dst2 = make(2, 2, true, 0xFF0000FF);
    // With no alpha point, the mask's corner lines up with the source rectangle's corner. The
    // one-pixel mask therefore reaches (0, 0) alone, and the other pixels keep their blue.
    dst2->copyPixels(*src, src->rect(), Point(0, 0), small.get(), nullptr, true);
    EXPECT_EQ(dst2->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst2->getPixel32(1, 0), 0xFF0000FFu);
    EXPECT_EQ(dst2->getPixel32(1, 1), 0xFF0000FFu);
}

TEST(GfxBitmapData, CopyPixelsOntoItselfReadsTheOldPixels) {
    auto b = make(4, 1);
    for (int x = 0; x < 4; ++x) b->setPixel32(x, 0, 0xFF000000u | uint32_t(x + 1));
    // Source and destination overlap by two pixels. Copying left to right in place would read
    // pixels already overwritten and smear the 1 along the row, giving 1, 1, 1, 1 where 1, 1, 2, 3
    // is expected.
    b->copyPixels(*b, Rectangle(0, 0, 3, 1), Point(1, 0));
    EXPECT_EQ(b->getPixel32(0, 0), 0xFF000001u);
    EXPECT_EQ(b->getPixel32(1, 0), 0xFF000001u);
    EXPECT_EQ(b->getPixel32(2, 0), 0xFF000002u);
    EXPECT_EQ(b->getPixel32(3, 0), 0xFF000003u);
}

TEST(GfxBitmapData, ColorTransformRoundsAndLimits) {
    struct Case {
        ColorTransform ct;
        uint32_t in;
        uint32_t out;
    };
    // In the last case red is 192 × 2 = 384, cut to 255, green is 192 - 300 = -108, raised to 0,
    // and blue is 248 + 10 = 258, cut to 255. Wrapping instead of limiting would give quite
    // different bytes.
    const Case cases[] = {
        {ColorTransform(1, 1, 1, 0.5), 0xFF102030, 0x80102030},              // 127.5 rounds up
        {ColorTransform(0, 0, 0, 1, 255, 0, 0), 0x7F123456, 0x7FFF0000},     // colourise, alpha kept
        {ColorTransform(0.5, 0.5, 0.5, 1), 0xFFFF0101, 0xFF800101},          // 0.5 rounds to 1
        {ColorTransform(2, 1, 1, 1, 0, -300, 10), 0xFFC0C0F8, 0xFFFF00FF},   // limited to 0..255
    };
    for (const Case& c : cases) {
        auto b = make(2, 1, true, c.in);
        b->colorTransform(Rectangle(1, 0, 1, 1), c.ct);
        EXPECT_EQ(b->getPixel32(1, 0), c.out) << std::hex << c.in;
        EXPECT_EQ(b->getPixel32(0, 0), c.in); // outside the rectangle
    }
    // An alpha multiplier of 0 must not make an opaque bitmap's pixel clear, nor darken its
    // colour: alpha stays FF and the white is kept.
    auto opaque = make(1, 1, false, 0xFFFFFFFF);
    opaque->colorTransform(opaque->rect(), ColorTransform(1, 1, 1, 0));
    EXPECT_EQ(opaque->getPixel32(0, 0), 0xFFFFFFFFu);
}

TEST(GfxBitmapData, ThresholdTestsAndCopies) {
    auto src = make(3, 1);
    src->setPixel32(0, 0, 0x00FFFFFF);
    src->setPixel32(1, 0, 0x01000000);
    src->setPixel32(2, 0, 0xFF00FF00);
    struct Case {
        const char* op;
        bool copy;
        uint32_t count;
        uint32_t p0, p1, p2;
    };
    const uint32_t D = 0x11111111, C = 0x40FFFFFF;
    // An operator that is not recognised writes nothing and returns 0, even with copying of
    // failing pixels switched on.
    const Case cases[] = {
        {">=", false, 2, D, C, C},
        {"<", false, 1, C, D, D},
        {"==", true, 1, 0x00FFFFFF, C, 0xFF00FF00},     // failing pixels copied
        {"!=", false, 2, C, D, C},
        {"bogus", true, 0, D, D, D},
    };
    for (const Case& c : cases) {
        auto dst = make(3, 1, true, D);
        // The mask FF000000 reduces the comparison to alpha, so the three pixels compare as 00, 01
        // and FF against 01. The comparison has to be unsigned, or FF000000 would count as
        // negative and fail ">=". The result is the number of pixels that passed; pixels copied
        // because they failed are not counted.
        uint32_t n = dst->threshold(*src, src->rect(), Point(0, 0), c.op, 0x01000000, C, 0xFF000000, c.copy);
        EXPECT_EQ(n, c.count) << c.op;
        EXPECT_EQ(dst->getPixel32(0, 0), c.p0) << c.op;
        EXPECT_EQ(dst->getPixel32(1, 0), c.p1) << c.op;
        EXPECT_EQ(dst->getPixel32(2, 0), c.p2) << c.op;
    }
}

TEST(GfxBitmapData, FloodFillStopsAtOtherColours) {
    // A ring of walls around a pocket: the fill stays outside the ring.
    auto b = make(5, 5, true, 0xFF000000);
    // Rows 1 and 3 and columns 1 and 3 together close the ring, leaving (2, 2) as its one inner
    // pixel. The pocket has the same colour as the outside, so nothing but the walls can stop the
    // fill.
    for (int i = 1; i <= 3; ++i) {
        b->setPixel32(i, 1, 0xFFFFFFFF);
        b->setPixel32(i, 3, 0xFFFFFFFF);
        b->setPixel32(1, i, 0xFFFFFFFF);
        b->setPixel32(3, i, 0xFFFFFFFF);
    }
    b->floodFill(0, 0, 0xFFFF0000);
    EXPECT_EQ(b->getPixel32(4, 4), 0xFFFF0000u);
    EXPECT_EQ(b->getPixel32(0, 2), 0xFFFF0000u);
    EXPECT_EQ(b->getPixel32(2, 2), 0xFF000000u); // inside the ring
    EXPECT_EQ(b->getPixel32(2, 1), 0xFFFFFFFFu);
    b->floodFill(2, 2, 0xFF00FF00);
    EXPECT_EQ(b->getPixel32(2, 2), 0xFF00FF00u);
    EXPECT_EQ(b->getPixel32(0, 0), 0xFFFF0000u);
    b->floodFill(-1, 0, 0); // outside: nothing
    EXPECT_EQ(b->getPixel32(0, 0), 0xFFFF0000u);
}

TEST(GfxBitmapData, ScrollMovesAndKeepsTheUncoveredStrip) {
    auto b = make(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) b->setPixel32(x, y, uint32_t(y * 3 + x + 1));
    // The pixel at (x, y) takes the old value from (x - 1, y + 1) where that lies inside. For
    // example (1, 0) takes the old (0, 1), which is 4. Column 0 and row 2 have no source inside
    // the bitmap and keep what they had.
    b->scroll(1, -1);
    const uint32_t want[3][3] = {{1, 4, 5}, {4, 7, 8}, {7, 8, 9}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(b->getPixel32(x, y), want[y][x]) << x << "," << y;
    b->scroll(5, 0); // everything out: nothing changes
    EXPECT_EQ(b->getPixel32(1, 1), 7u);
}

// Rectangles between pixels: each pixel takes the share of it they cover,
// laid over what is there as premultiplied pixels are; nothing outside the
// clip rectangles changes.
TEST(GfxBitmapData, FillCoverageLaysTheShareOfEachPixelItsRectanglesCover) {
    BitmapData b(8, 4, true, 0);
    // The right half starts opaque white and the left half clear, so one call tests coverage laid
    // over both.
    b.fillRect(Rectangle(4, 0, 4, 4), 0xFFFFFFFF);
    // Converting NaN, or a double beyond the range of int, to int is undefined in C++. Such edges
    // must be limited or rejected before they become pixel positions; 3e9 is already too large for
    // a 32-bit int.
    const double far = 1e300, nan = std::nan("");
    const Rectangle rects[] = {{1.5, 1.25, 2, 1}, {4.5, 0, 1, 4}, {6, 0, 0.5, 4}, {6.25, 0, 0.5, 4}, {7.75, 0, 1, 4},
                               {3e9, 1, 1e10, 1}, {-far, 3, far, 1}, {nan, 0, 1, 1}, {0, 3, -2, 1}, {0, 0, 0, 0}};
    const Rectangle clips[] = {{0, 0, 8, 2}, {0, 2, 7, 2}};
    // Shares of several rectangles in a pixel add up and stop at 1. In column 6 two halves overlap
    // by a quarter, so their union is 0.75 but the sum is 1, and the pixel turns fully black.
    b.fillCoverage(rects, 0x000000, clips);
    struct Case {
        int x, y;
        uint32_t argb;
        const char* why;
    };
    const Case cases[] = {
        {1, 1, 0x60000000, "half across, three quarters down: 0.375 of black"},
        {2, 1, 0xBF000000, "three quarters down"},
        {3, 1, 0x60000000, "the other half-covered edge"},
        {1, 2, 0x20000000, "a quarter down into the next row, an eighth in all"},
        {0, 1, 0x00000000, "untouched"},
        {4, 0, 0xFF7F7F7F, "half black over white"},
        {6, 0, 0xFF000000, "two rectangles overlapping a quarter: all of it at most"},
        {6, 3, 0xFF000000, "inside the second clip"},
        {7, 3, 0xFFFFFFFF, "outside both clips, though covered"},
        {7, 0, 0xFFBFBFBF, "a quarter black over white, from a rectangle reaching past the edge"},
        {0, 3, 0x00000000, "far off, not a number, negative or empty: nothing"},
        {0, 2, 0x00000000, "nothing from far off either"},
    };
    for (const Case& c : cases) EXPECT_EQ(b.getPixel32(c.x, c.y), c.argb) << c.why;

    // A colour over clear pixels, and over one that is not: the straight
    // pixel is the premultiplied share taken back, rounded both ways.
    BitmapData coloured(4, 1, true, 0);
    coloured.setPixel32(3, 0, 0x80FFFFFF);
    const Rectangle stroke[] = {{0.5, 0, 3, 1}};
    const Rectangle whole[] = {{0, 0, 4, 1}};
    // At pixel 0 the share is 128, so blue A0 is stored as 160 × 128/255 = 80 and comes back as 80
    // × 255/128 = 159, or 9F. At pixel 3 the white keeps 64 of its 128, so alpha is 128 + 64 = C0
    // and red is (16 + 64) × 255/192 = 106, or 6A.
    coloured.fillCoverage(stroke, 0x2060A0, whole);
    EXPECT_EQ(coloured.getPixel32(0, 0), 0x8020609Fu) << "half over clear";
    EXPECT_EQ(coloured.getPixel32(1, 0), 0xFF2060A0u) << "all over clear";
    EXPECT_EQ(coloured.getPixel32(2, 0), 0xFF2060A0u) << "all over clear, again";
    EXPECT_EQ(coloured.getPixel32(3, 0), 0xC06A95BFu) << "half over half-seen white";
}

// The mask of many rectangles between pixels, wider than a run of sixteen
// shares: each share is the area covered, rounded, and the part given back
// is just what the rectangles reach.
TEST(GfxBitmapData, ACoverageMaskHoldsTheAreaOfEachPixelWithinWhatItsRectanglesReach) {
    std::vector<Rectangle> rects;
    // The rectangles are 2.35 wide and start 4.15 apart, so they do not touch each other. Several
    // of them can still share a pixel column, and their varying tops and heights give many
    // different fractional shares.
    for (int i = 0; i < 9; ++i) rects.push_back({3.3 + i * 4.15, 2.2 + 0.3 * (i % 3), 2.35, 1.6 + 0.1 * i});
    rects.push_back({20.5, 1.5, 0.25, 6.0}); // overlapping others
    const int x0 = 0, y0 = 0, x1 = 48, y1 = 10;
    std::vector<uint8_t> mask;
    const detail::PixelRect box = detail::coverageMask(rects, x0, y0, x1, y1, mask);
    ASSERT_FALSE(box.empty());
    ASSERT_EQ(mask.size(), size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0));
    // The box is half open and rounded outwards. Its left side comes from 3.3, while the tall
    // narrow rectangle, running from 1.5 to 7.5, sets the top to 1 and the bottom to 8.
    EXPECT_EQ(box.x0, 3);
    EXPECT_EQ(box.y0, 1);
    EXPECT_EQ(box.x1, 39); // the last of the row ends at 38.85
    EXPECT_EQ(box.y1, 8);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            double area = 0;
            for (const Rectangle& r : rects) {
                const double w = std::min<double>(x + 1, r.x + r.width) - std::max<double>(x, r.x);
                const double h = std::min<double>(y + 1, r.y + r.height) - std::max<double>(y, r.y);
                // Overlapping areas are added, not merged, and the sum is capped at 1 afterwards.
                // This is the same rule fillCoverage is held to, so a true union area would be the
                // wrong reference here.
                if (w > 0 && h > 0) area += w * h;
            }
            const int expected = int(std::min(area, 1.0) * 255 + 0.5);
            const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
            // The mask is packed to the box: its rows are box.x1 - box.x0 bytes long and its first
            // byte belongs to the box's own corner, not to (x0, y0). Outside the box the share
            // counts as 0.
            const int got = inside ? mask[size_t(y - box.y0) * size_t(box.x1 - box.x0) + size_t(x - box.x0)] : 0;
            ASSERT_LE(std::abs(got - expected), 1) << "pixel (" << x << ", " << y << ")";
            if (!inside) {
                ASSERT_EQ(expected, 0) << "covered pixel (" << x << ", " << y << ") outside the part given";
            }
        }
    }
    const Rectangle none[] = {{100, 100, 4, 4}};
    // The mask still holds the shares from the call above. A call that reaches no pixel must empty
    // it, so that a caller cannot read old shares.
    EXPECT_TRUE(detail::coverageMask(none, x0, y0, x1, y1, mask).empty());
    EXPECT_TRUE(mask.empty());
}

TEST(GfxBitmapData, HitTests) {
    auto b = make(4, 4, true, 0);
    b->setPixel32(2, 1, 0x80000000);
    const Point at(10, 20);
    // The bitmap's corner is at (10, 20), so this point is (2.5, 1.9) inside it and rounds down to
    // pixel (2, 1). An alpha equal to the threshold counts as a hit, so 80 hits and 81 misses.
    EXPECT_TRUE(b->hitTest(at, 0x80, Point(12.5, 21.9)));
    EXPECT_FALSE(b->hitTest(at, 0x81, Point(12.5, 21.9)));
    EXPECT_FALSE(b->hitTest(at, 1, Point(11.9, 21)));
    EXPECT_FALSE(b->hitTest(at, 1, Point(9, 21)));
    EXPECT_TRUE(b->hitTest(at, 1, Rectangle(12, 21, 1, 1)));
    EXPECT_FALSE(b->hitTest(at, 1, Rectangle(13, 20, 5, 5)));
    // The rectangle reaches just the corner pixel (0, 0), which is clear. Alpha 0 still meets a
    // threshold of 0.
    EXPECT_TRUE(b->hitTest(at, 0, Rectangle(0, 0, 11, 21))); // threshold 0: every pixel is solid

    // The second bitmap is opaque, so its own alpha passes each threshold used here and the single
    // solid pixel of b decides the result.
    auto other = make(2, 2, false);
    EXPECT_TRUE(b->hitTest(at, 1, *other, Point(11, 20)));   // covers (1..2, 0..1) of b
    EXPECT_FALSE(b->hitTest(at, 1, *other, Point(13, 21)));  // only (3, 1..2)
    EXPECT_FALSE(b->hitTest(at, 0x81, *other, Point(11, 20)));
}

TEST(GfxBitmapData, CloneAndDispose) {
    auto b = make(2, 2, false, 0xFF123456);
    auto c = b->clone();
    c->setPixel32(0, 0, 0xFF000000);
    EXPECT_EQ(b->getPixel32(0, 0), 0xFF123456u);
    EXPECT_FALSE(c->transparent());
    b->dispose();
    EXPECT_EQ(b->width(), 0);
    EXPECT_EQ(b->getPixel32(0, 0), 0u);
    b->setPixel32(0, 0, 1); // no effect, no crash
    // After dispose the bitmap has no size, so a copy from a bitmap that still has pixels must
    // clip to nothing.
    b->copyPixels(*c, c->rect(), Point());
}

TEST(GfxBitmapData, DrawBitmapUnscaledIsExact) {
    auto src = make(2, 2, true, 0xFF00FF00);
    src->setPixel32(1, 1, 0x00000000);
    // A colour at alpha 0 becomes 0 when premultiplied and cannot be recovered from that. These
    // pixels keep ABCDEF only if a draw leaves the straight values alone wherever it changes
    // nothing, including at (2, 2), where the clear source pixel lands.
    auto dst = make(4, 4, true, 0x00ABCDEF); // transparent, with a colour to keep
    Matrix m;
    m.translate(1, 1);
    dst->draw(*src, &m);
    EXPECT_EQ(dst->getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_EQ(dst->getPixel32(2, 1), 0xFF00FF00u);
    // Pixels the draw did not change keep their exact straight value.
    EXPECT_EQ(dst->getPixel32(2, 2), 0x00ABCDEFu);
    EXPECT_EQ(dst->getPixel32(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(dst->getPixel32(3, 3), 0x00ABCDEFu);

    // Exact writes after a draw are seen by the next draw and vice versa.
    dst->setPixel32(0, 0, 0xFFFF0000);
    auto shown = make(4, 4, false, 0xFFFFFFFF);
    // This draw must see both the earlier drawn green and the red written directly since then. The
    // colour behind the clear pixels must not show, so (3, 3) stays white.
    shown->draw(*dst);
    EXPECT_EQ(shown->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(shown->getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_EQ(shown->getPixel32(3, 3), 0xFFFFFFFFu);
}

TEST(GfxBitmapData, DrawWithClipColourTransformAndBlend) {
    auto src = make(4, 4, true, 0xFFFFFFFF);
    auto dst = make(4, 4, false, 0xFF00FF00);
    ColorTransform red(1, 0, 0, 1);
    Rectangle clip(0, 0, 2, 4);
    dst->draw(*src, nullptr, &red, "", &clip);
    EXPECT_EQ(dst->getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(dst->getPixel32(2, 0), 0xFF00FF00u);

    auto grey = make(4, 4, false, 0xFF808080);
    auto mul = make(4, 4, false, 0xFFFF00FF);
    // Multiply works per channel: FF × 80 / FF leaves 80 in red and blue, and green stays 0.
    mul->draw(*grey, nullptr, nullptr, "multiply");
    EXPECT_EQ(mul->getPixel32(0, 0), 0xFF800080u);

    // Drawing a display object ignores its own placement and alpha.
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0x0000FF);
    shape->graphics().drawRect(0, 0, 2, 2);
    // An offset of 50 would put the square outside the 4 by 4 target, and alpha 0.1 would leave it
    // faint. Opaque blue at (2, 2) and (3, 3) shows that just the matrix passed to draw places it.
    shape->setX(50);
    shape->setAlpha(0.1);
    auto target = make(4, 4, true, 0);
    Matrix at(1, 0, 0, 1, 2, 2);
    target->draw(*shape, &at);
    EXPECT_EQ(target->getPixel32(2, 2), 0xFF0000FFu);
    EXPECT_EQ(target->getPixel32(3, 3), 0xFF0000FFu);
    EXPECT_EQ(target->getPixel32(1, 1), 0u);
}

TEST(GfxBitmapData, AStretchedPixelCoversItsSquareByPixelCentres) {
    struct Case {
        const char* name;
        Matrix matrix;
        ColorTransform ct;
    };
    ColorTransform half;
    half.alphaMultiplier = 0.5;
    ColorTransform tinted;
    // Red becomes 192 - 100 = 92 and alpha becomes 128, so the offset has to reach the colour
    // before it is blended with the white target.
    tinted.redOffset = -100;
    tinted.alphaMultiplier = 0.5;
    const Case cases[] = {
        {"the whole target", Matrix(64, 0, 0, 64, 0, 0), ColorTransform()},
        {"fractional size and place", Matrix(10.5, 0, 0, 7.25, 3.3, 4.7), ColorTransform()},
        {"turned", Matrix(30 * std::cos(0.5), 30 * std::sin(0.5), -30 * std::sin(0.5), 30 * std::cos(0.5), 32, 5),
         ColorTransform()},
        {"half transparent", Matrix(20, 0, 0, 20, 8, 8), half},
        {"tinted", Matrix(20, 0, 0, 20, 8, 8), tinted},
    };
    const uint32_t colour = 0xFFC08040;
    auto pixel = make(1, 1, true, colour);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapData target(64, 64, false, 0xFFFFFFFF);
        target.draw(*pixel, &c.matrix, &c.ct);
        Matrix inverse = c.matrix;
        // The source is one pixel, so the matrix maps the unit square onto the target. Going back
        // through the inverse turns the question of whether a target pixel is covered into a test
        // of its centre against 0..1, which works for the turned case too.
        inverse.invert();
        const uint32_t inside = c.ct.apply(colour);
        const double a = (inside >> 24) / 255.0;
        int wrong = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Point q = inverse.transformPoint({x + 0.5, y + 0.5});
                const double edge = std::min({std::abs(q.x), std::abs(q.y), std::abs(q.x - 1), std::abs(q.y - 1)});
                // The margin is measured in the unit square, so at a scale of 64 it is 0.064 of a
                // target pixel. In the whole-target case the nearest centres lie at 0.5/64, about
                // 0.008, and none are skipped.
                if (edge < 1e-3)
                    continue; // a centre on the square's edge may fall either way
                const bool covered = q.x > 0 && q.x < 1 && q.y > 0 && q.y < 1;
                const uint32_t p = target.getPixel(x, y);
                for (int shift : {0, 8, 16}) {
                    const double want =
                        covered ? ((inside >> shift) & 0xFF) * a + 255 * (1 - a) : 255;
                    // The margin of 1.5 levels leaves room for rounding in the blend. The counter
                    // goes up for each wrong channel, but just the first three are printed, so a
                    // badly misplaced square does not flood the log.
                    if (std::abs(double((p >> shift) & 0xFF) - want) > 1.5 && wrong++ < 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << p;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// Resident memory of this process in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    // The first two fields of statm are the total and the resident size, both in pages, hence the
    // page size in the result. If the file cannot be opened or parsed, the result is 0.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

TEST(GfxBitmapData, ATransparentBitmapTakesMemoryOnlyWhereDrawn) {
    // 64 MB of pixels, as four full-screen buffers of a large display are.
    const long before = residentBytes();
    // The starting figure has to be taken before this line. The pixels come to 4096 × 4096 × 4
    // bytes, or 64 MB, so writing them all here would far exceed the 4 MB limit checked next.
    BitmapData big(4096, 4096, true, 0);
    EXPECT_LT(residentBytes() - before, 4L << 20) << "made without writing its pixels";
    EXPECT_EQ(big.getPixel32(4095, 4095), 0u);
    // Sixty-four full rows come to 1 MB. The 8 MB limit leaves room for other allocations, yet
    // still fails if the fill makes the whole buffer resident.
    big.fillRect(Rectangle(0, 0, 4096, 64), 0xFF00FF00);
    EXPECT_EQ(big.getPixel32(10, 10), 0xFF00FF00u);
    EXPECT_EQ(big.getPixel32(10, 64), 0u);
    EXPECT_LT(residentBytes() - before, 8L << 20) << "only the rows drawn into take memory";
    // Any other colour is written out, as before.
    BitmapData opaque(64, 64, false, 0);
    // An opaque bitmap filled with 0 still needs FF in each alpha byte, so it cannot rely on
    // untouched zero memory as the clear one can.
    EXPECT_EQ(opaque.getPixel32(63, 63), 0xFF000000u);
    BitmapData red(64, 64, true, 0x80FF0000);
    EXPECT_EQ(red.getPixel32(0, 63), 0x80FF0000u);
}
