#pragma once

#include "platform/Rectangle.h"

namespace platform {

namespace detail {
struct RenderState;
}

// Anything BitmapData::draw accepts as a source: a bitmap or a display object.
class IBitmapDrawable {
public:
    virtual ~IBitmapDrawable() = default;

    // Paints the source, untransformed by its own placement, through the
    // state's matrix, colour transform and blend mode. Platform-internal.
    virtual void drawInto(detail::RenderState& state) const = 0;
    // The area drawInto may paint, in the source's own coordinates.
    virtual Rectangle drawableBounds() const = 0;
};

} // namespace platform
