/*
 * Checks what loading a save does with the two level lists in the assets: completion marks of
 * changed levels are carried on to newer versions, and completed hydrogen levels are marked. Each
 * test prepares its lists before it calls load, because Main::initSO does the migration. The
 * results are read from G::saveFiles, where marks are keyed by the MD5 of a level string.
 */
#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include "data/Md5.h"

using namespace shelltest;

namespace {

class Migration : public ShellTest {
protected:
    void load(const json& stored) {
        writeStore(stored);
        G::so = platform::SharedObject::getLocal("quorvane");
        Main::initSO();
    }
};

TEST_F(Migration, ChangedLevelsCarryMarksThroughEveryVersionInOnePass) {
    const std::string a = datatest::plainLevel(1), b = datatest::plainLevel(2), c = datatest::plainLevel(3);
    const std::string lone = datatest::plainLevel(4);
    // Windows line ends, blanks around the strings, a block without a current version.
    writeAsset("levels/CHANGES.txt", "  " + a + "\r\n" + b + "  \r\n\r\n" + lone + "\r\n\r\n" + b + "\r\n" + c + "\r\n");
    const std::string A = Md5::hex(a), B = Md5::hex(b), C = Md5::hex(c), L = Md5::hex(lone);
    // One slot per case. A leads to B through the first block and B to C through the last, so a
    // single load has to take both steps. The slot with only C must not gain older marks, and L
    // has no newer version in its block.
    load({{"saveFiles", json::array({{{"completed", {{A, true}}}},
                                     {{"completed", {{C, true}}}},
                                     {{"completed", {{L, true}}}}})}});
    EXPECT_EQ(G::saveFiles[0]->completed, (CompletionMarks{{A, 1}, {B, 1}, {C, 1}})) << "the old marks stay";
    EXPECT_EQ(G::saveFiles[1]->completed, (CompletionMarks{{C, 1}}));
    EXPECT_EQ(G::saveFiles[2]->completed, (CompletionMarks{{L, 1}}));
}

TEST_F(Migration, HydrogenVariantsAreMarkedInTheActiveSlotOnly) {
    const std::string h1 = datatest::plainLevel(5), h2 = datatest::plainLevel(6);
    writeAsset("levels/HYDROGEN.lvls", h1 + "\n\n" + h2 + "\n");
    const std::string H1 = Md5::hex(h1), H2 = Md5::hex(h2);
    load({{"activeSaveFile", 1},
          {"saveFiles", json::array({{{"completed", {{H1, true}}}}, {{"completed", {{H1, true}, {H2, false}}}}})}});
    // H2 is stored as false, which is not a completion, so only H1 is marked.
    EXPECT_EQ(G::saveFiles[1]->hydrogen, (std::map<std::string, bool>{{H1, true}}));
    EXPECT_TRUE(G::saveFiles[0]->hydrogen.empty()) << "marked when it is the active slot";
    EXPECT_EQ(LevelData::hydrogenLevels, (std::vector<std::string>{H1, Md5::hex(""), H2, Md5::hex("")}))
        << "blank lines are listed too";
}

TEST_F(Migration, MissingListsMigrateNothing) {
    removeAsset("levels/CHANGES.txt");
    removeAsset("levels/HYDROGEN.lvls");
    testing::internal::CaptureStderr();
    // "abc" is in no list, so its mark has to come through unchanged.
    load({{"saveFiles", json::array({{{"completed", {{"abc", true}}}}})}});
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("\"levels/CHANGES.txt\" is missing"), std::string::npos) << trace;
    EXPECT_EQ(G::saveData->completed, (CompletionMarks{{"abc", 1}}));
    EXPECT_TRUE(LevelData::hydrogenLevels.empty());
}

} // namespace
