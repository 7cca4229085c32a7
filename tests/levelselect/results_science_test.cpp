// Which names, formula and fact the results card shows, and how its title
// reads in a language that writes names in small letters and one that
// does not.

#include <gtest/gtest.h>

#include <set>

#include "data/LevelData.h"
#include "shell/Language.h"
#include "levelselect/ResultsScreen.h"

namespace {

using Choice = ResultsScreen::ScienceChoice;

// Each record is a formula, a name and sometimes a bond pattern in brackets, with its fact keys
// below and a blank line after it. The records differ on purpose: ethanol and dimethyl ether share
// C2H6O and are told apart by pattern, ethanol has three facts to index into, the ether has none,
// and water and helium carry no pattern.
const char* SCIENCE = "H2: MOLECULE_HYDROGEN [HH]\n"
                      "FACT_HYDROGEN_1\n"
                      "\n"
                      "H2O: MOLECULE_WATER\n"
                      "FACT_WATER_1\n"
                      "\n"
                      "C2H6O: MOLECULE_ETHANOL [CCO]\n"
                      "FACT_ETHANOL_1\n"
                      "FACT_ETHANOL_2\n"
                      "FACT_ETHANOL_3\n"
                      "\n"
                      "C2H6O: MOLECULE_DIMETHYL_ETHER [COC]\n"
                      "\n"
                      "He: MOLECULE_HELIUM\n"
                      "FACT_HELIUM_1\n";

// English writes "Hydrogen peroxide", the second language keeps capitals,
// the third lowers Cyrillic ones.
const char* LANGUAGES = "LOCALE_CODE\ten\tde\tru\n"
                        "LOCALE_NAME\tEnglish\tDeutsch\tРусский\n"
                        "MOLECULE_WATER\tWater\tWasser\tВода\n"
                        "MOLECULE_HYDROGEN\tHydrogen\tWasserstoff\tВодород\n"
                        "MOLECULE_HYDROGEN_PEROXIDE\tHydrogen Peroxide\tWasserstoffperoxid\tПероксид Водорода\n"
                        "MOLECULE_AMMONIA\tAmmonia\tAmmoniak\tАммиак\n"
                        "MOLECULE_OXYGEN\tOxygen\tSauerstoff\tКислород\n"
                        "MOLECULE_ECLAIR\tÉCLAIR ÀB×C\tÉCLAIR ÀB×C\tЁЖИК ЯЁ ЀЏ\n"
                        "MOLECULE_ERROR\tMystery Molecule\tRätselhaftes Molekül\tЗагадочная молекула\n"
                        "MOLECULE_MULTI2\t$1 and $2\t$1 und $2\t$1 и $2\n"
                        "MOLECULE_MULTI3\t$1, $2 and $3\t$1, $2 und $3\t$1, $2 и $3\n"
                        "MOLECULE_MULTIANDHYDROGEN2\t$1, plus $2\t$1, dazu $2\t$1, а ещё $2\n"
                        "MOLECULE_MULTIANDHYDROGEN3\t$1 and $2, plus $3\t$1 und $2, dazu $3\t$1 и $2, а ещё $3\n"
                        "MOLECULE_MULTI_LOWERCASE\tYES\tNO\tYES\n";

// Science facts and language strings are static data, not members of a screen, so both tests load
// these small tables in place of the game's assets and need no running game.
class ResultsScience : public ::testing::Test {
protected:
    void SetUp() override {
        LevelData::loadScienceFactsFrom(SCIENCE);
        Language::loadTSV(LANGUAGES);
        // The title test leaves another language selected, so the index is put back both before
        // and after each test.
        Language::localeIndex = 0;
    }
    void TearDown() override {
        // The static tables outlive the fixture. Left in place, they would be seen by whatever
        // test runs next in the same process.
        LevelData::loadScienceFactsFrom("");
        Language::strings.reset();
        Language::localeIndex = 0;
    }
};

// One row of the choice table: the level's record and name, the answers its board would give, and
// the name, formula and fact that must come out.
struct ChoiceCase {
    const char* label;
    LevelDataFact record;
    std::string levelName;
    // A name missing from the set counts as a failed pattern. Besides molecule names it can hold
    // special checks that have no record in SCIENCE, such as MonsterWithHydrogen and
    // PositiveTestForWater.
    std::set<std::string> passing; // patterns the level's bonds hold
    // The answer to the second query, which molecule an ambiguous formula turned out to be. Empty
    // means that none fits, which matters only in rows whose record is ambiguous.
    std::optional<std::string> chosen;
    Choice expected;
};

// Builds a record for the table. The defaults give an ordinary campaign level, and an empty key
// gives a molecule's own record, for which the card falls back on the molecule's first fact.
LevelDataFact fact(const std::string& name, const std::string& formula, const std::string& key, bool bonus = false,
                   bool ambiguous = false, int factIndex = 0) {
    LevelDataFact f(name, formula, key);
    f.bonus = bonus;
    f.ambiguous = ambiguous;
    // The index may run past the molecule's facts and then wraps: 4 with ethanol's three facts
    // gives 4 mod 3 = 1, counted from zero, so FACT_ETHANOL_2.
    f.factIndex = factIndex;
    return f;
}

// The helium rows pin down precedence. Hydrogen on the side changes the card only in levels with a
// special name, so NOBLE keeps the plain helium fact while AYE and CORNERS get combined names. In
// DOUBLE-BLEACHED both checks can pass at once, and hydrogen then wins over water.
TEST_F(ResultsScience, TheCardNamesWhatTheLevelMade) {
    // Shared by the two ways of failing to identify a molecule: a recorded pattern that the bonds
    // miss, and an ambiguous formula that fits nothing.
    const Choice error{"MOLECULE_ERROR", std::nullopt, "FACT_ERROR"};
    const std::vector<ChoiceCase> cases = {
        {"a molecule without a pattern is named as recorded", fact("MOLECULE_WATER", "H2O", "FACT_WATER_1"), "W",
         {}, {}, {"MOLECULE_WATER", "H2O", "FACT_WATER_1"}},
        {"a pattern the bonds hold keeps the name", fact("MOLECULE_HYDROGEN", "H2", "FACT_HYDROGEN_1"), "W",
         {"MOLECULE_HYDROGEN"}, {}, {"MOLECULE_HYDROGEN", "H2", "FACT_HYDROGEN_1"}},
        {"a pattern the bonds miss gives the mystery molecule",
         fact("MOLECULE_HYDROGEN", "H2", "FACT_HYDROGEN_1"), "W", {}, {}, error},
        {"a molecule's own record (a level outside the campaign) shows the molecule's first fact",
         fact("MOLECULE_WATER", "H2O", ""), "", {}, {}, {"MOLECULE_WATER", "H2O", "FACT_WATER_1"}},
        {"and nothing for a molecule without facts", fact("MOLECULE_DIMETHYL_ETHER", "C2H6O", ""), "",
         {"MOLECULE_DIMETHYL_ETHER"}, {}, {"MOLECULE_DIMETHYL_ETHER", "C2H6O", std::nullopt}},
        {"a bonus level shows its fact alone", fact("", "", "FACT_BONUS_3", true), "THE MONSTER", {}, {},
         {"", "", "FACT_BONUS_3"}},
        {"the monster tamed with hydrogen on the side", fact("", "", "FACT_BONUS_3", true), "THE MONSTER",
         {"MonsterWithHydrogen"}, {}, {"", "", "FACT_MONSTER"}},
        {"an ambiguous formula takes the chosen molecule's fact by index, wrapping",
         fact("", "", "", false, true, 4), "W", {}, "MOLECULE_ETHANOL",
         {"MOLECULE_ETHANOL", "C2H6O", "FACT_ETHANOL_2"}},
        {"a chosen molecule without facts has no fact", fact("", "", "", false, true, 1), "W", {},
         "MOLECULE_DIMETHYL_ETHER", {"MOLECULE_DIMETHYL_ETHER", "C2H6O", std::nullopt}},
        {"an ambiguous formula that fits no molecule", fact("", "", "", false, true), "W", {}, std::nullopt, error},
        {"helium alone", fact("MOLECULE_HELIUM", "He", "FACT_HELIUM_1"), "AYE", {}, {},
         {"MOLECULE_HELIUM", "He", "FACT_HELIUM_1"}},
        {"helium with hydrogen elsewhere keeps the helium fact", fact("MOLECULE_HELIUM", "He", "FACT_HELIUM_1"),
         "NOBLE", {"MOLECULE_HYDROGEN"}, {}, {"MOLECULE_HELIUM", "He", "FACT_HELIUM_1"}},
        {"aye", fact("MOLECULE_HELIUM", "He", "FACT_HELIUM_1"), "AYE", {"MOLECULE_HYDROGEN"}, {},
         {"MOLECULE_HELIUM.MOLECULE_HYDROGEN_PEROXIDE.MOLECULE_HYDROGEN", std::nullopt, "FACT_AYE_H"}},
        {"corners", fact("MOLECULE_HELIUM", "He", "FACT_HELIUM_1"), "CORNERS", {"MOLECULE_HYDROGEN"}, {},
         {"MOLECULE_HELIUM.MOLECULE_HYDRAZINE.MOLECULE_HYDROGEN", std::nullopt, "FACT_CORNERS_H"}},
        {"double-bleached with hydrogen", fact("MOLECULE_HELIUM", "He", "FACT_HELIUM_1"), "DOUBLE-BLEACHED",
         {"MOLECULE_HYDROGEN", "PositiveTestForWater"}, {},
         {"MOLECULE_HELIUM.MOLECULE_TETRAOXIDANE.MOLECULE_HYDROGEN", std::nullopt, "FACT_DB_H"}},
        {"double-bleached with water", fact("MOLECULE_HELIUM", "He", "FACT_HELIUM_1"), "DOUBLE-BLEACHED",
         {"PositiveTestForWater"}, {},
         {"MOLECULE_HELIUM.MOLECULE_TRIOXIDANE.MOLECULE_WATER", std::nullopt, "FACT_DB_H2O"}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The choice asks about the bonds only through these two callbacks, so a row can describe
        // any outcome without building and solving a board.
        const Choice got = ResultsScreen::chooseScience(
            c.record, c.levelName, [&](const std::string& name) { return c.passing.count(name) > 0; },
            [&] { return c.chosen; });
        EXPECT_EQ(got.moleculeName, c.expected.moleculeName);
        EXPECT_EQ(got.moleculeFormula, c.expected.moleculeFormula);
        EXPECT_EQ(got.fact, c.expected.fact);
    }
}

struct TitleCase {
    const char* language;
    std::string name;
    // A title shows the formula only for a single identified molecule. A list such as "H2O, H2O"
    // is dropped, and so is the formula of an error name.
    std::optional<std::string> formula;
    std::string title;
    // Where the formula begins in the title, or -1 when none is shown. It counts characters, not
    // UTF-8 bytes: "Пероксид водорода: " is 8 + 1 + 8 + 2 = 19 characters, though each Cyrillic
    // letter takes two bytes.
    int formulaStart;
};

// Dots separate the names, and the count picks the joining phrase, with a separate phrase when
// hydrogen comes last. Where MOLECULE_MULTI_LOWERCASE is YES, only the title's first letter stays
// capital. The ECLAIR rows try the awkward letters: × lies among the accented capitals but has no
// small form, and Ё (U+0401) lowers by 80 code points where А to Я lower by 32.
TEST_F(ResultsScience, TitlesJoinSeveralMoleculesAndFollowTheLanguagesCapitals) {
    // The table has joining phrases for two and three names only, so five names come back as the
    // raw dotted string, even with hydrogen last.
    const std::string five =
        "MOLECULE_WATER.MOLECULE_WATER.MOLECULE_WATER.MOLECULE_WATER.MOLECULE_HYDROGEN";
    const std::vector<TitleCase> cases = {
        {"en", "MOLECULE_WATER", "H2O", "Water: H2O", 7},
        {"en", "MOLECULE_HYDROGEN_PEROXIDE", "H2O2", "Hydrogen peroxide: H2O2", 19},
        {"de", "MOLECULE_HYDROGEN_PEROXIDE", "H2O2", "Wasserstoffperoxid: H2O2", 20},
        {"de", "MOLECULE_WATER", "H2O", "Wasser: H2O", 8},
        {"en", "MOLECULE_WATER.MOLECULE_HYDROGEN", std::nullopt, "Water, plus hydrogen", -1},
        {"de", "MOLECULE_WATER.MOLECULE_HYDROGEN", std::nullopt, "Wasser, dazu Wasserstoff", -1},
        {"en", "MOLECULE_WATER.MOLECULE_AMMONIA", std::nullopt, "Water and ammonia", -1},
        {"en", "MOLECULE_WATER.MOLECULE_OXYGEN.MOLECULE_HYDROGEN", std::nullopt, "Water and oxygen, plus hydrogen",
         -1},
        {"de", five, std::nullopt, five, -1},
        {"en", "MOLECULE_ECLAIR", std::nullopt, "Éclair àb×c", -1},
        {"en", "MOLECULE_WATER", "H2O, H2O", "Water", -1},
        {"en", "MOLECULE_ERROR_WHATEVER", "H2O", "Mystery molecule", -1},
        {"de", "MOLECULE_ERROR", std::nullopt, "Rätselhaftes Molekül", -1},
        {"ru", "MOLECULE_HYDROGEN_PEROXIDE", "H2O2", "Пероксид водорода: H2O2", 19},
        {"ru", "MOLECULE_WATER.MOLECULE_AMMONIA", std::nullopt, "Вода и аммиак", -1},
        {"ru", "MOLECULE_WATER.MOLECULE_OXYGEN.MOLECULE_HYDROGEN", std::nullopt, "Вода и кислород, а ещё водород", -1},
        {"ru", "MOLECULE_ECLAIR", std::nullopt, "Ёжик яё ѐџ", -1},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name + " in " + c.language);
        // Stops the test if the switch fails, since the title would otherwise be built in the
        // previous row's language and give a misleading mismatch.
        ASSERT_TRUE(Language::setLanguage(c.language));
        // Neither a position nor the -1 that means no formula, so a call that leaves the output
        // unwritten fails the comparison below.
        int start = -2;
        EXPECT_EQ(ResultsScreen::scienceTitle(c.name, c.formula, &start), c.title);
        EXPECT_EQ(start, c.formulaStart);
    }
}

} // namespace
