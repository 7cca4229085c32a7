#include "app/ApplicationMain.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "shell/Language.h"
#include "engine/FP.h"
#include "platform/Event.h"
#include "platform/FullScreenEvent.h"
#include "platform/MovieClip.h"
#include "platform/SharedObject.h"
#include "platform/Stage.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"
#include "shell/G.h"
#include "app/Main.h"
#include "app/QuorvanePreloader.h"
#include "shell/SteamAPI.h"

namespace {

// Set by the start-up timing: the program leaves once its first frame of the
// first screen has been drawn, and says when that was.
constexpr const char* EXIT_AFTER_FIRST_FRAME = "QUORVANE_EXIT_AFTER_FIRST_FRAME";
// Set by the tests that end a running game from outside: the same lines, the
// second one at every frame after the first, and the game plays on.
constexpr const char* TELL_FRAMES = "QUORVANE_TELL_FRAMES";
// Set by the tests that take the display away before the first screen: the
// game stops itself (SIGSTOP) with its window open and nothing of the game
// made yet, and goes on when the test lets it (SIGCONT).
constexpr const char* STOP_AT_WINDOW = "QUORVANE_STOP_AT_WINDOW";

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Writes what the game keeps, as it ends. A game that ended before it took
// its store up (Main::initSO loads the slots as the first screen is made:
// its display went away at start-up, say) has nothing of its own to write,
// and leaves the store and its backup as they were.
void commitWhatWasTakenUp() {
    if (!G::saveFiles.empty())
        G::commitSave();
}

} // namespace

int ApplicationMain::main(int argc, char** argv) {
    // Before the first line of the log: its reader may be gone already.
    platform::StopSignals::survivePipesClosed();
    // With no display the game would run unseen and for ever, holding the
    // save folder: it ends before anything is read or written.
    if (const std::string problem = platform::Application::displayProblem(); !problem.empty())
        platform::Application::fail(problem);
    if (alreadyRunning())
        return 0;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // From here SIGTERM, SIGINT and SIGHUP end the game as closing its
    // window does (the loop ends with 128 + the signal), so what it keeps is
    // written below whichever ended it.
    platform::StopSignals::Catching stopSignals;
    const int code = create(makeConfig(arguments));
    // Closing the window ends the loop without a loss of focus first: what
    // changed since the last commit (a binding, a volume) is written now.
    commitWhatWasTakenUp();
    SteamAPI::onExit(code);
    return code;
}

bool ApplicationMain::alreadyRunning() {
    auto store = platform::SharedObject::getLocal("quorvane", "/");
    if (!store->heldElsewhere())
        return false;
    // In the player's language: the store names it even when another copy
    // holds it.
    G::so = store;
    Language::init();
    const std::string message = Language::getString("ALREADY_RUNNING");
    G::so = nullptr;
    platform::Application::showMessage(NAME, message);
    return true;
}

platform::ApplicationConfig ApplicationMain::makeConfig(const std::vector<std::string>& arguments) {
    platform::ApplicationConfig config;
    config.title = NAME;
    config.width = 970;
    config.height = 600;
    config.frameRate = 60;
    config.resizable = true;
    config.vsync = true;
    config.background = G::BG_COLOR;
    config.arguments = arguments;
    // The game shows full screen unless the player chose a window; opening
    // the window that way at once spares a flash of a small window first.
    // The store opened here is the one G::init takes up.
    const nlohmann::json& data = platform::SharedObject::getLocal("quorvane", "/")->data;
    auto windowed = data.find("windowed");
    config.fullscreen = !(windowed != data.end() && windowed->is_boolean() && windowed->get<bool>());
    return config;
}

int ApplicationMain::create(const platform::ApplicationConfig& config) {
    return platform::Application::run(config, start);
}

void ApplicationMain::start(platform::Stage& stage) {
    if (isSet(STOP_AT_WINDOW))
        std::raise(SIGSTOP);
    // A library that calls exit() in the middle of a frame ends the game
    // with what it keeps written all the same, as closing the window does.
    platform::Application::onExitCalled(commitWhatWasTakenUp);
    std::shared_ptr<platform::DisplayObjectContainer> container;
    if (stage.numChildren() > 0)
        container = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(stage.getChildAt(0));
    if (!container) {
        container = std::make_shared<platform::MovieClip>();
        stage.addChild(container);
    }
    QuorvanePreloader::create(*container);
    platform::Event resize(platform::Event::RESIZE);
    stage.dispatchEvent(resize);
    if (platform::Application::fullscreen()) {
        platform::FullScreenEvent full(platform::FullScreenEvent::FULL_SCREEN, false, false, true, true);
        stage.dispatchEvent(full);
    }

    const bool exitAfter = isSet(EXIT_AFTER_FIRST_FRAME);
    if (exitAfter || isSet(TELL_FRAMES)) {
        // Main draws in the engine's timer, before the stage is drawn and put
        // on the window: the first frame put there after Main has drawn is
        // the first frame of the first screen. The program then runs on to
        // the next frame, so that work put off until just after the first
        // frame shows too, as the time the first screen stands still.
        auto shown = std::make_shared<bool>(false);
        platform::Application::onFramePresented([shown] {
            auto* main = dynamic_cast<Main*>(net::reruveruz::FP::engine);
            if (*shown || !main || main->rendered == 0)
                return;
            *shown = true;
            std::cout << "first frame " << platform::Time::getTimer() << " ms" << std::endl;
        });
        stage.addEventListener(platform::Event::ENTER_FRAME, [shown, exitAfter](platform::Event&) {
            if (!*shown || platform::Application::quitRequested())
                return;
            std::cout << "next frame " << platform::Time::getTimer() << " ms" << std::endl;
            if (exitAfter)
                platform::Application::quit(0);
        });
    }
}
