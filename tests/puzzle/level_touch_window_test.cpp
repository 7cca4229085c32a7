// Touch play in a real window, driven by finger events alone: a held tap
// repeats its step after a pause, a finger turning back waits as long, a
// blocked swipe lets the next one try again, every frame of a held
// bonding preview shows the atoms and the controls, the step sounds when
// it ends, the stuck prompt stands under the button it names, a finger
// kept on the undo button repeats undo, and an editor-only run's test play
// offers the Share button.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"
#include <cstdlib>
#include <utility>

#include "shell/Language.h"
#include "engine/Sfx.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "levelselect/touch_fixture.h"
#include "platform/Clipboard.h"
#include "platform/clipboard_lock.h"
#include "platform/Assets.h"
#include "platform/Sound.h"
#include "platform/TextField.h"
#include "puzzle/Editor.h"
#include "puzzle/Electron.h"
#include "rules/Solver.h"
#include "shell/Audio.h"

using namespace touchtest;
using leveltest::DOWN;
using leveltest::LEFT;
using leveltest::RIGHT;
using leveltest::UP;

namespace {

class TouchPlayWindow : public FingerWindow {
protected:
    void SetUp() override {
        FingerWindow::SetUp();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        for (const char* asset : {"images/buttons.png", "images/arrow.png", "text/language.txt",
                                  "audio/sounds/x.wav", "audio/sounds/y.wav", "audio/sounds/nope.wav"})
            writeAsset(asset, shelltest::readFile(shelltest::builtAssets() / asset));
    }

    // A run started as on a tablet, in these levels' first one, with these
    // settings (every start turns swipes and their preview on).
    Level& play(const std::vector<std::string>& levels, const nlohmann::json& settings = nlohmann::json::object(),
                const std::vector<std::string>& names = {}, int width = 970, int height = 600) {
        std::string pack = shelltest::packText(levels);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string from = "Level " + std::to_string(i + 1) + "\t";
            pack.replace(pack.find(from), from.size(), names[i] + "\t");
        }
        writeAsset("levels/all.lvls", pack);
        writeStore({{"windowed", true}, {"currentScreen", 1}});
        openWindow(width, height, false);
        startTouch();
        update(30);
        if (!settings.empty()) {
            for (const auto& [key, value] : settings.items()) G::so->data[key] = value;
            open(std::make_shared<Level>(nullptr, 1));
            update(30);
        }
        return current();
    }

    double playerX(Level& level) {
        for (const auto& a : level.atoms)
            if (a->isPlayer) return a->x;
        return -1;
    }

    // The updates, counted from now, in which a step began, over `count`
    // updates.
    std::vector<int> stepStarts(Level& level, int count) {
        std::vector<int> starts;
        for (int i = 0; i < count; ++i) {
            const bool idle = level.canMove;
            update();
            if (idle && !level.canMove) starts.push_back(i);
        }
        return starts;
    }

    // The finger moved to (x, y) and held there for one update.
    void dragTo(double x, double y) {
        finger(SDL_FINGERMOTION, x, y);
        update();
    }

    // The effects playing now, to tell the ones started later from them.
    using Playing = std::vector<const void*>;
    static Playing playing() {
        Playing effects;
        for (const auto& sfx : Audio::effects) effects.push_back(sfx.get());
        return effects;
    }
    // The names of the step and refusal sounds started since `before`.
    static std::vector<std::string> soundsSince(const Playing& before) {
        std::vector<std::string> names;
        for (const auto& sfx : Audio::effects) {
            if (std::find(before.begin(), before.end(), sfx.get()) != before.end()) continue;
            for (const char* name : {"x", "y", "nope"})
                if (sfx->_sound == platform::Assets::getSound(std::string("audio/sounds/") + name + ".wav"))
                    names.push_back(name);
        }
        return names;
    }

    static std::shared_ptr<platform::DisplayObject> picture(Button& b) { return b.image->_bitmap; }
};

const std::string CORRIDOR = leveltest::levelString({"##########", "#H.......#", "#........#", "#........#"});

// A finger held on the right of the screen steps right at once, then waits
// out a pause before each repeat: 20 updates after a fresh press, 12 after
// a repeat, the update in which the step ends being the first. A held key
// repeats in the update its step ends, 12 updates after it began.
TEST_F(TouchPlayWindow, AHeldTapRepeatsItsStepAfterAPause) {
    Level& level = play({CORRIDOR}, {{"useSwipes", false}});
    finger(SDL_FINGERDOWN, 900, 300);
    const std::vector<int> starts = stepStarts(level, 90);
    ASSERT_EQ(starts.size(), 4u) << "a step at the press, then three repeats";
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(starts[1] - starts[0], 12 + 20 - 1) << "the first repeat waits out the step and 20 updates";
    EXPECT_EQ(starts[2] - starts[1], 12 + 12 - 1);
    EXPECT_EQ(starts[3] - starts[2], 12 + 12 - 1);
    finger(SDL_FINGERUP, 900, 300);
    update(40);
    EXPECT_EQ(level.undoDirections(), std::vector<int>(4, RIGHT));
    EXPECT_EQ(playerX(level), 90 + 4 * 60);
}

// With swipes that do not drag the atoms along, a finger kept on the screen
// that turns back is no fresh press: the step back waits for the pause a
// held direction waits; a turn to the side, or a new touch, goes at once.
TEST_F(TouchPlayWindow, AFingerTurningBackWaitsWhereATurnToTheSideDoesNot) {
    struct Case {
        const char* name;
        int second;
        bool lift;
        bool waits;
    };
    bool first = true;
    for (const Case& c : {Case{"back", LEFT, false, true}, Case{"aside", DOWN, false, false},
                          Case{"back after a new touch", LEFT, true, false}}) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false)) {
            TearDown();
            SetUp();
        }
        Level& level = play({CORRIDOR}, {{"previewSwipes", false}});
        finger(SDL_FINGERDOWN, 400, 300);
        update();
        dragTo(440, 300);
        ASSERT_FALSE(level.canMove) << "the swipe right started a step";
        update(20);
        ASSERT_TRUE(level.canMove);
        ASSERT_EQ(playerX(level), 150);
        if (c.lift) {
            finger(SDL_FINGERUP, 440, 300);
            update();
            finger(SDL_FINGERDOWN, 440, 300);
            update();
        }
        const double dx = c.second == LEFT ? -40 : 0, dy = c.second == DOWN ? 40 : 0;
        finger(SDL_FINGERMOTION, 440 + dx, 300 + dy);
        const std::vector<int> starts = stepStarts(level, 30);
        ASSERT_EQ(starts.size(), 1u);
        if (c.waits)
            EXPECT_GE(starts[0], 4) << "the step back waits for the pause";
        else
            EXPECT_EQ(starts[0], 0);
        finger(SDL_FINGERUP, 440 + dx, 300 + dy);
        update(20);
        EXPECT_EQ(level.undoDirections(), (std::vector<int>{RIGHT, c.second}));
    }
}

// A swipe into the wall is refused with "nope" once: the same finger
// dragging on that way, slowly, for a second and a half, says nothing more
// and shakes nothing; the next direction goes at once, and a new touch
// into the wall says "nope" again.
TEST_F(TouchPlayWindow, ABlockedSwipeSaysNopeOncePerTouch) {
    Level& level = play({CORRIDOR}, {}, {}, 1280, 800);
    std::vector<std::string> sounds;
    int shakes = 0;
    auto drag = [&](double x, double y) {
        const Playing before = playing();
        dragTo(x, y);
        for (const std::string& name : soundsSince(before)) sounds.push_back(name);
        shakes += level.buzzer == 5 ? 1 : 0;
    };
    finger(SDL_FINGERDOWN, 400, 300);
    update();
    for (int i = 1; i <= 90; ++i) drag(400, 300 - 3 * i);
    EXPECT_TRUE(level.canMove) << "up is the wall";
    EXPECT_EQ(sounds, std::vector<std::string>{"nope"}) << "one touch, one nope";
    EXPECT_EQ(shakes, 1);
    shoot("touch-nope-dragging-1280x800");
    drag(440, 30);
    EXPECT_FALSE(level.canMove) << "the next direction goes at once";
    finger(SDL_FINGERUP, 440, 30);
    update(20);
    EXPECT_EQ(level.undoDirections(), std::vector<int>{RIGHT});

    sounds.clear();
    finger(SDL_FINGERDOWN, 400, 300);
    update();
    drag(400, 260);
    EXPECT_EQ(sounds, std::vector<std::string>{"nope"}) << "a new touch into the wall";
    finger(SDL_FINGERUP, 400, 260);
    update(10);
}

// With the swipe preview the finger drags the step along: while it rests
// half-way, the electrons of the player's molecule rest too; an atom
// outside the step still turns its electrons.
TEST_F(TouchPlayWindow, ThePreviewHoldsThePlayersElectronsStill) {
    Level& level = play({leveltest::levelString({"##########", "#H.....o.#", "#........#"})}, {}, {}, 1280, 800);
    Atom* player = nullptr;
    Atom* other = nullptr;
    for (const auto& a : level.atoms) (a->isPlayer ? player : other) = a.get();
    ASSERT_TRUE(player && other);
    auto angles = [](const Atom& a) {
        std::vector<double> out;
        for (const auto& e : a.electrons) out.push_back(e->angle);
        return out;
    };
    finger(SDL_FINGERDOWN, 400, 300);
    update();
    dragTo(430, 300);
    update(10);
    ASSERT_FALSE(level.canMove) << "the swipe started a step";
    ASSERT_GT(level.movementT, 0.1);
    ASSERT_LT(level.movementT, 0.9) << "held half-way by the finger";
    const std::vector<double> held = angles(*player), free = angles(*other);
    shoot("touch-preview-1280x800-a");
    update(36);
    EXPECT_EQ(angles(*player), held) << "still while the preview shows";
    EXPECT_NE(angles(*other), free);
    shoot("touch-preview-1280x800-b");
    finger(SDL_FINGERUP, 430, 300);
    update(30);
    ASSERT_TRUE(level.canMove);
    const std::vector<double> after = angles(*player);
    update(5);
    EXPECT_NE(angles(*player), after) << "spinning again once the step has ended";
}

// Held part-way through a step that bonds, the preview eases towards where
// the finger rests without ever quite getting there: resting at half a
// step, the dot in the marker of the bond being formed shrinks towards
// nothing. The loop runs as a busy machine runs it, its passes coming
// unevenly: late ones run several updates before one frame, early ones
// find no frame due or a frame with no update. Every frame put on the
// window while the finger is down shows each atom where the rules and the
// step under way place it, and the level's buttons, its name and the
// frame-rate square where they stand.
TEST_F(TouchPlayWindow, EveryFrameOfAHeldBondingPreviewShowsTheAtomsAndTheControls) {
    Level& level = play({leveltest::levelString({"#######", "#...H.#", "#h...o#"})}, {}, {"HOLD ON"}, 1280, 800);
    update(30);
    const Atom* player = nullptr;
    const Atom* oxygen = nullptr;
    for (const auto& a : level.atoms) {
        if (a->isPlayer) player = a.get();
        if (a->maxBonds == 2) oxygen = a.get();
    }
    ASSERT_TRUE(player && oxygen);
    ASSERT_EQ(level.history->buttons.size(), 3u) << "leave, reset and undo";

    // The level's world updates counted, to tell how many each frame saw.
    struct Counter : net::reruveruz::Entity {
        int updates = 0;
        void update() override { ++updates; }
    };
    auto counter = std::make_shared<Counter>();
    level.add(counter);

    // What a frame shows wrong, judged against the level, the buttons and
    // the square; empty when it is whole.
    auto problems = [&]() {
        const platform::Stage& shown = platform::Application::stage();
        const uint32_t* pixels = shown.frameData();
        const int stride = shown.frameStride() / 4, w = shown.frameWidth(), h = shown.frameHeight();
        auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF; };
        auto luma = [](uint32_t p) { return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10; };
        // The share of the pixels of a rectangle that pass a test.
        auto share = [&](const platform::Rectangle& r, auto&& passes) {
            int all = 0, passed = 0;
            for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.bottom())); ++y)
                for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.right())); ++x) {
                    ++all;
                    passed += passes(x, y) ? 1 : 0;
                }
            return all ? double(passed) / all : 0.0;
        };
        std::ostringstream out;
        const rules::PuzzleState& rules = level.state();
        for (const auto& a : level.atoms) {
            const rules::Atom& r = rules.atom(a->id);
            double x = Level::cellCentre(r.x), y = Level::cellCentre(r.y);
            // The step under way, as far as the preview has taken it.
            if (!level.canMove) {
                x += (Level::cellCentre(r.toX) - x) * level.movementT;
                y += (Level::cellCentre(r.toY) - y) * level.movementT;
            }
            if (std::abs(a->x - x) > 1e-6 || std::abs(a->y - y) > 1e-6)
                out << "atom " << a->id << " at (" << a->x << ", " << a->y << ") in the world, (" << x << ", " << y
                    << ") by the rules; ";
            // Its disc round its centre, clear of its letter's strokes and
            // of its markers, is mostly its colour.
            const platform::Point c = level.atomLayer->localToGlobal({x, y});
            const double reach = 13 * a->sprite->scaleX() * level.atomLayer->scaleX();
            const uint32_t colour = uint32_t(G::ATOM_COLORS[size_t(a->maxBonds)]) & 0xFFFFFF;
            const double disc = share({c.x - reach, c.y - reach, 2 * reach, 2 * reach}, [&](int px, int py) {
                if (std::hypot(px + 0.5 - c.x, py + 0.5 - c.y) > reach) return true;
                const uint32_t p = at(px, py);
                for (int k = 0; k < 24; k += 8)
                    if (std::abs(int((p >> k) & 0xFF) - int((colour >> k) & 0xFF)) > 16) return false;
                return true;
            });
            if (disc < 0.6) out << "atom " << a->id << " not shown at (" << c.x << ", " << c.y << "): " << disc << "; ";
        }
        const auto ink = [&](uint32_t limit) { return [&, limit](int x, int y) { return luma(at(x, y)) < limit; }; };
        for (size_t i = 0; i < level.history->buttons.size(); ++i) {
            const Button& b = *level.history->buttons[i];
            // A greyed icon is still far darker than the backdrop.
            if (share({b.x, b.y, double(b.width), double(b.height)}, ink(0xE8)) < 0.02) out << "button " << i << " not shown; ";
        }
        if (share(level.nameText->getBounds(&shown), ink(0x80)) < 0.03) out << "the level's name not shown; ";
        const auto& square = Main::fpsIndicator;
        if (square && square->visible() && square->stage()) {
            platform::Rectangle r = square->getBounds(&shown);
            r.inflate(-1, -1);
            const uint32_t colour = square->bitmapData()->getPixel(0, 0) & 0xFFFFFF;
            if (share(r, [&](int x, int y) { return at(x, y) == colour; }) < 1) out << "the frame-rate square not shown; ";
        }
        return out.str();
    };

    // The passes of the loop, each after its gap on the clock; the timers
    // catch up at the pass, as after a stall.
    const int gaps[] = {16, 17, 3, 41, 16, 95, 1, 9, 33, 16, 70, 5, 17, 17, 120, 2, 16, 48, 12, 25};
    size_t next = 0;
    int frames = 0, severalUpdates = 0, noUpdate = 0, noFrame = 0, bad = 0, updatesThen = counter->updates;
    double smallestDot = 1;
    std::vector<std::string> faults;
    const int64_t downAt = engine.clock->nowMs();
    const int listener = platform::Application::onFramePresented([&] {
        ++frames;
        const int updates = counter->updates - std::exchange(updatesThen, counter->updates);
        severalUpdates += updates >= 2 ? 1 : 0;
        noUpdate += updates == 0 ? 1 : 0;
        for (const auto& a : level.atoms)
            for (const auto& e : a->electrons)
                if (e->inner->visible() && e->inner->parent() && e->inner->scaleX() > 0)
                    smallestDot = std::min(smallestDot, e->inner->scaleX());
        const std::string wrong = problems();
        if (wrong.empty()) return;
        if (++bad <= 5)
            faults.push_back("frame " + std::to_string(frames) + " at " +
                             std::to_string(engine.clock->nowMs() - downAt) + " ms: " + wrong);
    });
    auto pass = [&] {
        engine.clock->set(engine.clock->nowMs() + gaps[next++ % std::size(gaps)]);
        const int before = frames;
        platform::Application::step();
        noFrame += frames == before ? 1 : 0;
    };

    finger(SDL_FINGERDOWN, 640, 400);
    for (int i = 0; i < 3; ++i) pass();
    for (int dy = 10; dy <= 50; dy += 10) {
        finger(SDL_FINGERMOTION, 640, 400 + dy);
        for (int i = 0; i < 2; ++i) pass();
    }
    ASSERT_FALSE(level.canMove) << "the swipe down started a step";
    const int64_t heldFrom = engine.clock->nowMs();
    while (engine.clock->nowMs() - heldFrom < 2500) pass();
    EXPECT_NEAR(level.movementT, 0.5, 1e-6) << "the preview rests where the finger does, half a step on";
    shoot("touch-held-bonding-preview-1280x800");
    platform::Application::removeWindowListener(listener);

    EXPECT_GE(frames, 30);
    EXPECT_GT(severalUpdates, 0) << "late passes run several updates before a frame";
    EXPECT_GT(noUpdate, 0) << "early ones show a frame no update came before";
    EXPECT_GT(noFrame, 0) << "and some find no frame due";
    EXPECT_LT(smallestDot, 1e-6) << "the dot of the bond being formed shrank almost to nothing";
    EXPECT_EQ(bad, 0) << ::testing::PrintToString(faults);

    finger(SDL_FINGERUP, 640, 450);
    update(30);
    EXPECT_TRUE(level.canMove);
    EXPECT_EQ(level.state().atom(player->id).bonds.count(oxygen->id), 1) << "let go, the step ends bonded";
}

// On a touch screen the step's sound comes when it ends, not when it starts.
TEST_F(TouchPlayWindow, TheStepSoundsWhenItEnds) {
    Level& level = play({CORRIDOR}, {{"previewSwipes", false}});
    for (auto [direction, sound] : {std::pair{RIGHT, "x"}, std::pair{DOWN, "y"}}) {
        SCOPED_TRACE(sound);
        const double dx = direction == RIGHT ? 40 : 0, dy = direction == DOWN ? 40 : 0;
        finger(SDL_FINGERDOWN, 400, 300);
        update();
        Playing before = playing();
        dragTo(400 + dx, 300 + dy);
        ASSERT_FALSE(level.canMove);
        for (int i = 0; i < 30 && !level.canMove; ++i) {
            EXPECT_EQ(soundsSince(before), std::vector<std::string>{}) << "nothing while the step runs";
            before = playing();
            update();
        }
        ASSERT_TRUE(level.canMove);
        EXPECT_EQ(soundsSince(before), std::vector<std::string>{sound}) << "the update the step ends in";
        finger(SDL_FINGERUP, 400 + dx, 300 + dy);
        update(10);
    }
    EXPECT_EQ(level.undoDirections(), (std::vector<int>{RIGHT, DOWN}));
}

// Two hydrogens bonded can never part: the prompt asks for a reset and
// stands under the reset button, clear of all of it a finger can press,
// whose picture pulses with it; it fades once the button is pressed. At
// every window size the buttons grow with, the two stand apart.
TEST_F(TouchPlayWindow, TheStuckPromptStandsUnderTheButtonItAsksFor) {
    bool first = true;
    for (auto [width, height] : {std::pair{970, 600}, std::pair{1280, 800}, std::pair{1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        if (!std::exchange(first, false)) {
            TearDown();
            SetUp();
        }
        Level& level = play({leveltest::levelString({"##########", "#H.h.o.h.#", "#........#"})}, {},
                            {"TWO HANDS"}, width, height);
        if (!testsupport::windowAsAsked(width, height)) GTEST_SKIP() << "the display is smaller than " << size;
        ASSERT_EQ(FP::height, height);
        const double reach = height * 0.15;
        finger(SDL_FINGERDOWN, width / 2.0, height / 2.0);
        update();
        dragTo(width / 2.0 + reach, height / 2.0);
        finger(SDL_FINGERUP, width / 2.0 + reach, height / 2.0);
        update(40);
        ASSERT_TRUE(level.stuckPrompt) << "H-H bonded: stuck";
        EXPECT_EQ(level.stuckPromptText->text(), Language::getString("UI_RESET"));
        EXPECT_FALSE(level.stuckPromptImage->visible());
        const Button& reset = *level.history->buttons.at(History::RESET_BUTTON);
        Button& undo = *level.history->buttons.at(History::UNDO_BUTTON);
        const double x = level.stuckPrompt->x(), y = level.stuckPrompt->y();
        const double w = level.stuckPromptText->width(), h = level.stuckPromptText->height();
        auto apart = [&](const Button& b) {
            return x + w <= b.x || b.x + b.width <= x || y + h <= b.y || b.y + b.height <= y;
        };
        EXPECT_TRUE(apart(reset)) << "clear of the reset button";
        EXPECT_TRUE(apart(undo)) << "and of the undo button";
        const auto& shown = picture(*level.history->buttons[History::RESET_BUTTON]);
        EXPECT_GE(y, shown->y() + shown->height()) << "below the reset picture";
        EXPECT_GE(x, 0);
        EXPECT_LE(x + w, FP::width) << "inside the screen";
        EXPECT_LE(y + h, FP::height);
        EXPECT_LT(x, shown->x() + shown->width()) << "under the reset picture";
        EXPECT_GT(x + w, shown->x());

        // Pulsing: the reset picture follows the prompt; the undo picture
        // stays.
        bool followed = false;
        for (int i = 0; i < 90; ++i) {
            update();
            EXPECT_DOUBLE_EQ(shown->alpha(), level.stuckPrompt->alpha());
            EXPECT_EQ(picture(undo)->alpha(), 1);
            followed = followed || level.stuckPrompt->alpha() < 0.9;
        }
        EXPECT_TRUE(followed) << "the pulse dims both";
        shoot("touch-stuck-prompt-" + size);

        tapAt(reset.x + reset.width / 2, reset.y + reset.height / 2);
        update(40);
        EXPECT_LT(level.stuckPrompt->alpha(), 0.01);
        EXPECT_TRUE(level.undoDirections().empty()) << "reset";
        EXPECT_DOUBLE_EQ(playerX(level), 90) << "the press on the button moved nothing";
    }
}

// A finger kept on the undo button undoes at the press and, once held for
// more than 35 updates, once more each time the level is idle.
TEST_F(TouchPlayWindow, AFingerKeptOnTheUndoButtonRepeatsUndo) {
    Level& level = play({CORRIDOR});
    for (int i = 0; i < 6; ++i) swipe(i < 5 ? RIGHT : DOWN);
    ASSERT_EQ(level.undoDirections().size(), 6u);
    const Button& undo = *level.history->buttons.at(History::UNDO_BUTTON);
    const double x = undo.x + undo.width / 2, y = undo.y + undo.height / 2;
    finger(SDL_FINGERDOWN, x, y);
    update(30);
    EXPECT_EQ(level.undoDirections().size(), 5u) << "one undo at the press";
    update(10);
    EXPECT_LT(level.undoDirections().size(), 5u) << "held past 35 updates it repeats";
    update(60);
    EXPECT_TRUE(level.undoDirections().empty());
    finger(SDL_FINGERUP, x, y);
    update(10);
    EXPECT_DOUBLE_EQ(playerX(level), 90) << "back at the start, and the press moved nothing";
}

// The shipped "TRADE" entered by quick swipes, each a touch, one quick
// movement and a lift, the next following a few updates later whatever the
// step before is doing: every swipe counts, and the level ends solved. A
// touch 10 to 13 updates after a lift lands in the short wait after the
// step, which must end at once and leave the level ready.
TEST_F(TouchPlayWindow, QuickSwipesSolveTrade) {
    for (int gap : {1, 5, 10, 13}) {
        SCOPED_TRACE("updates between swipes: " + std::to_string(gap));
        closeWindow();
        TouchTest::TearDown();
        TouchTest::SetUp();
        writeStore({{"windowed", true}, {"currentScreen", "levelselect"}});
        openWindow(970, 600);
        startTouch();
        update(10);
        int trade = 0;
        for (size_t i = 1; i < LevelData::levels.size(); ++i)
            if (LevelData::levels[i] && LevelData::levels[i]->name == "TRADE") trade = static_cast<int>(i);
        ASSERT_GT(trade, 0);
        const auto played = std::make_shared<Level>(nullptr, trade);
        Level& level = open(played);
        update(30);
        const rules::Solver::Result solution = rules::Solver::solve(*level.board);
        ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED);
        ASSERT_EQ(solution.moves.size(), 13u);
        for (char m : solution.moves) {
            const int d = leveltest::keyOf(m);
            const double dx = d == LEFT ? -40 : d == RIGHT ? 40 : 0, dy = d == UP ? -40 : d == DOWN ? 40 : 0;
            finger(SDL_FINGERDOWN, 485, 300);
            finger(SDL_FINGERMOTION, 485 + dx, 300 + dy);
            update();
            finger(SDL_FINGERUP, 485 + dx, 300 + dy);
            update(gap);
        }
        update(30);
        EXPECT_TRUE(level.completed) << "steps made: " << level.undoDirections().size();
    }
}

// An editor-only run on a tablet: the editor's test play shows the level's
// touch buttons with the Share button, its word on the row of their
// pictures; Share copies the level's link and says so as the editor does,
// on that row; the leave button goes back to the editor holding the level
// (there is no map in such a run).
TEST_F(TouchPlayWindow, AnEditorOnlyRunsTestPlayOffersShare) {
    bool first = true;
    for (auto [width, height] : {std::pair{970, 600}, std::pair{1280, 800}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        if (!std::exchange(first, false)) {
            TearDown();
            SetUp();
        }
        ClipboardLock clipboard;
        const std::string tested = leveltest::levelString({"##########", "#H.h.....#"});
        writeStore({{"windowed", true}, {"editState", tested}});
        openWindow(width, height, false);
        if (!testsupport::windowAsAsked(width, height)) GTEST_SKIP() << "the display is smaller than " << size;
        startTouch({"touch=1", "editor=1"});
        update(10);
        ASSERT_TRUE(world()) << "the run starts in the editor";
        // The editor's view is scaled to the window.
        const Button& test = *Editor::buttons.at(0);
        tapAt((test.x + test.width / 2) * Editor::viewScale, (test.y + test.height / 2) * Editor::viewScale);
        update(5);
        Level& level = current();
        ASSERT_EQ(level.id, 0);
        ASSERT_EQ(level.history->buttons.size(), 4u) << "leave, reset, undo and Share";
        Button& share = *level.history->buttons[3];
        EXPECT_EQ(share.get_world(), &level);
        EXPECT_TRUE(level.history->promptsTouchLayer->visible());
        EXPECT_EQ(picture(share)->parent(), level.history->promptsTouchLayer.get());
        EXPECT_GE(share.x, 0);
        EXPECT_LE(share.x + share.width, FP::width) << "on the screen";
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FALSE(share.x < level.history->buttons[i]->x + level.history->buttons[i]->width &&
                         level.history->buttons[i]->x < share.x + share.width)
                << "beside button " << i;
        auto middle = [](const std::shared_ptr<platform::DisplayObject>& shown) {
            return shown->y() + shown->height() / 2;
        };
        const Button& leave = *level.history->buttons[History::LEAVE_BUTTON];
        const double row = middle(picture(*level.history->buttons[History::UNDO_BUTTON]));
        EXPECT_NEAR(middle(picture(share)), row, 1) << "the word on its icons' row";

        platform::Clipboard::setText("");
        tapAt(share.x + share.width / 2, share.y + share.height / 2);
        EXPECT_EQ(platform::Clipboard::getText(), Editor::shareLink());
        EXPECT_TRUE(level.canMove) << "the press moved nothing";
        EXPECT_TRUE(level.undoDirections().empty());

        // The editor's notice, in the level, in front of what it shows.
        ASSERT_TRUE(Editor::copyMessage);
        EXPECT_EQ(Editor::copyMessage->get_text(), Editor::COPIED_NOTICE);
        const auto notice = std::static_pointer_cast<platform::DisplayObject>(Editor::copyMessage->_bitmap);
        EXPECT_EQ(notice->parent(), level.overlay.get());
        EXPECT_GT(Editor::copyMessage->get_alpha(), 0.9);
        EXPECT_GE(notice->x(), leave.x + leave.width) << "right of the leave button";
        EXPECT_LE(notice->x() + notice->width(), share.x) << "left of Share";
        EXPECT_NEAR(middle(notice), row, 1) << "on the buttons' row";
        shoot("touch-share-notice-" + size);
        update(240);
        EXPECT_LT(Editor::copyMessage->get_alpha(), 0.01) << "and fades";

        // Leaving goes back to the editor, holding the level.
        tapAt(leave.x + leave.width / 2, leave.y + leave.height / 2);
        update(5);
        ASSERT_TRUE(world()) << "back in the editor, not on an empty map";
        EXPECT_EQ(Editor::data->toString(), LevelData(tested).toString());
    }
}

} // namespace
