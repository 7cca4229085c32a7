/*
 * Checks what a played level puts on screen and how it reads the direction keys. Most tests build
 * a text grid, start the game with it as a pack, open level 1 through the fixture, then drive it
 * with key presses and counted updates before reading tile sizes, atom markers, corner pieces or
 * prompts. Alpha, highlight and angle change per update, so the exact update counts are part of
 * what is tested. Corner piece size and timer, the input directions and the save data are shared
 * state rather than members of a level, so tests set the values they depend on.
 */
#include "puzzle/level_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/Language.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Bonds.h"
#include "puzzle/CornerPiece.h"
#include "puzzle/Electron.h"
#include "shell/InputBinding.h"

using namespace leveltest;

namespace {

class LevelWorld : public LevelTest {};

// Builds a 10 by 10 grid of walls with a square of floor whose top left cell is (1, 1), where the
// player hydrogen stands. Because the floor starts at index 1, size may be at most 9; nothing
// checks this, and a larger value would write outside the rows.
std::vector<std::string> openRoom(int size) {
    std::vector<std::string> rows(10, std::string(10, '#'));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) rows[static_cast<size_t>(y + 1)][static_cast<size_t>(x + 1)] = '.';
    rows[1][1] = 'H';
    return rows;
}

TEST_F(LevelWorld, TheLayoutFollowsTheWindowWithAnEvenCellSize) {
    struct Case {
        int width, height;
        std::vector<std::string> rows;
        int tileSize, tilesWide, minX;
    };
    // With floor in every cell there is no room for walls inside the grid, so the border takes
    // columns -1 and 10: 12 columns, starting at minX -1.
    std::vector<std::string> full(10, std::string(10, '.'));
    full[0][0] = 'H';
    // The expected sizes fit a window divided by two cells more than the level has, then lowered
    // to an even number. For a room of 4 the level is 6 wide with its walls: 600 / 8 = 75 gives
    // 74. The full grid gives 600 / 14 = 42.8, so 42, and 30 / 8 = 3.75 gives 2.
    const Case cases[] = {
        {970, 600, openRoom(4), 74, 6, 0},    // s = min(121.25, 75)
        {1920, 1080, openRoom(4), 134, 6, 0}, // s = 135
        {970, 600, full, 42, 12, -1},         // the whole grid and a wall border outside it
        {971, 601, openRoom(4), 74, 6, 0},
        {40, 30, openRoom(4), 2, 6, 0},       // never below 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The framework sets the fixture up once per test, not once per loop turn, so each case
        // tears it down and builds it again to start from a new game.
        TearDown();
        SetUp();
        startWithPack({levelString(c.rows)}, {}, c.width, c.height);
        Level& level = openNumber(1);
        EXPECT_EQ(level.tileSize, c.tileSize);
        EXPECT_EQ(level.tileSize % 2, 0);
        EXPECT_EQ(level.tilesWide, c.tilesWide);
        EXPECT_EQ(level.minX, c.minX);
        EXPECT_EQ(level.bg2->width(), level.tileSize * level.tilesWide);
        // Whole pixels everywhere, so the background is drawn crisp.
        EXPECT_EQ(level.sprite->x(), std::floor(c.width / 2.0));
        EXPECT_EQ(level.bgContainer->x(), std::floor(level.bgContainer->x()));
        // Atoms are laid out for cells of 60, and their layer is scaled to the real cell size: 74
        // / 60 for the first case.
        EXPECT_DOUBLE_EQ(level.atomLayer->scaleX(), level.tileSize / 60.0);
    }
}

// There is no floor cell to take the level's extent from, and no player either, yet the background
// bitmap still needs a positive size.
TEST_F(LevelWorld, ALevelWithoutFloorShowsNothingWithoutNegativeSizes) {
    startWithPack({levelString({"##########"})});
    Level& level = openNumber(1);
    EXPECT_GT(level.tilesWide, 0);
    EXPECT_GT(level.tilesHigh, 0);
    EXPECT_GT(level.bg2->width(), 0);
    EXPECT_TRUE(level.atoms.empty());
    // Every cell is a wall among walls: nothing is painted.
    for (uint32_t p : level.bg2->pixels()) ASSERT_EQ(p, 0u);
    // Nothing is asserted afterwards: the point is that a level without atoms can be updated at
    // all.
    update(3);
}

// Ids are given column by column, so the atom in column 1, row 5 comes before the one in column 3,
// row 1; a row by row scan would swap them. The atom list has its own order with players first, so
// an index into it is not an id.
TEST_F(LevelWorld, AtomIdsFollowTheColumnMajorScan) {
    std::vector<std::string> rows = openRoom(8);
    // Removes the player that openRoom placed, leaving the one in column 3 as the only player.
    rows[1][1] = '.';
    rows[1][3] = 'H'; // column 3, row 1
    rows[5][1] = 'h'; // column 1, row 5
    startWithPack({levelString(rows)});
    Level& level = openNumber(1);
    EXPECT_EQ(atomAt(level, 1, 5).id, 0);
    EXPECT_EQ(atomAt(level, 3, 1).id, 1);
    EXPECT_EQ(level.atoms.front()->id, 1) << "players come first in the atom list";
}

TEST_F(LevelWorld, ResizingLaysTheLevelOutAgainAndRedrawsAtomsAtTheNewScale) {
    startWithPack({levelString(openRoom(4))});
    Level& level = openNumber(1);
    update();
    // This reference is used again after the resize, so the test also relies on the level keeping
    // its atoms and redrawing them rather than creating new ones.
    Atom& player = atomAt(level, 1, 1);
    const double before = player.cacheScale;
    // Changing the window size alone is not enough here: centerLevel lays the cells out for it,
    // and the update after that redraws the atoms at the new scale.
    FP::resize(1920, 1080);
    level.centerLevel();
    update();
    EXPECT_EQ(level.tileSize, 134);
    EXPECT_DOUBLE_EQ(player.cacheScale, 134 / 60.0);
    EXPECT_NE(player.cacheScale, before);
    // A marker shown whole adds one child; otherwise it adds three: picture, disc and dot. With
    // maxBonds of 1 the total is 3 + 1 + 1 = 5 or 3 + 3 + 1 = 7.
    const int perMarker = Electron::showableAsOne(player.electrons) ? 1 : 3;
    EXPECT_EQ(player.sprite->numChildren(), 3 + perMarker * player.maxBonds + 1)
        << "disc, letter, emblem, each marker as one picture (and its disc and dot while it is not shown so), "
           "and the border, rebuilt in place";
}

TEST_F(LevelWorld, MarkersShownAsOnePictureLeaveTheirDiscsAndDotsOutOfTheDisplayList) {
    startWithPack({levelString({"#####", "#.c.#", "#H..#", "#####"})});
    Level& level = openNumber(1);
    update();
    Atom& carbon = atomAt(level, 2, 1);
    auto listed = [&](const std::shared_ptr<platform::DisplayObject>& o) { return o->parent() == carbon.sprite.get(); };
    ASSERT_TRUE(Electron::showableAsOne(carbon.electrons));
    for (const auto& e : carbon.electrons) {
        EXPECT_TRUE(listed(e->whole) && e->whole->visible());
        EXPECT_FALSE(listed(e->outer) || listed(e->inner));
    }
    // A growing marker shows its disc and dot again, every disc beneath
    // every dot beneath the pictures shown as one.
    carbon.electrons[1]->alpha = 0.6;
    // One marker below full alpha is enough to switch all four to disc and dot, which is why the
    // loops below expect the same of every electron and not just of number 1.
    carbon.updateElectronPositions();
    std::vector<int> discs, dots, wholes;
    for (const auto& e : carbon.electrons) {
        discs.push_back(carbon.sprite->getChildIndex(e->outer));
        dots.push_back(carbon.sprite->getChildIndex(e->inner));
        wholes.push_back(carbon.sprite->getChildIndex(e->whole));
    }
    // Comparing the highest index of one group with the lowest of the next proves that the groups
    // don't interleave, so no marker's disc can cover a neighbour's dot. The whole pictures stay
    // in the list on top, but hidden.
    EXPECT_GE(*std::min_element(discs.begin(), discs.end()), 0);
    EXPECT_LT(*std::max_element(discs.begin(), discs.end()), *std::min_element(dots.begin(), dots.end()));
    EXPECT_LT(*std::max_element(dots.begin(), dots.end()), *std::min_element(wholes.begin(), wholes.end()));
    for (size_t i = 0; i < carbon.electrons.size(); ++i) {
        const Electron& e = *carbon.electrons[i];
        EXPECT_TRUE(e.outer->visible() && e.inner->visible()) << i;
        EXPECT_FALSE(e.whole->visible()) << i;
    }
    carbon.electrons[1]->alpha = 1;
    carbon.updateElectronPositions();
    for (const auto& e : carbon.electrons) EXPECT_FALSE(listed(e->outer) || listed(e->inner));
}

// A marker is seen on its atom at every stage of its growth: whole, as one
// picture, and while it grows or fades as a disc and a dot (as it does
// through every step that makes or breaks a bond).
TEST_F(LevelWorld, AMarkerIsSeenWhetherWholeOrGrowing) {
    startWithPack({levelString({"#####", "#.c.#", "#H..#", "#####"})});
    Level& level = openNumber(1);
    update();
    Atom& carbon = atomAt(level, 2, 1);
    Electron& marker = *carbon.electrons[1];
    // The atom drawn alone, its centre in the middle of the picture.
    auto drawn = [&](double alpha) {
        // The lambda changes the real marker and leaves it at the given alpha, so each picture
        // shows the atom as of that call; the position update is what carries the alpha over to
        // the display objects.
        marker.alpha = alpha;
        carbon.updateElectronPositions();
        auto picture = std::make_shared<platform::BitmapData>(100, 100, true, 0);
        platform::Matrix centre;
        centre.translate(50, 50);
        picture->draw(*carbon.sprite, &centre);
        return picture;
    };
    // At alpha 0 the marker is invisible, so this picture is the baseline: a pixel that differs
    // from it later was changed by the marker.
    const auto without = drawn(0);
    for (double alpha : {1.0, 0.8, 0.5, 0.3}) {
        SCOPED_TRACE(alpha);
        const auto with = drawn(alpha);
        const int x = 50 + static_cast<int>(std::lround(std::cos(marker.angle) * Electron::RADIUS));
        const int y = 50 + static_cast<int>(std::lround(std::sin(marker.angle) * Electron::RADIUS));
        int changed = 0;
        // Looks at a square of 17 by 17 pixels, 289 in all, around the marker's centre. Only 12
        // need to differ, so that a small disc at alpha 0.3 still counts as seen.
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) changed += with->getPixel32(x + dx, y + dy) != without->getPixel32(x + dx, y + dy);
        EXPECT_GE(changed, 12) << "pixels the marker changes around its place";
    }
}

TEST_F(LevelWorld, MarkersOfAnAtomAtRestTurnHalfADegreeAnUpdate) {
    startWithPack({levelString({"#####", "#.c.#", "#H..#", "#####"})});
    Level& level = openNumber(1);
    Atom& carbon = atomAt(level, 2, 1);
    ASSERT_EQ(carbon.electronsVisible, 4);
    const double start = carbon.electrons[0]->angle;
    update();
    EXPECT_NEAR(carbon.electrons[0]->angle - start, std::numbers::pi / 360, 1e-12);
    // With the first update this makes 720 half degrees, one full turn. The remainder folds the
    // difference to the nearest whole turn, so it is near 0 whether or not the angle is wrapped,
    // and the tolerance is wider because rounding adds up over the steps.
    update(719);
    EXPECT_NEAR(std::remainder(carbon.electrons[0]->angle - start, 2 * std::numbers::pi), 0, 1e-9);
}

TEST_F(LevelWorld, SulphurAndPhosphorusKeepMoreFreeElectronsThanFourThroughBondChanges) {
    // The player's sulphur starts bonded to a hydrogen; stepping down past
    // the splitter cuts that bond and frees all six electrons. The phosphorus
    // then takes its first bond, keeping four free.
    const std::string text = levelString({"#####", "#Sh.#", "#...#", "#p..#", "#####"}, {{2, 2}});
    startWithPack({text});
    Level& level = openNumber(1);
    Atom& sulphur = atomAt(level, 1, 1);
    // Looks the atom up in the state on every call, because each step and undo changes its bonds.
    auto bondsOfSulphur = [&] { return level.state().atom(sulphur.id).bonds; };
    ASSERT_EQ(bondsOfSulphur().size(), 1);
    EXPECT_EQ(sulphur.electronsVisible, 5);

    move(DOWN);
    // The sulphur has one bond before and after the step, so the count alone would not show the
    // change; the partner's maxBonds of 5 identifies it as the phosphorus.
    EXPECT_TRUE(bondsOfSulphur().size() == 1 && level.state().atom(bondsOfSulphur()[0]).maxBonds == 5)
        << "cut from H, bonded to P";
    EXPECT_EQ(sulphur.electronsVisible, 5);
    Atom& phosphorus = atomAt(level, 1, 3);
    EXPECT_EQ(phosphorus.electronsVisible, 4);
    int shown = 0;
    // Counts the markers at full alpha, so that what is drawn is compared with the number in
    // electronsVisible: six electrons less one bond leaves five.
    for (const auto& e : sulphur.electrons) shown += e->alpha > 0.99;
    EXPECT_EQ(shown, 5);

    tap(UNDO);
    update(9);
    EXPECT_EQ(sulphur.electronsVisible, 5);
    // The sulphur's own numbers are the same as before the undo, so the phosphorus going from 4
    // back to 5 free electrons is what proves that their bond is gone.
    EXPECT_EQ(phosphorus.electronsVisible, 5);
    EXPECT_EQ(bondsOfSulphur().size(), 1);
}

TEST_F(LevelWorld, ElectronMarkersShowTheirDiscFirstAndTheDotInTheSecondHalf) {
    Electron e;
    struct Case {
        double alpha, disc, dot;
    };
    for (const Case& c : {Case{0.25, 0.375, 0}, Case{0.5, 0.75, 0}, Case{1, 1, 1}}) {
        e.alpha = c.alpha;
        e.angle = 0;
        e.place();
        EXPECT_DOUBLE_EQ(e.outer->scaleX(), c.disc);
        EXPECT_DOUBLE_EQ(e.inner->scaleX(), c.dot);
        EXPECT_DOUBLE_EQ(e.outer->x(), 22.5);
    }
    e.alpha = 0;
    // A marker that isn't shown may have an angle that is not a number; placing it must still
    // leave it hidden.
    e.angle = std::nan("");
    e.place();
    EXPECT_FALSE(e.outer->visible());
}

TEST_F(LevelWorld, CornerPiecesPulseBlinkAndScaleWithTheCells) {
    struct Case {
        const char* kind;
        double highlight, f;
        double halfWidth; // of the drawing's bounds
    };
    // The size is static and may hold a value from an earlier test. At 0 the pulse adds nothing,
    // so the widths below depend only on kind, highlight and scale: a lit splitter is 14 at scale
    // 1 and 28 at scale 2, and a teleporter draws nothing.
    CornerPiece::size = 0;
    const Case cases[] = {
        {"splitter", 0, 1, 8},  {"splitter", 1, 1, 14}, {"splitter", 1, 2, 28},
        {"bonder", 0, 1, 8},    {"bonder", 1, 1, 15},   {"rotator", 0, 1, 7},
        {"rotator", 1, 2, 20},  {"teleporter", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.highlight) + " " + std::to_string(c.f));
        platform::Shape shape;
        CornerPiece::draw(shape.graphics(), c.kind, 0, 0, c.f, c.f, c.highlight);
        const platform::Rectangle b = shape.graphics().bounds(false);
        EXPECT_NEAR(b.width / 2, c.halfWidth, 1e-9);
    }
    CornerPiece::timer = 0;
    CornerPiece::updateSizes();
    EXPECT_DOUBLE_EQ(CornerPiece::size, 0.5);
}

TEST_F(LevelWorld, ACornerPieceUsedByAStepBlinksAndCompletionStopsThePulse) {
    const std::string text = levelString({"#####", "#Hh.#", "#...#", "#o..#", "#####"}, {{2, 2}});
    startWithPack({text});
    Level& level = openNumber(1);
    CornerPiece& splitter = *level.cornerPieces.at(0);
    // The hydrogen steps down past the splitter at corner (2, 2), which cuts its bond to the other
    // one and lights the piece.
    tap(DOWN);
    EXPECT_DOUBLE_EQ(splitter.highlight, 1);
    update(15);
    EXPECT_NEAR(splitter.highlight, 0, 1e-9) << "the blink lasts 15 updates";
    // Sets by hand the timer value that stands for a solved level, then relights the piece. A
    // single render must bring the highlight to exactly 0, without the fade of 15 updates.
    CornerPiece::timer = -99999;
    splitter.highlight = 1;
    level.render();
    EXPECT_EQ(splitter.highlight, 0) << "after a solve a blink is cancelled at once";
}

// The stuck prompt: two hydrogens bonded to each other can never part in a
// level without a splitter.
TEST_F(LevelWorld, TheStuckPromptShowsOnlyWhenItCanHelp) {
    // One step to the right puts the two hydrogens side by side. Each has used its only bond, so
    // the oxygen can no longer get the two it needs.
    const std::vector<std::string> rows = {"#######", "#H.h..#", "#....o#", "#######"};
    struct Case {
        const char* what;
        int id;
        bool usedReset, usedUndo, splitter, shown;
    };
    const Case cases[] = {
        {"a numbered level", 1, false, false, false, true},
        {"reset used", 1, true, false, false, true},
        {"level zero", 0, false, false, false, false},
        {"reset and undo used", 1, true, true, false, false},
        {"a splitter in the level", 1, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string text =
            c.splitter ? levelString(rows, {{6, 3}}) : levelString(rows);
        startWithPack({text});
        G::saveData->hasUsedReset = c.usedReset;
        G::saveData->hasUsedUndo = c.usedUndo;
        Level& level = c.id ? openNumber(1) : open(std::make_shared<Level>(levelData(text), 0));
        move(RIGHT);
        ASSERT_FALSE(level.completed);
        // A prompt that isn't due is not created at all, so the pointer itself is tested rather
        // than its visibility.
        EXPECT_EQ(level.stuckPrompt != nullptr, c.shown);
        if (!c.shown) continue;
        const std::string undoText = InputBinding::getMappedKeyName("undo") + ": " + Language::getString("UI_UNDO");
        const std::string resetText =
            InputBinding::getMappedKeyName("reset") + ": " + Language::getString("UI_RESET");
        // Reset is offered first; once the player has used it, undo takes its place, and with both
        // used there is no prompt.
        EXPECT_EQ(level.stuckPromptText->text(), c.usedReset ? undoText : resetText);
        update(28);
        EXPECT_NEAR(level.stuckPrompt->alpha(), 1, 1e-9) << "faded in over 30 updates after the step";
        // The prompt swings between alpha 1 and 0.5, and 45 updates are half of that cycle, so the
        // undo below starts the fade from the lowest point.
        update(45);
        EXPECT_NEAR(level.stuckPrompt->alpha(), 0.5, 1e-9) << "half a pulse later";
        tap(UNDO);
        update(15);
        EXPECT_NEAR(level.stuckPrompt->alpha(), 0, 1e-9) << "undo fades it out";
    }
}

TEST_F(LevelWorld, PromptsAreDimmedUntilThereIsSomethingToUndo) {
    startWithPack({levelString(openRoom(3))});
    Level& level = openNumber(1);
    update();
    History& h = *level.history;
    ASSERT_EQ(h.promptsKeyboard.size(), 3u);
    EXPECT_EQ(h.promptsKeyboard[0]->textColor(), History::PROMPT_COLOR);
    // Keyboard prompts are dimmed by colour and gamepad prompts by alpha, so the two sets are
    // checked differently. Both follow the history although only the keyboard layer is visible.
    EXPECT_EQ(h.promptsKeyboard[1]->textColor(), History::DIMMED_COLOR);
    EXPECT_EQ(h.promptsGamepad[2]->alpha(), 0.5);
    move(RIGHT);
    EXPECT_EQ(h.promptsKeyboard[1]->textColor(), History::PROMPT_COLOR);
    EXPECT_EQ(h.promptsGamepad[2]->alpha(), 1);
    EXPECT_TRUE(h.promptsKeyboardLayer->visible());
    EXPECT_FALSE(h.promptsGamepadLayer->visible());
}

TEST_F(LevelWorld, DirectionKeysGiveOnePressedAndOneHeldDirection) {
    startWithPack({levelString(openRoom(3))});
    openNumber(1);
    // Runs one update and returns the pressed direction first and the held one second; a pressed
    // direction lasts for that update only.
    auto step = [this] {
        update();
        return std::pair{MyInput::pressedDirection, MyInput::heldDirection};
    };
    using P = std::pair<int, int>;
    press(RIGHT);
    press(UP);
    // The parentheses around P{0, 0} are needed because the macro would otherwise split its
    // arguments at the comma inside the braces.
    EXPECT_EQ(step(), (P{0, 0})) << "right and up in one update give nothing";
    release(UP);
    release(RIGHT);
    step();
    press(RIGHT);
    EXPECT_EQ(step(), (P{RIGHT, RIGHT}));
    // The newly pressed key wins for a single update, although right is still down. On the next
    // update both are merely held, and neither is chosen.
    press(UP);
    EXPECT_EQ(step(), (P{UP, UP}));
    EXPECT_EQ(step(), (P{0, 0})) << "both held: nothing";
    release(UP);
    EXPECT_EQ(step(), (P{RIGHT, RIGHT})) << "the key still held is pressed again";
    press(LEFT);
    // The result is dropped because this is the update in which left is newly pressed; the check
    // that follows is about two keys that are both held.
    step();
    EXPECT_EQ(step(), (P{0, 0})) << "left and right held cancel";
    release(LEFT);
    release(RIGHT);
}

} // namespace
