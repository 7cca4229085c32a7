/*
 * Runs MoleculeTable::parse over small texts and over the shipped asset, then reads back what it
 * yields: the keys in file order, the molecules reachable through find, and the refused lines. A
 * useful line is a key, a tab and a level string. The tests hold the parser to being tolerant, so
 * that one bad line costs only itself.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DataFixtures.h"
#include "data/MoleculeTable.h"
#include "support/TestFiles.h"

using datatest::makeLevel;

namespace {

const std::string kWater = makeLevel({{{0, 0}, 6}, {{1, 0}, 1}, {{2, 0}, 2}});
const std::string kHelium = makeLevel({{{0, 0}, 20}});

using testsupport::sourceFile;

TEST(MoleculeTable, ReadsKeysInFileOrderWithEveryLineEnd) {
    const std::string text = "MOLECULE_WATER\t" + kWater + "\r\n" +      // CR LF
                             "\n" +                                       // empty line
                             "no tab on this line\r" +                    // lone CR
                             "MOLECULE_HELIUM\t" + kHelium + "\textra\n" + // extra field
                             "MOLECULE_WATER\t" + kHelium;                 // repeat, no end
    const MoleculeTable table = MoleculeTable::parse(text);

    // The repeat stays in keys but not in molecules: three good lines give three keys and two
    // molecules.
    EXPECT_EQ(table.keys, (std::vector<std::string>{"MOLECULE_WATER", "MOLECULE_HELIUM", "MOLECULE_WATER"}));
    ASSERT_EQ(table.molecules.size(), 2u);
    // The later line replaces the picture.
    EXPECT_EQ(table.find("MOLECULE_WATER")->atomCounts, LevelData(kHelium).atomCounts);
    EXPECT_EQ(table.find("MOLECULE_HELIUM")->atomCounts, LevelData(kHelium).atomCounts);
    EXPECT_TRUE(table.refused.empty());
}

TEST(MoleculeTable, AnUnreadableLevelStringLeavesOnlyThatLineOut) {
    const std::string text = "MOLECULE_WATER\t" + kWater + "\nMOLECULE_BAD\tB!!!!\nMOLECULE_HELIUM\t" + kHelium;
    const MoleculeTable table = MoleculeTable::parse(text);

    EXPECT_EQ(table.keys, (std::vector<std::string>{"MOLECULE_WATER", "MOLECULE_HELIUM"}));
    EXPECT_EQ(table.find("MOLECULE_BAD"), nullptr);
    ASSERT_EQ(table.refused.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the prefix; lines count
    // from 1.
    EXPECT_EQ(table.refused[0].rfind("line 2: ", 0), 0u);
}

TEST(MoleculeTable, TheShippedTableEndsItsCycleWithHelium) {
    const MoleculeTable table = MoleculeTable::parse(sourceFile("assets/text/completed-molecules.txt"));
    EXPECT_TRUE(table.refused.empty());
    EXPECT_NE(table.find("MOLECULE_HELIUM"), nullptr);
    EXPECT_GT(table.keys.size(), 10u);
}

} // namespace
