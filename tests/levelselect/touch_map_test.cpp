/*
 * Drives the level map by simulated fingers and checks, update by update, where the map sits,
 * which level a press picks and what the saved state holds. The tests start a game on a small
 * campaign or a row of twelve levels, feed in finger events and call update(), since a press, a
 * move or a release is checked only after the next update. LevelSelect::instance keeps one map
 * alive between visits. Tests that need a map built from changed progress clear it before
 * LevelSelect::open(), while tests of the way back from a level leave it alone and expect the same
 * object again.
 */
#include <cmath>

#include "engine/graphics/Image.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelPack.h"
#include "levelselect/touch_fixture.h"
#include "platform/SharedObject.h"

using namespace touchtest;
using maptest::smallCampaign;

namespace {

using TouchMap = TouchTest;

TEST_F(TouchMap, OnlyTheStartGroupShowsUntilThreeLevelsAreOpen) {
    LevelSelect& map = startTouch(smallCampaign());
    EXPECT_TRUE(G::isMobile && G::touchInput && G::touchUIHasPriority);
    // The visible range covers only the group on show. The campaign goes on in further rows (level
    // 4 lies in row 1), yet the map measures itself as 3 × 1 cells.
    EXPECT_EQ(map.firstVisibleLevelIX, 0);
    EXPECT_EQ(map.lastVisibleLevelIX, 2);
    EXPECT_EQ(map.firstVisibleLevelIY, 0);
    EXPECT_EQ(map.lastVisibleLevelIY, 0);
    EXPECT_EQ(map.levelsWide, 3);
    EXPECT_EQ(map.levelsHigh, 1);
    EXPECT_EQ(map.buttons.size(), 3u);
    EXPECT_TRUE(touchButton(1)->active);
    EXPECT_FALSE(touchButton(2)->active);
    EXPECT_TRUE(map.arrowsFrom.empty()) << "one open level: no door arrows";
    EXPECT_EQ(G::so->data["currentScreen"], "levelselect");
    // Smaller than the screen both ways: centred and fixed.
    EXPECT_EQ(map.minCamX, map.maxCamX);
    EXPECT_EQ(map.minCamY, map.maxCamY);
    EXPECT_EQ(map.buttonSize, G::LEVEL_BUTTON_SIZE);
    // The default stage is 970 pixels wide, and what the three cells leave over is split evenly
    // between both sides.
    EXPECT_DOUBLE_EQ(map.sprite->x(), (970 - 3 * map.buttonSize) / 2.0);
}

TEST_F(TouchMap, ThreeOpenLevelsPutAnArrowAtTheDoorIntoTheHiddenGroup) {
    writeStore({{"windowed", true}});
    LevelSelect& map = startTouch(smallCampaign());
    complete(1), complete(2);
    // Dropping the kept map makes open() build a new one from the two solves just recorded. The
    // old object would still have the buttons and arrows of a fresh game.
    LevelSelect::instance = nullptr;
    LevelSelect::open();
    update(2);
    LevelSelect& again = touchMap();
    EXPECT_NE(&again, &map);
    EXPECT_EQ(again.buttons.count(4), 0u) << "group B is still hidden";
    // Must stop the test on failure: the [3] below would insert an empty entry for a missing
    // arrow, and reading its x would then go through a null pointer.
    ASSERT_EQ(again.arrowsFrom.count(3), 1u);
    const auto& arrow = again.arrowsFrom[3];
    const double s = again.buttonSize;
    // Level 3 at (2, 0), the door leads down into (2, 1): a half-cell square
    // just below the border, inside the hidden cell.
    EXPECT_DOUBLE_EQ(arrow->x(), s * 2 + s * 0.25);
    // Adds up to exactly s, the border between rows 0 and 1. Across, the square runs from 2.25 s
    // to 2.75 s, the middle half of column 2.
    EXPECT_DOUBLE_EQ(arrow->y(), s * 0 + s * 0.25 + s * 0.75);
    // Bitmaps have whole pixels, so half a cell is rounded to the nearest: a cell of 75 would give
    // 37.5 and a width of 38.
    EXPECT_EQ(arrow->bitmapData()->width(), std::floor(s * 0.5 + 0.5));
    EXPECT_EQ(again.arrowsTo.count(4), 1u);
}

TEST_F(TouchMap, HitTestSkipsTheGapAboveTheBonusStrip) {
    LevelSelect& map = startTouch(smallCampaign());
    // Three rows, the last one the bonus strip drawn half a cell lower.
    const double s = map.buttonSize;
    // Coordinates count from the map's own top left corner, and 0 means no level. The test goes by
    // the whole layout, not by what is shown: a fresh game has buttons for levels 1 to 3 only, yet
    // level 6 is found below.
    EXPECT_EQ(map.getLevelAt(10, 10), 1);
    EXPECT_EQ(map.getLevelAt(s + 5, s * 2 + 10), 0) << "the half-cell gap";
    EXPECT_EQ(map.getLevelAt(s + 5, s * 2.5 + 5), 6) << "the bonus button, half a cell down";
    // Together with the line above this pins both ends of the bonus row: it reaches from 2.5 s to
    // 3.5 s, a full cell high, and the gap before it belongs to no level.
    EXPECT_EQ(map.getLevelAt(s + 5, s * 3.5 - 2), 6);
    EXPECT_EQ(map.getLevelAt(-5, 10), 0);
    // Far beyond the last column and row the answer is still 0, so a press anywhere on the stage
    // can be looked up without a range check first.
    EXPECT_EQ(map.getLevelAt(1e6, 1e6), 0);
}

// A map wider than the screen scrolls sideways only.
TEST_F(TouchMap, ADragFollowsTheFingerAndTheReleaseGlides) {
    writeStore({{"windowed", true}});
    LevelSelect& map = startTouch(longRow(12), 400, 300);
    for (int i = 1; i <= 12; ++i) complete(i);
    EXPECT_EQ(map.minCamY, map.maxCamY) << "fits vertically: locked";
    EXPECT_LT(map.minCamX, map.maxCamX);
    // Scroll to the middle so both ways are free.
    map.sprite->setX((map.minCamX + map.maxCamX) / 2);
    const double x0 = map.sprite->x(), y0 = map.sprite->y();

    // The press lands beside the content (no level): it drags at once.
    fingerDown(200, 290);
    update();
    EXPECT_TRUE(map.canDrag);
    for (int i = 1; i <= 6; ++i) {
        // Ten pixels left and three down each time. The last move ends at (140, 308), below the
        // 300 pixel stage, and the drag must carry on there.
        fingerMove(200 - 10 * i, 290 + 3 * i);
        update();
        EXPECT_DOUBLE_EQ(map.sprite->x(), x0 - 10 * i) << "the held point stays under the finger";
        EXPECT_DOUBLE_EQ(map.sprite->y(), y0) << "the locked axis never moves";
    }
    fingerUp(140, 308);
    update();
    // The ring holds the last five dragged updates: four of 10 pixels and
    // the release, which moved nothing, over about 5 × 16.7 ms.
    ASSERT_LT(map.vx, 0);
    // 40 pixels in about 83.3 ms is -0.48 pixels per ms. The tolerance absorbs the timer's whole
    // milliseconds, which make an update 16 or 17 ms long.
    EXPECT_NEAR(map.vx, -40.0 / (5 * 1000.0 / 60), 0.02);
    const double speed = map.vx;
    const double x1 = map.sprite->x();
    const int64_t before = platform::Time::getTimer();
    update();
    const int64_t ms = platform::Time::getTimer() - before;
    // The decay goes by elapsed time, not by update count: 17 ms is 1.02 sixtieths, so k is about
    // 0.847 and the glide is the same at any frame rate.
    const double k = std::pow(0.85, ms * 0.001 * 60);
    EXPECT_NEAR(map.vx, speed * k, 1e-9) << "15% less per sixtieth of a second";
    // The velocity is slowed first and the map then moved by the slowed value. Moving first would
    // give x1 + ms * speed.
    EXPECT_NEAR(map.sprite->x(), x1 + ms * speed * k, 1e-9);
    // From 0.48 it takes about 21 updates to fall below the 0.016 limit (0.48 × 0.85^21 is
    // 0.0158), so 120 leave plenty to spare. Decay alone would never reach an exact zero.
    update(120);
    EXPECT_EQ(map.vx, 0) << "stopped below 0.016 px/ms";
}

TEST_F(TouchMap, DraggedPastTheBoundTheMapSpringsBack) {
    LevelSelect& map = startTouch(longRow(12), 400, 300);
    // Starting exactly on the bound makes all of the following 80 pixel pull count as overshoot.
    map.sprite->setX(map.maxCamX);
    fingerDown(10, 290);
    update();
    fingerMove(90, 290);
    update();
    // 80 pixels past the bound, cut to a quarter in the same update.
    EXPECT_DOUBLE_EQ(map.sprite->x(), map.maxCamX + 20);
    fingerUp(90, 290);
    update();
    update();
    // The quick pull leaves the map a velocity outwards at release, and the spring has to win over
    // it from the start.
    EXPECT_LT(map.sprite->x() - map.maxCamX, 20);
    update(30);
    EXPECT_NEAR(map.sprite->x(), map.maxCamX, 0.01);
    EXPECT_EQ(map.vx, 0);
}

TEST_F(TouchMap, ASmallMoveIsATapAndALongerOneADrag) {
    writeStore({{"windowed", true}});
    LevelSelect& map = startTouch(longRow(12), 400, 300);
    for (int i = 1; i <= 12; ++i) complete(i);
    LevelSelect::instance = nullptr;
    LevelSelect::open();
    // Lets the new map's levels finish growing in before any of them is pressed.
    update(40);
    LevelSelect& open = touchMap();
    (void)map;
    // Taken from the rebuilt map once it has settled, because a level's place on the stage moves
    // with the map.
    const platform::Point c = centreOf(2);

    // Seven pixels (under a tenth of 72 dpi) and back up: the level opens.
    fingerDown(c.x, c.y);
    update();
    EXPECT_EQ(open.selectedLevel, touchButton(2));
    fingerMove(c.x + 7, c.y);
    update();
    EXPECT_EQ(open.selectedLevel, touchButton(2));
    fingerUp(c.x + 7, c.y);
    update();
    EXPECT_TRUE(open.levelSnapshot) << "the zoom into the level runs";
    // The level is saved as the current screen when the zoom starts, not when the level appears,
    // so a program closed in between resumes in the level.
    EXPECT_EQ(G::so->data["currentScreen"], 2);
    EXPECT_EQ(G::saveData->levelx, touchButton(2)->ix);
    update(26);
    auto* level = dynamic_cast<Level*>(FP::get_world().get());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->id, 2);
}

TEST_F(TouchMap, ALongerMoveDragsAndOpensNothing) {
    writeStore({{"windowed", true}});
    startTouch(longRow(12), 400, 300);
    for (int i = 1; i <= 12; ++i) complete(i);
    LevelSelect::instance = nullptr;
    LevelSelect::open();
    update(40);
    LevelSelect& map = touchMap();
    const platform::Point c = centreOf(3);
    fingerDown(c.x, c.y);
    update();
    // Ten pixels exceed the 7.2 that a tenth of an inch makes at 72 dpi, so the press on the open
    // level turns into a drag and its selection is dropped.
    fingerMove(c.x - 10, c.y);
    update();
    EXPECT_TRUE(map.canDrag);
    EXPECT_FALSE(map.selectedLevel);
    fingerMove(c.x - 30, c.y);
    update();
    fingerUp(c.x - 30, c.y);
    // A few updates more than the release needs, so that a level opened late by mistake would show
    // up here.
    update(3);
    EXPECT_FALSE(map.levelSnapshot);
    EXPECT_EQ(&touchMap(), &map);
}

TEST_F(TouchMap, ALockedLevelDragsAndSlidingOffAFixedMapCancelsTheTap) {
    LevelSelect& map = startTouch(smallCampaign());
    // Level 2 is locked: the press is a drag, even on a map that cannot move.
    const platform::Point locked = centreOf(2);
    fingerDown(locked.x, locked.y);
    update();
    EXPECT_TRUE(map.canDrag);
    fingerUp(locked.x, locked.y);
    update();

    const platform::Point open = centreOf(1);
    fingerDown(open.x, open.y);
    update();
    EXPECT_TRUE(map.selectedLevel);
    // This map cannot scroll, so the level stays where it is while the finger leaves it. On a
    // scrolling map the level would travel along under the finger.
    fingerMove(open.x + 70, open.y);
    update();
    EXPECT_FALSE(map.selectedLevel) << "slid off the level";
    fingerUp(open.x + 70, open.y);
    update();
    EXPECT_FALSE(map.levelSnapshot);
}

TEST_F(TouchMap, BackDuringTheZoomTurnsItAroundAndTheMapStaysTheLastScreen) {
    LevelSelect& map = startTouch(smallCampaign());
    const platform::Point c = centreOf(1);
    fingerTap(c.x, c.y);
    ASSERT_TRUE(map.levelSnapshot);
    EXPECT_EQ(G::so->data["currentScreen"], 1);
    // Stops the zoom partway: it has not yet reached the level, so going back has a picture in
    // flight to turn around.
    update(10);
    map.gotoMainMenu();
    update(12);
    EXPECT_FALSE(map.levelSnapshot) << "the picture flew back into its button";
    EXPECT_EQ(&touchMap(), &map);
    // The tap had already stored 1 here, so turning back has to restore the map's name as well as
    // the picture.
    EXPECT_EQ(G::so->data["currentScreen"], "levelselect") << "the next start must not resume the level";
    EXPECT_EQ(touchButton(1)->bitmap->bitmapData(), touchButton(1)->image->_buffer);
}

TEST_F(TouchMap, ASolveFlipsTheNeighbourOpenOnTheWayBack) {
    LevelSelect& map = startTouch(smallCampaign());
    const platform::Point c = centreOf(1);
    fingerTap(c.x, c.y);
    update(26);
    auto level = std::dynamic_pointer_cast<Level>(FP::get_world());
    ASSERT_TRUE(level);
    complete(1);
    // The map reads this mark on the way back to decide whether to play an unlock, so it must be
    // set before quitLevel(). The map clears it again, as the last check shows.
    LevelPack::levelJustCompleted = true;
    Level::quitLevel();
    update();
    ASSERT_EQ(&touchMap(), &map);
    EXPECT_TRUE(map.levelSnapshot) << "the picture shrinks into its button";
    EXPECT_FALSE(touchButton(2)->active);
    update(25);
    auto next = touchButton(2);
    EXPECT_TRUE(next->active) << "unlocked as the flip starts";
    // Taken after the level became active but before its picture changes. The two do not happen
    // together: the swap waits for the fold, where the button has no height and the change cannot
    // be seen.
    const auto locked = next->bitmap->bitmapData();
    update(8);
    EXPECT_NEAR(next->bitmap->scaleY(), 0, 1e-9) << "folded to its middle line";
    EXPECT_NE(next->bitmap->bitmapData(), locked) << "the thumbnail took the square's place";
    // Eight updates to fold and eight to unfold, 16 for the whole flip.
    update(8);
    EXPECT_NEAR(next->bitmap->scaleY(), 1, 1e-9);
    EXPECT_FALSE(touchButton(3)->active);
    EXPECT_FALSE(LevelPack::levelJustCompleted);
}

TEST_F(TouchMap, ALayoutWithoutTheUsualCellsStillPlacesTheCamera) {
    // One level only: no (12, 8), a single row and column; nothing divides
    // by zero and the remembered cell falls back to the start level.
    writeStore({{"windowed", true}});
    LevelSelect& map = startTouch(maptest::mapPack({maptest::walkLevel(1)}, {{1}}, 1, 0, "", {{"A", "FCCD56", "FFF5DD", {1}}}));
    EXPECT_TRUE(std::isfinite(map.sprite->x()));
    EXPECT_TRUE(std::isfinite(map.sprite->y()));
    EXPECT_EQ(G::saveData->levelx, 0);
    EXPECT_EQ(G::saveData->levely, 0);
    update(40);
    EXPECT_NEAR(touchButton(1)->bitmap->scaleX(), 1, 1e-9) << "the arrival wave grew the level in";

    // A layout with no level at all shows an empty map, and a press on it
    // drags nothing that is not there.
    TouchTest::TearDown();
    // A second game within one test needs the fixture taken down and set up by hand. References
    // from the first game are not used after this point.
    TouchTest::SetUp();
    // The pack still has a level and a group that names it, but the grid holds only empty cells,
    // so nothing places that level on the map.
    LevelSelect& empty = startTouch(maptest::mapPack({maptest::walkLevel(1)}, {{0, 0}}, 0, 0, "", {{"A", "FCCD56", "FFF5DD", {1}}}));
    EXPECT_TRUE(empty.buttons.empty());
    EXPECT_TRUE(std::isfinite(empty.sprite->x()));
    fingerTap(100, 100);
    EXPECT_EQ(&touchMap(), &empty);
}

} // namespace

namespace {

class TouchReturn : public TouchTest {
protected:
    // Back from a first solve of `level`, as the level world leaves it.
    LevelSelect& returnFrom(int level) {
        // The level world is entered directly, with no tap and no zoom in. The solve and its mark
        // then have to be in place before quitLevel(), because the map compares progress when it
        // comes back.
        auto played = std::make_shared<Level>(nullptr, level);
        open(played);
        complete(level);
        LevelPack::levelJustCompleted = true;
        Level::quitLevel();
        update();
        return touchMap();
    }
};

TEST_F(TouchReturn, TheFirstVisitToANewGroupGrowsItInFromTheDoor) {
    LevelSelect& map = startTouch(smallCampaign());
    complete(1), complete(2);
    returnFrom(3);
    ASSERT_EQ(&touchMap(), &map) << "the kept map";
    auto four = touchButton(4), five = touchButton(5);
    // The buttons exist from the moment of return, at scale 0, so the wave only has to scale them
    // up.
    EXPECT_EQ(four->bitmap->scaleX(), 0) << "group B is built hidden";
    EXPECT_TRUE(four->active) << "the level the solve opened is built open";
    EXPECT_FALSE(five->active);
    update(27);
    EXPECT_GT(four->bitmap->scaleX(), 0) << "the door's level grows first";
    EXPECT_EQ(five->bitmap->scaleX(), 0);
    update(10);
    EXPECT_GT(five->bitmap->scaleX(), 0) << "the next ring 10 updates later";
    update(30);
    EXPECT_NEAR(four->bitmap->scaleX(), 1, 1e-9);
    EXPECT_NEAR(five->bitmap->scaleX(), 1, 1e-9);
}

TEST_F(TouchReturn, TheSolveThatCompletesTheCampaignShrinksTheMapAway) {
    auto creditsOpened = [] { return dynamic_cast<CongratsScreen*>(FP::get_world().get()) != nullptr; };
    LevelSelect& map = startTouch(smallCampaign());
    for (int i = 1; i <= 4; ++i) complete(i);
    // Level 5 lies in a group the first map did not show, so the map is rebuilt to have a button
    // the picture can return to.
    LevelSelect::instance = nullptr;
    LevelSelect::open();
    update(80);
    ASSERT_TRUE(touchMap().button(5));
    (void)map;
    LevelSelect& kept = returnFrom(5);
    // The bonus level 6 is still unsolved: the five ordinary levels are enough to complete the
    // campaign.
    EXPECT_TRUE(kept.goingToCongrats);
    // Four rings from level 5 to level 1, each 10 updates apart, each
    // button shrinking over 20.
    update(25 + 40 + 21);
    // After 86 updates: 25 for the picture's way back, 40 until the last ring starts, 20 for it to
    // shrink and one to spare.
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(kept.button(i)->bitmap->scaleX(), 0, 1e-9) << "level " << i;
    EXPECT_FALSE(creditsOpened());
    update(10);
    EXPECT_TRUE(creditsOpened());
    EXPECT_FALSE(LevelSelect::instance) << "the next visit builds a fresh map";
}

} // namespace

namespace {

TEST_F(TouchMap, AFreshGamePointsAtItsOnlyLevelUntilTheFirstPress) {
    LevelSelect& map = startTouch(smallCampaign());
    ASSERT_EQ(map.nextLevelHint, touchButton(1)) << "the arrival named the start level";
    update();
    ASSERT_TRUE(map.dottedSquareParent->bitmapData()) << "the grey marker shows once the level has grown in";
    EXPECT_EQ(map.dottedSquareParent->x(), touchButton(1)->ix * map.buttonSize);
    // Samples the marker's left edge at half height. In a grey all three channels are equal, so
    // the lowest one will do: 156 to 164 passes, while black would be near 0.
    const uint32_t grey = map.dottedSquare->getPixel32(static_cast<int>(6.5), map.buttonSize / 2) & 0xFFFFFF;
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 0xA0, 4) << "grey, not the black of a selection";
    const platform::Point c = centreOf(1);
    fingerDown(c.x, c.y);
    update();
    EXPECT_FALSE(map.nextLevelHint) << "the first press on a level drops the hint";
    // Slides off the level so that the release opens nothing. The marker then goes with the
    // selection, and the dropped hint does not bring it back.
    fingerMove(c.x + 100, c.y);
    update();
    fingerUp(c.x + 100, c.y);
    update();
    EXPECT_FALSE(map.dottedSquareParent->bitmapData());
}

TEST_F(TouchMap, AfterTheCreditsTheCameraTurnsToTheBonusStrip) {
    writeStore({{"windowed", true}});
    startTouch(smallCampaign());
    // The credits must be the current world when the map opens, as the turn to the bonus strip
    // depends on coming from there.
    FP::set_world(std::make_shared<CongratsScreen>());
    update();
    // Puts the remembered cell somewhere else first, so the values checked below can only come
    // from opening the map.
    G::saveData->levelx = 0;
    G::saveData->levely = 0;
    LevelSelect::instance = nullptr;
    LevelSelect::open();
    update();
    // The target is a fixed cell, not one looked up in the layout: this campaign has only three
    // rows, so row 9 lies outside it.
    EXPECT_EQ(G::saveData->levelx, 8);
    EXPECT_EQ(G::saveData->levely, 9);
}

} // namespace

namespace {

TEST_F(TouchReturn, ALevelOutsideTheMapComesBackWithoutAZoomAndTakesItsTextsAlong) {
    LevelSelect& map = startTouch(smallCampaign());
    // Set before the level is made, since level 0 has no place in the campaign and takes its data
    // from here.
    Level::editorLevel = std::make_shared<LevelData>(maptest::walkLevel(2));
    auto played = std::make_shared<Level>(nullptr, 0);
    open(played);
    ASSERT_TRUE(played->overlay->parent());
    Level::quitLevel();
    update();
    EXPECT_EQ(&touchMap(), &map);
    EXPECT_FALSE(map.levelSnapshot);
    EXPECT_FALSE(played->overlay->parent()) << "the level's texts left with it";
    // The field is static and would otherwise carry this level over into the tests that follow.
    Level::editorLevel = nullptr;
}

} // namespace

namespace {

TEST_F(TouchMap, TheCampaignMapOnATouchDeviceHasABackButton) {
    // Copied in before the game starts, so that the back button has its real picture to draw when
    // the menu is built.
    writeAsset("images/buttons.png", shelltest::readFile(shelltest::builtAssets() / "images/buttons.png"));
    startTouch(smallCampaign());
    FP::set_world(std::make_shared<Menu>());
    update(2);
    Menu& menu = map();
    ASSERT_TRUE(menu.backButton);
    EXPECT_TRUE(menu.backButton->visible);
    const auto back = menu.backButton;
    EXPECT_EQ(back->image->get_alpha(), 1);
    fingerTap(menu.backButton->x + menu.backButton->width / 2.0, menu.backButton->y + menu.backButton->height / 2.0);
    // The button fades as the map does, over its 25 updates.
    update(10);
    EXPECT_LT(back->image->get_alpha(), 0.5);
    // The button's alpha is tied to the map's own fade, so the two cannot drift apart. This has to
    // be read before the next updates replace the menu with the title screen.
    EXPECT_DOUBLE_EQ(back->image->get_alpha(), 1 - menu.levelPack->fadeAlpha);
    update(40);
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "the finger went back to the title";
}

} // namespace
