#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/ColorTransform.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/DrawLog.h"
#include "platform/FrameCompare.h"

using namespace platform;
using detail::BitmapAccess;
using detail::DrawLog;
using detail::PixelRect;

namespace {

std::shared_ptr<BitmapData> sprite(uint32_t seed) {
    std::vector<uint32_t> px(20 * 14);
    for (int i = 0; i < int(px.size()); ++i) px[size_t(i)] = uint32_t((i * 37 + seed) % 200 + 40) << 24 | (seed * 0x30507 + i * 11);
    return BitmapData::fromPixels(20, 14, px.data(), true);
}

bool inside(int x, int y, const std::vector<PixelRect>& areas) {
    for (const PixelRect& r : areas)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

struct Script {
    const char* what;
    // Draws into a bitmap filled whole a moment ago; `variant` changes one step.
    std::function<void(BitmapData&, int variant)> draw;
    bool logged = true; // whether the bitmap still knows its drawing afterwards
};

} // namespace

// Two bitmaps drawn alike share a key without their pixels being read; one
// step drawn otherwise changes the key, and the pictures then differ only
// inside the areas their logs name.
TEST(GfxDrawLog, BitmapsDrawnAlikeShareAKeyAndDifferOnlyWhereTheirDrawingDiffers) {
    const auto a = sprite(3), b = sprite(9);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0x3060C0, 0.7);
    shape->graphics().drawCircle(0, 0, 9);
    shape->graphics().endFill();
    const std::vector<Script> scripts = {
        {"fills", [](BitmapData& t, int v) {
             t.fillRect(Rectangle(2, 2, 30, 20), 0xFF102030);
             t.fillRect(Rectangle(40 + v, 30, 8, 8), 0x80FF0000);
         }},
        {"copies", [&](BitmapData& t, int v) {
             t.copyPixels(*a, a->rect(), Point(1, 1));
             t.copyPixels(v ? *b : *a, a->rect(), Point(30, 20), nullptr, nullptr, true);
             t.copyPixels(*b, Rectangle(2, 2, 10, 8), Point(5, 30), a.get(), nullptr, true);
         }},
        {"a bitmap drawn through a matrix", [&](BitmapData& t, int v) {
             t.fillRect(Rectangle(0, 0, 64, 48), 0xFFF0E0D0);
             Matrix m(1.5, 0.3, -0.3, 1.5, 20 + 0.25 * v, 10);
             t.draw(*a, &m, nullptr, "", nullptr, true);
         }},
        {"a shape drawn", [&](BitmapData& t, int v) {
             t.copyPixels(*a, a->rect(), Point(0, 0));
             Matrix m(1, 0, 0, 1, 30, 24 + v);
             t.draw(*shape, &m);
         }},
        {"colours, pixels and thresholds", [&](BitmapData& t, int v) {
             t.copyPixels(*a, a->rect(), Point(10, 10));
             t.colorTransform(Rectangle(8, 8, 16, 16), ColorTransform(0.5, 1, 1, 1, v ? 40 : 20, 0, 0, 0));
             t.setPixel32(50, 40, 0xFF00FF00);
             t.threshold(*b, b->rect(), Point(40, 4), ">", 0x80000000, 0xFFFFFF00, v ? 0xFF000000 : 0xFFFF0000);
         }},
        {"rectangles laid by their coverage", [&](BitmapData& t, int v) {
             t.copyPixels(*a, a->rect(), Point(0, 0));
             const Rectangle rects[] = {{3.25, 4.5, 30, 2.5}, {3.25 + 0.5 * v, 7, 2.5, 30}};
             const Rectangle clips[] = {{0, 0, 64, 8}, {0, 8, 8, 40}};
             t.fillCoverage(rects, 0x204060, clips);
         }},
        {"a scroll (not logged)", [&](BitmapData& t, int v) {
             t.copyPixels(*a, a->rect(), Point(10, 10));
             t.scroll(3, 2 + v);
         }, false},
        {"a flood fill (not logged)", [&](BitmapData& t, int v) {
             t.fillRect(Rectangle(5, 5, 20, 20), 0xFF0000FF);
             t.floodFill(10, 10, v ? 0xFF00FF00 : 0xFFFF0000);
         }, false},
        {"a copy onto itself (not logged)", [&](BitmapData& t, int v) {
             t.copyPixels(*a, a->rect(), Point(0, 0));
             t.copyPixels(t, Rectangle(0, 0, 10, 10), Point(30 + v, 30));
         }, false},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        BitmapData one(64, 48, true, 0), alike(64, 48, true, 0), other(64, 48, true, 0);
        s.draw(one, 0);
        s.draw(alike, 0);
        s.draw(other, 1);
        EXPECT_EQ(one.pixels(), alike.pixels());
        EXPECT_EQ(one.contentKey(), alike.contentKey()) << "drawn alike, known alike";
        EXPECT_NE(one.contentKey(), other.contentKey());
        ASSERT_EQ(BitmapAccess::log(one) != nullptr, s.logged);
        if (!s.logged) continue;
        const auto areas = DrawLog::changedAreas(*BitmapAccess::log(one), *BitmapAccess::log(other));
        EXPECT_FALSE(areas.empty());
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (one.getPixel32(x, y) != other.getPixel32(x, y)) {
                    ASSERT_TRUE(inside(x, y, areas)) << "pixel (" << x << ", " << y << ") changed outside the log's areas";
                }
            }
    }
}

// Coverage is drawn, and logged, only where the rectangles reach: a dash
// that moves inside a large band changes the dash's few pixels, not the band.
TEST(GfxDrawLog, CoverageIsLoggedOnlyWhereItsRectanglesReach) {
    BitmapData one(64, 48, true, 0), other(64, 48, true, 0);
    const Rectangle band[] = {{0, 0, 64, 48}};
    const Rectangle dash[] = {{10.5, 10.25, 6, 2}}, moved[] = {{11.5, 10.25, 6, 2}};
    one.fillCoverage(dash, 0x000000, band);
    other.fillCoverage(moved, 0x000000, band);
    const auto areas = DrawLog::changedAreas(*BitmapAccess::log(one), *BitmapAccess::log(other));
    ASSERT_FALSE(areas.empty());
    for (const PixelRect& r : areas) {
        EXPECT_GE(r.x0, 10);
        EXPECT_LE(r.x1, 18);
        EXPECT_GE(r.y0, 10);
        EXPECT_LE(r.y1, 13);
    }
    const Rectangle nowhere[] = {{100, 100, 5, 5}};
    const uint64_t before = one.version();
    one.fillCoverage(nowhere, 0x000000, band);
    EXPECT_EQ(one.version(), before) << "rectangles outside the band change nothing";
}

// Bitmaps made from pixels are known by their pixels, so a copy of a drawn
// bitmap is not mistaken for an empty one.
TEST(GfxDrawLog, BitmapsMadeFromPixelsAreKnownByThem) {
    BitmapData drawn(16, 16, true, 0);
    drawn.fillRect(Rectangle(2, 2, 5, 5), 0xFFFF0000);
    const auto copy = drawn.clone();
    const BitmapData empty(16, 16, true, 0);
    EXPECT_EQ(BitmapAccess::log(*copy), nullptr);
    EXPECT_NE(copy->contentKey(), empty.contentKey());
    EXPECT_EQ(copy->contentKey(), drawn.clone()->contentKey());
}

// A buffer cleared every frame pays only for what was drawn into it, and
// a clear of a bitmap that holds nothing else changes nothing.
TEST(GfxDrawLog, AWholeClearRestoresEveryPixelAndSkipsWhatNeedsNone) {
    BitmapData buffer(80, 60, true, 0);
    const uint64_t untouched = buffer.version();
    buffer.fillRect(buffer.rect(), 0);
    EXPECT_EQ(buffer.version(), untouched) << "clearing a clear bitmap is no change";

    // Both copies of the pixels (straight, and the premultiplied one a draw
    // reads) come back to the fill.
    auto shown = std::make_shared<Bitmap>(std::make_shared<BitmapData>(80, 60, true, 0));
    BitmapData& data = *shown->bitmapData();
    data.fillRect(Rectangle(10, 10, 20, 20), 0x80FF8000);
    Matrix m(1, 0, 0, 1, 40, 30);
    data.draw(*sprite(5), &m);
    data.fillRect(data.rect(), 0);
    BitmapData readBack(80, 60, true, 0x12345678);
    readBack.draw(data, nullptr, nullptr, "", nullptr, false);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(data.getPixel32(x, y), 0u);
            ASSERT_EQ(readBack.getPixel32(x, y), 0x12345678u);
        }
    EXPECT_EQ(data.contentKey(), BitmapData(80, 60, true, 0).contentKey());

    // Another colour is a change of every pixel.
    data.fillRect(data.rect(), 0xFF00FF00);
    EXPECT_EQ(data.getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(data.getPixel32(79, 59), 0xFF00FF00u);
}

// The engine's screen: two full-window buffers drawn anew in turn, each
// holding a large still picture and one small moving piece. Every frame
// composes exactly, and only around the piece.
TEST(GfxDrawLog, ABufferPairRedrawnEveryFrameComposesOnlyWhatMoved) {
    auto stage = std::make_shared<Stage>(640, 480);
    stage->setSize(640, 480, 640, 480);
    stage->setColor(0xF0F0E0);
    const auto board = sprite(7);
    const auto piece = sprite(11);
    std::shared_ptr<Bitmap> buffers[2] = {std::make_shared<Bitmap>(std::make_shared<BitmapData>(640, 480, true, 0)),
                                          std::make_shared<Bitmap>(std::make_shared<BitmapData>(640, 480, true, 0))};
    for (auto& b : buffers) stage->addChild(b);
    frametest::FrameCompare cmp;
    cmp.check(*stage, "first frame");
    for (int frame = 0; frame < 40; ++frame) {
        const int shown = frame % 2;
        BitmapData& data = *buffers[shown]->bitmapData();
        data.fillRect(data.rect(), 0);
        data.fillRect(Rectangle(40, 40, 560, 400), 0xFFFFF4D8);
        Matrix big(20, 0, 0, 20, 100, 100);
        data.draw(*board, &big);
        const Matrix turned = [&] {
            Matrix m(1, 0, 0, 1, -10, -7);
            m.rotate(0.1 * frame);
            m.translate(300 + frame, 200);
            return m;
        }();
        data.draw(*piece, &turned, nullptr, "", nullptr, true);
        buffers[shown]->setVisible(true);
        buffers[1 - shown]->setVisible(false);
        cmp.check(*stage, "frame " + std::to_string(frame));
        if (frame > 0) {
            EXPECT_LT(cmp.lastShare, 0.02) << "frame " << frame << " composed more than the moving piece";
        }
    }
    EXPECT_EQ(cmp.mismatches, 0);
}

// A bitmap cleared and drawn again the same way, as a screen buffer is every
// frame, shows what was asked of it however the drawing goes on: the same
// again, a step changed, fewer or more steps, a source drawn into after it
// was copied, pixels read half way. A fresh bitmap drawn the same way is the
// reference.
TEST(GfxDrawLog, ABitmapDrawnAgainShowsWhatWasAskedHoweverTheDrawingGoesOn) {
    const auto tiles = sprite(4), piece = sprite(8);
    auto frame = [&](BitmapData& t, int copies, int shift) {
        t.copyPixels(*tiles, tiles->rect(), Point(3, 2), nullptr, nullptr, true);
        if (copies > 1) t.copyPixels(*piece, piece->rect(), Point(10 + shift, 6), nullptr, nullptr, true);
        if (copies > 2) t.copyPixels(*tiles, Rectangle(2, 2, 9, 5), Point(30, 20), nullptr, nullptr, false);
    };
    // A bitmap drawn enlarged between pixels and smoothed, as an engine image
    // scaled into the screen.
    auto scaled = [](BitmapData& t, const std::shared_ptr<BitmapData>& pixels) {
        const auto shown = std::make_shared<Bitmap>(pixels, "auto", true);
        const Matrix m(1.5, 0, 0, 1.5, 4.3, 2.2);
        t.draw(*shown, &m, nullptr, "", nullptr, true);
    };
    // A source larger than the bitmap, made alike each time.
    auto large = [&] {
        auto source = std::make_shared<BitmapData>(300, 300, true, 0);
        source->copyPixels(*tiles, tiles->rect(), Point(0, 0));
        return source;
    };
    struct Case {
        const char* what;
        std::function<void(BitmapData&)> again;
        std::function<void(BitmapData&)> first = nullptr; // the drawing before the fill (null: frame(t, 3, 0))
    };
    const std::vector<Case> cases = {
        {"the same again", [&](BitmapData& t) { frame(t, 3, 0); }},
        {"the second step moved", [&](BitmapData& t) { frame(t, 3, 5); }},
        {"fewer steps", [&](BitmapData& t) { frame(t, 1, 0); }},
        {"more steps", [&](BitmapData& t) {
             frame(t, 3, 0);
             t.copyPixels(*piece, piece->rect(), Point(1, 30), nullptr, nullptr, true);
         }},
        {"nothing drawn", [](BitmapData&) {}},
        {"another kind of step", [&](BitmapData& t) {
             frame(t, 1, 0);
             t.fillRect(Rectangle(5, 5, 7, 7), 0xFF0000FF);
         }},
        {"a source drawn into after its copy", [&](BitmapData& t) {
             auto source = tiles->clone();
             t.copyPixels(*source, source->rect(), Point(3, 2), nullptr, nullptr, true);
             source->fillRect(Rectangle(0, 0, 20, 14), 0xFF00FF00);
             t.copyPixels(*piece, piece->rect(), Point(10, 6), nullptr, nullptr, true);
         }},
        {"a large source drawn into after its copy", [&](BitmapData& t) {
             const auto source = large();
             t.copyPixels(*source, Rectangle(0, 0, 20, 14), Point(3, 2), nullptr, nullptr, true);
             source->fillRect(Rectangle(0, 0, 20, 14), 0xFF00FF00);
             t.copyPixels(*piece, piece->rect(), Point(10, 6), nullptr, nullptr, true);
         }, [&](BitmapData& t) {
             t.copyPixels(*large(), Rectangle(0, 0, 20, 14), Point(3, 2), nullptr, nullptr, true);
             t.copyPixels(*piece, piece->rect(), Point(10, 6), nullptr, nullptr, true);
         }},
        {"a bitmap drawn through a matrix, the same again", [&](BitmapData& t) { scaled(t, piece); },
         [&](BitmapData& t) { scaled(t, piece); }},
        {"a bitmap drawn through a matrix, then something else", [&](BitmapData& t) {
             scaled(t, piece);
             t.copyPixels(*tiles, tiles->rect(), Point(20, 15), nullptr, nullptr, true);
         }, [&](BitmapData& t) {
             scaled(t, piece);
             t.copyPixels(*piece, piece->rect(), Point(20, 15), nullptr, nullptr, true);
         }},
        {"a bitmap drawn through a matrix, its pixels drawn into afterwards", [&](BitmapData& t) {
             auto source = piece->clone();
             scaled(t, source);
             source->fillRect(Rectangle(0, 0, 20, 14), 0xFF00FF00);
             t.copyPixels(*tiles, tiles->rect(), Point(20, 15), nullptr, nullptr, true);
         }, [&](BitmapData& t) {
             scaled(t, piece);
             t.copyPixels(*piece, piece->rect(), Point(20, 15), nullptr, nullptr, true);
         }},
        {"read half way", [&](BitmapData& t) {
             frame(t, 1, 0);
             (void)t.getPixel32(4, 3);
             t.copyPixels(*piece, piece->rect(), Point(10, 6), nullptr, nullptr, true);
             t.copyPixels(*tiles, Rectangle(2, 2, 9, 5), Point(30, 20), nullptr, nullptr, false);
         }},
    };
    for (const Case& c : cases) {
        auto shown = std::make_shared<Bitmap>(std::make_shared<BitmapData>(48, 36, true, 0));
        BitmapData& t = *shown->bitmapData();
        if (c.first) c.first(t);
        else frame(t, 3, 0);
        t.fillRect(t.rect(), 0);
        c.again(t);
        BitmapData reference(48, 36, true, 0);
        c.again(reference);
        EXPECT_EQ(t.contentKey(), reference.contentKey()) << c.what;
        // The premultiplied copy a composition reads agrees too.
        BitmapData readBack(48, 36, true, 0xFF204060), referenceBack(48, 36, true, 0xFF204060);
        readBack.draw(t);
        referenceBack.draw(reference);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 48; ++x) {
                ASSERT_EQ(t.getPixel32(x, y), reference.getPixel32(x, y)) << c.what << " at " << x << ", " << y;
                ASSERT_EQ(readBack.getPixel32(x, y), referenceBack.getPixel32(x, y)) << c.what << " at " << x << ", " << y;
            }
    }
}

// A sprite sheet's frame copied whole into its buffer again and again: the
// buffer is known by the frame it shows, not by every frame shown before.
TEST(GfxDrawLog, ACopyOverEveryPixelStartsTheLogAgain) {
    const auto a = sprite(2), b = sprite(6);
    BitmapData buffer(20, 14, true, 0);
    buffer.copyPixels(*a, a->rect(), Point(0, 0));
    const uint64_t showingA = buffer.contentKey();
    buffer.copyPixels(*b, b->rect(), Point(0, 0));
    EXPECT_NE(buffer.contentKey(), showingA);
    buffer.copyPixels(*a, a->rect(), Point(0, 0));
    EXPECT_EQ(buffer.contentKey(), showingA);
    ASSERT_NE(BitmapAccess::log(buffer), nullptr);
    EXPECT_EQ(BitmapAccess::log(buffer)->steps().size(), 1u);
    // Laid over what was there, the copy keeps it.
    buffer.copyPixels(*b, b->rect(), Point(0, 0), nullptr, nullptr, true);
    EXPECT_EQ(BitmapAccess::log(buffer)->steps().size(), 2u);
}
