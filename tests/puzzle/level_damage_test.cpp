#include "puzzle/level_fixture.h"

#include "platform/SharedObject.h"

#include "levelselect/AttractMode.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/Menu.h"
#include "levelselect/ResultsScreen.h"
#include "puzzle/Editor.h"
#include "platform/FrameCompare.h"
#include "puzzle/LevelResults.h"

using namespace leveltest;

namespace {

const std::vector<std::string> WATER = {
    "########",
    "#H..o.h#",
    "########",
};

class LevelDamage : public LevelTest {
protected:
    // One update of the game and its frame, composed both ways.
    void frame(const std::string& scene, int count = 1) {
        for (int i = 0; i < count; ++i) {
            update();
            if (!cmp.check(*stage, scene)) return;
        }
    }
    frametest::FrameCompare cmp;
};

} // namespace

// The game's own scenes, every frame composed by areas and compared with
// the whole composition of the same display list.
TEST_F(LevelDamage, EveryFrameOfTheGameComposedByAreasIsTheWholePicture) {
    Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    startWithPack({levelString(WATER), levelString(WATER)}, {}, 1280, 720);

    // The title screen's intro, then the title at rest.
    frame("title intro", 150);
    const int stillBefore = cmp.still;
    frame("title at rest", 30);
    EXPECT_GE(cmp.still - stillBefore, 25) << "a title at rest composes nothing";

    // The campaign map: it opens, the camera glides, the choice moves along the list.
    FP::set_world(std::make_shared<Menu>());
    frame("map opening", 60);
    for (int key : {RIGHT, RIGHT, DOWN, LEFT, UP}) {
        tap(key);
        frame("map moves", 30);
    }

    // A level: moves that bond the atoms, the level solved, its results.
    openNumber(1);
    frame("level opening", 30);
    for (int key : {RIGHT, RIGHT, RIGHT}) {
        tap(key);
        frame("level moves", 14);
    }
    frame("level solved and its results", 90);
    const int partialBefore = cmp.partial;

    // The window resized under the results.
    stage->setSize(1100, 700, 1100, 700);
    stage->dispatchStageEvent(platform::Event::RESIZE);
    frame("after a resize", 30);
    tap(SELECT);
    frame("leaving the results", 60);

    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GT(cmp.partial, partialBefore) << "later frames again compose only what changed";
    EXPECT_GT(cmp.still, 40);
    EXPECT_GT(cmp.overStill, 60) << "moving things are painted over the kept still layers";
    std::cout << cmp.frames << " frames: " << cmp.still << " composed nothing, " << cmp.partial
              << " composed part of the frame, " << cmp.overStill << " over the still layers" << std::endl;
}

// A crowded level: atoms packed round corner pieces that pulse under them,
// their markers orbiting close to each other's atoms, then moving and
// bonding. Every frame is the whole composition.
TEST_F(LevelDamage, ACrowdedLevelRoundPulsingPiecesComposedByAreasIsTheWholePicture) {
    const std::vector<std::string> crowd = {
        "#######", "#Hoxn.#", "#cpno.#", "#hxch.#", "#.....#", "#######",
    };
    startWithPack({levelString(crowd, {{2, 2}}, {{3, 3}}, {{4, 2}})}, {}, 1280, 720);
    openNumber(1);
    frame("crowded level opening", 40);
    frame("crowded level at rest", 60);
    for (int key : {DOWN, DOWN, RIGHT, UP}) {
        tap(key);
        frame("crowded level moves", 14);
    }
    frame("crowded level at rest again", 30);
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GT(cmp.overStill, 100) << "the level at rest is painted over the kept still layers";
}

// The screens that draw a whole picture anew every frame, or move one: the
// editor left alone composes nothing at all; the credits roll moves its
// texts as they are; the trade-show loop fades a molecule in and keeps it
// turning. Every frame is the whole composition.
TEST_F(LevelDamage, TheEditorTheCreditsRollAndTheTradeShowLoopComposedByAreasAreTheWholePicture) {
    Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    startWithPack({levelString(WATER), levelString(WATER)}, {}, 1280, 720);

    Editor::open(levelData(levelString(WATER)));
    frame("editor opening", 60);
    const int stillBefore = cmp.still;
    frame("editor left alone", 30);
    EXPECT_EQ(cmp.still - stillBefore, 30) << "an editor left alone composes nothing";
    for (int key : {RIGHT, DOWN, LEFT}) {
        tap(key);
        frame("editor, the level shifted", 10);
    }

    G::so->data["lastCompletedMolecules"] = {"MOLECULE_WATER", "MOLECULE_HELIUM"};
    FP::set_world(std::make_shared<CongratsScreen>(false));
    frame("credits, the title fading in", 130);
    const int overStillBefore = cmp.overStill, partialBefore = cmp.partial;
    frame("credits rolling", 200);
    EXPECT_GE(cmp.partial - partialBefore, 150) << "the roll composes what moved, not the whole frame";
    EXPECT_GE(cmp.overStill - overStillBefore, 150) << "the moving texts are laid over the kept still layers";

    FP::set_world(std::make_shared<AttractMode>());
    frame("trade-show loop, the molecule fading in", 80);
    frame("trade-show loop, the molecule shown", 60);

    EXPECT_EQ(cmp.mismatches, 0);
}
