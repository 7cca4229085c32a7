/*
 * Checks how G and SteamAPI pass achievements on to the platform, using a binding that records
 * each call as text. SetUp installs that binding and runs G::init, then clears the record, so a
 * test sees only the calls it causes itself.
 */
#include "shell/ShellTestSupport.h"

using namespace shelltest;

namespace {

class Achievements : public ShellTest {
protected:
    std::shared_ptr<RecordingSteam> steam = std::make_shared<RecordingSteam>();
    void SetUp() override {
        ShellTest::SetUp();
        SteamAPI::setBinding(steam);
        stage = std::make_shared<platform::Stage>(970, 600);
        G::init(*stage);
        steam->calls.clear();
    }
};

using Calls = std::vector<std::string>;

TEST_F(Achievements, WithoutTheClientNothingReachesTheBinding) {
    // A client that is not running is enough to stop the calls, whether or not the binding is
    // active.
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "client not running" : "binding inactive");
        steam->calls.clear();
        steam->isActive = active;
        steam->running = false;
        EXPECT_TRUE(G::hasAchievement("SIGIL")) << "callers skip their work";
        G::achieveAchievement("SIGIL");
        EXPECT_EQ(steam->calls, Calls{});
    }
}

TEST_F(Achievements, AnAchievementIsSetOnce) {
    EXPECT_FALSE(G::hasAchievement("SIGIL"));
    G::achieveAchievement("SIGIL");
    G::achieveAchievement("SIGIL");
    EXPECT_TRUE(G::hasAchievement("SIGIL"));
    // Each question costs one "get". Achieving asks first and sets only if the answer is no, so
    // the second attempt adds a "get" but no "set".
    EXPECT_EQ(steam->calls, (Calls{"get SIGIL", "get SIGIL", "set SIGIL", "get SIGIL", "get SIGIL"}));
}

TEST_F(Achievements, TheBindingStartsOnceWorksEveryFrameAndShutsDown) {
    stage = std::make_shared<platform::Stage>(970, 600); // a run of its own
    steam->calls.clear();
    // SetUp has already run G::init; without clearing the flag, the calls below would do nothing.
    G::inited = false;
    G::init(*stage);
    G::init(*stage);
    EXPECT_EQ(steam->calls, (Calls{"init " + std::to_string(SteamAPI::APP_ID)}));
    steam->calls.clear();
    stage->enterFrame();
    stage->enterFrame();
    SteamAPI::onExit(0);
    EXPECT_EQ(steam->calls, (Calls{"frame", "frame", "shutdown"}));
}

TEST_F(Achievements, OffTheDesktopEveryAchievementCountsAsHeld) {
    G::isDesktop = false;
    EXPECT_TRUE(G::hasAchievement("ALL_LEVELS"));
    G::achieveAchievement("ALL_LEVELS");
    EXPECT_EQ(steam->calls, Calls{});
}

} // namespace
