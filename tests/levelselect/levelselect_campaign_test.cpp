// The whole loop on the shipped campaign, driven by keys on the virtual
// clock: the title's start entry opens the map, which starts a fresh game's
// only level by itself, the level is solved with the moves the solver
// finds, the results name the molecule, and "select" flies back to the map,
// where the next level has opened and the save slot holds the solve. With
// QUORVANE_SCREENSHOT_DIR naming a folder, the map, a results view and a
// close-up of thumbnails are also photographed at two window sizes.

#include <cstdlib>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "levelselect/ResultsScreen.h"
#include "menus/MainMenu.h"
#include "levelselect/levelselect_fixture.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "rules/Solver.h"

using namespace maptest;
using leveltest::DOWN;
using leveltest::EXIT;
using leveltest::LEFT;
using leveltest::RIGHT;
using leveltest::SELECT;
using leveltest::UP;

namespace {

namespace fs = std::filesystem;

class Campaign : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        assets = testsupport::testProgramFolder();
        if (!fs::exists(assets / "levels/all.lvls") || !fs::exists(assets / "text/language.txt"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
        Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    }

    // Plays the current level to its end with the moves the solver finds,
    // one key press a step, and waits for its results.
    void photograph(int width, int height);

    std::shared_ptr<ResultsScreen> solveByKeys() {
        Level& level = current();
        const rules::Solver::Result solution = rules::Solver::solve(*level.board);
        EXPECT_EQ(solution.status, rules::Solver::Status::SOLVED) << level.label();
        for (char m : solution.moves) move(leveltest::keyOf(m));
        for (int i = 0; i < 200 && !level.results; ++i) update();
        return std::dynamic_pointer_cast<ResultsScreen>(level.results);
    }

    fs::path assets;
};

TEST_F(Campaign, FromTheTitleAFreshGamePlaysItsFirstLevelAndComesBackToTheNextOneOpen) {
    startShipped(970, 600);
    if (!G::focused) main->focusGained();
    ASSERT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "the game opens on its title screen";
    const int start = LevelData::levelPacks[1]->startLevel;
    ASSERT_GT(start, 0);

    // "select" on the start entry (a first press during the intro only
    // hurries it along) fades the title out to the campaign map.
    for (int i = 0; i < 60 && dynamic_cast<MainMenu*>(FP::get_world().get()); ++i) {
        tap(SELECT);
        update(10);
    }
    ASSERT_TRUE(dynamic_cast<Menu*>(FP::get_world().get())) << "the campaign map";
    EXPECT_TRUE(room().autoStart) << "a fresh game's only level starts by itself";
    EXPECT_EQ(LevelPack::keyboardSelected->id, start);

    waitFor([] { return dynamic_cast<Level*>(FP::get_world().get()) != nullptr; });
    Level& level = current();
    ASSERT_EQ(level.id, start);
    const std::string md5 = level.src->md5;
    EXPECT_FALSE(LevelData::isCompleted(start, &G::saveData->completed));

    const auto results = solveByKeys();
    ASSERT_TRUE(results);
    update(60);
    EXPECT_FALSE(results->moleculeName.empty()) << "the results name the molecule made";
    EXPECT_TRUE(results->fact.has_value()) << "and tell a fact about it";
    ASSERT_TRUE(results->textSprite);
    EXPECT_EQ(results->textSprite->alpha(), 1);

    tap(SELECT);
    update();
    LevelPack& r = room();
    EXPECT_TRUE(r.transitioning) << "the picture flies back into its button";
    EXPECT_TRUE(r.preventStart) << "the first solve does not let select restart it at once";
    update(60);
    EXPECT_FALSE(r.transitioning);
    EXPECT_FALSE(LevelPack::levelJustCompleted);

    // The neighbour in the start level's group has opened.
    const CellGrid& layout = *LevelData::levelPacks[1]->layout;
    const platform::Point cell = LevelPack::keyboardPosition(1);
    const int cx = static_cast<int>(cell.x), cy = static_cast<int>(cell.y);
    const bool rightward = LevelData::getGroup(layout.get(cx + 1, cy)) == LevelData::getGroup(start);
    const int next = rightward ? layout.get(cx + 1, cy) : layout.get(cx, cy + 1);
    ASSERT_GT(next, 0);
    ASSERT_TRUE(r.buttons[static_cast<size_t>(next)]);
    EXPECT_TRUE(r.buttons[static_cast<size_t>(next)]->active);
    EXPECT_EQ(r.buttons[static_cast<size_t>(next)]->image->scaleY, 1);

    // The slot holds the solve and the map cell, on disk as well.
    EXPECT_NE(G::saveData->completed[md5], 0);
    EXPECT_EQ(G::saveData->levelx, cell.x);
    EXPECT_EQ(G::saveData->levely, cell.y);
    const nlohmann::json stored = readStore();
    const int slot = stored.value("activeSaveFile", 0);
    EXPECT_TRUE(stored["saveFiles"][static_cast<size_t>(slot)]["completed"].contains(md5));

    // The cursor walks onto the new level and "select" opens it.
    tap(rightward ? RIGHT : DOWN);
    EXPECT_EQ(LevelPack::keyboardSelected->id, next);
    EXPECT_FALSE(r.preventStart);
    tap(SELECT);
    waitFor([] { return dynamic_cast<Level*>(FP::get_world().get()) != nullptr; });
    EXPECT_EQ(current().id, next);
}

// Photographs of one window size: the map fresh, half-way and complete with
// its bonus row, two results views (a ring of molecules, helium in orbit)
// and a close-up of thumbnails in their three looks.
void Campaign::photograph(int width, int height) {
    startShipped(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    auto show = [&](const std::string& name) {
        // From a plain world: no arrival wave, no automatic start.
        FP::set_world(std::make_shared<net::reruveruz::World>());
        update();
        LevelPack::resetKeyboard(); // the cursor starts on the slot's cell
        FP::set_world(std::make_shared<Menu>());
        update(90);
        shoot("map-" + name + "-" + size);
    };
    G::saveData->levelx = 0;
    G::saveData->levely = 0;
    show("fresh");

    const auto& levels = LevelData::levelPacks[1]->levels;
    const auto& bonus = LevelData::levelPacks[1]->bonusLevels;
    std::vector<int> campaign;
    for (int n : levels)
        if (std::find(bonus.begin(), bonus.end(), n) == bonus.end()) campaign.push_back(n);
    // Half-way: the left half of the layout solved.
    for (size_t i = 0; i < campaign.size() / 2; ++i) complete(campaign[i]);
    G::saveData->levelx = 6;
    show("halfway");

    for (int n : campaign) complete(n);
    show("complete");

    // Half-way through the zoom into the level under the cursor, and back.
    tap(SELECT);
    update(11);
    shoot("zoom-in-" + size);
    waitFor([] { return dynamic_cast<Level*>(FP::get_world().get()) != nullptr; });
    update(30);
    tap(EXIT);
    update(12);
    shoot("zoom-out-" + size);

    // THREE CUPS makes three waters; LIGHTER THAN AIR methane and two helium.
    for (const auto& [number, name] : {std::pair{89, "ring"}, std::pair{79, "helium"}}) {
        FP::set_world(std::make_shared<Level>(nullptr, number));
        update();
        ASSERT_TRUE(solveByKeys());
        update(90);
        shoot(std::string("results-") + name + "-" + size);
    }

    // Three buttons as a room draws them, four times larger: locked, open
    // and solved, each with its group's borders.
    G::saveData->completed.clear();
    for (int n : {1, 2, 3}) complete(n);
    LevelPack::resetKeyboard();
    auto r = std::make_shared<LevelPack>(1);
    r->end();
    FP::set_world(std::make_shared<net::reruveruz::World>());
    update();
    auto board = std::make_shared<platform::Sprite>();
    double x = 10;
    for (int n : {10, 5, 2}) { // locked, open, solved
        auto picture = std::make_shared<platform::Bitmap>(r->buttons[static_cast<size_t>(n)]->image->_buffer->clone());
        picture->setScaleX(4);
        picture->setScaleY(4);
        picture->setX(x);
        picture->setY(10);
        board->addChild(picture);
        x += picture->width() + 10;
    }
    stage->addChild(board);
    shoot("thumbnails-closeup-" + size);
    stage->removeChild(board);
}

TEST_F(Campaign, Photographs) {
    if (!std::getenv("QUORVANE_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR names no folder";
    photograph(970, 600);
}

TEST_F(Campaign, PhotographsFullHD) {
    if (!std::getenv("QUORVANE_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORVANE_SCREENSHOT_DIR names no folder";
    photograph(1920, 1080);
}

} // namespace
