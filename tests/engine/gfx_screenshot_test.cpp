// The drawables on screen: images, sprite maps, text, a stamp, a tile map, a
// canvas and immediate drawing, drawn by the engine into a real window and
// read back from it. With QUORVANE_SCREENSHOT_DIR set the picture is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Record.h"
#include "engine/World.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Stamp.h"
#include "engine/graphics/Text.h"
#include "engine/graphics/Tilemap.h"
#include "engine/utils/Draw.h"
#include "platform/Application.h"
#include "platform/BitmapData.h"
#include "platform/Stage.h"
#include "support/TestWindow.h"

using namespace net::reruveruz;
using namespace net::reruveruz::graphics;
using utils::Draw;

namespace {

constexpr uint32_t RED = 0xFFE03030, GREEN = 0xFF30B040, BLUE = 0xFF3050E0, YELLOW = 0xFFF0C020;

// Four 16 × 16 cells (red, green, blue, yellow), each with a white notch on
// its left edge, so a mirrored cell shows the notch on the right.
std::shared_ptr<platform::BitmapData> notchedSheet() {
    auto b = std::make_shared<platform::BitmapData>(64, 16, true, 0);
    const uint32_t colours[] = {RED, GREEN, BLUE, YELLOW};
    for (int i = 0; i < 4; ++i) {
        b->fillRect(platform::Rectangle(i * 16, 0, 16, 16), colours[i]);
        b->fillRect(platform::Rectangle(i * 16, 5, 4, 6), 0xFFFFFFFF);
    }
    return b;
}

// An "L": a tall bar on the left and a foot to the right.
std::shared_ptr<platform::BitmapData> letterL() {
    auto b = std::make_shared<platform::BitmapData>(24, 32, true, 0);
    b->fillRect(platform::Rectangle(0, 0, 8, 32), 0xFF204080);
    b->fillRect(platform::Rectangle(0, 24, 24, 8), 0xFF204080);
    return b;
}

// Whether any pixel of the area is within 40 per channel of the colour.
bool anyNear(const platform::BitmapData& shot, int x0, int y0, int w, int h, uint32_t rgb) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint32_t p = shot.getPixel(x, y);
            bool near = true;
            for (int s = 0; s < 24; s += 8)
                near = near && std::abs(int((p >> s) & 0xFF) - int((rgb >> s) & 0xFF)) < 40;
            if (near) return true;
        }
    return false;
}

// Immediate drawing over the entities: pixel lines, a midpoint circle, a
// hit-box outline and a few vector shapes.
struct DrawingWorld : World {
    std::shared_ptr<Entity> boxed;
    void render() override {
        World::render();
        Draw::line(330, 250, 380, 270, 0xD02020);
        Draw::circle(410, 260, 14, 0x2040D0);
        Draw::hitbox(*boxed, true, 0x20A040);
        Draw::circlePlus(460, 260, 12, 0xF0A020, 0.8);
        Draw::rectPlus(330, 285, 60, 24, 0x404040, 1, false, 2, 10);
        Draw::ellipse(430, 297, 50, 18, 0x8040C0, 0.7, true, 1, 30);
        Draw::curve(470, 310, 490, 270, 510, 310, 0x202020, 1, 2);
        Draw::linePlus(330, 232, 510, 232, 0xFF208080, 1, 4);
        Draw::text("Draw.text", 400, 200, Dynamic(Record::make({{"size", 12}, {"color", 0x208080}})));
    }
};

} // namespace

TEST(GraphicsWindow, ImagesSpritemapsTextAndMapsOnScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    enginetest::EngineState state;
    const testsupport::WindowClosedAtTheEnd closed;
    platform::Stage& stage = *testsupport::openWindow({.title = "graphics window test",
                                                        .width = 520,
                                                        .height = 330,
                                                        .vsync = false,
                                                        .resizable = true,
                                                        .background = 0xF4F1EA});

    auto engine = std::make_shared<Engine>(520, 330, 60, true);
    auto world = std::make_shared<DrawingWorld>();

    // ---- Row 1: images ----
    // A white square tinted red, turned 45 degrees about its centre at (40, 40).
    auto square = Image::createRect(20, 20);
    square->set_color(0xFF0000);
    square->centerOrigin();
    square->angle = 45;
    world->addGraphic(square, 0, 40, 40);
    // A half-transparent blue square scaled up, at (70, 30) and 20 wide.
    auto scaled = Image::createRect(10, 10, 0x0000FF, 0.5);
    scaled->scale = 2;
    world->addGraphic(scaled, 0, 70, 30);
    // A left-to-right gradient, then the same colourised to full green.
    auto gradient = Image::createGradient(60, 24, 0, 0, 60, 0, 0x000000, 0xFFFFFF);
    world->addGraphic(gradient, 0, 110, 28);
    auto colourised = Image::createGradient(60, 24, 0, 0, 60, 0, 0x000000, 0xFFFFFF);
    colourised->set_tintMode(Image::TINTING_COLORIZE);
    colourised->set_color(0x00C000);
    world->addGraphic(colourised, 0, 180, 28);
    // A filled circle, and an "L" plain and mirrored.
    world->addGraphic(Image::createCircle(14, 0xF0A020), 0, 250, 26);
    world->addGraphic(std::make_shared<Image>(letterL()), 0, 300, 24);
    auto mirrored = std::make_shared<Image>(letterL());
    mirrored->set_flipped(true);
    world->addGraphic(mirrored, 0, 340, 24);
    // The "L" scaled 1.5 times and turned a quarter anticlockwise about its corner.
    auto turned = std::make_shared<Image>(letterL());
    turned->angle = 90;
    turned->scale = 1.5;
    turned->smooth = true;
    world->addGraphic(turned, 0, 390, 62);

    // ---- Row 2: sprite maps ----
    for (int f = 0; f < 4; ++f) {
        auto cell = std::make_shared<Spritemap>(notchedSheet(), 16, 16);
        cell->set_frame(f);
        world->addGraphic(cell, 0, 20 + f * 24, 90);
    }
    auto flipped = std::make_shared<Spritemap>(notchedSheet(), 16, 16);
    flipped->set_flipped(true);
    flipped->set_frame(0);
    world->addGraphic(flipped, 0, 130, 90);
    // An animation over entries 3, 2, 1 at one step every 10 updates: after
    // 25 updates it shows entry 2 (frame 1, green), scaled up 2 times.
    auto animated = std::make_shared<Spritemap>(notchedSheet(), 16, 16);
    animated->add("down", std::vector<int32_t>{3, 2, 1}, 0.1, false);
    animated->play("down");
    animated->scale = 2;
    world->addGraphic(animated, 0, 160, 82);

    // ---- Row 3: text ----
    world->addGraphic(std::make_shared<Text>("Plain text, 20 px", 210, 84,
                                             Record::make({{"size", 20}, {"color", 0x2060C0}})));
    auto styled = std::make_shared<Text>("", 20, 130, Record::make({{"size", 18}}));
    Record red{{"color", 0xD02020}, {"bold", true}};
    Record blue{{"color", 0x2040D0}, {"italic", true}};
    styled->setStyle("red", red);
    styled->setStyle("blue", blue);
    styled->set_color(0x303030);
    styled->set_richText(std::string("Styled <red>red bold</red> and <blue>blue italic</blue> runs"));
    world->addGraphic(styled);
    auto wrapped = std::make_shared<Text>(
        "Word wrap in a box 160 pixels wide, every line centred.", 20, 165,
        Record::make({{"size", 14}, {"wordWrap", true}, {"width", 160}, {"align", "center"}, {"color", 0x404040}}));
    world->addGraphic(wrapped);
    auto faded = std::make_shared<Text>("Half faded, turned", 230, 200,
                                        Record::make({{"size", 16}, {"color", 0x800080}, {"alpha", 0.5}}));
    faded->angle = 10;
    world->addGraphic(faded);

    // ---- Row 4: a stamp, a tile map and a canvas ----
    world->addGraphic(Stamp::createRect(40, 24, 0x30A0A0, 0.75), 0, 20, 250);
    auto tiles = std::make_shared<Tilemap>(notchedSheet(), 96, 48, 16, 16);
    tiles->loadFromString("0,1,2,3,0,1\n1,2,3,0,1,2\n2,3,0,1,2,3");
    tiles->shiftTiles(1, 0, true);
    world->addGraphic(tiles, 0, 80, 250);
    auto canvas = std::make_shared<Canvas>(100, 60);
    canvas->fill(platform::Rectangle(0, 0, 100, 60), 0x304050);
    auto checker = std::make_shared<platform::BitmapData>(8, 8, true, 0xFFE0E0E0);
    checker->fillRect(platform::Rectangle(0, 0, 4, 4), 0xFF909090);
    checker->fillRect(platform::Rectangle(4, 4, 4, 4), 0xFF909090);
    canvas->fillTexture(platform::Rectangle(10, 10, 40, 40), checker);
    canvas->drawRect(platform::Rectangle(30, 20, 60, 30), 0xF03030, 0.5);
    world->addGraphic(canvas, 0, 200, 250);
    world->boxed = world->addGraphic(std::make_shared<Image>(letterL()), 0, 470, 60);
    world->boxed->setHitboxTo(*std::make_shared<Image>(letterL()));

    FP::set_world(world);
    stage.addChild(engine);
    state.clock->advance(25 * 1000 / 60 + 2); // 25 updates
    platform::Application::step(true);

    if (!testsupport::displayShowsEveryColour()) GTEST_SKIP() << testsupport::ROUNDS_COLOURS;
    auto shot = enginetest::screenshot("graphics-window.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 520);

    // Images.
    EXPECT_EQ(shot->getPixel(40, 40), 0xFF0000u) << "the turned square's centre stays on its position";
    EXPECT_EQ(shot->getPixel(40, 27), 0xFF0000u) << "a corner of the diamond reaches 14 pixels up";
    EXPECT_NE(shot->getPixel(31, 31), 0xFF0000u) << "the square's old corner is empty";
    EXPECT_TRUE(anyNear(*shot, 72, 32, 16, 16, 0x7A78F5)) << "blue at half alpha over the background";
    EXPECT_FALSE(anyNear(*shot, 91, 30, 5, 20, 0x7A78F5)) << "20 pixels wide, no more";
    EXPECT_LT(shot->getPixel(111, 29) & 0xFF, 0x20u) << "the gradient starts black";
    EXPECT_GT(shot->getPixel(168, 50) & 0xFF, 0xE0u) << "and ends white";
    EXPECT_EQ(shot->getPixel(140, 29), shot->getPixel(140, 51)) << "the same grey all the way down";
    EXPECT_EQ(shot->getPixel(182, 40), 0x00C000u) << "colourised: every pixel takes the tint";
    EXPECT_EQ(shot->getPixel(238, 40), 0x00C000u);
    EXPECT_EQ(shot->getPixel(264, 40), 0xF0A020u) << "the circle's centre";
    EXPECT_EQ(shot->getPixel(302, 30), 0x204080u) << "the L's bar on the left";
    EXPECT_NE(shot->getPixel(320, 30), 0x204080u);
    EXPECT_EQ(shot->getPixel(362, 30), 0x204080u) << "mirrored: the bar on the right";
    EXPECT_NE(shot->getPixel(342, 30), 0x204080u);
    EXPECT_EQ(shot->getPixel(342, 52), 0x204080u) << "the foot stays at the bottom";
    // Turned anticlockwise about the top-left corner at (390, 62): the bar,
    // 12 wide and 48 long once scaled, now runs right from there, above it.
    EXPECT_TRUE(anyNear(*shot, 415, 52, 4, 4, 0x204080)) << "the turned bar lies right of the corner";
    EXPECT_FALSE(anyNear(*shot, 392, 66, 4, 20, 0x204080)) << "nothing below the corner";

    // Sprite maps: frames in order, the notch on the left; mirrored on the right.
    const uint32_t cells[] = {RED & 0xFFFFFF, GREEN & 0xFFFFFF, BLUE & 0xFFFFFF, YELLOW & 0xFFFFFF};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(shot->getPixel(20 + f * 24 + 10, 92), cells[f]) << "frame " << f;
        EXPECT_EQ(shot->getPixel(20 + f * 24 + 1, 98), 0xFFFFFFu) << "notch of frame " << f;
    }
    EXPECT_EQ(shot->getPixel(130 + 14, 98), 0xFFFFFFu) << "mirrored: the notch on the right";
    EXPECT_EQ(shot->getPixel(130 + 1, 98), RED & 0xFFFFFF);
    EXPECT_EQ(shot->getPixel(160 + 20, 82 + 4), GREEN & 0xFFFFFF) << "the animation shows entry 2, scaled";
    EXPECT_EQ(shot->getPixel(160 + 30, 82 + 28), GREEN & 0xFFFFFF);

    // Text: each run in its own colour.
    EXPECT_TRUE(anyNear(*shot, 210, 84, 220, 30, 0x2060C0)) << "the plain text, tinted";
    EXPECT_TRUE(anyNear(*shot, 20, 130, 90, 26, 0x303030)) << "the styled text in its base colour";
    EXPECT_TRUE(anyNear(*shot, 60, 130, 200, 26, 0xD02020)) << "the red run";
    EXPECT_TRUE(anyNear(*shot, 160, 130, 300, 26, 0x2040D0)) << "the blue run";
    EXPECT_FALSE(anyNear(*shot, 20, 130, 60, 26, 0xD02020)) << "no red before the run";
    EXPECT_TRUE(anyNear(*shot, 20, 165, 164, 60, 0x404040)) << "the wrapped text";
    EXPECT_FALSE(anyNear(*shot, 190, 165, 20, 50, 0x404040)) << "kept within its box";

    // Stamp, tile map (shifted one column with wrap), canvas.
    EXPECT_TRUE(anyNear(*shot, 25, 255, 5, 5, 0x5DB7B3)) << "the stamp at three quarters";
    EXPECT_EQ(shot->getPixel(80 + 10, 250 + 2), GREEN & 0xFFFFFF) << "the last column wrapped to the front";
    EXPECT_EQ(shot->getPixel(80 + 26, 250 + 2), RED & 0xFFFFFF);
    EXPECT_EQ(shot->getPixel(200 + 2, 250 + 2), 0x304050u) << "the canvas fill";
    EXPECT_EQ(shot->getPixel(200 + 11, 250 + 11), 0x909090u) << "the texture from the rectangle's corner";
    EXPECT_EQ(shot->getPixel(200 + 15, 250 + 11), 0xE0E0E0u);
    EXPECT_TRUE(anyNear(*shot, 200 + 70, 250 + 30, 4, 4, 0x9A3A40)) << "the translucent red over the fill";

    // Immediate drawing.
    EXPECT_EQ(shot->getPixel(330, 250), 0xD02020u) << "the pixel line's first point";
    EXPECT_EQ(shot->getPixel(380, 270), 0xD02020u) << "and its last";
    EXPECT_EQ(shot->getPixel(410, 246), 0x2040D0u) << "the circle's top";
    EXPECT_EQ(shot->getPixel(424, 260), 0x2040D0u) << "the circle's right";
    EXPECT_EQ(shot->getPixel(470, 60), 0x20A040u) << "the hit-box outline's corner";
    EXPECT_EQ(shot->getPixel(470 + 23, 60 + 31), 0x20A040u) << "and the opposite one";
    EXPECT_EQ(shot->getPixel(420, 232), 0x208080u) << "the thick vector line";
    EXPECT_TRUE(anyNear(*shot, 400, 200, 80, 18, 0x208080)) << "text drawn immediately";

    stage.removeChild(engine);
    engine.reset();
}
