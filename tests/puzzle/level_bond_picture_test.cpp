// The bonds a level shows are the bonds its rules hold. Every shipped level
// (and every hydrogen variant) is played through the real level world along
// the solver's shortest solution, with undos and a reset on the way, and
// after each of them the bond layer is drawn as the stage draws it and read
// back: between every two neighbouring atoms it must show as many lines as
// the rules hold bonds between them.
#include "puzzle/level_fixture.h"

#include "platform/SharedObject.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "levelselect/ResultsScreen.h"
#include "platform/BitmapData.h"
#include "platform/Point.h"
#include "platform/Shape.h"
#include "puzzle/Bonds.h"
#include "rules/LevelBoard.h"
#include "rules/Solver.h"

using namespace leveltest;
namespace fs = std::filesystem;

namespace {

// How many dark lines cross the segment through the middle of two atoms'
// centres, square to the line that joins them: the bond lines drawn between
// them, within `reach` tiles of the middle. `pixel` reads the picture
// (0xRRGGBB).
template <class Pixel>
int linesBetween(platform::Point a, platform::Point b, double tilePixels, double reach, Pixel&& pixel) {
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0)) return -1;
    const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
    int lines = 0;
    bool dark = false;
    for (double t = -reach * tilePixels; t <= reach * tilePixels; t += 0.5) {
        const uint32_t p = pixel(int(std::lround(mx + t * nx)), int(std::lround(my + t * ny)));
        const int luma = int(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        const bool nowDark = luma < 96;
        if (nowDark && !dark) ++lines;
        dark = nowDark;
    }
    return lines;
}

// Where the picture of a level and its rules disagree, one entry each:
// "a-b at (x,y)-(x,y): 1 drawn, 2 bonded; ". Empty when they agree. With
// `onBoard`, the atoms stand on their cells and nothing may be drawn
// towards an empty one; else (a solved molecule turning) only the pairs
// of neighbours are read.
template <class Pixel>
std::string bondDifferences(Level& level, double reach, bool onBoard, Pixel&& pixel) {
    const rules::PuzzleState& state = level.state();
    const double tilePixels = level.bonds->shape->localToGlobal(platform::Point(G::TW, 0)).x -
                              level.bonds->shape->localToGlobal(platform::Point(0, 0)).x;
    const auto& shape = *level.bonds->shape;
    std::ostringstream out;
    for (const rules::Atom& a : state.atoms) {
        // Nothing is drawn towards a cell that holds no atom.
        const Atom* va = level.atomById(a.id);
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            if (!onBoard || state.atomAt(a.x + dx, a.y + dy) >= 0) continue;
            const int drawn = linesBetween(shape.localToGlobal(platform::Point(va->x, va->y)),
                                           shape.localToGlobal(platform::Point(va->x + dx * G::TW, va->y + dy * G::TW)),
                                           tilePixels, reach, pixel);
            if (drawn != 0) out << a.id << " towards the empty (" << a.x + dx << "," << a.y + dy << "): " << drawn << " drawn; ";
        }
        for (const rules::Atom& b : state.atoms) {
            if (b.id <= a.id) continue;
            const int bonded = a.bonds.count(b.id);
            if (std::abs(a.x - b.x) + std::abs(a.y - b.y) != 1) {
                if (bonded) out << a.id << "-" << b.id << ": bonded but not neighbours; ";
                continue;
            }
            const Atom* vb = level.atomById(b.id);
            const int drawn = linesBetween(shape.localToGlobal(platform::Point(va->x, va->y)),
                                           shape.localToGlobal(platform::Point(vb->x, vb->y)), tilePixels, reach, pixel);
            if (drawn != bonded)
                out << a.id << "-" << b.id << " at (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << "): "
                    << drawn << " drawn, " << bonded << " bonded; ";
        }
    }
    return out.str();
}

// The shipped game on a stage of its own, its levels opened by their strings.
class BondPicture : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        assets = shelltest::builtAssets();
        if (!fs::exists(assets / "levels/all.lvls") || !fs::exists(assets / "levels/HYDROGEN.lvls"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
    }

    void startShipped(int width, int height) {
        writeStore({{"windowed", true}});
        main = &startGame({}, width, height);
        advance(20);
        probeMyInput();
    }

    // Every level string of the campaign and of its hydrogen variants, with a name.
    std::vector<std::pair<std::string, std::string>> shippedLevels() const {
        std::vector<std::pair<std::string, std::string>> levels;
        for (const auto& entry : LevelData::levels)
            if (entry && entry->data) levels.emplace_back(entry->name, entry->data->toString());
        std::istringstream hydrogen(shelltest::readFile(assets / "levels/HYDROGEN.lvls"));
        std::string line;
        for (int n = 1; std::getline(hydrogen, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) levels.emplace_back("hydrogen variant " + std::to_string(n++), line);
        }
        return levels;
    }

    // Runs updates until the level takes input again: no step, undo or
    // reset under way.
    void settle(Level& level) {
        for (int guard = 0; guard < 2000; ++guard) {
            if (level.canMove && !level.snapshotPending() && !level.history->resetting &&
                level.history->actions.empty() && !level.bonds->transitioning)
                break;
            update();
        }
        update(2);
    }

    // The level's bond layer as the stage shows it, drawn alone (nothing
    // of the atoms over it), compared with the rules.
    std::string bondLayerDifferences(Level& level) {
        const platform::Shape& layer = *level.bonds->shape;
        const platform::Matrix toStage = layer.concatenatedMatrix();
        platform::BitmapData picture(stage->stageWidth(), stage->stageHeight(), false, 0xFFFFFFFF);
        picture.draw(layer, &toStage);
        // A triple bond's outer lines lie a sixth of a tile off the middle.
        return bondDifferences(level, 0.3, true, [&](int x, int y) -> uint32_t {
            if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return 0xFFFFFF;
            return picture.getPixel(x, y);
        });
    }

    fs::path assets;
};

class BondReplay : public BondPicture, public ::testing::WithParamInterface<int> {};

constexpr int SHARDS = 6;

TEST_P(BondReplay, EveryShippedSolutionShowsTheRulesBondsAfterEveryStepUndoAndReset) {
    startShipped(1280, 720);
    const auto levels = shippedLevels();
    ASSERT_GT(levels.size(), 100u);
    int played = 0;
    for (size_t n = static_cast<size_t>(GetParam()); n < levels.size(); n += SHARDS) {
        const auto& [name, text] = levels[n];
        SCOPED_TRACE(name);
        auto data = levelData(text);
        const rules::Solver::Result solved = rules::Solver::solve(*rules::LevelBoard::make(*data));
        ASSERT_EQ(solved.status, rules::Solver::Status::SOLVED);
        const std::string& moves = solved.moves;
        ASSERT_FALSE(moves.empty());

        Level& level = open(std::make_shared<Level>(data, 0));
        settle(level);
        ASSERT_EQ(bondLayerDifferences(level), "") << "at the start";
        auto step = [&](size_t i, const char* when) {
            move(keyOf(moves[i]));
            settle(level);
            ASSERT_EQ(bondLayerDifferences(level), "") << when << ", after step " << i + 1 << " of " << moves;
        };
        // The solution but its last step.
        for (size_t i = 0; i + 1 < moves.size(); ++i) ASSERT_NO_FATAL_FAILURE(step(i, "first time"));
        // A few undos, each checked, and the same steps again.
        const size_t undos = std::min<size_t>(3, moves.size() - 1);
        for (size_t u = 0; u < undos; ++u) {
            tap(UNDO);
            settle(level);
            ASSERT_EQ(bondLayerDifferences(level), "") << "after undo " << u + 1;
        }
        for (size_t i = moves.size() - 1 - undos; i + 1 < moves.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(step(i, "after the undos"));
        // Back to the start, then the whole solution to the end.
        if (moves.size() > 1) {
            tap(RESET);
            settle(level);
            ASSERT_EQ(level.puzzle.history().undoStack().size(), 0u);
            ASSERT_EQ(bondLayerDifferences(level), "") << "after the reset";
        }
        for (size_t i = 0; i < moves.size(); ++i) ASSERT_NO_FATAL_FAILURE(step(i, "after the reset"));
        EXPECT_TRUE(level.completed);
        ++played;
    }
    EXPECT_GT(played, 10);
}

INSTANTIATE_TEST_SUITE_P(Shards, BondReplay, ::testing::Range(0, SHARDS));

// Two first levels solved in a real window, read back from the window's own
// picture: ammonia with its three bonds, water with its two, each made by
// one atom bonding twice in one step; then their results views.
TEST_F(BondPicture, TripodAndTogetherSolvedShowEveryBondInTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const struct {
        const char* name;
        const char* keys;
        int bonds;
    } cases[] = {
        {"TRIPOD", "LLLUUU", 3},
        {"TOGETHER", "LDLLUU", 2},
    };
    stage = testsupport::openWindow({.width = 1280, .height = 720, .vsync = false});
    Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    startShipped(1280, 720);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<LevelData> data;
        for (const auto& entry : LevelData::levels)
            if (entry && entry->data && entry->name == c.name) data = levelData(entry->data->toString());
        ASSERT_TRUE(data) << "the campaign has the level";
        Level& level = open(std::make_shared<Level>(data, 0));
        settle(level);
        for (const char* k = c.keys; *k; ++k) move(keyOf(*k));
        settle(level);
        ASSERT_TRUE(level.completed);
        int bonds = 0;
        for (const rules::Atom& a : level.state().atoms) bonds += a.bonds.size();
        EXPECT_EQ(bonds / 2, c.bonds);

        platform::Application::step(true);
        auto shot = enginetest::screenshot(std::string("bonds-") + c.name + ".png");
        ASSERT_TRUE(shot);
        // The middle of two atoms is half a tile from both; a player's ring
        // can reach a little beyond, a quarter tile off the bond.
        EXPECT_EQ(bondDifferences(level, 0.2, true, [&](int x, int y) -> uint32_t {
                      if (x < 0 || y < 0 || x >= shot->width() || y >= shot->height()) return 0xFFFFFF;
                      return shot->getPixel(x, y);
                  }),
                  "");

        // The results view turns the same molecule, every bond with it.
        while (!level.results) update();
        update(90);
        platform::Application::step(true);
        shot = enginetest::screenshot(std::string("bonds-") + c.name + "-results.png");
        ASSERT_TRUE(shot);
        EXPECT_EQ(bondDifferences(level, 0.2, false, [&](int x, int y) -> uint32_t {
                      if (x < 0 || y < 0 || x >= shot->width() || y >= shot->height()) return 0xFFFFFF;
                      return shot->getPixel(x, y);
                  }),
                  "");
    }
}

} // namespace
