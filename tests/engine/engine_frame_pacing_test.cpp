// The application's own loop on virtual time, with the engine's fixed step on
// its stage: the loop wakes once a frame and services the engine's 4 ms timer
// with it, so every displayed frame must carry exactly one update.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Engine.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Stage.h"
#include "platform/Time.h"
#include "platform/Timer.h"

using namespace net::reruveruz;

namespace {

// Virtual time whose sleeps overrun by a repeating pattern of milliseconds,
// as the wake-ups of a busy machine do.
class LateClock : public platform::VirtualClock {
public:
    LateClock(int64_t startMs, std::vector<int64_t> lateness)
        : VirtualClock(startMs), lateness_(std::move(lateness)) {}
    void sleep(int64_t ms) override {
        ++sleeps;
        VirtualClock::sleep(ms + lateness_[next_++ % lateness_.size()]);
    }
    int sleeps = 0;

private:
    std::vector<int64_t> lateness_;
    size_t next_ = 0;
};

struct CountingEngine : Engine {
    int updates = 0;
    std::function<void(int)> onUpdate; // called with the update's number
    CountingEngine() : Engine(64, 48, 60, true) {}
    void update() override {
        ++updates;
        if (onUpdate) onUpdate(updates);
        Engine::update();
    }
};

struct Pacing {
    std::vector<int> updatesPerFrame;
    std::vector<int64_t> frameTimes;
    std::vector<int64_t> slowTimerFires; // readings at which the 100 ms timer fired
    int64_t slowTimerStart = 0;
    int fastTimerFires = 0; // a second timer of 4 ms, started with the engine
    int sleeps = 0;
};

// Runs the application loop headless for `frames` frames. The engine comes
// onto the stage `engineAfter` ms after the loop opened, so its steps start at
// any phase of the frames; `onUpdate` may stall the clock from inside one.
Pacing runLoop(const std::vector<int64_t>& lateness, int64_t engineAfter, int frames,
               std::function<void(LateClock&, int)> onUpdate = {}) {
    enginetest::EngineState state;
    auto clock = std::make_shared<LateClock>(5000, lateness);
    platform::Time::setClock(clock);
    Pacing pacing;
    std::shared_ptr<CountingEngine> engine;
    std::shared_ptr<platform::Timer> slow, fast;
    int seen = 0;

    platform::ApplicationConfig config;
    config.headless = true;
    config.width = 64;
    config.height = 48;
    platform::Application::run(config, [&](platform::Stage& stage) {
        clock->set(clock->nowMs() + engineAfter);
        engine = std::make_shared<CountingEngine>();
        if (onUpdate) engine->onUpdate = [&](int n) { onUpdate(*clock, n); };
        engine->addEventListener(platform::Event::ENTER_FRAME, [&](platform::Event&) {
            pacing.updatesPerFrame.push_back(engine->updates - seen);
            pacing.frameTimes.push_back(clock->nowMs());
            seen = engine->updates;
            if (static_cast<int>(pacing.updatesPerFrame.size()) == frames) {
                platform::Application::quit();
                // The engine lets go of the stage while there still is one.
                stage.removeChild(engine);
                engine.reset();
            }
        });
        stage.addChild(engine);
        slow = std::make_shared<platform::Timer>(100);
        slow->addEventListener(platform::Timer::TIMER,
                               [&](platform::Event&) { pacing.slowTimerFires.push_back(clock->nowMs()); });
        slow->start();
        pacing.slowTimerStart = clock->nowMs();
        fast = std::make_shared<platform::Timer>(4);
        fast->addEventListener(platform::Timer::TIMER, [&](platform::Event&) { ++pacing.fastTimerFires; });
        fast->start();
    });
    pacing.sleeps = clock->sleeps;
    platform::Time::stopAllTimers();
    return pacing;
}

// Frames from `from` on that did not carry exactly one update, as "frame:count".
std::vector<std::string> unevenFrames(const Pacing& p, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < p.updatesPerFrame.size(); ++i)
        if (p.updatesPerFrame[i] != 1) out.push_back(std::to_string(i) + ":" + std::to_string(p.updatesPerFrame[i]));
    return out;
}

const std::vector<int64_t> kPrompt = {0};
const std::vector<int64_t> kJittery = {0, 1, 0, 2, 0, 0, 3, 1, 0, 6};

} // namespace

TEST(FramePacing, EveryFrameCarriesOneUpdateWhateverThePhaseTheEngineStartsAt) {
    for (const auto* lateness : {&kPrompt, &kJittery}) {
        for (int64_t after = 0; after < 17; ++after) {
            const Pacing p = runLoop(*lateness, after, 180);
            ASSERT_EQ(p.updatesPerFrame.size(), 180u);
            // The first two frames come before a whole step has passed.
            EXPECT_EQ(unevenFrames(p, 2), std::vector<std::string>{})
                << "engine " << after << " ms after the loop, " << (lateness == &kPrompt ? "prompt" : "jittery");
            EXPECT_LE(p.sleeps, 181) << "one wake a frame";
            // The 4 ms timer fires once a frame, not 250 times a second.
            EXPECT_GE(p.fastTimerFires, 178);
            EXPECT_LE(p.fastTimerFires, 180);
        }
    }
}

TEST(FramePacing, ATimerLongerThanAFrameFiresWithinAFrameOfItsTime) {
    const Pacing p = runLoop(kJittery, 5, 180);
    const double period = 1000.0 / 60;
    const int64_t span = p.frameTimes.back() - p.slowTimerStart;
    ASSERT_EQ(p.slowTimerFires.size(), static_cast<size_t>(span / 100));
    for (size_t k = 0; k < p.slowTimerFires.size(); ++k) {
        const int64_t due = p.slowTimerStart + 100 * static_cast<int64_t>(k + 1);
        EXPECT_GE(p.slowTimerFires[k], due);
        // A frame period, and the worst wake-up of the pattern after it.
        EXPECT_LE(p.slowTimerFires[k], due + period + 6) << "fire " << k;
    }
}

TEST(FramePacing, AfterAStallTheFramesFindOneUpdateEachAgain) {
    // Short stalls the engine catches up on in one frame; at 100 ms it drops
    // the rest and counts its steps afresh from the tick that ended the stall.
    for (const int64_t stall : {30, 70, 95, 120, 300, 1000}) {
        for (const auto* lateness : {&kPrompt, &kJittery}) {
            int stalls = 0;
            const Pacing p = runLoop(*lateness, 3, 240, [&](LateClock& clock, int update) {
                if (update == 60 || update == 120) { // a level that loads slowly
                    clock.set(clock.nowMs() + stall);
                    ++stalls;
                }
            });
            ASSERT_EQ(stalls, 2);
            // The frame that ends each stall carries the steps the engine
            // catches up on; every other frame carries one.
            const std::vector<std::string> uneven = unevenFrames(p, 2);
            EXPECT_LE(uneven.size(), 2u) << "stall " << stall << " ms: " << ::testing::PrintToString(uneven);
            for (size_t i = 2; i < p.updatesPerFrame.size(); ++i)
                EXPECT_GT(p.updatesPerFrame[i], 0) << "stall " << stall << " ms: frame " << i << " without an update";
        }
    }
}
