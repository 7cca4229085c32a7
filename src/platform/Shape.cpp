#include "platform/Shape.h"

#include "platform/detail/Paint.h"

namespace platform {

Shape::Shape() = default;
Shape::~Shape() = default;

Rectangle Shape::contentBounds(bool withStrokes) const { return graphics_.bounds(withStrokes); }

bool Shape::contentHit(double localX, double localY, bool) const {
    return !graphics_.empty() && detail::GraphicsPainter::hit(graphics_, localX, localY, true);
}

void Shape::renderContent(detail::RenderState& st) const {
    if (graphics_.empty()) return;
    if (!cache_) cache_ = std::make_unique<detail::PictureCache>();
    detail::paintCached(st, cache_.get(), &graphics_, graphics_.version(),
                        detail::GraphicsPainter::paintBounds(graphics_, st.matrix),
                        [this](cairo_t* cr, const Matrix& m, const ColorTransform& ct) {
                            detail::GraphicsPainter::paint(cr, graphics_, m, ct);
                        });
}

} // namespace platform
