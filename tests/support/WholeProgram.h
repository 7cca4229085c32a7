#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"
#include "data/LevelData.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/SharedObject.h"
#include "platform/Stage.h"
#include "platform/Time.h"

namespace testsupport {

// The whole program, headless at 970 × 600 on the real clock (or in a
// window of that size on the display DISPLAY names), run in this process (a
// death test's child) with its store in the folder the environment variable
// `storeVariable` names, after `dir` is cleared. `onFrame` sees the stage
// every frame. Gives the program's exit code.
inline int runWholeProgram(const std::filesystem::path& dir, const char* storeVariable,
                           std::vector<std::string> arguments, std::function<void(platform::Stage&)> onFrame,
                           bool window = false) {
    std::filesystem::remove_all(dir);
    platform::Time::setClock(std::make_shared<platform::RealClock>());
    platform::SharedObject::setDirectory(std::getenv(storeVariable));
    platform::Assets::setRoot("");
    LevelData::assetFolder.clear();
    platform::ApplicationConfig config;
    config.headless = !window;
    config.width = 970;
    config.height = 600;
    config.arguments = std::move(arguments);
    return platform::Application::run(config, [onFrame = std::move(onFrame)](platform::Stage& s) {
        ApplicationMain::start(s);
        s.addEventListener(platform::Event::ENTER_FRAME, [&s, onFrame](platform::Event&) { onFrame(s); });
    });
}

} // namespace testsupport
