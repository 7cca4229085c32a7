/*
 * Plays one fixed list of scene changes twice, once against the scene walk alone and once against
 * composed frames. In the first test each change is followed by a walk that may take items from
 * the previous frame and by full walks to compare it with, and the reusing walk's items then
 * become the next step's previous frame. In the second test the same changes go through a stage
 * and a frame comparer. The steps build on each other, so both tests must run them in list order
 * on one scene.
 */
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
#include "platform/detail/Cairo.h"
#include "platform/detail/Renderer.h"

using namespace platform;
using detail::SceneCollector;
using detail::SceneItem;

namespace {

// The alpha bits are forced on, so each pixel is opaque, while the x and y terms make neighbouring
// pixels differ and a shifted or stale copy can be noticed.
std::shared_ptr<BitmapData> pattern(int w, int h, uint32_t seed) {
    auto b = std::make_shared<BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->setPixel32(x, y, 0xFF000000u | (seed * 0x10203 + x * 7 + y * 5));
    return b;
}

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
    // One bitmap shared by all six groups, so a single redraw of it must show up in every branch
    // although no display object was touched.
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
        // The mask lives in group 0 but later masks group 4. With group 0 at (10, 20) it covers x
        // 120 to 150, clear of group 4 at x 210. Moved to 210 it covers 220 to 250 and overlaps
        // that group.
        mask->setX(110);
        mask->setY(20);
        groups[0]->addChild(mask);
        spare->setX(20);
        spare->setY(150);
        root.addChild(spare);
    }

    // Relies on the order of addChild in the constructor: child 1 of a group is its inner sprite,
    // and child 1 of that is the box. The turned bitmap and the mask are added after these, so the
    // indices hold for every group.
    DisplayObject& leaf(int group) { return *inner(group).getChildAt(1); }
    Sprite& inner(int group) { return static_cast<Sprite&>(*groups[size_t(group)]->getChildAt(1)); }

    struct Step {
        const char* what;
        std::function<void()> change;
    };

    // The closures capture this, so the scene must outlive the returned list. Groups are addressed
    // by their place in the vector, which stays the same when the display list is reordered.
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
                 // Visibility ends as it began, so the items must match the last frame's even
                 // though two setters ran in between.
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
                 // The cast holds because the leaf was made by box(). The circle spans -2 to 12,
                 // past the old 0 to 10 square, so the leaf's area must grow with its drawing.
                 auto& g = static_cast<Shape&>(leaf(5)).graphics();
                 g.clear();
                 g.beginFill(0xFF0000);
                 g.drawCircle(5, 5, 7);
                 g.endFill();
             }},
            {"a branch drawn into a bitmap", [this] {
                 // Only reads the branch into a separate bitmap. The next step moves a leaf in
                 // that same branch, to show that this extra draw did not hide the change from the
                 // next walk.
                 auto target = std::make_shared<BitmapData>(64, 64, true, 0);
                 target->draw(*groups[1]);
             }},
            {"a leaf moved in the drawn branch", [this] { leaf(1).setY(3); }},
            {"a group removed and another put in its place", [this] {
                 // Index 3 is still group 3, since the earlier swap exchanged only children 0 and
                 // 4. The vector keeps the removed sprite alive.
                 world->removeChildAt(3);
                 world->addChildAt(box(0x00FF00, 150, 20, 20), 3);
             }},
            {"a scroll rectangle on a group", [this] { groups[5]->setScrollRect(Rectangle(0, 0, 20, 30)); }},
            {"the world moved", [this] { world->setX(3); }},
        };
        return s;
    }
};

void expectSameItems(const std::vector<SceneItem>& reused, const std::vector<SceneItem>& walked,
                     const std::string& where) {
    // A fatal assertion leaves only this helper, which is enough to keep the loop from indexing
    // past a shorter list; the calling test goes on to its next step.
    ASSERT_EQ(reused.size(), walked.size()) << where;
    for (size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(reused[i].key, walked[i].key) << where << ", item " << i;
        EXPECT_EQ(reused[i].area, walked[i].area) << where << ", item " << i;
        EXPECT_EQ(reused[i].source, walked[i].source) << where << ", item " << i;
        EXPECT_EQ(reused[i].blank, walked[i].blank) << where << ", item " << i;
        EXPECT_EQ(reused[i].log, walked[i].log) << where << ", item " << i;
    }
}

} // namespace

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
        // True when the two counters advanced by different amounts since the last kept frame. If
        // changes went from 10 to 13 and placements from 4 to 6, then 3 differs from 2 and the
        // walk is told of new pixels. Both must be read after the change and before the walks.
        const bool newPixels = detail::g_changeCounter - changedAt != detail::g_placeCounter - placedAt;
        // Nothing can be taken over on the first pass, nor when everything was marked changed
        // after the last kept frame: with placedAt at 20 and the mark at 21, the walk gets a null
        // list and visits every branch.
        const bool reuse = !first && detail::g_everythingChangedAt <= placedAt;
        std::vector<SceneItem> reused, walked;
        if (std::string(step.what) == "a branch hidden") {
            // A walk whose items never reached a frame (cut short): the
            // notes it left in the branches must not be trusted.
            std::vector<SceneItem> lost;
            // The returned walk number is dropped on purpose, so the next call still names the
            // walk that produced the kept items.
            SceneCollector::collectFrom(root, Matrix(), 400, 300, &last, walk, placedAt, newPixels, lost);
        }
        // A turned bitmap's area follows its pixels from the second walk
        // that sees them on: both walks below see them again.
        SceneCollector::collect(root, Matrix(), 400, 300, walked);
        walk = SceneCollector::collectFrom(root, Matrix(), 400, 300, reuse ? &last : nullptr, walk, placedAt, newPixels,
                                           reused);
        SceneCollector::collect(root, Matrix(), 400, 300, walked);
        expectSameItems(reused, walked, step.what);
        // The reusing walk's own items are carried on, not the full walk's, so a wrongly reused
        // item could also surface in later steps.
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
    // Without this bound a renderer that composed the whole frame each time would pass too. At
    // least 15 of the 28 steps must compose only a part.
    EXPECT_GE(cmp.partial, 15);
}
