// The parts of the shell tests' fixture that touch the store, built once.
#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"
#include "puzzle/Level.h"

namespace shelltest {

// Gives each shell test a folder, a store and a small set of assets of its own, and puts the
// process-wide state back before and after it. SetUp points the store, the assets and the level
// data at the new folder before writing into it; TearDown closes the window and stops the timers
// before it clears the state and deletes the folder. The JSON helpers at the end work on that
// store.
void ShellTest::SetUp() {
    // The process id keeps parallel test programs apart, and the counter keeps apart the tests of
    // one program.
    static std::atomic<int> counter{0};
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    // Whole, so that a test that changes its working folder still finds it.
    dir = fs::absolute(fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                       ("shell-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)));
    // Process ids are reused, so a run that was cut short may have left a folder of this name.
    fs::remove_all(dir);
    enginetest::EngineState::reset();
    storeDir = dir / "store";
    assetDir = dir / "assets";
    fs::create_directories(storeDir);
    platform::SharedObject::setDirectory(storeDir.string());
    platform::Assets::setRoot(assetDir.string());
    LevelData::assetFolder = assetDir.string();
    clearRegistry();
    writeAsset("levels/all.lvls", packText({datatest::plainLevel(1), datatest::plainLevel(2)}));
    writeAsset("levels/HYDROGEN.lvls", "");
    writeAsset("levels/CHANGES.txt", "");
    writeAsset("text/language.txt", "LOCALE_CODE\ten\nLOCALE_NAME\tEnglish\nLOCALE_FONT\tQuicksand\n"
                                    "TITLE_FONT\tQuicksand\n");
    linkBuiltFonts();
    resetGlobals();
}

void ShellTest::TearDown() {
    testsupport::closeWindow(stage);
    platform::Time::stopAllTimers();
    resetGlobals();
    clearRegistry();
    platform::SharedObject::setDirectory("");
    platform::Assets::setRoot("");
    LevelData::assetFolder.clear();
    fs::remove_all(dir);
}

// Runs in both SetUp and TearDown, so a test neither inherits changed values nor leaves any
// behind. A new global that tests can change belongs here too, or its value carries over to later
// tests in the same process.
void ShellTest::resetGlobals() {
    G::inited = G::isLocal = G::isOnline = G::devMode = G::justEditor = false;
    G::linkedLevel.reset();
    G::fromEditor = G::focused = G::expoMode = G::trailerMode = G::trailerMode2 = false;
    G::isIOS = G::isAndroid = G::isPlaybook = G::isMobile = G::touchInput = false;
    G::legacyTouchscreenFlag = G::touchUIHasPriority = G::isDesktop = false;
    G::repeatMove = true;
    G::liveAudio = G::screenShotMode = false;
    G::LEVEL_BUTTON_SIZE = 70;
    G::THUMBNAIL_TILE_SIZE = 6;
    G::THUMBNAIL_TILE_SPACING = 1;
    G::LEVELPACK_BORDER_SIZE = 4;
    G::COMPLETED_BORDER_SIZE = 3;
    G::so = nullptr;
    G::saveFiles.clear();
    G::saveData = nullptr;
    G::content = G::overlay = nullptr;
    G::expoCaptions = {};
    Main::fpsIndicator = nullptr;
    Main::fpsCounter = nullptr;
    Main::loadingData = false;
    QuorvanePreloader::s_stage = nullptr;
    QuorvanePreloader::FG_COLOR = 0x202020;
    QuorvanePreloader::mustClick = false;
    FPS::started = false;
    // A level solved in an earlier game is no news to this one.
    Level::levelJustCompleted = false;
    Editor::reset();
    CopyPaste::reset();
    Audio::reset();
    Gamepad::shutdown();
    platform::Application::setParameters({});
    SteamAPI::setBinding(nullptr);
}

void ShellTest::writeStore(const json& data) { writeFile(storeDir / "quorvane.json", data.dump()); }

// Throws when the file is missing or is not valid JSON, which fails the test that asked.
json ShellTest::readStore() { return json::parse(readFile(storeDir / "quorvane.json")); }

} // namespace shelltest
