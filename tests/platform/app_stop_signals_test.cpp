// SIGTERM, SIGINT and SIGHUP: caught as a request to end while the loop
// runs, and ending the process at once, children it forked included, while
// a message box waits for the player.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/StopSignals.h"

using platform::StopSignals;

namespace {

// As a program started from a terminal finds them; a test run started in
// the background by a script inherits SIGINT ignored (and SIGHUP under
// nohup), which the guards rightly leave alone.
void defaultDispositions() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

// A process has ended: gone, or a zombie no one has reaped yet.
bool ended(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return true;
    char line[512] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    const std::string stat(line, n);
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0;
}

TEST(StopSignals, CaughtWhileCatchingAndPutBackAfter) {
    defaultDispositions();
    StopSignals::clear();
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    {
        StopSignals::Catching outer;
        {
            StopSignals::Catching inner;
            EXPECT_EQ(StopSignals::received(), 0);
            ASSERT_EQ(raise(SIGINT), 0);
            EXPECT_EQ(StopSignals::received(), SIGINT) << "asked, and still here";
        }
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_EQ(StopSignals::received(), SIGTERM) << "the inner guard left the outer one in force";
        ASSERT_EQ(raise(SIGHUP), 0);
        EXPECT_EQ(StopSignals::received(), SIGHUP) << "a hang-up asks the same";
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);

    StopSignals::clear();
    EXPECT_EQ(StopSignals::received(), 0);

    // Started with SIGINT ignored (a background job) or SIGHUP ignored
    // (nohup), it stays ignored, in the loop and under a box.
    for (const int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::signal(sig, SIG_IGN);
        {
            StopSignals::Catching loop;
            ASSERT_EQ(raise(sig), 0);
            StopSignals::Immediate box;
            ASSERT_EQ(raise(sig), 0);
        }
        EXPECT_EQ(StopSignals::received(), 0) << "the ignored signal asked nothing";
        struct sigaction left {};
        sigaction(sig, nullptr, &left);
        EXPECT_EQ(left.sa_handler, SIG_IGN) << "and it is ignored still";
        std::signal(sig, SIG_DFL);
    }
}

TEST(StopSignalsDeathTest, WhileABoxWaitsASignalEndsTheProcessAtOnce) {
    defaultDispositions();
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                StopSignals::Catching loop;
                StopSignals::Immediate box;
                raise(sig);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(sig), "");
    }
    // A request that came while the loop ran ends the program before a box
    // would come up.
    EXPECT_EXIT(
        {
            StopSignals::Catching loop;
            raise(SIGTERM);
            StopSignals::Immediate box;
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// The window system shows a box from a child process of its own: it ends
// when the process that asked for the box ends, and a child forked outside
// a box does not.
TEST(StopSignals, AChildForkedWhileABoxWaitsEndsWithItsParent) {
    defaultDispositions();
    for (const bool inBox : {true, false}) {
        SCOPED_TRACE(inBox ? "in a box" : "outside a box");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t parent = fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            close(pipeFds[0]);
            std::optional<StopSignals::Immediate> box;
            if (inBox) box.emplace();
            const pid_t child = fork();
            if (child == 0) {
                for (;;) pause();
            }
            (void)!write(pipeFds[1], &child, sizeof child);
            raise(SIGTERM);
            std::_Exit(0); // outside a box SIGTERM takes its default action too
        }
        close(pipeFds[1]);
        pid_t child = 0;
        ASSERT_EQ(read(pipeFds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(parent, &status, 0), parent);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        bool childEnded = false;
        for (int i = 0; i < 500 && !childEnded; ++i) {
            childEnded = ended(child);
            if (!childEnded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(childEnded, inBox);
        if (!childEnded) kill(child, SIGKILL);
    }
}

} // namespace
