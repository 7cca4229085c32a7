/*
 * Tests three small helpers of the shell without the full game: resizing and snapshots of
 * pictures, the frame rate meter, and the hidden text field behind copy and paste. The picture
 * tests build their input in memory and check sizes and single pixels. The meter and the paste
 * helper keep static state, so their tests set it up by hand and undo it at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/EngineTestSupport.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "shell/CopyPaste.h"
#include "shell/FPS.h"
#include "shell/ImageUtils.h"

namespace {

// A 100 × 50 picture: red left half, blue right half, opaque.
std::shared_ptr<platform::BitmapData> source() {
    auto p = std::make_shared<platform::BitmapData>(100, 50, true, 0xFFFF0000);
    p->fillRect({50, 0, 50, 50}, 0xFF0000FF);
    return p;
}

// Pixels are 0xAARRGGBB, so the top byte is the alpha: 0xFFFF0000 gives 255.
uint32_t alphaAt(const platform::BitmapData& p, int x, int y) { return p.getPixel32(x, y) >> 24; }

TEST(ImageUtils, EachStyleGivesItsSizeAndPlacement) {
    const auto src = source();
    struct Case {
        const char* style;
        double w, h;
        int resultW, resultH;
    };
    // The source is 100 × 50. For 50 × 50 the side scales are 0.5 and 1: constrainProportions
    // takes the smaller and gives 50 × 25, crop takes the larger and gives 100 × 50. For crop at
    // 300 × 100 they are 3 and 2, so the result is 300 × 150. A zero side follows from the other:
    // height 20 is a scale of 0.4, hence width 40. Two zeros keep the size.
    const Case cases[] = {
        {"constrainProportions", 50, 50, 50, 25},
        {"crop", 50, 50, 100, 50},
        {"stretch", 50, 50, 50, 50},
        {"center", 50, 50, 50, 50},
        {"constrainProportions", 0, 20, 40, 20},
        {"stretch", 0, 20, 40, 20},
        {"constrainProportions", 0, 0, 100, 50},
        {"crop", 300, 100, 300, 150},
        {"stretch", 50, 100, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto r = ImageUtils::resizeImage(*src, c.w, c.h, c.style);
        EXPECT_EQ(r->width(), c.resultW);
        EXPECT_EQ(r->height(), c.resultH);
        EXPECT_TRUE(r->transparent());
    }
    EXPECT_EQ(src->width(), 100) << "the source is not changed";

    // Stretched: squeezed, both colours fill the whole height.
    const auto stretched = ImageUtils::resizeImage(*src, 50, 50, "stretch");
    // The colours meet at x = 25 after squeezing, so x = 5 and x = 45 lie well inside each half.
    EXPECT_EQ(stretched->getPixel(5, 45), 0xFF0000u);
    EXPECT_EQ(stretched->getPixel(45, 5), 0x0000FFu);
    // Centred: 50 × 25 in the middle, transparent above and below.
    const auto centred = ImageUtils::resizeImage(*src, 50, 50, "center");
    // The picture is 25 rows high in a field of 50, which leaves 12.5 rows free on each side. Rows
    // 5 and 44 are outside it and row 25 is inside.
    EXPECT_EQ(alphaAt(*centred, 25, 5), 0u);
    EXPECT_EQ(alphaAt(*centred, 25, 44), 0u);
    EXPECT_EQ(alphaAt(*centred, 5, 25), 255u);
    EXPECT_EQ(centred->getPixel(5, 25), 0xFF0000u);
    EXPECT_EQ(centred->getPixel(45, 25), 0x0000FFu);
    // The default style is constrainProportions.
    EXPECT_EQ(ImageUtils::resizeImage(*src, 50, 50)->height(), 25);
}

TEST(ImageUtils, AQuarterIsReachedThroughAHalfAndBadRequestsAreRefused) {
    // A one-pixel checkerboard: halving twice averages it to grey; a single
    // quarter step would sample it and keep hard colours.
    auto checker = std::make_shared<platform::BitmapData>(64, 64, true, 0xFF000000);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            if ((x + y) % 2)
                checker->setPixel32(x, y, 0xFFFFFFFF);
    const auto quarter = ImageUtils::resizeImage(*checker, 16, 16, "stretch");
    ASSERT_EQ(quarter->width(), 16);
    // Each 2 × 2 block holds two black and two white pixels, so its mean is near 0x80. The bounds
    // leave room for rounding but exclude pure black and white.
    const uint32_t grey = quarter->getPixel(8, 8) & 0xFF;
    EXPECT_GT(grey, 0x50u);
    EXPECT_LT(grey, 0xB0u);

    try {
        ImageUtils::resizeImage(*checker, 10, 10, "fill");
        // Reached only if nothing was thrown; FAIL then records the failure and returns from the
        // test.
        FAIL() << "an unknown style is refused";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(),
                     "Invalid resizeStyle provided. Use options available on the ImageResizeStyle lookup class");
    }
    try {
        ImageUtils::resizeImage(*checker, 100000, 10, "stretch");
        FAIL() << "a picture too big to make is refused";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find(" Invalid width and height: 100000x10."), std::string::npos) << e.what();
    }
}

TEST(ImageUtils, ASnapshotOfAPictureIsThePictureOrItsResizedClip) {
    const auto src = source();
    EXPECT_EQ(ImageUtils::snapshot(src), src) << "no sizes: the source itself";
    // The clip covers x from 40 to 59 of the source. The colour edge at 50 therefore falls at x =
    // 10 of the result, between the two points checked.
    const auto clipped = ImageUtils::snapshot(src, 0, 0, "stretch", platform::Rectangle{40, 10, 20, 10});
    ASSERT_EQ(clipped->width(), 20);
    EXPECT_EQ(clipped->getPixel(5, 5), 0xFF0000u);
    EXPECT_EQ(clipped->getPixel(15, 5), 0x0000FFu);
    const auto resized = ImageUtils::snapshot(src, 50, 0);
    EXPECT_EQ(resized->width(), 50);
    EXPECT_EQ(resized->height(), 25);
}

TEST(FPS, SteadySixteenMillisecondFramesSettleAt62Point5WithOneListener) {
    enginetest::EngineState engine;
    // Puts the meter in its starting state whatever ran before. The sum must match the array: ten
    // entries of 1 make 10.
    FPS::started = false;
    FPS::frameTimes.fill(1);
    FPS::frameIndex = 0;
    FPS::frameTimeSum = 10;
    FPS::fps = 0;
    platform::Stage stage(970, 600);
    FPS::init(stage);
    FPS::init(stage); // the second call adds nothing
    for (int frame = 1; frame <= 10; ++frame) {
        engine.clock->advance(16);
        stage.enterFrame();
        // Until ten frames are in, the first entries of 1 ms still count.
        if (frame < 10) {
            // Each frame replaces one entry of 1 by 16. After three frames the sum is 48 + 7 = 55,
            // and ten frames in 55 ms are 10000 / 55, about 181.8 per second. After ten the sum is
            // 160, which gives 62.5.
            EXPECT_DOUBLE_EQ(FPS::fps, 10000.0 / (16.0 * frame + (10 - frame))) << frame;
        }
    }
    EXPECT_DOUBLE_EQ(FPS::fps, 62.5);
    engine.clock->advance(16);
    stage.enterFrame();
    EXPECT_DOUBLE_EQ(FPS::fps, 62.5) << "one listener: one measurement per frame";
    // The stage goes away with this test, so a later init must be free to listen to another one.
    FPS::started = false;
}

TEST(CopyPaste, APasteGoesToTheCallbackAndAnErrorInItIsTracedWithTheOfferRestored) {
    platform::Stage stage(970, 600);
    std::vector<std::string> pasted;
    CopyPaste::init(stage, [&pasted](const std::string& text) {
        // The text is noted before the throw, so "bad" appears in the list although its paste
        // fails.
        pasted.push_back(text);
        if (text == "bad")
            throw platform::Error("not a level");
    });
    CopyPaste::data = "Boffer";
    ASSERT_TRUE(CopyPaste::textfield);
    EXPECT_EQ(CopyPaste::textfield->alpha(), 0) << "invisible";
    EXPECT_EQ(CopyPaste::textfield->width(), 970);

    testing::internal::CaptureStderr();
    CopyPaste::updateFromCopyPaste("bad");
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("CopyPaste.updateFromCopyPaste: not a level"), std::string::npos) << trace;
    CopyPaste::updateFromCopyPaste("Bgood");
    EXPECT_EQ(pasted, (std::vector<std::string>{"bad", "Bgood"}));
    EXPECT_EQ(CopyPaste::textfield->text(), "Boffer") << "the field offers the text to copy again";
    EXPECT_EQ(stage.focus(), CopyPaste::textfield.get());
    // The callback refers to the local list and the field to the local stage, so neither may stay
    // in use after the test.
    CopyPaste::reset();
}

} // namespace
