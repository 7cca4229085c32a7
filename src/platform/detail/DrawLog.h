#pragma once

// Platform-internal: what was drawn into a bitmap since it was last filled
// whole, step by step.
//
// A bitmap's pixels follow from its log: the fill it started from and every
// drawing step after it, each known by a key that stands for everything
// deciding its pixels (what was drawn, where, how) and the area it wrote.
// Each step sets a pixel from that pixel's earlier value alone, so two logs
// that agree give the same picture, and where they differ the pictures can
// differ only inside the areas of the steps that differ.

#include <cstdint>
#include <vector>

#include "platform/detail/FrameDamage.h"

namespace platform::detail {

class DrawLog {
public:
    struct Step {
        uint64_t key = 0;
        PixelRect area;
    };

    // Past this many steps a log is dropped: reading the pixels costs less.
    static constexpr size_t MOST_STEPS = 4096;

    // A log of a width × height bitmap just filled with `base`.
    DrawLog(uint32_t base, int width, int height);

    uint32_t base() const { return base_; }
    const std::vector<Step>& steps() const { return steps_; }
    // Equal keys, equal logs (and so equal pictures).
    uint64_t key() const { return key_; }

    void add(uint64_t key, const PixelRect& area);

    // Where the pictures of two logs can differ, in the bitmap's pixels;
    // everything when they start from different fills or sizes.
    static std::vector<PixelRect> changedAreas(const DrawLog& before, const DrawLog& after);

private:
    uint32_t base_;
    int width_;
    int height_;
    std::vector<Step> steps_;
    uint64_t key_;
};

} // namespace platform::detail
