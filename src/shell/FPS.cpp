/*
 * Keeps a running sum of the last ten frame times, from which every frame event derives the rate;
 * init sets the first timestamp.
 */
#include "shell/FPS.h"

#include "platform/Event.h"
#include "platform/Stage.h"
#include "platform/Time.h"

void FPS::init(platform::Stage& stage) {
    if (started)
        return;
    started = true;
    lastTime = platform::Time::getTimer();
    stage.addEventListener(platform::Event::ENTER_FRAME, [](platform::Event&) { onEnterFrame(); });
}

void FPS::onEnterFrame() {
    const int64_t now = platform::Time::getTimer();
    const int64_t dt = now - lastTime;
    lastTime = now;
    // The slot still holds the oldest time, so it leaves the sum before being overwritten.
    frameTimeSum += dt - frameTimes[static_cast<size_t>(frameIndex)];
    frameTimes[static_cast<size_t>(frameIndex)] = dt;
    frameIndex = (frameIndex + 1) % 10;
    // Ten frames of 0 ms (a stalled clock) would divide by zero.
    fps = frameTimeSum > 0 ? 10.0 * 1000.0 / static_cast<double>(frameTimeSum) : 0;
}
