/*
 * Joins a display object to its own vector drawing by passing each content query and paint to
 * GraphicsPainter with graphics_. Painting also passes cache_, which is mutable so that these
 * const methods can fill it.
 */
#include "platform/Sprite.h"

#include "platform/detail/Paint.h"

namespace platform {

// The drawing holds a plain pointer back to the sprite that contains it.
Sprite::Sprite() { graphics_.owner_.object = this; }
Sprite::~Sprite() = default;

Rectangle Sprite::contentBounds(bool withStrokes) const { return graphics_.bounds(withStrokes); }

// The shape flag is ignored: the same test answers either way.
bool Sprite::contentHit(double localX, double localY, bool) const {
    return detail::GraphicsPainter::contentHit(graphics_, localX, localY);
}

Rectangle Sprite::contentPaintBounds(const Matrix& m) const { return detail::GraphicsPainter::paintBounds(graphics_, m); }

void Sprite::renderContent(detail::RenderState& st) const { detail::GraphicsPainter::renderContent(st, cache_, graphics_); }

DisplayObject::LaidPicture Sprite::laidPicture(const Matrix& toPixels) const {
    return detail::GraphicsPainter::laidPicture(cache_, graphics_, toPixels);
}

bool Sprite::layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                    const std::vector<detail::PixelRect>& areas) const {
    return detail::GraphicsPainter::layOver(cache_, graphics_, toPixels, alpha, frame, areas);
}

} // namespace platform
