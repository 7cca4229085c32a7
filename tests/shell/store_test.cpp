/*
 * Tests the way from the store file to the save slots in memory and back. Main::initSO checks the
 * stored values and fills G::saveFiles, with G::saveData sharing the active slot; G::commitSave
 * writes the slots out again. The tests feed in new, damaged, oversized and newer stores and check
 * that damage costs as little as possible. Most of them begin with load, and restart reads the
 * file anew to show what really reached the disk.
 */
#include "shell/ShellTestSupport.h"

#include "platform/SharedObject.h"

#include <nlohmann/json.hpp>
#include "levelselect/LevelPack.h"

using namespace shelltest;

namespace {

class Store : public ShellTest {
protected:
    // The store as the game finds it at start: opened, then filled in.
    void load(const json& stored) {
        writeStore(stored);
        G::so = platform::SharedObject::getLocal("quorvane");
        Main::initSO();
    }
    // As a restart would: the store read again from disk, nothing in memory.
    void restart() {
        G::saveFiles.clear();
        G::saveData = nullptr;
        platform::SharedObject::setDirectory(storeDir.string());
        G::so = platform::SharedObject::getLocal("quorvane");
        Main::initSO();
    }
};

TEST_F(Store, ANewStoreGetsItsDefaults) {
    load(json::object());
    const json& data = G::so->data;
    ASSERT_EQ(G::saveFiles.size(), 1u);
    EXPECT_EQ(G::saveData, G::saveFiles[0]);
    EXPECT_EQ(data["activeSaveFile"], 0);
    EXPECT_EQ(data["sfxVolume"], 1.0);
    EXPECT_EQ(data["musicVolume"], 1.0);
    EXPECT_EQ(data["multipleSaveFiles"], true);
    EXPECT_EQ(data["useSwipes"], true);
    EXPECT_EQ(data["previewSwipes"], true);
    EXPECT_EQ(data["version"], "E");
    // A new store gets one slot, stored just as a default SaveData writes itself.
    EXPECT_EQ(data["saveFiles"], json::array({SaveData().toJson()}));
    EXPECT_FALSE(std::filesystem::exists(storeDir / "quorvane.json.bak")) << "nothing written until a commit";
}

TEST_F(Store, EachStoredValueIsCheckedAndFallsBackOnItsOwn) {
    const json nine = json::array({38, 40, 37, 39, 90, -1, 82, 32, 1143});
    struct Case {
        const char* key;
        json stored;
        json expected; // null: the key is absent afterwards
    };
    // An index must be a whole number, so 2.0 passes and 2.5 falls back to 0; one far too large
    // becomes 3, the last of four slots. Numeric volumes are clamped to the range 0 to 1, while
    // text gives the default. Mappings need nine numbers and are otherwise dropped as a whole. A
    // stored false for useSwipes is turned back on, and an unknown key stays as it is.
    const Case cases[] = {
        {"activeSaveFile", -1, 0},
        {"activeSaveFile", 1000000000, 3},
        {"activeSaveFile", "2", 0},
        {"activeSaveFile", 2.5, 0},
        {"activeSaveFile", 2.0, 2},
        {"sfxVolume", 0, 0},
        {"sfxVolume", "loud", 1.0},
        {"sfxVolume", 5, 1.0},
        {"musicVolume", -3, 0.0},
        {"keyMappings", json::array({38, 40}), nullptr},
        {"keyMappings", nine, nine},
        {"gamepadMappings", json::array({0, 1, 2, 3, "A", 5, 6, 7, 8}), nullptr},
        {"windowed", "yes", nullptr},
        {"windowSize", {{"x", 1}}, nullptr},
        {"useSwipes", false, true},
        {"localeCode", 42, nullptr},
        {"somethingNewer", {{"kept", true}}, {{"kept", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.dump());
        // The framework calls SetUp and TearDown once per test, not per case. Calling them here
        // gives each case a fresh store; the last SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
        testing::internal::CaptureStderr();
        load({{c.key, c.stored}});
        testing::internal::GetCapturedStderr();
        const json& data = G::so->data;
        if (c.expected.is_null())
            EXPECT_FALSE(data.contains(c.key));
        else
            EXPECT_EQ(data[c.key], c.expected);
        const int active = data["activeSaveFile"].get<int>();
        // Whatever index was stored, the active one must lie within the list, which may have had
        // to grow for it. A bad index makes at() throw.
        EXPECT_EQ(G::saveData, G::saveFiles.at(static_cast<size_t>(active)));
    }
}

TEST_F(Store, AnActiveSlotBeyondTheFourOfferedStaysWhenItIsStored) {
    json slots = json::array();
    for (int i = 0; i < 6; ++i) slots.push_back({{"completed", {{"level" + std::to_string(i), true}}}});
    testing::internal::CaptureStderr();
    // Six slots are stored, so index 5 is valid although only four are offered, and it passes
    // without a warning.
    load({{"activeSaveFile", 5}, {"saveFiles", slots}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(G::saveFiles.size(), 6u);
    EXPECT_EQ(G::saveData, G::saveFiles[5]);
    EXPECT_EQ(G::saveData->completed.count("level5"), 1u);
    TearDown();
    SetUp();
    testing::internal::CaptureStderr();
    load({{"activeSaveFile", 9}, {"saveFiles", slots}});
    testing::internal::GetCapturedStderr();
    // Index 9 is past the end of six slots, so the last one, 5, is taken.
    EXPECT_EQ(G::so->data["activeSaveFile"], 5) << "clamped to the last slot stored";
}

TEST_F(Store, AnActiveSlotPastTheListGrowsIt) {
    // Index 3 is among the four offered but only one slot is stored, so three empty ones are added
    // and the first keeps its marks.
    load({{"activeSaveFile", 3}, {"saveFiles", json::array({{{"completed", {{"abc", true}}}}})}});
    ASSERT_EQ(G::saveFiles.size(), 4u);
    EXPECT_EQ(G::saveFiles[0]->completed.count("abc"), 1u);
    EXPECT_EQ(G::saveData, G::saveFiles[3]);
    EXPECT_TRUE(G::saveData->completed.empty());
    EXPECT_EQ(G::so->data["saveFiles"].size(), 4u);
}

TEST_F(Store, SlotsComeBackAfterACommitAndARestart) {
    // Mixes good and damaged values in one slot. The mark "auto" with the number 1 is valid, but
    // "yes" is not a mark, "left" is no number and 7 is no molecule name. Each bad value is
    // dropped alone, without its neighbours.
    json slot = {{"completed", {{"abc", true}, {"auto", 1}, {"bad", "yes"}}},
                 {"levelx", "left"},
                 {"levely", 4},
                 {"unlockall", true},
                 {"molecules", json::array({"MOLECULE_WATER", 7})},
                 {"hydrogen", {{"abc", true}}},
                 {"uid", "u-17"},
                 {"fromANewerVersion", {1, 2}}};
    testing::internal::CaptureStderr();
    // The second slot is not an object at all. It is replaced by an empty one instead of being
    // removed, so the active index 1 still points at a slot.
    load({{"saveFiles", json::array({slot, "not a slot"})}, {"activeSaveFile", 1}});
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("save slot 0: field \"levelx\""), std::string::npos) << trace;

    SaveData& first = *G::saveFiles[0];
    EXPECT_EQ(first.completed, (CompletionMarks{{"abc", 1}, {"auto", 1}}));
    EXPECT_EQ(first.levelx, 0) << "a damaged field costs that field only";
    EXPECT_EQ(first.levely, 4);
    EXPECT_TRUE(first.unlockall);
    EXPECT_EQ(first.molecules, std::vector<std::string>{"MOLECULE_WATER"});
    EXPECT_EQ(first.uid, "u-17");
    EXPECT_TRUE(G::saveData->completed.empty()) << "the damaged second slot starts new";

    G::saveData->completed["def"] = 1;
    G::commitSave();
    const std::string firstCommit = readFile(storeDir / "quorvane.json");
    G::commitSave();
    // The second commit moves the file written by the first into the .bak, so the two texts must
    // match.
    EXPECT_EQ(readFile(storeDir / "quorvane.json.bak"), firstCommit) << "each commit keeps the last file";

    restart();
    ASSERT_EQ(G::saveFiles.size(), 2u);
    EXPECT_EQ(G::saveFiles[0]->completed, (CompletionMarks{{"abc", 1}, {"auto", 1}}));
    ASSERT_TRUE(G::saveFiles[0]->otherFields);
    // Fields this program doesn't know are carried through the load, both commits and the restart,
    // so a save from a newer game loses nothing here.
    EXPECT_EQ(*G::saveFiles[0]->otherFields, json({{"fromANewerVersion", {1, 2}}}));
    EXPECT_EQ(G::saveData, G::saveFiles[1]);
    EXPECT_EQ(G::saveData->completed.count("def"), 1u);
}

TEST_F(Store, ACommitBeforeTheSlotsAreLoadedLeavesThemAlone) {
    writeStore({{"saveFiles", json::array({{{"completed", {{"abc", true}}}}})}, {"windowed", true}});
    G::so = platform::SharedObject::getLocal("quorvane");
    // Main::initSO has not run yet, so the slots in memory say nothing about those on disk. A
    // commit now must write the settings without replacing the stored slots.
    G::so->data["windowSize"] = {{"x", 1}, {"y", 2}, {"width", 800}, {"height", 600}};
    G::commitSave(); // as a window move during the loading screen does
    EXPECT_EQ(readStore()["saveFiles"][0]["completed"]["abc"], true);
}

TEST_F(Store, SaveFilesOfTheWrongKindAreKeptAside) {
    testing::internal::CaptureStderr();
    load({{"saveFiles", "corrupt"}});
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(G::saveFiles.size(), 1u);
    // The value can't be read as slots, but it is kept under another key, so the new list doesn't
    // overwrite the only copy.
    EXPECT_EQ(G::so->data["saveFiles.unreadable"], "corrupt");
}

TEST_F(Store, AResetErasesProgressButKeepsTheUserId) {
    load({{"saveFiles", json::array({{{"completed", {{"abc", true}}}, {"uid", "u-1"}, {"hasUsedUndo", true}}})}});
    // Asking for a position returns a reference that can be assigned, which leaves an entry for
    // the reset to clear.
    LevelPack::keyboardPosition(1) = platform::Point(4, 2);
    Main::resetSO();
    EXPECT_TRUE(LevelPack::keyboardPositions.empty()) << "the map's cursor starts afresh";
    EXPECT_TRUE(G::saveData->completed.empty());
    // After a reset the position is -1, unlike the 0 that a damaged field falls back to.
    EXPECT_EQ(G::saveData->levelx, -1);
    EXPECT_EQ(G::saveData->levely, -1);
    EXPECT_FALSE(G::saveData->hasUsedUndo);
    EXPECT_FALSE(G::saveData->molecules) << "none, not an empty list";
    EXPECT_EQ(G::saveData->uid, "u-1");
    G::commitSave();
    restart();
    // Having no molecule list must survive the file as well: if it were written as an empty list,
    // it would come back as one.
    EXPECT_FALSE(G::saveData->molecules);
}

} // namespace
