// The trade-show attract mode: its page, the molecule slideshow, leaving it,
// and what outlives it.
#include "shell/expo_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include "levelselect/Menu.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"
#include "widgets/Button.h"

using namespace expotest;
using nlohmann::json;

namespace {

const std::string WATER = "MOLECULE_WATER", AMMONIA = "MOLECULE_AMMONIA", METHANE = "MOLECULE_METHANE",
                  HELIUM = "MOLECULE_HELIUM", SQUARIC = "MOLECULE_SQUARIC_ACID";

TEST(AttractModeSearch, PassesOverSquaricAcidRestartsAfterHeliumAndGivesUpAfterOnePass) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        size_t from;
        std::optional<std::string> key;
        size_t next;
    };
    const std::vector<Case> cases = {
        {"first entry", {WATER, AMMONIA, HELIUM}, 0, WATER, 1},
        {"squaric acid passed over", {SQUARIC, AMMONIA, HELIUM}, 0, AMMONIA, 2},
        {"helium starts again", {WATER, AMMONIA, HELIUM, METHANE}, 2, WATER, 1},
        {"the end wraps", {WATER, AMMONIA}, 2, WATER, 1},
        {"far past the end wraps", {WATER, AMMONIA}, 9, WATER, 1},
        {"helium alone", {HELIUM}, 0, std::nullopt, 0},
        {"nothing to show", {SQUARIC, HELIUM, SQUARIC}, 1, std::nullopt, 0},
        {"an empty table", {}, 0, std::nullopt, 0},
        {"the one key to show sits before the start", {WATER, SQUARIC, SQUARIC, HELIUM}, 1, WATER, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t next = 77;
        EXPECT_EQ(AttractMode::nextMoleculeKey(c.keys, c.from, next), c.key);
        if (c.key) {
            EXPECT_EQ(next, c.next);
        }
    }
}

TEST_F(ExpoTest, TheSlideshowShowsTheTableInOrderTenSecondsEach) {
    startExpo();
    AttractMode* a = attract();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(shownKey(), WATER) << "the first molecule is added when the world begins";

    // It fades in over 60 updates, above the page.
    auto sprite = a->currentPreview->sprite;
    EXPECT_LT(sprite->alpha(), 0.1);
    EXPECT_GT(G::content->getChildIndex(sprite.get()), G::content->getChildIndex(a->content.get()));
    update(30);
    EXPECT_GT(sprite->alpha(), 0.1);
    EXPECT_LT(sprite->alpha(), 0.9);
    update(30);
    EXPECT_DOUBLE_EQ(sprite->alpha(), 1);

    // Water, ammonia (squaric acid passed over), then helium starts the
    // list again: methane after it is never shown. Each molecule is on show
    // for 619 updates: the fade-out begins with the 600th, whose update is
    // the first of its 20.
    const double pageX = a->content->x(), titleY = a->title->y();
    std::vector<std::string> order = {shownKey()};
    std::vector<int> changes;
    int updates = 61; // since the first molecule was added
    for (; updates <= 4 * 619 + 61; ++updates) {
        update();
        if (shownKey() != order.back()) {
            order.push_back(shownKey());
            changes.push_back(updates);
        }
    }
    EXPECT_EQ(order, std::vector<std::string>({WATER, AMMONIA, WATER, AMMONIA, WATER}));
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0], 619);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 619);
    EXPECT_EQ(a->content->x(), pageX) << "the title and the prompt never move";
    EXPECT_EQ(a->title->y(), titleY);
    EXPECT_EQ(G::content->numChildren(), 2) << "one molecule at a time";
}

TEST_F(ExpoTest, TheMoleculeIsBondedAndBecomesTheEditorsLevel) {
    startExpo();
    AttractMode* a = attract();
    ASSERT_TRUE(a && a->currentPreview);
    int oxygen = 0, hydrogen = 0;
    for (const auto& atom : a->currentPreview->atoms) {
        EXPECT_EQ(a->currentPreview->state().atom(atom->id).bonds.size(), atom->maxBonds) << "water is whole";
        (atom->maxBonds == 2 ? oxygen : hydrogen) += 1;
    }
    EXPECT_EQ(oxygen, 1);
    EXPECT_EQ(hydrogen, 2);
    ASSERT_TRUE(Level::editorLevel);
    EXPECT_EQ(Level::editorLevel->toString(), AttractMode::molecules().find(WATER)->toString());
    EXPECT_EQ(a->currentPreview->bgContainer->alpha(), 0) << "no board behind the molecule";
    EXPECT_TRUE(a->currentPreview->results) << "with its results view";
}

// A slide is a level without its leave, undo and reset buttons, and a
// resize of the window does not bring them back, on the slide on show or
// from those gone before.
TEST_F(ExpoTest, ASlideKeepsNoneOfItsLevelsControlsThroughAResize) {
    // The buttons' pictures, without which a level makes no buttons at all.
    ASSERT_TRUE(copyShippedAsset(Button::SHEET_filename));
    startExpo();
    AttractMode* a = attract();
    ASSERT_TRUE(a && a->currentPreview);
    auto controls = [a] {
        std::vector<std::shared_ptr<Button>> buttons;
        a->currentPreview->updateLists();
        a->currentPreview->getClass(buttons);
        return buttons.size();
    };
    EXPECT_EQ(controls(), 0u);
    auto resize = [this](int w, int h) {
        stage->setSize(w, h);
        stage->dispatchStageEvent(platform::Event::RESIZE);
        update();
    };
    resize(1280, 720);
    EXPECT_EQ(controls(), 0u);
    a->addNextMolecule();
    a->addNextMolecule();
    resize(970, 600);
    EXPECT_EQ(controls(), 0u);
}

TEST_F(ExpoTest, ATableWithNothingToShowLeavesTheTitleAlone) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> keys; // none: no file
    };
    for (const Case& c : {Case{"helium alone", std::vector<std::string>{HELIUM}},
                          Case{"squaric acid and helium", std::vector<std::string>{SQUARIC, HELIUM, SQUARIC}},
                          Case{"empty", std::vector<std::string>{}}, Case{"missing", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        if (!main) startExpo();
        if (c.keys)
            writeMolecules(*c.keys);
        else
            removeAsset(std::string(MoleculeTable::FILENAME));
        AttractMode::moleculeTable = nullptr;
        auto world = std::make_shared<AttractMode>();
        FP::set_world(world);
        update(700);
        ASSERT_EQ(attract(), world.get());
        EXPECT_FALSE(world->currentPreview);
        EXPECT_EQ(world->content->parent(), G::content.get()) << "the title and the prompt show";
        EXPECT_EQ(G::content->numChildren(), 1);
    }
}

// The first attract mode of a run stores the active slot's molecules as
// the list the about pages roll again; later ones in the run do not.
TEST_F(ExpoTest, TheFirstAttractModeOfARunStoresTheSlotsMolecules) {
    writeStore({{"windowed", true},
                {"saveFiles", json::array({{{"molecules", {WATER, AMMONIA}}}})},
                {"activeSaveFile", 0}});
    startExpo();
    ASSERT_TRUE(attract());
    EXPECT_EQ(readStore()["lastCompletedMolecules"], json({WATER, AMMONIA})) << "written to disk";

    G::saveData->molecules = std::vector<std::string>{METHANE};
    enter(std::make_shared<AttractMode>());
    EXPECT_EQ(G::so->data["lastCompletedMolecules"], json({WATER, AMMONIA})) << "once a run";
}

TEST_F(ExpoTest, AnyKeyFadesOutToTheTitleScreen) {
    startExpo();
    std::weak_ptr<net::reruveruz::World> left = FP::get_world();
    AttractMode* a = attract();
    update(100);
    EXPECT_FALSE(MainMenu::firstTime) << "the title screen reached from here plays its short intro";
    tap(KEY_A);
    update(30);
    EXPECT_GT(a->content->alpha(), 0.1);
    EXPECT_LT(a->content->alpha(), 0.9);
    EXPECT_LT(a->currentPreview->sprite->alpha(), 0.9);
    tap(KEY_A); // a second press during the fade changes nothing
    update(28);
    EXPECT_EQ(attract(), a);
    update();
    ASSERT_NE(dynamic_cast<MainMenu*>(FP::get_world().get()), nullptr) << "60 updates after the key";
    EXPECT_TRUE(left.expired()) << "nothing holds the attract mode";
    EXPECT_EQ(G::content->numChildren(), 1) << "only the title screen's page";

    // The molecule's 600-update alarm on the engine's own tweener fires no
    // more once its world has gone.
    const auto menu = FP::get_world();
    update(700);
    EXPECT_EQ(FP::get_world(), menu);
    EXPECT_EQ(G::content->numChildren(), 1);
}

TEST_F(ExpoTest, AnEndedAttractModeIsNotReachedByItsAlarm) {
    startExpo();
    auto kept = std::dynamic_pointer_cast<AttractMode>(FP::get_world());
    ASSERT_TRUE(kept);
    enter(std::make_shared<net::reruveruz::World>());
    auto preview = kept->currentPreview;
    const auto newestTween = kept->_tween;
    update(700);
    EXPECT_EQ(kept->currentPreview, preview) << "no next molecule";
    EXPECT_EQ(kept->_tween, newestTween) << "no fade-out was started";
    EXPECT_EQ(preview->sprite->parent(), nullptr);
}

TEST_F(ExpoTest, ThePageScalesWithTheWindowAndThePromptPulses) {
    startExpo(1920, 1080);
    AttractMode* a = attract();
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->content->scaleX(), 1.8);
    EXPECT_DOUBLE_EQ(a->content->x(), (1920 - G::LAYOUT_SIZE * 1.8) / 2);
    EXPECT_NEAR(a->title->x() + a->title->width() / 2, G::LAYOUT_SIZE / 2, 0.5) << "centred on the page";
    EXPECT_NEAR(a->startButton->x() + (a->startButton->width() + a->startText->width()) / 2, G::LAYOUT_SIZE / 2, 0.5);
    EXPECT_DOUBLE_EQ(a->startButton->height(), 90) << "ceil(1080 / 12)";

    double low = 1, high = 0;
    for (int i = 0; i < 130; ++i) {
        update();
        low = std::min(low, a->startText->alpha());
        high = std::max(high, a->startText->alpha());
        EXPECT_EQ(a->startButton->alpha(), a->startText->alpha());
    }
    EXPECT_NEAR(low, 0.4, 0.01);
    EXPECT_NEAR(high, 0.8, 0.01);

    // A resize lays the page out for the new size: scaled, centred, and the
    // prompt made for the new height.
    const double size = a->startText->height();
    stage->setSize(970, 600);
    stage->dispatchStageEvent(platform::Event::RESIZE);
    update();
    EXPECT_DOUBLE_EQ(a->content->scaleX(), 1);
    EXPECT_DOUBLE_EQ(a->content->x(), (970 - G::LAYOUT_SIZE) / 2);
    EXPECT_DOUBLE_EQ(a->startButton->height(), 50) << "ceil(600 / 12)";
    EXPECT_LT(a->startText->height(), size);
    EXPECT_NEAR(a->startButton->x() + (a->startButton->width() + a->startText->width()) / 2, G::LAYOUT_SIZE / 2, 0.5);
}

TEST_F(ExpoTest, LeavingTheLevelSelectGoesToTheAttractMode) {
    startExpo();
    enter(std::make_shared<Menu>());
    tap(menutest::EXIT);
    for (int guard = 0; guard < 600 && !attract(); ++guard) update();
    EXPECT_NE(attract(), nullptr);
}

} // namespace
