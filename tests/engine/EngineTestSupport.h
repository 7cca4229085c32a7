#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/FP.h"
#include "engine/Tweener.h"
#include "engine/World.h"
#include "engine/utils/Input.h"
#include "engine/utils/MousePosition.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Clock.h"
#include "platform/Time.h"

namespace enginetest {

// Puts the engine's global state back to what a fresh run starts with, and
// drives time from a virtual clock for the life of the fixture.
class EngineState {
public:
    explicit EngineState(int64_t startMs = 1000) : clock(std::make_shared<platform::VirtualClock>(startMs)) {
        platform::Time::setClock(clock);
        reset();
    }
    ~EngineState() {
        reset();
        platform::Time::setClock(nullptr);
    }

    static void reset() {
        using namespace net::reruveruz;
        FP::_world = nullptr;
        FP::_goto = nullptr;
        FP::_console = nullptr;
        FP::tweener = std::make_shared<Tweener>();
        FP::camera = std::make_shared<platform::Point>();
        FP::timeInFrames = true;
        FP::elapsed = 0;
        FP::rate = 1;
        FP::stage = nullptr;
        FP::screen = nullptr;
        FP::buffer = nullptr;
        Tween::globalRate = 1;
        World::clearRecycledAll();
        utils::Input::clear();
        utils::Input::_enabled = false;
        utils::Input::keyString.clear();
        utils::Input::mouseCursor.reset();
        utils::Input::mouseDown = false;
        utils::Input::mouseUp = true;
        utils::Input::mousePressed = utils::Input::mouseReleased = utils::Input::mouseWheel = false;
        utils::Input::_control.clear();
        utils::MousePosition::x = utils::MousePosition::y = 0;
    }

    std::shared_ptr<platform::VirtualClock> clock;
};

// Saves the window as a PNG and reads it back. The picture is kept in the
// folder named by QUORVANE_SCREENSHOT_DIR, for people to look at; without
// it the file is a scratch file of this test program, removed once read.
// Null when the window could not be saved.
inline std::shared_ptr<platform::BitmapData> screenshot(const std::string& name) {
    const char* shots = std::getenv("QUORVANE_SCREENSHOT_DIR");
    const bool kept = shots && *shots;
    std::string dir;
    std::string file = name;
    if (kept) {
        dir = shots;
    } else {
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        dir = tmp && *tmp ? tmp : std::filesystem::temp_directory_path().string();
        file = "shot-" + std::to_string(::getpid()) + "-" + name;
    }
    std::filesystem::create_directories(dir);
    if (!platform::Application::saveScreenshot(dir + "/" + file)) return nullptr;
    std::string oldRoot = platform::Assets::root();
    platform::Assets::setRoot(dir);
    auto shot = platform::Assets::getBitmapData(file, false);
    platform::Assets::setRoot(oldRoot);
    if (!kept) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(dir) / file, ignored);
    }
    return shot;
}

} // namespace enginetest
