// The fact viewer that T opens on the title screen: which facts it holds,
// its counter line, paging round at both ends, and the way back.

#include <algorithm>

#include "data/LevelData.h"
#include "shell/Language.h"
#include "levelselect/ResultsScreen.h"
#include "menus/menu_fixture.h"
#include "platform/Bitmap.h"

using namespace menutest;

namespace {

constexpr int KEY_T = 84, PAGE_UP = 33, PAGE_DOWN = 34;

// Each test starts at the title screen and reaches the viewer by key presses alone, then reads the
// screen object's own fields. SetUp needs the shipped science text; without it GTEST_SKIP keeps
// the test body from running at all.
class FactViewer : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (!copyShippedAsset("text/science.txt")) GTEST_SKIP() << "the game's texts are not beside the tests";
    }

    // A ResultsScreen counts as the viewer only while its level is null. It throws because ASSERT
    // macros need a void function, and this one returns a reference.
    ResultsScreen& viewer() {
        auto* screen = dynamic_cast<ResultsScreen*>(FP::get_world().get());
        if (!screen || screen->level) throw std::runtime_error("the current world is not the fact viewer");
        return *screen;
    }

    // The world is looked up only after update(), once the key press has been handled.
    ResultsScreen& openViewer() {
        startMenu();
        tap(KEY_T);
        update();
        return viewer();
    }

    // A null pointer gives false too, so an EXPECT_FALSE on this does not prove that the object
    // existed.
    static bool onOverlay(const std::shared_ptr<platform::DisplayObject>& object) {
        return object && object->parent() == G::overlay.get();
    }
};

TEST_F(FactViewer, TheTitleScreensTOpensEveryFactOnceWithTheBonusFactsAndTheErrorLast) {
    ResultsScreen& v = openViewer();
    const auto& facts = v.debugFacts;
    // The fixed entries number 4 + 20 + 1 = 25, so more than 25 means at least one molecule fact
    // and facts[0] exists.
    ASSERT_GT(facts.size(), 25u);
    const size_t n = facts.size();

    size_t molecules = 0;
    // The expected count comes from the same tables: a molecule listing three facts, one of them
    // FACT_MOLECULE_ERROR, adds 2, and one without a list adds nothing.
    for (const auto& [formula, id] : LevelData::moleculeNames) {
        if (formula == "H4O2" || formula == "H8O4" || formula == "H4" || formula == "H8") continue;
        const auto* list = LevelData::scienceFacts.find(id);
        if (list) molecules += static_cast<size_t>(std::count_if(
                      list->begin(), list->end(), [](const std::string& f) { return f != "FACT_MOLECULE_ERROR"; }));
    }
    // Molecule facts fill indices 0 to molecules - 1, four more follow, then the bonus facts from
    // molecules + 4 to molecules + 23, and the error at n - 1.
    EXPECT_EQ(n, molecules + 4 + 20 + 1);
    for (size_t i = 0; i < molecules; ++i) {
        ASSERT_TRUE(facts[i].moleculeName);
        EXPECT_NE(facts[i].fact, "FACT_MOLECULE_ERROR");
        // A dot in the name joins several molecules, so a formula must be present exactly when
        // there is no dot.
        EXPECT_EQ(facts[i].moleculeFormula.has_value(), facts[i].moleculeName->find('.') == std::string::npos)
            << "several molecules have no formula: " << *facts[i].moleculeName;
        EXPECT_TRUE(facts[i].moleculeFormula != "H4O2" && facts[i].moleculeFormula != "H8") << i;
    }
    EXPECT_EQ(facts[molecules].fact, "FACT_AYE_H");
    EXPECT_EQ(facts[molecules + 3].moleculeName, "MOLECULE_HELIUM.MOLECULE_TRIOXIDANE.MOLECULE_WATER");
    for (int i = 1; i <= 20; ++i) {
        const ResultsScreenData& bonus = facts[molecules + 3 + static_cast<size_t>(i)];
        EXPECT_EQ(bonus.fact, "FACT_BONUS_" + std::to_string(i));
        EXPECT_FALSE(bonus.moleculeName) << "a bonus fact has no title";
    }
    EXPECT_EQ(facts.back().moleculeName, "MOLECULE_ERROR");
    EXPECT_EQ(facts.back().fact, "FACT_ERROR");

    // The opening counter has spaces round the slash; after paging it is written without them.
    EXPECT_EQ(v.debugFactsText->text(), "1 / " + std::to_string(n) + ": " + facts[0].fact);
    EXPECT_TRUE(onOverlay(v.debugFactsText));
    EXPECT_TRUE(onOverlay(v.textSprite));
    EXPECT_TRUE(onOverlay(v.referenceSprite));
    // y grows downwards, so the smaller y is the higher card.
    EXPECT_LT(v.referenceSprite->y(), v.textSprite->y()) << "the English card above";
    EXPECT_LT(v.textSprite->alpha(), 0.1) << "the card fades in";
    update(60);
    EXPECT_EQ(v.textSprite->alpha(), 1);
}

TEST_F(FactViewer, PagingGoesRoundAtBothEndsAndEscapeLeavesNothingBehind) {
    ResultsScreen& v = openViewer();
    const size_t n = v.debugFacts.size();
    const std::string count = std::to_string(n);

    tap(PAGE_UP);
    // debugIdx must wrap to n - 1 here, not drop below zero.
    EXPECT_EQ(v.debugIdx, n - 1) << "from the first to the last";
    EXPECT_EQ(v.debugFactsText->text(), count + "/" + count + ": FACT_ERROR");
    EXPECT_EQ(v.moleculeName, "MOLECULE_ERROR");
    EXPECT_FALSE(v.moleculeFormula);
    tap(PAGE_DOWN);
    EXPECT_EQ(v.debugIdx, 0u) << "from the last to the first";
    EXPECT_EQ(v.debugFactsText->text(), "1/" + count + ": " + v.debugFacts[0].fact);
    tap(PAGE_DOWN);
    EXPECT_EQ(v.debugFactsText->text(), "2/" + count + ": " + v.debugFacts[1].fact);
    EXPECT_EQ(v.fact, v.debugFacts[1].fact);

    // A bonus fact: a card without a title, so a smaller one.
    const double titled = v.textSprite->height();
    while (v.debugFacts[v.debugIdx].moleculeName) tap(PAGE_DOWN);
    // A fact without a title shows as an empty string here, though the entry itself holds an empty
    // optional.
    EXPECT_TRUE(v.moleculeName.empty());
    EXPECT_LT(v.textSprite->height(), titled);

    // These copies keep the three objects alive after the exit, when v must no longer be used.
    auto card = v.textSprite;
    auto english = v.referenceSprite;
    auto counter = v.debugFactsText;
    tap(EXIT);
    update();
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "a new title screen";
    EXPECT_FALSE(onOverlay(card));
    EXPECT_FALSE(onOverlay(english));
    EXPECT_FALSE(onOverlay(counter));
}

TEST_F(FactViewer, TheLowerCardIsInTheCurrentLanguageAndTheUpperOneInEnglish) {
    // openViewer() would not do here: the language has to change between the menu's start and the
    // key press.
    startMenu();
    ASSERT_TRUE(Language::setLanguage("ja"));
    const int japanese = Language::getLanguageIndex();
    tap(KEY_T);
    update();
    ResultsScreen& v = viewer();
    EXPECT_EQ(Language::getLanguageIndex(), japanese) << "the English card leaves the language as it was";
    const auto lower = v.textSprite->bitmapData();
    const auto upper = v.referenceSprite->bitmapData();
    ASSERT_TRUE(lower && upper);
    Language::setLanguage("en");
    // Width and height are packed into one number, so 300 by 200 gives 3000200; only the sizes are
    // compared, not the pixels.
    EXPECT_NE(lower->width() * 10000 + lower->height(), upper->width() * 10000 + upper->height())
        << "two different cards";
}

} // namespace
