// The real program started where it must not run (without a display that
// can be reached, while another copy holds the save folder) and among
// hostile files: whatever stands in the save's place, an older save that
// would grow out of all proportion, a level pack that is no file, a window
// larger than the display. Each start reaches its first frame or ends at
// once with a clear message, and nothing the player had is lost.
#include "shell/ShellTestSupport.h"

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "data/AMF3Writer.h"
#include "platform/SharedObject.h"
#include "platform/not_a_file.h"
#include "support/TestLock.h"

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "support/WindowSystemConnection.h"

using namespace shelltest;

namespace {

struct GameRun {
    int code = -1; // the exit code; -1 when it did not exit
    std::string output;
    std::string errors;
    // It drew the first frame of its first screen (QUORVANE_EXIT_AFTER_FIRST_FRAME).
    bool framed() const { return output.find("first frame") != std::string::npos; }
};

// Runs the built game with the environment changes given (NAME=value sets,
// -u NAME unsets) and the arguments, from the folder `from` (the game's own
// when empty), for at most 30 s: a start that hangs ends with 124.
GameRun runGame(const fs::path& home, const std::string& environment, const std::string& arguments = "",
                const fs::path& from = {}) {
    const fs::path bin = builtAssets();
    const fs::path out = home.parent_path() / (home.filename().string() + ".stdout");
    const fs::path err = home.parent_path() / (home.filename().string() + ".stderr");
    const std::string command = "cd '" + (from.empty() ? bin : from).string() + "' && env " + environment +
                                " HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "xdg").string() +
                                "' SDL_AUDIODRIVER=dummy timeout 30 '" + (bin / "quorvane").string() + "' " +
                                arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    GameRun run;
    if (WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    run.output = readFile(out);
    run.errors = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

std::set<std::string> everythingUnder(const fs::path& dir) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        found.insert(fs::relative(entry.path(), dir).string());
    return found;
}

// The symbolic links in a folder, with where they point.
std::map<std::string, fs::path> linksIn(const fs::path& dir) {
    std::map<std::string, fs::path> links;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_symlink())
            links[entry.path().filename().string()] = fs::read_symlink(entry.path());
    return links;
}

// The one entry whose name starts so, or an empty path.
fs::path startingWith(const fs::path& dir, const std::string& prefix) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            EXPECT_TRUE(found.empty()) << "two entries start with " << prefix;
            found = entry.path();
        }
    return found;
}

constexpr const char* FIRST_FRAME = "QUORVANE_EXIT_AFTER_FIRST_FRAME=1";

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path bin = builtAssets();
        if (!fs::exists(bin / "quorvane") || !fs::exists(bin / "levels/all.lvls"))
            GTEST_SKIP() << "needs the built game";
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        home = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
               ("program-start-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override {
        platform::SharedObject::setDirectory("");
        if (!home.empty())
            fs::remove_all(home);
    }
    fs::path storeDir() const { return home / "xdg" / "quorvane"; }
    void clean() {
        fs::remove_all(home);
        fs::create_directories(home);
    }

    fs::path home;
};

// Starts that are to reach their first frame on the test's display.
class ProgramOnDisplay : public ProgramStart {
protected:
    void SetUp() override {
        ProgramStart::SetUp();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display";
    }
};

TEST_F(ProgramStart, WithoutADisplayItEndsAtOnceWithAnErrorAndWritesNothing) {
    // A display number no server answers on: SDL would fall back to a
    // driver that draws nowhere, and the game would run unseen.
    const bool free999 = !fs::exists("/tmp/.X11-unix/X999");
    for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY", "DISPLAY= WAYLAND_DISPLAY=",
                                    "-u WAYLAND_DISPLAY DISPLAY=:999", "DISPLAY=:999 WAYLAND_DISPLAY=wayland-999"}) {
        SCOPED_TRACE(environment);
        if (!free999 && std::string(environment).find(":999") != std::string::npos)
            continue;
        clean();
        const GameRun run = runGame(home, environment);
        EXPECT_EQ(run.code, 255) << "the \"Error\" path's -1, not the 124 of a run that never ended";
        EXPECT_NE(run.errors.find("Error: No display"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("DISPLAY"), std::string::npos);
        EXPECT_TRUE(everythingUnder(home).empty()) << "no save folder, no lock, no store";
    }
    // A driver the player asked for through SDL's own variable is used as
    // asked.
    clean();
    const GameRun asked = runGame(home, std::string("DISPLAY=:999 SDL_VIDEODRIVER=offscreen ") + FIRST_FRAME);
    EXPECT_EQ(asked.code, 0) << asked.errors;
    EXPECT_TRUE(asked.framed()) << asked.output;
}

// The first copy is this test: it holds the store folder as a running game
// does. The second copy's message box is closed as a player would, through
// the window system.
TEST_F(ProgramStart, ASecondCopySaysTheGameIsRunningAndEndsWithoutWriting) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs a display";
    // The boxes of second copies carry no sign of their process: one at a
    // time on the display, so the box closed is this test's.
    testsupport::TestLock oneBox("message-box");
    const fs::path storeDir = home / "xdg" / "quorvane";
    platform::SharedObject::setDirectory(storeDir.string());
    auto first = platform::SharedObject::getLocal("quorvane");
    first->data["localeCode"] = "fr";
    first->data["saveFiles"] = json::array({{{"completed", {{"abc", true}}}}});
    ASSERT_TRUE(first->flush());
    first->data["sfxVolume"] = 0.5;
    ASSERT_TRUE(first->flush());
    const std::set<std::string> before = everythingUnder(home);
    const std::string stored = readFile(storeDir / "quorvane.json");
    const std::string backup = readFile(storeDir / "quorvane.json.bak");

    // Windows of other tests may close while this one looks at them.
    testsupport::WindowSystemConnection connection;
    ASSERT_TRUE(connection);
    Display* const x = connection;
    auto second = std::async(std::launch::async, [&] { return runGame(home, ""); });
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
        if (XGetWindowProperty(x, window, windowType, 0, 1, False, XA_ATOM, &type, &format, &items, &left, &value) ==
                Success &&
            value && items == 1)
            yes = *reinterpret_cast<Atom*>(value) == dialog;
        if (value)
            XFree(value);
        return yes;
    };
    bool closed = false;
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
                event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                XSendEvent(x, children[i], False, NoEventMask, &event);
                XFlush(x);
                closed = true;
            }
            if (name.value)
                XFree(name.value);
        }
        if (children)
            XFree(children);
    }
    const GameRun run = second.get();
    EXPECT_TRUE(closed) << "a message box was shown";
    EXPECT_EQ(run.code, 0) << run.errors;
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

// Whatever stands in the save's place, in its backup's or in the lock's,
// the game starts within moments, tells why on standard error, keeps what
// it could not read and loses no progress it could.
TEST_F(ProgramOnDisplay, ASaveBackupOrLockThatIsNoFileCostsAStartNothing) {
    const std::string progress = R"({"windowed": true, "saveFiles": [{"completed": {"abc": true}}]})";
    // The store is a file of the game's own, and no link is left in the
    // folder: a link the player made is set aside as a note of its target.
    const auto expectOwnFiles = [&] {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(storeDir() / "quorvane.json")));
        EXPECT_TRUE(linksIn(storeDir()).empty());
    };
    // The backup is the store as it was one write earlier: the file the
    // test made, or, when the run wrote twice (its window lost the focus to
    // another test's, say), the game's own first write.
    const auto expectBackupHolds = [&](bool progressMade) {
        const json backup = json::parse(readFile(storeDir() / "quorvane.json.bak"), nullptr, false);
        ASSERT_TRUE(backup.is_object());
        if (progressMade)
            EXPECT_EQ(backup["saveFiles"][0]["completed"]["abc"], true);
        else
            EXPECT_EQ(backup.value("version", ""), "E");
    };
    for (const notafile::NotAFile& kind : notafile::kinds()) {
        SCOPED_TRACE(kind.what);
        {
            SCOPED_TRACE("as the save, with a good backup");
            clean();
            writeFile(storeDir() / "quorvane.json.bak", progress);
            kind.make(storeDir() / "quorvane.json");
            const GameRun run = runGame(home, FIRST_FRAME);
            EXPECT_EQ(run.code, 0) << run.errors;
            EXPECT_TRUE(run.framed()) << run.errors;
            EXPECT_NE(run.errors.find(kind.why), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find("starting from the backup"), std::string::npos) << run.errors;
            const json stored = json::parse(readFile(storeDir() / "quorvane.json"));
            EXPECT_EQ(stored["saveFiles"][0]["completed"]["abc"], true) << "the backup's progress";
            expectBackupHolds(true);
            const fs::path aside = startingWith(storeDir(), "quorvane.json.bad-");
            ASSERT_FALSE(aside.empty());
            notafile::expectSetAside(kind, aside);
            expectOwnFiles();
        }
        {
            SCOPED_TRACE("as the backup of a save cut short");
            clean();
            writeFile(storeDir() / "quorvane.json", "{\"saveFiles\": [{\"comp");
            kind.make(storeDir() / "quorvane.json.bak");
            const GameRun run = runGame(home, FIRST_FRAME);
            EXPECT_EQ(run.code, 0) << run.errors;
            EXPECT_TRUE(run.framed()) << run.errors;
            EXPECT_NE(run.errors.find(std::string("quorvane.json.bak ") + kind.why + ", so starting empty"),
                      std::string::npos)
                << run.errors;
            EXPECT_EQ(json::parse(readFile(storeDir() / "quorvane.json")).value("version", ""), "E");
            EXPECT_EQ(readFile(startingWith(storeDir(), "quorvane.json.bad-")), "{\"saveFiles\": [{\"comp");
            const fs::path backup = storeDir() / "quorvane.json.bak";
            if (fs::is_regular_file(fs::symlink_status(backup)))
                expectBackupHolds(false);
            else if (kind.link)
                EXPECT_FALSE(fs::exists(fs::symlink_status(backup))) << "a link is no backup of ours";
            else
                kind.untouched(backup);
            expectOwnFiles();
        }
        {
            SCOPED_TRACE("as the lock");
            clean();
            writeFile(storeDir() / "quorvane.json", progress);
            const fs::path lock = storeDir() / "quorvane.lock";
            kind.make(lock);
            const GameRun run = runGame(home, FIRST_FRAME);
            EXPECT_EQ(run.code, 0) << run.errors;
            EXPECT_TRUE(run.framed()) << run.errors;
            if (kind.link) {
                // No lock of ours: it goes, and the game writes as ever.
                EXPECT_EQ(json::parse(readFile(storeDir() / "quorvane.json")).value("version", ""), "E");
                expectOwnFiles();
            } else {
                EXPECT_NE(run.errors.find(lock.string() + ": it " + kind.why), std::string::npos) << run.errors;
                EXPECT_EQ(readFile(storeDir() / "quorvane.json"), progress) << "nothing written";
                kind.untouched(lock);
            }
        }
    }
}

// The save is a link to a file elsewhere (kept with the player's other
// settings, say): the game writes a save of its own in its folder, its
// backup a copy of what the file held, and the file elsewhere stays as it
// was. So does a file that has a second name elsewhere.
TEST_F(ProgramOnDisplay, ASaveThatIsALinkIsBackedUpAsACopyInTheFolder) {
    const std::string progress = R"({"windowed": true, "saveFiles": [{"completed": {"abc": true}}]})";
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "a symbolic link" : "a hard link");
        clean();
        const fs::path elsewhere = home / "dotfiles" / "quorvane.json";
        writeFile(elsewhere, progress);
        fs::create_directories(storeDir());
        if (symbolic)
            fs::create_symlink(elsewhere, storeDir() / "quorvane.json");
        else
            fs::create_hard_link(elsewhere, storeDir() / "quorvane.json");
        const GameRun run = runGame(home, FIRST_FRAME);
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_TRUE(run.framed()) << run.errors;

        EXPECT_TRUE(linksIn(storeDir()).empty());
        for (const char* name : {"quorvane.json", "quorvane.json.bak"}) {
            struct stat st {};
            ASSERT_EQ(::lstat((storeDir() / name).c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
            EXPECT_EQ(st.st_nlink, 1u) << name << " has no name outside the folder";
        }
        // A copy of what the file held, or, when the run wrote twice, the
        // game's first write, which holds that progress too.
        const json backup = json::parse(readFile(storeDir() / "quorvane.json.bak"), nullptr, false);
        ASSERT_TRUE(backup.is_object());
        EXPECT_EQ(backup["saveFiles"][0]["completed"]["abc"], true);
        EXPECT_EQ(readFile(elsewhere), progress);
        const json stored = json::parse(readFile(storeDir() / "quorvane.json"));
        EXPECT_EQ(stored["saveFiles"][0]["completed"]["abc"], true);
        EXPECT_EQ(stored.value("version", ""), "E");
    }
}

// An older save of 240 KiB whose 256 slots are one slot by reference, with
// a user id of 240 KiB: it comes over as a save, not as 60 MiB.
TEST_F(ProgramOnDisplay, AnOlderSaveThatWouldExpandComesOverAsASave) {
    const std::vector<std::uint8_t> older = amf3test::expandingSave();
    writeFile(home / "appdata" / "com.quorvane/Local Store/#SharedObjects/quorvane.sol",
              std::string(older.begin(), older.end()));
    const GameRun run = runGame(home, std::string(FIRST_FRAME) + " APPDATA='" + (home / "appdata").string() + "'");
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_TRUE(run.framed()) << run.errors;
    EXPECT_NE(run.errors.find("the 252 past the first 4 are not carried over"), std::string::npos) << run.errors;
    EXPECT_LT(fs::file_size(storeDir() / "quorvane.json"), 64u * 1024);
    const json stored = json::parse(readFile(storeDir() / "quorvane.json"));
    ASSERT_EQ(stored["saveFiles"].size(), 4u);
    EXPECT_EQ(stored["saveFiles"][3]["completed"], json({{"aaaa", true}}));
    EXPECT_TRUE(stored["saveFiles"][3]["uid"].is_null());
}

// developer=1 reads "all.lvls" from the working folder when it starts;
// what is no file there is passed over with a trace line, and the shipped
// levels stay.
TEST_F(ProgramOnDisplay, ADeveloperLevelPackThatIsNoFileIsPassedOver) {
    for (const notafile::NotAFile& kind : notafile::kinds()) {
        SCOPED_TRACE(kind.what);
        clean();
        const fs::path work = home / "work";
        fs::create_directories(work);
        kind.make(work / "all.lvls");
        const GameRun run = runGame(home, FIRST_FRAME, "developer=1", work);
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_TRUE(run.framed()) << run.errors;
        EXPECT_NE(run.errors.find(std::string("Main.reloadData: \"all.lvls\" in the working folder ") + kind.why),
                  std::string::npos)
            << run.errors;
        kind.untouched(work / "all.lvls");
    }
}

// Window arguments larger than any display open a window that fits it,
// full screen or not, where the window system would refuse them.
TEST_F(ProgramOnDisplay, AnOversizedWindowArgumentOpensAWindowThatFits) {
    for (const char* stored : {R"({"windowed": true})", "{}"}) {
        SCOPED_TRACE(stored);
        clean();
        writeFile(storeDir() / "quorvane.json", stored);
        const GameRun run = runGame(home, FIRST_FRAME,
                                    "--window-width=1000000 --window-height=1000000 --window-x=900000 --window-y=-5");
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_TRUE(run.framed()) << run.errors;
        // The test's display: one screen from 0,0.
        Display* x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
        XCloseDisplay(x);
        EXPECT_NE(run.errors.find("a window of 1000000x1000000 at 900000,-5 does not fit the display of " +
                                  std::to_string(width) + "x" + std::to_string(height) + "; opening it as " +
                                  std::to_string(width) + "x" + std::to_string(height) + " at 0,0"),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(run.errors.find("too large"), std::string::npos) << run.errors;
    }
}

} // namespace
