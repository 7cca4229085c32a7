#pragma once

#include <memory>

#include "engine/FP.h"
#include "engine/Tweener.h"
#include "engine/World.h"
#include "engine/utils/Input.h"
#include "engine/utils/MousePosition.h"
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

} // namespace enginetest
