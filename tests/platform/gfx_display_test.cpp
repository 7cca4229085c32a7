/*
 * Builds small scenes of display objects and compares what comes out (frame pixels, bounds, event
 * logs, content keys) with values worked out by hand. Most tests follow one path: shapes or
 * sprites are put on a stage, `render()` composes the frame, and `framePixel` reads single pixels
 * back. Drawings are also painted straight into a `BitmapData`, which needs no stage. A change to
 * an object reaches the frame only at the next `render()`, so the order of change, `needsRender()`
 * check and render matters throughout. The tests share two small helpers and no state, so each can
 * run alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/MouseEvent.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"

using namespace platform;

namespace {

// The stride is divided by 4 because it counts bytes while the data is indexed in 32-bit pixels.
// Coordinates are frame pixels, not stage units: on a 12x8 stage shown at 24x16, stage point (2,1)
// is read at (4,2). Nothing checks the range, so x and y must lie inside the frame, and `render()`
// must have run first.
uint32_t framePixel(const Stage& s, int x, int y) {
    return s.frameData()[size_t(y) * (s.frameStride() / 4) + x];
}

// The rectangle is drawn from the local origin and placed through x and y, so later scaling or
// turning pivots on its top left corner. The caller has to keep the returned pointer or add the
// shape to a container, as nothing else holds it.
std::shared_ptr<Shape> box(uint32_t rgb, double x, double y, double w, double h, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb, alpha);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

} // namespace

// Plain value arithmetic, with no stage. Each call on the matrix acts after the earlier ones:
// (1,1) scales to (2,3), turns to (−3,2) and moves to (7,22). The inverse must bring it back to
// (1,1), within a tolerance because a quarter turn goes through sine and cosine.
TEST(GfxGeometry, MatrixOperations) {
    Matrix m;
    m.scale(2, 3);
    m.rotate(M_PI / 2);
    m.translate(10, 20);
    Point p = m.transformPoint({1, 1});
    EXPECT_NEAR(p.x, 10 - 3, 1e-12); // (2, 3) turned a quarter clockwise is (−3, 2)
    EXPECT_NEAR(p.y, 20 + 2, 1e-12);
    Matrix inv = m;
    inv.invert();
    Point back = inv.transformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);

    // `concat` applies its argument after the matrix itself: (1,1) moves to (6,1), then doubles to
    // (12,2). The opposite order would give (7,2).
    Matrix a(1, 0, 0, 1, 5, 0), b(2, 0, 0, 2, 0, 0);
    a.concat(b); // translate, then scale
    EXPECT_EQ(a.transformPoint({1, 1}), Point(12, 2));

    // The determinant is 0, so a plain inversion would divide by zero. The result has to stay
    // finite, or infinities and NaN would spread into whatever is computed from it.
    Matrix singular(0, 0, 0, 0, 3, 4);
    singular.invert();
    EXPECT_TRUE(std::isfinite(singular.a) && std::isfinite(singular.tx));

    // Gradients live in a square from −819.2 to 819.2 on both axes, and the box maps that square
    // onto the wanted rectangle. Here the left edge lands on x 10, the right on 10 + 100 = 110 and
    // the bottom on 20 + 50 = 70.
    Matrix g;
    g.createGradientBox(100, 50, 0, 10, 20);
    EXPECT_NEAR(g.transformPoint({-819.2, 0}).x, 10, 1e-9);
    EXPECT_NEAR(g.transformPoint({819.2, 819.2}).x, 110, 1e-9);
    EXPECT_NEAR(g.transformPoint({819.2, 819.2}).y, 70, 1e-9);

    // Rectangles are half open: the left and top edges belong to them, the right edge does not. So
    // two that only touch at x 10 have an empty intersection, and an empty rectangle adds nothing
    // to a union.
    Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_FALSE(r.contains(10, 5));
    EXPECT_EQ(r.intersection(Rectangle(5, 5, 10, 10)), Rectangle(5, 5, 5, 5));
    EXPECT_TRUE(r.intersection(Rectangle(10, 0, 5, 5)).isEmpty());
    EXPECT_EQ(Rectangle().unionWith(r), r);

    // The tint drops the red it is given and adds 255, so opaque black turns red. The alpha
    // becomes 255 × 0.5 = 127.5, which must round up to 0x80.
    ColorTransform half(1, 1, 1, 0.5), tint(0, 1, 1, 1, 255);
    tint.concat(half);
    EXPECT_EQ(tint.apply(0xFF000000), 0x80FF0000u);
}

TEST(GfxDisplay, TransformsAndBounds) {
    auto parent = std::make_shared<Sprite>();
    auto child = box(0, 0, 0, 10, 20);
    parent->addChild(child);
    parent->setX(100);
    parent->setScaleX(2);
    child->setX(5);
    child->setRotation(90);
    // Width and height are measured in the parent's space, after the child's own turn. A 10x20 box
    // turned by 90 degrees is therefore 20 wide and 10 high.
    EXPECT_DOUBLE_EQ(child->width(), 20);
    EXPECT_DOUBLE_EQ(child->height(), 10);
    // The turn sends the box's height towards negative x, so it spans 0 − 20 to 0 and, with the
    // child at x 5, −15 to 5. The parent's own scale and position play no part when the bounds are
    // asked for in its space.
    Rectangle b = child->getBounds(parent.get());
    EXPECT_EQ(b, Rectangle(-15, 0, 20, 10));
    Point g = child->localToGlobal({10, 0}); // child (10,0) → parent (5,10) → stage (110,10)
    EXPECT_DOUBLE_EQ(g.x, 110);
    EXPECT_DOUBLE_EQ(g.y, 10);
    Point l = child->globalToLocal(g);
    EXPECT_NEAR(l.x, 10, 1e-12);
    EXPECT_NEAR(l.y, 0, 1e-12);
    // The content is 20 wide inside the parent, and the scale of 2 makes it 40. Setting a width
    // changes the scale, not the content: 2 × 20 / 40 = 1.
    EXPECT_DOUBLE_EQ(parent->width(), 40);
    parent->setWidth(20);
    EXPECT_DOUBLE_EQ(parent->scaleX(), 1);

    // A matrix with a mirror reads back as a negative scale and the same picture.
    auto s = std::make_shared<Sprite>();
    // A mirror can be split into scale and turn in more than one way, so the whole matrix is
    // compared. `setY` may touch only the vertical offset, and the other five numbers must survive
    // exactly.
    s->setTransformMatrix(Matrix(-1, 0, 0, 1, 7, 0));
    s->setY(3);
    EXPECT_EQ(s->transformMatrix(), Matrix(-1, 0, 0, 1, 7, 3));
}

TEST(GfxDisplay, ASameScaleOrTurnChangesNothingOnShow) {
    auto stage = std::make_shared<Stage>(12, 8);
    auto b = box(0xFF0000, 0, 0, 4, 4);
    stage->addChild(b);
    b->setScaleX(1.5);
    b->setRotation(30);
    // This render clears the pending state left by adding and placing the box. Without it the
    // first case would find the stage already waiting for a render.
    stage->render();
    // The cases run in order on one box, each starting from what the last one left. 390 degrees is
    // 30 + 360, the same turn, so it must count as no change even though the number differs.
    const struct {
        const char* what;
        std::function<void()> set;
        bool changes;
    } cases[] = {
        {"the same horizontal scale", [&] { b->setScaleX(1.5); }, false},
        {"the same vertical scale", [&] { b->setScaleY(1); }, false},
        {"the same turn", [&] { b->setRotation(30); }, false},
        {"the same turn, once round later", [&] { b->setRotation(390); }, false},
        {"another scale", [&] { b->setScaleX(2); }, true},
        {"another turn", [&] { b->setRotation(45); }, true},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(stage->needsRender(), c.changes) << c.what;
        // Rendering after each case resets `needsRender()`, so one case that changes something
        // cannot make the next one look changed too.
        stage->render();
    }
}

TEST(GfxDisplay, ChildOperationsAndErrors) {
    auto p = std::make_shared<Sprite>();
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>(), c = std::make_shared<Sprite>();
    // The order of children, bottom first, goes through these steps: [c, a, b] after the three
    // adds, [a, b, c] once c is added again, [c, b, a] after the swap, and [b, a, c] after
    // `setChildIndex`. Adding a child the container already has moves it and does not list it
    // twice.
    p->addChild(a);
    p->addChild(b);
    p->addChildAt(c, 0);
    EXPECT_EQ(p->getChildAt(0), c);
    p->addChild(c); // moves to the top
    EXPECT_EQ(p->getChildIndex(c), 2);
    p->swapChildren(a, c);
    EXPECT_EQ(p->getChildAt(0), c);
    p->setChildIndex(c, 2);
    EXPECT_EQ(p->getChildAt(2), c);
    // Refused in turn are a container inside itself, a parent inside its own child (which would
    // close a loop in the tree), removing a stranger, an index past the end and a negative index.
    // The count of 3 afterwards shows that a refused call leaves the list as it was.
    EXPECT_THROW(p->addChild(p), Error);
    EXPECT_THROW(a->addChild(p), Error);
    EXPECT_THROW(p->removeChild(std::make_shared<Sprite>()), Error);
    EXPECT_THROW(p->addChildAt(std::make_shared<Sprite>(), 5), Error);
    EXPECT_THROW(p->getChildAt(-1), Error);
    EXPECT_EQ(p->numChildren(), 3);
    auto q = std::make_shared<Sprite>();
    q->addChild(a); // reparenting takes it away from p
    EXPECT_EQ(p->numChildren(), 2);
    EXPECT_EQ(a->parent(), q.get());
    // Emptying the container must also clear the link from the child to its parent, or b would go
    // on pointing at p.
    p->removeChildren();
    EXPECT_EQ(p->numChildren(), 0);
    EXPECT_EQ(b->parent(), nullptr);
}

TEST(GfxDisplay, StageEventsWhenChildrenChange) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto parent = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    // The child is attached before the listeners are, so its own "added" event stays out of the
    // log.
    parent->addChild(child);
    std::vector<std::string> log;
    for (auto* o : {static_cast<DisplayObject*>(parent.get()), static_cast<DisplayObject*>(child.get())})
        for (const char* t : {Event::ADDED, Event::REMOVED, Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE})
            // The parent by address: a listener holding it would keep it alive.
            o->addEventListener(t, [&log, o, p = parent.get(), t](Event& e) {
                // The suffix marks an event heard by an object that is not its target. That tells
                // an event sent to the parent from one that came up from the child.
                log.push_back(std::string(o == p ? "parent:" : "child:") + t +
                              (e.target == o ? "" : "(bubbled)"));
            });
    stage->addChild(parent);
    // Only the parent was added to something, so only it gets "added". Both objects came onto the
    // stage, and the container hears of it before its child does.
    EXPECT_EQ(log, (std::vector<std::string>{"parent:added", "parent:addedToStage", "child:addedToStage"}));
    EXPECT_EQ(child->stage(), stage.get());
    log.clear();
    stage->removeChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:removed", "parent:removedFromStage", "child:removedFromStage"}));
    EXPECT_EQ(child->stage(), nullptr);
    log.clear();
    parent->removeChild(child); // off stage: no stage events; "removed" bubbles to the parent
    EXPECT_EQ(log, (std::vector<std::string>{"child:removed", "parent:removed(bubbled)"}));
}

// An event goes down through the ancestors' capture listeners, then to the target, then up again.
// The expected log pins this order together with listener priorities and a listener that removes
// itself while running.
TEST(GfxDisplay, DispatchPhasesAndListenerChanges) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto outer = std::make_shared<Sprite>();
    auto inner = std::make_shared<Sprite>();
    stage->addChild(outer);
    outer->addChild(inner);
    std::vector<std::string> log;
    outer->addEventListener("ping", [&](Event& e) { log.push_back("outer-capture"); EXPECT_EQ(e.eventPhase, Event::CAPTURING_PHASE); }, true);
    outer->addEventListener("ping", [&](Event&) { log.push_back("outer-bubble"); });
    // Registered first but with priority −1, so it must run after the listener with priority 5. It
    // must also still run when that one removes itself in the middle of the dispatch.
    inner->addEventListener("ping", [&](Event&) { log.push_back("inner-low"); }, false, -1);
    // Declared ahead of the call that fills it because the listener captures it by reference. The
    // id is read only when the listener runs, and by then it has been assigned.
    int selfId = 0;
    selfId = inner->addEventListener("ping", [&](Event&) {
        log.push_back("inner-high");
        inner->removeEventListener("ping", selfId); // runs once
    }, false, 5);
    stage->addEventListener("ping", [&](Event& e) { log.push_back("stage"); e.stopPropagation(); });
    Event e("ping", true);
    inner->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"outer-capture", "inner-high", "inner-low", "outer-bubble", "stage"}));
    log.clear();
    // An event that does not bubble still passes the capture phase on its way down, so
    // "outer-capture" is logged, but the bubble listeners on outer and stage are not reached.
    // "inner-high" is missing because it removed itself during the first dispatch.
    Event quiet("ping", false);
    inner->dispatchEvent(quiet);
    EXPECT_EQ(log, (std::vector<std::string>{"outer-capture", "inner-low"}));
}

TEST(GfxDisplay, CompositesFlatFillsExactly) {
    auto stage = std::make_shared<Stage>(12, 8);
    stage->setColor(0xFFFFFF);
    auto holder = std::make_shared<Sprite>();
    holder->setX(1);
    stage->addChild(holder);
    holder->addChild(box(0xFF0000, 1, 1, 4, 3));           // red at stage (2,1)-(5,3)
    // The bitmap is 3x2 and lands at x 1 + 4 = 5, y 2, so it covers columns 5 to 7 and rows 2 to
    // 3. Its clear pixel falls on (5,2), where the red box below must show through.
    auto bmp = std::make_shared<BitmapData>(3, 2, true, 0xFF0000FF);
    bmp->setPixel32(0, 0, 0x00000000);
    auto bitmap = std::make_shared<Bitmap>(bmp);
    bitmap->setX(4);
    bitmap->setY(2);
    holder->addChild(bitmap);                                // blue over part of the red, one hole
    // It lies on top and covers the whole stage, so drawing it by mistake would turn every pixel
    // green.
    auto hidden = box(0x00FF00, 0, 0, 12, 8);
    hidden->setVisible(false);
    stage->addChild(hidden);
    // Works out the expected colour from the top object down: blue except in its hole, then red in
    // columns 2 to 5 and rows 1 to 3, then the white background. The first match wins, as in the
    // picture itself.
    auto expected = [](int x, int y) -> uint32_t {
        if (x >= 5 && x < 8 && y >= 2 && y < 4 && !(x == 5 && y == 2)) return 0xFF0000FF;
        if (x >= 2 && x < 6 && y >= 1 && y < 4) return 0xFFFF0000;
        return 0xFFFFFFFF;
    };
    for (int pass = 0; pass < 3; ++pass) { // the later passes draw from the caches
        stage->render();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(framePixel(*stage, x, y), expected(x, y)) << "pass " << pass << " at " << x << "," << y;
    }
    // Writing into the bitmap's data touches no display object, yet the stage must notice it. The
    // check just before shows that the request for a new render comes from that write alone.
    EXPECT_FALSE(stage->needsRender());
    bmp->setPixel32(0, 0, 0xFF00FF00);
    EXPECT_TRUE(stage->needsRender());
    stage->render();
    EXPECT_EQ(framePixel(*stage, 5, 2), 0xFF00FF00u);

    // Twice the pixels: the same picture at double size.
    stage->setSize(12, 8, 24, 16);
    stage->render();
    EXPECT_EQ(stage->frameWidth(), 24);
    // Two frame pixels now make one stage unit. Frame pixel (4,2) is stage (2,1), the first red
    // one, and (3,1) lies half a unit before it, where the background shows.
    EXPECT_EQ(framePixel(*stage, 4, 2), 0xFFFF0000u);
    EXPECT_EQ(framePixel(*stage, 3, 1), 0xFFFFFFFFu);
}

TEST(GfxDisplay, LayerAndMultiplyBlendModes) {
    auto stage = std::make_shared<Stage>(6, 2);
    stage->setColor(0x00FF00);
    // Two overlapping opaque halves of a sprite at alpha 0.5: without a layer
    // the overlap is darker, with "layer" the sprite is faded as one picture.
    auto make = [&](const std::string& blend, double y) {
        auto s = std::make_shared<Sprite>();
        s->addChild(box(0x0000FF, 0, 0, 4, 1));
        s->addChild(box(0x0000FF, 2, 0, 4, 1));
        s->setAlpha(0.5);
        s->setBlendMode(blend);
        s->setY(y);
        stage->addChild(s);
    };
    make("", 0);
    make("layer", 1);
    stage->render();
    // The boxes overlap in columns 2 and 3. In row 0 each box fades by itself, so there green
    // drops from 255 to about 128 and then to about 64, while column 0 is faded once. In row 1 the
    // layer is faded once as a whole, so both columns match.
    EXPECT_NE(framePixel(*stage, 3, 0), framePixel(*stage, 0, 0));
    EXPECT_EQ(framePixel(*stage, 3, 1), framePixel(*stage, 0, 1));
    EXPECT_EQ(framePixel(*stage, 0, 1), framePixel(*stage, 0, 0));

    stage->removeChildren();
    stage->setColor(0xFFFF00);
    auto m = box(0x00FFFF, 0, 0, 6, 2);
    m->setBlendMode("multiply");
    stage->addChild(m);
    stage->render();
    // Multiplying works per channel: yellow (255,255,0) times cyan (0,255,255) leaves only green,
    // 255 × 255 / 255 = 255.
    EXPECT_EQ(framePixel(*stage, 2, 1), 0xFF00FF00u);
}

TEST(GfxDisplay, MouseHitsTopmostEnabledObjectAndBubbles) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto back = std::make_shared<Sprite>();
    // The fill is what makes the sprite hittable at any point of the area, and its colour does not
    // matter here.
    back->graphics().beginFill(0);
    back->graphics().drawRect(0, 0, 100, 100);
    auto button = std::make_shared<Sprite>();
    button->addChild(box(0xFF0000, 10, 10, 20, 20)); // shapes are hit as part of their parent
    auto cover = std::make_shared<Sprite>();
    cover->graphics().beginFill(0);
    cover->graphics().drawRect(0, 0, 50, 50);
    cover->setMouseEnabled(false); // lets the pointer through
    stage->addChild(back);
    stage->addChild(button);
    stage->addChild(cover);

    std::vector<std::string> log;
    auto listen = [&](DisplayObject& o, const std::string& name) {
        for (const char* t : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK})
            o.addEventListener(t, [&log, name, t](Event& e) {
                // The cast holds because this listener is registered for mouse event types only.
                // Anyone adding another type to the list must keep to events that are `MouseEvent`
                // objects.
                auto& me = static_cast<MouseEvent&>(e);
                log.push_back(name + ":" + t + "@" + std::to_string(int(me.localX)));
            });
    };
    listen(*button, "button");
    listen(*back, "back");
    listen(*stage, "stage");
    stage->dispatchMouse(MouseEvent::MOUSE_DOWN, 15, 15, true);
    stage->dispatchMouse(MouseEvent::MOUSE_UP, 16, 15, false);
    // No click is dispatched here by hand: the stage adds it after the mouse up when press and
    // release hit the same object. The pointer may move in between, here from 15 to 16, and the
    // click carries the release position.
    EXPECT_EQ(log, (std::vector<std::string>{"button:mouseDown@15", "stage:mouseDown@15", "button:mouseUp@16",
                                             "stage:mouseUp@16", "button:click@16", "stage:click@16"}));
    log.clear();
    stage->dispatchMouse(MouseEvent::MOUSE_DOWN, 60, 60, true);
    stage->dispatchMouse(MouseEvent::MOUSE_UP, 15, 15, false); // released elsewhere: no click
    EXPECT_EQ(log, (std::vector<std::string>{"back:mouseDown@60", "stage:mouseDown@60", "button:mouseUp@15",
                                             "stage:mouseUp@15"}));
    // The position comes from the last dispatched mouse event, and the button sits at the origin,
    // so stage 15 is also its local 15.
    EXPECT_DOUBLE_EQ(button->mouseX(), 15);

    // With mouseChildren off, the container is the target for its children.
    auto group = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    leaf->graphics().beginFill(0);
    leaf->graphics().drawRect(70, 70, 10, 10);
    group->addChild(leaf);
    group->setMouseChildren(false);
    stage->addChild(group);
    EventDispatcher* target = nullptr;
    stage->addEventListener(MouseEvent::MOUSE_MOVE, [&](Event& e) { target = e.target; });
    stage->dispatchMouse(MouseEvent::MOUSE_MOVE, 75, 75, false);
    EXPECT_EQ(target, group.get());
    // The pointer is now outside the leaf's square, so the group is not hit although it is the
    // topmost child. A container takes the pointer only where its content is.
    stage->dispatchMouse(MouseEvent::MOUSE_MOVE, 95, 5, false);
    EXPECT_EQ(target, back.get());
}

// Entering sends "mouseOver" before "rollOver", and leaving sends "mouseOut" before "rollOut". The
// second move stays inside the square and must log nothing, so these events depend on the stage
// remembering what was under the pointer before.
TEST(GfxDisplay, RollOverAndOut) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto a = std::make_shared<Sprite>();
    a->graphics().beginFill(0);
    a->graphics().drawRect(0, 0, 10, 10);
    stage->addChild(a);
    std::vector<std::string> log;
    for (const char* t : {MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT, MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT})
        a->addEventListener(t, [&log, t](Event&) { log.push_back(t); });
    stage->dispatchMouse(MouseEvent::MOUSE_MOVE, 5, 5, false);
    stage->dispatchMouse(MouseEvent::MOUSE_MOVE, 6, 5, false);
    stage->dispatchMouse(MouseEvent::MOUSE_MOVE, 50, 5, false);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOver", "rollOver", "mouseOut", "rollOut"}));
}

// The sprite `off` has no link to the stage and still gets the event, so the broadcast cannot be a
// walk down the stage's children. It ends with 1 because its listener is removed before the second
// frame.
TEST(GfxDisplay, EnterFrameReachesEveryListenerOnStageOrNot) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto on = std::make_shared<Sprite>();
    stage->addChild(on);
    auto off = std::make_shared<Sprite>();
    int onCount = 0, offCount = 0;
    on->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++onCount; });
    int id = off->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++offCount; });
    stage->enterFrame();
    off->removeEventListener(Event::ENTER_FRAME, id);
    stage->enterFrame();
    EXPECT_EQ(onCount, 2);
    EXPECT_EQ(offCount, 1);
    // A listener that destroys another listening object does not break the broadcast.
    auto victim = std::make_shared<Sprite>();
    // The victim counts into `offCount`, so a call that still reached it would raise the count to
    // 2. The listener on `on` captures the pointer by reference, and its reset drops the only
    // reference held here while the broadcast is still going on.
    victim->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++offCount; });
    on->addEventListener(Event::ENTER_FRAME, [&](Event&) { victim.reset(); });
    stage->enterFrame();
    EXPECT_EQ(offCount, 1);
}

TEST(GfxDisplay, VectorFillsStrokesAndBounds) {
    BitmapData target(20, 20, false, 0xFFFFFFFF);
    auto s = std::make_shared<Shape>();
    auto& g = s->graphics();
    // Two rectangles in one fill: the inner one is a hole (even-odd).
    g.beginFill(0x000000);
    g.drawRect(0, 0, 10, 10);
    g.drawRect(3, 3, 4, 4);
    g.endFill();
    // A hinted one-pixel line on a whole coordinate covers exactly one row.
    g.lineStyle(1, 0xFF0000, 1, true, "normal", "none");
    // Without hinting, a line of width 1 at y 15 would lie half in row 14 and half in row 15 and
    // paint both faintly. The hinted one must fill row 15 and leave rows 14 and 16 white.
    g.moveTo(12, 15);
    g.lineTo(18, 15);
    target.draw(*s);
    EXPECT_EQ(target.getPixel32(1, 1), 0xFF000000u);
    EXPECT_EQ(target.getPixel32(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel32(15, 15), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(15, 14), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel32(15, 16), 0xFFFFFFFFu);
    EXPECT_EQ(s->getBounds(s.get()), Rectangle(0, 0, 18.5, 15.5)); // half the line width around the line
    // `getRect` leaves the stroke out, so the line counts only up to its end point (18,15).
    EXPECT_EQ(s->getRect(s.get()), Rectangle(0, 0, 18, 15));

    auto c = std::make_shared<Shape>();
    c->graphics().beginFill(0);
    c->graphics().drawCircle(10, 10, 5);
    Rectangle cb = c->getBounds(c.get());
    EXPECT_NEAR(cb.x, 5, 1e-9);
    EXPECT_NEAR(cb.width, 10, 1e-9);
    // With the last argument true the outline itself is tested: (10,14.5) is 4.5 from the centre
    // and inside the radius of 5, while (5.5,5.5) is about 6.4 away. With false the bounding
    // square from 5 to 15 decides.
    EXPECT_TRUE(c->hitTestPoint(10, 14.5, true));
    EXPECT_FALSE(c->hitTestPoint(5.5, 5.5, true)); // inside the bounds, outside the circle
    EXPECT_TRUE(c->hitTestPoint(5.5, 5.5, false));

    // A horizontal gradient from black to white across the bitmap.
    BitmapData grad(256, 1, false, 0);
    auto gs = std::make_shared<Shape>();
    // This local name hides the `box` helper for the rest of the test.
    Matrix box;
    box.createGradientBox(256, 1);
    gs->graphics().beginGradientFill("linear", {0x000000, 0xFFFFFF}, {1, 1}, {0, 255}, &box);
    gs->graphics().drawRect(0, 0, 256, 1);
    grad.draw(*gs);
    // Colours are taken at pixel centres, so the ends do not have to be exactly 0 and 255: the
    // last pixel sits at 255.5 / 256 × 255, about 254.5. Pixel 128 comes to 128.5 / 256 × 255,
    // about 128.
    EXPECT_LE(grad.getPixel(0, 0) & 0xFF, 1u);
    EXPECT_GE(grad.getPixel(255, 0) & 0xFF, 254u);
    EXPECT_NEAR(double(grad.getPixel(128, 0) & 0xFF), 128, 2);
}

// A drawing is compiled once for each change of its commands, and its
// bounds kept with it: every change must reach the bounds, the hits and the
// picture, and a copy must draw its own commands, not its original's.
TEST(GfxDisplay, AKeptCompiledDrawingFollowsEveryChangeAndEveryCopyDrawsItsOwn) {
    // Paints the commands through a new shape into a clear bitmap. This gives a reference picture
    // that does not depend on what `drawn` has kept from earlier use.
    auto picture = [](const Graphics& g) {
        auto s = std::make_shared<Shape>();
        s->graphics() = g;
        BitmapData target(40, 40, true, 0);
        target.draw(*s, nullptr, nullptr, "", nullptr, true);
        return target.pixels();
    };
    auto drawn = std::make_shared<Shape>();
    Graphics& g = drawn->graphics();
    g.lineStyle(2, 0x204080);
    g.beginFill(0xC03020, 0.5);
    g.drawCircle(10, 10, 6);
    g.endFill();
    BitmapData before(40, 40, true, 0);
    before.draw(*drawn);
    // The circle spans 4 to 16, and half of the line width of 2 adds 1 on each side: 3 to 17, a
    // size of 14. Asking for bounds and hits here also makes sure the drawing has been used before
    // more commands are added to it.
    EXPECT_EQ(drawn->getBounds(drawn.get()), Rectangle(3, 3, 14, 14));
    EXPECT_TRUE(drawn->hitTestPoint(10, 10, true));
    EXPECT_FALSE(drawn->hitTestPoint(30, 30, true));

    g.beginFill(0x30C020);
    g.drawRect(26, 26, 8, 8);
    g.endFill();
    // The line style outlives `endFill`, so the square reaches 34 + 1 = 35, and 35 − 3 = 32.
    EXPECT_EQ(drawn->getBounds(drawn.get()), Rectangle(3, 3, 32, 32)) << "the square is stroked too";
    EXPECT_TRUE(drawn->hitTestPoint(30, 30, true));
    BitmapData after(40, 40, true, 0);
    after.draw(*drawn);
    // Pixels are compared inside `EXPECT_TRUE` so that a failure does not print two whole
    // pictures.
    EXPECT_FALSE(after.pixels() == before.pixels());
    EXPECT_TRUE(after.pixels() == picture(g)) << "the kept drawing paints what a new one does";

    Graphics copy = g; // shares nothing it could outlive
    const auto copied = picture(g);
    // Clearing drops the line style too, which is why the new bounds are exactly 4x4 with no half
    // line added. The copy was taken before this and must still paint the old picture.
    g.clear();
    g.beginFill(0x000000);
    g.drawRect(0, 0, 4, 4);
    EXPECT_TRUE(picture(copy) == copied);
    EXPECT_EQ(drawn->getBounds(drawn.get()), Rectangle(0, 0, 4, 4));
    EXPECT_FALSE(drawn->hitTestPoint(30, 30, true));
}

// A drawing's key tells drawings apart by every argument that changes what
// they show, and gives drawings made alike one key.
TEST(GfxDisplay, ADrawingsKeyFollowsEveryArgumentOfEveryKindOfCommand) {
    // Static because a local struct's default values cannot use ordinary local variables, and
    // lambdas turned into plain function pointers cannot capture any. The other bitmap differs in
    // a single step of blue, so the key has to take in the pixels or the identity of the bitmap.
    static auto pattern = std::make_shared<BitmapData>(2, 2, true, 0xFF102030);
    static auto otherPattern = [] { return std::make_shared<BitmapData>(2, 2, true, 0xFF102031); };
    struct Args {
        double a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
        uint32_t color = 0x123456;
        double alpha = 0.5;
        bool flag = false, smooth = false;
        std::string mode = "normal", caps = "none", joints = "miter", spread = "pad";
        std::vector<uint32_t> colors = {0x000000, 0xFFFFFF};
        std::vector<double> alphas = {1, 1}, ratios = {0, 255};
        std::shared_ptr<BitmapData> bitmap = pattern;
        Matrix matrix;
    };
    using Change = void (*)(Args&);
    // Each entry changes one argument away from its default in `Args`. The numbers used below are
    // positions in this table, counted from 0 along each row: 0 is `a`, 6 is `color`, 19 is
    // `bitmap`. An entry put in the middle would shift the later ones, so new ones belong at the
    // end.
    const Change changes[] = {
        [](Args& x) { x.a = 1.5; },              [](Args& x) { x.b = -2; },
        [](Args& x) { x.c = 3.25; },             [](Args& x) { x.d = 0; },
        [](Args& x) { x.e = 50; },               [](Args& x) { x.f = 6.01; },
        [](Args& x) { x.color = 0x123457; },     [](Args& x) { x.alpha = 0.25; },
        [](Args& x) { x.flag = true; },          [](Args& x) { x.smooth = true; },
        [](Args& x) { x.mode = "none"; },        [](Args& x) { x.caps = "round"; },
        [](Args& x) { x.joints = "bevel"; },     [](Args& x) { x.spread = "reflect"; },
        [](Args& x) { x.colors[1] = 0xFFFFFE; }, [](Args& x) { x.alphas[0] = 0.5; },
        [](Args& x) { x.ratios[1] = 128; },      [](Args& x) { x.matrix.tx = 1; },
        [](Args& x) { x.matrix.a = 2; },         [](Args& x) { x.bitmap = otherPattern(); },
    };
    // Each kind of command with the changes (above) of the arguments it takes.
    struct Kind {
        void (*draw)(Graphics&, const Args&);
        // Lists only changes to arguments that `draw` really reads. An index for an unused
        // argument would leave the key as it was and fail the test.
        std::vector<int> takes;
    };
    const Kind kinds[] = {
        {[](Graphics& g, const Args& x) { g.moveTo(x.a, x.b); }, {0, 1}},
        {[](Graphics& g, const Args& x) { g.lineTo(x.a, x.b); }, {0, 1}},
        {[](Graphics& g, const Args& x) { g.curveTo(x.a, x.b, x.c, x.d); }, {0, 1, 2, 3}},
        {[](Graphics& g, const Args& x) { g.cubicCurveTo(x.a, x.b, x.c, x.d, x.e, x.f); }, {0, 1, 2, 3, 4, 5}},
        {[](Graphics& g, const Args& x) { g.beginFill(x.color, x.alpha); }, {6, 7}},
        {[](Graphics& g, const Args& x) { g.lineStyle(x.a, x.color, x.alpha, x.flag, x.mode, x.caps, x.joints, x.b); },
         {0, 1, 6, 7, 8, 10, 11, 12}},
        {[](Graphics& g, const Args& x) { g.beginBitmapFill(x.bitmap, &x.matrix, x.flag, x.smooth); },
         {8, 9, 17, 18, 19}},
        {[](Graphics& g, const Args& x) {
             // `smooth` picks the gradient type here, so change 9 tests that argument. Dividing by
             // 10 keeps the last argument small, 0.1 by default and 0.15 after change 0.
             g.beginGradientFill(x.smooth ? "radial" : "linear", x.colors, x.alphas, x.ratios, &x.matrix, x.spread,
                                 "rgb", x.a / 10);
         },
         {0, 9, 13, 14, 15, 16, 17, 18}},
    };
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const Args base;
        Graphics one, alike;
        kinds[k].draw(one, base);
        kinds[k].draw(alike, base);
        EXPECT_EQ(one.contentKey(), alike.contentKey()) << "kind " << k;
        for (int c : kinds[k].takes) {
            // A new copy of the defaults for each change keeps the changes apart, so a differing
            // key can be put down to one argument.
            Args changed = base;
            changes[c](changed);
            Graphics other;
            kinds[k].draw(other, changed);
            EXPECT_NE(other.contentKey(), one.contentKey()) << "kind " << k << ", change " << c;
        }
    }
}

// Separate lines in one drawing (a move, a line, a move, a line...): each
// line counts for the bounds and shows, drawn into a bitmap or on the stage
// through its kept picture, whichever line comes first.
TEST(GfxDisplay, EverySeparateLineOfADrawingCountsForItsBoundsAndShows) {
    struct Line {
        double x0, y0, x1, y1;
    };
    // Three lines from the ends of a T towards its centre, in every order.
    std::vector<Line> lines = {{40, 10, 25, 10}, {25, 25, 25, 10}, {10, 10, 25, 10}};
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.x0 + a.y0 < b.x0 + b.y0; });
    do {
        auto shape = std::make_shared<Shape>();
        Graphics& g = shape->graphics();
        g.lineStyle(2, 0x000000);
        for (const Line& l : lines) {
            g.moveTo(l.x0, l.y0);
            g.lineTo(l.x1, l.y1);
        }
        // The end points span x 10 to 40 and y 10 to 25, and half the line width adds 1 on each
        // side: 9 to 41 and 9 to 26, so 32 by 17. A line left out of the bounds could also be cut
        // off when the drawing is shown.
        EXPECT_EQ(shape->getBounds(shape.get()), Rectangle(9, 9, 32, 17));

        BitmapData target(50, 30, false, 0xFFFFFFFF);
        target.draw(*shape);
        auto stage = std::make_shared<Stage>(50, 30);
        stage->addChild(shape);
        stage->render();
        for (const Line& l : lines) {
            // The middle of each line is well away from its ends, so caps play no part. For the
            // line from (40,10) to (25,10) this is pixel (32,10), and a width of 2 around y 10
            // covers rows 9 and 10 fully.
            const int x = int((l.x0 + l.x1) / 2), y = int((l.y0 + l.y1) / 2);
            EXPECT_EQ(target.getPixel32(x, y), 0xFF000000u) << "drawn into a bitmap, at " << x << "," << y;
            EXPECT_EQ(framePixel(*stage, x, y) & 0xFFFFFF, 0u) << "on the stage, at " << x << "," << y;
        }
    } while (std::next_permutation(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.x0 + a.y0 < b.x0 + b.y0;
    }));
}

// A drawing that fills with a bitmap shows the bitmap's pixels of now: new
// pixels give the drawing a new key and reach the stage's picture.
TEST(GfxDisplay, ADrawingFilledWithABitmapShowsItsNewPixels) {
    auto pattern = std::make_shared<BitmapData>(4, 4, false, 0xFF102030);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginBitmapFill(pattern);
    shape->graphics().drawRect(0, 0, 8, 8);
    shape->graphics().endFill();
    auto stage = std::make_shared<Stage>(10, 10);
    stage->addChild(shape);
    stage->render();
    EXPECT_EQ(framePixel(*stage, 3, 3) & 0xFFFFFF, 0x102030u);
    // Taken before the bitmap is repainted. No drawing command is issued afterwards, so a
    // different key can come only from the bitmap's new pixels.
    const uint64_t before = shape->graphics().contentKey();

    pattern->fillRect(pattern->rect(), 0xFF405060);
    EXPECT_NE(shape->graphics().contentKey(), before);
    stage->render();
    EXPECT_EQ(framePixel(*stage, 3, 3) & 0xFFFFFF, 0x405060u);
    // `renderAll` must agree with the picture that `render` has just made.
    stage->renderAll();
    EXPECT_EQ(framePixel(*stage, 3, 3) & 0xFFFFFF, 0x405060u);
}

TEST(GfxDisplay, ScrollRectAndMaskLimitWhatShows) {
    auto stage = std::make_shared<Stage>(10, 10);
    stage->setColor(0xFFFFFF);
    auto view = std::make_shared<Sprite>();
    view->addChild(box(0x0000FF, 0, 0, 10, 10));
    view->addChild(box(0xFF0000, 5, 5, 5, 5));
    view->setScrollRect(Rectangle(5, 5, 3, 3)); // shows the red corner at the origin
    view->setX(1);
    stage->addChild(view);
    stage->render();
    // The scrolled view is 3x3 with its corner at the sprite's own position, so at x 1 it fills
    // columns 1 to 3 and rows 0 to 2. Content point (5,5), where the red begins, lands on (1,0).
    // The pixels at columns 0 and 4 lie just outside and stay white.
    EXPECT_EQ(framePixel(*stage, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(framePixel(*stage, 3, 2), 0xFFFF0000u);
    EXPECT_EQ(framePixel(*stage, 4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(framePixel(*stage, 0, 0), 0xFFFFFFFFu);

    stage->removeChildren();
    auto masked = box(0x00FF00, 0, 0, 10, 10);
    auto mask = box(0, 2, 2, 2, 2);
    stage->addChild(masked);
    stage->addChild(mask); // a mask is not drawn itself
    masked->setMask(mask);
    stage->render();
    // The mask covers columns and rows 2 to 3, so green shows at (3,3) and the background at (1,1)
    // and (5,5). The mask itself is filled with black, so drawing it by mistake would show at
    // (3,3).
    EXPECT_EQ(framePixel(*stage, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(framePixel(*stage, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(framePixel(*stage, 1, 1), 0xFFFFFFFFu);
}

TEST(GfxDisplay, DegenerateTransformsDrawNothingAndBreakNothing) {
    auto stage = std::make_shared<Stage>(4, 4);
    stage->setColor(0xFFFFFF);
    auto flat = box(0xFF0000, 0, 0, 4, 4);
    flat->setScaleY(0); // a tween down to nothing
    // A smoothed picture a tween has shrunk almost to nothing, past what
    // cairo can sample (it refuses, and its context then draws no more),
    // lying on the frame; a drawing whose gradient cairo refuses the same
    // way.
    auto dot = std::make_shared<Bitmap>(std::make_shared<BitmapData>(16, 16, false, 0xFF0000), "never", true);
    // 16 pixels × 2e-5 is about 0.0003 of a pixel, still not zero, so a test for a zero scale does
    // not catch it.
    dot->setScaleX(2e-5);
    dot->setScaleY(2e-5);
    dot->setX(1.3);
    dot->setY(1.7);
    auto point = std::make_shared<Shape>();
    Matrix tiny;
    tiny.createGradientBox(1e-6, 1e-6, 0, 2, 2);
    point->graphics().beginGradientFill("radial", {0xFF0000, 0xFF0000}, {1, 1}, {0, 255}, &tiny);
    point->graphics().drawRect(2, 2, 2, 2);
    point->graphics().endFill();
    auto lost = box(0xFF0000, 0, 0, 4, 4);
    // Comparisons with NaN are false, so range checks written as a plain "outside" test let it
    // pass. The box has to vanish and must not spoil the area worked out for the frame.
    lost->setX(std::nan(""));
    auto broken = std::make_shared<Shape>();
    broken->graphics().beginFill(0xFF0000);
    broken->graphics().drawRect(0, 0, std::nan(""), 4);
    broken->graphics().lineStyle(std::numeric_limits<double>::infinity(), 0xFF0000);
    broken->graphics().lineTo(3, 3);
    stage->addChild(flat);
    stage->addChild(lost);
    stage->addChild(broken);
    stage->addChild(dot);
    stage->addChild(point);
    stage->addChild(box(0x0000FF, 1, 1, 1, 1)); // what lies above them all
    for (int pass = 0; pass < 2; ++pass) {
        stage->render();
        // The flat, lost and broken shapes would each redden this pixel if they were drawn as
        // though their numbers were ordinary ones. The blue pixel at (1,1) shows that painting
        // went on after them.
        EXPECT_EQ(framePixel(*stage, 0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(framePixel(*stage, 1, 1), 0xFF0000FFu);
        dot->setX(1.2); // the next frame composes the area round it again
    }
    BitmapData b(2, 2, true, 0);
    // A matrix of zeros squeezes the plane into one point and has no inverse. Drawing through it
    // must leave the bitmap clear.
    Matrix zero(0, 0, 0, 0, 0, 0);
    b.draw(*flat, &zero);
    EXPECT_EQ(b.getPixel32(0, 0), 0u);
}
