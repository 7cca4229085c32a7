#pragma once

#include <array>
#include <cstdint>

namespace platform {
class Stage;
}

// The frame rate over the last ten frames, for the frame-rate indicator.
class FPS {
public:
    static inline bool started = false;
    static inline int64_t lastTime = 0;
    static inline std::array<int64_t, 10> frameTimes = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    static inline int frameIndex = 0;
    static inline int64_t frameTimeSum = 10;
    static inline double fps = 0;

    // Starts measuring on the stage's frames; later calls do nothing.
    static void init(platform::Stage& stage);
    static void onEnterFrame();
};
