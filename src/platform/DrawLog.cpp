#include "platform/detail/DrawLog.h"

#include "platform/detail/KeyHash.h"

namespace platform::detail {

DrawLog::DrawLog(uint32_t base, int width, int height)
    : base_(base), width_(width), height_(height),
      key_(KeyHash().add(uint64_t(0xD7A1106ull)).add(uint64_t(base)).add(uint64_t(uint32_t(width)) << 32 | uint32_t(height)).value()) {
    // Room for a few steps at once: a bitmap filled and drawn into every
    // frame (an outline's four bands) starts a log each time.
    steps_.reserve(8);
}

void DrawLog::add(uint64_t key, const PixelRect& area) {
    steps_.push_back({key, area});
    key_ = KeyHash()
               .add(key_)
               .add(key)
               .add(uint64_t(uint32_t(area.x0)) << 32 | uint32_t(area.y0))
               .add(uint64_t(uint32_t(area.x1)) << 32 | uint32_t(area.y1))
               .value();
}

std::vector<PixelRect> DrawLog::changedAreas(const DrawLog& before, const DrawLog& after) {
    if (before.base_ != after.base_ || before.width_ != after.width_ || before.height_ != after.height_)
        return {PixelRect{0, 0, after.width_, after.height_}};
    std::vector<PixelRect> areas;
    FrameDamage::unmatched(before.steps_, after.steps_, areas);
    return areas;
}

} // namespace platform::detail
