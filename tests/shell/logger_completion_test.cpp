/*
 * Follows a solved level through Logger::completedLevel into the save slot, the store on disk and
 * the outgoing reports, and also covers report addresses, trade-show totals and the user id. A
 * test registers a level, plays it with a string of moves, hands the view to the logger and
 * compares the slot with what it expects. Reports are collected in reports rather than sent,
 * except in the one test that removes the sender.
 */
#include "shell/logger_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

using namespace loggertest;

namespace {

using Reports = std::vector<std::string>;

TEST_F(LoggerTest, AFirstSolveMarksTheLevelNamesTheMoleculeAndWritesTheStore) {
    const int n = addLevel(levels::water());
    Played level = play(n, levels::water(), "R");
    // If the move did not finish the puzzle, the checks below would prove nothing, so the test
    // stops here.
    ASSERT_TRUE(level.puzzle->completed());
    // These stand for a game in progress. Solving must replace them with the level selection
    // screen and a null undo stack, so that a restart does not return to the finished level.
    G::so->data["currentScreen"] = 3;
    G::so->data["savedUndoStack"] = json::array({1, 2});

    const Logger::Completion done = Logger::completedLevel(level.view());

    EXPECT_TRUE(done.recorded);
    EXPECT_FALSE(done.madeHydrogen);
    EXPECT_EQ(G::saveData->completed, (CompletionMarks{{md5Of(n), 1}}));
    EXPECT_EQ(G::saveData->molecules, std::vector<std::string>{"MOLECULE_WATER"});
    EXPECT_TRUE(G::saveData->hydrogen.empty());
    EXPECT_EQ(reports, Reports{});
    // The store is read back from disk, so the checks fail if the change was made in memory alone.
    const json stored = readStore();
    EXPECT_EQ(stored["currentScreen"], "levelselect");
    EXPECT_TRUE(stored["savedUndoStack"].is_null());
    EXPECT_EQ(stored["saveFiles"].size(), 1u) << "the slot reached the disk";
}

TEST_F(LoggerTest, ARepeatSolveAddsNothingTwiceAndReportsNothingTwice) {
    const int n = addLevel(levels::hydrogen());
    Played level = play(n, levels::hydrogen());
    // The list starts with another molecule, which shows that a new name is appended and that the
    // second visit does not add it again.
    G::saveData->molecules = std::vector<std::string>{"MOLECULE_WATER"};

    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        EXPECT_TRUE(Logger::completedLevel(level.view()).madeHydrogen) << "the emblem shows on every solve";
        EXPECT_EQ(G::saveData->molecules, (std::vector<std::string>{"MOLECULE_WATER", "MOLECULE_HYDROGEN"}));
        EXPECT_EQ(G::saveData->hydrogen, (std::map<std::string, bool>{{md5Of(n), true}}));
        // The list of messages is not cleared between visits, so a single entry after the second
        // one means the repeat was silent.
        EXPECT_EQ(reportMessages(), Reports{"2.0.2 Level 1 made hydrogen 1"})
            << "a hydrogen solution we did not know is reported once";
    }
}

TEST_F(LoggerTest, LevelNumberZeroRecordsNothing) {
    // The editor case has to come first: linkedLevel is set in the second round and not cleared in
    // the loop. Both rounds play a hydrogen level, yet level number 0 keeps even madeHydrogen
    // false.
    for (const bool launched : {false, true}) {
        SCOPED_TRACE(launched ? "launched level string" : "editor test play");
        if (launched) G::linkedLevel = levels::hydrogen();
        Played level = play(0, levels::hydrogen());

        const Logger::Completion done = Logger::completedLevel(level.view());

        EXPECT_FALSE(done.recorded);
        EXPECT_FALSE(done.madeHydrogen);
        EXPECT_TRUE(G::saveData->completed.empty());
        EXPECT_TRUE(G::saveData->hydrogen.empty());
        EXPECT_EQ(G::saveData->molecules, std::vector<std::string>{});
        EXPECT_EQ(steam->calls, Calls{});
        EXPECT_EQ(reports, Reports{});
        EXPECT_FALSE(fs::exists(storeDir / "quorvane.json")) << "nothing was committed";
    }
}

TEST_F(LoggerTest, HydrogenSolutionsGoToTheActiveSlotOnly) {
    const int known = addLevel(levels::hydrogen(1));
    const int unknown = addLevel(levels::hydrogen(2));
    const int water = addLevel(levels::water());
    // Listing a level here only silences its report. Both hydrogen levels are still marked in the
    // slot.
    LevelData::hydrogenLevels = {md5Of(known)};
    auto other = std::make_shared<SaveData>();
    // The active slot is the second in the list, so writing to the first slot by mistake would be
    // caught.
    G::saveFiles = {other, G::saveData};

    EXPECT_TRUE(Logger::completedLevel(play(known, levels::hydrogen(1)).view()).madeHydrogen);
    EXPECT_TRUE(Logger::completedLevel(play(unknown, levels::hydrogen(2)).view()).madeHydrogen);
    EXPECT_FALSE(Logger::completedLevel(play(water, levels::water(), "R").view()).madeHydrogen);

    EXPECT_EQ(G::saveData->hydrogen, (std::map<std::string, bool>{{md5Of(known), true}, {md5Of(unknown), true}}));
    EXPECT_TRUE(other->hydrogen.empty());
    EXPECT_TRUE(other->completed.empty());
    EXPECT_EQ(reportMessages(), Reports{"2.0.2 Level 2 made hydrogen 2"}) << "only the variant not on the list";
}

TEST_F(LoggerTest, AnUnnamedOrMistakenMoleculeIsReportedAndNotRecorded) {
    const std::string nitrogen = datatest::makeLevel({{{1, 1}, PLAYER_H}, {{2, 1}, N}, {{5, 5}, N}});
    const std::string oxygen = datatest::makeLevel({{{1, 1}, O}, {{3, 1}, O}});
    const int n1 = addLevel(nitrogen);
    const int n2 = addLevel(oxygen);
    // With the list absent, the test can tell an untouched list from an empty one. The unnamed
    // molecule leaves it absent; the mistaken one creates it but does not add its error name.
    G::saveData->molecules.reset(); // as after a reset of the slot

    Played unnamed = play(n1, nitrogen, "DU");
    Logger::completedLevel(unnamed.view());
    EXPECT_FALSE(G::saveData->molecules.has_value()) << "no name, no list";

    Played mistaken = play(n2, oxygen);
    Logger::completedLevel(mistaken.view());
    EXPECT_EQ(G::saveData->molecules, std::vector<std::string>{});

    // A molecule without a name is reported with its formula, the moves played and the level as
    // text, which is enough to replay it. A mistaken one is reported by its error id.
    EXPECT_EQ(reportMessages(), (Reports{"2.0.2 Level 1 unknown molecule HN2 DU " + unnamed.src->toString(),
                                         "2.0.2 Level 2 made MOLECULE_ERROR_OXYGEN "}));
    EXPECT_EQ(G::saveData->completed.size(), 2u) << "both count as solved all the same";
}

TEST_F(LoggerTest, ABonusLevelIsMarkedButItsMoleculeIsNeitherNamedNorReported) {
    const std::string nitrogen = datatest::makeLevel({{{1, 1}, N}, {{2, 1}, N}});
    const int regular = addLevel(levels::water());
    const int bonus = addLevel(nitrogen);
    // The first row is regular and the second is bonus, so the nitrogen level counts as a bonus
    // level.
    setMap({{regular}, {bonus}}, 1);

    Logger::completedLevel(play(bonus, nitrogen).view());

    EXPECT_EQ(G::saveData->completed, (CompletionMarks{{md5Of(bonus), 1}}));
    EXPECT_EQ(G::saveData->molecules, std::vector<std::string>{});
    EXPECT_EQ(reports, Reports{});
}

TEST_F(LoggerTest, ReportsCarryTheMessageAndItsSaltedHashToAPlaceholderHost) {
    const std::string url = ReportRequest::address("a b");
    // The hash covers the plain message followed by the salt, not the escaped form that appears in
    // the address.
    const std::string hash = Md5::hex(std::string("a b") + std::string(Secret::SALT));
    EXPECT_EQ(url, "http://reports.quorvane.invalid/include/alert.php?message=a%20b&hash=" + hash);
    EXPECT_EQ(hash.size(), 32u);
    // Both messages have the same length once escaped, so the hash begins at the same position in
    // both addresses. Changing one letter must change it.
    EXPECT_NE(ReportRequest::address("a c").substr(url.find("&hash=")), url.substr(url.find("&hash=")));

    // Letters, digits and !'()*-._ pass through unchanged. Other bytes become a percent sign and
    // two upper-case hex digits, including the tilde, and a UTF-8 character is escaped one byte at
    // a time.
    const std::pair<std::string, std::string> escapes[] = {
        {"Az09!'()*-._", "Az09!'()*-._"},
        {"a b~/?&=+%", "a%20b%7E%2F%3F%26%3D%2B%25"},
        {"\xC3\xA9", "%C3%A9"}, // é, byte by byte
        {"", ""},
    };
    for (const auto& [text, escaped] : escapes) EXPECT_EQ(Logger::escape(text), escaped) << text;
}

TEST_F(LoggerTest, AReportToAnUnreachableServerLeavesTheGameUnaffected) {
    ReportRequest::setSender(nullptr); // the real road, to a host that cannot exist
    platform::URLLoader::setTimeoutSeconds(2);
    EXPECT_NO_THROW(Logger::alert("2.0.2 Level 1 made hydrogen 1"));
    // The loop waits about 4 seconds at most (400 rounds of 10 ms), longer than the 2-second
    // timeout, so the request has time to fail and the test cannot hang.
    for (int i = 0; i < 400 && platform::URLLoader::pending() > 0; ++i) {
        platform::URLLoader::pump();
        ::usleep(10'000);
    }
    EXPECT_EQ(platform::URLLoader::pump(), 0) << "nobody listens for the outcome";
    // The timeout is shared by the whole process, so it is set to 30 again for the tests that
    // follow.
    platform::URLLoader::setTimeoutSeconds(30);
}

TEST_F(LoggerTest, StatisticsGuardsCountVisitorsInTradeShowMode) {
    G::expoMode = true;
    const int n = addLevel(levels::hydrogen());
    // The count carries over from row to row. The launched string and the registered level are the
    // same hydrogen level, so it reaches 1 in the second row and stays there.
    struct Case {
        const char* what;
        int id;
        bool linked;
        int tried;
    } cases[] = {
        {"editor test play", 0, false, 0},
        {"launched level string", 0, true, 1},
        {"registered level", n, false, 1},
        {"the same level again", n, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G::linkedLevel.reset();
        if (c.linked) G::linkedLevel = levels::hydrogen();
        Logger::startedLevel(play(c.id, levels::hydrogen()).view());
        EXPECT_EQ(Logger::levelsTriedCount, c.tried);
    }

    // A visitor leaves: the totals grow, even over a hand-edited value.
    G::saveData->completed[md5Of(n)] = 1;
    Logger::levelsCompleted = {md5Of(n)};
    Logger::levelsCompletedCount = 1;
    // The stored total of 4 grows by the one level tried to 5. The completed total has no stored
    // value and starts from zero, as does the player total, whose text "many" is not a number;
    // both become 1.
    G::so->data["totalLevelsTried"] = 4;
    G::so->data["totalPlayers"] = "many";
    Logger::resetSaveFile();
    EXPECT_EQ(G::so->data["totalLevelsTried"], 5);
    EXPECT_EQ(G::so->data["totalLevelsCompleted"], 1);
    EXPECT_EQ(G::so->data["totalPlayers"], 1);
    EXPECT_EQ(Logger::levelsTriedCount + Logger::levelsCompletedCount, 0);
    EXPECT_TRUE(Logger::levelsTried.empty());
}

TEST_F(LoggerTest, TheUserIdComesFromTheSlotAndAnEmptyOneIsRefused) {
    G::saveData->uid = "abc";
    // init takes the id over from the slot and also puts an empty log queue into the store.
    Logger::init();
    EXPECT_EQ(Logger::uid, std::optional<std::string>("abc"));
    EXPECT_EQ(G::so->data["logQueue"], json::array());

    EXPECT_THROW(Logger::setUID(std::string()), platform::Error);
    EXPECT_THROW(Logger::setUID(std::nullopt), platform::Error);
    Logger::setUID(std::string("xyz"));
    EXPECT_EQ(G::saveData->uid, std::optional<std::string>("xyz"));
    // Setting an id writes the slot to disk at once, with no separate save by the caller.
    EXPECT_EQ(readStore()["saveFiles"][0]["uid"], "xyz");
}

} // namespace
