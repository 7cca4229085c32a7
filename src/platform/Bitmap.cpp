/*
 * Puts the pixels of a BitmapData on the stage, by a route chosen from the matrix it is painted
 * through. Drawing directly, laying over a frame and handing out a picture all first ask pathFor
 * to sort the matrix into plain, one pixel, turned or scaled. That choice decides whether the
 * pixels are laid as they are, resampled into the frame, or resampled once into a picture kept for
 * later frames. Keys hashed from the pixels and settings tell when kept results are out of date.
 * Const calls fill these caches, so two threads must not use one Bitmap at once.
 */
#include "platform/Bitmap.h"

#include <cmath>

#include "platform/detail/ContentHull.h"
#include "platform/detail/KeyHash.h"
#include "platform/detail/Paint.h"

namespace platform {

// snapKey_ is hashed from the member, not the argument, which works because pixelSnapping_ is
// declared before it and so is already set.
Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, const std::string& pixelSnapping, bool smoothing)
    : bitmapData_(std::move(bitmapData)), pixelSnapping_(pixelSnapping), smoothing_(smoothing),
      snapKey_(detail::KeyHash().add(pixelSnapping_).value()) {}

// Defined here because the header only forward-declares the types its unique_ptr members destroy.
Bitmap::~Bitmap() = default;

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> data) {
    // The same object with changed pixels needs nothing here: contentKey asks the data for its key
    // each time.
    if (bitmapData_ == data) return;
    bitmapData_ = std::move(data);
    keyKnown_ = false;
    invalidate();
}

void Bitmap::setPixelSnapping(const std::string& value) {
    pixelSnapping_ = value;
    snapKey_ = detail::KeyHash().add(pixelSnapping_).value();
    // keyFor_ follows the pixels only, so without this contentKey would go on returning a key made
    // with the old snapping.
    keyKnown_ = false;
    invalidate();
}

void Bitmap::setSmoothing(bool value) {
    if (smoothing_ == value) return;
    smoothing_ = value;
    keyKnown_ = false;
    invalidate();
}

uint64_t Bitmap::contentKey() const {
    // No data, or data disposed of (width 0), gives key 0.
    if (!bitmapData_ || bitmapData_->width() == 0) return 0;
    // Asked for every frame: made again only when the pixels' key changes.
    const uint64_t pixels = bitmapData_->contentKey();
    if (keyFor_ != pixels || !keyKnown_) {
        key_ = detail::KeyHash().add(pixels).add(uint64_t(smoothing_)).add(snapKey_).value();
        keyFor_ = pixels;
        keyKnown_ = true;
    }
    return key_;
}

// For pixel keys A, B, B on three calls, the first two return false and the third measures the
// hull. A measured hull stays until another replaces it, so going back to its pixels is answered
// at once. When false, out is not written.
bool Bitmap::turnedPaintBounds(const Matrix& m, Rectangle& out) const {
    if (!bitmapData_ || bitmapData_->width() == 0) return false;
    const uint64_t pixels = bitmapData_->contentKey();
    if (!hull_ || hullFor_ != pixels) {
        const bool again = hullAsked_ == pixels;
        hullAsked_ = pixels;
        if (!again) return false;
        cairo_surface_t* surface = detail::BitmapAccess::surface(*bitmapData_);
        // The measuring needs an alpha channel: an opaque bitmap has an RGB24 surface and gets
        // false every time.
        if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
        const detail::PixelView view = detail::pixelsOf(surface, bitmapData_->width(), bitmapData_->height());
        if (!view.pixels) return false;
        hull_ = std::make_unique<detail::ContentHull>(detail::ContentHull::of(view));
        hullFor_ = pixels;
    }
    out = hull_->boundsUnder(m);
    return true;
}

Rectangle Bitmap::contentBounds(bool) const {
    return bitmapData_ ? bitmapData_->rect() : Rectangle();
}

// Tests the whole rectangle, so a transparent pixel inside it counts as hit.
bool Bitmap::contentHit(double localX, double localY, bool) const {
    return bitmapData_ && bitmapData_->rect().contains(localX, localY);
}

bool Bitmap::laidOverAt(const Matrix& toPixels, const ColorTransform& ct, int& x, int& y) const {
    return bitmapData_ && detail::laidOverAt(toPixels, ct, *bitmapData_, snaps(), x, y);
}

// Callers make sure there is bitmap data first, as its size is read below. With "always", scale 2
// and tx 10.5, use.tx becomes 11, snap false and the path Scaled; a quarter turn (a 0, b 1, c -1,
// d 0) is Turned.
Bitmap::Path Bitmap::pathFor(const Matrix& m, bool stateSmoothing, Matrix& use, bool& snap, bool& smooth) const {
    snap = snaps();
    smooth = smoothing_ || stateSmoothing;
    use = m;
    // Compared exactly, and without the position: a scale of 1.001 already counts as scaled, while
    // a plain matrix may still have a fractional tx.
    const bool plain = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
    if (plain) return Path::Plain;
    if (pixelSnapping_ == "always") {
        // Only the position is put on whole pixels when scaled or turned.
        use.tx = std::floor(use.tx + 0.5);
        use.ty = std::floor(use.ty + 0.5);
        snap = false;
    }
    // One pixel stretched along the axes without smoothing (the game's
    // backdrop) covers a rectangle of whole pixels: filled straight into the
    // frame, not through a picture as large as the window.
    const bool onePixel = bitmapData_->width() == 1 && bitmapData_->height() == 1;
    if (onePixel && !smooth && m.b == 0 && m.c == 0) return Path::OnePixel;
    return m.b != 0 || m.c != 0 ? Path::Turned : Path::Scaled;
}

// Starts from a fresh state, so the blend and clip of the frame do not reach the picture; they
// matter only when the picture is laid down.
void Bitmap::paintPicture(cairo_t* cr, const Matrix& m, const ColorTransform& ct, bool smooth, bool snap) const {
    detail::RenderState inner;
    inner.cr = cr;
    inner.matrix = m;
    inner.colorTransform = ct;
    detail::paintBitmap(inner, *bitmapData_, smooth, snap, cache_.get());
}

bool Bitmap::resamplePicture(cairo_surface_t* target, const Matrix& m, const ColorTransform& ct, bool smooth) const {
    if (!resampler_) resampler_ = std::make_unique<detail::AffineResampler>();
    return detail::resampleBitmap(target, *bitmapData_, m, ct, smooth, cache_.get(), resampler_.get());
}

// Smoothing and snapping each flip their own bits of the pixels' key, so the four combinations
// have four different versions and a smoothed picture is not taken for an unsmoothed one.
uint64_t Bitmap::pictureVersion(bool snap, bool smooth) const {
    return bitmapData_->contentKey() ^ (smooth ? 0x5bd1e995ull : 0) ^ (snap ? 0x27d4eb2full : 0);
}

// Must agree with layOver, which receives only an alpha: a colour change beyond alpha is refused
// on every path here, and Turned refuses alpha too.
bool Bitmap::laysOver(const Matrix& toPixels, const ColorTransform& ct) const {
    if (!bitmapData_ || bitmapData_->width() == 0) return false;
    Matrix use;
    bool snap = false, smooth = false;
    switch (pathFor(toPixels, false, use, snap, smooth)) {
    case Path::Plain: {
        int x = 0, y = 0;
        return laidOverAt(toPixels, ct, x, y);
    }
    case Path::OnePixel:
        return false;
    case Path::Turned:
        return ct.isIdentity();
    case Path::Scaled:
        return ct.isAlphaOnly();
    }
    return false;
}

bool Bitmap::layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                     const std::vector<detail::PixelRect>& areas) const {
    if (!bitmapData_ || bitmapData_->width() == 0) return false;
    Matrix use;
    bool snap = false, smooth = false;
    switch (pathFor(toPixels, false, use, snap, smooth)) {
    case Path::Plain: {
        // Written this way round so that a NaN alpha is refused as well.
        if (!(alpha >= 1)) return false;
        const LaidPicture picture = pictureOn(Path::Plain, toPixels, use, snap, smooth);
        if (!detail::laysOver(picture.surface)) return false;
        detail::overAreas(frame, picture.surface, picture.x, picture.y, areas);
        return true;
    }
    case Path::OnePixel:
        return false;
    case Path::Turned:
        if (!(alpha >= 1)) return false;
        if (!resampler_) resampler_ = std::make_unique<detail::AffineResampler>();
        if (!detail::resampleOverAreas(frame, *bitmapData_, use, smooth, *resampler_, areas)) return false;
        // The frame now holds the turned pixels directly, so a picture left from an earlier scaled
        // painting is let go.
        picture_.reset();
        return true;
    case Path::Scaled: {
        const LaidPicture picture = pictureOn(Path::Scaled, toPixels, use, snap, smooth);
        if (!picture.surface) return false;
        // The picture is made in its own colours and alpha comes in only here, so a fade from 1 to
        // 0.5 reuses the same picture.
        detail::overAreas(frame, picture.surface, picture.x, picture.y, areas, alpha);
        return true;
    }
    }
    return false;
}

DisplayObject::LaidPicture Bitmap::laidPicture(const Matrix& toPixels) const {
    if (!bitmapData_ || bitmapData_->width() == 0) return {};
    Matrix use;
    bool snap = false, smooth = false;
    const Path path = pathFor(toPixels, false, use, snap, smooth);
    return pictureOn(path, toPixels, use, snap, smooth);
}

// The surface returned still belongs to the bitmap data, the shared pictures or picture_. Use it
// before the next call on this Bitmap, which may reset picture_.
DisplayObject::LaidPicture Bitmap::pictureOn(Path path, const Matrix& toPixels, const Matrix& use, bool snap,
                                             bool smooth) const {
    switch (path) {
    case Path::Plain: {
        int x = 0, y = 0;
        if (!laidOverAt(toPixels, ColorTransform(), x, y)) return {};
        cairo_surface_t* picture = detail::BitmapAccess::surface(*bitmapData_);
        if (!picture || cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) return {};
        // Cairo must finish any pending drawing before the surface's memory is read directly.
        cairo_surface_flush(picture);
        return {picture, x, y};
    }
    case Path::OnePixel:
    case Path::Turned:
        return {};
    case Path::Scaled: {
        auto draw = [&](cairo_t* cr, const Matrix& pm, const ColorTransform& ct) { paintPicture(cr, pm, ct, smooth, snap); };
        double own = 1, x = 0, y = 0;
        const uint64_t version = pictureVersion(snap, smooth);
        // The shared pictures are tried first; when they serve, the private one is dropped so that
        // the same pixels are not kept twice.
        if (const detail::SharedPictures::Picture* picture =
                detail::sharedPicture(use, ColorTransform(), version, bitmapData_->rect(), draw, own, x, y)) {
            picture_.reset();
            cairo_surface_flush(picture->surface);
            return {picture->surface, int(x), int(y)};
        }
        // A larger one through the picture of its own renderContent keeps.
        if (!picture_) picture_ = std::make_unique<detail::PictureCache>();
        if (!detail::cachedPicture(use, ColorTransform(), picture_.get(), this, version, bitmapData_->rect(), draw,
                                   [&](cairo_surface_t* target, const Matrix& pm, const ColorTransform& ct) {
                                       return resamplePicture(target, pm, ct, smooth);
                                   },
                                   own, x, y) ||
            cairo_image_surface_get_format(picture_->surface) != CAIRO_FORMAT_ARGB32)
            return {};
        cairo_surface_flush(picture_->surface);
        return {picture_->surface, int(x), int(y)};
    }
    }
    return {};
}

void Bitmap::renderContent(detail::RenderState& st) const {
    if (!bitmapData_ || bitmapData_->width() == 0) return;
    if (!st.colorTransform.isAlphaOnly() && !cache_) cache_ = std::make_unique<detail::PictureCache>();
    bool snap = false, smooth = false;
    // A copy, since pathFor may round the position in its matrix and the caller's state must stay
    // as it was.
    detail::RenderState use = st;
    const Path path = pathFor(st.matrix, st.smoothing, use.matrix, snap, smooth);
    // An unbounded operator also changes the frame outside the shape drawn, so a single stretched
    // pixel then goes through the steps below instead of being filled directly.
    if (path == Path::Plain || (path == Path::OnePixel && !detail::unboundedOperator(st.op))) {
        detail::paintBitmap(use, *bitmapData_, smooth, snap, cache_.get());
        return;
    }
    // A turned bitmap turning every frame would need its picture made anew
    // each time: it is laid straight over the frame instead.
    if (!resampler_) resampler_ = std::make_unique<detail::AffineResampler>();
    // Tried for scaled bitmaps too; when it returns false, the painting goes on to a picture.
    if (detail::resampleOver(use, *bitmapData_, smooth, *resampler_)) {
        picture_.reset();
        return;
    }
    // Scaled or turned pixels are resampled once into a picture of their own:
    // resampled straight into the frame by cairo, they could come out a
    // shade apart depending on where in the frame the composition starts.
    // Small ones scaled along the axes share theirs (see SharedPictures).
    const uint64_t version = pictureVersion(snap, smooth);
    // Holds smooth and snap by reference, so it may be called only while this method runs.
    auto draw = [&](cairo_t* cr, const Matrix& pm, const ColorTransform& ct) { paintPicture(cr, pm, ct, smooth, snap); };
    if (detail::paintShared(use, version, bitmapData_->rect(), draw)) {
        picture_.reset();
        return;
    }
    if (!picture_) picture_ = std::make_unique<detail::PictureCache>();
    // Gets two ways to make the picture: our own resampler, which may decline by returning false,
    // and draw, which goes through cairo.
    detail::paintCached(
        use, picture_.get(), this, version, bitmapData_->rect(), draw,
        [&](cairo_surface_t* target, const Matrix& pm, const ColorTransform& ct) {
            return resamplePicture(target, pm, ct, smooth);
        });
}

} // namespace platform
