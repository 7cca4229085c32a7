#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Record.h"
#include "engine/World.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Stage.h"

using namespace net::reruveruz;
using namespace net::reruveruz::graphics;

namespace {

// Four 10 × 10 cells: red, green, blue, yellow.
std::shared_ptr<platform::BitmapData> colourSheet() {
    auto b = std::make_shared<platform::BitmapData>(40, 10, true, 0);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int i = 0; i < 4; ++i) b->fillRect(platform::Rectangle(i * 10, 0, 10, 10), colours[i]);
    return b;
}

// Whether any pixel of the area is close to the colour.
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

} // namespace

// Images, sprite maps and text drawn by the engine into a real window and
// read back from it.
TEST(GraphicsWindow, ImagesSpritemapsAndTextOnScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    enginetest::EngineState state;
    platform::ApplicationConfig config;
    config.title = "graphics window test";
    config.width = 240;
    config.height = 160;
    config.vsync = false;
    platform::Stage& stage = platform::Application::open(config);

    auto engine = std::make_shared<Engine>(240, 160, 60, true);
    auto world = std::make_shared<World>();

    // A white square tinted red, turned 45 degrees about its centre.
    auto square = Image::createRect(20, 20);
    square->set_color(0xFF0000);
    square->centerOrigin();
    square->angle = 45;
    world->addGraphic(square, 0, 40, 40);

    // A half-transparent blue square scaled up.
    auto scaled = Image::createRect(10, 10, 0x0000FF, 0.5);
    scaled->scale = 2;
    world->addGraphic(scaled, 0, 80, 30);

    // The third cell of a sheet, and the second cell of the mirrored sheet.
    auto sprites = std::make_shared<Spritemap>(colourSheet(), 10, 10);
    sprites->set_frame(2);
    world->addGraphic(sprites, 0, 130, 30);
    auto flipped = std::make_shared<Spritemap>(colourSheet(), 10, 10);
    flipped->set_flipped(true);
    flipped->set_frame(1);
    world->addGraphic(flipped, 0, 150, 30);

    auto text = std::make_shared<Text>("Quorvane", 20, 90, Record::make({{"size", 24}, {"color", 0xFFFF00}}));
    world->addGraphic(text);
    FP::set_world(world);
    stage.addChild(engine);
    state.clock->advance(100);
    platform::Application::step(true);

    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    std::string dir = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(platform::Application::saveScreenshot(dir + "/graphics-window.png"));
    std::string oldRoot = platform::Assets::root();
    platform::Assets::setRoot(dir);
    auto shot = platform::Assets::getBitmapData("graphics-window.png", false);
    platform::Assets::setRoot(oldRoot);
    ASSERT_EQ(shot->width(), 240);

    EXPECT_EQ(shot->getPixel(40, 40), 0xFF0000u) << "the turned square's centre stays on its position";
    EXPECT_EQ(shot->getPixel(40, 27), 0xFF0000u) << "a corner of the diamond reaches 14 pixels up";
    EXPECT_NE(shot->getPixel(31, 31), 0xFF0000u) << "the square's old corner is empty";
    EXPECT_TRUE(anyNear(*shot, 85, 35, 10, 10, 0x8080FF)) << "blue at half alpha over the light screen";
    EXPECT_FALSE(anyNear(*shot, 101, 30, 5, 20, 0x8080FF)) << "20 pixels wide, no more";
    EXPECT_EQ(shot->getPixel(135, 35), 0x0000FFu);
    EXPECT_EQ(shot->getPixel(155, 35), 0x00FF00u) << "mirrored, frame 1 is still the green cell";
    EXPECT_TRUE(anyNear(*shot, 20, 90, 140, 40, 0xFFFF00)) << "the yellow text";
    EXPECT_FALSE(anyNear(*shot, 20, 135, 200, 20, 0xFFFF00));

    stage.removeChild(engine);
    engine.reset();
    platform::Application::close();
}
