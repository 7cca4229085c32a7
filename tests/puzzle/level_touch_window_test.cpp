// Touch play in a real window, driven by finger events alone: a held tap
// repeats its step after a pause, a finger turning back waits as long, a
// blocked swipe lets the next one try again, the step sounds when it ends,
// the stuck prompt stands under the button it names, a finger kept on the
// undo button repeats undo, and an editor-only run's test play offers the
// Share button.

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "shell/Language.h"
#include "engine/Sfx.h"
#include "engine/graphics/Image.h"
#include "levelselect/touch_fixture.h"
#include "platform/Clipboard.h"
#include "platform/clipboard_lock.h"
#include "platform/Assets.h"
#include "platform/Sound.h"
#include "platform/TextField.h"
#include "puzzle/Editor.h"
#include "puzzle/rules/Solver.h"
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
                const std::vector<std::string>& names = {}) {
        std::string pack = shelltest::packText(levels);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string from = "Level " + std::to_string(i + 1) + "\t";
            pack.replace(pack.find(from), from.size(), names[i] + "\t");
        }
        writeAsset("levels/all.lvls", pack);
        writeStore({{"windowed", true}, {"currentScreen", 1}});
        openWindow(970, 600, false);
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

// A swipe into the wall is refused with "nope"; the same finger swiping
// that way again tries again (and says so again), where a key held against
// the wall says it once.
TEST_F(TouchPlayWindow, ABlockedSwipeLetsTheNextSwipeTryAgain) {
    Level& level = play({CORRIDOR});
    finger(SDL_FINGERDOWN, 400, 300);
    update();
    Playing before = playing();
    dragTo(400, 260);
    EXPECT_TRUE(level.canMove) << "up is the wall";
    EXPECT_EQ(level.buzzer, 5) << "the atoms shake";
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"nope"});
    update(3);
    before = playing();
    dragTo(400, 220);
    EXPECT_EQ(level.buzzer, 5) << "tried again as a fresh swipe";
    EXPECT_EQ(soundsSince(before), std::vector<std::string>{"nope"});
    dragTo(440, 220);
    EXPECT_FALSE(level.canMove) << "the next direction goes at once";
    finger(SDL_FINGERUP, 440, 220);
    update(20);
    EXPECT_EQ(level.undoDirections(), std::vector<int>{RIGHT});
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
// stands under the reset button, whose picture pulses with it; it fades
// once the button is pressed.
TEST_F(TouchPlayWindow, TheStuckPromptStandsUnderTheButtonItAsksFor) {
    Level& level = play({leveltest::levelString({"##########", "#H.h.o.h.#", "#........#"})}, {},
                        {"TWO HANDS"});
    finger(SDL_FINGERDOWN, 400, 300);
    update();
    dragTo(440, 300);
    finger(SDL_FINGERUP, 440, 300);
    update(40);
    ASSERT_TRUE(level.stuckPrompt) << "H-H bonded: stuck";
    EXPECT_EQ(level.stuckPromptText->text(), Language::getString("UI_RESET"));
    EXPECT_FALSE(level.stuckPromptImage->visible());
    const Button& reset = *level.history->buttons.at(History::RESET_BUTTON);
    const double w = level.stuckPromptText->width();
    double x = reset.x + (56 - w) * 0.5;
    if (x + w > FP::width) x = FP::width - w - 14;
    EXPECT_DOUBLE_EQ(level.stuckPrompt->x(), x);
    EXPECT_DOUBLE_EQ(level.stuckPrompt->y(), reset.y + 45);
    EXPECT_LE(level.stuckPrompt->x() + w, FP::width) << "inside the screen";

    // Pulsing: the reset picture follows the prompt; the undo picture stays.
    Button& undo = *level.history->buttons.at(History::UNDO_BUTTON);
    bool followed = false;
    for (int i = 0; i < 90; ++i) {
        update();
        EXPECT_DOUBLE_EQ(picture(*level.history->buttons[History::RESET_BUTTON])->alpha(),
                         level.stuckPrompt->alpha());
        EXPECT_EQ(picture(undo)->alpha(), 1);
        followed = followed || level.stuckPrompt->alpha() < 0.9;
    }
    EXPECT_TRUE(followed) << "the pulse dims both";
    shoot("touch-stuck-prompt-970x600");

    tapAt(reset.x + reset.width / 2, reset.y + reset.height / 2);
    update(40);
    EXPECT_LT(level.stuckPrompt->alpha(), 0.01);
    EXPECT_TRUE(level.undoDirections().empty()) << "reset";
    EXPECT_DOUBLE_EQ(playerX(level), 90) << "the press on the button moved nothing";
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
// touch buttons with the Share button, which copies the level's link.
TEST_F(TouchPlayWindow, AnEditorOnlyRunsTestPlayOffersShare) {
    ClipboardLock clipboard;
    const std::string tested = leveltest::levelString({"##########", "#H.h.....#"});
    writeStore({{"windowed", true}, {"editState", tested}});
    openWindow(970, 600, false);
    startTouch({"touch=1", "editor=1"});
    update(10);
    ASSERT_TRUE(world()) << "the run starts in the editor";
    const Button& test = *Editor::buttons.at(0);
    tapAt(test.x + test.width / 2, test.y + test.height / 2);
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

    platform::Clipboard::setText("");
    tapAt(share.x + share.width / 2, share.y + share.height / 2);
    EXPECT_EQ(platform::Clipboard::getText(), Editor::shareLink());
    EXPECT_TRUE(level.canMove) << "the press moved nothing";
    EXPECT_TRUE(level.undoDirections().empty());
}

} // namespace
