#include "levelselect/levelselect_fixture.h"

#include <nlohmann/json.hpp>
#include "levelselect/LevelSelect.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/Screen.h"
#include "engine/graphics/Text.h"
#include "widgets/Button.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/Graphics.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "support/TestFiles.h"

using namespace maptest;
using leveltest::DOWN;
using leveltest::EXIT;
using leveltest::LEFT;
using leveltest::RIGHT;
using leveltest::SELECT;

namespace {

class Room : public MapTest {
protected:
    // Arrives from somewhere that is not the title screen: no arrival wave,
    // no automatic start.
    Menu& openMapQuietly() {
        FP::set_world(std::make_shared<net::reruveruz::World>());
        update();
        return openMap();
    }
    platform::Point cursor() { return LevelPack::keyboardPosition(1); }
};

TEST_F(Room, AFreshGameShowsOnlyTheStartGroupAndNoBonusStrip) {
    startCampaign(smallCampaign());
    openMapQuietly();
    LevelPack& r = room();
    EXPECT_EQ(r.unlockedCount, 1);
    EXPECT_EQ(r.totalLevels, 5) << "the bonus row has no buttons yet";
    EXPECT_FALSE(r.buttons.size() > 6 && r.buttons[6]);
    EXPECT_TRUE(button(1).active);
    EXPECT_FALSE(button(2).active);
    EXPECT_EQ(button(2).image->scale, 1) << "a locked level of a shown group";
    EXPECT_EQ(button(4).image->scale, 0) << "a group with no open level stays hidden";
    // The camera frames group A alone: columns 0-2 of row 0.
    EXPECT_EQ(r.levelsStartX, 0);
    EXPECT_EQ(r.levelsWide, 3);
    EXPECT_EQ(r.levelsStartY, 0);
    EXPECT_EQ(r.levelsHigh, 1);
    EXPECT_EQ(r.levelName->get_text(), "L1");
}

TEST_F(Room, TheBonusStripOpensWithTheCampaignHalfACellLower) {
    startCampaign(smallCampaign());
    for (int level = 1; level <= 5; ++level) complete(level);
    openMapQuietly();
    LevelButton& bonus = button(6);
    EXPECT_TRUE(bonus.active);
    EXPECT_TRUE(bonus.isBonusLevel);
    const double B = room().buttonSize;
    EXPECT_DOUBLE_EQ(bonus.y, 2 * B + B * 0.5);
    EXPECT_EQ(room().firstBonusLevelIX, 1);
    EXPECT_EQ(room().firstBonusLevelIY, 2);
}

TEST_F(Room, TheSolveThatCompletesTheCampaignLeadsToTheCreditsInstead) {
    startCampaign(smallCampaign());
    for (int level = 1; level <= 5; ++level) complete(level);
    openMapQuietly();
    LevelPack::keyboardSelected = room().buttons[5];
    LevelPack::levelJustCompleted = true;
    LevelPack fresh(1);
    EXPECT_TRUE(fresh.goingToCongrats);
    EXPECT_FALSE(LevelPack::levelJustCompleted) << "cleared at once";
    EXPECT_FALSE(fresh.buttons.size() > 6 && fresh.buttons[6]) << "no bonus strip in this room";
}

TEST_F(Room, AGroupOpenedOnlyByTheLevelJustSolvedCountsAsVisible) {
    startCampaign(smallCampaign());
    complete(1);
    complete(2);
    complete(3);
    LevelPack::keyboardPosition(1) = platform::Point(2, 0);
    LevelPack::levelJustCompleted = true;
    LevelPack r(1);
    ASSERT_TRUE(r.buttons[4]);
    EXPECT_FALSE(r.buttons[4]->active) << "shown locked until the unlock animation";
    EXPECT_TRUE(r.buttons[4]->appearing);
    EXPECT_EQ(r.buttons[4]->image->scale, 0);
    EXPECT_EQ(r.levelsHigh, 2) << "the camera already includes group B";
    EXPECT_EQ(r.levelsWide, 4);
}

using testsupport::shippedFile;

// The map is the first screen of a trailer recording, and of a touch
// device that was left on it; a touch device left in a level resumes that
// level, unless the registry no longer has it.
TEST_F(Room, TheGameCanStartOnTheMapOrResumeAStoredLevel) {
    enum class First { Map, TouchMap, Level2, Title };
    struct Case {
        const char* label;
        bool trailer;
        nlohmann::json currentScreen;
        First first;
    };
    const Case cases[] = {
        {"trailer", true, nullptr, First::Map},
        {"touch device on the map", false, "levelselect", First::TouchMap},
        {"touch device in level 2", false, 2, First::Level2},
        {"touch device in a level that is gone", false, 99, First::Title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        G::trailerMode = c.trailer;
        G::isMobile = !c.trailer;
        if (!c.currentScreen.is_null()) writeStore({{"currentScreen", c.currentScreen}});
        // The touch title screen shows its back button.
        copyShippedAsset("images/buttons.png");
        startCampaign(smallCampaign());
        const auto* world = FP::get_world().get();
        switch (c.first) {
        case First::Map: EXPECT_TRUE(dynamic_cast<const Menu*>(world)); break;
        case First::TouchMap: EXPECT_TRUE(dynamic_cast<const LevelSelect*>(world)); break;
        case First::Level2:
            ASSERT_TRUE(dynamic_cast<const Level*>(world));
            EXPECT_EQ(dynamic_cast<const Level*>(world)->id, 2);
            break;
        case First::Title: EXPECT_TRUE(dynamic_cast<const MainMenu*>(world)); break;
        }
    }
}

TEST_F(Room, AnEmptyLayoutSaysSo) {
    startCampaign(mapPack({walkLevel(1)}, {{0, 0}}, 0, 0, "", {{"A", "FCCD56", "FFF5DD", {1}}}));
    openMapQuietly();
    EXPECT_EQ(room().totalLevels, 0);
    EXPECT_EQ(room().levelsStartX, 0);
    EXPECT_EQ(room().levelsWide, static_cast<int>(std::floor((FP::width - 100.0) / room().buttonSize + 0.5)) - 1);
    EXPECT_EQ(room().levelName->get_text(), "Empty levelpack");
    EXPECT_FALSE(LevelPack::keyboardSelected);
    tap(SELECT);
    EXPECT_FALSE(room().transitioning) << "nothing to open";
}

// One row of eight open levels.
std::string longRow() {
    std::vector<std::string> levels;
    std::vector<int> row;
    for (int i = 0; i < 8; ++i) {
        levels.push_back(walkLevel(1 + i % 5, i / 5));
        row.push_back(i + 1);
    }
    return mapPack(levels, {row}, 1, 0, "", {{"A", "FCCD56", "FFF5DD", row}});
}

TEST_F(Room, AHeldDirectionRepeatsAfter27FramesThenEvery9) {
    startCampaign(longRow());
    G::saveData->unlockall = true;
    openMapQuietly();
    std::vector<int> movedAt;
    press(RIGHT);
    for (int frame = 0; frame < 60; ++frame) {
        const double before = cursor().x;
        update();
        if (cursor().x != before) movedAt.push_back(frame);
    }
    release(RIGHT);
    EXPECT_EQ(movedAt, (std::vector<int>{0, 27, 36, 45, 54}));
    EXPECT_EQ(cursor().x, 5);
    EXPECT_EQ(LevelPack::keyboardSelected.get(), &button(6));
    EXPECT_EQ(room().levelName->get_text(), "L6");
}

TEST_F(Room, TheCursorStopsAtLockedHiddenAndEmptyCells) {
    startCampaign(smallCampaign());
    complete(1);
    complete(2);
    openMapQuietly();
    struct Case {
        int key;
        double x, y;
    };
    // From level 1: right to 2, right to 3 (open, unsolved), down is level 4
    // of a hidden group, right of 3 is empty, down from 1 is empty.
    for (const Case& c : {Case{RIGHT, 1, 0}, Case{RIGHT, 2, 0}, Case{DOWN, 2, 0}, Case{RIGHT, 2, 0},
                          Case{LEFT, 1, 0}, Case{LEFT, 0, 0}, Case{DOWN, 0, 0}, Case{LEFT, 0, 0}}) {
        tap(c.key);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(cursor().x, c.x);
        EXPECT_EQ(cursor().y, c.y);
    }
}

TEST_F(Room, TheFirstVisitStartsOnTheSavedCellOrFallsBackToTheStartLevel) {
    startCampaign(smallCampaign());
    complete(1);
    G::saveData->levelx = 1;
    G::saveData->levely = 0;
    openMapQuietly();
    EXPECT_EQ(LevelPack::keyboardSelected.get(), &button(2));

    LevelPack::resetKeyboard();
    G::saveData->levelx = 2; // level 3: locked
    openMapQuietly();
    EXPECT_EQ(LevelPack::keyboardSelected.get(), &button(1));
    EXPECT_EQ(cursor().x, 0);
}

TEST_F(Room, ANarrowScreenSlidesTheCameraWithTheCursorBehindEdgeFades) {
    startCampaign(longRow(), 400, 600);
    G::saveData->unlockall = true;
    openMapQuietly();
    LevelPack& r = room();
    ASSERT_TRUE(r.gradientLeft);
    EXPECT_TRUE(r.gradientLeft->visible);
    EXPECT_TRUE(r.gradientRight->visible);
    // Fully the background colour at the screen's edge, clear inward.
    const auto& fade = *r.gradientRight->_buffer;
    for (int y : {0, fade.height() - 1}) {
        EXPECT_EQ(fade.getPixel32(fade.width() - 1, y), 0xFFFDFDFDu) << "row " << y;
        EXPECT_LT(fade.getPixel32(0, y) >> 24, 0x10u) << "row " << y;
    }
    EXPECT_EQ(r.gradientRight->get_scaledHeight(), std::floor(r.levelsHigh * r.buttonSize + 0.5));
    EXPECT_EQ(r.gradientRight->x, FP::width - fade.width());
    const double B = r.buttonSize;
    EXPECT_DOUBLE_EQ(r.cameraTargetX, -B * 0.5) << "the first column, half a cell of slack";
    for (int i = 0; i < 7; ++i) tap(RIGHT);
    update(60);
    EXPECT_DOUBLE_EQ(r.cameraTargetX, 8 * B - FP::width + B * 0.5);
    EXPECT_NEAR(r.camera->x, r.cameraTargetX, 1);
}

TEST_F(Room, ARoomThatFitsIsCentredWithoutFades) {
    startCampaign(longRow(), 1200, 600);
    openMapQuietly();
    EXPECT_FALSE(room().gradientLeft && room().gradientLeft->visible);
    EXPECT_DOUBLE_EQ(room().camera->x, std::floor((8 * room().buttonSize - FP::width) * 0.5 + 0.5));
}

// Eight columns of group A and, beside them, group B, hidden: the arrow
// into it lies in B's cell, outside the columns the camera frames.
std::string rowBesideAHiddenGroup() {
    std::vector<std::string> levels;
    std::vector<int> row, a;
    for (int i = 0; i < 9; ++i) {
        levels.push_back(walkLevel(1 + i % 5, i / 5));
        row.push_back(i + 1);
        if (i < 8) a.push_back(i + 1);
    }
    return mapPack(levels, {row}, 1, 0, "", {{"A", "FCCD56", "FFF5DD", a}, {"B", "7EA7D8", "EAF3FF", {9}}});
}

// The groups are centred where the arrow fits beside them as well, moved
// just enough to take it in where it does not, and slid behind fades where
// the two together are wider than the window: the arrow is never cut by
// an edge without a fade. Buttons are 73 pixels in all three windows.
TEST_F(Room, TheCameraTakesInTheArrowBesideTheGroups) {
    const struct {
        int width;
        bool fades;
    } windows[] = {{640, false}, {600, false}, {590, true}};
    for (const auto& window : windows) {
        SCOPED_TRACE(window.width);
        TearDown();
        SetUp();
        startCampaign(rowBesideAHiddenGroup(), window.width, 600);
        for (int level = 1; level <= 7; ++level) complete(level);
        openMapQuietly();
        update(3);
        LevelPack& r = room();
        ASSERT_EQ(r.buttonSize, 73);
        ASSERT_EQ(r.doorArrows.size(), 1u);
        const platform::Graphics& arrow = r.doorArrows.begin()->second.shape->graphics();
        const double centred = std::floor((8 * 73 - window.width) * 0.5 + 0.5);
        EXPECT_EQ(r.gradientRight && r.gradientRight->visible, window.fades);
        if (!window.fades) {
            const platform::Rectangle box = arrow.bounds(false);
            EXPECT_GE(box.x, 0);
            EXPECT_LE(box.right(), window.width);
            // Beside the eighth column, the width of its cell's border and
            // tip into the hidden cell: 4 + 12 pixels.
            EXPECT_EQ(box.right() + r.camera->x, 8 * 73 + 16);
            EXPECT_EQ(r.camera->x, std::max(centred, 8 * 73 + 16.0 - window.width));
            continue;
        }
        // Sliding with the cursor, the camera brings it in at the last column.
        for (int i = 0; i < 7; ++i) tap(RIGHT);
        update(60);
        const platform::Rectangle box = arrow.bounds(false);
        EXPECT_GE(box.x, 0);
        EXPECT_LE(box.right(), window.width);
    }
}

TEST_F(Room, SelectZoomsIntoTheLevelAndItBecomesTheWorld25FramesLater) {
    startCampaign(smallCampaign());
    openMapQuietly();
    tap(SELECT);
    EXPECT_TRUE(room().transitioning);
    EXPECT_EQ(G::saveData->levelx, 0);
    EXPECT_EQ(G::saveData->levely, 0);
    update(23);
    EXPECT_NO_THROW(map());
    EXPECT_GT(room().fadeAlpha, 0.9);
    update(3);
    Level& level = current();
    EXPECT_EQ(level.id, 1);
}

TEST_F(Room, LeavingDuringTheZoomTurnsItBack) {
    startCampaign(smallCampaign());
    openMapQuietly();
    tap(SELECT);
    update(5);
    tap(EXIT);
    update(30);
    Menu& m = map();
    EXPECT_FALSE(m.levelPack->transitioning);
    EXPECT_FALSE(m.levelPack->leaving);
    EXPECT_EQ(m.levelPack->fadeAlpha, 0);
    EXPECT_FALSE(m.levelPack->snapshotE->get_world()) << "the picture is gone";
}

TEST_F(Room, ExitFadesTheRoomOutThenOpensTheTitleScreen) {
    startCampaign(smallCampaign());
    openMapQuietly();
    Button held(Button::TextPicture{"x", 16, std::nullopt}, nullptr);
    Button::lastPressed = &held; // a pointer press the map's world took
    tap(EXIT);
    EXPECT_TRUE(room().leaving);
    update(20);
    EXPECT_NO_THROW(map());
    update(10);
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get()));
    EXPECT_EQ(Button::lastPressed, nullptr) << "no press is remembered past the world that took it";
}

TEST_F(Room, TheSelectedButtonOutlivesItsRoomAndLateTweensLeaveAnEndedRoomAlone) {
    startCampaign(smallCampaign());
    complete(1);
    openMap(); // from the title: the arrival wave's alarms are running
    std::weak_ptr<LevelPack> oldRoom = map().levelPack;
    tap(SELECT); // the player does not wait for the wave
    update(30);
    ASSERT_NO_THROW(current());
    EXPECT_TRUE(oldRoom.expired()) << "the room ended with its world";
    ASSERT_TRUE(LevelPack::keyboardSelected);
    EXPECT_EQ(LevelPack::keyboardSelected->get_world(), nullptr);
    EXPECT_EQ(LevelPack::keyboardSelected->id, 1);
    update(60); // the wave's alarms fire into the ended room: nothing happens
    EXPECT_NO_THROW(current());
}

// The arrow from hidden level 4 at (2,1) towards shown level 3 above it,
// as the map shows it: a display object of its own among the screen's
// graphics, over the buttons, with nothing drawn into the screen buffer.
// Its pixels, drawn alone; none when there is no arrow.
platform::BitmapData::Pixels paintArrow(LevelPack& r) {
    auto target = std::make_shared<platform::BitmapData>(FP::width, FP::height, true, 0);
    FP::buffer = target;
    const LevelButton* hidden = r.buttonIn(2, 1);
    EXPECT_NE(hidden, nullptr);
    if (hidden) r.renderArrows2(*hidden, r.buttonIn(2, 0), 2, 1, 2, 0);
    EXPECT_TRUE(target->pixels() == std::make_shared<platform::BitmapData>(FP::width, FP::height, true, 0)->pixels());
    const auto kept = r.doorArrows.find({2, 1, 2, 0});
    if (kept != r.doorArrows.end() && kept->second.shape) {
        EXPECT_GE(FP::screen->_graphicContainer->getChildIndex(kept->second.shape.get()), 0) << "shown on the screen";
        target->draw(*kept->second.shape);
    }
    return target->pixels();
}

// Hidden level 4 at (2,1) borders shown level 3 above it; the arrow
// crosses that edge only where the layout has a door there.
bool arrowDrawn(LevelPack& r) {
    const LevelButton* hidden = r.buttonIn(2, 1);
    EXPECT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden && r.skipArrows(*hidden, r.buttonIn(2, 0), 2, 1, 2, 0));
    const auto pixels = paintArrow(r);
    const double B = r.buttonSize;
    return pixels[static_cast<size_t>(B - r.camera->y + 8) * FP::width + static_cast<size_t>(B * 2.5 - r.camera->x)] != 0;
}

TEST_F(Room, AnArrowPointsThroughADoorIntoAHiddenGroup) {
    startCampaign(smallCampaign(true));
    complete(1), complete(2);
    openMapQuietly();
    EXPECT_TRUE(arrowDrawn(room()));
}

TEST_F(Room, NoArrowWhereTheLayoutHasNoDoor) {
    startCampaign(smallCampaign(false));
    complete(1), complete(2);
    openMapQuietly();
    EXPECT_FALSE(arrowDrawn(room()));
}

// The map's own pass over every cell: hidden level 4 gets its arrow up to
// shown level 3 through the door; hidden level 5 beside it borders no
// shown button, and gets none.
TEST_F(Room, EachFrameDrawsTheArrowsIntoShownNeighboursAndNoOthers) {
    using Keys = std::vector<std::array<int, 4>>;
    for (const bool door : {true, false}) {
        startCampaign(smallCampaign(door));
        complete(1), complete(2);
        openMapQuietly();
        update(3);
        Keys drawn;
        for (const auto& [key, arrow] : room().doorArrows) drawn.push_back(key);
        const Keys expected = door ? Keys{{2, 1, 2, 0}} : Keys{};
        EXPECT_EQ(drawn, expected) << (door ? "with the door" : "without it");
    }
}

// Each frame puts a button's picture where the button stands on screen, at
// its scale and fade, whichever of them changed since the last frame.
TEST_F(Room, EachFramePutsAButtonsPictureWhereTheButtonIs) {
    startCampaign(smallCampaign());
    openMapQuietly();
    update(3);
    LevelPack& r = room();
    LevelButton& b = button(1);
    const platform::Bitmap& shown = *b.image->_bitmap;
    auto expectPlaced = [&](const char* when) {
        const double sx = b.image->scaleX * b.image->scale, sy = b.image->scaleY * b.image->scale;
        EXPECT_DOUBLE_EQ(shown.x(), b.x + b.image->originX - r.camera->x - b.image->originX * sx) << when;
        EXPECT_DOUBLE_EQ(shown.y(), b.y + b.image->originY - r.camera->y - b.image->originY * sy) << when;
        EXPECT_DOUBLE_EQ(shown.scaleX(), sx) << when;
        EXPECT_DOUBLE_EQ(shown.scaleY(), sy) << when;
        EXPECT_DOUBLE_EQ(shown.alpha(), b.image->get_alpha()) << when;
    };
    expectPlaced("at rest");
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved", [&] { b.x += 7; }},
        {"moved down", [&] { b.y += 3.5; }},
        {"grown", [&] { b.image->scale = 0.6; }},
        {"stretched", [&] { b.image->scaleX = 1.5; }},
        {"faded", [&] { b.image->set_alpha(0.4); }},
        {"all back", [&] {
             b.x -= 7, b.y -= 3.5;
             b.image->scale = 1, b.image->scaleX = 1;
             b.image->set_alpha(1);
         }},
    };
    for (const auto& c : changes) {
        c.change();
        update();
        expectPlaced(c.what);
    }
}

// An arrow keeps its drawing from frame to frame. What it paints from the
// kept drawing is what a newly made arrow paints, and a camera moved by a
// fraction of a pixel or a neighbour still growing makes it anew.
TEST_F(Room, AKeptArrowPaintsAsANewOneAndFollowsTheCameraAndTheFadeIn) {
    startCampaign(smallCampaign(true));
    complete(1), complete(2);
    openMapQuietly();
    LevelPack& r = room();
    auto paint = [&r](bool afresh) {
        if (afresh) r.doorArrows.clear();
        return paintArrow(r);
    };
    const auto first = paint(true);
    ASSERT_EQ(r.doorArrows.size(), 1u);
    EXPECT_TRUE(paint(false) == first) << "drawn again from the kept drawing";

    r.camera->x += 0.25;
    const auto moved = paint(false);
    EXPECT_FALSE(moved == first);
    EXPECT_TRUE(moved == paint(true));

    button(3).image->scale = 0.7; // the arrow is at 40 %
    const auto fading = paint(false);
    EXPECT_FALSE(fading == moved);
    EXPECT_TRUE(fading == paint(true));

    // A whole frame's pass forgets the arrows it no longer draws.
    r.doorArrows[{0, 0, 1, 0}];
    r.renderArrows();
    EXPECT_EQ(r.doorArrows.size(), 1u);
    EXPECT_FALSE(r.doorArrows.contains({0, 0, 1, 0}));
}

} // namespace
