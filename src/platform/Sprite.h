#pragma once

#include "platform/DisplayObjectContainer.h"
#include "platform/Graphics.h"

namespace platform {

namespace detail {
struct PictureCache;
}

// A container with its own vector drawing under its children.
class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    // With buttonMode and useHandCursor, the pointer shows a hand over the sprite.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool value) { buttonMode_ = value; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool value) { useHandCursor_ = value; }

protected:
    Rectangle contentBounds(bool withStrokes) const override;
    bool contentHit(double localX, double localY, bool shapeFlag) const override;
    void renderContent(detail::RenderState& state) const override;

public:
    // Its drawing's picture, laid as it is (see DisplayObject::layOver).
    bool laysOver(const Matrix& toPixels, const ColorTransform& ct) const override {
        (void)toPixels;
        return !graphics_.empty() && ct.isAlphaOnly();
    }
    bool layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                 const std::vector<detail::PixelRect>& areas) const override;
    LaidPicture laidPicture(const Matrix& toPixels) const override;

protected:
    uint64_t contentKey() const override { return graphics_.empty() ? 0 : graphics_.contentKey(); }
    Rectangle contentPaintBounds(const Matrix& toPixels) const override;

private:
    Graphics graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
    mutable std::unique_ptr<detail::PictureCache> cache_;
};

} // namespace platform
