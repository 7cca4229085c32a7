/*
 * Plays a level through mouse events sent to the stage, as a finger would cause them, and checks
 * swipes, taps on screen regions and the undo button. The helpers down(), moveTo() and up() each
 * send their event and run an update, so the game sees one stage of a gesture before the next.
 * Results are read from the player's pixel position, the step's progress in movementT and the undo
 * history. The last test drives the rules alone, with no stage.
 */
#include "puzzle/level_fixture.h"

#include "widgets/Button.h"
#include "platform/MouseEvent.h"
#include "platform/SharedObject.h"
#include "rules/LevelBoard.h"
#include "rules/Puzzle.h"

using namespace leveltest;

namespace {

// A level played as on a tablet: swipes with the move following the
// finger, or taps on the screen's regions.
class TouchPlay : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The touch buttons' pictures, from the game's own assets.
        writeAsset("images/buttons.png", shelltest::readFile(shelltest::builtAssets() / "images/buttons.png"));
        startWithPack({levelString({"##########", "#H......o#", "#........#"})});
        // Set before the level is opened, so that it is built for touch.
        G::isMobile = G::touchInput = G::touchUIHasPriority = true;
        level = &openNumber(1);
        update(20);
    }

    void down(double x, double y) {
        // The pointer arrives with the button up, so the press begins a new gesture here instead
        // of dragging on from the last position.
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, false);
        stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, x, y, true);
        update();
    }
    void moveTo(double x, double y) {
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, true);
        update();
    }
    void up(double x, double y) {
        stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, x, y, false);
        update();
    }

    // In pixels at the cell's centre: column 1 is 90 and column 2 is 150. A value between them
    // means a step is under way.
    double playerX() {
        for (const auto& a : level->atoms)
            if (a->isPlayer) return a->x;
        return -1;
    }

    Level* level = nullptr;
};

TEST_F(TouchPlay, TheMoveFollowsTheFingerAndFinishesOnRelease) {
    // The first swipe's full length is an eighth of the screen's height.
    const double step = std::floor(600 * 0.125 + 0.5);
    down(400, 300);
    moveTo(420, 300);
    EXPECT_FALSE(level->canMove) << "the swipe started the step";
    update(30);
    const double part = level->movementT;
    // With step = floor(75.5) = 75, a drag of 20 gives about 0.27, which puts the player near 90 +
    // 0.27 * 60 = 106.
    EXPECT_NEAR(part, 20 / step, 0.02) << "the atoms stand where the finger is";
    EXPECT_GT(playerX(), 90);
    EXPECT_LT(playerX(), 150);
    up(420, 300);
    update(20);
    EXPECT_TRUE(level->canMove);
    EXPECT_EQ(playerX(), 150) << "let go, the step completes";
    EXPECT_EQ(level->undoDirections().size(), 1u);
}

TEST_F(TouchPlay, ASwipeDrawnBackTakesTheMoveBack) {
    down(400, 300);
    moveTo(430, 300);
    update(10);
    EXPECT_FALSE(level->canMove);
    // The finger ends 20 pixels left of where it went down, so the step to the right has no
    // progress left to show.
    moveTo(380, 300);
    update(30);
    EXPECT_TRUE(level->canMove) << "the step glided home";
    EXPECT_EQ(playerX(), 90);
    EXPECT_TRUE(level->undoDirections().empty()) << "a step taken back leaves no history";
    up(380, 300);
    update(10);
    EXPECT_EQ(playerX(), 90);
    // The level plays on normally after it.
    down(400, 300);
    // A drag of 100 pixels is longer than the 75 of a full step. The single history entry expected
    // below is this move alone.
    moveTo(500, 300);
    up(500, 300);
    update(25);
    EXPECT_EQ(playerX(), 150);
    EXPECT_EQ(level->undoDirections().size(), 1u);
}

TEST_F(TouchPlay, TapsOnTheScreensRegionsMoveWhenSwipesAreOff) {
    G::so->data["useSwipes"] = false;
    down(900, 300); // right of the middle
    up(900, 300);
    // Long enough for the step to end before the next tap.
    update(14);
    EXPECT_EQ(playerX(), 150);
    down(485, 590); // below the middle
    up(485, 590);
    update(14);
    EXPECT_EQ(level->undoDirections(), std::vector<int>({RIGHT, DOWN}));
}

// Played by taps, the screen shows its four regions: the one a finger
// holds lights up, and it is the region drawn under the finger.
TEST_F(TouchPlay, TheRegionUnderATapLightsUpAndFades) {
    G::so->data["useSwipes"] = false;
    // Opened again because the level from SetUp was built before swipes were turned off; the
    // pointer has to follow to the new level.
    level = &openNumber(1);
    update(20);
    ASSERT_TRUE(level->leftRegion && level->rightRegion && level->upRegion && level->downRegion);
    const std::shared_ptr<platform::Sprite> regions[] = {level->leftRegion, level->rightRegion, level->upRegion,
                                                         level->downRegion};
    for (const auto& region : regions) EXPECT_EQ(region->parent(), level->overlay.get());

    // Some points lie near a corner, close to two edges at once, where the choice of region is
    // least obvious.
    const std::pair<double, double> taps[] = {{30, 300},  {940, 300}, {485, 20},  {485, 580}, {120, 90},
                                              {850, 520}, {300, 250}, {700, 350}, {40, 560},  {930, 130}};
    for (const auto& [x, y] : taps) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        down(x, y);
        int lit = 0;
        for (const auto& region : regions)
            if (region->alpha() == 1) {
                ++lit;
                // The last argument asks for a test against the drawn shape, not its bounding box.
                EXPECT_TRUE(region->hitTestPoint(x, y, true)) << "the region lit is the one drawn under the tap";
            }
        // Exactly one: a tap may neither miss the regions nor light two of them.
        EXPECT_EQ(lit, 1);
        up(x, y);
        // The fade has to run out before the next tap, or a region still lit would be counted
        // there.
        update(30);
        for (const auto& region : regions) EXPECT_LT(region->alpha(), 0.01) << "faded once let go";
    }
}

TEST_F(TouchPlay, TheUndoButtonTakesThePressAndUndoes) {
    down(400, 300);
    moveTo(500, 300);
    up(500, 300);
    update(25);
    ASSERT_EQ(level->undoDirections().size(), 1u);
    update(20); // the buttons have faded in
    const Button& undo = *level->history->buttons.at(History::UNDO_BUTTON);
    // Pressed and released at the button's centre, taken from its own position and size so the
    // test does not depend on the layout.
    down(undo.x + undo.width / 2, undo.y + undo.height / 2);
    up(undo.x + undo.width / 2, undo.y + undo.height / 2);
    update(12);
    EXPECT_TRUE(level->undoDirections().empty());
    EXPECT_EQ(playerX(), 90) << "the press on the button moved nothing";
}

TEST(PuzzleTakeBack, APendingStepTakenBackLeavesStateAndHistoryAsBefore) {
    LevelData data(levelString({"##########", "#H.h.....#"}));
    rules::Puzzle puzzle(rules::LevelBoard::make(data));
    // A copy, not a reference, so the step begun below cannot change what it is compared with.
    const rules::PuzzleState before = puzzle.state();
    EXPECT_FALSE(puzzle.takeBack()) << "nothing pending";
    // beginStep() leaves the step pending, which is what takeBack() needs; step() further down
    // makes the whole move in one call.
    ASSERT_TRUE(puzzle.beginStep(RIGHT).accepted);
    EXPECT_TRUE(puzzle.takeBack());
    EXPECT_FALSE(puzzle.stepPending());
    EXPECT_EQ(puzzle.state().atom(0).x, before.atom(0).x);
    EXPECT_TRUE(puzzle.history().undoStack().empty());
    EXPECT_EQ(puzzle.step(RIGHT).accepted, true);
    EXPECT_EQ(puzzle.history().undoStack().size(), 1u);
    // The player goes from column 1 to column 2, next to the hydrogen in column 3, and the two
    // bond.
    EXPECT_FALSE(puzzle.state().atom(0).bonds.empty()) << "the step after it bonds as usual";
}

} // namespace
