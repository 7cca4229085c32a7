/*
 * Builds level pack texts in code, reads them with LevelData::readLevelPack and checks the static
 * registry this fills: levels, levelPacks and levelLookup. A text is a row of sections parted by
 * blank lines, holding levels, a layout with doors, or a pack with its colours and level numbers.
 * Several tests write the registry out with writeLevelPack and read it back, so reader and writer
 * are held to the same format. Level numbers start at 1 because entry 0 of levels is not a level,
 * which makes levels.size() one more than the number of levels read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixtures.h"
#include "data/LevelData.h"
#include "data/LevelPackError.h"

using datatest::makeLevel;
using datatest::plainLevel;

namespace {

class LevelPack : public datatest::RegistryTest {};

// Goes through at, so a missing pack ends the test with an exception instead of reading past the
// vector. The reference lasts only as long as the pack itself, so a value needed after another
// read has to be copied first.
const LevelDataLevelPack& pack(int i) { return *LevelData::levelPacks.at(static_cast<std::size_t>(i)); }
const LevelDataLevel& level(int n) { return *LevelData::levels.at(static_cast<std::size_t>(n)); }

// A version 3 text of five levels: a campaign layout of 3 × 2 with a door
// between the two packs, pack 2 = levels 1 to 3, pack 3 = levels 4 and 5.
std::string version3Text() {
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (int i = 1; i <= 5; ++i) {
        text += "Level " + std::to_string(i) + "\t" + plainLevel(i) + "\n";
    }
    // The layout header gives width 3, height 2 and start level 1, followed by the grid row by
    // row. The door 2,0,x joins cell (2,0) to its left neighbour (1,0), which puts it between
    // level 4 of Red and level 2 of Yellow.
    text += "\n3\t2\t1\t0\n"
            "1\t2\t4\t\n"
            "3\t0\t5\t\n"
            "2,0,x\n\n"
            "Yellow\nFCCD56\tFEF5DD\n1,2,3\n\n"
            "Red\nE56C6C\tDARK:E56C6C\n4,5\n";
    return text;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text,
// such as \r\n for \n, is not replaced again. from must not be empty: it would be found at every
// step and the loop would never end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(LevelPack, ReadsVersion3) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    ASSERT_EQ(LevelData::levels.size(), 6u);
    EXPECT_EQ(level(2).name, "Level 2");
    EXPECT_EQ(level(2).stringdata, plainLevel(2));
    EXPECT_EQ(level(2).md5, LevelData(plainLevel(2)).md5);
    EXPECT_EQ(level(2).atomCounts, "H2");
    // A level's group is the index of its pack in levelPacks, so Yellow is 2 and Red is 3.
    EXPECT_EQ(level(3).group, 2);
    EXPECT_EQ(level(5).group, 3);

    ASSERT_EQ(LevelData::levelPacks.size(), 4u);
    EXPECT_EQ(pack(0).name, "Unassigned levels");
    // Pack 0 holds level 1 although Yellow lists that level as well.
    EXPECT_EQ(pack(0).levels, std::vector<int>{1});
    EXPECT_EQ(pack(1).name, "Layout");
    EXPECT_EQ(pack(1).color1, 0xB3B3B3u);
    // The layout pack lists its levels in the reading order of the grid, and the empty cell
    // between 3 and 5 is skipped.
    EXPECT_EQ(pack(1).levels, (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(pack(1).startLevel, 1);
    EXPECT_EQ(pack(1).layout->width(), 3);
    // get takes the column before the row.
    EXPECT_EQ(pack(1).layout->get(2, 1), 5);
    EXPECT_EQ(pack(2).name, "Yellow");
    EXPECT_EQ(pack(2).color1, 0xFCCD56u);
    EXPECT_EQ(pack(2).color2, 0xFEF5DDu);
    // DARK: before a colour asks for the darkened form of it, so the stored value is computed
    // rather than read.
    EXPECT_EQ(pack(3).color2, LevelData::darkenColor(0xE56C6C));
    EXPECT_EQ(pack(3).levels, (std::vector<int>{4, 5}));
    EXPECT_EQ(LevelData::levelLookup.size(), 5u);
}

TEST_F(LevelPack, NormalisesLineEndsAndBlankLines) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    // Comparing the written texts covers levels, layout, doors and packs in one check.
    const std::string expected = LevelData::writeLevelPack();

    std::string messy = replaceAll(version3Text(), "\n", "\r\n");
    // This runs on the result of the first replacement, where a blank line is \r\n\r\n. It becomes
    // a line of spaces and a tab with a stray \r behind it, which must still part the sections.
    messy = replaceAll(messy, "\r\n\r\n", "\r\n \t \r\n\r");
    ASSERT_TRUE(LevelData::readLevelPack(messy + "  \r\n\t"));
    EXPECT_EQ(LevelData::writeLevelPack(), expected);
}

TEST_F(LevelPack, TextWithoutLineBreakIsNoPackAndChangesNothing) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    const auto before = LevelData::levels;
    EXPECT_FALSE(LevelData::readLevelPack(plainLevel(9)));
    // Blank space at the end does not count: the line break that makes a text a pack has to have
    // something after it.
    EXPECT_FALSE(LevelData::readLevelPack(plainLevel(9) + "\n\n  "));
    // The vectors hold pointers, so equality means the very same entries and not just equal levels
    // read anew.
    EXPECT_EQ(LevelData::levels, before);
}

TEST_F(LevelPack, TextWithoutLevelsKeepsPreviousRegistry) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    const auto levels = LevelData::levels;
    const auto packs = LevelData::levelPacks;
    // The header and the layout are well formed, but no line holds a level. This is answered with
    // false, not with an exception.
    EXPECT_FALSE(LevelData::readLevelPack("LEVELPACK VERSION 3\n\nname only\n\n1\t1\n1\n"));
    EXPECT_EQ(LevelData::levels, levels);
    EXPECT_EQ(LevelData::levelPacks, packs);
    EXPECT_EQ(LevelData::levelLookup.size(), 5u);
}

TEST_F(LevelPack, FailedReadRestoresPreviousRegistry) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    const auto levels = LevelData::levels;
    const auto packs = LevelData::levelPacks;
    // Levels are read before the layout stops the read, so without the
    // restore the registry would be left half replaced.
    const std::string text = "LEVELPACK VERSION 3\n\nnew\t" + plainLevel(40) + "\n\n99999999\t2\n1\n";
    try {
        LevelData::readLevelPack(text);
        // FAIL leaves the test at once, so the checks after the try block run only when the error
        // was thrown.
        FAIL() << "an absurd layout was accepted";
    } catch (const LevelPackError& e) {
        EXPECT_NE(std::string(e.what()).find("99999999"), std::string::npos) << e.what();
    }
    EXPECT_EQ(LevelData::levels, levels);
    EXPECT_EQ(LevelData::levelPacks, packs);
    EXPECT_EQ(LevelData::levelLookup.size(), 5u);
    // The lookup is keyed by the level's text. Level 40 was read before the failure, so its entry
    // must be gone as well.
    EXPECT_EQ(LevelData::levelLookup.find(LevelData(plainLevel(40)).toString()), nullptr);
}

TEST_F(LevelPack, RepeatedLevelsMeetAtOneEntry) {
    const std::string s = plainLevel(7);
    // Cuts the string at its first padding sign, as a link would carry it; the level must be
    // recognised without the padding.
    const std::string withoutPadding = s.substr(0, s.find('='));
    const std::string text = "LEVELPACK VERSION 3\n\n"
                             "First\t" + s + "\n"
                             "second\t" + s + "\n"
                             "FIRST\t" + s + "\n"
                             "Linked\thttps://example.org/editor.php?level=" + withoutPadding + "\n"
                             "\t" + s + "\n"
                             "Other\t" + plainLevel(8) + "\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    // Entry 0, the level that is repeated five times, and Other.
    ASSERT_EQ(LevelData::levels.size(), 3u);
    // The same name in other letter case adds nothing, nor does no name.
    EXPECT_EQ(level(1).name, "First | second | Linked");
    // The entry keeps the string it was first read with, padding included, though a later line
    // spells it without.
    EXPECT_EQ(level(1).stringdata, s);
    EXPECT_EQ(level(1).md5, LevelData(s).md5);
    EXPECT_EQ(level(2).name, "Other");
}

TEST_F(LevelPack, NamesAndTheirAbsence) {
    const std::string text = "LEVELPACK VERSION 3\n\n"
                             "\t" + plainLevel(1) + "\n" +
                             plainLevel(2) + "\n"
                             "Two words name\t" + plainLevel(3) + "\n"
                             "spaced " + plainLevel(4) + "\n"
                             "only a name\t   \n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    // Four levels and entry 0: the last line has a name but no level and adds nothing.
    ASSERT_EQ(LevelData::levels.size(), 5u);
    // A level without a name is called by the first five characters of its md5.
    EXPECT_EQ(level(1).name, level(1).md5.substr(0, 5));
    EXPECT_EQ(level(2).name, level(2).md5.substr(0, 5));
    // Before a tab the name may contain spaces; without a tab, as in the line named spaced, a
    // space parts name and level.
    EXPECT_EQ(level(3).name, "Two words name");
    EXPECT_EQ(level(4).name, "spaced");

    // A made-up name is written empty.
    const std::string written = LevelData::writeLevelPack();
    EXPECT_NE(written.find("\n\t" + plainLevel(1) + "\n"), std::string::npos);
    EXPECT_NE(written.find("\n\t" + plainLevel(2) + "\n"), std::string::npos);
}

TEST_F(LevelPack, LayoutStartLevelAndDoors) {
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (int i = 1; i <= 5; ++i) {
        text += "L" + std::to_string(i) + "\t" + plainLevel(i) + "\n";
    }
    // Rows must not be empty (an empty line ends a section), so the unused
    // rows hold a 0.
    text += "\n10\t5\n0\t3\t4\n1\t2\t5\n0\n0\n0\n2,0,x;2,1\nignored line\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    const LevelDataLevelPack& layout = pack(1);
    // With no start level given, the first level in the grid is taken: row 0 reads 0, 3, 4, so it
    // is 3.
    EXPECT_EQ(layout.startLevel, 3);
    EXPECT_EQ(layout.layout->width(), 10);
    EXPECT_EQ(layout.layout->height(), 5);
    EXPECT_TRUE(layout.hasDoors);
    // Two doors give four entries, as each is filed under both orders of its cells.
    ASSERT_EQ(layout.doors.size(), 4u);
    // All five levels stand in no pack, so the doors keep their read order.
    const auto& across = *layout.doors.find("1,0:2,0");
    // Both keys must lead to one shared door object, not to two equal ones.
    EXPECT_EQ(across, *layout.doors.find("2,0:1,0"));
    EXPECT_EQ((std::vector<int>{across->ix1, across->iy1, across->ix2, across->iy2}), (std::vector<int>{1, 0, 2, 0}));
    const auto& down = *layout.doors.find("2,0:2,1");
    EXPECT_EQ((std::vector<int>{down->ix1, down->iy1, down->ix2, down->iy2}), (std::vector<int>{2, 0, 2, 1}));
}

// The key is built in a fixed buffer: the widest coordinates still fit whole.
TEST(DoorKey, NamesTheCellsInOrderWhateverTheirWidth) {
    EXPECT_EQ(doorKey(1, 0, 2, 0), "1,0:2,0");
    // An int takes at most 11 characters, so a whole key needs up to 4 × 11 + 3 = 47. The smallest
    // int is written as a difference because 2147483648 does not fit an int before the minus is
    // applied.
    EXPECT_EQ(doorKey(-3, 12, 2147483647, -2147483647 - 1), "-3,12:2147483647,-2147483648");
}

TEST_F(LevelPack, NumbersNamingNoLevelAreLeftOut) {
    // Only levels 1 and 2 exist. The grid 9, 1, -4 therefore becomes 0, 1, 0, and of 2,x,9,0,1 the
    // pack keeps 2 and 1 in that order.
    std::string text = "LEVELPACK VERSION 3\n\nA\t" + plainLevel(1) + "\nB\t" + plainLevel(2) + "\n\n" +
                       "3\t1\t7\n9\t1\t-4\n\nPack\n112233\t445566\n2,x,9,0,1\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    EXPECT_EQ(pack(1).layout->get(0, 0), 0);
    EXPECT_EQ(pack(1).layout->get(2, 0), 0);
    EXPECT_EQ(pack(1).startLevel, 1); // 7 names no level: the first of the grid
    EXPECT_EQ(pack(1).levels, std::vector<int>{1});
    EXPECT_EQ(pack(2).levels, (std::vector<int>{2, 1}));
    EXPECT_EQ(level(1).group, 2);
}

TEST_F(LevelPack, UnreadableLevelEndsItsSection) {
    const std::string broken = datatest::rawLevelString(std::vector<std::uint8_t>(40, 5));
    const std::string text = plainLevel(1) + "\n" + plainLevel(2) + "\n" + broken + "\n" + plainLevel(3) + "\n\n" +
                             plainLevel(4) + "\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    // Levels before the broken one stay, the rest of its section is
    // skipped, and the section makes no pack.
    ASSERT_EQ(LevelData::levels.size(), 4u);
    // The level after the broken one was never registered, so the level of the next section takes
    // number 3.
    EXPECT_EQ(level(3).stringdata, plainLevel(4));
    EXPECT_EQ(pack(0).levels, std::vector<int>{1});
    EXPECT_EQ(pack(1).levels, std::vector<int>{3});
}

TEST_F(LevelPack, HeaderlessListsBecomePacksWithDefaultPacks) {
    // The second list of makeLevel places splitters, which decides the content pack this level
    // falls into.
    const std::string splitterLevel = makeLevel({{{1, 1}, 6}, {{2, 1}, 1}}, {{2, 2}});
    const std::string heliumLevel = makeLevel({{{1, 1}, 20}});
    const std::string text = plainLevel(1) + "\n" + splitterLevel + "\n\n" + heliumLevel + "\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    ASSERT_EQ(LevelData::levels.size(), 4u);
    // Packs 0 to 2 come from the sections, then the five content packs.
    ASSERT_EQ(LevelData::levelPacks.size(), 8u);
    EXPECT_EQ(pack(0).name, "Unassigned levels");
    EXPECT_EQ(pack(0).levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(pack(1).name, "Layout");
    EXPECT_EQ(pack(2).name, "Helium");
    // A list without a header has no layout to read, so a default grid of 20 × 7 is filled with
    // the levels from the left of the top row.
    EXPECT_EQ(pack(1).layout->width(), 20);
    EXPECT_EQ(pack(1).layout->height(), 7);
    EXPECT_EQ(pack(1).layout->get(1, 0), 2);
    EXPECT_EQ(pack(1).startLevel, 1);
    // The start level is a registry number, not a place within the pack: this pack's first level
    // is number 3.
    EXPECT_EQ(pack(2).startLevel, 3);
    EXPECT_EQ(pack(3).name, "Movement");
    EXPECT_EQ(pack(3).color2, LevelData::guessColor2(0xFCCD56));
    // Levels are filed into the five content packs by what they hold.
    EXPECT_EQ(level(1).group, 3);
    EXPECT_EQ(level(2).group, 4);
    EXPECT_EQ(level(3).group, 7);
    EXPECT_EQ(pack(7).levels, std::vector<int>{3});
}

TEST_F(LevelPack, OlderVersionsFileLevelsIntoDefaultPacks) {
    const std::string levelsList = "Plain\t" + plainLevel(1) + "\n" +
                                   "Split\t" + makeLevel({{{0, 0}, 6}, {{0, 1}, 1}}, {{1, 1}}) + "\n" +
                                   "Bond\t" + makeLevel({{{0, 0}, 7}, {{0, 1}, 2}}, {}, {{1, 1}}) + "\n" +
                                   "Turn\t" + makeLevel({{{0, 0}, 8}, {{0, 1}, 3}}, {}, {}, {{1, 1}}) + "\n" +
                                   "Many\t" + makeLevel({{{0, 0}, 6}, {{0, 1}, 1}, {{0, 2}, 1}, {{0, 3}, 1}}) + "\n";
    const std::string layout = "5\t1\n1\t2\t3\t4\t5\n";
    // Version 1 puts the layout before the levels it names, so its numbers can only be resolved
    // once the later section has been read.
    const std::string version1 = "LEVELPACK VERSION 1\n\n" + layout + "\n" + levelsList;
    // Version 2 gives its layouts titles, yet packs 0 and 1 keep the fixed names checked below.
    const std::string version2 = "LEVELPACK VERSION 2\n\n" + levelsList + "\nPacks\n1\t1\n1\n\nCampaign\n" + layout;

    for (const std::string& text : {version1, version2}) {
        ASSERT_TRUE(LevelData::readLevelPack(text));
        ASSERT_EQ(LevelData::levelPacks.size(), 7u);
        EXPECT_EQ(pack(0).name, "Unassigned levels");
        EXPECT_EQ(pack(1).name, "Layout");
        EXPECT_EQ(pack(1).levels, (std::vector<int>{1, 2, 3, 4, 5}));
        const std::string names[] = {"Movement", "Splitters", "Bonders", "Turners", "Multiple molecules"};
        // The levels are written in the order of the content packs, so level g - 1 belongs to pack
        // g: Plain is level 1 in pack 2 and Many is level 5 in pack 6.
        for (int g = 2; g <= 6; ++g) {
            EXPECT_EQ(pack(g).name, names[g - 2]);
            EXPECT_EQ(level(g - 1).group, g) << level(g - 1).name;
            EXPECT_EQ(pack(g).levels, std::vector<int>{g - 1});
        }
    }
    // Version 1 gives pack 0 a one-level layout; version 2 names its layouts.
    ASSERT_TRUE(LevelData::readLevelPack(version1));
    EXPECT_EQ(pack(0).layout->width(), 18);
    EXPECT_EQ(pack(0).layout->get(0, 0), 1);
    EXPECT_EQ(pack(0).startLevel, 1);
}

TEST_F(LevelPack, DoorsPointFromTheHigherGroup) {
    // Layout: 1 2 / 3 4 with doors 1|2, 1/3 and 2/4; levels 1, 2 in group 3,
    // level 3 in group 2, level 4 in group 4.
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (int i = 1; i <= 4; ++i) {
        text += "L" + std::to_string(i) + "\t" + plainLevel(i) + "\n";
    }
    text += "\n2\t2\n1\t2\n3\t4\n1,0,x;0,1,y;1,1\n\n"
            "Two\n111111\t222222\n3\n\nThree\n333333\t444444\n1,2\n\nFour\n555555\t666666\n4\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    // The key names a door but not its direction. That shows in the stored cells, where the first
    // is the one in the higher group.
    const auto cells = [](const char* key) {
        const auto& door = *pack(1).doors.find(key);
        return std::vector<int>{door->ix1, door->iy1, door->ix2, door->iy2};
    };
    EXPECT_EQ(cells("0,0:1,0"), (std::vector<int>{0, 0, 1, 0})); // same group: as read
    EXPECT_EQ(cells("0,0:0,1"), (std::vector<int>{0, 0, 0, 1})); // group 3 over group 2
    EXPECT_EQ(cells("1,0:1,1"), (std::vector<int>{1, 1, 1, 0})); // group 4 over group 3
}

TEST_F(LevelPack, WriterTrimsLayoutAndEndsCellsWithTabs) {
    // The grid is declared as 6 × 4, but levels stand only in its first two columns and rows.
    std::string text = "LEVELPACK VERSION 3\n\nA\t" + plainLevel(1) + "\nB\t" + plainLevel(2) + "\n\n" +
                       "6\t4\t2\t1\n0\t1\t0\t0\n2\t0\t0\t0\n0\n0\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    // Only empty columns on the right and empty rows at the bottom go. The leading 0 of the first
    // row has to stay, or level 1 would move to column 0; start level and fourth number are kept.
    EXPECT_EQ(LevelData::writeLayout(1), "2\t2\t2\t1\n0\t1\t\n2\t0\t\n");
}

TEST_F(LevelPack, WrittenPackReadsBackUnchanged) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    const std::string first = LevelData::writeLevelPack();
    // The lambda is called on the spot, so the identities are taken before the next read replaces
    // the levels.
    const std::vector<std::string> md5s = [] {
        std::vector<std::string> out;
        for (std::size_t n = 1; n < LevelData::levels.size(); ++n) {
            out.push_back(LevelData::levels[n]->md5);
        }
        return out;
    }();
    ASSERT_TRUE(LevelData::readLevelPack(first));
    EXPECT_EQ(LevelData::writeLevelPack(), first);
    for (std::size_t n = 1; n < LevelData::levels.size(); ++n) {
        // md5s has no entry for 0, so level n is found at n - 1.
        EXPECT_EQ(LevelData::levels[n]->md5, md5s[n - 1]);
    }
}

TEST_F(LevelPack, PackColoursSurviveSaveAndLoad) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    // Both colours are copied, because the packs they come from are replaced in the loop.
    const std::uint32_t yellow = pack(2).color1;
    const std::uint32_t darkRed = pack(3).color2;
    // Three rounds show a change that adds up, such as darkening an already darkened colour on
    // each load.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(LevelData::readLevelPack(LevelData::writeLevelPack()));
    }
    EXPECT_EQ(pack(2).color1, yellow);
    // A colour is written as six hex digits, so only its lower 24 bits can come back.
    EXPECT_EQ(pack(3).color2 & 0xFFFFFF, darkRed & 0xFFFFFF);
    // The leading zero must be written to keep the six digits.
    EXPECT_EQ(LevelData::encodeColor(0x0A0B0C), "0A0B0C");
    EXPECT_EQ(LevelData::decodeColor(LevelData::encodeColor(0xFCCD56)), 0xFCCD56u);
}

TEST_F(LevelPack, DoorsSurviveSaveAndLoad) {
    // Level 2 (group 2) left of level 1 (group 3), level 3 (group 2) above
    // level 1: made one-way, both doors hold their left or upper cell second,
    // so naming a door by its second cell would move it on reading.
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (int i = 1; i <= 3; ++i) {
        text += "L" + std::to_string(i) + "\t" + plainLevel(i) + "\n";
    }
    // The grid is 0, 3 over 2, 1, so both doors start from level 1 at (1,1): one goes left to
    // level 2 at (0,1), the other up to level 3 at (1,0).
    text += "\n2\t2\n0\t3\n2\t1\n1,1,x;1,1,y\n\nLow\n111111\t222222\n2,3\n\nHigh\n333333\t444444\n1\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    // Lists the stored cells in the order of the doors map, so a later comparison notices a turned
    // door as well as a lost one.
    const auto doorCells = [] {
        std::vector<std::vector<int>> out;
        for (const auto& [key, door] : pack(1).doors) {
            out.push_back({door->ix1, door->iy1, door->ix2, door->iy2});
        }
        return out;
    };
    const auto before = doorCells();
    ASSERT_EQ(before.size(), 4u);
    // Level 1 is in the higher group, so its cell comes first although it lies on the right.
    EXPECT_EQ(before[0], (std::vector<int>{1, 1, 0, 1}));

    // The writer has to name a door by its right or lower cell. Written as 0,1,x, the door to the
    // left would be read as joining (-1,1) and (0,1).
    ASSERT_TRUE(LevelData::readLevelPack(LevelData::writeLevelPack()));
    EXPECT_EQ(doorCells(), before);
    EXPECT_NE(pack(1).doors.find("0,1:1,1"), nullptr);
    EXPECT_NE(pack(1).doors.find("1,0:1,1"), nullptr);
}

TEST_F(LevelPack, AppendLevelsExtendsTheRegistryWithoutAPack) {
    ASSERT_TRUE(LevelData::readLevelPack(version3Text()));
    const std::size_t packs = LevelData::levelPacks.size();
    // The text is a bare list of levels. The first is new and gets the next free number, 6, while
    // the second is already level 1 and only adds its name there.
    LevelData::appendLevels("New\t" + plainLevel(30) + "\nAgain\t" + plainLevel(1) + "\n");
    ASSERT_EQ(LevelData::levels.size(), 7u);
    EXPECT_EQ(level(6).name, "New");
    // Group 0 marks a level that stands in no pack.
    EXPECT_EQ(level(6).group, 0);
    EXPECT_EQ(level(1).name, "Level 1 | Again");
    EXPECT_EQ(LevelData::levelPacks.size(), packs);
}

} // namespace
