#pragma once

// A fresh run for the binding, gamepad, sound and language tests: a store of
// its own, the engine's global state as at start, and the statics of the
// classes under test put back.

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "shell/Language.h"
#include "engine/EngineTestSupport.h"
#include "platform/Assets.h"
#include "platform/SharedObject.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"

namespace inputtest {

namespace fs = std::filesystem;

using testsupport::writeFile;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        dir = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
              ("input-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir / "store");
        platform::SharedObject::setDirectory((dir / "store").string());
        G::so = platform::SharedObject::getLocal("quorvane");
        G::focused = true;
        G::isMobile = G::liveAudio = G::trailerMode = G::expoMode = G::justEditor = false;
        G::saveData = nullptr;
        resetStatics();
    }

    void TearDown() override {
        resetStatics();
        G::so = nullptr;
        G::focused = false;
        platform::SharedObject::setDirectory("");
        platform::Assets::setRoot("");
        fs::remove_all(dir);
    }

    static void resetStatics() {
        Audio::reset();
        Gamepad::shutdown();
        Gamepad::rebindButton = nullptr;
        InputBinding::keyMappings = InputBinding::standardKeyMappings;
        InputBinding::gamepadMappings = InputBinding::standardGamepadMappings;
        InputBinding::typedKeys.clear();
        Language::strings.reset();
        Language::localeIndex = 0;
    }

    enginetest::EngineState engine;
    fs::path dir;
};

// Everything a block of code writes to standard error (the trace lines).
template <class F>
std::string traced(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace inputtest
