#pragma once

// Composes a stage's frame by areas, then whole, and tells whether the two
// pictures agree on every pixel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Stage.h"

namespace frametest {

struct FrameCompare {
    int frames = 0;
    int still = 0;   // frames that composed nothing
    int partial = 0; // frames that composed less than the whole
    int overStill = 0; // frames that laid part down from the kept still layers
    int mismatches = 0;
    double lastShare = 0; // the share of the frame the last render composed

    // True when the frame composed by areas is the full composition.
    bool check(platform::Stage& stage, const std::string& where) {
        stage.render();
        const int w = stage.frameWidth(), h = stage.frameHeight(), stride = stage.frameStride() / 4;
        std::vector<uint32_t> byAreas(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(stage.frameData() + static_cast<size_t>(y) * stride, w, byAreas.begin() + static_cast<long>(y) * w);
        double area = 0;
        for (const auto& r : stage.lastDamage()) area += r.width * r.height;
        lastShare = area / (double(w) * h);
        ++frames;
        if (!stage.lastStillAreas().empty()) ++overStill;
        if (area == 0) ++still;
        else if (lastShare < 1) ++partial;
        stage.renderAll();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t whole = stage.frameData()[static_cast<size_t>(y) * stride + x];
                const uint32_t part = byAreas[static_cast<size_t>(y) * w + x];
                if (whole != part) {
                    ++mismatches;
                    ADD_FAILURE() << where << ", frame " << frames << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << part << " composed by areas, " << whole << " composed whole";
                    return false;
                }
            }
        return true;
    }
};

} // namespace frametest
