/*
 * Answers the display object's content calls by handing the drawing to the painter, except the
 * bounds, which the drawing computes itself. Rendering, laidPicture and layOver all pass the same
 * cache_, so they share one picture cache per shape.
 */
#include "platform/Shape.h"

#include "platform/detail/Paint.h"

namespace platform {

// Gives the drawing a pointer back to its shape.
Shape::Shape() { graphics_.owner_.object = this; }
// Defaulted here, not in the header, because destroying cache_ needs the complete PictureCache
// type.
Shape::~Shape() = default;

Rectangle Shape::contentBounds(bool withStrokes) const { return graphics_.bounds(withStrokes); }

bool Shape::contentHit(double localX, double localY, bool) const {
    return detail::GraphicsPainter::contentHit(graphics_, localX, localY);
}

Rectangle Shape::contentPaintBounds(const Matrix& m) const { return detail::GraphicsPainter::paintBounds(graphics_, m); }

void Shape::renderContent(detail::RenderState& st) const { detail::GraphicsPainter::renderContent(st, cache_, graphics_); }

DisplayObject::LaidPicture Shape::laidPicture(const Matrix& toPixels) const {
    return detail::GraphicsPainter::laidPicture(cache_, graphics_, toPixels);
}

bool Shape::layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                    const std::vector<detail::PixelRect>& areas) const {
    return detail::GraphicsPainter::layOver(cache_, graphics_, toPixels, alpha, frame, areas);
}

} // namespace platform
