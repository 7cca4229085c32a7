#include "platform/Sprite.h"

#include "platform/detail/Paint.h"

namespace platform {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Rectangle Sprite::contentBounds(bool withStrokes) const { return graphics_.bounds(withStrokes); }

bool Sprite::contentHit(double localX, double localY, bool) const {
    return !graphics_.empty() && detail::GraphicsPainter::hit(graphics_, localX, localY, true);
}

void Sprite::renderContent(detail::RenderState& st) const {
    if (graphics_.empty()) return;
    if (!cache_) cache_ = std::make_unique<detail::PictureCache>();
    detail::paintCached(st, cache_.get(), &graphics_, graphics_.version(),
                        detail::GraphicsPainter::paintBounds(graphics_, st.matrix),
                        [this](cairo_t* cr, const Matrix& m, const ColorTransform& ct) {
                            detail::GraphicsPainter::paint(cr, graphics_, m, ct);
                        });
}

} // namespace platform
