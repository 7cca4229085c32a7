// exit() called while the application is open, from inside a frame, as a
// library's own ending does (Xlib's, say), or from a thread of the
// library's own: the process ends with exit()'s status once the program's
// last words are said on the game's thread, and no static destructor runs
// under the frame it interrupted. A game's thread that cannot answer the
// exiting one still sees the process end with its status, without the last
// words. Once the application has closed, exit() is the usual one again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <error.h>
#include <unistd.h>

#include "platform/Application.h"
#include "platform/Event.h"
#include "platform/Stage.h"
#include "platform/detail/ExitWatch.h"

using namespace platform;

namespace {

// Made inside the frame, as the game's own statics are: its destructor,
// run by exit() as ever, ends the process with 99.
struct MadeInAFrame {
    ~MadeInAFrame() { std::_Exit(99); }
};

enum class When {
    InAFrame,
    // By glibc itself (error()), which calls its own exit() directly.
    InAFrameByGlibc,
    // By a thread of its own, while the game's thread goes on.
    OnAThread,
    // By a thread the game's thread then waits for, and so never answers.
    OnAThreadWaitedFor,
    AfterClosing,
};

// exit() as a library calls it: through the program's symbol table.
void exitAsALibrary(int status) {
    using Exit = void (*)(int);
    reinterpret_cast<Exit>(::dlsym(RTLD_DEFAULT, "exit"))(status);
}

[[noreturn]] void callExit(bool window, When when, int status) {
    ApplicationConfig config;
    config.headless = !window;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    // Answered or not whatever the load: the game's thread gets far longer
    // than a frame takes, or waits for ever.
    detail::ExitWatch::setAnswerBound(when == When::OnAThread ? std::chrono::milliseconds(60'000)
                                                              : std::chrono::milliseconds(50));
    // Said on the game's thread only: the exiting thread must not touch
    // what they write.
    Application::onExitCalled(
        [] { std::fputs(::gettid() == ::getpid() ? "last words\n" : "last words on another thread\n", stderr); });
    Application::run(config, [when, status](Stage& stage) {
        stage.addEventListener(Event::ENTER_FRAME, [when, status](Event&) {
            static MadeInAFrame made;
            static int frames = 0;
            if (++frames < 3) return;
            switch (when) {
            case When::InAFrame: std::exit(status);
            case When::InAFrameByGlibc: ::error(status, 0, "gone"); return;
            case When::OnAThread:
                if (frames == 3) std::thread(exitAsALibrary, status).detach();
                return;
            case When::OnAThreadWaitedFor: std::thread(exitAsALibrary, status).join(); return;
            case When::AfterClosing: Application::quit(0); return;
            }
        });
    });
    std::exit(status);
}

TEST(ExitWatchDeathTest, ExitWhileOpenEndsWithItsStatusAndNoStaticDestructor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    using ::testing::HasSubstr;
    using ::testing::Not;
    const auto saidOnTheGamesThread = ::testing::AllOf(HasSubstr("last words"), Not(HasSubstr("another thread")));
    for (const bool window : {false, true}) {
        if (window && !display) continue;
        SCOPED_TRACE(window ? "in a window" : "headless");
        for (const int status : {0, 7}) {
            EXPECT_EXIT(callExit(window, When::InAFrame, status), ::testing::ExitedWithCode(status),
                        saidOnTheGamesThread);
            EXPECT_EXIT(callExit(window, When::OnAThread, status), ::testing::ExitedWithCode(status),
                        saidOnTheGamesThread);
        }
        EXPECT_EXIT(callExit(window, When::InAFrameByGlibc, 7), ::testing::ExitedWithCode(7), saidOnTheGamesThread);
        // The game's thread cannot say them: the process ends all the same.
        EXPECT_EXIT(callExit(window, When::OnAThreadWaitedFor, 7), ::testing::ExitedWithCode(7),
                    Not(HasSubstr("last words")));
        // Closed, the destructors run as ever: the last words are not said.
        EXPECT_EXIT(callExit(window, When::AfterClosing, 7), ::testing::ExitedWithCode(99), "");
    }
}

} // namespace
