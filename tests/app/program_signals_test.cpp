// The real program ended from outside, as a session ending, a launcher,
// Ctrl+C or a closed terminal asks: SIGTERM, SIGINT and SIGHUP end a
// running game on any screen with its save written, and end a second copy
// showing "already running" together with the process that shows its box.
// A SIGHUP the game was started with ignored (nohup) stays ignored. Its
// display going away (the X server killed, the session gone) ends it as
// closing its window does too, and ends a box as closing it would.
#include "shell/ShellTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"
#include "platform/StoreLock.h"
#include "support/GameProcess.h"
#include "support/TestLock.h"
#include "support/TestText.h"

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "support/OwnDisplay.h"
#include "support/WindowSystemConnection.h"

using namespace shelltest;
using testsupport::countOf;
using testsupport::ended;
using testsupport::eventually;
using testsupport::PATIENCE;
using Clock = std::chrono::steady_clock;
using Start = testsupport::GameStart;
using Game = testsupport::GameProcess;

namespace {

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile(entry.path() / "stat");
        // pid (command) state ppid ...: the command may hold blanks.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            found.push_back(std::stoi(name));
    }
    return found;
}

// Top-level windows of the display that carry `name` and are (or are not)
// dialogs; `pid` (when not 0) must be the window's _NET_WM_PID.
std::vector<Window> findWindows(Display* x, const std::string& name, bool dialogs, pid_t pid = 0) {
    const Atom windowType = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    const Atom wmPid = XInternAtom(x, "_NET_WM_PID", False);
    auto property = [&](Window window, Atom which, Atom type) -> std::optional<unsigned long> {
        const std::vector<unsigned long> items = testsupport::propertyItems(x, window, which, type);
        return items.size() == 1 ? std::optional<unsigned long>(items[0]) : std::nullopt;
    };
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XTextProperty title{};
        const bool named = XGetWMName(x, children[i], &title) && title.value &&
                           std::string(reinterpret_cast<char*>(title.value), title.nitems) == name;
        if (title.value) XFree(title.value);
        if (!named) continue;
        if ((property(children[i], windowType, XA_ATOM) == dialog) != dialogs) continue;
        if (pid && property(children[i], wmPid, XA_CARDINAL) != static_cast<unsigned long>(pid)) continue;
        found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

int countWindows(Display* x, const std::string& name, bool dialogs, pid_t pid = 0) {
    return static_cast<int>(findWindows(x, name, dialogs, pid).size());
}

// Destroys those windows (not dialogs) from this program, as xdotool
// windowclose does, or has the server close the connections that made
// them (XKillClient, as xkill does); false when there were none.
bool destroyWindows(Display* x, const std::string& name, pid_t pid, int (*how)(Display*, XID) = XDestroyWindow) {
    const std::vector<Window> windows = findWindows(x, name, false, pid);
    for (const Window window : windows) how(x, window);
    XSync(x, False);
    return !windows.empty();
}

// What a program lost: its display, its window, or its connection to a
// display that stays.
enum class Lost { Display, Window, Connection };

// What a program that lost something of its display wrote, checked: it
// said so in one line naming the display, and ended on its own terms, not
// by an abort of glibc's, a sanitizer's report or Xlib's own ending.
void expectEndedForItsDisplay(const std::optional<int>& status, const std::string& errors, const std::string& name,
                              Lost lost = Lost::Display) {
    ASSERT_TRUE(status) << "still running after its display went away: " << errors;
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by " << strsignal(WTERMSIG(*status)) << ": " << errors;
    EXPECT_EQ(WEXITSTATUS(*status), 1) << errors;
    const char* said = lost == Lost::Window ? "was destroyed" : lost == Lost::Connection ? "was cut" : "went away";
    const std::string line = lost == Lost::Window       ? "the game's window on the display " + name + " was destroyed"
                             : lost == Lost::Connection ? "the game's connection to the display " + name + " was cut"
                                                        : "the display " + name + " went away";
    EXPECT_EQ(countOf(errors, said), 1u) << errors;
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    for (const char* fault : {"Sanitizer", "runtime error", "corrupted", "free()", "X connection", "XIO",
                              "X Error", "refused a request"})
        EXPECT_EQ(errors.find(fault), std::string::npos) << errors;
}

// Set for a game (Start::variables), it says on standard output when the
// first frame of its first screen is on the window ("first frame") and when
// each frame after it begins ("next frame").
const std::string TELL_FRAMES = "QUORVANE_TELL_FRAMES=1";
// Set for a game, it stops itself (SIGSTOP) once its window is open, before
// anything of its first screen is made, and goes on at SIGCONT.
const std::string STOP_AT_WINDOW = "QUORVANE_STOP_AT_WINDOW=1";

// Waits until the game has told of its first screen and of `frames` frames
// after it; false when it never did, or ended first.
bool framesTold(const Game& game, size_t frames) {
    auto told = [&] {
        const std::string output = game.stdoutText();
        return output.find("first frame") != std::string::npos && countOf(output, "next frame") >= frames;
    };
    eventually([&] { return told() || ended(game.pid); });
    return told();
}

class ProgramSignals : public ::testing::Test {
protected:
    void SetUp() override {
        bin = builtAssets();
        if (!fs::exists(bin / "quorvane") || !fs::exists(bin / "levels/all.lvls"))
            GTEST_SKIP() << "needs the built game";
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        connection = std::make_unique<testsupport::WindowSystemConnection>();
        if (!*connection) GTEST_SKIP() << "needs a display";
        x = *connection;
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        home = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
               ("program-signals-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(storeDir());
    }
    void TearDown() override {
        connection.reset();
        platform::SharedObject::setDirectory("");
        if (!home.empty()) fs::remove_all(home);
    }
    fs::path storeDir() const { return home / "xdg" / "quorvane"; }

    // The game that ended wrote its save, as closing its window does: it
    // reads and keeps the progress the game started with, and the lock
    // went with the game.
    void expectSavedAndUnlocked() {
        const json stored = json::parse(readFile(storeDir() / "quorvane.json"), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "the save reads";
        EXPECT_EQ(stored["saveFiles"][0]["completed"]["abc"], true) << "the progress is kept";
        EXPECT_EQ(stored.value("version", ""), "E") << "the game wrote its save";
        expectUnlocked();
    }
    // The lock went with the game that ended.
    void expectUnlocked() {
        platform::SharedObject::setDirectory(storeDir().string());
        EXPECT_FALSE(platform::SharedObject::getLocal("quorvane")->heldElsewhere()) << "the lock went with it";
        platform::SharedObject::setDirectory("");
        platform::StoreLock::releaseAll();
    }

    fs::path bin, home;
    std::unique_ptr<testsupport::WindowSystemConnection> connection;
    Display* x = nullptr;
};

// On the title screen, in the editor and in a level the signal ends the
// game at once, as closing the window does: the shell's code for the
// signal, the player's progress kept in a save that reads, no lock left.
// Started under nohup, the game plays on through a hang-up.
TEST_F(ProgramSignals, AStopSignalEndsARunningGameOnAnyScreenWithItsSaveWritten) {
    struct Case {
        const char* screen;
        std::vector<std::string> arguments;
        int signal;
        bool underNohup = false;
    };
    const std::string level = "BeNpjYIADVkY4ixXOYsMixsRAKgAADHMALQ=="; // the campaign's first
    for (const Case& c : {Case{"title", {}, SIGTERM}, Case{"title", {}, SIGINT}, Case{"editor", {"editor=1"}, SIGTERM},
                          Case{"level", {"leveldata=" + level}, SIGINT}, Case{"title", {}, SIGHUP},
                          Case{"title under nohup", {}, SIGTERM, true}}) {
        SCOPED_TRACE(std::string(c.screen) + ", " + strsignal(c.signal));
        fs::remove_all(home);
        writeFile(storeDir() / "quorvane.json", R"({"windowed": true, "saveFiles": [{"completed": {"abc": true}}]})");
        Start start;
        start.hangUpIgnored = c.underNohup;
        start.variables = {TELL_FRAMES};
        Game game(home, c.arguments, start);
        ASSERT_TRUE(framesTold(game, 0)) << "the first screen showed: " << game.stderrText();
        if (c.underNohup) {
            const size_t frames = countOf(game.stdoutText(), "next frame");
            ASSERT_EQ(::kill(game.pid, SIGHUP), 0);
            // Many frames: a game that heeded the hang-up would end at the next.
            ASSERT_TRUE(framesTold(game, frames + 30)) << "the hang-up ended it: " << game.stderrText();
            ASSERT_EQ(::waitpid(game.pid, nullptr, WNOHANG), 0) << "the hang-up ended it: " << game.stderrText();
        }
        const auto asked = Clock::now();
        ASSERT_EQ(::kill(game.pid, c.signal), 0);
        const std::optional<int> status = game.waitForEnd();
        ASSERT_TRUE(status) << "still running after the signal";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by the signal itself, not by the game: " << game.stderrText();
        EXPECT_EQ(WEXITSTATUS(*status), 128 + c.signal) << game.stderrText();
        RecordProperty(std::string("ms_to_end_") + c.screen, std::to_string(took));
        expectSavedAndUnlocked();
    }
}

// Started with its log into a pipe whose reader has gone (a log viewer
// closed, a launcher's logger ended, `quorvane 2>&1 | head -1`), the game
// plays on, its log lines dropped. A first start logs before its window
// opens (it looks for the older version's save). A stop signal then ends it
// as ever: the shell's code for the signal, the save written.
TEST_F(ProgramSignals, AnOutputPipeWithNoReaderEndsNothing) {
    writeFile(storeDir() / "quorvane.json", R"({"windowed": true})");
    Start start;
    start.readerGone = true;
    start.variables = {TELL_FRAMES};
    Game game(home, {}, start);
    ASSERT_GT(game.pid, 0);
    // How it ended, if it has.
    auto ended = [&]() -> std::optional<std::string> {
        int status = 0;
        if (::waitpid(game.pid, &status, WNOHANG) != game.pid) return std::nullopt;
        game.pid = -1;
        return WIFSIGNALED(status) ? std::string("by ") + strsignal(WTERMSIG(status))
                                   : "with exit code " + std::to_string(WEXITSTATUS(status));
    };
    std::optional<std::string> early;
    ASSERT_TRUE(eventually([&] { return (early = ended()) || countWindows(x, "Quorvane", false, game.pid) > 0; }));
    ASSERT_FALSE(early) << "ended before its window opened, " << *early;
    // Its first screen and many frames after it: a game that the closed
    // pipe ended would be gone.
    const bool played = framesTold(game, 30);
    early = ended();
    ASSERT_FALSE(early) << "ended while playing, " << *early;
    ASSERT_TRUE(played) << "its first screen showed: " << game.stdoutText();
    ASSERT_EQ(::kill(game.pid, SIGTERM), 0);
    const std::optional<int> status = game.waitForEnd();
    ASSERT_TRUE(status) << "still running after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal: " << strsignal(WTERMSIG(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
    const json stored = json::parse(readFile(storeDir() / "quorvane.json"), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << "the save reads";
    EXPECT_EQ(stored.value("version", ""), "E") << "the game wrote its save";
    EXPECT_TRUE(stored.contains("saveFiles")) << "with the save slots of a first start";
}

// A second copy waits in its "already running" box, which the window
// system shows from a child process. Asked to end, the copy ends at once,
// its box with it, and the store of the first copy is untouched.
TEST_F(ProgramSignals, AStopSignalEndsASecondCopyAndItsBox) {
    // The boxes of second copies carry no sign of their process: one at a
    // time on the display, so the box seen is this test's.
    testsupport::TestLock oneBox("message-box");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(home);
        platform::SharedObject::setDirectory(storeDir().string());
        auto first = platform::SharedObject::getLocal("quorvane");
        first->data["saveFiles"] = json::array({{{"completed", {{"abc", true}}}}});
        ASSERT_TRUE(first->flush());
        const std::string stored = readFile(storeDir() / "quorvane.json");

        Game game(home, {});
        ASSERT_TRUE(eventually([&] { return game.stderrText().find("Quorvane: ") != std::string::npos; }))
            << game.stderrText();
        // The box is up once a window of the program shows; with no sign of
        // one after a while, the signal goes to the waiting copy all the same.
        eventually([&] { return countWindows(x, "Quorvane", true) > 0 && !childrenOf(game.pid).empty(); });
        const std::vector<pid_t> box = childrenOf(game.pid);
        ASSERT_EQ(::kill(game.pid, sig), 0);
        const std::optional<int> status = game.waitForEnd();
        ASSERT_TRUE(status) << "the copy still runs after the signal";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << "ended by the signal: " << *status;
        for (const pid_t child : box)
            EXPECT_TRUE(eventually([&] { return ended(child); })) << "the box's process " << child << " ended too";
        EXPECT_EQ(readFile(storeDir() / "quorvane.json"), stored);
        first->flush();
        first.reset();
        platform::SharedObject::setDirectory("");
        platform::StoreLock::releaseAll();
    }
}

// The display going away under a running game, as when its X server is
// killed or the session ends with the game open, ends the game as closing
// its window does: one line naming the display, exit code 1, the lock
// released. A game on its first screen writes its save; one whose first
// screen was not made yet has taken nothing of the store up, and leaves it
// as it was. Where in a frame the loss comes differs from run to run, and
// the fault of ending from inside the frame showed only at some of them:
// the title and a moving screen (the trade show's attract mode) are each
// tried at several moments, with either way of killing the server. The
// game tells when its first screen is up and when each frame after it
// passes; for a loss before the first screen it stops itself with its
// window open, and goes on once the server is gone. Another program
// destroying the game's window (xdotool windowclose), or having the server
// cut the game's connection (xkill), ends it the same way, the display
// staying, and the line says which.
TEST_F(ProgramSignals, ADisplayThatGoesAwayEndsTheGameAsClosingItsWindowDoes) {
    constexpr int BEFORE_THE_FIRST_SCREEN = -1;
    // In place of a signal to the server: its window destroyed, or its
    // connection cut.
    constexpr int WINDOW_DESTROYED = 0;
    constexpr int CONNECTION_CUT = -1;
    struct Case {
        const char* screen;
        std::vector<std::string> arguments;
        int killedBy;    // a signal to the server, WINDOW_DESTROYED or CONNECTION_CUT
        int framesAfter; // after the first screen shows, or BEFORE_THE_FIRST_SCREEN
    };
    const std::vector<std::string> attract{"tradeshow=1"};
    const Case cases[] = {
        {"title", {}, SIGTERM, BEFORE_THE_FIRST_SCREEN},
        {"attract mode", attract, SIGKILL, BEFORE_THE_FIRST_SCREEN},
        {"title", {}, WINDOW_DESTROYED, BEFORE_THE_FIRST_SCREEN},
        {"title", {}, SIGKILL, 0},
        {"title", {}, SIGTERM, 20},
        {"title", {}, SIGKILL, 60},
        {"title", {}, WINDOW_DESTROYED, 20},
        {"attract mode", attract, SIGTERM, 0},
        {"attract mode", attract, SIGKILL, 20},
        {"attract mode", attract, SIGTERM, 60},
        {"attract mode", attract, WINDOW_DESTROYED, 0},
        {"title", {}, CONNECTION_CUT, 20},
    };
    const std::string stored = R"({"windowed": true, "saveFiles": [{"completed": {"abc": true}}]})";
    for (const Case& c : cases) {
        const bool before = c.framesAfter == BEFORE_THE_FIRST_SCREEN;
        const Lost lost = c.killedBy == WINDOW_DESTROYED ? Lost::Window
                          : c.killedBy == CONNECTION_CUT ? Lost::Connection
                                                         : Lost::Display;
        SCOPED_TRACE(std::string(c.screen) + ", " +
                     (lost == Lost::Window       ? "window destroyed"
                      : lost == Lost::Connection ? "connection cut"
                                                 : strsignal(c.killedBy)) +
                     " " + (before ? "before the first screen" : std::to_string(c.framesAfter) + " frames after it"));
        fs::remove_all(home);
        writeFile(storeDir() / "quorvane.json", stored);
        testsupport::OwnDisplay server;
        ASSERT_TRUE(server) << "the X server of the test's own started";
        Start start;
        start.display = server.name;
        start.variables = {TELL_FRAMES};
        if (before) start.variables.push_back(STOP_AT_WINDOW);
        Game game(home, c.arguments, start);
        if (before) {
            ASSERT_TRUE(game.waitForStop()) << "the game stopped at its window: " << game.stderrText();
            {
                // Closed before the server goes, or this program would lose it too.
                testsupport::WindowSystemConnection own(server.name.c_str());
                ASSERT_TRUE(own);
                EXPECT_EQ(countWindows(own, "Quorvane", false, game.pid), 1) << "its window is open";
            }
            ASSERT_EQ(game.stdoutText().find("first frame"), std::string::npos) << "its first screen is not up";
        } else {
            ASSERT_TRUE(framesTold(game, static_cast<size_t>(c.framesAfter)))
                << "the first screen showed: " << game.stdoutText() << game.stderrText();
        }
        if (lost != Lost::Display) {
            testsupport::WindowSystemConnection other(server.name.c_str());
            ASSERT_TRUE(other);
            ASSERT_TRUE(destroyWindows(other, "Quorvane", game.pid,
                                       lost == Lost::Window ? XDestroyWindow : XKillClient))
                << "the game's window was there";
        } else {
            server.kill(c.killedBy);
        }
        if (before) {
            ASSERT_EQ(::kill(game.pid, SIGCONT), 0);
        }
        const std::optional<int> status = game.waitForEnd();
        expectEndedForItsDisplay(status, game.stderrText(), server.name, lost);
        if (before) {
            EXPECT_EQ(readFile(storeDir() / "quorvane.json"), stored) << "the store is left as it was";
            expectUnlocked();
        } else {
            expectSavedAndUnlocked();
        }
    }
}

// A box waits on the display in a process of its own. The display going
// away under it ends the program that showed it as closing the box would,
// with the same line and exit code: a second copy's "already running"
// box, and the error box of a game that cannot read its fonts. Neither
// writes the store.
TEST_F(ProgramSignals, ADisplayThatGoesAwayUnderABoxEndsItsProgram) {
    // The game without its fonts: its own folder, the built one's files but
    // the fonts. The program is linked, not copied, where it can be: it
    // finds its files beside itself.
    const fs::path noFonts = home.parent_path() / (home.filename().string() + "-no-fonts");
    fs::remove_all(noFonts);
    fs::create_directories(noFonts);
    for (const auto& entry : fs::directory_iterator(bin)) {
        const fs::path name = entry.path().filename();
        if (name == "fonts" || name == "quorvane") continue;
        fs::create_symlink(entry.path(), noFonts / name);
    }
    std::error_code linked;
    fs::create_hard_link(bin / "quorvane", noFonts / "quorvane", linked);
    if (linked) fs::copy_file(bin / "quorvane", noFonts / "quorvane");

    struct Case {
        const char* box;
        const char* caption;
        const char* said; // on standard error before the box shows
        bool otherCopy;   // the store is held by another copy
    };
    for (const Case& c : {Case{"already running", "Quorvane", "Quorvane: ", true},
                          Case{"error", "Error", "Error: The game's fonts", false}}) {
        SCOPED_TRACE(c.box);
        fs::remove_all(home);
        platform::SharedObject::setDirectory(storeDir().string());
        auto first = platform::SharedObject::getLocal("quorvane");
        first->data["saveFiles"] = json::array({{{"completed", {{"abc", true}}}}});
        ASSERT_TRUE(first->flush());
        if (!c.otherCopy) {
            first.reset();
            platform::StoreLock::releaseAll();
        }
        const std::string stored = readFile(storeDir() / "quorvane.json");

        testsupport::OwnDisplay server;
        ASSERT_TRUE(server) << "the X server of the test's own started";
        Start start;
        start.display = server.name;
        if (!c.otherCopy) start.folder = noFonts;
        Game game(home, {}, start);
        {
            testsupport::WindowSystemConnection own(server.name.c_str());
            ASSERT_TRUE(own);
            ASSERT_TRUE(eventually([&] {
                return game.stderrText().find(c.said) != std::string::npos && countWindows(own, c.caption, true) > 0;
            })) << "the box showed: " << game.stderrText();
        }
        server.kill(SIGTERM);
        const std::optional<int> status = game.waitForEnd();
        expectEndedForItsDisplay(status, game.stderrText(), server.name);
        EXPECT_EQ(readFile(storeDir() / "quorvane.json"), stored);
        first.reset();
        platform::SharedObject::setDirectory("");
        platform::StoreLock::releaseAll();
    }
    fs::remove_all(noFonts);
}

} // namespace
