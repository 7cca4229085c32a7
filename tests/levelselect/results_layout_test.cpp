// The results view of a solved level: the ring of molecules, the helium
// orbit, the frozen board, the fades and the science card, on levels solved
// in one step.

#include <cmath>
#include <filesystem>
#include <numbers>

#include <nlohmann/json.hpp>

#include "puzzle/level_fixture.h"
#include "shell/Language.h"
#include "levelselect/ResultsScreen.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "puzzle/CornerPiece.h"
#include "rules/Solver.h"

using namespace leveltest;
using platform::Point;

namespace {

constexpr double PI = std::numbers::pi;

// Pairs of hydrogen bonded from the start, and the player's hydrogen that
// makes the last pair with one step to the right. The open box spans the
// whole grid, so the board's centre is (300, 300).
std::vector<std::string> pairsLevel(int molecules) {
    std::vector<std::string> rows = {
        "##########", "#........#", "#........#", "#........#", "#...H.h..#",
        "#........#", "#........#", "#........#", "#........#", "##########",
    };
    const std::vector<std::pair<int, int>> pairs = {{1, 1}, {7, 1}, {1, 7}};
    for (int i = 0; i + 1 < molecules; ++i) {
        auto [x, y] = pairs[static_cast<size_t>(i)];
        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'h';
        rows[static_cast<size_t>(y)][static_cast<size_t>(x + 1)] = 'h';
    }
    return rows;
}

class ResultsLayout : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    }

    // Opens the level, takes the solving step and waits for the view.
    ResultsScreen& solve(const std::vector<std::string>& rows, int key = RIGHT,
                         std::vector<CornerPoint> splitters = {}) {
        startWithPack({levelString(rows, std::move(splitters))});
        Level& level = openNumber(1);
        tap(key);
        for (int i = 0; i < 200 && !level.results; ++i) update();
        auto view = std::dynamic_pointer_cast<ResultsScreen>(level.results);
        if (!view) throw std::runtime_error("no results view");
        return *view;
    }

    static uint64_t checksum(const platform::BitmapData& b) {
        uint64_t sum = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) sum = sum * 31 + b.getPixel32(x, y);
        return sum;
    }
    static double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
    static Point at(const Atom& atom) { return {atom.x, atom.y}; }
};

struct RingCase {
    int molecules;
    std::vector<double> clockDegrees; // bearings of the slots, screen axes
    friend void PrintTo(const RingCase& c, std::ostream* out) { *out << c.molecules << " molecules"; }
};

class ResultsRing : public ResultsLayout, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ResultsRing, MoleculesGatherOnARingWithAGapAtTheTop) {
    const RingCase& c = GetParam();
    ResultsScreen& view = solve(pairsLevel(c.molecules));
    ASSERT_EQ(view.molecules.size(), static_cast<size_t>(c.molecules));
    EXPECT_TRUE(view.helium.empty());
    EXPECT_EQ(view.boardCenter(), Point(300, 300));
    update(60);

    // Each pair of hydrogen reaches 30 px from its centre; half a tile more
    // makes the radius 60, and neighbouring slots sit two radii apart.
    const double ring = c.molecules >= 2 ? 60 / std::sin(PI / c.molecules) : 0;
    std::vector<bool> taken(c.clockDegrees.size(), false);
    for (const ResultsScreen::Molecule& m : view.molecules) {
        EXPECT_DOUBLE_EQ(m.radius, 60);
        EXPECT_NEAR(distance(at(*m.atoms[0]), at(*m.atoms[1])), 60, 1e-9) << "the pair turns as a whole";
        if (c.molecules == 1) {
            EXPECT_NEAR(m.center->x, 0, 1e-9);
            EXPECT_NEAR(m.center->y, 0, 1e-9);
            continue;
        }
        bool found = false;
        for (size_t i = 0; i < c.clockDegrees.size(); ++i) {
            const double a = c.clockDegrees[i] * PI / 180;
            if (std::abs(m.center->x - ring * std::cos(a)) < 1e-9 && std::abs(m.center->y - ring * std::sin(a)) < 1e-9) {
                EXPECT_FALSE(taken[i]);
                taken[i] = found = true;
            }
        }
        EXPECT_TRUE(found) << "a molecule ends at (" << m.center->x << ", " << m.center->y << ")";
    }
    EXPECT_EQ(view.heliumRadius, 0) << "no helium, no orbit";
    EXPECT_EQ(view.heliumLerp, 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, ResultsRing,
                         ::testing::Values(RingCase{1, {}},
                                           RingCase{2, {0, 180}},               // 3 and 9 o'clock
                                           RingCase{3, {-30, 90, 210}},         // 2, 6 and 10 o'clock
                                           RingCase{4, {-45, 45, 135, 225}}),   // the four diagonals
                         [](const auto& info) { return std::to_string(info.param.molecules); });

TEST_F(ResultsLayout, ALoneMoleculeGlidesToTheCentreAndTurnsAnticlockwise) {
    ResultsScreen& view = solve(pairsLevel(1));
    update(60);
    const ResultsScreen::Molecule& m = view.molecules.at(0);
    // After the step the pair stands at (330, 270) and (390, 270); its right
    // atom started 30 px right of the centre.
    Atom* right = m.atoms[0]->x > m.atoms[1]->x ? m.atoms[0] : m.atoms[1];
    ASSERT_EQ(view.placements.at(right).localX, 30);
    ASSERT_EQ(view.placements.at(right).localY, 0);
    const double theta = view.angle * PI / 180;
    EXPECT_GT(view.angle, 17);
    EXPECT_NEAR(right->x, 300 + 30 * std::cos(theta), 1e-9);
    EXPECT_NEAR(right->y, 300 - 30 * std::sin(theta), 1e-9) << "above the centre: anticlockwise on screen";
}

TEST_F(ResultsLayout, HeliumCirclesTheRingOutsideTheMolecules) {
    ResultsScreen& view = solve({"##########", "#e......e#", "#...H.h..#", "##########"});
    ASSERT_EQ(view.molecules.size(), 1u);
    ASSERT_EQ(view.helium.size(), 2u);
    EXPECT_EQ(view.heliumRadius, 60 + 0 + 30) << "the molecule's radius plus half a tile";
    const Point board = view.boardCenter();
    const Point startLeft = at(*view.helium[0]);

    update(30);
    EXPECT_NEAR(view.heliumLerp, 0.5, 1e-9);
    update(30);
    EXPECT_EQ(view.heliumLerp, 1);
    for (const auto& atom : view.helium) EXPECT_NEAR(distance(at(*atom), board), 90, 1e-9);
    EXPECT_NEAR(distance(at(*view.helium[0]), at(*view.helium[1])), 180, 1e-9) << "evenly spaced: opposite";
    EXPECT_NE(at(*view.helium[0]), startLeft);
    for (const auto& atom : view.helium) EXPECT_EQ(atom->get_layer(), -3);

    // The orbit keeps turning clockwise while the view shows.
    const double before = std::atan2(view.helium[0]->y - board.y, view.helium[0]->x - board.x);
    update();
    const double after = std::atan2(view.helium[0]->y - board.y, view.helium[0]->x - board.x);
    EXPECT_NEAR(std::remainder(after - before, 2 * PI), 0.3 * PI / 180, 1e-9);
}

// Helium never bonds, so a level of helium alone makes no molecule: the
// orbit must not be centred on the mean of no molecules at all.
TEST_F(ResultsLayout, HeliumAloneOrbitsTheBoardCentre) {
    ResultsScreen& view = solve({"#######", "#E..e.#", "#######"});
    EXPECT_TRUE(view.molecules.empty());
    ASSERT_EQ(view.helium.size(), 2u);
    EXPECT_EQ(view.heliumRadius, 30) << "no ring and no molecule: half a tile";
    EXPECT_TRUE(std::isfinite(view.heliumAngle));
    update(60);
    const Point board = view.boardCenter();
    for (const auto& atom : view.helium) {
        ASSERT_TRUE(std::isfinite(atom->x) && std::isfinite(atom->y));
        EXPECT_NEAR(distance(at(*atom), board), 30, 1e-9);
    }
    EXPECT_EQ(view.helium[0]->get_layer(), -4) << "the player's helium";
}

TEST_F(ResultsLayout, CornerPiecesFreezeIntoTheBoardWhichFadesToABackdrop) {
    // A splitter on a corner no bond crosses.
    ResultsScreen& view = solve(pairsLevel(1), RIGHT, {{2, 8}});
    Level& level = current();
    update();
    std::vector<std::shared_ptr<CornerPiece>> pieces;
    level.getClass(pieces);
    EXPECT_TRUE(pieces.empty()) << "the pieces left the level";
    EXPECT_EQ(level.cornerLayer->parent(), nullptr);
    EXPECT_LT(CornerPiece::timer, 0);
    auto splitterPainted = [&] {
        return level.bg2->getPixel((2 - level.minX) * level.tileSize, (8 - level.minY) * level.tileSize) == 0xE24641u;
    };
    EXPECT_TRUE(splitterPainted()) << "the splitter's red is painted into the board";

    EXPECT_FALSE(view.tweensDone);
    EXPECT_FALSE(view.readyToDismiss());
    update(60);
    EXPECT_NEAR(level.bgContainer->alpha(), 0.2, 1e-9);
    EXPECT_TRUE(view.tweensDone);
    EXPECT_TRUE(view.readyToDismiss());

    // A new window size makes the board's picture anew: the pieces are in
    // it again, at the new scale, and nowhere else.
    const double smallTile = level.tileSize;
    FP::resize(1920, 1080);
    level.resized();
    ASSERT_GT(level.tileSize, smallTile);
    EXPECT_TRUE(splitterPainted()) << "the splitter is still on the board after the change of size";
    EXPECT_EQ(level.cornerLayer->parent(), nullptr);
    level.getClass(pieces);
    EXPECT_TRUE(pieces.empty());
}

// With no fade to wait for, a tap may leave at once: otherwise a touch
// device could never leave this view.
TEST_F(ResultsLayout, AnInvisibleBoardIsNotFadedAndReadyForATapAtOnce) {
    startWithPack({levelString(pairsLevel(1))});
    Level& level = openNumber(1);
    level.bgContainer->setAlpha(0);
    auto view = std::make_shared<ResultsScreen>(&level);
    EXPECT_TRUE(view->tweens.empty()) << "no fade (and no card: this level has no fact)";
    update(90);
    EXPECT_EQ(level.bgContainer->alpha(), 0);
    EXPECT_TRUE(view->tweensDone);
}

class ResultsCard : public ResultsLayout {
protected:
    void SetUp() override {
        ResultsLayout::SetUp();
        writeAsset("text/science.txt", "H2: MOLECULE_HYDROGEN [HH]\nFACT_HYDROGEN_1\n");
        writeAsset("text/language.txt", "LOCALE_CODE\ten\tde\nLOCALE_NAME\tEnglish\tDeutsch\n"
                                        "LOCALE_FONT\tQuicksand\tQuicksand\nTITLE_FONT\tQuicksand\tQuicksand\n"
                                        "MOLECULE_HYDROGEN\tHydrogen\tWasserstoff\n"
                                        "FACT_HYDROGEN_1\tThe lightest of all.\tDas leichteste von allen.\n");
    }
};

TEST_F(ResultsCard, TheCardFadesInBelowTheBoardAndFollowsAResize) {
    ResultsScreen& view = solve(pairsLevel(1));
    Level& level = current();
    ASSERT_TRUE(view.scienceFactInitialised);
    EXPECT_EQ(view.moleculeName, "MOLECULE_HYDROGEN");
    EXPECT_EQ(view.moleculeFormula, "H2");
    EXPECT_EQ(view.fact, "FACT_HYDROGEN_1");
    ASSERT_TRUE(view.textSprite);
    EXPECT_EQ(view.textSprite->parent(), level.overlay.get());
    EXPECT_EQ(view.tweens.size(), 2u) << "the board fade and the card fade";
    update(60);
    EXPECT_EQ(view.textSprite->alpha(), 1);

    auto placed = [&view](int width, int height) {
        const auto& card = view.textSprite->bitmapData();
        ASSERT_TRUE(card);
        ASSERT_GT(card->width(), 0);
        EXPECT_EQ(view.textSprite->x(), std::floor(0.5 + width / 2.0 - card->width() / 2.0));
        EXPECT_EQ(view.textSprite->y(), std::floor(0.5 + 0.75 * height - card->height() / 2.0));
        EXPECT_EQ(card->getPixel32(0, 0), 0xCCD6D6D6u);
    };
    placed(970, 600);
    const int smallHeight = view.textSprite->bitmapData()->height();

    const Point ringBefore = *view.molecules[0].center;
    FP::resize(1920, 1080);
    level.centerLevel();
    placed(1920, 1080);
    EXPECT_GT(view.textSprite->bitmapData()->height(), smallHeight) << "laid out again at the larger scale";
    EXPECT_EQ(*view.molecules[0].center, ringBefore) << "the ring keeps its geometry";
}

TEST_F(ResultsCard, ACardMadeInAnotherLanguageLeavesTheCurrentOneInPlace) {
    ResultsScreen& view = solve(pairsLevel(1));
    ASSERT_TRUE(Language::setLanguage("de"));
    const int german = Language::getLanguageIndex();
    view.makeScienceText(std::string("en"));
    const uint64_t english = checksum(*view.textSprite->bitmapData());
    EXPECT_EQ(Language::getLanguageIndex(), german);
    view.makeScienceText(std::nullopt);
    EXPECT_NE(checksum(*view.textSprite->bitmapData()), english) << "the current language's card differs";
}

// The first levels of the shipped campaign that make water, ammonia, ethane
// and hydrogen peroxide, solved as a player would, with the shipped card:
// the molecule, turning on its ring, stays clear of the card (its title
// with it) and inside the window, whatever the window's shape.
TEST_F(ResultsLayout, TheTurningMoleculeStaysClearOfTheCardAtThreeWindowSizes) {
    if (!std::filesystem::exists(shelltest::builtAssets() / "levels/all.lvls"))
        GTEST_SKIP() << "the shipped campaign is not beside the tests";
    const std::vector<std::pair<int, const char*>> levels = {
        {1, "MOLECULE_WATER"}, {3, "MOLECULE_AMMONIA"}, {7, "MOLECULE_ETHANE"}, {8, "MOLECULE_HYDROGEN_PEROXIDE"}};
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        TearDown();
        SetUp();
        useShippedAssets();
        writeStore({{"windowed", true}});
        main = &startGame({}, w, h);
        advance(20);
        probeMyInput();
        for (auto [number, molecule] : levels) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + molecule);
            Level& level = openNumber(number);
            const rules::Solver::Result solution = rules::Solver::solve(*level.board);
            ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED);
            for (char m : solution.moves) move(keyOf(m));
            for (int i = 0; i < 200 && !level.results; ++i) update();
            auto view = std::dynamic_pointer_cast<ResultsScreen>(level.results);
            ASSERT_TRUE(view && view->textSprite);
            ASSERT_EQ(view->moleculeName, molecule);
            update(60); // the ring's glide
            const platform::Rectangle card = view->textSprite->getBounds(stage.get());
            ASSERT_GT(card.height, 0);
            double lowest = 0;
            // A whole turn, six degrees at a time.
            for (int degrees = 0; degrees < 360; degrees += 6) {
                view->angle = degrees;
                update();
                for (const auto& atom : level.atoms) {
                    // The atom's disc; its turning ring, which stays inside the
                    // disc's tile, would give a box turned with it.
                    const platform::Rectangle r = atom->backgroundBitmap->getBounds(stage.get());
                    EXPECT_FALSE(r.intersects(card)) << "at " << degrees << " degrees";
                    EXPECT_GE(r.x, 0);
                    EXPECT_GE(r.y, 0);
                    EXPECT_LE(r.x + r.width, w);
                    lowest = std::max(lowest, r.y + r.height);
                }
            }
            EXPECT_LT(lowest, card.y) << "the lowest reach against the card's top";
        }
    }
}

TEST(ResultsOrder, ItemsTakeTheSlotsThatMoveThemLeast) {
    struct Case {
        const char* label;
        std::vector<Point> items;
        std::vector<Point> targets;
        std::vector<Point> expected;
    };
    const std::vector<Case> cases = {
        {"one item stays", {{5, 5}}, {{0, 0}}, {{5, 5}}},
        {"two swap sides", {{10, 0}, {-10, 0}}, {{-10, 0}, {10, 0}}, {{-10, 0}, {10, 0}}},
        {"near their slots, items keep their angular order",
         {{-9, 1}, {9, 1}, {1, 9}},
         {{10, 0}, {0, 10}, {-10, 0}},
         {{9, 1}, {1, 9}, {-9, 1}}},
        // Rotations 1 and 2 cost the same; the first wins.
        {"ties go to the first rotation",
         {{0, -1}, {1, 0}, {0, 1}, {-1, 0}},
         {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}},
         {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<ResultsScreen::Molecule> list;
        for (const Point& p : c.items) {
            ResultsScreen::Molecule m;
            m.center = std::make_shared<Point>(p);
            list.push_back(m);
        }
        ResultsScreen::orderThese(list, {0, 0}, c.targets);
        ASSERT_EQ(list.size(), c.expected.size());
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(*list[i].center, c.expected[i]) << "slot " << i;
    }
}

TEST(ResultsOrder, TheOrbitLinesUpWithTheHeliumAtoms) {
    auto bearing = [](double degrees) { return Point(std::cos(degrees * PI / 180), std::sin(degrees * PI / 180)); };
    EXPECT_EQ(ResultsScreen::findHeliumAngle({}, {0, 0}), 0);
    EXPECT_NEAR(ResultsScreen::findHeliumAngle({bearing(90)}, {0, 0}), 90, 1e-9);
    // 10° and 255° are 245° apart, 5° off an even third of a turn each way
    // from 125°, which sits worse against both.
    EXPECT_NEAR(ResultsScreen::findHeliumAngle({bearing(125), bearing(10), bearing(255)}, {0, 0}), 10, 1e-9);
    // Seen from elsewhere the bearings change.
    EXPECT_NEAR(ResultsScreen::findHeliumAngle({{5, 10}}, {5, 0}), 90, 1e-9);
}

} // namespace
