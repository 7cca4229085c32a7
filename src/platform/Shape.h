/*
 * Declares a display object whose content is one vector drawing, which callers edit through
 * graphics() and the overrides read.
 */
#pragma once

#include <memory>

#include "platform/DisplayObject.h"
#include "platform/Graphics.h"

namespace platform {

namespace detail {
// Declaring the name is enough for the unique_ptr member below.
struct PictureCache;
}

// A display object that shows only its vector drawing.
class Shape : public DisplayObject {
public:
    Shape();
    ~Shape() override;

    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

protected:
    Rectangle contentBounds(bool withStrokes) const override;
    bool contentHit(double localX, double localY, bool shapeFlag) const override;
    void renderContent(detail::RenderState& state) const override;

public:
    // Its drawing's picture, laid as it is (see DisplayObject::layOver).
    bool laysOver(const Matrix& toPixels, const ColorTransform& ct) const override {
        (void)toPixels;
        // layOver takes just an alpha, so a transform that also changes colour is turned down, as
        // is an empty drawing.
        return !graphics_.empty() && ct.isAlphaOnly();
    }
    bool layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                 const std::vector<detail::PixelRect>& areas) const override;
    LaidPicture laidPicture(const Matrix& toPixels) const override;

protected:
    // An empty drawing has key 0, without asking graphics_ for one.
    uint64_t contentKey() const override { return graphics_.empty() ? 0 : graphics_.contentKey(); }
    Rectangle contentPaintBounds(const Matrix& toPixels) const override;

private:
    Graphics graphics_;
    // Mutable so that the const drawing methods can fill or replace it.
    mutable std::unique_ptr<detail::PictureCache> cache_;
};

} // namespace platform
