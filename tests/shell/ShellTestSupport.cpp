// The parts of the shell tests' fixture that touch the store, built once.
#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

namespace shelltest {

void ShellTest::SetUp() {
    static std::atomic<int> counter{0};
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    // Whole, so that a test that changes its working folder still finds it.
    dir = fs::absolute(fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                       ("shell-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)));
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

void ShellTest::writeStore(const json& data) { writeFile(storeDir / "quorvane.json", data.dump()); }

json ShellTest::readStore() { return json::parse(readFile(storeDir / "quorvane.json")); }

} // namespace shelltest
