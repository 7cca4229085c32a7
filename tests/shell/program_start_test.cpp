// The real program started where it must not run: without a display, and
// while another copy holds the save folder.
#include "shell/ShellTestSupport.h"

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include <sys/wait.h>

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace shelltest;

namespace {

struct GameRun {
    int code = -1; // the exit code; -1 when it did not exit
    std::string errors;
};

// Runs the built game from its folder with the environment changes given
// (NAME=value sets, -u NAME unsets), for at most 30 s.
GameRun runGame(const fs::path& home, const std::string& environment) {
    // The program is started from its own folder. Both HOME and XDG_DATA_HOME point below home, so
    // a look through home shows what the run wrote. The error file lies beside home, not in it, or
    // it would turn up in that look itself.
    const fs::path bin = builtAssets();
    const fs::path err = home.parent_path() / (home.filename().string() + ".stderr");
    const std::string command = "cd '" + bin.string() + "' && env " + environment + " HOME='" + home.string() +
                                "' XDG_DATA_HOME='" + (home / "xdg").string() +
                                "' SDL_AUDIODRIVER=dummy timeout 30 ./quorvane >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    GameRun run;
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only once
    // WIFEXITED holds.
    if (WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    run.errors = readFile(err);
    fs::remove(err);
    return run;
}

// Folders are listed as well as files, so even an empty save folder counts as something written.
// Paths are relative to dir, and a set compares without regard to the order of the walk.
std::set<std::string> everythingUnder(const fs::path& dir) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        found.insert(fs::relative(entry.path(), dir).string());
    return found;
}

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin = builtAssets();
        if (!fs::exists(bin / "quorvane") || !fs::exists(bin / "levels/all.lvls"))
            GTEST_SKIP() << "needs the built game";
        // An empty variable counts as unset. The process id in the folder name keeps test
        // processes that run side by side apart, and remove_all clears what an earlier process
        // with the same id may have left.
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        home = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
               ("program-start-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override {
        platform::SharedObject::setDirectory("");
        // TearDown also runs after a skip in SetUp, and then home was never filled in.
        if (!home.empty())
            fs::remove_all(home);
    }
    fs::path home;
};

TEST_F(ProgramStart, WithoutADisplayItEndsAtOnceWithAnErrorAndWritesNothing) {
    // A variable that is unset and one that is set but empty must both count as having no display.
    for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY", "DISPLAY= WAYLAND_DISPLAY="}) {
        SCOPED_TRACE(environment);
        const GameRun run = runGame(home, environment);
        // An exit status keeps only the low eight bits, so -1 arrives as 255.
        EXPECT_EQ(run.code, 255) << "the \"Error\" path's -1, not the 124 of a run that never ended";
        EXPECT_NE(run.errors.find("Error: No display"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("DISPLAY"), std::string::npos);
        EXPECT_TRUE(everythingUnder(home).empty()) << "no save folder, no lock, no store";
    }
}

// The first copy is this test: it holds the store folder as a running game
// does. The second copy's message box is closed as a player would, through
// the window system.
TEST_F(ProgramStart, ASecondCopySaysTheGameIsRunningAndEndsWithoutWriting) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs a display";
    // This is the folder the second copy will use, since runGame sets XDG_DATA_HOME to home /
    // "xdg". Both copies have to meet in the same place for the lock to matter.
    const fs::path storeDir = home / "xdg" / "quorvane";
    platform::SharedObject::setDirectory(storeDir.string());
    auto first = platform::SharedObject::getLocal("quorvane");
    first->data["localeCode"] = "fr";
    first->data["saveFiles"] = json::array({{{"completed", {{"abc", true}}}}});
    ASSERT_TRUE(first->flush());
    // A second flush with a changed value leaves the earlier file as the .bak, so there is a
    // backup to compare as well.
    first->data["sfxVolume"] = 0.5;
    ASSERT_TRUE(first->flush());
    const std::set<std::string> before = everythingUnder(home);
    const std::string stored = readFile(storeDir / "quorvane.json");
    const std::string backup = readFile(storeDir / "quorvane.json.bak");

    // runGame blocks until the program ends, but the program waits for its box to be closed, so it
    // runs on another thread. If an assertion leaves the test early, the future's destructor still
    // waits for that run, which the timeout bounds.
    auto second = std::async(std::launch::async, [&] { return runGame(home, ""); });
    Display* x = XOpenDisplay(display);
    ASSERT_NE(x, nullptr);
    // A WM_PROTOCOLS message that carries WM_DELETE_WINDOW is how a window manager passes on a
    // click on the close button.
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    const Atom windowType = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Other tests may have game windows of that name open on the display.
    auto isDialog = [&](Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* value = nullptr;
        bool yes = false;
        // A window without the property also returns Success, but with no items, hence the further
        // checks. Xlib hands back 32-bit properties as an array of longs, so the value can be read
        // as an Atom.
        if (XGetWindowProperty(x, window, windowType, 0, 1, False, XA_ATOM, &type, &format, &items, &left, &value) ==
                Success &&
            value && items == 1)
            yes = *reinterpret_cast<Atom*>(value) == dialog;
        if (value)
            XFree(value);
        return yes;
    };
    bool closed = false;
    // Looks again every 50 ms until the box is found or the second copy has ended by itself. The
    // 30 s timeout in runGame therefore ends this loop too if no box ever appears.
    while (!closed && second.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
            continue;
        for (unsigned i = 0; i < count && !closed; ++i) {
            XTextProperty name{};
            if (XGetWMName(x, children[i], &name) && name.value &&
                std::string(reinterpret_cast<char*>(name.value), name.nitems) == "Quorvane" && isDialog(children[i])) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                // With format 32 the data is read as longs, and the first one names the protocol
                // that is meant.
                event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                XSendEvent(x, children[i], False, NoEventMask, &event);
                // XSendEvent only queues the request in Xlib's buffer; the flush sends it on its
                // way.
                XFlush(x);
                closed = true;
            }
            if (name.value)
                XFree(name.value);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(x);
    // Waits for the second copy to exit, so the folder is compared only when that copy can no
    // longer write.
    const GameRun run = second.get();
    EXPECT_TRUE(closed) << "a message box was shown";
    EXPECT_EQ(run.code, 0) << run.errors;
    // The language comes from the "fr" stored above, so the second copy must read the store even
    // though it may not write to it.
    EXPECT_NE(run.errors.find("Quorvane est déjà lancé."), std::string::npos) << "in the player's language: "
                                                                                << run.errors;
    EXPECT_EQ(everythingUnder(home), before) << "nothing made, moved or removed";
    EXPECT_EQ(readFile(storeDir / "quorvane.json"), stored);
    EXPECT_EQ(readFile(storeDir / "quorvane.json.bak"), backup);

    // The first copy's progress is intact and it writes on.
    first->data["sfxVolume"] = 0.25;
    EXPECT_TRUE(first->flush());
    EXPECT_EQ(json::parse(readFile(storeDir / "quorvane.json"))["saveFiles"][0]["completed"]["abc"], true);
}

} // namespace
