#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/detail/Cairo.h"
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

std::shared_ptr<Shape> box(uint32_t rgb, double x, double y, double size) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(0, 0, size, size);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

// Rows of groups inside groups, as a level lays out its atoms: a branch
// changes while those beside it stay as they were.
struct NestedScene {
    std::shared_ptr<BitmapData> tile = pattern(12, 12, 4);
    std::shared_ptr<Sprite> world = std::make_shared<Sprite>();
    std::vector<std::shared_ptr<Sprite>> groups;
    std::shared_ptr<Sprite> spare = std::make_shared<Sprite>();
    std::shared_ptr<Bitmap> turned;
    std::shared_ptr<Shape> mask = box(0, 0, 0, 30);

    explicit NestedScene(DisplayObjectContainer& root) {
        root.addChild(world);
        for (int i = 0; i < 6; ++i) {
            auto g = std::make_shared<Sprite>();
            auto inner = std::make_shared<Sprite>();
            inner->addChild(std::make_shared<Bitmap>(tile));
            inner->addChild(box(0x203040 * (i + 1), 14, 0, 10));
            inner->setY(14);
            g->addChild(box(0xC08040 + i * 8, 0, 0, 12));
            g->addChild(inner);
            g->setX(10 + i * 50);
            g->setY(20);
            world->addChild(g);
            groups.push_back(g);
        }
        turned = std::make_shared<Bitmap>(pattern(16, 16, 9), "auto", true);
        turned->setRotation(30);
        turned->setX(8);
        groups[5]->addChild(turned);
        mask->setX(110);
        mask->setY(20);
        groups[0]->addChild(mask);
        spare->setX(20);
        spare->setY(150);
        root.addChild(spare);
    }

    DisplayObject& leaf(int group) { return *inner(group).getChildAt(1); }
    Sprite& inner(int group) { return static_cast<Sprite&>(*groups[size_t(group)]->getChildAt(1)); }

    struct Step {
        const char* what;
        std::function<void()> change;
    };

    std::vector<Step> steps() {
        std::vector<Step> s = {
            {"first frame", [] {}},
            {"nothing", [] {}},
            {"a leaf moved", [this] { leaf(1).setX(15.5); }},
            {"moved back", [this] { leaf(1).setX(14); }},
            {"a group moved by a fraction", [this] { groups[2]->setX(110.25); }},
            {"a branch hidden", [this] { groups[3]->setVisible(false); }},
            {"a leaf moved inside the hidden branch", [this] { leaf(3).setY(4); }},
            {"the branch shown again", [this] { groups[3]->setVisible(true); }},
            {"hidden and shown between two frames", [this] {
                 groups[4]->setVisible(false);
                 groups[4]->setVisible(true);
             }},
            {"a group taken to another parent", [this] { spare->addChild(groups[1]); }},
            {"and given back", [this] { world->addChildAt(groups[1], 1); }},
            {"two groups swapped", [this] { world->swapChildrenAt(0, 4); }},
            {"a group made a layer", [this] {
                 groups[2]->setBlendMode("layer");
                 groups[2]->setAlpha(0.5);
             }},
            {"a leaf moved inside the layer", [this] { leaf(2).setX(18); }},
            {"the layer undone", [this] {
                 groups[2]->setBlendMode("normal");
                 groups[2]->setAlpha(1);
             }},
            {"a leaf moved after the layer", [this] { leaf(2).setX(12); }},
            {"a group masked", [this] { groups[4]->setMask(mask); }},
            {"the mask moved", [this] { mask->setX(210); }},
            {"the mask's parent moved", [this] { groups[0]->setY(24); }},
            {"the mask let go", [this] { groups[4]->setMask(nullptr); }},
            {"a shared tile redrawn", [this] { tile->fillRect(Rectangle(2, 2, 6, 6), 0xFFFFFF00); }},
            {"a turned bitmap's pixels cleared", [this] {
                 turned->bitmapData()->fillRect(Rectangle(0, 0, 16, 8), 0);
             }},
            {"a drawing redrawn", [this] {
                 auto& g = static_cast<Shape&>(leaf(5)).graphics();
                 g.clear();
                 g.beginFill(0xFF0000);
                 g.drawCircle(5, 5, 7);
                 g.endFill();
             }},
            {"a branch drawn into a bitmap", [this] {
                 auto target = std::make_shared<BitmapData>(64, 64, true, 0);
                 target->draw(*groups[1]);
             }},
            {"a leaf moved in the drawn branch", [this] { leaf(1).setY(3); }},
            {"a group removed and another put in its place", [this] {
                 world->removeChildAt(3);
                 world->addChildAt(box(0x00FF00, 150, 20, 20), 3);
             }},
            {"a scroll rectangle on a group", [this] { groups[5]->setScrollRect(Rectangle(0, 0, 20, 30)); }},
            {"the world moved", [this] { world->setX(3); }},
        };
        return s;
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

// The items without new pixels hand their drawing logs on; where a refresh
// fails half way, the last items get them back whole for the walk that
// follows (a bitmap emptied under its item cannot be refreshed).
TEST(GfxSceneRefresh, LogsGoOnToTheNewItemsAndComeBackWhenARefreshFails) {
    MapLikeScene scene;
    std::vector<SceneItem> last = scene.collect();
    const std::vector<SceneItem> kept = last;
    scene.outline->setPixel32(3, 3, 0xFF00FF00);
    const std::vector<const void*> outlineOnly{scene.outline.get()};
    std::vector<SceneItem> refreshed;
    ASSERT_TRUE(SceneCollector::refresh(last, refreshed, &outlineOnly));
    expectSameItems(refreshed, scene.collect(), "the outline redrawn");
    size_t handedOn = 0, stayed = 0;
    for (size_t i = 0; i < last.size(); ++i) {
        if (last[i].pixels == scene.outline.get()) {
            EXPECT_EQ(last[i].log, kept[i].log) << "the outline's old log is read for the damage";
            ++stayed;
        } else if (kept[i].log) {
            EXPECT_EQ(last[i].log, nullptr) << "item " << i;
            ++handedOn;
        }
    }
    EXPECT_EQ(stayed, 1u);
    EXPECT_GE(handedOn, 1u) << "the buffer's log";

    // Below the outline, a bitmap known by its pixels alone (no log) is
    // filled, and so gains one, before the refresh fails at the outline:
    // the last items keep none for it.
    const std::vector<uint32_t> grey(40 * 40, 0xFF808080);
    auto plain = BitmapData::fromPixels(40, 40, grey.data(), true);
    scene.stage->addChildAt(std::make_shared<Bitmap>(plain), 0);
    last = scene.collect();
    const std::vector<SceneItem> whole = last;
    plain->fillRect(Rectangle(0, 0, 40, 40), 0xFF00FF00);
    scene.outline->dispose();
    std::vector<const void*> both{plain.get(), scene.outline.get()};
    std::sort(both.begin(), both.end());
    EXPECT_FALSE(SceneCollector::refresh(last, refreshed, &both));
    expectSameItems(last, whole, "after a failed refresh");
}

// A frame asks only the items of bitmaps with new pixels. Every change still
// reaches every stage: one that another stage's frames came between, and a
// frame in which more bitmaps changed than are told apart one by one.
TEST(GfxSceneRefresh, EveryStageSeesEveryNewPixel) {
    auto shared = pattern(20, 20, 5);
    auto a = std::make_shared<Stage>(200, 120), b = std::make_shared<Stage>(100, 60);
    a->addChild(std::make_shared<Bitmap>(shared));
    b->addChild(std::make_shared<Bitmap>(shared));
    std::vector<std::shared_ptr<BitmapData>> tiles;
    for (int i = 0; i < 80; ++i) {
        tiles.push_back(pattern(8, 8, uint32_t(i)));
        auto tile = std::make_shared<Bitmap>(tiles.back());
        tile->setX(30 + (i % 16) * 10);
        tile->setY(10 + (i / 16) * 10);
        a->addChild(tile);
    }
    frametest::FrameCompare cmp;
    EXPECT_TRUE(cmp.check(*a, "the first frame of the large stage"));
    EXPECT_TRUE(cmp.check(*b, "the first frame of the small stage"));
    shared->fillRect(Rectangle(2, 2, 6, 6), 0xFF00FF00);
    EXPECT_TRUE(cmp.check(*b, "the shared bitmap redrawn, on the small stage"));
    EXPECT_TRUE(cmp.check(*a, "the shared bitmap redrawn, on the large stage after the small one"));
    for (const auto& tile : tiles) tile->fillRect(Rectangle(0, 0, 4, 4), 0xFFFF0000);
    EXPECT_TRUE(cmp.check(*a, "every tile redrawn at once"));
    tiles.back()->setPixel32(7, 7, 0xFF0000FF);
    EXPECT_TRUE(cmp.check(*a, "the last tile redrawn alone"));
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.partial, 3);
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
        std::vector<SceneItem> last = scene.collect(), refreshed;
        EXPECT_FALSE(SceneCollector::refresh(last, refreshed)) << (layered ? "layer" : "turned");
        for (int i = 0; i < 3; ++i) {
            scene.tile->fillRect(Rectangle(i * 4, 0, 4, 20), 0xFF00A000 + i);
            EXPECT_TRUE(cmp.check(*scene.stage, layered ? "layer" : "turned"));
        }
        EXPECT_EQ(cmp.mismatches, 0);
    }
}

// A walk that takes the items of unchanged branches from the last frame
// gives what a walk of every branch gives, whatever changed in between.
TEST(GfxBranchReuse, TakenOverBranchesGiveTheItemsOfAWholeWalk) {
    Sprite root;
    NestedScene scene(root);
    std::vector<SceneItem> last;
    uint64_t placedAt = 0, changedAt = 0, walk = 0;
    bool first = true;
    for (const auto& step : scene.steps()) {
        step.change();
        const bool newPixels = detail::g_changeCounter - changedAt != detail::g_placeCounter - placedAt;
        const bool reuse = !first && detail::g_everythingChangedAt <= placedAt;
        std::vector<SceneItem> reused, walked;
        if (std::string(step.what) == "a branch hidden") {
            // A walk whose items never reached a frame (cut short): the
            // notes it left in the branches must not be trusted.
            std::vector<SceneItem> lost;
            SceneCollector::collectFrom(root, Matrix(), 400, 300, &last, walk, placedAt, newPixels, lost);
        }
        // A turned bitmap's area follows its pixels from the second walk
        // that sees them on: both walks below see them again.
        SceneCollector::collect(root, Matrix(), 400, 300, walked);
        walk = SceneCollector::collectFrom(root, Matrix(), 400, 300, reuse ? &last : nullptr, walk, placedAt, newPixels,
                                           reused);
        SceneCollector::collect(root, Matrix(), 400, 300, walked);
        expectSameItems(reused, walked, step.what);
        last = std::move(reused);
        placedAt = detail::g_placeCounter;
        changedAt = detail::g_changeCounter;
        first = false;
    }
}

// The same changes on a stage: every frame composed by areas is the whole
// composition, and most frames compose only part of it.
TEST(GfxBranchReuse, TakenOverBranchesComposeToTheWholePicture) {
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setColor(0xF0F0E0);
    NestedScene scene(*stage);
    frametest::FrameCompare cmp;
    for (const auto& step : scene.steps()) {
        step.change();
        EXPECT_TRUE(cmp.check(*stage, step.what));
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.partial, 15);
}
