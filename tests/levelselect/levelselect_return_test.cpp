#include "levelselect/CongratsScreen.h"
#include "levelselect/levelselect_fixture.h"

using namespace maptest;
using leveltest::RIGHT;
using leveltest::SELECT;

namespace {

class Return : public MapTest {
protected:
    // The road back from a first solve of `level` at layout cell (x, y),
    // as the level world leaves it: the level current, its completion
    // marked, the cursor on its cell and the flag up.
    Menu& returnFrom(int level, int x, int y) {
        auto played = std::make_shared<Level>(nullptr, level);
        open(played);
        complete(level);
        LevelPack::levelJustCompleted = true;
        LevelPack::keyboardPosition(1) = platform::Point(x, y);
        return openMap(played);
    }
};

TEST_F(Return, ThePictureFliesHomeThenTheNeighbourInTheGroupFlipsOpen) {
    startCampaign(smallCampaign());
    returnFrom(1, 0, 0);
    LevelPack& r = room();
    EXPECT_TRUE(r.transitioning);
    EXPECT_TRUE(LevelPack::levelJustCompleted);
    EXPECT_TRUE(r.preventStart) << "the first solve of a fresh game";
    EXPECT_FALSE(button(2).active);

    update(24); // 25 frames of flight in all
    EXPECT_FALSE(r.transitioning);
    EXPECT_FALSE(LevelPack::levelJustCompleted);
    LevelButton& next = button(2);
    EXPECT_TRUE(next.active) << "unlocked at the start of the flip";
    auto halfway = next.image;
    update(8);
    EXPECT_EQ(halfway->scaleY, 0) << "the old square has folded away";
    EXPECT_NE(next.image, halfway) << "the thumbnail took its place";
    update(8);
    EXPECT_EQ(next.image->scaleY, 1);
    EXPECT_FALSE(button(3).active) << "only the solved level's neighbours open";

    tap(SELECT);
    EXPECT_FALSE(r.transitioning) << "select waits until the cursor has moved";
    tap(RIGHT);
    tap(SELECT);
    EXPECT_TRUE(r.transitioning);
}

// A level whose touch buttons show (an editor-only run here) hands them to
// the room, which keeps them over its fade-in; hidden ones just leave.
TEST_F(Return, TheLevelsShownTouchButtonsStayOnScreenWhileTheRoomFadesIn) {
    writeAsset("images/buttons.png", shelltest::readFile(shelltest::builtAssets() / "images/buttons.png"));
    startCampaign(smallCampaign());
    G::justEditor = true;
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        G::touchUIHasPriority = shown;
        auto played = std::make_shared<Level>(nullptr, 1);
        open(played);
        const auto buttons = played->history->buttons;
        ASSERT_EQ(buttons.size(), 4u) << "leave, reset, undo and Share";
        complete(1);
        LevelPack::keyboardPosition(1) = platform::Point(0, 0);
        openMap(played);
        for (const auto& b : buttons) {
            EXPECT_NE(b->get_world(), played.get());
            EXPECT_EQ(b->get_world(), shown ? static_cast<net::reruveruz::World*>(&room()) : nullptr);
            if (shown) {
                EXPECT_EQ(b->get_layer(), -11);
            }
        }
    }
}

TEST_F(Return, ADoorRevealsTheNextGroupInAWave) {
    startCampaign(smallCampaign());
    complete(1), complete(2);
    returnFrom(3, 2, 0);
    LevelButton& first = button(4);
    LevelButton& second = button(5);
    EXPECT_TRUE(first.appearing);
    update(25);
    EXPECT_TRUE(first.active) << "the cell behind the door opens";
    EXPECT_GT(first.image->scale, 0);
    EXPECT_EQ(second.image->scale, 0);
    update(10);
    EXPECT_GT(second.image->scale, 0) << "the next ring pops in 10 frames later";
    update(20);
    EXPECT_EQ(first.image->scale, 1);
    EXPECT_EQ(second.image->scale, 1);
    EXPECT_FALSE(second.active) << "revealed, still locked";
}

TEST_F(Return, WithoutADoorTheOtherGroupStaysHidden) {
    startCampaign(smallCampaign(false));
    complete(1), complete(2);
    returnFrom(3, 2, 0);
    update(60);
    EXPECT_FALSE(button(4).active);
    EXPECT_EQ(button(4).image->scale, 0);
}

TEST_F(Return, WithoutDoorsInTheLayoutGroupsOpenToTheirNeighbours) {
    startCampaign(smallCampaign(false, false));
    complete(1), complete(2);
    returnFrom(3, 2, 0);
    update(60);
    EXPECT_TRUE(button(4).active);
    EXPECT_EQ(button(4).image->scale, 1);
}

TEST_F(Return, ALevelOutsideTheRegistryComesBackWithoutAnimation) {
    startCampaign(smallCampaign());
    auto played = std::make_shared<Level>(leveltest::levelData(walkLevel(3)), 0);
    open(played);
    LevelPack::keyboardPosition(1) = platform::Point(0, 0);
    openMap(played);
    EXPECT_FALSE(room().transitioning);
    EXPECT_EQ(room().fadeAlpha, 0);
}

TEST_F(Return, AFreshGameStartsItsOnlyLevelOnceTheArrivalHasSettled) {
    startCampaign(smallCampaign());
    openMap(); // from the title screen
    EXPECT_TRUE(room().autoStart);
    EXPECT_EQ(button(1).image->scale, 1 / 20.0) << "the buttons pop in from nothing, over 20 frames";
    EXPECT_EQ(button(2).image->scale, 0);
    // The wave: level 1 at once, 2 after 10 frames, 3 after 20; the last
    // ring's alarm (frame 30) sets the countdown to 60 again.
    int frames = 0;
    while (!dynamic_cast<Level*>(FP::get_world().get()) && frames < 200) {
        update();
        ++frames;
    }
    ASSERT_LT(frames, 200);
    EXPECT_EQ(current().id, 1);
    EXPECT_NEAR(frames, 30 + 61 + 26, 3) << "wave, countdown, then the 25-frame zoom";
}

TEST_F(Return, AtATradeShowTheAutomaticStartWaitsOnly20Frames) {
    startCampaign(smallCampaign());
    G::expoMode = true;
    openMap();
    int frames = 0;
    while (!dynamic_cast<Level*>(FP::get_world().get()) && frames < 200) {
        update();
        ++frames;
    }
    EXPECT_NEAR(frames, 30 + 21 + 26, 3);
}

TEST_F(Return, TurningBackTheAutomaticStartLeavesThePlayerOnTheMap) {
    startCampaign(smallCampaign());
    openMap();
    while (!room().transitioning) update(); // the first level starts by itself
    tap(leveltest::EXIT);                    // and the player turns the zoom back
    update(100);
    EXPECT_NO_THROW(map()) << "the level does not start again by itself";
    EXPECT_FALSE(room().transitioning);
    tap(leveltest::EXIT);
    update(30);
    EXPECT_THROW(map(), std::runtime_error) << "and the player can leave";
}

TEST_F(Return, TheSolveThatCompletesTheCampaignShrinksTheMapAwayBeforeTheCredits) {
    startCampaign(smallCampaign());
    for (int level : {1, 2, 3, 4}) complete(level);
    LevelPack::keyboardSelected = nullptr;
    returnFrom(5, 3, 1);
    EXPECT_TRUE(room().goingToCongrats);
    std::vector<std::shared_ptr<LevelButton>> shown;
    for (const auto& b : room().buttons)
        if (b) shown.push_back(b);
    update(25);
    EXPECT_TRUE(room().transitioning) << "the shrink wave takes no input";
    // The wave crosses the door and the groups: 5, then 4, then 3, 2, 1.
    auto roll = [] { return dynamic_cast<CongratsScreen*>(FP::get_world().get()) != nullptr; };
    int frames = 0;
    while (!roll() && frames < 200) {
        update();
        ++frames;
    }
    EXPECT_TRUE(roll()) << "the credits roll";
    EXPECT_NEAR(frames, 4 * 10 + 10 + 15, 3) << "a ring every 10 frames, the credits 15 frames after the last";
    for (const auto& b : shown) EXPECT_EQ(b->image->scale, 0) << b->id;
    EXPECT_FALSE(LevelPack::levelJustCompleted);
}

// A map built anew in the middle of the way back (the window was resized)
// must not keep the opened levels locked until some later return.
TEST_F(Return, AMapRebuiltBeforeTheUnlockShowsTheOpenedLevelsOpen) {
    startCampaign(smallCampaign());
    returnFrom(1, 0, 0);
    update(5);
    ASSERT_TRUE(room().transitioning);
    openMap();
    EXPECT_FALSE(LevelPack::levelJustCompleted);
    EXPECT_TRUE(button(2).active);
    EXPECT_FALSE(button(3).active);
}

} // namespace
