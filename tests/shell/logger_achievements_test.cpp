/*
 * Checks which achievements are granted on solving a level, on examining the save slot and at game
 * start. The tests register levels, arrange them on a map and mark completions in G::saveData
 * under each level's md5, so a level must be registered before it can be marked. The recording
 * binding in steam then shows what was asked and set. Levels, slot and recorder are shared state,
 * which the table-driven tests renew for each case.
 */
#include "shell/logger_fixture.h"

#include <nlohmann/json.hpp>

using namespace loggertest;

namespace {

// The number is an index into LevelData::levels and is not checked. Entry 0 is null in the lists
// built below, so valid numbers start at 1.
const std::string& md5OfLevel(int n) { return LevelData::levels[static_cast<std::size_t>(n)]->md5; }

TEST_F(LoggerTest, EachSolveGrantsWhatItsLevelShows) {
    using datatest::makeLevel;
    const datatest::Cells h2 = {{{1, 1}, PLAYER_H}, {{2, 1}, H}};
    datatest::Cells h2He = h2;
    // The helium sits apart from the hydrogen pair and does not count as a second molecule, so
    // this level earns HELIUM_LEVEL alone. A second pair is needed for MULTIPLE_LEVEL as well.
    h2He[{6, 6}] = HE;
    datatest::Cells twoH2He = {{{1, 1}, PLAYER_H}, {{2, 1}, H}, {{1, 5}, H}, {{2, 5}, H}, {{8, 8}, HE}};
    struct Case {
        const char* what;
        std::string level;
        // When true, the level is put in the "Multiple molecules" pack, which earns MULTIPLE_LEVEL
        // even with one molecule on the board. Otherwise the pack holds a different level.
        bool inSeveralMoleculesPack;
        Ids expected;
    } cases[] = {
        {"plain hydrogen", makeLevel(h2), false, {}},
        {"a splitter", makeLevel(h2, {{5, 5}}), false, {"SPLITTER_LEVEL"}},
        {"a bonder", makeLevel(h2, {}, {{5, 5}}), false, {"BONDER_LEVEL"}},
        {"a rotator", makeLevel(h2, {}, {}, {{5, 5}}), false, {"TURNER_LEVEL"}},
        {"one molecule and helium", makeLevel(h2He), false, {"HELIUM_LEVEL"}},
        {"helium alone", levels::heliumOnly(), false, {"HELIUM_LEVEL"}},
        {"two molecules", levels::twoHydrogens(), false, {"MULTIPLE_LEVEL"}},
        {"two molecules and helium", makeLevel(twoH2He), false, {"HELIUM_LEVEL", "MULTIPLE_LEVEL"}},
        {"a level of the several-molecules pack", makeLevel(h2), true, {"MULTIPLE_LEVEL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steam->achieved.clear();
        // The new slot goes into both the active pointer and the slot list, so that they refer to
        // the same object and nothing solved in an earlier case remains.
        G::saveData = std::make_shared<SaveData>();
        G::saveFiles = {G::saveData};
        LevelData::levels = {nullptr};
        const int unsolved = addLevel(levels::water());
        const int bonus = addLevel(levels::hydrogen(7));
        const int packed = addLevel(levels::hydrogen(8));
        const int n = addLevel(c.level);
        // The map stays unfinished, so only the level's own achievements come.
        setMap({{unsolved, n}, {bonus, 0}}, 1,
               {{"Group", {unsolved, n}}, {"Multiple molecules", {c.inSeveralMoleculesPack ? n : packed}}});

        Logger::completedLevel(play(n, c.level).view());

        EXPECT_EQ(granted(), c.expected);
    }
}

TEST_F(LoggerTest, TheMapAndTheEmblemGrantFromTheSlot) {
    // The keys are made up, since only the number of marks matters here: 12 are too few for SIGIL
    // and 13 are enough.
    auto hydrogenMarks = [](int count) {
        std::map<std::string, bool> marks;
        for (int i = 0; i < count; ++i) marks["variant" + std::to_string(i)] = true;
        return marks;
    };
    struct Case {
        const char* what;
        std::vector<int> completed;
        int hydrogen = 0;
        // Each flag changes what a solved map is worth. Opening everything with unlockall does not
        // count as solving, trade-show mode withholds ALL_LEVELS but not BONUS_LEVELS, and an
        // editor-only run withholds ALL_LEVELS. Without a map, having nothing left to solve must
        // not count as a finished map.
        bool unlockall = false, expoMode = false, justEditor = false, noMap = false;
        Ids expected;
    } cases[] = {
        {"nothing solved", {}, 0, false, false, false, false, {}},
        {"the map solved", {1, 2}, 0, false, false, false, false, {"ALL_LEVELS"}},
        {"everything opened by choice", {1}, 0, true, false, false, false, {}},
        {"map and bonus rows solved", {1, 2, 3}, 0, false, false, false, false, {"ALL_LEVELS", "BONUS_LEVELS"}},
        {"trade show", {1, 2, 3}, 0, false, true, false, false, {"BONUS_LEVELS"}},
        {"editor-only run", {1, 2}, 0, false, false, true, false, {}},
        {"no map was read", {}, 0, false, false, false, true, {}},
        {"12 hydrogen solutions", {}, 12, false, false, false, false, {}},
        {"13 hydrogen solutions", {}, 13, false, false, false, false, {"SIGIL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steam->achieved.clear();
        LevelData::levels = {nullptr};
        LevelData::levelPacks.clear();
        for (int row = 1; row <= 3; ++row) addLevel(levels::hydrogen(row));
        // The first row is the regular map with levels 1 and 2; the second is the bonus row with
        // level 3, where 0 is an empty cell.
        if (!c.noMap) setMap({{1, 2}, {3, 0}}, 1);
        G::saveData->completed.clear();
        for (int n : c.completed) G::saveData->completed[md5OfLevel(n)] = 1;
        G::saveData->hydrogen = hydrogenMarks(c.hydrogen);
        G::saveData->unlockall = c.unlockall;
        G::expoMode = c.expoMode;
        G::justEditor = c.justEditor;

        Logger::checkSomeAchievements3();

        EXPECT_EQ(granted(), c.expected);
        EXPECT_EQ(G::saveData->unlockall, c.unlockall) << "the slot is left as it was";
    }
}

// A map whose regular row holds a splitter level, a level with two molecules and a level from the
// "Multiple molecules" pack, with one more level in a bonus row. Nothing is solved until a test
// calls complete.
class StartUpCheck : public LoggerTest {
protected:
    int splitter = 0, twoMolecules = 0, packed = 0, bonus = 0;

    void SetUp() override {
        // The override hides the base version, so it is called by hand, and first, so that the
        // levels are added to a prepared run.
        LoggerTest::SetUp();
        splitter = addLevel(datatest::makeLevel({{{1, 1}, PLAYER_H}, {{2, 1}, H}}, {{4, 4}}));
        twoMolecules = addLevel(levels::twoHydrogens());
        packed = addLevel(levels::hydrogen(3));
        bonus = addLevel(levels::hydrogen(4));
        setMap({{splitter, twoMolecules, packed}, {bonus, 0, 0}}, 1,
               {{"Group", {splitter, twoMolecules}}, {"Multiple molecules", {packed}}});
    }

    void complete(std::initializer_list<int> numbers) {
        for (int n : numbers) G::saveData->completed[md5OfLevel(n)] = 1;
    }
};

TEST_F(StartUpCheck, AsksAndSetsExactlyWhatTheSlotEarned) {
    complete({splitter});
    Logger::initCheckAchievements();
    // An achievement is asked about before it is set. One solved splitter level earns none of the
    // other four, so they are asked about and left alone, and the order of the calls is part of
    // the check.
    EXPECT_EQ(steam->calls, (Calls{"get SPLITTER_LEVEL", "set SPLITTER_LEVEL", "get MULTIPLE_LEVEL",
                                   "get ALL_LEVELS", "get BONUS_LEVELS", "get SIGIL"}));
}

TEST_F(StartUpCheck, RederivesFromCompletionsButDoesNotWalkMoleculesAgain) {
    complete({twoMolecules});
    // The key exists but its value is 0, so a check for mere presence would wrongly grant
    // SPLITTER_LEVEL.
    G::saveData->completed[md5OfLevel(splitter)] = 0; // marked but not solved
    Logger::initCheckAchievements();
    EXPECT_EQ(granted(), Ids{}) << "two molecules are only seen when the level is solved";

    // Together with twoMolecules from above this fills the regular row, hence ALL_LEVELS.
    // MULTIPLE_LEVEL now comes from the pack, and BONUS_LEVELS stays out because the bonus level
    // is unsolved.
    complete({splitter, packed});
    for (int i = 0; i < 13; ++i) G::saveData->hydrogen["variant" + std::to_string(i)] = true;
    // A completion whose md5 matches no level must be passed over without disturbing the rest.
    G::saveData->completed["a level that is no longer in the game"] = 1;
    Logger::initCheckAchievements();
    EXPECT_EQ(granted(), (Ids{"SPLITTER_LEVEL", "MULTIPLE_LEVEL", "ALL_LEVELS", "SIGIL"}));
}

TEST_F(StartUpCheck, HeldAchievementsOrAnAbsentPlatformSetNothing) {
    complete({splitter, twoMolecules, packed, bonus});
    for (int i = 0; i < 13; ++i) G::saveData->hydrogen["variant" + std::to_string(i)] = true;

    steam->running = false;
    Logger::initCheckAchievements();
    EXPECT_EQ(steam->calls, Calls{}) << "without the client nothing reaches the binding";

    steam->running = true;
    steam->achieved = {"SPLITTER_LEVEL", "MULTIPLE_LEVEL", "ALL_LEVELS", "BONUS_LEVELS", "SIGIL"};
    Logger::initCheckAchievements();
    // rfind with position 0 returns 0 exactly when the call starts with "set ", so queries are
    // allowed and grants are not.
    for (const std::string& call : steam->calls) EXPECT_NE(call.rfind("set ", 0), 0u) << call;
}

} // namespace

namespace {

using GameStart = shelltest::ShellTest;

TEST_F(GameStart, TheGameRederivesTheAchievementsOnceItsLevelsAreRead) {
    auto steam = std::make_shared<RecordingSteam>();
    SteamAPI::setBinding(steam);
    json hydrogen = json::object();
    for (int i = 0; i < 13; ++i) hydrogen["variant" + std::to_string(i)] = true;
    // The slot must be on disk before startGame, which is what loads it; the 13 marks are then
    // enough for SIGIL without any level being played.
    writeStore({{"saveFiles", json::array({json{{"hydrogen", hydrogen}}})}, {"activeSaveFile", 0}});

    startGame();

    EXPECT_EQ(steam->achieved.count("SIGIL"), 1u);
    EXPECT_EQ(steam->achieved.count("ALL_LEVELS"), 0u) << "nothing of the map is solved";
}

} // namespace
