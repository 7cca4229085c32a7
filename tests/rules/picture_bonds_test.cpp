// The bonds of a molecule shown as a picture: the greedy passes of the
// attract mode's slides and of the credits roll, and the exact search that
// finishes what they leave unpaired.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "rules/PictureBonds.h"
#include "rules/Rules.h"

namespace {

using rules::PictureBonds;
using rules::PuzzleState;

PuzzleState startUp(const std::vector<std::string>& rows) {
    return rules::Rules::initialState(*fixture::board({rows}));
}

std::vector<std::string> picture(const std::vector<std::string>& rows, const PuzzleState& state) {
    return fixture::picture(*fixture::board({rows}), state, static_cast<int>(rows[0].size()),
                            static_cast<int>(rows.size()));
}

struct PictureCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> slide;   // as the attract mode shows it
    std::vector<std::string> credits; // as the credits roll shows it
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

const PictureCase kCases[] = {
    // The slide's pass lowers the partner it wants past oxygen's two
    // electrons before it meets the second oxygen; the credits' pass pairs
    // them whole.
    {"oxygen", {"oo"}, {"o=o"}, {"o=o"}},
    // Neither pass lets sulphur take part.
    {"sulphuric acid",
     {"..o..", "hosoh", "..o.."},
     {". . o . .", "    2", "h-o-s-o-h", "    2", ". . o . ."},
     {". . o . .", "    2", "h-o-s-o-h", "    2", ". . o . ."}},
    // Three hydrogens cannot pair up: each pass's picture stays as it was.
    {"no pairing at all", {"hhh"}, {"h-h h"}, {"h-h h"}},
    // The passes already pair water whole.
    {"water", {"hoh"}, {"h-o-h"}, {"h-o-h"}},
    // Carbon's four electrons to one nitrogen: a triple bond at most.
    {"hydrogen cyanide", {"hcn"}, {"h-c3n"}, {"h-c3n"}},
};

class Pictures : public testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, BondAsPictured) {
    const PictureCase& c = GetParam();
    PuzzleState slide = startUp(c.rows);
    PictureBonds::bondSlide(slide);
    EXPECT_EQ(picture(c.rows, slide), c.slide) << "the slide";
    PuzzleState credits = startUp(c.rows);
    PictureBonds::bondCreditsPicture(credits);
    EXPECT_EQ(picture(c.rows, credits), c.credits) << "the credits";
}

INSTANTIATE_TEST_SUITE_P(Table, Pictures, testing::ValuesIn(kCases));

// The slide's bonds come after the level's own in its lifetime list, so the
// level can make them itself in the same order.
TEST(PictureBonds, TheSlidesBondsFollowTheStartUpBonds) {
    const std::vector<std::string> rows = {"..o..", "hosoh", "..o.."};
    const PuzzleState before = startUp(rows);
    PuzzleState slide = before;
    PictureBonds::bondSlide(slide);
    ASSERT_GT(slide.lifetimeBonds.size(), before.lifetimeBonds.size());
    for (size_t i = 0; i < before.lifetimeBonds.size(); ++i) EXPECT_EQ(slide.lifetimeBonds[i], before.lifetimeBonds[i]);
    PuzzleState replayed = before;
    for (size_t i = before.lifetimeBonds.size(); i < slide.lifetimeBonds.size(); ++i)
        rules::Rules::bond(replayed, slide.lifetimeBonds[i]);
    EXPECT_EQ(replayed, slide);
}

TEST(PictureBonds, TheSearchPairsEveryElectronOrGivesUp) {
    // Nothing left to pair: nothing to add.
    const auto none = PictureBonds::finish(startUp({"hoh"}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // An odd number of free electrons never pairs.
    EXPECT_FALSE(PictureBonds::finish(startUp({"hhh"})));
    // Nitrogen's two electrons left have no partner with one to spare.
    EXPECT_FALSE(PictureBonds::finish(startUp({"nh"})));
    // A carbon at the end of a chain holds three bonds to its one
    // neighbour at most.
    EXPECT_FALSE(PictureBonds::finish(startUp({"cccc"})));
    // Acetylene: the single bond of the start-up becomes a triple one.
    const auto triple = PictureBonds::finish(startUp({"hcch"}));
    ASSERT_TRUE(triple);
    PuzzleState state = startUp({"hcch"});
    for (const rules::AtomPair& pair : *triple) rules::Rules::bond(state, pair);
    EXPECT_EQ(picture({"hcch"}, state), std::vector<std::string>({"h-c3c-h"}));
}

// A table line could hold a board full of atoms: the search stays small
// whatever it is given, and anything it answers pairs every electron.
TEST(PictureBonds, AFullBoardIsAnsweredWithinTheSearchsBound) {
    const std::vector<std::vector<std::string>> boards = {
        std::vector<std::string>(10, std::string(10, 'c')),
        std::vector<std::string>(10, std::string(10, 'n')),
        // Sulphur all round a few others: no pairing, found only after the
        // longest search of many such boards tried.
        {"ssssssssss", "ssssssssss", "ssssssssss", "shssssssss", "ssssssssss", "ssssssssss", "ssssssssss",
         "ssssssspss", "ssssssssss", "sssssossss"},
    };
    for (const auto& rows : boards) {
        SCOPED_TRACE(rows[0]);
        const auto bonds = PictureBonds::finish(startUp(rows));
        if (!bonds) continue;
        PuzzleState finished = startUp(rows);
        for (const rules::AtomPair& pair : *bonds) rules::Rules::bond(finished, pair);
        EXPECT_TRUE(PictureBonds::allPaired(finished));
    }
}

} // namespace
