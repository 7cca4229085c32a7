#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/FrameCompare.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/detail/Renderer.h"

using namespace platform;
using detail::SceneCollector;
using detail::SceneItem;

namespace {

std::shared_ptr<BitmapData> pattern(int w, int h, uint32_t seed) {
    auto b = std::make_shared<BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->setPixel32(x, y, ((x * 5 + y * 11 + seed) % 255) << 24 | (seed * 0x10203 + x * 7));
    return b;
}

void expectSameItems(const std::vector<SceneItem>& refreshed, const std::vector<SceneItem>& collected,
                     const std::string& where) {
    ASSERT_EQ(refreshed.size(), collected.size()) << where;
    for (size_t i = 0; i < collected.size(); ++i) {
        const SceneItem &r = refreshed[i], &c = collected[i];
        EXPECT_EQ(r.key, c.key) << where << ", item " << i;
        EXPECT_EQ(r.area, c.area) << where << ", item " << i;
        EXPECT_EQ(r.blank, c.blank) << where << ", item " << i;
        EXPECT_EQ(r.log, c.log) << where << ", item " << i;
        EXPECT_EQ(r.source, c.source) << where << ", item " << i;
        if (c.log) {
            EXPECT_EQ(r.placeKey, c.placeKey) << where << ", item " << i;
        }
    }
}

// A screen like the campaign map's: plain, scaled and faded bitmaps, a large
// buffer drawn into, a small marching picture, a drawing, a text and a
// scrolled group; no layers and nothing turned.
struct MapLikeScene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(320, 240);
    std::shared_ptr<BitmapData> buffer = std::make_shared<BitmapData>(320, 240, true, 0);
    std::shared_ptr<BitmapData> outline = std::make_shared<BitmapData>(24, 24, true, 0);
    std::shared_ptr<BitmapData> tile = pattern(30, 20, 3);

    MapLikeScene() {
        stage->setColor(0xE8E4D8);
        stage->addChild(std::make_shared<Bitmap>(buffer));
        auto scaled = std::make_shared<Bitmap>(tile, "auto", true);
        scaled->setScaleX(1.5);
        scaled->setScaleY(1.25);
        scaled->setX(40.5);
        scaled->setY(30);
        stage->addChild(scaled);
        auto faded = std::make_shared<Bitmap>(tile);
        faded->setAlpha(0.6);
        faded->setX(150);
        faded->setY(120);
        stage->addChild(faded);
        auto drawing = std::make_shared<Shape>();
        drawing->graphics().beginFill(0x3366CC);
        drawing->graphics().drawRect(0, 0, 40, 16);
        drawing->graphics().endFill();
        drawing->setX(200);
        drawing->setY(20);
        stage->addChild(drawing);
        auto text = std::make_shared<TextField>();
        text->setText("Helium");
        text->setX(10);
        text->setY(200);
        stage->addChild(text);
        auto scrolled = std::make_shared<Sprite>();
        scrolled->addChild(std::make_shared<Bitmap>(tile));
        scrolled->setScrollRect(Rectangle(5, 5, 20, 12));
        scrolled->setX(260);
        scrolled->setY(180);
        stage->addChild(scrolled);
        auto marching = std::make_shared<Bitmap>(outline);
        marching->setX(100.25);
        marching->setY(60);
        stage->addChild(marching);
    }

    std::vector<SceneItem> collect() const {
        std::vector<SceneItem> items;
        SceneCollector::collect(*stage, Matrix(), stage->frameWidth(), stage->frameHeight(), items);
        return items;
    }
};

} // namespace

// New pixels in bitmaps that stay where they are: the last items brought up
// to date are those a new walk of the display list gives, and every frame
// composed from them is the whole picture.
TEST(GfxSceneRefresh, NewPixelsGiveTheItemsOfANewWalk) {
    MapLikeScene scene;
    frametest::FrameCompare cmp;
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"first frame", [] {}},
        {"the outline marches", [&] { scene.outline->fillRect(Rectangle(0, 0, 24, 3), 0xFF000000); }},
        {"the outline cleared", [&] { scene.outline->fillRect(Rectangle(0, 0, 24, 24), 0); }},
        {"the outline again", [&] { scene.outline->setPixel32(5, 5, 0x80FF0000); }},
        {"the buffer drawn into", [&] { scene.buffer->fillRect(Rectangle(50, 40, 60, 30), 0xFF204080); }},
        {"the buffer drawn alike", [&] { scene.buffer->fillRect(Rectangle(50, 40, 60, 30), 0xFF204080); }},
        {"the buffer cleared", [&] { scene.buffer->fillRect(Rectangle(0, 0, 320, 240), 0); }},
        {"a shared tile redrawn", [&] { scene.tile->fillRect(Rectangle(2, 2, 8, 8), 0xFFFFFF00); }},
    };
    std::vector<SceneItem> last = scene.collect();
    for (const auto& step : steps) {
        step.change();
        std::vector<SceneItem> refreshed;
        ASSERT_TRUE(SceneCollector::refresh(last, refreshed)) << step.what;
        const std::vector<SceneItem> collected = scene.collect();
        expectSameItems(refreshed, collected, step.what);
        last = collected;
        EXPECT_TRUE(cmp.check(*scene.stage, step.what));
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.partial, 4) << "pixels of small bitmaps compose only round them";
}

// Items whose making needs more than new pixels: a walk is asked for.
TEST(GfxSceneRefresh, LayersAndTurnedBitmapsAreWalkedAgain) {
    for (const bool layered : {true, false}) {
        MapLikeScene scene;
        if (layered) {
            auto group = std::make_shared<Sprite>();
            group->addChild(std::make_shared<Bitmap>(scene.tile));
            group->addChild(std::make_shared<Bitmap>(scene.tile));
            group->setBlendMode("layer");
            group->setAlpha(0.5);
            scene.stage->addChild(group);
        } else {
            auto turned = std::make_shared<Bitmap>(scene.tile);
            turned->setRotation(20);
            scene.stage->addChild(turned);
        }
        frametest::FrameCompare cmp;
        std::vector<SceneItem> refreshed;
        EXPECT_FALSE(SceneCollector::refresh(scene.collect(), refreshed)) << (layered ? "layer" : "turned");
        for (int i = 0; i < 3; ++i) {
            scene.tile->fillRect(Rectangle(i * 4, 0, 4, 20), 0xFF00A000 + i);
            EXPECT_TRUE(cmp.check(*scene.stage, layered ? "layer" : "turned"));
        }
        EXPECT_EQ(cmp.mismatches, 0);
    }
}
