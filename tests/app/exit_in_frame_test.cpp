// exit() called in the middle of a frame of the running game, as Xlib's own
// handlers or another library would call it, or by a thread of a library's
// own: the game ends with exit()'s status and its save written as closing
// the window writes it, with no abort and no sanitizer report: nothing of
// the display tree is torn down under the frame.
#include "shell/ShellTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>

#include "app/Main.h"
#include "engine/FP.h"
#include "levelselect/AttractMode.h"
#include "menus/MainMenu.h"
#include "platform/Application.h"
#include "platform/detail/ExitWatch.h"
#include "support/WholeProgram.h"

using namespace shelltest;
using net::reruveruz::FP;

namespace {

// Where exit() comes from: the frame, while the game updates or while the
// frame is put on the window (where Xlib would call it); or a thread of its
// own, as a library calls it, through the program's symbol table.
enum class From { TheUpdate, ThePresent, AThread };

void exitAsALibrary(int status) {
    using Exit = void (*)(int);
    reinterpret_cast<Exit>(::dlsym(RTLD_DEFAULT, "exit"))(status);
}

struct Case {
    const char* name;
    bool attract; // the trade show's attract mode; the title screen else
    From from;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A test of its own for each case: the death test's child runs its test
// again from the start, which must hold no other case's checks.
class ExitInFrame : public ShellTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ExitInFrame, EndsTheGameWithItsStatusAndItsSaveWritten) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    const Case c = GetParam();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child runs this test again from the start, in a folder of its
    // own: the store it writes is named by this process, through the
    // environment.
    ::setenv("QUORVANE_EXIT_IN_FRAME_STORE", storeDir.c_str(), 0);
    EXPECT_EXIT(
        {
            const std::vector<std::string> arguments =
                c.attract ? std::vector<std::string>{"tradeshow=1"} : std::vector<std::string>{};
            const int code = testsupport::runWholeProgram(
                dir, "QUORVANE_EXIT_IN_FRAME_STORE", arguments,
                [c](platform::Stage&) {
                    static int frames = 0, onScreen = 0;
                    if (++frames > 1200) platform::Application::quit(3); // never reached the screen
                    auto* main = dynamic_cast<Main*>(FP::engine);
                    if (!main || main->rendered == 0) return;
                    const bool there = c.attract ? dynamic_cast<AttractMode*>(FP::get_world().get()) != nullptr
                                                 : dynamic_cast<MainMenu*>(FP::get_world().get()) != nullptr;
                    if (!there) {
                        if (!c.attract && !FP::_goto) FP::set_world(std::make_shared<MainMenu>());
                        return;
                    }
                    // Some frames into the screen, its pictures moving.
                    if (++onScreen != 30) return;
                    G::so->data["sfxVolume"] = 0.375; // written only by a commit
                    if (c.from == From::TheUpdate) std::exit(7);
                    if (c.from == From::AThread) {
                        // However loaded the machine, the game's thread answers.
                        platform::detail::ExitWatch::setAnswerBound(std::chrono::minutes(1));
                        std::thread(exitAsALibrary, 7).detach();
                        return;
                    }
                    platform::Application::onFramePresented([] { std::exit(7); });
                },
                true);
            std::exit(100 + code);
        },
        ::testing::ExitedWithCode(7), "");
    ::unsetenv("QUORVANE_EXIT_IN_FRAME_STORE");
    ASSERT_TRUE(fs::exists(storeDir / "quorvane.json"));
    EXPECT_EQ(readStore()["sfxVolume"], 0.375) << "the save was written";
}

INSTANTIATE_TEST_SUITE_P(Screens, ExitInFrame,
                         ::testing::Values(Case{"TitleInTheUpdate", false, From::TheUpdate},
                                           Case{"TitleInThePresent", false, From::ThePresent},
                                           Case{"TitleOnAThread", false, From::AThread},
                                           Case{"AttractModeInThePresent", true, From::ThePresent}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
