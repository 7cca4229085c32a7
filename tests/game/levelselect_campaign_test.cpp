// The whole loop on the shipped campaign, driven by keys on the virtual
// clock: the map starts a fresh game's only level by itself, the level is
// solved with the moves the solver finds, the results name the molecule,
// and "select" flies back to the map, where the next level has opened and
// the save slot holds the solve. With QUORVANE_SCREENSHOTS naming a folder,
// the map is also photographed at two window sizes.

#include <cstdlib>
#include <unistd.h>

#include "levelselect/ResultsScreen.h"
#include "levelselect_fixture.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "puzzle/rules/Solver.h"

using namespace maptest;
using leveltest::DOWN;
using leveltest::LEFT;
using leveltest::RIGHT;
using leveltest::SELECT;
using leveltest::UP;

namespace {

namespace fs = std::filesystem;

// The game's own asset folder, beside the test program.
fs::path shippedAssets() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    return fs::path(path).parent_path();
}

class Campaign : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        assets = shippedAssets();
        if (!fs::exists(assets / "levels/all.lvls") || !fs::exists(assets / "text/language.txt"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
        Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    }

    // The game in a window of that size (off screen without a display).
    void startShipped(int width, int height) {
        platform::ApplicationConfig config;
        config.title = "campaign map test";
        config.width = width;
        config.height = height;
        config.vsync = false;
        config.resizable = false;
        config.headless = !std::getenv("DISPLAY");
        platform::Stage& s = platform::Application::open(config);
        stage = std::shared_ptr<platform::Stage>(&s, [](platform::Stage*) {});
        writeStore({{"windowed", true}}); // the window keeps the size asked for
        main = &startGame({}, width, height);
        advance(20);
    }

    void waitFor(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) update();
        ASSERT_TRUE(done());
    }

    static int keyOf(char move) {
        switch (move) {
        case 'L': return LEFT;
        case 'U': return UP;
        case 'R': return RIGHT;
        default: return DOWN;
        }
    }

    // Saves the stage as shown into the screenshot folder, when one is set.
    void shoot(const std::string& name) {
        const char* folder = std::getenv("QUORVANE_SCREENSHOTS");
        if (!folder || !*folder) return;
        fs::create_directories(folder);
        platform::Application::step(true);
        EXPECT_TRUE(platform::Application::saveScreenshot((fs::path(folder) / (name + ".png")).string()));
    }

    fs::path assets;
};

TEST_F(Campaign, AFreshGamePlaysItsFirstLevelAndComesBackToTheNextOneOpen) {
    startShipped(970, 600);
    const int start = LevelData::levelPacks[1]->startLevel;
    ASSERT_GT(start, 0);

    // The title's start entry opens the map; a fresh game starts by itself.
    FP::set_world(std::make_shared<Menu>());
    waitFor([] { return dynamic_cast<Level*>(FP::get_world().get()) != nullptr; });
    Level& level = current();
    ASSERT_EQ(level.id, start);
    const std::string md5 = level.src->md5;

    const rules::Solver::Result solution = rules::Solver::solve(*level.board);
    ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED);
    for (char m : solution.moves) move(keyOf(m));
    waitFor([&level] { return level.results != nullptr; });
    auto results = std::dynamic_pointer_cast<ResultsScreen>(level.results);
    ASSERT_TRUE(results);
    update(60);
    EXPECT_FALSE(results->moleculeName.empty()) << "the results name the molecule made";
    EXPECT_TRUE(results->fact.has_value()) << "and tell a fact about it";

    tap(SELECT);
    update();
    Menu& map = this->map();
    LevelPack& r = *map.levelPack;
    EXPECT_TRUE(r.transitioning) << "the picture flies back into its button";
    update(60);
    EXPECT_FALSE(r.transitioning);

    // The neighbour in the start level's group has opened.
    const CellGrid& layout = *LevelData::levelPacks[1]->layout;
    const platform::Point cell = LevelPack::keyboardPosition(1);
    const int right = layout.get(static_cast<int>(cell.x) + 1, static_cast<int>(cell.y));
    const int below = layout.get(static_cast<int>(cell.x), static_cast<int>(cell.y) + 1);
    const int next = LevelData::getGroup(right) == LevelData::getGroup(start) ? right : below;
    ASSERT_GT(next, 0);
    ASSERT_TRUE(r.buttons[static_cast<size_t>(next)]);
    EXPECT_TRUE(r.buttons[static_cast<size_t>(next)]->active);
    EXPECT_EQ(r.buttons[static_cast<size_t>(next)]->image->scaleY, 1);

    // The slot holds the solve and the map cell, on disk as well.
    EXPECT_NE(G::saveData->completed[md5], 0);
    EXPECT_EQ(G::saveData->levelx, cell.x);
    const nlohmann::json stored = readStore();
    const int slot = stored.value("activeSaveFile", 0);
    EXPECT_TRUE(stored["saveFiles"][static_cast<size_t>(slot)]["completed"].contains(md5));
}

// Photographs of the map: fresh, half-way, complete with the bonus row, and
// a close-up of thumbnails in their three looks.
void photographMaps(Campaign& test, int width, int height, const std::function<void(int, int)>& start,
                    const std::function<void(const std::string&)>& shoot, const std::function<void(int)>& update) {
    (void)test;
    start(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    auto show = [&](const std::string& name) {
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
    // Half-way: the first groups solved, in the order of the pack list.
    for (size_t i = 0; i < campaign.size() / 2; ++i)
        G::saveData->completed[LevelData::levels[static_cast<size_t>(campaign[i])]->md5] = 1;
    LevelPack::resetKeyboard();
    show("halfway");

    for (int n : campaign) G::saveData->completed[LevelData::levels[static_cast<size_t>(n)]->md5] = 1;
    LevelPack::resetKeyboard();
    show("complete");
}

TEST_F(Campaign, PhotographsOfTheMap) {
    if (!std::getenv("QUORVANE_SCREENSHOTS")) GTEST_SKIP() << "QUORVANE_SCREENSHOTS names no folder";
    auto start = [this](int w, int h) { startShipped(w, h); };
    auto snap = [this](const std::string& name) { shoot(name); };
    auto run = [this](int n) { update(n); };
    photographMaps(*this, 970, 600, start, snap, run);

    // A close-up of three buttons as a room draws them, four times larger:
    // locked, open and solved, each with its group's borders.
    G::saveData->completed.clear();
    for (int n : {1, 2, 3}) G::saveData->completed[LevelData::levels[static_cast<size_t>(n)]->md5] = 1;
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
    shoot("thumbnails-closeup");
    stage->removeChild(board);
}

TEST_F(Campaign, PhotographsOfTheMapFullHD) {
    if (!std::getenv("QUORVANE_SCREENSHOTS")) GTEST_SKIP() << "QUORVANE_SCREENSHOTS names no folder";
    auto start = [this](int w, int h) { startShipped(w, h); };
    auto snap = [this](const std::string& name) { shoot(name); };
    auto run = [this](int n) { update(n); };
    photographMaps(*this, 1920, 1080, start, snap, run);
}

} // namespace
