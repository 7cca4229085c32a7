// The real game under a real window manager (openbox), each case on an X
// server of its own, driven as a player drives it: the manager's own
// requests (as its keys, menus and pagers send them) and F11. After each
// step the window as the server and the manager have it, and the store,
// agree with what the player sees: the window opens where it was left,
// start after start; full screen switched through the manager is the
// game's choice, and F11 always switches what shows; a maximised window is
// maximised again after full screen; a manager that starts after the game
// takes its full screen over; and no part of the window is ever off the
// screen.
#include "shell/ShellTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/GameProcess.h"

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "support/OwnDisplay.h"
#include "support/WindowSystemConnection.h"

using namespace shelltest;
using testsupport::eventually;
using testsupport::GameProcess;
using testsupport::GameStart;

namespace {

// The program's folder on the PATH, or empty.
fs::path onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// openbox on the display, its settings and logs under `home`.
class Manager {
public:
    Manager(const fs::path& program, const std::string& display, const fs::path& home) {
        std::vector<std::string> env{"DISPLAY=" + display, "HOME=" + home.string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     "XDG_CACHE_HOME=" + (home / "cache").string()};
        // The tests' font configuration, which names no font: with the
        // machine's own, a manager's first start on a fresh machine reads
        // every font installed before it takes a window.
        for (const char* name : {"PATH", "FONTCONFIG_FILE"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string file = program.string();
        const pid_t test = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            // It goes with the test program, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != test) ::_exit(1);
            const int quiet = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3 && quiet >= 0; ++fd) ::dup2(quiet, fd);
            ::close_range(3, ~0U, 0);
            char* argv[] = {const_cast<char*>(file.c_str()), nullptr};
            ::execve(file.c_str(), argv, envp.data());
            ::_exit(127);
        }
    }
    ~Manager() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        if (!eventually([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; })) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    pid_t pid = -1;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

// The game's window as the server and the manager have it.
struct Shown {
    bool found = false;
    Rect window; // the game's own window (inside any frame), on the screen
    Rect frame;  // with the manager's frame round it
    bool full = false, maximised = false;
};

// The server, seen by the test through a connection of its own.
class Screen {
public:
    explicit Screen(const std::string& display) : x(display.c_str()) {}
    explicit operator bool() const { return static_cast<bool>(x); }

    Rect size() const {
        const int screen = DefaultScreen(static_cast<Display*>(x));
        return {0, 0, DisplayWidth(static_cast<Display*>(x), screen), DisplayHeight(static_cast<Display*>(x), screen)};
    }

    // A manager names its check window, a child of the root, on the root.
    bool managed() {
        const Window root = DefaultRootWindow(static_cast<Display*>(x));
        const std::vector<unsigned long> check = cardinals(root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
        if (check.size() != 1) return false;
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool alive = false;
        if (XQueryTree(x, root, &r, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i) alive = alive || children[i] == check[0];
        if (children) XFree(children);
        return alive;
    }

    // The game's window: the one its process names as its own, wherever
    // the manager put it in the tree.
    Window gameWindow(pid_t pid) { return find(DefaultRootWindow(static_cast<Display*>(x)), pid); }

    Shown shown(pid_t pid) {
        Shown s;
        const Window window = gameWindow(pid);
        XWindowAttributes attributes;
        if (!window || !XGetWindowAttributes(x, window, &attributes)) return s;
        Window child = 0;
        int rx = 0, ry = 0;
        if (!XTranslateCoordinates(x, window, DefaultRootWindow(static_cast<Display*>(x)), 0, 0, &rx, &ry, &child))
            return s;
        s.found = true;
        s.window = {rx, ry, attributes.width, attributes.height};
        std::vector<unsigned long> frame = cardinals(window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
        frame.resize(4, 0); // left, right, top, bottom
        s.frame = {rx - int(frame[0]), ry - int(frame[2]), attributes.width + int(frame[0] + frame[1]),
                   attributes.height + int(frame[2] + frame[3])};
        bool vertical = false, horizontal = false;
        for (const unsigned long state : cardinals(window, atom("_NET_WM_STATE"), XA_ATOM)) {
            s.full = s.full || state == atom("_NET_WM_STATE_FULLSCREEN");
            vertical = vertical || state == atom("_NET_WM_STATE_MAXIMIZED_VERT");
            horizontal = horizontal || state == atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        s.maximised = vertical && horizontal;
        return s;
    }

    // Asks the manager to add or remove states of the window, as wmctrl, a
    // pager or the manager's own keys do.
    void askManager(pid_t pid, bool add, const char* state, const char* other = nullptr) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = gameWindow(pid);
        e.xclient.message_type = atom("_NET_WM_STATE");
        e.xclient.format = 32;
        e.xclient.data.l[0] = add ? 1 : 0;
        e.xclient.data.l[1] = static_cast<long>(atom(state));
        e.xclient.data.l[2] = other ? static_cast<long>(atom(other)) : 0;
        e.xclient.data.l[3] = 2; // from a pager or the user
        XSendEvent(x, DefaultRootWindow(static_cast<Display*>(x)), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(x, False);
    }

    // F11 pressed and released on the game's window.
    void pressF11(pid_t pid) {
        const Window window = gameWindow(pid);
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.window = window;
            e.xkey.root = DefaultRootWindow(static_cast<Display*>(x));
            e.xkey.time = CurrentTime;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(x, XK_F11);
            XSendEvent(x, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        }
        XSync(x, False);
    }

private:
    Atom atom(const char* name) { return XInternAtom(x, name, False); }

    std::vector<unsigned long> cardinals(Window window, Atom property, Atom type) {
        return testsupport::propertyItems(x, window, property, type);
    }

    Window find(Window under, pid_t pid) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, under, &r, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            const std::vector<unsigned long> owner = cardinals(children[i], atom("_NET_WM_PID"), XA_CARDINAL);
            XTextProperty title{};
            const bool named = XGetWMName(x, children[i], &title) && title.value &&
                               std::string(reinterpret_cast<char*>(title.value), title.nitems) == "Quorvane";
            if (title.value) XFree(title.value);
            if (named && owner.size() == 1 && owner[0] == static_cast<unsigned long>(pid))
                found = children[i];
            else
                found = find(children[i], pid);
        }
        if (children) XFree(children);
        return found;
    }

    testsupport::WindowSystemConnection x;
};

enum class Act { Start, Restart, ManagerFullScreen, ManagerWindow, ManagerMaximises, F11, ManagerStarts };

// What shows after a step.
struct Expect {
    bool full = false;
    bool maximised = false;
    std::optional<Rect> window; // the game's own window, where it matters
    bool windowed = false;      // the choice stored
};

struct Step {
    Act act;
    Expect expect;
};

struct Case {
    const char* name;
    const char* store;
    bool managerFirst; // else the manager starts during the case
    std::vector<Step> steps;
};

class WindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(builtAssets() / "quorvane") || !fs::exists(builtAssets() / "levels/all.lvls"))
            GTEST_SKIP() << "needs the built game";
        openbox = onPath("openbox");
        if (openbox.empty()) GTEST_SKIP() << "needs openbox";
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        home = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
               ("window-manager-" + std::to_string(::getpid()));
    }
    void TearDown() override {
        if (!home.empty()) fs::remove_all(home);
    }
    fs::path storeFile() const { return home / "xdg" / "quorvane" / "quorvane.json"; }
    json store() const { return json::parse(readFile(storeFile()), nullptr, false); }
    bool storedWindowed() const {
        const json s = store();
        return s.is_object() && s.value("windowed", false) == true;
    }

    fs::path openbox, home;
};

// Whether the game still runs, or how it ended.
std::string howItStands(GameProcess& game) {
    if (!testsupport::ended(game.pid)) return "running";
    const std::optional<int> status = game.waitForEnd();
    if (!status) return "ended";
    if (WIFSIGNALED(*status)) return std::string("ended by ") + strsignal(WTERMSIG(*status));
    return "ended with status " + std::to_string(WEXITSTATUS(*status));
}

// The game on the display, its first screen up.
std::unique_ptr<GameProcess> startGame(const fs::path& home, const std::string& display) {
    GameStart start;
    start.display = display;
    start.variables = {"QUORVANE_TELL_FRAMES=1"};
    auto game = std::make_unique<GameProcess>(home, std::vector<std::string>{}, start);
    eventually([&] {
        return game->stdoutText().find("first frame") != std::string::npos || testsupport::ended(game->pid);
    });
    return game;
}

TEST_F(WindowManager, TheWindowFollowsWhatTheManagerShows) {
    const char* left = R"({"windowed": true, "windowSize": {"x": 200, "y": 150, "width": 640, "height": 400}})";
    const Rect where{200, 150, 640, 400};
    const Expect window{false, false, where, true};
    const Expect full{true, false, std::nullopt, false};
    const Expect maximised{false, true, std::nullopt, true};
    const Expect someWindow{false, false, std::nullopt, true};
    const Case cases[] = {
        {"opens where it was left", left, true, {{Act::Start, window}, {Act::Restart, window}, {Act::Restart, window}}},
        {"full screen through the manager",
         left,
         true,
         {{Act::Start, window},
          {Act::ManagerFullScreen, full},
          {Act::F11, window},
          {Act::F11, full},
          {Act::ManagerWindow, window},
          {Act::Restart, window}}},
        {"maximised through full screen",
         left,
         true,
         {{Act::Start, window},
          {Act::ManagerMaximises, maximised},
          {Act::F11, full},
          {Act::F11, maximised},
          {Act::Restart, someWindow}}},
        {"a manager that starts later",
         "{}",
         false,
         {{Act::Start, full}, {Act::ManagerStarts, full}, {Act::F11, someWindow}, {Act::F11, full}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        writeFile(storeFile(), c.store);
        testsupport::OwnDisplay server;
        ASSERT_TRUE(server) << "the X server of the test's own started";
        Screen screen(server.name);
        ASSERT_TRUE(screen);
        std::unique_ptr<Manager> manager;
        auto startManager = [&] {
            manager = std::make_unique<Manager>(openbox, server.name, home / "openbox");
            // The game starts as soon as the manager names itself, in the
            // moments the manager may still drop a window's request to show.
            ASSERT_TRUE(eventually([&] { return screen.managed(); })) << "openbox runs";
        };
        if (c.managerFirst) startManager();
        std::unique_ptr<GameProcess> game;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            switch (step.act) {
            case Act::Start:
                game = startGame(home, server.name);
                break;
            case Act::Restart:
                ::kill(game->pid, SIGTERM);
                ASSERT_TRUE(game->waitForEnd()) << "the game ended";
                game.reset(); // its output files go with it
                game = startGame(home, server.name);
                break;
            case Act::ManagerFullScreen:
            case Act::ManagerWindow:
                screen.askManager(game->pid, step.act == Act::ManagerFullScreen, "_NET_WM_STATE_FULLSCREEN");
                break;
            case Act::ManagerMaximises:
                screen.askManager(game->pid, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
                break;
            case Act::F11:
                screen.pressF11(game->pid);
                break;
            case Act::ManagerStarts:
                startManager();
                break;
            }
            ASSERT_NE(game->stdoutText().find("first frame"), std::string::npos)
                << "the game's first screen is up (" << howItStands(*game) << "): " << game->stderrText();
            const Expect& e = step.expect;
            const bool managed = manager != nullptr;
            const Rect whole = screen.size();
            Shown s;
            auto storedPlace = [&] {
                const json size = store()["windowSize"];
                return size.is_object() ? Rect{size.value("x", -1), size.value("y", -1), size.value("width", -1),
                                                size.value("height", -1)}
                                        : Rect{};
            };
            auto onScreen = [&] {
                return s.frame.x >= 0 && s.frame.y >= 0 && s.frame.x + s.frame.width <= whole.width &&
                       s.frame.y + s.frame.height <= whole.height;
            };
            auto matches = [&] {
                s = screen.shown(game->pid);
                const bool full = s.window == whole && (!managed || s.full);
                return s.found && full == e.full && s.maximised == e.maximised && onScreen() &&
                       (!e.window || (s.window == *e.window && storedPlace() == *e.window)) &&
                       storedWindowed() == e.windowed;
            };
            eventually(matches);
            ASSERT_TRUE(s.found) << "the game's window is there";
            EXPECT_EQ(s.window == whole && (!managed || s.full), e.full)
                << "full screen: the window is " << s.window << (s.full ? ", full screen" : "");
            EXPECT_EQ(s.maximised, e.maximised) << s.window;
            if (e.window) {
                EXPECT_EQ(s.window, *e.window);
            }
            EXPECT_EQ(storedWindowed(), e.windowed) << "the choice stored: " << readFile(storeFile());
            EXPECT_TRUE(onScreen()) << "the window with its frame, " << s.frame << ", is on the screen";
            if (e.window) {
                EXPECT_EQ(storedPlace(), *e.window) << "the place stored";
            }
        }
        ::kill(game->pid, SIGTERM);
        const std::optional<int> status = game->waitForEnd();
        ASSERT_TRUE(status && WIFEXITED(*status)) << game->stderrText();
        EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM) << game->stderrText();
    }
}

} // namespace
