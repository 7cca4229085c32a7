/*
 * Loads a small level pack text into the static registry of LevelData and asks it about groups,
 * colours, completion and the visibility of bonus levels. Completion marks are kept apart from the
 * registry: they are stored under a level's md5 and reach the queries by pointer, either directly
 * or through a MapContext. The tests change marks, layout and registry between queries, so the
 * order of steps inside a test matters. The mark store and the colour helpers are also tested
 * alone, without a pack.
 */
#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "data/LevelData.h"

using datatest::plainLevel;

namespace {

class Registry : public datatest::RegistryTest {
protected:
    // Campaign row of levels 1 to 3 above a bonus row holding level 4.
    void SetUp() override {
        RegistryTest::SetUp();
        std::string text = "LEVELPACK VERSION 3\n\n";
        for (int i = 1; i <= 4; ++i) {
            text += "L" + std::to_string(i) + "\t" + plainLevel(i) + "\n";
        }
        // The layout is 3 columns by 2 rows; the second row's line lists only two cells, an empty
        // one and level 4. The pack block after it has a name, two colours and the numbers of its
        // levels.
        text += "\n3\t2\t1\t1\n1\t2\t3\n0\t4\n\nPack\nFCCD56\tFEF5DD\n1,2,3,4\n";
        ASSERT_TRUE(LevelData::readLevelPack(text));
    }

    // Index 0 of levels is a placeholder record, so n is the level's number as the layout writes
    // it. The pack must be read before this is called.
    void complete(int n) { marks[LevelData::levels[static_cast<std::size_t>(n)]->md5] = 1; }

    CompletionMarks marks;
};

TEST_F(Registry, QueriesOfNumbersOutsideTheLists) {
    // Gives record 0 a colour of its own, so the grey expected below shows that group 0 does not
    // use what is stored there.
    LevelData::levelPacks[0]->color1 = 0x123456;
    EXPECT_EQ(LevelData::getGroupColor1(0), 0xFFB3B3B3u);
    EXPECT_EQ(LevelData::getGroupColor2(0), 0xFFB3B3B3u);
    // The one pack of the text is group 2, and its file colours come back with the alpha byte FF
    // added.
    EXPECT_EQ(LevelData::getGroupColor1(2), 0xFFFCCD56u);
    EXPECT_EQ(LevelData::getGroupColor2(2), 0xFFFEF5DDu);
    EXPECT_EQ(LevelData::getGroupColor1(99), 0xFFB3B3B3u);
    EXPECT_EQ(LevelData::getGroupColor2(-1), 0xFFB3B3B3u);
    EXPECT_EQ(LevelData::getGroup(0), 0);
    EXPECT_EQ(LevelData::getGroup(3), 2);
    EXPECT_EQ(LevelData::getGroup(99), 0);

    // Level 0's record has an empty identity; a mark under it means nothing.
    marks[""] = 1;
    // An entry that exists with the value 0 must count as not completed, just like a missing one.
    marks[LevelData::levels[2]->md5] = 0;
    EXPECT_FALSE(LevelData::isCompleted(0, &marks));
    EXPECT_FALSE(LevelData::isCompleted(2, &marks));
    EXPECT_FALSE(LevelData::isCompleted(99, &marks));
    EXPECT_FALSE(LevelData::isCompleted(1, nullptr));
    complete(1);
    EXPECT_TRUE(LevelData::isCompleted(1, &marks));
}

// A mark is completed when it is there and not 0, whatever else the store
// holds; the developer key turns completed to 0 and anything else to 1.
TEST(CompletionMarks, CompletedAndToggledByTheirValue) {
    struct Case {
        const char* identity;
        bool completed;
        int toggled;
    };
    CompletionMarks marks{{"one", 1}, {"zero", 0}, {"seven", 7}, {"negative", -1}};
    // Each identity is used once, because toggling changes the store. Toggling "absent" has to
    // create its entry with 1, or the find below would have nothing to point at.
    for (const Case& c : {Case{"one", true, 0}, Case{"zero", false, 1}, Case{"seven", true, 0},
                          Case{"negative", true, 0}, Case{"absent", false, 1}}) {
        SCOPED_TRACE(c.identity);
        EXPECT_EQ(marks.isCompleted(c.identity), c.completed);
        marks.toggleCompleted(c.identity);
        EXPECT_EQ(marks.find(c.identity)->second, c.toggled);
    }
    // The loop has already turned "zero" to 1, so this shows that marking a completed level again
    // keeps 1 and does not toggle it; "new" has no entry yet.
    marks.markCompleted("zero");
    marks.markCompleted("new");
    EXPECT_EQ(marks.find("zero")->second, 1);
    EXPECT_EQ(marks.find("new")->second, 1);
}

TEST_F(Registry, BonusLevelsVisibility) {
    MapContext context;
    context.completed = &marks;
    EXPECT_FALSE(LevelData::bonusLevelsVisible(context));
    context.unlockall = true;
    EXPECT_TRUE(LevelData::bonusLevelsVisible(context));
    context.unlockall = false;

    complete(1);
    complete(2);
    EXPECT_FALSE(LevelData::bonusLevelsVisible(context));
    complete(3); // level 4 stands in the bonus row and is not needed
    EXPECT_TRUE(LevelData::bonusLevelsVisible(context));
    EXPECT_FALSE(LevelData::allBonusLevelsCompleted(&marks));
    complete(4);
    EXPECT_TRUE(LevelData::allBonusLevelsCompleted(&marks));

    // One pass sets expoMode and the other justEditor. Either one alone hides the bonus levels,
    // even with unlockall set and every level completed.
    for (const bool expo : {true, false}) {
        MapContext hidden = context;
        hidden.unlockall = true;
        hidden.expoMode = expo;
        hidden.justEditor = !expo;
        EXPECT_FALSE(LevelData::bonusLevelsVisible(hidden));
    }
}

TEST_F(Registry, LayoutWithoutBonusRows) {
    // With no bonus rows there is no bonus level left to complete, so the first query is true at
    // once. Level 4's row now counts as a main row, and level 4 is needed for visibility.
    LevelData::levelPacks[1]->bonusLevelsHeight = 0;
    EXPECT_TRUE(LevelData::allBonusLevelsCompleted(&marks));
    MapContext context;
    context.completed = &marks;
    for (int n = 1; n <= 3; ++n) {
        complete(n);
    }
    EXPECT_FALSE(LevelData::bonusLevelsVisible(context));
    complete(4);
    EXPECT_TRUE(LevelData::bonusLevelsVisible(context));

    // An empty grid holds no main level that could be unfinished, so even a context that was not
    // given the marks gets true.
    LevelData::levelPacks[1]->layout.emplace(0, 0);
    EXPECT_TRUE(LevelData::bonusLevelsVisible(MapContext{}));
}

// The map asks every frame and the answer is kept between asks: each change
// to what it is read from must show in the next answer.
TEST_F(Registry, BonusLevelsVisibilityFollowsEveryChangeToWhatItReads) {
    MapContext context;
    context.completed = &marks;
    // Captures the context by reference, so each call sees the marks pointer as it stands at that
    // moment.
    auto visible = [&] { return LevelData::bonusLevelsVisible(context); };
    for (int n = 1; n <= 3; ++n) complete(n);
    ASSERT_TRUE(visible());

    // Marks: written, copied, moved out of and cleared.
    marks[LevelData::levels[2]->md5] = 0;
    EXPECT_FALSE(visible());
    complete(2);
    EXPECT_TRUE(visible());
    CompletionMarks copy = marks;
    context.completed = &copy;
    EXPECT_TRUE(visible());
    // Only the copy loses the mark: it answers false, and the original still answers true once the
    // context points back to it.
    copy[LevelData::levels[1]->md5] = 0;
    EXPECT_FALSE(visible());
    context.completed = &marks;
    EXPECT_TRUE(visible());
    CompletionMarks moved = std::move(marks);
    EXPECT_FALSE(visible()) << "what a move leaves behind is not the marks it held";
    context.completed = &moved;
    EXPECT_TRUE(visible());
    moved.clear();
    EXPECT_FALSE(visible());
    // Refills the same object that was moved from, so the answer has to follow the contents and
    // not just the address of the store.
    marks = CompletionMarks{{LevelData::levels[1]->md5, 1}, {LevelData::levels[2]->md5, 1},
                            {LevelData::levels[3]->md5, 1}};
    context.completed = &marks;
    EXPECT_TRUE(visible());
    marks.toggleCompleted(LevelData::levels[3]->md5);
    EXPECT_FALSE(visible());
    marks.toggleCompleted(LevelData::levels[3]->md5);
    EXPECT_TRUE(visible());

    // Layout: a main cell given the bonus level, or the bonus row made a main one.
    CellGrid& layout = *LevelData::levelPacks[1]->layout;
    // Level 4 has no mark in this store, so putting it into a main cell makes the main rows
    // incomplete.
    layout.set(2, 0, 4);
    EXPECT_FALSE(visible());
    layout.set(2, 0, 3);
    EXPECT_TRUE(visible());
    LevelData::levelPacks[1]->bonusLevelsHeight = 0;
    EXPECT_FALSE(visible());
    LevelData::levelPacks[1]->bonusLevelsHeight = 1;
    EXPECT_TRUE(visible());

    // Registry: read again with another level in the third place.
    std::string text = "LEVELPACK VERSION 3\n\n";
    // Level 3 now comes from another level string and so has another md5. The old mark no longer
    // fits it until complete(3) writes one under the new identity.
    for (int i : {1, 2, 5, 4}) text += "L" + std::to_string(i) + "\t" + plainLevel(i) + "\n";
    text += "\n3\t2\t1\t1\n1\t2\t3\n0\t4\n\nPack\nFCCD56\tFEF5DD\n1,2,3,4\n";
    ASSERT_TRUE(LevelData::readLevelPack(text));
    EXPECT_FALSE(visible());
    complete(3);
    EXPECT_TRUE(visible());
}

TEST(PackColours, PaleAndDarkVariants) {
    // Inputs carry no alpha and both results have FF. The dark values equal 85% of each channel,
    // rounded down: 255 gives 216 (D8) and 128 gives 108 (6C).
    const struct {
        std::uint32_t color, pale, dark;
    } cases[] = {
        {0xFF0000, 0xFFFFCCCC, 0xFFD80000},
        {0x808080, 0xFFFFFFFF, 0xFF6C6C6C},
        {0x000000, 0xFFFFFFFF, 0xFF000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelData::guessColor2(c.color), c.pale) << std::hex << c.color;
        EXPECT_EQ(LevelData::darkenColor(c.color), c.dark) << std::hex << c.color;
    }
    // The DARK: form returns the darkened colour with its alpha byte, while plain hex comes back
    // without one, even when eight digits are given. Text that is no hex number gives 0.
    EXPECT_EQ(LevelData::decodeColor("DARK:FF0000"), 0xFFD80000u);
    EXPECT_EQ(LevelData::decodeColor("fccd56"), 0xFCCD56u);
    EXPECT_EQ(LevelData::decodeColor("FFFCCD56"), 0xFCCD56u);
    EXPECT_EQ(LevelData::decodeColor("nothing"), 0u);
    EXPECT_EQ(LevelData::decodeColor(""), 0u);
}

} // namespace
