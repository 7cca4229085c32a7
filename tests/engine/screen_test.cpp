/*
 * Follows a Screen through its frame cycle and checks what ends up visible on a stage. A frame
 * runs swap, which turns to the other of two base buffers, then refresh, which clears it, then
 * drawing into FP::buffer, then redraw, which shows the new buffer and hides the old. Calling
 * advance during a frame moves FP::buffer to a further transparent layer above, each layer having
 * its own pair of buffers. Display objects passed to addGraphic live in a container under the
 * buffers. The tests read the screen's inner bitmaps as well as rendered stage pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"

using namespace net::reruveruz;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<Screen> screen;

    ScreenTest() {
        // The Screen constructor takes no size, so the FP globals must be set before it runs; 8 by
        // 6 is what the capture test expects back.
        FP::engine = nullptr;
        FP::width = 8;
        FP::height = 6;
        FP::bounds = platform::Rectangle(0, 0, 8, 6);
        screen = std::make_shared<Screen>();
        FP::screen = screen;
    }
    bool shown(const std::shared_ptr<platform::Bitmap>& b) { return b->visible(); }
    bool base(int i) { return shown(screen->_bitmap[static_cast<size_t>(i)]); }
    // Here pair counts the advances, 0 being the first, and i picks the buffer of that pair, the
    // same side as the base buffer in use.
    bool layer(int pair, int i) {
        return shown(screen->_bitmapAdvance[static_cast<size_t>(pair)][static_cast<size_t>(i)]);
    }
    std::shared_ptr<platform::BitmapData> data(int i) { return screen->_bitmap[static_cast<size_t>(i)]->bitmapData(); }
};

} // namespace

TEST_F(ScreenTest, DoubleBufferingByVisibility) {
    EXPECT_EQ(FP::buffer, data(0));
    EXPECT_TRUE(base(0));
    EXPECT_FALSE(base(1));
    EXPECT_FALSE(layer(0, 0));
    EXPECT_FALSE(layer(0, 1));
    // The container, the two base buffers and the first advance pair, which exists before any
    // advance is made.
    EXPECT_EQ(screen->_sprite->numChildren(), 5);
    EXPECT_EQ(screen->_sprite->getChildAt(0), screen->_graphicContainer) << "platform objects lie under the buffers";

    screen->swap();
    EXPECT_EQ(FP::buffer, data(1));
    EXPECT_TRUE(base(0)) << "the last frame stays on show while the next is drawn";
    // A mark that must be gone after refresh, proving that the new frame does not start from old
    // pixels.
    FP::buffer->setPixel32(1, 1, 0xFF112233);
    screen->refresh();
    EXPECT_EQ(FP::buffer->getPixel32(1, 1), 0u);
    FP::buffer->setPixel32(2, 2, 0xFF445566); // a frame that shows something
    screen->redraw();
    EXPECT_TRUE(base(1));
    EXPECT_FALSE(base(0));
    EXPECT_FALSE(layer(0, 0));
    EXPECT_FALSE(layer(0, 1));
}

TEST_F(ScreenTest, AdvanceLayers) {
    // Frames that show something in each layer they use.
    auto mark = [] { FP::buffer->setPixel32(0, 0, 0xFF0000FF); };
    screen->swap(); // drawing buffer 1
    mark();
    screen->setLayerAlpha(0.5);
    EXPECT_EQ(screen->_graphicContainer->alpha(), 0.5) << "before any advance the container fades too";
    EXPECT_EQ(screen->_bitmap[1]->alpha(), 0.5);
    screen->advance();
    EXPECT_EQ(FP::buffer, screen->_bitmapAdvance[0][1]->bitmapData());
    mark();
    screen->setLayerAlpha(0.25);
    EXPECT_EQ(screen->_bitmapAdvance[0][1]->alpha(), 0.25);
    EXPECT_EQ(screen->_bitmap[1]->alpha(), 0.5);
    screen->redraw();
    EXPECT_TRUE(base(1));
    EXPECT_TRUE(layer(0, 1));

    screen->swap(); // buffer 0, no advance
    mark();
    EXPECT_EQ(screen->_bitmap[0]->alpha(), 1);
    // A fade lasts for one frame: the swap returns the container from 0.5 to full alpha, so a
    // layer alpha has to be set again each frame.
    EXPECT_EQ(screen->_graphicContainer->alpha(), 1);
    screen->redraw();
    EXPECT_TRUE(base(0));
    EXPECT_FALSE(base(1));
    EXPECT_FALSE(layer(0, 1)) << "hidden again together with the buffer under it";
    EXPECT_FALSE(layer(0, 0)) << "shown only in frames that advance";

    // A second advance in one frame stacks a further layer above the first.
    screen->swap();
    screen->advance();
    mark();
    screen->advance();
    mark();
    // The second pair is made when a frame first advances twice. The first pair is reused, and its
    // alpha is back at 1 although an earlier frame left it at 0.25.
    ASSERT_EQ(screen->_bitmapAdvance.size(), 2u);
    EXPECT_EQ(FP::buffer, screen->_bitmapAdvance[1][1]->bitmapData());
    screen->setLayerAlpha(0.75);
    EXPECT_EQ(screen->_bitmapAdvance[1][1]->alpha(), 0.75);
    EXPECT_EQ(screen->_bitmapAdvance[0][1]->alpha(), 1);
    screen->redraw();
    EXPECT_TRUE(layer(0, 1));
    EXPECT_TRUE(layer(1, 1));
    EXPECT_GT(screen->_sprite->getChildIndex(screen->_bitmapAdvance[1][1]),
              screen->_sprite->getChildIndex(screen->_bitmapAdvance[0][1]));
    screen->swap();
    mark();
    screen->redraw();
    EXPECT_FALSE(layer(1, 1));
}

TEST_F(ScreenTest, ResizeRebuildsAtTheNewSize) {
    screen->set_smoothing(true);
    EXPECT_TRUE(screen->get_smoothing());
    // Swapping first puts the screen on buffer 1, so the checks below show that a resize starts
    // again at buffer 0. The smoothing is lost with the old bitmaps, and the child count of 5
    // shows that those were taken out.
    screen->swap();
    FP::resize(640, 480);
    EXPECT_EQ(FP::halfWidth, 320);
    EXPECT_EQ(FP::halfHeight, 240);
    EXPECT_EQ(FP::bounds, platform::Rectangle(0, 0, 640, 480));
    EXPECT_EQ(data(0)->width(), 640);
    EXPECT_EQ(data(1)->height(), 480);
    EXPECT_EQ(screen->get_width(), 640);
    EXPECT_EQ(FP::buffer, data(0));
    EXPECT_EQ(screen->_current, 0);
    EXPECT_FALSE(screen->get_smoothing());
    EXPECT_EQ(screen->_sprite->numChildren(), 5);
}

TEST_F(ScreenTest, TransformAndProperties) {
    screen->set_angle(90);
    // The angle is kept in radians with its sign turned, and the getter converts it back to
    // degrees.
    EXPECT_EQ(screen->_angle, -M_PI / 2);
    EXPECT_EQ(screen->get_angle(), 90);
    screen->set_color(0x00123456);
    EXPECT_EQ(screen->get_color(), 0xFF123456u);
    screen->setProperty("color", 0x00ABCDEF);
    EXPECT_EQ(screen->get_color(), 0xFFABCDEFu) << "by name, through the setter";

    screen->set_angle(0);
    screen->set_scale(2);
    screen->set_x(7);
    const platform::Matrix& m = screen->_sprite->transformMatrix();
    EXPECT_EQ(m, platform::Matrix(2, 0, 0, 2, 7, 0));
    // A deliberately wrong value serves as a marker: if the setter rebuilt the matrix, tx would
    // return to 7.
    screen->_matrix.tx = 123; // a write of the same value must not rebuild
    screen->set_x(7);
    EXPECT_EQ(screen->_matrix.tx, 123);

    // Scaled about the origin point, which keeps its place scaled by the factor.
    screen->set_x(0);
    // With a scale of 2 the origin point (10, 5) lands at (20, 10). The offset left over is 20 - 2
    // * 10 = 0, and likewise for y, so the translation stays 0. The x scale then multiplies the
    // common one: 1.5 * 2 = 3.
    screen->set_originX(10);
    screen->set_originY(5);
    EXPECT_EQ(screen->_sprite->transformMatrix(), platform::Matrix(2, 0, 0, 2, 0, 0));
    screen->set_scaleX(1.5);
    EXPECT_EQ(screen->_sprite->transformMatrix(), platform::Matrix(3, 0, 0, 2, 0, 0));
}

TEST_F(ScreenTest, MouseInScreenPixels) {
    auto stage = std::make_shared<platform::Stage>(200, 200);
    stage->addChild(screen->_sprite);
    screen->set_scale(2);
    stage->dispatchMouse("mouseMove", 100, 60, false);
    EXPECT_EQ(screen->get_mouseX(), 50);
    EXPECT_EQ(screen->get_mouseY(), 30);
    // Stage positions are divided by the scale before rounding: 61 / 2 = 30.5 gives 31.
    stage->dispatchMouse("mouseMove", 101, 61, false);
    EXPECT_EQ(screen->get_mouseX(), 51) << "50.5 rounds up";
    EXPECT_EQ(screen->get_mouse(), (std::array<int32_t, 2>{51, 31})) << "both at once, alike";
    stage->removeChild(screen->_sprite);
    EXPECT_EQ(screen->get_mouse(), (std::array<int32_t, 2>{0, 0})) << "off the stage";
}

TEST_F(ScreenTest, CaptureCopiesTheFrameBeingDrawn) {
    screen->swap(); // drawing buffer 1
    FP::buffer->setPixel32(2, 3, 0x80FF0000);
    std::shared_ptr<graphics::Image> shot = screen->capture();
    EXPECT_EQ(shot->get_width(), 8);
    EXPECT_EQ(shot->get_height(), 6);
    EXPECT_EQ(*shot->get_clipRect(), platform::Rectangle(0, 0, 8, 6));
    EXPECT_EQ(shot->get_source()->getPixel32(2, 3), 0x80FF0000u);
    FP::buffer->setPixel32(2, 3, 0);
    EXPECT_EQ(shot->get_source()->getPixel32(2, 3), 0x80FF0000u) << "a copy, not the buffer itself";
    EXPECT_NE(shot->get_source(), data(1));
}

namespace {

// Reads one pixel of the last rendered frame, so the stage must be rendered first. The stride
// counts bytes; divided by 4 it gives pixels per row, which need not equal the width.
uint32_t shownPixel(const platform::Stage& stage, int x, int y) {
    return stage.frameData()[static_cast<size_t>(y) * static_cast<size_t>(stage.frameStride() / 4) + static_cast<size_t>(x)];
}

} // namespace

TEST_F(ScreenTest, AnEmptyFrameAfterAnEmptyOneLeavesTheDisplayAlone) {
    auto stage = std::make_shared<platform::Stage>(8, 6);
    stage->addChild(screen->_sprite);
    // One engine frame; `layers` advances, and a pixel drawn into the last
    // layer drawn when `pixel` is not 0.
    auto frame = [&](uint32_t pixel, int layers = 0) {
        screen->swap();
        screen->refresh();
        for (int i = 0; i < layers; ++i) screen->advance();
        if (pixel) FP::buffer->setPixel32(3, 2, pixel);
        screen->redraw();
    };
    frame(0);
    stage->render();
    const uint32_t background = shownPixel(*stage, 3, 2);
    // The layer count alternates 0, 1, 0, so an advance that draws nothing must not call for a
    // render either.
    for (int i = 0; i < 3; ++i) {
        frame(0, i % 2);
        EXPECT_FALSE(stage->needsRender()) << "frame " << i << ": transparent buffers look alike";
    }

    // Every frame with something in it is shown, and so is the empty one after it.
    const struct {
        uint32_t pixel;
        int layers;
    } frames[] = {{0xFF00FF00, 0}, {0xFF00FF00, 0}, {0xFFFF0000, 1}, {0, 0}, {0xFF0000FF, 2}, {0, 1}, {0, 0}};
    // The order matters: an empty frame follows one drawn in the first layer, and an empty frame
    // with an advance follows one drawn in the second, so pixels left over in a hidden layer would
    // show up here.
    for (const auto& f : frames) {
        frame(f.pixel, f.layers);
        stage->render();
        EXPECT_EQ(shownPixel(*stage, 3, 2), f.pixel ? f.pixel : background)
            << std::hex << f.pixel << " in layer " << f.layers;
    }
    frame(0);
    EXPECT_FALSE(stage->needsRender());
    // Drawing after the redraw into the buffer on show is seen at once.
    FP::buffer->setPixel32(3, 2, 0xFF00FF00);
    stage->render();
    EXPECT_EQ(shownPixel(*stage, 3, 2), 0xFF00FF00u);
}

TEST_F(ScreenTest, GraphicsShownAgainStayInPlaceAndTheOthersGoAtTheRedraw) {
    auto stage = std::make_shared<platform::Stage>(8, 6);
    stage->addChild(screen->_sprite);
    // Both squares are opaque and lie at the same spot, so the colour at (0, 0) tells which one is
    // on top.
    auto a = std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(2, 2, false, 0xFFFF0000));
    auto b = std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(2, 2, false, 0xFF0000FF));
    using Shown = std::vector<platform::DisplayObject*>;
    auto frame = [&](const std::vector<std::shared_ptr<platform::Bitmap>>& objects) {
        screen->swap();
        screen->refresh();
        for (const auto& o : objects) screen->addGraphic(o);
        screen->redraw();
        // The container's children from bottom to top, taken after the redraw, when objects not
        // added again in this frame have been removed.
        Shown children;
        for (int i = 0; i < screen->_graphicContainer->numChildren(); ++i)
            children.push_back(screen->_graphicContainer->getChildAt(i).get());
        return children;
    };
    EXPECT_EQ(frame({a, b}), (Shown{a.get(), b.get()}));
    stage->render();
    EXPECT_EQ(shownPixel(*stage, 0, 0), 0xFF0000FFu) << "the later one lies on top";
    EXPECT_EQ(frame({a, b}), (Shown{a.get(), b.get()}));
    EXPECT_FALSE(stage->needsRender()) << "shown again alike";
    EXPECT_EQ(frame({b, a}), (Shown{b.get(), a.get()}));
    stage->render();
    EXPECT_EQ(shownPixel(*stage, 0, 0), 0xFFFF0000u);
    // The second mention of a moves it above b, and it still appears only once among the children.
    EXPECT_EQ(frame({a, b, a}), (Shown{b.get(), a.get()})) << "shown twice: where it was shown last";
    EXPECT_EQ(frame({b}), (Shown{b.get()}));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(frame({}), Shown{});
    stage->render();
    EXPECT_NE(shownPixel(*stage, 0, 0), 0xFF0000FFu);
}
