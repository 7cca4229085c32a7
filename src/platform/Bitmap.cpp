#include "platform/Bitmap.h"

#include "platform/detail/Paint.h"

namespace platform {

Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, const std::string& pixelSnapping, bool smoothing)
    : bitmapData_(std::move(bitmapData)), pixelSnapping_(pixelSnapping), smoothing_(smoothing) {}

Bitmap::~Bitmap() = default;

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> data) {
    if (bitmapData_ == data) return;
    bitmapData_ = std::move(data);
    invalidate();
}

void Bitmap::setPixelSnapping(const std::string& value) {
    pixelSnapping_ = value;
    invalidate();
}

void Bitmap::setSmoothing(bool value) {
    if (smoothing_ == value) return;
    smoothing_ = value;
    invalidate();
}

Rectangle Bitmap::contentBounds(bool) const {
    return bitmapData_ ? bitmapData_->rect() : Rectangle();
}

bool Bitmap::contentHit(double localX, double localY, bool) const {
    return bitmapData_ && bitmapData_->rect().contains(localX, localY);
}

void Bitmap::renderContent(detail::RenderState& st) const {
    if (!bitmapData_ || bitmapData_->width() == 0) return;
    if (!st.colorTransform.isAlphaOnly() && !cache_) cache_ = std::make_unique<detail::PictureCache>();
    bool snap = pixelSnapping_ == "always" || pixelSnapping_ == "auto";
    if (pixelSnapping_ == "always" && !(st.matrix.a == 1 && st.matrix.b == 0 && st.matrix.c == 0 && st.matrix.d == 1)) {
        // Only the position is put on whole pixels when scaled or turned.
        detail::RenderState snapped = st;
        snapped.matrix.tx = std::floor(snapped.matrix.tx + 0.5);
        snapped.matrix.ty = std::floor(snapped.matrix.ty + 0.5);
        detail::paintBitmap(snapped, *bitmapData_, smoothing_ || st.smoothing, false, cache_.get());
        return;
    }
    detail::paintBitmap(st, *bitmapData_, smoothing_ || st.smoothing, snap, cache_.get());
}

} // namespace platform
