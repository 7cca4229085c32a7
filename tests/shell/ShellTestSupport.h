#pragma once

#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "support/TestWindow.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <nlohmann/json_fwd.hpp>

#include "data/DataFixtures.h"
#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/EngineTestSupport.h"
#include "engine/FP.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Stage.h"
#include "platform/Time.h"
#include "puzzle/Editor.h"
#include "app/ApplicationMain.h"
#include "shell/CopyPaste.h"
#include "shell/Audio.h"
#include "shell/FPS.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "app/Main.h"
#include "app/QuorvanePreloader.h"
#include "shell/SteamAPI.h"

namespace shelltest {

namespace fs = std::filesystem;
using nlohmann::json;

using testsupport::readFile;
using testsupport::writeFile;

// The folder of the test program, where the build puts the game's assets.
inline fs::path builtAssets() { return testsupport::testProgramFolder(); }

// The codes of every language of the shipped table, in its order, so that
// a language added to the table is checked with the others.
inline std::vector<std::string> shippedLanguages() {
    std::ifstream in(builtAssets() / "text/language.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("LOCALE_CODE\t", 0) != 0) continue;
        std::vector<std::string> codes;
        std::istringstream cells(line.substr(line.find('\t') + 1));
        for (std::string code; std::getline(cells, code, '\t');)
            if (!code.empty()) codes.push_back(code);
        return codes;
    }
    return {};
}

// Every common window shape, as width and height: a laptop's wide window,
// an old monitor's 4:3, a square and a tall portrait window, and the wide
// shape again at full HD, where everything is scaled up most. (1280 × 720
// has the shape of 1920 × 1080 and would add nothing.)
inline std::vector<std::pair<int, int>> windowShapes() {
    return {{970, 600}, {1024, 768}, {600, 600}, {560, 1000}, {1920, 1080}};
}

// One look of a layout test: a language of the shipped table at one of the
// common window shapes, and the least room, in window pixels, the layout
// must leave there: four pixels at 970 × 600, growing with its scale.
struct LayoutCase {
    std::string language;
    int width = 0;
    int height = 0;
    double margin = 0;
    std::string name() const { return language + " " + std::to_string(width) + "x" + std::to_string(height); }
};

inline std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> cases;
    for (auto [w, h] : windowShapes())
        for (const std::string& code : shippedLanguages())
            cases.push_back({code, w, h, 4 * std::min(w, h) / G::LAYOUT_SIZE});
    return cases;
}

// A version 3 level pack holding the given level strings in one group.
inline std::string packText(const std::vector<std::string>& levels) {
    std::string text = "LEVELPACK VERSION 3\n\n";
    std::string row, numbers;
    for (size_t i = 0; i < levels.size(); ++i) {
        text += "Level " + std::to_string(i + 1) + "\t" + levels[i] + "\n";
        row += std::to_string(i + 1) + "\t";
        numbers += (i ? "," : "") + std::to_string(i + 1);
    }
    text += "\n" + std::to_string(levels.size()) + "\t1\n" + row + "\n\nGroup\nFCCD56\tE8B440\n" + numbers + "\n";
    return text;
}

// The achievement binding with the platform present: records every call.
struct RecordingSteam : SteamBinding {
    bool isActive = true;
    bool running = true;
    std::set<std::string> achieved;
    std::vector<std::string> calls;

    void init(uint32_t appId) override { calls.push_back("init " + std::to_string(appId)); }
    bool active() const override { return isActive; }
    bool isSteamRunning() override { return running; }
    bool getAchievement(const std::string& id) override {
        calls.push_back("get " + id);
        return achieved.count(id) > 0;
    }
    void setAchievement(const std::string& id) override {
        calls.push_back("set " + id);
        achieved.insert(id);
    }
    void runCallbacks() override { calls.push_back("frame"); }
    void shutdown() override { calls.push_back("shutdown"); }
};

// Every test starts a fresh run: global state as at program start, a store
// and an asset folder of its own, a virtual clock and the inactive
// achievement binding.
class ShellTest : public ::testing::Test {
protected:
    // Set up and taken down in ShellTestSupport.cpp, so that the tests that
    // never look at the store do not read the JSON library.
    void SetUp() override;
    void TearDown() override;

    static void clearRegistry() {
        LevelData::levels.clear();
        LevelData::levelPacks.clear();
        LevelData::levelLookup.clear();
        LevelData::hydrogenLevels.clear();
    }

    // The game's process-wide state as a fresh start finds it.
    static void resetGlobals();

    // The game draws only with the fonts it ships: every test's asset folder
    // holds them (links to the build's copies, read once per run), so texts
    // measure as the player sees them.
    void linkBuiltFonts() {
        const fs::path fonts = builtAssets() / "fonts";
        std::error_code ec;
        if (!fs::is_directory(fonts, ec))
            return;
        fs::create_directories(assetDir / "fonts");
        for (const auto& entry : fs::directory_iterator(fonts))
            fs::create_symlink(entry.path(), assetDir / "fonts" / entry.path().filename());
    }

    // The game's own pictures, fonts, texts and campaign, built beside the
    // test program, in place of the test's asset folder.
    void useShippedAssets() {
        platform::Assets::setRoot(builtAssets().string());
        LevelData::assetFolder = builtAssets().string();
    }

    void writeAsset(const std::string& rel, const std::string& text) { writeFile(assetDir / rel, text); }
    // Puts the build's copy of one of the game's assets into the test's
    // asset folder; false when the build made none.
    bool copyShippedAsset(const std::string& rel) {
        const std::string bytes = testsupport::shippedFile(rel);
        if (bytes.empty()) return false;
        writeAsset(rel, bytes);
        return true;
    }
    void removeAsset(const std::string& rel) { fs::remove(assetDir / rel); }
    void writeStore(const json& data);
    // A store of the game's windowed choice alone: a window of the size
    // asked for, which a desktop start would otherwise make full screen.
    void writeWindowedStore() { writeFile(storeDir / "quorvane.json", R"({"windowed": true})"); }
    json readStore();

    // The road of a real start on a stage of the given size: the loading
    // screen, then Main on its first frame. The launch parameters are
    // name=value arguments as on a command line.
    Main& startGame(const std::vector<std::string>& arguments = {}, int width = 970, int height = 600) {
        platform::Application::setParameters(platform::Application::parseParameters(arguments));
        if (!stage)
            stage = std::make_shared<platform::Stage>(width, height);
        ApplicationMain::start(*stage);
        stage->enterFrame();
        auto* main = dynamic_cast<Main*>(net::reruveruz::FP::engine);
        if (!main)
            throw std::runtime_error("Main did not start");
        return *main;
    }

    // Runs the game's clock; the first world switch needs one update.
    void advance(int64_t ms) { engine.clock->advance(ms); }
    // The window changes size, as a resize or full screen changes it.
    void resizeWindow(int width, int height) {
        stage->setSize(width, height);
        stage->dispatchStageEvent(platform::Event::RESIZE);
    }

    // Saves the window as shown into the screenshot folder, when one is set.
    void shoot(const std::string& name) {
        const char* folder = std::getenv("QUORVANE_SCREENSHOT_DIR");
        if (!folder || !*folder) return;
        fs::create_directories(folder);
        platform::Application::step(true);
        EXPECT_TRUE(platform::Application::saveScreenshot((fs::path(folder) / (name + ".png")).string()));
    }

    // The level editor when it is the current world.
    Editor* world() {
        return dynamic_cast<Editor*>(net::reruveruz::FP::get_world().get());
    }

    enginetest::EngineState engine;
    std::shared_ptr<platform::Stage> stage;
    fs::path dir, storeDir, assetDir;
};

} // namespace shelltest
