#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrameCompare.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/detail/FrameDamage.h"

using namespace platform;

namespace {

std::shared_ptr<Shape> disc(uint32_t rgb, double x, double y, double r) {
    auto s = std::make_shared<Shape>();
    s->graphics().lineStyle(3, 0x000000);
    s->graphics().beginFill(rgb);
    s->graphics().drawCircle(0, 0, r);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

std::shared_ptr<BitmapData> pattern(int w, int h, uint32_t seed) {
    auto b = std::make_shared<BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->setPixel32(x, y, ((x * 7 + y * 13 + seed) % 255) << 24 | (seed * 0x10101 + x * 3));
    return b;
}

// A 320 × 240 stage of as many pixels, over a patterned bitmap.
std::shared_ptr<Stage> patternedStage() {
    auto stage = std::make_shared<Stage>(320, 240);
    stage->setSize(320, 240, 320, 240);
    stage->setColor(0xE0E8F0);
    stage->addChild(std::make_shared<Bitmap>(pattern(320, 240, 3)));
    return stage;
}

} // namespace

// Every kind of change the display list knows, each composed by areas and
// compared with the whole composition, on a frame of the given pixel size.
frametest::FrameCompare playChanges(int pixelWidth, int pixelHeight) {
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setSize(400, 300, pixelWidth, pixelHeight);
    stage->setColor(0xF0F0E0);
    frametest::FrameCompare cmp;

    auto back = std::make_shared<Bitmap>(pattern(400, 300, 5));
    stage->addChild(back);
    auto scaledSharp = std::make_shared<Bitmap>(pattern(60, 40, 9));
    scaledSharp->setScaleX(1.37);
    scaledSharp->setScaleY(1.5);
    scaledSharp->setX(20.5);
    scaledSharp->setY(100);
    stage->addChild(scaledSharp);
    auto scaledSmooth = std::make_shared<Bitmap>(pattern(60, 40, 77), "auto", true);
    scaledSmooth->setScaleX(1.5);
    scaledSmooth->setScaleY(1.5);
    scaledSmooth->setRotation(10);
    scaledSmooth->setY(140);
    stage->addChild(scaledSmooth);
    auto a = disc(0xFF8080, 60, 60, 25);
    auto b = disc(0x80A0FF, 80, 70, 25);
    stage->addChild(a);
    stage->addChild(b);
    auto group = std::make_shared<Sprite>();
    group->addChild(disc(0x40C040, 0, 0, 20));
    group->addChild(disc(0xC0C040, 20, 10, 20));
    group->setX(200);
    group->setY(150);
    stage->addChild(group);
    auto text = std::make_shared<TextField>();
    text->setText("Hydrogen");
    text->setX(250);
    text->setY(30);
    stage->addChild(text);
    auto scrolled = std::make_shared<Sprite>();
    scrolled->addChild(disc(0xFF00FF, 30, 30, 40));
    scrolled->setScrollRect(Rectangle(0, 0, 50, 50));
    scrolled->setX(300);
    scrolled->setY(200);
    stage->addChild(scrolled);
    auto masked = std::make_shared<Sprite>();
    masked->addChild(disc(0x00FFFF, 0, 0, 30));
    auto mask = disc(0, 110, 230, 18);
    stage->addChild(mask);
    masked->setMask(mask);
    masked->setX(100);
    masked->setY(220);
    stage->addChild(masked);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"first frame", [] {}},
        {"nothing", [] {}},
        {"a move by a fraction of a pixel", [&] { a->setX(61.3); }},
        {"a move over scaled bitmaps", [&] { a->setY(150); }},
        {"back again", [&] { a->setY(60); }},
        {"a move across another", [&] { a->setX(95); }},
        {"a property set to its value", [&] { a->setY(60); b->setAlpha(1); }},
        {"z-order swapped", [&] { stage->setChildIndex(a, stage->numChildren() - 1); }},
        {"alpha on a group (a layer)", [&] { group->setAlpha(0.5); }},
        {"a child inside a layer", [&] { group->getChildAt(0)->setX(-10); }},
        {"a scale and a turn", [&] { b->setScaleX(1.5); b->setRotation(30); }},
        {"colour transform", [&] { a->setColorTransform(ColorTransform(0.5, 1, 1, 1, 40, 0, 0, 0)); }},
        {"a text changed", [&] { text->setText("Oxygen"); }},
        {"a text set to the same", [&] { text->setText("Oxygen"); }},
        {"scroll rectangle moved", [&] { scrolled->setScrollRect(Rectangle(10, 5, 50, 50)); }},
        {"mask moved", [&] { mask->setX(120); }},
        {"masked content moved", [&] { masked->getChildAt(0)->setY(8); }},
        {"bitmap pixels", [&] { back->bitmapData()->fillRect(Rectangle(10, 10, 30, 20), 0xFF204080); }},
        {"bitmap redrawn alike", [&] { back->bitmapData()->fillRect(Rectangle(10, 10, 30, 20), 0xFF204080); }},
        {"bitmap swapped for an alike one", [&] { back->setBitmapData(back->bitmapData()->clone()); }},
        {"graphics redrawn alike", [&] {
             b->graphics().clear();
             b->graphics().lineStyle(3, 0x000000);
             b->graphics().beginFill(0x80A0FF);
             b->graphics().drawCircle(0, 0, 25);
             b->graphics().endFill();
         }},
        {"erase blend", [&] { group->setBlendMode("erase"); }},
        {"alpha blend", [&] { b->setBlendMode("alpha"); }},
        {"hidden", [&] { group->setVisible(false); }},
        {"removed", [&] { stage->removeChild(b); }},
        {"added off the frame edge", [&] { stage->addChild(disc(0x123456, 395, 295, 30)); }},
        {"background colour", [&] { stage->setColor(0x202020); }},
        {"frame resized", [&] { stage->setSize(400, 300, pixelWidth * 2, pixelHeight * 2); }},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_TRUE(cmp.check(*stage, s.what));
        const bool same = std::string(s.what).find("alike") != std::string::npos ||
                          std::string(s.what).find("same") != std::string::npos ||
                          std::string(s.what).find("value") != std::string::npos || std::string(s.what) == "nothing";
        if (same) {
            EXPECT_EQ(cmp.lastShare, 0) << s.what << ": an identical picture composes nothing";
        }
    }
    return cmp;
}

TEST(GfxDamage, EveryChangeComposesByAreasToTheWholePicture) {
    const frametest::FrameCompare cmp = playChanges(400, 300);
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.partial, 15) << "most changes compose only part of the frame";
}

// Scaled up, every bitmap is stepped through at a fraction of a pixel.
TEST(GfxDamage, AScaledUpFrameComposedByAreasIsTheWholePicture) {
    const frametest::FrameCompare cmp = playChanges(600, 450);
    EXPECT_EQ(cmp.mismatches, 0);
}

// A large buffer pair drawn anew every frame, as the engine's screen does:
// while it moves every frame composes exactly, and once it rests the frames
// compose nothing again (within a second).
TEST(GfxDamage, ALargeBufferRedrawnEveryFrameComesToRest) {
    auto stage = std::make_shared<Stage>(640, 640);
    stage->setSize(640, 640, 640, 640);
    stage->setColor(0xF0F0E0);
    frametest::FrameCompare cmp;
    std::shared_ptr<Bitmap> buffers[2] = {std::make_shared<Bitmap>(std::make_shared<BitmapData>(600, 600, true, 0)),
                                          std::make_shared<Bitmap>(std::make_shared<BitmapData>(600, 600, true, 0))};
    for (auto& b : buffers) stage->addChild(b);
    cmp.check(*stage, "first frame");
    for (int frame = 0; frame < 120; ++frame) {
        const int shown = frame % 2;
        const double x = frame < 25 ? 10.0 + 7 * frame : 500;
        BitmapData& data = *buffers[shown]->bitmapData();
        data.fillRect(data.rect(), 0);
        data.fillRect(Rectangle(x, 300, 40, 40), 0xFF2060A0);
        buffers[shown]->setVisible(true);
        buffers[1 - shown]->setVisible(false);
        cmp.check(*stage, "frame " + std::to_string(frame));
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_EQ(cmp.lastShare, 0) << "a buffer drawn alike frame after frame composes nothing";
}

// Things moving every frame over layers that keep still, as a level at rest
// (a turning ring, orbiting electrons over the board): the still layers are
// kept composed and the movers painted over them, and every frame is still
// the whole composition, through the still layers' own changes: a layer
// that starts and stops moving, one put above a mover or taken away, a
// layer's blend, the frame's colour and size.
TEST(GfxDamage, MoversOverStillLayersComposeToTheWholePicture) {
    auto stage = patternedStage();
    frametest::FrameCompare cmp;
    auto board = disc(0xFFD060, 160, 120, 70);
    stage->addChild(board);
    auto atom = disc(0xFF8080, 100, 100, 30);
    stage->addChild(atom);
    auto ring = std::make_shared<Bitmap>(pattern(50, 50, 41), "auto", true);
    ring->setX(150);
    ring->setY(110);
    stage->addChild(ring);
    auto electron = disc(0x202020, 40, 40, 6);
    stage->addChild(electron);
    auto cover = std::make_shared<Bitmap>(pattern(60, 240, 90)); // still, above the movers
    cover->setX(250);
    stage->addChild(cover);

    for (int frame = 0; frame < 120; ++frame) {
        ring->setRotation(frame * 0.25);
        electron->setX(40 + 2.5 * frame); // passes under the cover from frame 84 on
        if (frame == 30) atom->setY(104);  // moves for a few frames, then keeps still again
        if (frame == 32) atom->setY(108);
        if (frame == 50) stage->setChildIndex(atom, stage->numChildren() - 1); // now above the ring
        if (frame == 60) board->setBlendMode("multiply");
        if (frame == 70) stage->removeChild(cover);
        if (frame == 78) stage->addChild(cover);
        if (frame == 95) stage->setColor(0x303030);
        if (frame == 105) stage->setSize(320, 240, 480, 360);
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.overStill, 60) << "most frames paint the movers over the kept still layers";
}

// A pulsing thing under still ones, as a corner piece under the atom on it
// and the atom's label: the still things over it are painted with it, over
// the rest kept still, so its area too is served from the still layers, and
// every frame is the whole composition, through the still thing over it
// moving away and back and keeping still again.
TEST(GfxDamage, StillThingsOverAPulsingOneLeaveItsAreaToTheStillLayers) {
    auto stage = patternedStage();
    frametest::FrameCompare cmp;
    stage->addChild(disc(0xFFD060, 160, 120, 70)); // the board, still
    auto piece = disc(0x40A0E0, 120, 100, 24);     // pulses every frame
    stage->addChild(piece);
    auto atom = std::make_shared<Bitmap>(pattern(40, 40, 61)); // still, over the piece
    atom->setX(110);
    atom->setY(90);
    stage->addChild(atom);
    auto label = std::make_shared<Bitmap>(pattern(30, 12, 73)); // still, over the atom only
    label->setX(135);
    label->setY(125);
    stage->addChild(label);
    stage->addChild(disc(0x208020, 260, 60, 20)); // still, away from the rest

    int served = 0, pulsed = 0;
    for (int frame = 0; frame < 80; ++frame) {
        piece->setAlpha(0.6 + 0.4 * std::sin(frame * 0.3));
        if (frame == 40) atom->setX(150);
        if (frame == 42) atom->setX(110);
        const int before = cmp.overStill;
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
        // Once all but the piece kept still for a while, only the piece changes.
        if ((frame >= 20 && frame < 40) || frame >= 60) {
            ++pulsed;
            served += cmp.overStill - before;
        }
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_EQ(served, pulsed) << "the pulsing piece's area is served from the kept still layers";
}

// Round things whose boxes meet a pulsing one's, as atoms round a corner
// piece: where the boxes meet only in the empty corners of either, the still
// one may keep to the still layers; where their pixels meet, it must be
// painted over the pulsing one. Either way every frame is the whole
// composition, as the pulse takes the pieces' boxes further in and out.
TEST(GfxDamage, StillThingsMeetingAPulsingOneWhereEitherShowsNothingComposeToTheWholePicture) {
    auto stage = patternedStage();
    frametest::FrameCompare cmp;
    stage->addChild(disc(0xFFD060, 160, 120, 70)); // the board, still
    auto piece = std::make_shared<Shape>();        // a ring, pulsing
    piece->graphics().lineStyle(4, 0x2040A0);
    piece->graphics().drawCircle(0, 0, 18);
    piece->setX(120);
    piece->setY(100);
    stage->addChild(piece);
    auto corner = std::make_shared<Bitmap>(pattern(24, 24, 19)); // a still square whose pixels reach under the ring's box
    corner->setX(90);
    corner->setY(70);
    stage->addChild(corner);
    stage->addChild(disc(0xFF8080, 152, 132, 20)); // still, its box meeting the ring's at their empty corners
    stage->addChild(disc(0x80FF80, 148, 100, 16)); // still, over the ring's own pixels
    stage->addChild(disc(0x8080FF, 94, 128, 14));  // still, its box corner over the ring's edge

    for (int frame = 0; frame < 90; ++frame) {
        const double pulse = 1 + 0.25 * std::sin(frame * 0.2);
        piece->setScaleX(pulse);
        piece->setScaleY(pulse);
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.overStill, 60);
}

// Pictures pulsing in strength over still layers, as a prompt fading in and
// out: a drawing, an enlarged bitmap and a text, inside a group that is
// half seen itself, swept through every strength from none to past full,
// and every frame is the whole composition.
TEST(GfxDamage, PicturesPulsingInStrengthComposeToTheWholePicture) {
    auto stage = patternedStage();
    frametest::FrameCompare cmp;
    stage->addChild(disc(0xFFD060, 160, 120, 70)); // still, under the pulsing ones
    auto group = std::make_shared<Sprite>();
    group->setAlpha(0.8);
    stage->addChild(group);
    auto shape = disc(0x4060C0, 90, 90, 26);
    group->addChild(shape);
    auto enlarged = std::make_shared<Bitmap>(pattern(30, 20, 53), "auto", true);
    enlarged->setScaleX(2);
    enlarged->setScaleY(1.5);
    enlarged->setX(150);
    enlarged->setY(60);
    stage->addChild(enlarged);
    auto text = std::make_shared<TextField>();
    text->setText("Start");
    text->setX(140);
    text->setY(150);
    stage->addChild(text);
    for (int frame = 0; frame < 300; ++frame) {
        const double strength = frame * (1.2 / 299);
        shape->setAlpha(strength);
        enlarged->setAlpha(1.2 - strength);
        text->setAlpha(strength);
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.overStill, 280) << "the pulsing pictures are laid over the kept still layers";
}

// A mover deep in a clipped, moved group, beside still things in the same
// group and in a group beside it: painted over the still layers, it is reached
// through its own branch only, and every frame is the whole composition.
TEST(GfxDamage, AMoverInsideGroupsComposesToTheWholePicture) {
    auto stage = patternedStage();
    frametest::FrameCompare cmp;
    auto beside = std::make_shared<Sprite>();
    beside->addChild(disc(0x40C040, 60, 60, 25));
    stage->addChild(beside);
    auto outer = std::make_shared<Sprite>();
    outer->setX(30.5);
    outer->setY(20);
    outer->setScaleX(1.25);
    stage->addChild(outer);
    auto inner = std::make_shared<Sprite>();
    inner->setScrollRect(Rectangle(0, 0, 200, 120));
    inner->setY(40);
    outer->addChild(inner);
    inner->addChild(disc(0xFFD060, 100, 60, 40)); // still, under the mover
    auto electron = disc(0x202020, 10, 50, 8);
    inner->addChild(electron);
    inner->addChild(std::make_shared<Bitmap>(pattern(30, 120, 17))); // still, over it
    for (int frame = 0; frame < 40; ++frame) {
        electron->setX(10 + 6 * frame); // leaves the scroll rectangle at the end
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.overStill, 25) << "the mover is painted over the kept still layers";
}

// A screen buffer cleared every frame lies over everything, transparent:
// things moving beneath it are still painted over the kept still layers,
// and every frame is the whole composition, through frames that draw into
// the buffer and a colour offset that makes its transparent pixels show.
TEST(GfxDamage, AClearedBufferOverMoversLeavesThemOverTheStillLayers) {
    auto stage = patternedStage();
    frametest::FrameCompare cmp;
    auto electron = disc(0x202020, 40, 40, 6);
    stage->addChild(electron);
    auto pixels = std::make_shared<BitmapData>(320, 240, true, 0);
    auto buffer = std::make_shared<Bitmap>(pixels);
    stage->addChild(buffer);
    const Rectangle all(0, 0, 320, 240);

    int overStillWhileClear = 0;
    for (int frame = 0; frame < 60; ++frame) {
        electron->setX(40 + 3 * frame);
        pixels->fillRect(all, 0);
        if (frame >= 20 && frame < 24) pixels->fillRect(Rectangle(30 + 4 * frame, 30, 20, 20), 0x8040A0FF);
        if (frame == 40) {
            ColorTransform shows;
            shows.alphaOffset = 40;
            buffer->setColorTransform(shows);
        }
        const int before = cmp.overStill;
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
        if ((frame < 20 || frame >= 26) && frame < 40) overStillWhileClear += cmp.overStill - before;
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(overStillWhileClear, 25) << "the mover is painted over the kept still layers under the clear buffer";
}

namespace {

// A ring in the middle of a square picture with room round it, as the
// level's turning border is drawn, its edge hard so the least reach of a
// smoothed sample past it shows.
std::shared_ptr<BitmapData> ringPicture(int side, double radius) {
    auto data = std::make_shared<BitmapData>(side, side, true, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
            if (std::abs(d - radius) < 3) data->setPixel32(x, y, 0xFF202020);
        }
    return data;
}

} // namespace

// A turning ring composes only round its own pixels, not the whole turned
// square, and every frame is still the whole composition: smoothed or not,
// enlarged a great deal (a smoothed sample half a picture pixel outside
// still shows), redrawn while it turns, and under a colour offset that
// shows the transparent pixels too.
TEST(GfxDamage, ATurningRingComposesRoundItsPixels) {
    struct Case {
        const char* what;
        int side;
        double radius;
        bool smoothing;
        double scale;
        ColorTransform colour;
        bool tight;
    };
    const Case cases[] = {
        {"smoothed", 120, 30, true, 1, ColorTransform(), true},
        {"sharp", 120, 30, false, 1, ColorTransform(), true},
        {"smoothed, enlarged twelve times", 20, 4, true, 12, ColorTransform(), true},
        {"alpha offset", 120, 30, true, 1, ColorTransform(1, 1, 1, 1, 0, 0, 0, 40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = std::make_shared<Stage>(400, 300);
        stage->setSize(400, 300, 400, 300);
        stage->setColor(0xE0E8F0);
        stage->addChild(std::make_shared<Bitmap>(pattern(400, 300, 3)));
        auto turn = std::make_shared<Sprite>();
        turn->setX(200.3);
        turn->setY(150.6);
        turn->setScaleX(c.scale);
        turn->setScaleY(c.scale);
        turn->setColorTransform(c.colour);
        stage->addChild(turn);
        auto ring = std::make_shared<Bitmap>(ringPicture(c.side, c.radius), "auto", c.smoothing);
        ring->setX(-c.side / 2.0);
        ring->setY(-c.side / 2.0);
        turn->addChild(ring);
        frametest::FrameCompare cmp;
        double most = 0; // the largest share a turning frame composed after the first few
        for (int frame = 0; frame < 40; ++frame) {
            turn->setRotation(frame * 7.5);
            if (frame == 20) ring->setBitmapData(ringPicture(c.side, c.radius * 1.3));
            if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
            if (frame >= 3 && frame != 20 && frame != 21) most = std::max(most, cmp.lastShare);
        }
        EXPECT_EQ(cmp.mismatches, 0);
        // The turned square's bounds at 45°: its side times √2, times the scale.
        const double squareSide = std::min(c.side * 1.4142 * c.scale, 400.0);
        const double square = squareSide * std::min(squareSide, 300.0) / (400.0 * 300);
        if (c.tight) {
            EXPECT_LT(most, 0.7 * square) << "a turning ring composes round its own pixels";
        } else {
            EXPECT_GT(most, 0.9 * square) << "a colour offset shows the whole turned square";
        }
    }
}

// Small pictures moving over still layers, each in a way that decides
// whether its pixels can be laid straight over the still picture or must be
// painted as the walk paints them, and every frame is the whole composition.
TEST(GfxDamage, MovingPicturesOverStillLayersComposeToTheWholePicture) {
    struct Case {
        const char* what;
        std::function<void(Sprite& holder, Bitmap& mover)> set;
    };
    const Case cases[] = {
        {"on whole pixels", [](Sprite&, Bitmap&) {}},
        {"between pixels", [](Sprite&, Bitmap& b) { b.setPixelSnapping("never"); }},
        {"half seen", [](Sprite&, Bitmap& b) { b.setAlpha(0.5); }},
        {"tinted", [](Sprite&, Bitmap& b) { b.setColorTransform(ColorTransform(0.5, 1, 1, 1, 0, 0, 0, 0)); }},
        {"enlarged", [](Sprite&, Bitmap& b) { b.setScaleX(2); }},
        {"multiplied", [](Sprite&, Bitmap& b) { b.setBlendMode("multiply"); }},
        {"in a scroll rectangle", [](Sprite& s, Bitmap&) { s.setScrollRect(Rectangle(3.5, 0, 250, 200)); }},
        {"too large to lay by hand", [](Sprite&, Bitmap& b) { b.setBitmapData(pattern(300, 230, 11)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = patternedStage();
        stage->addChild(disc(0xFFD060, 160, 120, 70)); // still, under everything that moves
        auto holder = std::make_shared<Sprite>();
        stage->addChild(holder);
        auto mover = std::make_shared<Bitmap>(pattern(40, 30, 29));
        holder->addChild(mover);
        // A picture drawn anew in place every frame, as a marching outline,
        // whose lines cross where the areas they change overlap, and a
        // second mover that passes over the first.
        auto outline = std::make_shared<BitmapData>(140, 140, true, 0);
        auto outlined = std::make_shared<Bitmap>(outline);
        outlined->setX(100);
        outlined->setY(50);
        stage->addChild(outlined);
        auto over = std::make_shared<Bitmap>(pattern(20, 20, 47));
        stage->addChild(over);
        c.set(*holder, *mover);
        frametest::FrameCompare cmp;
        for (int frame = 0; frame < 30; ++frame) {
            mover->setX(20 + 4.5 * frame);
            mover->setY(60.25 + frame);
            over->setX(200 - 5 * frame);
            over->setY(80);
            outline->fillRect(Rectangle(0, 0, 140, 140), 0);
            outline->fillRect(Rectangle(0, frame * 3 % 137, 140, 3), 0x80A02060);
            outline->fillRect(Rectangle(frame * 5 % 137, 0, 3, 140), 0x802060A0);
            if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
        }
        EXPECT_EQ(cmp.mismatches, 0);
        EXPECT_GE(cmp.overStill, 20) << "the movers are painted over the kept still layers";
    }
}

// Changed areas are joined greedily: while some pair's union adds little
// (or there are many), the first of the cheapest pairs in the order (i, j)
// becomes one. The kept table of costs must join the very same pairs as
// trying every pair again after each join.
TEST(GfxDamage, JoiningChangedAreasPicksThePairsATrialOfEveryPairPicks) {
    using detail::PixelRect;
    auto unite = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    };
    auto everyPair = [&](std::vector<PixelRect> rects) {
        while (rects.size() > 1) {
            size_t bi = 0, bj = 1;
            long long best = 0;
            bool found = false;
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const long long extra = unite(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                    if (!found || extra < best) {
                        best = extra;
                        bi = i;
                        bj = j;
                        found = true;
                    }
                }
            if (best > 4096 && rects.size() <= 24) break;
            rects[bi] = unite(rects[bi], rects[bj]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        }
        return rects;
    };
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int round = 0; round < 300; ++round) {
        const int count = round < 64 ? round : next(64);
        std::vector<PixelRect> rects;
        for (int k = 0; k < count; ++k) {
            // Movers of a few sizes on a 1920 × 1080 frame, some on one
            // grid so that many joins cost the same.
            const int size = (k % 3 == 0) ? 53 : (k % 3 == 1) ? 29 : 8 + next(200);
            const int x = (round % 2) ? next(1700) : 60 * next(28), y = (round % 2) ? next(860) : 60 * next(14);
            rects.push_back({x, y, x + size, y + (k % 4 == 0 ? 7 : size)});
        }
        const std::vector<PixelRect> want = everyPair(rects);
        const std::vector<PixelRect> got = detail::FrameDamage::simplify(rects, 1920, 1080);
        ASSERT_EQ(got.size(), want.size()) << "round " << round;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(got[i] == want[i]) << "round " << round << ", area " << i;
    }
}


TEST(GfxDamage, AreasThatCostNothingJoinedAreJoinedBeforeTheWeighing) {
    using detail::PixelRect;
    // An electron's disc and dot, before and after a step of a third of a
    // pixel, and a mover far from them.
    std::vector<PixelRect> electron = {{100, 100, 132, 132}, {107, 107, 125, 125}, {300, 40, 340, 80},
                                       {101, 100, 133, 132}, {108, 107, 126, 125}, {0, 0, 0, 5}};
    detail::FrameDamage::absorb(electron);
    ASSERT_EQ(electron.size(), 2u);
    EXPECT_TRUE((electron[0] == PixelRect{100, 100, 133, 132}));
    EXPECT_TRUE((electron[1] == PixelRect{300, 40, 340, 80}));

    // Whatever comes in, every area is still covered, by fewer rectangles
    // of no more pixels in all.
    uint32_t seed = 777;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<PixelRect> rects;
        const int count = next(80);
        for (int k = 0; k < count; ++k) {
            const int x = next(600), y = next(400), w = 1 + next(60), h = 1 + next(60);
            rects.push_back({x, y, x + w, y + h});
            if (next(2)) rects.push_back({x + next(3), y + next(3), x + w + next(3), y + h});
        }
        std::vector<PixelRect> joined = rects;
        detail::FrameDamage::absorb(joined);
        long long before = 0, after = 0;
        for (const PixelRect& r : rects) before += r.area();
        for (const PixelRect& r : joined) after += r.area();
        EXPECT_LE(joined.size(), rects.size());
        EXPECT_LE(after, before) << "round " << round;
        for (const PixelRect& r : rects) {
            if (r.empty()) continue;
            const bool covered = std::any_of(joined.begin(), joined.end(), [&](const PixelRect& j) {
                return j.x0 <= r.x0 && j.y0 <= r.y0 && r.x1 <= j.x1 && r.y1 <= j.y1;
            });
            EXPECT_TRUE(covered) << "round " << round;
        }
    }
}

// Rows of the still picture in one colour are filled into the frame rather
// than copied. A mover crossing rows of one colour and rows that are not,
// a still thing coming onto rows that were one colour, one leaving rows
// that become so, and a backdrop that changes colour: every frame composed
// by areas must be the whole composition.
TEST(GfxDamage, MoversOverRowsOfOneColourComposeToTheWholePicture) {
    auto stage = std::make_shared<Stage>(320, 240);
    stage->setSize(320, 240, 320, 240);
    stage->setColor(0xE0E8F0);
    auto backdrop = std::make_shared<BitmapData>(1, 1, false, 0xFFFDFDFD);
    auto back = std::make_shared<Bitmap>(backdrop);
    back->setScaleX(320);
    back->setScaleY(240);
    stage->addChild(back);
    stage->addChild(disc(0xFFD060, 160, 170, 40)); // rows 128 to 212 are not one colour
    auto arriving = std::make_shared<Bitmap>(pattern(30, 20, 17));
    arriving->setX(250);
    arriving->setY(40);
    auto leaving = std::make_shared<Bitmap>(pattern(30, 20, 23));
    leaving->setX(20);
    leaving->setY(90);
    stage->addChild(leaving);
    // Partly clear, as text, and as wide as the frame: it sweeps every row.
    auto mover = std::make_shared<Bitmap>(pattern(300, 40, 29));
    stage->addChild(mover);
    frametest::FrameCompare cmp;
    for (int frame = 0; frame < 60; ++frame) {
        mover->setX(10 + frame % 2);
        mover->setY(frame * 9 % 220);
        if (frame == 15) stage->addChild(arriving);
        if (frame == 30) stage->removeChild(leaving);
        if (frame == 45) backdrop->setPixel32(0, 0, 0xFF204060);
        if (!cmp.check(*stage, "frame " + std::to_string(frame))) break;
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.overStill, 40) << "the mover is laid over the kept still layers";
}
