#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFixtures.h"
#include "data/LevelData.h"
#include "data/LevelStringError.h"
#include "data/Md5.h"

using datatest::rawLevelString;

namespace {

// Written by another zlib binding, with its identity computed elsewhere:
// cells C at (0,0), H at (0,1)..(0,3), player C at (0,4), player He at
// (9,8), He at (9,9), floor elsewhere; one bonder at corner (10, 10).
const std::string kForeignLevel = "BeNpjYWRk5GSlJRARZmCsYAAAaM0Cgg==";
const std::string kForeignMd5 = "7a467cc5434254230fb0cea6cb428e86";

// 100 floor cells followed by the given bytes.
std::vector<std::uint8_t> floorCells(const std::vector<std::uint8_t>& tail = {}) {
    std::vector<std::uint8_t> body;
    body.reserve(100 + tail.size());
    body.resize(100, 5);
    for (const std::uint8_t b : tail) {
        body.push_back(b);
    }
    return body;
}

std::vector<std::uint8_t> inflatedBody(const std::string& levelString) {
    return Zlib::inflate(Base64::decode(levelString.substr(1)), 1 << 20).bytes;
}

TEST(LevelString, ReadsForeignLevelStringExactly) {
    LevelData level(kForeignLevel);
    EXPECT_EQ(level.md5, kForeignMd5);
    EXPECT_EQ(level.atomCounts, "C2H3 He2");
    EXPECT_EQ(level.tiles->get(0, 0), 4);
    EXPECT_EQ(level.tiles->get(0, 4), 9);
    EXPECT_EQ(level.tiles->get(9, 8), 20);
    EXPECT_EQ(level.tiles->get(5, 5), 5);
    EXPECT_TRUE(level.splitters.empty());
    ASSERT_EQ(level.bonders.size(), 1u);
    EXPECT_EQ(level.bonders[0], (CornerPoint{10, 10}));
    EXPECT_TRUE(level.rotators.empty());
}

TEST(LevelString, GridWithTwoEmptyListsRoundTripsWithoutRotatorByte) {
    std::vector<std::uint8_t> body = floorCells({0, 0});
    body[10 * 3 + 7] = 6; // cell (3, 7): byte 10·x + y, column by column
    LevelData level(rawLevelString(body));
    EXPECT_EQ(level.tiles->get(3, 7), 6);
    EXPECT_EQ(level.tiles->get(7, 3), 5);
    EXPECT_TRUE(level.splitters.empty() && level.bonders.empty() && level.rotators.empty());

    const std::string written = level.toString();
    EXPECT_EQ(written[0], 'B');
    EXPECT_EQ(inflatedBody(written), body);
}

TEST(LevelString, CornerPiecesRoundTrip) {
    LevelData level(datatest::makeLevel({}, {{10, 10}, {0, 0}}, {{3, 4}}, {}));
    EXPECT_EQ(level.splitters, (std::vector<CornerPoint>{{10, 10}, {0, 0}}));
    EXPECT_EQ(level.bonders, (std::vector<CornerPoint>{{3, 4}}));
    // Corner (10, 10) is byte 120, the largest valid point byte; an empty
    // rotator list is left out of the stream.
    const std::vector<std::uint8_t> body = inflatedBody(level.toString());
    ASSERT_EQ(body.size(), 100u + 3 + 2);
    EXPECT_EQ(body[101], 120);
    EXPECT_EQ(body[104], 4 * 11 + 3);

    level.rotators = {{5, 6}};
    LevelData again(level.toString());
    EXPECT_EQ(again.rotators, (std::vector<CornerPoint>{{5, 6}}));
}

TEST(LevelString, IdentityIgnoresLinkPrefixAndPadding) {
    const std::string withoutPadding = kForeignLevel.substr(0, kForeignLevel.size() - 2);
    const std::string forms[] = {
        kForeignLevel,
        "https://example.org/editor.php?level=" + kForeignLevel,
        "anything?x=1&level=" + withoutPadding,
        withoutPadding,
        // A "?" without "level=" loses only what precedes it.
        "?" + kForeignLevel,
        "see here?" + kForeignLevel,
    };
    for (const std::string& form : forms) {
        LevelData level(form);
        EXPECT_EQ(level.md5, kForeignMd5) << form;
        EXPECT_EQ(level.atomCounts, "C2H3 He2") << form;
    }
}

TEST(LevelString, IdentityIsTakenFromTheTextAsGiven) {
    LevelData level(kForeignLevel);
    const std::string reencoded = level.toString();
    ASSERT_NE(reencoded, kForeignLevel); // another compressor, another text
    EXPECT_NE(LevelData(reencoded).md5, level.md5);
}

TEST(LevelString, EmptyStringChangesNothingButCreatesGrid) {
    for (const std::string empty : {"", "https://example.org/editor.php?level="}) {
        LevelData fresh;
        fresh.fromString(empty);
        ASSERT_TRUE(fresh.tiles.has_value());
        EXPECT_EQ(fresh.tiles->get(4, 4), 0);
        EXPECT_TRUE(fresh.md5.empty());

        LevelData parsed(kForeignLevel);
        parsed.fromString(empty);
        EXPECT_EQ(parsed.md5, kForeignMd5);
        EXPECT_EQ(parsed.atomCounts, "C2H3 He2");
        EXPECT_EQ(parsed.bonders.size(), 1u);
    }
}

TEST(LevelString, FormulaFromCellsInHillOrder) {
    const struct {
        datatest::Cells cells;
        const char* formula;
    } cases[] = {
        {{}, ""},
        {{{{0, 0}, 1}, {{1, 0}, 6}, {{2, 0}, 2}}, "H2O"},
        {{{{0, 0}, 4}, {{1, 0}, 1}, {{2, 0}, 1}, {{3, 0}, 1}, {{4, 0}, 6}, {{5, 0}, 19}, {{6, 0}, 20}}, "CH4 He2"},
        {{{{0, 0}, 19}}, " He"},
        {{{{0, 0}, 17}, {{0, 1}, 16}, {{0, 2}, 8}, {{0, 3}, 7}, {{0, 4}, 15}, {{0, 5}, 18}}, "NOP2S2"},
        // Switchers and unknown codes carry no atom.
        {{{{0, 0}, 10}, {{0, 1}, 11}, {{0, 2}, 0xFF}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelData(datatest::makeLevel(c.cells)).atomCounts, c.formula) << c.formula;
    }
}

TEST(LevelString, CellBytesAreSignedAndKeepLow24Bits) {
    std::vector<std::uint8_t> body = floorCells();
    body[0] = 0xFF;
    body[1] = 0x80;
    LevelData level(rawLevelString(body));
    EXPECT_EQ(level.tiles->get(0, 0), 0xFFFFFF);
    EXPECT_EQ(level.tiles->get(0, 1), 0xFFFF80);
    EXPECT_EQ(inflatedBody(level.toString())[0], 0xFF);
}

TEST(LevelString, PointLists) {
    const struct {
        std::vector<std::uint8_t> tail;
        std::vector<CornerPoint> splitters;
        std::vector<CornerPoint> bonders;
    } cases[] = {
        {{}, {}, {}},
        {{2, 0, 12}, {{0, 0}, {1, 1}}, {}},
        // A count byte of 128 or more reads as negative: an empty list, and
        // the next byte counts the next list.
        {{0x80, 1, 2, 1, 3}, {}, {{2, 0}}},
        // Bytes after the last list are ignored.
        {{1, 5, 0, 0, 9, 9, 9}, {{5, 0}}, {}},
        // Point bytes outside the lattice (121..127, negative) are dropped.
        {{3, 121, 0xFF, 13}, {{2, 1}}, {}},
        {{0, 1, 60}, {}, {{5, 5}}},
    };
    for (const auto& c : cases) {
        LevelData level(rawLevelString(floorCells(c.tail)));
        EXPECT_EQ(level.splitters, c.splitters);
        EXPECT_EQ(level.bonders, c.bonders);
    }
}

TEST(LevelString, TruncatedDataRaisesEndOfFileAfterPartialOverwrite) {
    LevelData level(kForeignLevel);
    std::vector<std::uint8_t> shortBody(50, 2);
    const std::string truncated = rawLevelString(shortBody);
    EXPECT_THROW(level.fromString(truncated), LevelStringError);
    // The identity is taken before the cells run out, and the cells read
    // so far stay written.
    EXPECT_EQ(level.md5, Md5::hex(truncated));
    EXPECT_EQ(level.tiles->get(0, 0), 2);
    EXPECT_EQ(level.tiles->get(9, 9), 19);

    // A point list that promises more points than follow is truncated too.
    EXPECT_THROW(LevelData{rawLevelString(floorCells({3, 1}))}, LevelStringError);
}

TEST(LevelString, UnreadableBodiesAreRefused) {
    // A few bytes of text that would inflate to megabytes.
    const std::string bomb = rawLevelString(std::vector<std::uint8_t>(4 << 20, 5));
    ASSERT_LT(bomb.size(), 10000u);
    const std::string cases[] = {
        bomb,
        "B",
        "Bnot a zlib stream at all",
        // A valid stream cut short.
        kForeignLevel.substr(0, 20),
    };
    for (const std::string& text : cases) {
        LevelData level;
        EXPECT_THROW(level.fromString(text), LevelStringError) << text.substr(0, 40);
    }
}

std::string letters(const std::string& columns) {
    // Ten letters per column, x from 0.
    return "A" + columns;
}

TEST(LevelString, FormatAReadsLettersAndTurnsCornerCodesIntoPoints) {
    // Column 0: B (1, H), G (6, player H), then corner codes: L (11, splitter
    // upper-left), O (14, splitter lower-right), Q (16, bonder upper-left),
    // T (19, bonder lower-right), then floor. Other columns floor; one "*"
    // that is no letter.
    std::string columns = "BGLOQTFFFF";
    for (int x = 1; x < 10; ++x) {
        columns += "FFFFFFFFFF";
    }
    columns[10 * 4 + 2] = '*';
    LevelData level(letters(columns));
    EXPECT_EQ(level.tiles->get(0, 0), 1);
    EXPECT_EQ(level.tiles->get(0, 1), 6);
    for (int y = 2; y <= 5; ++y) {
        EXPECT_EQ(level.tiles->get(0, y), 5) << y;
    }
    EXPECT_EQ(level.tiles->get(4, 2), 0xFFFFFF);
    EXPECT_EQ(level.splitters, (std::vector<CornerPoint>{{0, 2}, {1, 4}}));
    EXPECT_EQ(level.bonders, (std::vector<CornerPoint>{{0, 4}, {1, 6}}));
    EXPECT_TRUE(level.rotators.empty());
    // The formula is counted from the letters as read: Q (16) and T (19)
    // are player phosphorus and helium codes before they become bonders.
    EXPECT_EQ(level.atomCounts, "H2P He");
    EXPECT_EQ(level.md5, Md5::hex(letters(columns)));

    // Written back, it is an ordinary format "B" level.
    LevelData again(level.toString());
    EXPECT_EQ(again.tiles, level.tiles);
    EXPECT_EQ(again.bonders, level.bonders);
}

TEST(LevelString, ShortFormatAIsTruncated) {
    LevelData level;
    EXPECT_THROW(level.fromString(letters(std::string(50, 'F'))), LevelStringError);
}

} // namespace
