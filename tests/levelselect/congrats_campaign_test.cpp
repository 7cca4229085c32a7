// The end of the shipped campaign, driven by keys on the virtual clock: a
// slot with every campaign level but one solved, that level solved, the map
// shrinking away, the credits roll with the slot's molecules, and the map
// again with the bonus row open. With QUORVANE_SCREENSHOT_DIR naming a
// folder, the roll (start, molecules, end) and the fact viewer (English,
// Japanese) are also photographed.

#include <algorithm>

#include <nlohmann/json.hpp>
#include <cstdlib>

#include "shell/Language.h"
#include "engine/Tween.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/ResultsScreen.h"
#include "levelselect/levelselect_fixture.h"
#include "menus/MainMenu.h"
#include "platform/Application.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "rules/Solver.h"

using namespace maptest;
using leveltest::EXIT;
using leveltest::SELECT;

namespace {

namespace fs = std::filesystem;

constexpr int KEY_T = 84, PAGE_DOWN = 34;

class CampaignEnd : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        const fs::path assets = shelltest::builtAssets();
        if (!fs::exists(assets / "levels/all.lvls") || !fs::exists(assets / "text/completed-molecules.txt"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
        Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
        MainMenu::mainMenu = nullptr;
        net::reruveruz::Tween::globalRate = 1;
    }

    void TearDown() override {
        MainMenu::mainMenu = nullptr;
        net::reruveruz::Tween::globalRate = 1;
        Language::setLanguage("en");
        MapTest::TearDown();
    }

    void startShipped(int width, int height) {
        MapTest::startShipped(width, height);
        if (!G::focused) main->focusGained();
    }

    static std::vector<int> campaignLevels() {
        const auto& pack = *LevelData::levelPacks[1];
        std::vector<int> levels;
        for (int n : pack.levels)
            if (std::find(pack.bonusLevels.begin(), pack.bonusLevels.end(), n) == pack.bonusLevels.end())
                levels.push_back(n);
        return levels;
    }

    static platform::Point cellOf(int level) {
        const CellGrid& layout = *LevelData::levelPacks[1]->layout;
        for (int x = 0; x < layout.width(); ++x)
            for (int y = 0; y < layout.height(); ++y)
                if (layout.get(x, y) == level) return platform::Point(x, y);
        throw std::runtime_error("level " + std::to_string(level) + " is not on the map");
    }

    template <class W>
    static W* current() {
        return dynamic_cast<W*>(FP::get_world().get());
    }

    static std::string label(const MoleculeData& m) {
        auto* field = dynamic_cast<platform::TextField*>(m.container->getChildAt(m.container->numChildren() - 1).get());
        return field ? field->text() : "";
    }

    void photograph(int width, int height);
};

TEST_F(CampaignEnd, SolvingTheLastCampaignLevelShrinksTheMapRollsTheCreditsAndOpensTheBonusRow) {
    startShipped(970, 600);
    const std::vector<int> campaign = campaignLevels();
    ASSERT_FALSE(campaign.empty());
    const int last = campaign.back();
    for (int n : campaign)
        if (n != last) complete(n);
    const platform::Point cell = cellOf(last);
    G::saveData->levelx = cell.x;
    G::saveData->levely = cell.y;
    G::saveData->molecules = std::vector<std::string>{"MOLECULE_WATER", "MOLECULE_HELIUM", "MOLECULE_METHANE"};
    LevelPack::resetKeyboard();

    // The title's start entry, then the map with the cursor on that level.
    for (int i = 0; i < 60 && current<MainMenu>(); ++i) {
        tap(SELECT);
        update(10);
    }
    ASSERT_TRUE(current<Menu>());
    update(60);
    ASSERT_TRUE(LevelPack::keyboardSelected);
    EXPECT_EQ(LevelPack::keyboardSelected->id, last);
    EXPECT_FALSE(LevelPack::bonusLevelsVisible()) << "the bonus row is still closed";
    tap(SELECT);
    waitFor([] { return current<Level>() != nullptr; });

    Level& level = *current<Level>();
    const rules::Solver::Result solution = rules::Solver::solve(*level.board);
    ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED) << level.label();
    for (char m : solution.moves) move(leveltest::keyOf(m));
    waitFor([&level] { return level.results != nullptr; }, 200);
    update(60);
    tap(SELECT); // back to the map

    ASSERT_TRUE(current<Menu>());
    LevelPack& r = room();
    EXPECT_TRUE(r.goingToCongrats);
    std::vector<std::shared_ptr<LevelButton>> shown;
    for (const auto& b : r.buttons)
        if (b) shown.push_back(b);
    for (const auto& b : shown) EXPECT_FALSE(b->isBonusLevel) << "no bonus row on the way to the credits";
    update(40);
    EXPECT_TRUE(r.transitioning) << "the shrink wave";
    shoot("shrink-wave-970x600");
    waitFor([] { return current<CongratsScreen>() != nullptr; });
    for (const auto& b : shown) EXPECT_EQ(b->image->scale, 0) << "every button shrank away: " << b->id;

    // The roll keeps the slot's molecules, the one just made among them.
    CongratsScreen& roll = *current<CongratsScreen>();
    const std::vector<std::string> made = *G::saveData->molecules;
    EXPECT_GT(made.size(), 3u);
    EXPECT_EQ(roll.moleculeList, made);
    EXPECT_EQ(readStore()["lastCompletedMolecules"], nlohmann::json(made));

    // "select" held all the way: the credits, every molecule, helium last.
    std::vector<std::string> names;
    std::shared_ptr<platform::Sprite> seen;
    press(SELECT);
    int frames = 0;
    size_t mostOutOfView = 0;
    for (; frames < 20000 && current<CongratsScreen>(); ++frames) {
        // Items are made as they come into view and dropped once they have
        // left it: at most the newest waits below the window, and the
        // oldest above it until the next update drops it.
        const double top = roll.scrollAmount, bottom = top + FP::height / roll.content->scaleY();
        size_t outOfView = 0;
        for (const auto& item : roll.thingsAdded)
            if (item.object->y() + item.object->height() < top || item.object->y() > bottom) ++outOfView;
        mostOutOfView = std::max(mostOutOfView, outOfView);
        if (!roll.moleculesAdded.empty() && roll.moleculesAdded.back().container != seen) {
            seen = roll.moleculesAdded.back().container;
            names.push_back(label(roll.moleculesAdded.back()));
        }
        update();
    }
    release(SELECT);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), Language::getString("MOLECULE_WATER"));
    EXPECT_EQ(names.back(), Language::getString("CREDITS_HELIUM"));
    EXPECT_EQ(std::count(names.begin(), names.end(), Language::getString("CREDITS_HELIUM")), 1);
    EXPECT_LE(mostOutOfView, 2u) << "items are made as they come into view and dropped as they leave";

    // The map again, the bonus row open and the cursor on its first level.
    ASSERT_TRUE(current<Menu>()) << "after " << frames << " updates of the roll";
    EXPECT_TRUE(LevelPack::bonusLevelsVisible());
    ASSERT_TRUE(LevelPack::keyboardSelected);
    EXPECT_TRUE(LevelPack::keyboardSelected->isBonusLevel);
    EXPECT_TRUE(LevelPack::keyboardSelected->active);
    update(90);
    EXPECT_EQ(LevelPack::keyboardSelected->image->scale, 1);
}

// The roll at one window size: its title, molecules on their way, helium at
// the end; and the fact viewer in English and in Japanese.
void CampaignEnd::photograph(int width, int height) {
    startShipped(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    G::saveData->molecules = std::vector<std::string>{
        "MOLECULE_WATER", "MOLECULE_METHANE", "MOLECULE_ETHANOL", "MOLECULE_CARBON_DIOXIDE", "MOLECULE_AMMONIA",
        "MOLECULE_OXYGEN", "MOLECULE_ACETIC_ACID", "MOLECULE_HYDROGEN_PEROXIDE"};
    FP::set_world(std::make_shared<CongratsScreen>());
    update(130);
    shoot("roll-start-" + size);

    CongratsScreen& roll = *current<CongratsScreen>();
    press(SELECT);
    // The translators of the last languages, the Japanese name among them.
    for (int i = 0; i < 20000 && roll.credits.size() > 3; ++i) update();
    release(SELECT);
    shoot("roll-credits-" + size);
    press(SELECT);
    for (int i = 0; i < 20000 && roll.moleculesAdded.size() < 3; ++i) update();
    // The third picture whole on the screen.
    const double bottom = FP::height / roll.content->scaleY();
    for (int i = 0; i < 2000 && roll.moleculesAdded.back().container->y() + 120 - roll.scrollAmount > bottom; ++i)
        update();
    release(SELECT);
    shoot("roll-molecules-" + size);

    press(SELECT);
    for (int i = 0; i < 20000 && roll.credits.empty() && roll.moleculeID <= roll.moleculeList.size(); ++i) update();
    for (int i = 0; i < 2000 && roll.moleculesAdded.back().container->y() - roll.scrollAmount > bottom * 0.6; ++i)
        update();
    release(SELECT);
    shoot("roll-end-" + size);
    tap(EXIT);
    update(14);
    shoot("roll-leaving-" + size); // half-way through the white fade

    for (const char* language : {"en", "ja"}) {
        Language::setLanguage(language);
        FP::set_world(std::make_shared<MainMenu>());
        update(10);
        tap(KEY_T);
        update();
        ASSERT_TRUE(current<ResultsScreen>());
        for (int i = 0; i < 6; ++i) tap(PAGE_DOWN); // a molecule with a formula
        update(60);
        shoot(std::string("facts-") + language + "-" + size);
        tap(EXIT);
        update();
    }
    Language::setLanguage("en");
}

TEST_F(CampaignEnd, Photographs) {
    if (!std::getenv("QUORVANE_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR names no folder";
    photograph(970, 600);
}

TEST_F(CampaignEnd, PhotographsFullHD) {
    if (!std::getenv("QUORVANE_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR names no folder";
    photograph(1920, 1080);
}

} // namespace
