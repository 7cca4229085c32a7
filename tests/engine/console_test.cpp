/*
 * Drives the debug console as a running engine would: key and mouse events enter through the
 * stage, a tick lets the console read them, and the tests look at its lists, texts and drawings.
 * Before it is enabled the console only records log lines and watched names; enabling builds the
 * panels, and pausing opens either the log or the debug view. The entity lists are snapshots, so
 * tests refresh them after adding entities or moving the camera.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/World.h"
#include "engine/debug/Console.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "engine/utils/MousePosition.h"
#include "platform/Bitmap.h"
#include "platform/KeyboardEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

using namespace net::reruveruz;
using debug::Console;
using utils::Input;
using utils::Key;

namespace {

// The size is written straight to the fields, and the class name is what the debug panel prints
// for a single selection.
struct Crate : Entity {
    Crate(double x, double y, int32_t w = 20, int32_t h = 20) : Entity(x, y) {
        width = w;
        height = h;
    }
};

// Counts updates while still running the normal one, so a step can be checked without changing how
// the world behaves.
struct CountingWorld : World {
    int updates = 0;
    void update() override {
        ++updates;
        World::update();
    }
};

class ConsoleTest : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<Engine> engine;
    std::shared_ptr<CountingWorld> world = std::make_shared<CountingWorld>();
    // Borrowed from FP and not deleted here.
    Console* console = nullptr;

    // The size is a parameter because the console picks its layout from it. The world is set
    // before the engine joins the stage, since joining is what switches it in.
    explicit ConsoleTest(int width = 970, int height = 600) {
        stage = std::make_shared<platform::Stage>(width, height);
        engine = std::make_shared<Engine>(width, height, 60, true);
        FP::set_world(world);
        stage->addChild(engine); // switches the world in and enables input
        console = FP::get_console().get();
    }
    ~ConsoleTest() override {
        // The stage shares ownership of the engine, so it has to let go first; otherwise the reset
        // below would not destroy it.
        stage->removeChild(engine);
        engine.reset();
    }

    std::shared_ptr<Crate> add(double x, double y, int32_t w = 20, int32_t h = 20) {
        auto e = std::make_shared<Crate>(x, y, w, h);
        world->add(e);
        world->updateLists();
        return e;
    }
    // A key counts as held until it is sent again with down set to false, which is how the tests
    // keep SHIFT or CONTROL pressed over several ticks.
    void key(int code, bool down = true) {
        stage->dispatchKey(down ? platform::KeyboardEvent::KEY_DOWN : platform::KeyboardEvent::KEY_UP, code, 0);
    }
    void mouse(const char* type, double x, double y) {
        // The button is reported as down for everything but a release, so a move counts as a drag.
        // Wrapping the type in a string compares the text and not the pointers.
        stage->dispatchMouse(type, x, y, std::string(type) != platform::MouseEvent::MOUSE_UP);
        // The console takes the pointer from here, so the position is stored along with the event.
        // Fractions are cut off.
        utils::MousePosition::x = static_cast<int32_t>(x);
        utils::MousePosition::y = static_cast<int32_t>(y);
    }
    // One console tick, then the end of an update step.
    void tick() {
        // The console must run first. Input::update ends the "just pressed" state, so in the other
        // order a press would be gone before the console looked.
        console->update();
        Input::update();
    }
    void pauseInDebugView() {
        console->enable();
        console->set_paused(true);
        // A failed assertion leaves this helper only; the calling test would carry on.
        ASSERT_TRUE(engine->paused);
        ASSERT_TRUE(console->get_debug());
    }
    std::string logShown() const { return console->_logReadText1->text(); }
};

// The end is exclusive, so lines(0, 33) gives 33 entries.
std::vector<std::string> lines(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i < to; ++i) v.push_back("line " + std::to_string(i));
    return v;
}

// The newline after the last line is kept because the paused log's text ends with one too.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

} // namespace

TEST_F(ConsoleTest, LogSplitsLinesAndJoinsValues) {
    console->log({Dynamic("before\nafter")});
    console->log({Dynamic(1), Dynamic("x"), Dynamic(true)});
    // The empty line between two breaks is kept as an entry of its own.
    console->log({Dynamic("a\n\nb")});
    console->log({Dynamic(0.5)});
    EXPECT_EQ(console->LOG, (std::vector<std::string>{"before", "after", "1 x true", "a", "", "b", "0.5"}))
        << "recorded before enable too";
    // New names are added behind x and y, which are watched from the start.
    console->watch({"alpha", "layer"});
    EXPECT_EQ(console->WATCH_LIST, (std::vector<std::string>{"x", "y", "alpha", "layer"}));

    FP::log({Dynamic("one"), Dynamic(2)});
    EXPECT_EQ(console->LOG.back(), "one 2");
    console->enable();
    console->log({Dynamic("latest")});
    EXPECT_EQ(logShown(), "latest") << "running: the one-line log shows the newest line";
}

TEST_F(ConsoleTest, PausedLogShowsAWindowOfLines) {
    console->enable();
    // A panel 540 high at 16.5 per line gives 32.7, rounded to 33.
    ASSERT_EQ(console->_logLines, 33);
    ASSERT_EQ(console->_logHeight, 540);
    // With the debug view off, pausing shows the full log instead.
    console->set_debug(false);
    for (const auto& l : lines(0, 40)) console->log({Dynamic(l)});
    console->set_paused(true);
    EXPECT_EQ(logShown(), joined(lines(0, 33)));
    console->_logScroll = 1;
    console->updateLog();
    EXPECT_EQ(logShown(), joined(lines(7, 40)));
    // A scroll position out of range (the field is public) must not read
    // past the log.
    console->_logScroll = 3;
    // The window starts at 3 × 7 = 21, and only the 19 lines from there to the end exist.
    console->updateLog();
    EXPECT_EQ(logShown(), joined(lines(21, 40)));
    console->_logScroll = -1;
    console->updateLog();
    EXPECT_EQ(logShown(), joined(lines(0, 26)));

    // Dragging the thumb: a press on the track, then the pointer's height.
    console->_logScroll = 0;
    mouse(platform::MouseEvent::MOUSE_DOWN, 16, console->_logBarGlobal.bottom() - 1);
    // The first tick only notices the press on the track; the thumb follows the pointer from the
    // second one on.
    tick();
    EXPECT_TRUE(console->_scrolling);
    tick();
    // The pointer sits one pixel above the end of the track, so the value is close to 1 but need
    // not equal it.
    EXPECT_NEAR(console->_logScroll, 1, 0.01);
    mouse(platform::MouseEvent::MOUSE_UP, 16, console->_logBarGlobal.y);
    // The pointer's height is read once more before the drag ends, so releasing at the top leaves
    // the scroll at 0.
    tick();
    EXPECT_FALSE(console->_scrolling);
    EXPECT_EQ(console->_logScroll, 0);
}

TEST_F(ConsoleTest, ShortLogHasNoThumbAndDoesNotScroll) {
    console->enable();
    console->set_debug(false);
    // 20 lines fit in the 33 available, so there is nothing to scroll and a press on the track is
    // ignored.
    for (const auto& l : lines(0, 20)) console->log({Dynamic(l)});
    console->set_paused(true);
    EXPECT_EQ(logShown(), joined(lines(0, 20)));
    mouse(platform::MouseEvent::MOUSE_DOWN, 16, console->_logBarGlobal.y + 10);
    tick();
    EXPECT_FALSE(console->_scrolling);
}

TEST_F(ConsoleTest, NothingChangesBeforeEnableAndEnableBuildsOnce) {
    EXPECT_FALSE(console->set_paused(true));
    EXPECT_FALSE(engine->paused);
    EXPECT_FALSE(console->get_paused());
    EXPECT_FALSE(console->set_debug(true));
    key(192);
    // The tick also uses up the press, so it cannot toggle the pause once the console is enabled.
    tick();
    EXPECT_FALSE(engine->paused) << "the toggle key does nothing before enable";

    console->enable();
    // Counted after the first call, so the second one can be shown to add nothing to the console
    // or the engine.
    int children = console->_sprite->numChildren();
    int engineChildren = engine->numChildren();
    console->enable();
    EXPECT_EQ(console->_sprite->numChildren(), children);
    EXPECT_EQ(engine->numChildren(), engineChildren);
    EXPECT_EQ(engine->getChildAt(engine->numChildren() - 1), console->_sprite) << "above the screen";
    EXPECT_TRUE(console->get_debug()) << "the first pause opens the debug view";
    EXPECT_FALSE(console->get_paused());
    EXPECT_TRUE(console->_butDebug->bitmapData());
    EXPECT_EQ(console->_butStep->bitmapData()->width(), 16);
}

TEST_F(ConsoleTest, ToggleKeyPausesAndResumes) {
    console->enable();
    auto a = add(100, 100);
    key(192);
    tick();
    // Released so that the next event for this key is a new press.
    key(192, false);
    EXPECT_TRUE(console->get_paused());
    EXPECT_TRUE(engine->paused);
    EXPECT_TRUE(console->_back->visible());
    EXPECT_TRUE(console->_debRead->visible());
    EXPECT_FALSE(console->_logRead->visible());
    // Pausing fills the lists by itself; no refresh was asked for here.
    ASSERT_EQ(console->SCREEN_LIST.size(), 1u);
    console->selectAll();
    EXPECT_EQ(console->SELECT_LIST.size(), 1u);

    key(192);
    tick();
    EXPECT_FALSE(console->get_paused());
    EXPECT_FALSE(engine->paused);
    EXPECT_FALSE(console->_back->visible());
    EXPECT_TRUE(console->SELECT_LIST.empty()) << "the selection is lost on resume";
    EXPECT_TRUE(console->ENTITY_LIST.empty());
}

TEST_F(ConsoleTest, DebugReadNamesTheSelection) {
    pauseInDebugView();
    add(100, 100);
    add(200, 100);
    add(300, 100);
    // The pause came before these entities were added, so the lists have to be rebuilt.
    console->updateEntityLists(true);
    FP::camera->setTo(1.5, -2);
    // A band around the first entity alone. One selected entity is shown by class name, several
    // only by their number.
    console->selectEntities(platform::Rectangle(95, 95, 10, 10));
    console->updateDebugRead();
    std::string text = console->_debReadText1->text();
    EXPECT_EQ(text.rfind("Mouse: ", 0), 0u);
    EXPECT_NE(text.find("\nCamera: 1.5, -2"), std::string::npos) << text;
    std::string oneSelected = "\n\n- Crate -\n";
    ASSERT_GE(text.size(), oneSelected.size());
    // Only the end of the text is compared, because the lines before it report the mouse and other
    // changing values.
    EXPECT_EQ(text.substr(text.size() - oneSelected.size()), oneSelected);

    FP::camera->setTo(0, 0);
    console->updateEntityLists(true);
    console->selectAll();
    console->updateDebugRead();
    text = console->_debReadText1->text();
    std::string three = "\n\nSelected: 3";
    EXPECT_EQ(text.substr(text.size() - three.size()), three);
    // Adding 0.5 before floor rounds to the nearest whole pixel, with halves going up.
    EXPECT_EQ(console->_debRead->y(), std::floor(console->get_height() - console->_debReadText1->height() + 0.5))
        << "the panel sits on the bottom edge";
}

TEST_F(ConsoleTest, RubberBandSelection) {
    pauseInDebugView();
    auto a = add(100, 100);
    auto b = add(200, 100);
    auto c = add(300, 300);
    console->updateEntityLists(true);
    auto selected = [&] {
        std::vector<Entity*> v;
        for (const auto& e : console->SELECT_LIST) v.push_back(e.get());
        return v;
    };

    // Left to right and right to left pick the same entities.
    console->selectEntities(platform::Rectangle(90, 90, 120, 20));
    auto forward = selected();
    // Negative sizes describe the same area, 90..210 by 90..110, drawn from the opposite corner.
    console->selectEntities(platform::Rectangle(210, 110, -120, -20));
    EXPECT_EQ(selected(), forward);
    EXPECT_EQ(forward, (std::vector<Entity*>{b.get(), a.get()}) /* world order: newest first */);

    // A click is a 1 × 1 band that hits the 6 × 6 marker.
    console->selectEntities(platform::Rectangle(302, 298, 0, 0));
    EXPECT_EQ(selected(), (std::vector<Entity*>{c.get()}));
    // The marker reaches 3 pixels around (300, 300), so it ends at 303, while the hit box runs on
    // to 320.
    console->selectEntities(platform::Rectangle(304, 300, 0, 0));
    EXPECT_TRUE(selected().empty()) << "outside the marker, though inside the hit box";

    // With CONTROL a band adds to the selection.
    console->selectEntities(platform::Rectangle(100, 100, 0, 0));
    key(Key::CONTROL);
    console->selectEntities(platform::Rectangle(300, 300, 0, 0));
    // Picking an entity that is already selected neither removes it nor lists it twice. The result
    // is in the order of picking, unlike the single band above, which follows the world.
    console->selectEntities(platform::Rectangle(100, 100, 0, 0));
    key(Key::CONTROL, false);
    EXPECT_EQ(selected(), (std::vector<Entity*>{a.get(), c.get()}));

    // Through the mouse: press, move, release.
    mouse(platform::MouseEvent::MOUSE_DOWN, 190, 90);
    tick();
    EXPECT_TRUE(console->_selecting);
    mouse(platform::MouseEvent::MOUSE_MOVE, 230, 130);
    tick();
    EXPECT_FALSE(console->_entSelect->graphics().empty()) << "the band is drawn while dragging";
    // The finished band covers 190..230 by 90..130 and holds only the second entity. CONTROL is up
    // again, so the old selection is replaced.
    mouse(platform::MouseEvent::MOUSE_UP, 230, 130);
    tick();
    EXPECT_FALSE(console->_selecting);
    EXPECT_TRUE(console->_entSelect->graphics().empty());
    EXPECT_EQ(selected(), (std::vector<Entity*>{b.get()}));
}

TEST_F(ConsoleTest, SelectAllTakesOnlyEntitiesOnScreen) {
    pauseInDebugView();
    // Only this one lies on the 970 × 600 screen, but all three belong in the full entity list.
    add(100, 100);
    add(5000, 100);
    add(-500, -500);
    console->updateEntityLists(true);
    EXPECT_EQ(console->ENTITY_LIST.size(), 3u);
    key(Key::A);
    tick();
    EXPECT_EQ(console->SELECT_LIST.size(), 1u);
}

TEST_F(ConsoleTest, MouseToolsStartWhereTheyMay) {
    pauseInDebugView();
    auto a = add(400, 300);
    console->updateEntityLists(true);

    // The top row of panels (and the button strip in it) starts nothing.
    mouse(platform::MouseEvent::MOUSE_DOWN, 400, 20);
    tick();
    // The press at y = 20 falls in the top row, so none of the three tools may start.
    EXPECT_FALSE(console->_selecting || console->_dragging || console->_panning);
    mouse(platform::MouseEvent::MOUSE_UP, 400, 20);
    tick();

    // SHIFT with nothing selected pans; the camera moves against the drag.
    key(Key::SHIFT);
    mouse(platform::MouseEvent::MOUSE_DOWN, 400, 200);
    tick();
    EXPECT_TRUE(console->_panning);
    // The pointer moves by (10, −5) and the camera by (−10, 5), which makes the world appear to
    // stick to the pointer.
    mouse(platform::MouseEvent::MOUSE_MOVE, 410, 195);
    tick();
    EXPECT_EQ(FP::camera->x, -10);
    EXPECT_EQ(FP::camera->y, 5);
    mouse(platform::MouseEvent::MOUSE_UP, 410, 195);
    tick();
    EXPECT_FALSE(console->_panning);

    // SHIFT with a selection drags it.
    FP::camera->setTo(0, 0);
    // The camera was moved back, so the on-screen list is rebuilt before everything on it is
    // selected.
    console->updateEntityLists(true);
    console->selectAll();
    // SHIFT is still held from the panning above. The press need not be on the entity, because the
    // selection moves by the distance dragged: 407 − 400 = 7 and 197 − 200 = −3.
    mouse(platform::MouseEvent::MOUSE_DOWN, 400, 200);
    tick();
    EXPECT_TRUE(console->_dragging);
    EXPECT_FALSE(console->_panning);
    mouse(platform::MouseEvent::MOUSE_MOVE, 407, 197);
    tick();
    EXPECT_EQ(a->x, 407);
    EXPECT_EQ(a->y, 297);
    mouse(platform::MouseEvent::MOUSE_UP, 407, 197);
    tick();
    EXPECT_FALSE(console->_dragging);

    // Arrows with SHIFT nudge the selection by one per press.
    key(Key::RIGHT);
    tick();
    // The key is still down but no longer newly pressed, so the second tick adds nothing and x
    // goes from 407 to 408 only.
    tick();
    EXPECT_EQ(a->x, 408);
    key(Key::RIGHT, false);
    key(Key::SHIFT, false);
}

TEST_F(ConsoleTest, OutlinesFollowTheHitBox) {
    pauseInDebugView();
    // The marker is 6 × 6 and centred on the position, so it starts at 100 − 3 = 97.
    add(100, 100, 0, 40); // no width: marker only
    console->updateEntityLists(true);
    console->renderEntities();
    platform::Rectangle shown = console->_entScreen->graphics().bounds(false);
    EXPECT_EQ(shown, platform::Rectangle(97, 97, 6, 6));

    add(200, 200, 40, 30);
    console->updateEntityLists(true);
    console->renderEntities();
    // The bounds enclose both entities, from the first marker at 97 to the far corner of the
    // second box: 240 − 97 = 143 wide and 230 − 97 = 133 high.
    shown = console->_entScreen->graphics().bounds(false);
    EXPECT_EQ(shown, platform::Rectangle(97, 97, 143, 133)) << "the box reaches (240, 230)";
}

TEST_F(ConsoleTest, StepRunsOneUpdateWhilePaused) {
    pauseInDebugView();
    add(100, 100);
    // The counter may already have moved, so the check is for one more and not for a fixed number.
    int before = world->updates;
    console->stepFrame();
    EXPECT_EQ(world->updates, before + 1);
    EXPECT_TRUE(engine->paused);
    // The step refreshes the entity count itself, without a separate rebuild of the lists.
    EXPECT_EQ(console->_entReadText->text(), "1 Entities");
}

namespace {

// 479 is the widest screen that still gets the small layout; at 480 the big one takes over.
class SmallConsoleTest : public ConsoleTest {
protected:
    SmallConsoleTest() : ConsoleTest(479, 300) {}
};

class BigConsoleTest : public ConsoleTest {
protected:
    BigConsoleTest() : ConsoleTest(480, 300) {}
};

} // namespace

TEST_F(SmallConsoleTest, NarrowScreenGetsTheSmallLayout) {
    console->enable();
    EXPECT_EQ(console->_fpsInfo->parent(), nullptr) << "no timing panel";
    EXPECT_EQ(console->_fpsRead->graphics().bounds(false).width, 160);
    EXPECT_EQ(console->_logReadText1->defaultTextFormat().size, 8);
    // 240 / 8.5 = 28.2, so 28 lines.
    EXPECT_EQ(console->_logLines, 28) << "240 / 8.5, rounded";
    console->_logReadText1->setText("one\ntwo\n");
    // The line count is worked out from this pitch. If the text were laid out at another one, the
    // counted lines would no longer match the panel's height.
    EXPECT_DOUBLE_EQ(console->_logReadText1->getLineMetrics(0).height, 8.5) << "lines at the pitch they are counted at";
}

TEST_F(BigConsoleTest, WideScreenGetsTheBigLayout) {
    console->enable();
    EXPECT_EQ(console->_fpsInfo->parent(), console->_sprite.get());
    // Twice the width of the small layout's panel, in step with the font size going from 8 to 16.
    EXPECT_EQ(console->_fpsRead->graphics().bounds(false).width, 320);
    EXPECT_EQ(console->_logReadText1->defaultTextFormat().size, 16);
    // 240 / 16.5 = 14.5 and a little more, which rounds up to 15.
    EXPECT_EQ(console->_logLines, 15) << "240 / 16.5, rounded";
    console->_logReadText1->setText("one\ntwo\n");
    EXPECT_DOUBLE_EQ(console->_logReadText1->getLineMetrics(0).height, 16.5) << "lines at the pitch they are counted at";
}
