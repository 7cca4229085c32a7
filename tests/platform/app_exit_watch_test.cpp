// exit() called while the application is open, from inside a frame, as a
// library's own ending does (Xlib's, say): the process ends with exit()'s
// status once the program's last words are said, and no static destructor
// runs under the frame it interrupted. Once the application has closed,
// exit() is the usual one again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Application.h"
#include "platform/Event.h"
#include "platform/Stage.h"

using namespace platform;

namespace {

// Made inside the frame, as the game's own statics are: its destructor,
// run by exit() as ever, ends the process with 99.
struct MadeInAFrame {
    ~MadeInAFrame() { std::_Exit(99); }
};

enum class When { InAFrame, AfterClosing };

[[noreturn]] void callExit(bool window, When when, int status) {
    ApplicationConfig config;
    config.headless = !window;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    Application::onExitCalled([] { std::fputs("last words\n", stderr); });
    Application::run(config, [when, status](Stage& stage) {
        stage.addEventListener(Event::ENTER_FRAME, [when, status](Event&) {
            static MadeInAFrame made;
            static int frames = 0;
            if (++frames < 3) return;
            if (when == When::InAFrame) std::exit(status);
            Application::quit(0);
        });
    });
    std::exit(status);
}

TEST(ExitWatchDeathTest, ExitInAFrameEndsWithItsStatusAndNoStaticDestructor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    for (const bool window : {false, true}) {
        if (window && !display) continue;
        SCOPED_TRACE(window ? "in a window" : "headless");
        for (const int status : {0, 7})
            EXPECT_EXIT(callExit(window, When::InAFrame, status), ::testing::ExitedWithCode(status), "last words");
        // Closed, the destructors run as ever: the last words are not said.
        EXPECT_EXIT(callExit(window, When::AfterClosing, 7), ::testing::ExitedWithCode(99), "");
    }
}

} // namespace
