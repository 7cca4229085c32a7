// The window's display going away (its X server killed) while the loop
// runs, in the middle of a frame, while the window system reads a change
// of focus, or while the window closes. Each case
// runs in a process of its own, on an X server of its own: a window system
// whose server went away is never taken down, so it cannot be used again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/Application.h"
#include "platform/Event.h"
#include "platform/Stage.h"
#include "support/DisplayRelay.h"
#include "support/OwnDisplay.h"

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xproto.h>

#include "support/WindowSystemConnection.h"

using namespace platform;

namespace {

enum class Gone { BeforeAPass, InAFrame, ReadingAFocusChange, InTheLastFrame, WhileClosing };

// This process's top-level window on the display.
Window ownWindow(Display* x) {
    const Atom wmPid = XInternAtom(x, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(x, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left,
                               &value) == Success &&
            value && items == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(::getpid()))
            found = children[i];
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

// Opens a window on a server of its own, takes the server away at `when`,
// and ends the process with what the application made of it; 3 when there
// was no server to start with, 5 when the window was still open after it
// closed, 6 when after a change of focus the window system never asked
// for what the display was to go away at.
[[noreturn]] void loseTheDisplay(Gone when, const char* renderer) {
    // A wait for the dead server that never ends fails the case, by
    // SIGALRM, instead of hanging the test program.
    ::alarm(30);
    auto server = std::make_shared<testsupport::OwnDisplay>();
    if (!*server) std::_Exit(3);
    // The window is on the relay, which goes away at the request asked.
    std::shared_ptr<testsupport::DisplayRelay> relay;
    if (when == Gone::ReadingAFocusChange) {
        relay = std::make_shared<testsupport::DisplayRelay>(server->name);
        if (!*relay) std::_Exit(3);
    }
    setenv("DISPLAY", relay ? relay->name.c_str() : server->name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (*renderer)
        setenv("SDL_RENDER_DRIVER", renderer, 1);
    ApplicationConfig config;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    if (when == Gone::WhileClosing) {
        Application::open(config);
        for (int i = 0; i < 3; ++i) Application::step(true);
        server->kill(SIGKILL);
        Application::close();
        // Closing came back: the line said what happened.
        std::_Exit(Application::isOpen() ? 5 : 0);
    }
    const int code = Application::run(config, [&](Stage& stage) {
        if (when == Gone::BeforeAPass) {
            server->kill(SIGKILL);
            return;
        }
        // A few frames in, from inside a frame: putting it on the window
        // finds the server gone. In the last frame, the loop ends before
        // another pass could notice.
        auto frames = std::make_shared<int>(0);
        stage.addEventListener(Event::ENTER_FRAME, [server, relay, frames, when](Event&) {
            if (when == Gone::ReadingAFocusChange) {
                // The focus moves to the window. Reading that, SDL asks the
                // server the keyboard's state, the modifier map among it,
                // and the server goes away as it asks for the map.
                if (++*frames > 300) std::_Exit(6);
                if (*frames != 3) return;
                relay->breakAt(X_GetModifierMapping);
                testsupport::WindowSystemConnection own(server->name.c_str());
                const Window window = own ? ownWindow(own) : 0;
                if (!window) std::_Exit(6);
                XSetInputFocus(own, None, RevertToNone, CurrentTime);
                XSetInputFocus(own, window, RevertToNone, CurrentTime);
                XSync(own, False);
                return;
            }
            if (++*frames != 3) return;
            server->kill(when == Gone::InTheLastFrame ? SIGKILL : SIGTERM);
            if (when == Gone::InTheLastFrame) Application::quit(0);
        });
    });
    std::_Exit(code);
}

// Whichever way the window presents, the loop ends with exit code 1 and a
// line naming the display, and the window closes without a word to the
// dead server; a display that goes away while the window closes is named
// too, and closing still comes back.
TEST(LostDisplayDeathTest, TheLoopEndsAndTheWindowClosesWhenTheDisplayGoesAway) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Gone when;
        int code;
    };
    const Case cases[] = {
        {"before a pass of the loop", Gone::BeforeAPass, 1},
        {"in a frame", Gone::InAFrame, 1},
        {"while a change of focus is read", Gone::ReadingAFocusChange, 1},
        // Ending for another reason first, whose code stands.
        {"in the frame the loop ends with", Gone::InTheLastFrame, 0},
        {"while the window closes", Gone::WhileClosing, 0},
    };
    for (const char* renderer : {"", "opengl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (*renderer ? ", through OpenGL" : ""));
            EXPECT_EXIT(loseTheDisplay(c.when, renderer), ::testing::ExitedWithCode(c.code),
                        "Application: the display :[0-9]+ went away");
        }
    }
}

} // namespace
