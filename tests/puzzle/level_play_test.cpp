#include "puzzle/level_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include "engine/utils/Ease.h"
#include "platform/TextField.h"
#include "levelselect/Menu.h"
#include "puzzle/Editor.h"
#include "puzzle/LevelResults.h"
#include "rules/LevelBoard.h"
#include "rules/Solver.h"

using namespace leveltest;
using net::reruveruz::utils::Ease;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Water in three steps to the right: the player's hydrogen meets the
// oxygen, then pushes it on to the second hydrogen.
const std::vector<std::string> WATER = {
    "########",
    "#H..o.h#",
    "########",
};

class LevelPlay : public LevelTest {};

// The shipped game in a window (off screen without a display): a level of
// its registry, a recording achievement binding, and the solver's moves.
class ShippedLevelPlay : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        assets = shelltest::builtAssets();
        if (!fs::exists(assets / "levels/all.lvls") || !fs::exists(assets / "text/science.txt"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
    }

    void startShipped() {
        stage = testsupport::openWindow(
            {.title = "level play test", .width = 970, .height = 600, .vsync = false, .offscreenWithoutDisplay = true});
        writeStore({{"windowed", true}});
        main = &startGame({}, 970, 600);
        advance(20);
        probeMyInput();
    }

    fs::path assets;
};

// The molecules the atoms of a state form, helium left out (it bonds to
// nothing and never counts as a molecule of its own).
int moleculeCount(const rules::PuzzleState& state) {
    std::vector<bool> seen(static_cast<size_t>(state.atomCount()), false);
    int count = 0;
    for (int i = 0; i < state.atomCount(); ++i) {
        if (seen[static_cast<size_t>(i)] || state.atom(i).maxBonds == 0) continue;
        ++count;
        std::vector<int> todo{i};
        seen[static_cast<size_t>(i)] = true;
        while (!todo.empty()) {
            const int a = todo.back();
            todo.pop_back();
            for (int b : state.atom(a).bonds)
                if (!seen[static_cast<size_t>(b)]) {
                    seen[static_cast<size_t>(b)] = true;
                    todo.push_back(b);
                }
        }
    }
    return count;
}

TEST_F(ShippedLevelPlay, KeysPlayARegistryLevelToTheEndAndItIsRecordedWithItsAchievements) {
    auto steam = std::make_shared<shelltest::RecordingSteam>();
    SteamAPI::setBinding(steam);
    startShipped();
    EXPECT_TRUE(steam->achieved.empty()) << "a new slot has earned nothing";

    // The first campaign level with a splitter that the solver solves in a
    // few moves; the test finds its moves from the level itself.
    int number = 0;
    std::string moves;
    for (int n = 1; n < static_cast<int>(LevelData::levels.size()) && number == 0; ++n) {
        const auto& entry = LevelData::levels[static_cast<size_t>(n)];
        if (!entry || !entry->data || entry->data->splitters.empty() || entry->group < 2) continue;
        const auto board = rules::LevelBoard::make(*entry->data);
        const rules::Solver::Result solved = rules::Solver::solve(*board, 200'000);
        if (solved.status == rules::Solver::Status::SOLVED && solved.moves.size() <= 40) {
            number = n;
            moves = solved.moves;
        }
    }
    ASSERT_GT(number, 0) << "the shipped levels hold a short level with a splitter";
    const LevelData& data = *LevelData::levels[static_cast<size_t>(number)]->data;

    Level& level = openNumber(number);
    EXPECT_EQ(level.label(), LevelData::levels[static_cast<size_t>(number)]->name);
    const std::string md5 = level.src->md5;
    ASSERT_FALSE(md5.empty());

    // Every step but the last, each waited out.
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        move(keyOf(moves[i]));
        ASSERT_FALSE(level.completed) << "solved early, after step " << i + 1 << " of " << moves;
    }
    // The last one: the level is solved as its 12-update animation ends,
    // 12 updates after the update that took the step.
    tap(keyOf(moves.back()));
    int solvedAfter = 0;
    while (!level.completed && solvedAfter < 40) {
        update();
        ++solvedAfter;
    }
    ASSERT_TRUE(level.completed);
    EXPECT_EQ(solvedAfter, 12) << "the step's animation lasts 12 updates";
    EXPECT_EQ(level.puzzle.history().undoStack().size(), moves.size());

    int resultsAfter = 0;
    while (!level.results && resultsAfter < 100) {
        update();
        ++resultsAfter;
    }
    EXPECT_EQ(resultsAfter, 45) << "the results follow 45 updates after the solving step";

    // Recorded in the active slot, with the molecule it made.
    ASSERT_TRUE(G::saveData);
    EXPECT_NE(G::saveData->completed[md5], 0);
    EXPECT_TRUE(Level::levelJustCompleted);
    ASSERT_TRUE(G::saveData->molecules);
    EXPECT_FALSE(G::saveData->molecules->empty()) << "the molecule made is named and remembered";
    const json stored = readStore();
    EXPECT_EQ(stored["currentScreen"], "levelselect") << "the solve reached the disk";

    // Exactly what the level shows: its corner pieces, its helium, its
    // molecules; never the map's achievements after one level.
    std::set<std::string> expected{"SPLITTER_LEVEL"};
    if (!data.bonders.empty()) expected.insert("BONDER_LEVEL");
    if (!data.rotators.empty()) expected.insert("TURNER_LEVEL");
    if (data.atomCounts.find("He") != std::string::npos) expected.insert("HELIUM_LEVEL");
    bool multiplePack = moleculeCount(level.state()) > 1;
    for (const auto& pack : LevelData::levelPacks)
        if (pack && pack->name == "Multiple molecules" &&
            std::find(pack->levels.begin(), pack->levels.end(), number) != pack->levels.end())
            multiplePack = true;
    if (multiplePack) expected.insert("MULTIPLE_LEVEL");
    EXPECT_EQ(steam->achieved, expected);

    // Solved, the level takes no steps; "select" leaves it for the map.
    const double x = level.atoms.front()->toX;
    move(keyOf(moves.back()));
    EXPECT_EQ(level.atoms.front()->toX, x);
    tap(SELECT);
    update();
    EXPECT_TRUE(dynamic_cast<Menu*>(FP::get_world().get())) << "the campaign map";
}

TEST_F(LevelPlay, AStepAnimatesOver12UpdatesWithQuadOutEasing) {
    startWithPack({levelString(WATER)});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    tap(RIGHT);
    EXPECT_FALSE(level.canMove);
    for (int k = 1; k <= 12; ++k) {
        update();
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(player.x, 90 + 60 * Ease::quadOut(k / 12.0));
        EXPECT_EQ(level.canMove, k == 12);
    }
}

TEST_F(LevelPlay, AKeyPressedDuringTheAnimationRunsWhenItEnds) {
    startWithPack({levelString({"#####", "#H..#", "#...#", "#####"})});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    tap(RIGHT);
    update(3);
    tap(DOWN);
    update(8);
    EXPECT_EQ(player.x, 150);
    EXPECT_EQ(player.y, 90);
    EXPECT_FALSE(level.canMove) << "the remembered press started the next step as the first one ended";
    update(12);
    EXPECT_EQ(player.y, 150);
}

TEST_F(LevelPlay, ARefusedStepShakesOnlyOnAFreshPress) {
    startWithPack({levelString({"####", "#H.#", "####"})});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    press(LEFT);
    update();
    EXPECT_EQ(level.buzzer, 5);
    EXPECT_TRUE(player.willMove);
    update(10);
    EXPECT_LT(level.buzzer, 0) << "holding the key against the wall buzzes once";
    EXPECT_EQ(player.x, 90);
    release(LEFT);
    update();
    tap(LEFT);
    EXPECT_EQ(level.buzzer, 5) << "a new press buzzes again";
}

TEST_F(LevelPlay, HeldKeyRepeatsTheStepAsSoonAsTheLastOneEnds) {
    startWithPack({levelString({"#######", "#H....#", "#######"})});
    Level& level = openNumber(1);
    Atom& player = atomAt(level, 1, 1);
    press(RIGHT);
    update(13);
    EXPECT_EQ(player.x, 150);
    EXPECT_FALSE(level.canMove) << "the next step began in the update the first one ended";
    update(12);
    EXPECT_EQ(player.x, 210);
    release(RIGHT);
    update(13);
    EXPECT_EQ(player.x, 270) << "the step under way ends; no other follows";
}

// Keys tapped 5 updates apart (about 80 ms), all inside the first step's
// 12 updates: every press makes a step of its own, in order, as the steps
// before it end; a press into the wall is refused with one shake and the
// same press queued behind it adds none; undo and reset wait for the
// presses made before them.
TEST_F(LevelPlay, EveryPressDuringAStepIsActedOnInOrder) {
    startWithPack({levelString({"######", "#H...#", "#....#", "######"})});
    struct Case {
        const char* name;
        std::vector<int> keys;
        int right, down;
        int shakes;
    };
    for (const Case& c : {
             Case{"right right", {RIGHT, RIGHT}, 2, 0, 0},
             Case{"right right right", {RIGHT, RIGHT, RIGHT}, 3, 0, 0},
             Case{"right down", {RIGHT, DOWN}, 1, 1, 0},
             Case{"right, up up into the wall", {RIGHT, UP, UP}, 1, 0, 1},
             Case{"right down undo", {RIGHT, DOWN, UNDO}, 1, 0, 0},
             Case{"right right reset", {RIGHT, RIGHT, RESET}, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        Level& level = openNumber(1);
        update(20);
        Atom& player = atomAt(level, 1, 1);
        int shakes = 0;
        auto run = [&](int updates) {
            for (int i = 0; i < updates; ++i) {
                update();
                shakes += level.buzzer == 5 ? 1 : 0;
            }
        };
        for (int key : c.keys) {
            press(key);
            run(1);
            release(key);
            run(4);
        }
        run(90);
        EXPECT_TRUE(level.canMove);
        EXPECT_EQ(player.x, 90 + 60 * c.right);
        EXPECT_EQ(player.y, 90 + 60 * c.down);
        EXPECT_EQ(static_cast<int>(level.undoDirections().size()), c.right + c.down) << "steps kept in the history";
        EXPECT_EQ(shakes, c.shakes);
    }
}

// A player who leaves in the moment between the solving step and the
// results: the level goes with nothing left holding it, and its results,
// due 45 updates after the step, never land on it.
TEST_F(LevelPlay, LeavingDuringTheResultsDelayLeavesNoCallBehind) {
    startWithPack({levelString(WATER)});
    int shown = 0;
    Level::makeResults = [&](Level&) {
        ++shown;
        return std::make_shared<LevelResults>();
    };
    std::weak_ptr<Level> left;
    {
        auto level = std::make_shared<Level>(nullptr, 1);
        left = level;
        open(level);
    }
    move(RIGHT);
    move(RIGHT);
    move(RIGHT);
    ASSERT_TRUE(left.lock()->completed);
    update(20);
    FP::set_world(std::make_shared<net::reruveruz::World>());
    update(2);
    EXPECT_TRUE(left.expired()) << "nothing keeps the level it left";
    update(60);
    EXPECT_EQ(shown, 0);
    for (auto t = FP::tweener->_tween; t; t = t->_next)
        EXPECT_FALSE(t->orphaned()) << "the global tweener let go of what was bound to the level";
}

TEST_F(LevelPlay, ALevelStringOpensAsLevelZeroAndRecordsNothing) {
    const std::string text = levelString(WATER);
    Main& m = startGame({"leveldata=" + text});
    main = &m;
    advance(20);
    probeMyInput();
    Level& level = current();
    EXPECT_EQ(level.id, 0);
    EXPECT_EQ(level.label(), "") << "a launched level shows no name";
    move(RIGHT);
    move(RIGHT);
    move(RIGHT);
    EXPECT_TRUE(level.completed);
    update(45);
    EXPECT_TRUE(level.results);
    EXPECT_TRUE(G::saveData->completed.empty());
    // No map to continue to: the first row still offers the editor, and
    // "select" does nothing; E leads to the editor holding the level.
    EXPECT_EQ(level.history->promptsKeyboard.at(0)->text(), "E: Edit");
    tap(SELECT);
    update(2);
    EXPECT_EQ(&current(), &level);
    tap(69);
    update(2);
    ASSERT_TRUE(world());
    EXPECT_EQ(Editor::data->toString(), LevelData(text).toString());
}

} // namespace
