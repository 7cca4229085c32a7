/*
 * Runs a game's main loop and hands control from one world to the next. Constructing an Engine
 * fills the shared FP state, but the loop starts once the clip reaches the stage, where onStage
 * sets up either a timer or a frame listener. Both go the same way round: read the clock, set
 * FP::elapsed, update, refresh the input state, render, then record how long the parts took. A
 * world switch is requested through FP::_goto and carried out by checkWorld at the end of update,
 * so a world is not replaced halfway through its own update.
 */
#include "engine/Engine.h"

#include <cmath>

#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/Screen.h"
#include "engine/Tweener.h"
#include "engine/World.h"
#include "engine/debug/Console.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/Stage.h"
#include "platform/Timer.h"

namespace net::reruveruz {

namespace {
// Milliseconds from one 32-bit clock reading to a later one. Computed modulo
// 2^32, so the count stays right across the wrap after about 24.8 days.
int32_t since(int32_t now, double then) {
    // The unsigned casts make the subtraction wrap, where signed overflow would be undefined. From
    // 2147483647 to -2147483648, one millisecond later, the result is 1.
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(static_cast<int32_t>(then)));
}
} // namespace

Engine::Engine(int32_t width, int32_t height, double frameRate, bool fixed) {
    // A zero step (an infinite rate) would never drain the accumulator.
    if (!(frameRate > 0) || !std::isfinite(frameRate))
        throw platform::Error("The frame rate must be a positive number of updates per second.");
    // These values are shared by the whole program, so a second engine takes them over from the
    // first. The rate is checked before them, so a refused rate leaves them as they were.
    FP::width = width;
    FP::height = height;
    FP::fixed = fixed;
    FP::timeInFrames = fixed;
    FP::engine = this;
    FP::assignedFrameRate = frameRate;
    FP::halfWidth = width * 0.5;
    FP::halfHeight = height * 0.5;
    FP::frameRate = 0; // measured anew by this engine's renders
    FP::screen = std::make_shared<Screen>();
    FP::bounds = platform::Rectangle(0, 0, width, height);
    FP::_world = std::make_shared<World>();
    FP::camera = FP::_world->camera;
    utils::Draw::resetTarget();
    if (FP::get_randomSeed() == 0) FP::randomizeSeed();
    FP::entity = std::make_shared<Entity>();
    FP::_time = FP::clockMs();
    addedListener_ = addEventListener(platform::Event::ADDED_TO_STAGE, [this](platform::Event&) { onStage(); });
}

// The timer and stage listeners hold a bare pointer to this engine, so they must be cut off before
// it goes. FP::engine is cleared only while it still names this engine, since one built later may
// have taken its place.
Engine::~Engine() {
    if (_timer) _timer->stop();
    if (listenedStage_) {
        listenedStage_->removeEventListener(platform::Event::ACTIVATE, activateListener_);
        listenedStage_->removeEventListener(platform::Event::DEACTIVATE, deactivateListener_);
    }
    if (FP::engine == this) FP::engine = nullptr;
}

// Removing the listener first makes this setup run once, even if the clip is put on a stage again.
// A world that was already requested begins before init() is called.
void Engine::onStage() {
    removeEventListener(platform::Event::ADDED_TO_STAGE, addedListener_);
    platform::Stage* s = stage();
    if (s) {
        listenedStage_ = s;
        activateListener_ = s->addEventListener(platform::Event::ACTIVATE, [this](platform::Event&) { onActivate(); });
        deactivateListener_ =
            s->addEventListener(platform::Event::DEACTIVATE, [this](platform::Event&) { onDeactivate(); });
    }
    FP::stage = s;
    setStageProperties();
    utils::Input::enable();
    if (FP::_goto) checkWorld();
    init();
    // Milliseconds per step: 50 updates a second give 20. The loop values are worked out after
    // init(), so an override can still set maxFrameSkip and tickRate there.
    _rate = 1000 / FP::assignedFrameRate;
    if (FP::fixed) {
        _skip = _rate * (maxFrameSkip + 1);
        _last = _prev = FP::clockMs();
        _timer = std::make_shared<platform::Timer>(tickRate);
        _timer->addEventListener(platform::Event::TIMER, [this](platform::Event&) { onTimer(); });
        _timer->start();
    } else {
        _last = FP::clockMs();
        addEventListener(platform::Event::ENTER_FRAME, [this](platform::Event&) { onEnterFrame(); });
    }
}

// Adds the time since the last tick to _delta and spends it in whole steps, keeping the rest. With
// 20 ms steps, a tick that brings _delta to 47 runs two updates and carries 7 over, while one that
// leaves it under 20 returns at once. With maxFrameSkip 5, a 500 ms stall is cut to 120, giving
// six updates and one render.
void Engine::onTimer() {
    _time = FP::clockMs();
    _delta += since(_time, _last);
    _last = _time;
    if (_delta < _rate) return;
    _gameTime = _time;
    FP::_flashTime = since(_time, _flashTime);
    if (FP::_console) FP::_console->update();
    // Time beyond maxFrameSkip + 1 steps is dropped: after a stall the game
    // slows down instead of running a burst of updates.
    if (_delta > _skip) _delta = _skip;
    while (_delta >= _rate) {
        FP::elapsed = _rate * FP::rate * 0.001;
        _updateTime = _time;
        _delta -= _rate;
        _prev = _time;
        if (!paused) update();
        // Also while paused, so a press is never seen after the pause ends.
        utils::Input::update();
        _time = FP::clockMs();
        // Overwritten on each pass, so after the loop it holds the time of the last step alone.
        FP::_updateTime = since(_time, _updateTime);
    }
    _renderTime = _time;
    if (!paused) render();
    _time = _flashTime = FP::clockMs();
    FP::_renderTime = since(_time, _renderTime);
    FP::_gameTime = since(_time, _gameTime);
}

void Engine::onEnterFrame() {
    _time = _gameTime = FP::clockMs();
    FP::_flashTime = since(_time, _flashTime);
    _updateTime = _time;
    FP::elapsed = since(_time, _last) / 1000.0;
    // The cap comes before FP::rate and so limits real time: a 100 ms frame counts as 0.0333 s,
    // which at rate 2 becomes 0.0666.
    if (FP::elapsed > maxElapsed) FP::elapsed = maxElapsed;
    FP::elapsed *= FP::rate;
    _last = _time;
    if (FP::_console) FP::_console->update();
    if (!paused) update();
    utils::Input::update();
    _time = _renderTime = FP::clockMs();
    FP::_updateTime = since(_time, _updateTime);
    if (!paused) render();
    _time = _flashTime = FP::clockMs();
    FP::_renderTime = since(_time, _renderTime);
    FP::_gameTime = since(_time, _gameTime);
}

void Engine::update() {
    std::shared_ptr<Tweener> global = FP::tweener;
    if (global && global->active && global->hasTweens()) global->updateTweens();
    std::shared_ptr<World> world = FP::_world;
    if (!world) return;
    if (world->active) {
        if (world->hasTweens()) world->updateTweens();
        world->update();
    }
    // Runs for an inactive world too; being inactive skips just its tweens and its update.
    world->updateLists();
    if (FP::_goto) checkWorld();
}

// Ends the old world, makes the requested one current and begins it. If end() withdraws the
// request, the old world stays current although its end has already run.
void Engine::checkWorld() {
    if (!FP::_goto) return;
    if (std::shared_ptr<World> old = FP::_world) {
        old->end();
        old->updateLists();
        if (old->autoClear && old->hasTweens()) old->clearTweens();
    }
    // Requests made by the old world's end replace the one being performed.
    if (!FP::_goto) return;
    FP::_world = std::move(FP::_goto);
    // Cleared before begin(), so a request made by the new world's begin survives and is performed
    // by the next checkWorld.
    FP::_goto = nullptr;
    FP::camera = FP::_world->camera;
    std::shared_ptr<World> world = FP::_world;
    world->updateLists();
    world->begin();
    world->updateLists();
}

void Engine::render() {
    int32_t t = FP::clockMs();
    if (_frameLast == 0) _frameLast = t;
    if (FP::screen) FP::screen->swap();
    utils::Draw::resetTarget();
    if (FP::screen) FP::screen->refresh();
    if (std::shared_ptr<World> world = FP::_world; world && world->visible) world->render();
    if (FP::screen) FP::screen->redraw();
    t = FP::clockMs();
    // Measured from the end of one render to the end of the next, so it covers the whole frame.
    // The very first sample covers just that render.
    int32_t d = since(t, _frameLast);
    _frameList.push_back(d);
    _frameListSum += d;
    // Keeps a running sum over the last ten frames: ten of 16 ms sum to 160, average 16 and give a
    // rate of 62.5.
    if (_frameList.size() > 10) {
        _frameListSum -= _frameList.front();
        _frameList.pop_front();
    }
    // Renders that each took under a millisecond measure no time at all: the
    // rate stays as last measured (0 before any) rather than turn infinite,
    // which the console would have to round to a whole number.
    if (_frameListSum > 0)
        FP::frameRate = 1000 / (static_cast<double>(_frameListSum) / static_cast<double>(_frameList.size()));
    _frameLast = t;
}

void Engine::onActivate() {
    // Set before the hooks run, so that they see the new state; the engine's hook comes before the
    // world's.
    FP::focused = true;
    focusGained();
    if (FP::_world) FP::_world->focusGained();
}

void Engine::onDeactivate() {
    FP::focused = false;
    focusLost();
    if (FP::_world) FP::_world->focusLost();
}

void Engine::setStageProperties() {
    platform::Stage* s = stage();
    if (!s) return;
    s->setFrameRate(FP::assignedFrameRate);
    s->setAlign("topLeft");
    s->setQuality("high");
    s->setScaleMode("noScale");
}

const PropertyTable& Engine::properties() const { return classProperties(); }

const PropertyTable& Engine::classProperties() {
    // Built on the first call and linked to Object's table. Subclasses can link to this one in the
    // same way.
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .field("paused", &Engine::paused)
                                           .field("maxElapsed", &Engine::maxElapsed)
                                           .field("maxFrameSkip", &Engine::maxFrameSkip)
                                           .field("tickRate", &Engine::tickRate);
    return table;
}

} // namespace net::reruveruz
