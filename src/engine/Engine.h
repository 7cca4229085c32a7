#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/Object.h"
#include "platform/MovieClip.h"

namespace platform {
class Timer;
}

namespace net::reruveruz {

// The root object of a game: a display clip that owns the main loop. In
// fixed-step mode a 4 ms platform timer feeds an accumulator and each whole
// step of 1/frameRate seconds runs one update, then one render follows; in
// variable-step mode every stage frame runs one update and one render.
class Engine : public platform::MovieClip, public Object {
public:
    // frameRate must be a positive finite number of updates per second.
    Engine(int32_t width, int32_t height, double frameRate = 60, bool fixed = false);
    ~Engine() override;

    virtual void init() {}
    virtual void update();
    virtual void render();
    virtual void focusGained() {}
    virtual void focusLost() {}
    virtual void setStageProperties();

    void onStage();
    void onEnterFrame();
    void onTimer();
    // Performs a pending world switch.
    void checkWorld();
    void onActivate();
    void onDeactivate();

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool paused = false;
    double maxElapsed = 0.0333;
    int32_t maxFrameSkip = 5;
    int32_t tickRate = 4;

    double _delta = 0;
    int32_t _time = 0;
    double _last = 0;
    std::shared_ptr<platform::Timer> _timer;
    double _rate = 0;
    double _skip = 0;
    double _prev = 0;
    int32_t _updateTime = 0;
    int32_t _renderTime = 0;
    int32_t _gameTime = 0;
    int32_t _flashTime = 0;
    int32_t _frameLast = 0;
    int32_t _frameListSum = 0;
    std::deque<int32_t> _frameList;

private:
    int addedListener_ = 0;
    int activateListener_ = 0;
    int deactivateListener_ = 0;
    platform::Stage* listenedStage_ = nullptr;
};

} // namespace net::reruveruz
