// The window's display going away (its X server killed) while the loop
// runs, in the middle of a frame, while the window system reads a change
// of focus, or while the window closes; the server cutting the window's
// connection; the window destroyed by another program; a request the
// server refuses. Each case
// runs in a process of its own, on an X server of its own: a window system
// whose server went away is never taken down, so it cannot be used again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include "platform/Application.h"
#include "platform/Event.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "support/DisplayRelay.h"
#include "support/OwnDisplay.h"
#include "support/TestText.h"

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xproto.h>

#include "support/WindowSystemConnection.h"

using namespace platform;

namespace {

enum class Gone { BeforeAPass, InAFrame, ReadingAFocusChange, InTheLastFrame, WhileClosing, ConnectionCut };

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

// The connection the application's window was made on.
Display* windowConnection() {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// A window of the test's, on the display DISPLAY names.
ApplicationConfig smallWindow() {
    ApplicationConfig config;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    return config;
}

// Points DISPLAY at the display named, and the renderer at `renderer` (the
// window surface when empty).
void useDisplay(const std::string& name, const char* renderer) {
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (*renderer)
        setenv("SDL_RENDER_DRIVER", renderer, 1);
}

// Opens a window on a server of its own, takes the server away at `when`,
// and ends the process with what the application made of it; 3 when there
// was no server to start with, 5 when the window was still open after it
// closed, 6 when after a change of focus the window system never asked
// for what the display was to go away at. A connection cut is cut in a
// frame, and the server stays; the window is on the display named as
// "unix:N.0" then.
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
    useDisplay(relay                            ? relay->name
               : when == Gone::ConnectionCut ? "unix" + server->name + ".0"
                                             : server->name,
               renderer);
    const ApplicationConfig config = smallWindow();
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
            if (when == Gone::ConnectionCut) {
                // As xkill does: the server closes the connection the
                // window was made on, and runs on.
                testsupport::WindowSystemConnection other(server->name.c_str());
                const Window window = other ? ownWindow(other) : 0;
                if (!window) std::_Exit(4);
                XKillClient(other, window);
                XSync(other, False);
                return;
            }
            server->kill(when == Gone::InTheLastFrame ? SIGKILL : SIGTERM);
            if (when == Gone::InTheLastFrame) Application::quit(0);
        });
    });
    std::_Exit(code);
}

// Whichever way the window presents, the loop ends with exit code 1 and a
// line naming the display, and the window closes without a word to the
// dead server; a display that goes away while the window closes is named
// too, and closing still comes back. A connection the server cut is said
// to be cut, not the display gone.
TEST(LostDisplayDeathTest, TheLoopEndsAndTheWindowClosesWhenTheDisplayGoesAway) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Gone when;
        int code;
        const char* said = "Application: the display :[0-9]+ went away";
    };
    const Case cases[] = {
        {"before a pass of the loop", Gone::BeforeAPass, 1},
        {"in a frame", Gone::InAFrame, 1},
        {"while a change of focus is read", Gone::ReadingAFocusChange, 1},
        // Ending for another reason first, whose code stands.
        {"in the frame the loop ends with", Gone::InTheLastFrame, 0},
        {"while the window closes", Gone::WhileClosing, 0},
        {"its connection cut", Gone::ConnectionCut, 1,
         "Application: the game's connection to the display unix:[0-9]+\\.0 was cut"},
    };
    for (const char* renderer : {"", "opengl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (*renderer ? ", through OpenGL" : ""));
            EXPECT_EXIT(loseTheDisplay(c.when, renderer), ::testing::ExitedWithCode(c.code), c.said);
        }
    }
}

// Another program destroys the game's window (xdotool windowclose, a
// misbehaving window manager) while the display stays. The server says so
// as the window goes, and refuses every request about it from then on;
// Xlib's own handler of such a refusal would end the program from inside
// the frame. Either word ends the loop as closing the window does, with
// exit code 1 and a line; the window is not taken down a second time. On a
// still screen, where the game asks nothing about its window, the server's
// word alone ends the loop, at its next pass, before another frame: exit
// code 7 when that frame begins.
enum class Destroyed { OnAStillScreen, BeforeAFrameGoesUp };

[[noreturn]] void destroyTheWindow(Destroyed how, const char* renderer) {
    ::alarm(30);
    testsupport::OwnDisplay server;
    if (!server) std::_Exit(3);
    useDisplay(server.name, renderer);
    testsupport::WindowSystemConnection other(server.name.c_str());
    if (!other) std::_Exit(3);
    const int code = Application::run(smallWindow(), [&](Stage& stage) {
        if (how == Destroyed::BeforeAFrameGoesUp) {
            // Only the refused request tells: the server's word about the
            // window is not read before the frame goes up.
            SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        }
        auto moving = std::make_shared<Shape>();
        moving->graphics().beginFill(0xFF0000);
        moving->graphics().drawRect(0, 0, 20, 20);
        stage.addChild(moving);
        auto frames = std::make_shared<int>(0);
        stage.addEventListener(Event::ENTER_FRAME, [&other, moving, frames, how](Event&) {
            ++*frames;
            if (how == Destroyed::BeforeAFrameGoesUp) moving->setX(*frames);
            if (how == Destroyed::OnAStillScreen && *frames == 2) {
                // The pointer and the focus leave the window first, and the
                // game reads that: SDL answers their leaving with requests
                // about the window, whose refusal would tell of its end too.
                Display* o = other;
                XWarpPointer(o, None, DefaultRootWindow(o), 0, 0, 0, 0, DisplayWidth(o, DefaultScreen(o)) - 1,
                             DisplayHeight(o, DefaultScreen(o)) - 1);
                XSetInputFocus(o, PointerRoot, RevertToPointerRoot, CurrentTime);
                XSync(o, False);
                Display* x = windowConnection();
                if (!x) std::_Exit(4);
                XSync(x, False);
            }
            if (*frames == 3) {
                const Window window = ownWindow(other);
                if (!window) std::_Exit(4);
                XDestroyWindow(other, window);
                XSync(other, False);
                // The server's word is read by then: a round trip on the
                // window's connection that names no window, which nothing
                // refuses.
                if (how == Destroyed::OnAStillScreen) {
                    Display* x = windowConnection();
                    if (!x) std::_Exit(4);
                    XSync(x, False);
                }
            }
            if (how == Destroyed::OnAStillScreen && *frames == 4) std::_Exit(7);
            // Long after the window went, the loop still runs.
            if (*frames == 600) Application::quit(6);
        });
    });
    server.kill(SIGKILL);
    std::_Exit(code);
}

TEST(LostDisplayDeathTest, TheLoopEndsWhenAnotherProgramDestroysTheWindow) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* renderer : {"", "opengl"}) {
        for (const Destroyed how : {Destroyed::OnAStillScreen, Destroyed::BeforeAFrameGoesUp}) {
            SCOPED_TRACE(std::string(how == Destroyed::OnAStillScreen ? "on a still screen" : "before a frame goes up") +
                         (*renderer ? ", through OpenGL" : ""));
            EXPECT_EXIT(destroyTheWindow(how, renderer), ::testing::ExitedWithCode(1),
                        "Application: the game's window on the display :[0-9]+ was destroyed");
        }
    }
}

// A request the server refuses, made on the window's own connection, every
// frame: said once, in one line, and the loop runs on. Ends with the number
// of such lines, 10 + lines when the loop ended early.
[[noreturn]] void refuseARequestEveryFrame() {
    ::alarm(30);
    testsupport::OwnDisplay server;
    if (!server) std::_Exit(3);
    useDisplay(server.name, "");
    // Standard error, kept to be read back.
    std::FILE* log = std::tmpfile();
    if (!log || ::dup2(::fileno(log), 2) < 0) std::_Exit(3);
    auto frames = std::make_shared<int>(0);
    const int code = Application::run(smallWindow(), [frames](Stage& stage) {
        stage.addEventListener(Event::ENTER_FRAME, [frames](Event&) {
            // A window that does not exist, on the window's connection.
            Display* x = windowConnection();
            if (!x) std::_Exit(4);
            XMapWindow(x, 0x3FFFFFF);
            XSync(x, False);
            if (++*frames == 30) Application::quit(0);
        });
    });
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    std::rewind(log);
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, log)) > 0;) text.append(buffer, n);
    const int lines = static_cast<int>(testsupport::countOf(text, "refused a request"));
    server.kill(SIGKILL);
    std::_Exit((code == 0 && *frames == 30 ? 0 : 10) + lines);
}

TEST(LostDisplayDeathTest, ARefusedRequestIsSaidOnceAndTheLoopRunsOn) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(refuseARequestEveryFrame(), ::testing::ExitedWithCode(1), "");
}

} // namespace
