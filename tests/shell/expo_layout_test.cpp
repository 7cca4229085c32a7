// Trade-show mode's screens in every language of the table at the common
// window sizes, with the shipped molecules, facts and fonts: the warning's
// text stands a margin inside its panel, the credit line keeps clear of the
// title above it, and every slide of the attract mode keeps its molecule,
// its card and the title and prompt apart and inside the window.
#include "shell/expo_fixture.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "shell/Language.h"
#include "levelselect/ResultsScreen.h"
#include "puzzle/Atom.h"
#include "platform/Shape.h"
#include "puzzle/Bonds.h"

using namespace expotest;
using platform::Rectangle;

namespace {

std::string describe(const Rectangle& r) {
    std::ostringstream s;
    s << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return s.str();
}

Rectangle join(const Rectangle& a, const Rectangle& b) {
    if (a.width <= 0 && a.height <= 0) return b;
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

class ExpoLayout : public ExpoTest {
protected:
    // The game in trade-show mode in that language, on a stage of that
    // size, with the shipped assets beside the test program.
    void start(const std::string& code, int w, int h) {
        TearDown();
        SetUp();
        useShippedAssets();
        AttractMode::moleculeTable = nullptr;
        writeStore({{"windowed", true}, {"localeCode", code}});
        startExpo(w, h);
        ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);
    }

    Rectangle onStage(const platform::DisplayObject& object) { return object.getBounds(stage.get()); }

    // The window as composed: a pixel's colour.
    uint32_t pixel(int x, int y) {
        return stage->frameData()[size_t(y) * (stage->frameStride() / 4) + size_t(x)] & 0xFFFFFF;
    }
};

TEST_F(ExpoLayout, TheWarningsTextStandsInsideItsPanel) {
    const std::vector<shelltest::LayoutCase> cases = shelltest::layoutCases();
    ASSERT_GE(cases.size(), 3 * 7u) << "the shipped table's languages";
    for (const shelltest::LayoutCase& c : cases) {
        SCOPED_TRACE(c.name());
        const auto& [code, w, h, margin] = c;
        start(code, w, h);
        enter(std::make_shared<net::reruveruz::World>());
        main->inactiveTimer = main->expoIdle().limit - main->expoIdle().warning;
        update();
        ASSERT_TRUE(warningShown());

        const Rectangle panel = onStage(*main->expoTimer->children().at(0));
        EXPECT_GE(panel.x, margin);
        EXPECT_GE(panel.y, margin);
        EXPECT_LE(panel.x + panel.width, w - margin);
        EXPECT_LE(panel.y + panel.height, h - margin);

        // The light text on the dark panel, found in the picture.
        stage->renderAll();
        const int left = int(std::ceil(panel.x)), top = int(std::ceil(panel.y));
        const int right = int(panel.x + panel.width) - 1, bottom = int(panel.y + panel.height) - 1;
        const uint32_t dark = pixel(left + 1, top + 1);
        int inkLeft = w, inkRight = -1, inkTop = h, inkBottom = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (((pixel(x, y) >> 16) & 0xFF) > ((dark >> 16) & 0xFF) + 0x40) {
                    inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
                }
        ASSERT_GE(inkRight, 0) << "the warning shows its text";
        EXPECT_GE(inkLeft - left, margin);
        EXPECT_GE(right - inkRight, margin);
        EXPECT_GE(inkTop - top, margin);
        EXPECT_GE(bottom - inkBottom, margin) << "the last line ends at " << inkBottom << ", the panel at " << bottom;
    }
}

TEST_F(ExpoLayout, TheCreditLineKeepsClearOfTheTitle) {
    const std::vector<shelltest::LayoutCase> cases = shelltest::layoutCases();
    ASSERT_GE(cases.size(), 3 * 7u) << "the shipped table's languages";
    for (const shelltest::LayoutCase& c : cases) {
        SCOPED_TRACE(c.name());
        const auto& [code, w, h, margin] = c;
        start(code, w, h);
        openMenu();
        finishIntro();
        ASSERT_TRUE(menu().credits);
        const Rectangle title = onStage(*menu().title), credits = onStage(*menu().credits);
        // Blank rows of the picture between the title's letters and the
        // credit line's first line.
        stage->renderAll();
        const uint32_t background = pixel(int(title.x) - 2, int(title.y) + 2);
        const int from = int(title.y + title.height / 2), to = int(credits.y + credits.height / 4);
        const int x0 = int(std::max(0.0, std::min(title.x, credits.x)));
        const int x1 = int(std::min(double(w), std::max(title.x + title.width, credits.x + credits.width)));
        int run = 0, longest = 0;
        for (int y = from; y < to; ++y) {
            bool blank = true;
            for (int x = x0; x < x1 && blank; ++x) blank = pixel(x, y) == background;
            run = blank ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_GE(longest, margin) << "title " << describe(title) << ", credit line " << describe(credits);
    }
}

// Every slide in every case is long work: the cases are dealt out to
// shards that run side by side.
constexpr int SLIDE_SHARDS = 8;
class ExpoSlides : public ExpoLayout, public ::testing::WithParamInterface<int> {};

TEST_P(ExpoSlides, EverySlideKeepsItsMoleculeCardTitleAndPromptApart) {
    const std::vector<shelltest::LayoutCase> cases = shelltest::layoutCases();
    ASSERT_GE(cases.size(), 3 * 7u) << "the shipped table's languages";
    for (size_t i = static_cast<size_t>(GetParam()); i < cases.size(); i += SLIDE_SHARDS) {
        const shelltest::LayoutCase& c = cases[i];
        SCOPED_TRACE(c.name());
        const auto& [code, w, h, margin] = c;
        start(code, w, h);
        AttractMode* a = attract();
        ASSERT_NE(a, nullptr);
        const Rectangle title = onStage(*a->title);
        const Rectangle prompt = join(onStage(*a->startText), onStage(*a->startButton));
        EXPECT_GE(title.y, 0);
        EXPECT_LE(prompt.y + prompt.height, h);

        // Each molecule of the table once, the first one already on show.
        const size_t slides = std::count_if(AttractMode::molecules().keys.begin(),
                                            AttractMode::molecules().keys.end(), [](const std::string& key) {
                                                return key != "MOLECULE_HELIUM" && key != "MOLECULE_SQUARIC_ACID";
                                            });
        for (size_t slide = 0; slide < slides; ++slide) {
            if (slide > 0) a->addNextMolecule();
            const std::string key = AttractMode::molecules().keys.at(a->moleculeID - 1);
            SCOPED_TRACE(key);
            ASSERT_TRUE(a->currentPreview);
            auto& results = dynamic_cast<ResultsScreen&>(*a->currentPreview->results);
            ASSERT_TRUE(results.fact) << "the slide tells the molecule's fact";
            EXPECT_TRUE(Language::hasString(*results.fact)) << *results.fact;
            ASSERT_TRUE(results.textSprite);
            const Rectangle card = onStage(*results.textSprite);
            EXPECT_GE(card.x, margin);
            EXPECT_LE(card.x + card.width, w - margin);
            EXPECT_GE(card.y - (title.y + title.height), margin) << "card " << describe(card);
            EXPECT_GE(prompt.y - (card.y + card.height), margin) << "card " << describe(card);

            // Where the molecule is drawn as it glides in, and at rest
            // turned through a quarter of a turn.
            for (int step = 0; step < 4; ++step) {
                if (step == 1) update(60);
                if (step > 1) results.angle += 30;
                update();
                Rectangle molecule;
                for (const auto& atom : a->currentPreview->atoms) molecule = join(molecule, onStage(*atom->sprite));
                if (!a->currentPreview->bonds->shape->graphics().bounds(false).isEmpty())
                    molecule = join(molecule, onStage(*a->currentPreview->bonds->shape));
                EXPECT_GE(molecule.x, margin) << describe(molecule);
                EXPECT_LE(molecule.x + molecule.width, w - margin) << describe(molecule);
                EXPECT_GE(molecule.y - (title.y + title.height), margin)
                    << "title " << describe(title) << ", molecule " << describe(molecule);
                EXPECT_GE(card.y - (molecule.y + molecule.height), margin)
                    << "molecule " << describe(molecule) << ", card " << describe(card);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, ExpoSlides, ::testing::Range(0, SLIDE_SHARDS));

} // namespace
