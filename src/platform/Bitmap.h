#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"

namespace platform {

namespace detail {
struct PictureCache;
class AffineResampler;
struct ContentHull;
struct PixelRect;
}

// Shows a BitmapData on the display list. Several Bitmaps may share one
// BitmapData; changes to its pixels show at the next render.
class Bitmap : public DisplayObject {
public:
    // pixelSnapping: "never", "always", or "auto" (whole pixels when the
    // bitmap is neither scaled nor turned).
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, const std::string& pixelSnapping = "auto",
                    bool smoothing = false);
    ~Bitmap() override;

    const std::shared_ptr<BitmapData>& bitmapData() const { return bitmapData_; }
    void setBitmapData(std::shared_ptr<BitmapData> data);
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(const std::string& value);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool value);
    const Bitmap* asBitmap() const override { return this; }
    // Bounds, under a turning `toPixels`, of the pixels that show; false
    // until the same pixels have been asked about twice in a row (pixels
    // that change every frame are never measured).
    bool turnedPaintBounds(const Matrix& toPixels, Rectangle& out) const;
    // Whether, painted through an unscaled, unturned `toPixels` with the
    // colours of `ct` and the normal blend, its pixels are laid straight over
    // the plain pixels beneath (not through cairo): then its corner lands at
    // whole pixels (x, y).
    bool laidOverAt(const Matrix& toPixels, const ColorTransform& ct, int& x, int& y) const;
    // Unscaled it is laid at whole pixels, scaled along the axes as its
    // picture (a shared one when small), turned resampled.
    bool laysOver(const Matrix& toPixels, const ColorTransform& ct) const override;
    bool layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                 const std::vector<detail::PixelRect>& areas) const override;
    LaidPicture laidPicture(const Matrix& toPixels) const override;

protected:
    Rectangle contentBounds(bool withStrokes) const override;
    bool contentHit(double localX, double localY, bool shapeFlag) const override;
    void renderContent(detail::RenderState& state) const override;
    uint64_t contentKey() const override;

private:
    // Unscaled and unturned, on whole pixels.
    bool snaps() const { return pixelSnapping_ == "always" || pixelSnapping_ == "auto"; }
    // How renderContent paints through `m` on the stage: `use` receives the
    // matrix it paints with, snap and smooth its choices.
    enum class Path { Plain, OnePixel, Turned, Scaled };
    Path pathFor(const Matrix& m, bool stateSmoothing, Matrix& use, bool& snap, bool& smooth) const;
    // The picture laid on `path` (what pathFor gave for toPixels).
    LaidPicture pictureOn(Path path, const Matrix& toPixels, const Matrix& use, bool snap, bool smooth) const;
    // The key of the pixels its pictures are made from.
    uint64_t pictureVersion(bool snap, bool smooth) const;
    // Its pixels painted into a picture of its own through m in the colours
    // of ct; or resampled there by our own resampler (false: left to cairo).
    void paintPicture(cairo_t* cr, const Matrix& m, const ColorTransform& ct, bool smooth, bool snap) const;
    bool resamplePicture(cairo_surface_t* target, const Matrix& m, const ColorTransform& ct, bool smooth) const;

    std::shared_ptr<BitmapData> bitmapData_;
    std::string pixelSnapping_;
    bool smoothing_;
    uint64_t snapKey_ = 0; // pixelSnapping_ hashed
    mutable uint64_t key_ = 0;     // contentKey(), made for the pixels' key keyFor_
    mutable uint64_t keyFor_ = 0;
    mutable bool keyKnown_ = false;
    mutable std::unique_ptr<detail::PictureCache> cache_;   // the pixels in the colour transform
    mutable std::unique_ptr<detail::PictureCache> picture_; // the pixels scaled or turned
    mutable std::unique_ptr<detail::AffineResampler> resampler_; // makes picture_, knows the empty space
    mutable std::unique_ptr<detail::ContentHull> hull_; // where the pixels of key hullFor_ show
    mutable uint64_t hullFor_ = 0;
    mutable uint64_t hullAsked_ = 0; // the pixels' key last asked about
};

} // namespace platform
