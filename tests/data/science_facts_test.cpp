/*
 * Builds a pack whose levels make known molecules, loads fact texts and checks which fact record
 * each level gets. A level's formula is brought to one normal form, the form is looked up among
 * the named molecules, and the facts of that molecule are dealt out along the layout. Bonus levels
 * and levels outside the layout take other paths. The pack has to be read before the facts are
 * loaded, because dealing needs the levels and their cells. The formula helper, the test for
 * several molecules and the loading from a file are checked as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataFixtures.h"
#include "data/LevelData.h"
#include "support/TestFiles.h"

using datatest::makeLevel;

namespace {

// The same three atoms in column i: each result has the formula H2O, yet the level strings differ,
// so the levels can be told apart.
std::string water(int i) { return makeLevel({{{i, 0}, 6}, {{i, 1}, 1}, {{i, 2}, 2}}); }
const std::string kHeliumWater = makeLevel({{{0, 0}, 20}, {{1, 0}, 6}, {{2, 0}, 1}, {{3, 0}, 2}});
const std::string kMethane =
    makeLevel({{{0, 0}, 9}, {{1, 0}, 1}, {{2, 0}, 1}, {{3, 0}, 1}, {{4, 0}, 1}});

class ScienceFacts : public datatest::RegistryTest {
protected:
    // Levels 1-5 make water, 6 holds helium, 7 and 8 are bonus levels, 9
    // (methane) stands outside the layout. Row 1 repeats level 1.
    void SetUp() override {
        RegistryTest::SetUp();
        std::string text = "LEVELPACK VERSION 3\n\n";
        for (int i = 0; i < 5; ++i) {
            text += "W" + std::to_string(i + 1) + "\t" + water(i) + "\n";
        }
        text += "He\t" + kHeliumWater + "\n";
        text += "B1\t" + water(6) + "\nB2\t" + water(7) + "\n";
        text += "M\t" + kMethane + "\n";
        // Five columns by three rows: levels 1 to 5, then 6 and the repeated 1, then the bonus row
        // with 7 and 8. Level 9 is in no cell.
        text += "\n5\t3\t1\t1\n1\t2\t3\t4\t5\n6\t1\n7\t8\n";
        ASSERT_TRUE(LevelData::readLevelPack(text));
        // Nine levels are read; the tenth record is the placeholder at index 0.
        ASSERT_EQ(LevelData::levels.size(), 10u);
    }

    // "(none)" stands for no record at all, which keeps it apart from a record whose fact is an
    // empty string.
    static std::string factOf(int n) {
        const auto fact = LevelData::getFactData(n);
        return fact ? fact->fact : "(none)";
    }
};

TEST(HillSystem, NormalisesFormulas) {
    // Carbon comes first, then hydrogen, then the rest by letter; (CONH2)2 doubles each atom of
    // the group to C2H4N2O2. Some rows pin less obvious results: helium anywhere gives just He,
    // H12 gives H2, a leading number is dropped, and NaCl loses its small letters and becomes CN.
    const std::pair<const char*, const char*> cases[] = {
        {"H2O", "H2O"},       {"OH2", "H2O"},           {" C2H6O ", "C2H6O"}, {"NH3", "H3N"},
        {"H12", "H2"},        {"HeH", "He"},            {"H2 He", "He"},      {"(NH)2", "H2N2"},
        {"(CONH2)2", "C2H4N2O2"}, {"CO(NH2)2", "CH4N2O"}, {"HCOOH", "CH2O2"},  {"NaCl", "CN"},
        {"2H", "H"},          {"H0", "H"},
    };
    for (const auto& [formula, hill] : cases) {
        EXPECT_EQ(LevelData::toHillSystem(formula), hill) << formula;
    }
}

TEST_F(ScienceFacts, FactsAreDealtInReadingOrderAndWrap) {
    // A section is a formula and name line followed by one fact per line. The line with # is
    // skipped and the blanks around FACT_W3 are trimmed, which leaves three facts for five water
    // levels, so levels 4 and 5 start over at the first.
    LevelData::loadScienceFactsFrom("H2O: Water\nFACT_W1\n# not a fact\nFACT_W2\n  FACT_W3  \n\n"
                                    "He:Helium\nFACT_HE\n");
    const std::string expected[] = {"FACT_W1", "FACT_W2", "FACT_W3", "FACT_W1", "FACT_W2"};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(factOf(n), expected[n - 1]) << n;
    }
    EXPECT_EQ(LevelData::getFactData(1)->name, "Water");
    EXPECT_EQ(LevelData::getFactData(1)->formula, "H2O");
    // Any level holding helium counts as helium.
    EXPECT_EQ(factOf(6), "FACT_HE");
    // Bonus rows get numbered facts, whatever they make.
    EXPECT_EQ(factOf(7), "FACT_BONUS_1");
    EXPECT_TRUE(LevelData::getFactData(7)->bonus);
    EXPECT_EQ(factOf(8), "FACT_BONUS_2");
    // Level 1 also stands in row 1; it keeps the fact of its first cell.
    EXPECT_EQ(factOf(1), "FACT_W1");
    // Five water levels share three facts, so H2O is short by 2. The repeated cell of level 1 adds
    // nothing, since that level already has its record.
    EXPECT_EQ(LevelData::notEnoughFacts.size(), 1u);
    EXPECT_EQ(*LevelData::notEnoughFacts.find("H2O"), 2);
    // Outside the layout: the molecule's own record, or nothing when the
    // formula has no name.
    EXPECT_EQ(factOf(9), "(none)");
    EXPECT_EQ(LevelData::getFactData(99), nullptr);
}

TEST_F(ScienceFacts, SharedFormulasAreAmbiguous) {
    // OH2 normalises to H2O, so three names claim one formula. The text in square brackets is
    // split off the name Methane and kept in moleculeCheck.
    LevelData::loadScienceFactsFrom("H2O:Water\nF1\n\nOH2 : Foo : extra\nF2\n\nH2O:Bar\n\nCH4:Methane [C(H)(H)(H)H]\nF4\n");
    EXPECT_EQ(*LevelData::moleculeNames.find("H2O"), "Bar");
    EXPECT_EQ(*LevelData::ambiguousMolecules.find("H2O"), (std::vector<std::string>{"Water", "Foo", "Bar"}));
    EXPECT_EQ(*LevelData::moleculeCheck.find("Methane"), "C(H)(H)(H)H");
    EXPECT_EQ(*LevelData::moleculeNames.find("CH4"), "Methane");
    // The molecule's own record keeps the formula as it was written; only the lookup keys are
    // normalised.
    EXPECT_EQ(LevelData::moleculeFacts.find("Foo")->get()->formula, "OH2");

    for (int n = 1; n <= 5; ++n) {
        const auto fact = LevelData::getFactData(n);
        ASSERT_NE(fact, nullptr);
        EXPECT_TRUE(fact->ambiguous);
        EXPECT_EQ(fact->name, "");
        // The index is the level's place among the water levels and runs on to 4 without wrapping,
        // because no single list of facts can be chosen.
        EXPECT_EQ(fact->factIndex, n - 1);
    }
    // Outside the layout a level gets the molecule's own record.
    EXPECT_EQ(LevelData::getFactData(9)->name, "Methane");
}

TEST_F(ScienceFacts, MissingNamesAndEmptyFactLists) {
    LevelData::loadScienceFactsFrom("He:Helium\n\nno colon here\nF9\n");
    // Helium has a name but no facts, so level 6 gets a record with an empty fact; water has no
    // name, so level 1 gets no record.
    EXPECT_EQ(factOf(6), "");
    EXPECT_EQ(factOf(1), "(none)");
    EXPECT_TRUE(LevelData::notEnoughFacts.contains("He"));
    // Level 1 got no record at its first cell, so its second cell counts too.
    EXPECT_EQ(*LevelData::notEnoughFacts.find("H2O"), 6);
    // The section whose first line has no colon adds no name.
    EXPECT_EQ(LevelData::moleculeNames.size(), 1u);
}

TEST_F(ScienceFacts, EditorLevelIsParsedAgainForItsFormula) {
    LevelData::loadScienceFactsFrom("H2O:Water\nFW\n\nCH4:Methane\nFM\n");
    LevelData editor(water(0));
    // The editor changes cells without parsing; the query sees them anyway.
    for (int y = 0; y < 3; ++y) {
        // The value 5 adds no atom to the formula, so this wipes the water from column 0.
        editor.tiles->set(0, y, 5);
    }
    for (int x = 0; x < 5; ++x) {
        // One 9 and four 1s in row 0 make CH4.
        editor.tiles->set(x, 0, x == 0 ? 9 : 1);
    }
    EXPECT_EQ(LevelData::getFactData(0, &editor)->name, "Methane");
    // The query parses the level handed to it and leaves the new formula in it, so the caller's
    // object changes.
    EXPECT_EQ(editor.atomCounts, "CH4");
    EXPECT_EQ(LevelData::getFactData(0), nullptr);
}

TEST_F(ScienceFacts, SeveralMoleculeLevels) {
    // The cells decide only through the atoms they add up to. H4 has to be several molecules, H2
    // is one, and helium beside another atom counts as several.
    const struct {
        datatest::Cells cells;
        bool several;
    } cases[] = {
        {{{{0, 0}, 6}, {{0, 1}, 1}, {{0, 2}, 1}, {{0, 3}, 1}}, true},                         // H4
        {{{{0, 0}, 6}, {{0, 1}, 1}, {{0, 2}, 2}, {{0, 3}, 2}, {{0, 4}, 1}, {{0, 5}, 1}}, true}, // H4O2
        {{{{0, 0}, 8}, {{0, 1}, 3}, {{1, 0}, 1}, {{1, 1}, 1}, {{1, 2}, 1}, {{1, 3}, 1}, {{1, 4}, 1}, {{1, 5}, 1}},
         true}, // H6N2
        {{{{0, 0}, 19}, {{0, 1}, 9}}, true},                                                      // C He
        {{{{0, 0}, 6}, {{0, 1}, 1}}, false},                                                      // H2
        {{{{0, 0}, 9}, {{0, 1}, 4}, {{1, 0}, 1}, {{1, 1}, 1}, {{1, 2}, 1}, {{1, 3}, 1}, {{1, 4}, 1}, {{1, 5}, 1},
          {{1, 6}, 1}, {{1, 7}, 1}},
         false}, // C2H8
    };
    for (const auto& c : cases) {
        LevelData level(makeLevel(c.cells));
        EXPECT_EQ(LevelData::isMultipleMolecules(0, &level), c.several) << level.atomCounts;
    }
    // Level 6 holds helium next to water. Number 0 without an editor level and numbers past the
    // end give false.
    EXPECT_TRUE(LevelData::isMultipleMolecules(6));
    EXPECT_FALSE(LevelData::isMultipleMolecules(1));
    EXPECT_FALSE(LevelData::isMultipleMolecules(0));
    EXPECT_FALSE(LevelData::isMultipleMolecules(99));
}

TEST_F(ScienceFacts, PackReadLoadsTheScienceFile) {
    const testsupport::ScratchFolder scratch("data-science");
    const std::filesystem::path& folder = scratch.path();
    std::filesystem::create_directories(folder / "text");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the pack is read. Its CR LF line ends must not end up in the fact.
    std::ofstream(folder / "text" / "science.txt") << "H2O:Water\r\nFACT_A\r\n";
    LevelData::assetFolder = folder.string();

    // Writes the present registry to text and reads it back; it is this reading that loads the
    // science file from assetFolder, which must be set first.
    ASSERT_TRUE(LevelData::readLevelPack(LevelData::writeLevelPack()));
    EXPECT_EQ(factOf(2), "FACT_A");
    EXPECT_EQ(LevelData::moleculeIDArrayToString({"MOLECULE_WATER", "MOLECULE_METHANE"}),
              "MOLECULE_WATER.MOLECULE_METHANE");
}

} // namespace
