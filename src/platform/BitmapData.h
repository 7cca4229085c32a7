#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ColorTransform.h"
#include "platform/IBitmapDrawable.h"
#include "platform/Matrix.h"
#include "platform/PixelAllocator.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

namespace platform {

namespace detail {
struct BitmapAccess;
class DrawLog;
} // namespace detail

// A rectangle of 32-bit pixels in 0xAARRGGBB order.
//
// The pixels are kept straight (not premultiplied by alpha). That is what
// makes getPixel32 give back exactly what setPixel32 wrote — colour of fully
// or partly transparent pixels included — and what lets fillRect, copyPixels,
// colorTransform, threshold, floodFill and scroll be exact integer operations.
// Compositing (draw, and showing the bitmap on the stage) needs premultiplied
// pixels, so a premultiplied copy is built the first time it is needed and
// then kept in step: every exact write updates both copies for the pixels it
// touches, and a draw writes the premultiplied copy and converts back only
// the pixels it changed. Neither copy ever has to be rebuilt whole per frame.
//
// An opaque bitmap (transparent = false) stores alpha FF on every write.
// Reads outside the bitmap give 0; writes outside are ignored. Coordinates
// given as doubles (rectangles, points) are taken to whole pixels as
// floor(v + 0.5), each edge on its own.
class BitmapData : public IBitmapDrawable {
public:
    using Pixels = std::vector<uint32_t, PixelAllocator<uint32_t>>;

    // A width or height below 1 makes a 0 × 0 bitmap (every operation is then a no-op).
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    ~BitmapData() override;
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    // A bitmap holding a copy of `pixels` (width × height straight ARGB words, rows in order).
    static std::shared_ptr<BitmapData> fromPixels(int width, int height, const uint32_t* pixels,
                                                  bool transparent = true);

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }
    // Grows by one on every change of the pixels; lets holders notice changes.
    uint64_t version() const { return version_; }
    // A key of the pixels and size: equal keys, equal pictures (kept until the next change).
    uint64_t contentKey() const;

    uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
    uint32_t getPixel32(int x, int y) const;
    // Writes the RGB part; the alpha byte of the pixel is kept.
    void setPixel(int x, int y, uint32_t rgb);
    void setPixel32(int x, int y, uint32_t argb);
    // Straight ARGB words of the bitmap, rows in order (width × height).
    const Pixels& pixels() const;

    void fillRect(const Rectangle& rect, uint32_t argb);
    // Lays an opaque colour over the bitmap through rectangles that may lie
    // between pixels: each pixel takes the share of it they cover (they
    // should not overlap), and only inside the clip rectangles. Cheaper
    // than drawing a shape, for outlines redrawn every frame.
    void fillCoverage(std::span<const Rectangle> rects, uint32_t rgb, std::span<const Rectangle> clipRects);

    // Copies sourceRect of source to destPoint. With alphaBitmapData, each
    // copied pixel's alpha is multiplied by the alpha of the alpha bitmap at
    // the same offset from alphaPoint (default (0, 0), which lines up with
    // sourceRect's top-left); only the part covered by the alpha bitmap is
    // copied. With mergeAlpha the pixels are laid over the destination
    // (source-over); without it they replace it, alpha included. Copying a
    // bitmap onto itself behaves as if through a copy.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmapData = nullptr, const Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);

    // channel' = floor(channel × multiplier + offset + 0.5), limited to 0..255.
    void colorTransform(const Rectangle& rect, const ColorTransform& ct);

    // Paints a bitmap or display object into this bitmap through `matrix`,
    // colour transform, blend mode (a BlendMode name, "" = normal) and clip
    // rectangle (in this bitmap's pixels). A display object is drawn without
    // its own position, scale, rotation, alpha, colour transform and blend
    // mode (its children keep theirs). smoothing filters scaled or turned bitmaps.
    void draw(const IBitmapDrawable& source, const Matrix* matrix = nullptr, const ColorTransform* colorTransform = nullptr,
              const std::string& blendMode = "", const Rectangle* clipRect = nullptr, bool smoothing = false);

    // Pixel hit tests. This bitmap's top-left is placed at firstPoint; a
    // pixel is solid when its alpha is at least the threshold (every pixel
    // of an opaque bitmap has alpha 255).
    bool hitTest(const Point& firstPoint, uint32_t firstAlphaThreshold, const Point& secondPoint) const;
    bool hitTest(const Point& firstPoint, uint32_t firstAlphaThreshold, const Rectangle& secondRect) const;
    bool hitTest(const Point& firstPoint, uint32_t firstAlphaThreshold, const BitmapData& second,
                 const Point& secondBitmapPoint, uint32_t secondAlphaThreshold = 1) const;

    // For each pixel of sourceRect of source: when (pixel & mask) op
    // (threshold & mask) holds (op one of "<", "<=", ">", ">=", "==", "!="),
    // the pixel at the same offset from destPoint becomes `color`; otherwise,
    // with copySource, it becomes the source pixel. Returns how many pixels
    // passed the test. An unknown op changes nothing and returns 0.
    uint32_t threshold(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                       const std::string& operation, uint32_t threshold, uint32_t color = 0,
                       uint32_t mask = 0xFFFFFFFF, bool copySource = false);

    // Fills the 4-connected area of pixels equal to the one at (x, y) with color.
    void floodFill(int x, int y, uint32_t color);
    // Moves the picture by (dx, dy); the strip uncovered keeps its old pixels.
    void scroll(int dx, int dy);

    std::shared_ptr<BitmapData> clone() const;
    // Frees the pixels; the bitmap becomes 0 × 0.
    void dispose();
    // Kept for callers that batch changes; pixels are always up to date.
    void lock() {}
    void unlock() {}

    void drawInto(detail::RenderState& state) const override;
    Rectangle drawableBounds() const override { return rect(); }

private:
    friend struct detail::BitmapAccess;
    void changed();
    // Keeps the premultiplied copy (when it exists) in step with pixels_ over a region.
    void syncSurface(int x0, int y0, int x1, int y1);
    // Every write widens the box of what was drawn since the last whole fill.
    void drawnOver(int x0, int y0, int x1, int y1);
    // Logs a drawing step that wrote inside the area (see DrawLog).
    void logStep(uint64_t key, int x0, int y0, int x1, int y1);
    // The whole bitmap was filled with v: a new log starts.
    void filledWith(uint32_t v);

    // A picture drawn again the same way costs nothing: a whole fill over a
    // picture known by its log is held back, and each copy that follows
    // repeating that log step for step is only logged, its pixels being
    // there already. Whatever departs from the log, and whatever reads the
    // pixels before the repetition is complete, first brings them to what
    // was asked (the fill and the copies done again). See Repeat.
    struct Repeat;
    // True when the step repeats the next one of the held picture (the
    // caller then leaves the pixels alone); otherwise the pixels are
    // brought up to date first.
    bool repeated(uint64_t key, int x0, int y0, int x1, int y1);
    // The pixels brought to what was asked of them. The picture the bitmap
    // stands for does not change, so readers call it too.
    void settle() const;
    // Before this bitmap's pixels change or go: the bitmaps whose held-back
    // copies read from it are brought up to date.
    void beforeChange() const;
    // Writes v into the pixels (and the surface, when made) of a span.
    void fillSpan(int x0, int y0, int x1, int y1, uint32_t v);
    // The painting of a draw (see draw) inside [x0, x1) × [y0, y1), without logging.
    void drawNow(const IBitmapDrawable& source, const Matrix& m, const ColorTransform* ct, int op, int x0, int y0,
                 int x1, int y1, bool smoothing);
    // The pixel work of a copy (see copyPixels), without logging.
    void copyNow(const BitmapData& source, int sx0, int sy0, int dx0, int dy0, int i0, int j0, int i1, int j1,
                 const BitmapData* alphaBitmapData, int ax0, int ay0, bool mergeAlpha);

    int width_ = 0;
    int height_ = 0;
    bool transparent_ = true;
    uint64_t version_ = 0;
    uint64_t loggedIn_ = 0; // the epoch of the changed-pixels log it was last noted in
    mutable uint64_t keyVersion_ = ~uint64_t(0);
    mutable uint64_t key_ = 0;
    mutable uint64_t readKey_ = 0;  // the key last read from the pixels
    mutable int keysUnread_ = 0;    // keys to come that skip reading the pixels
    static constexpr int kKeysUnread = 15;
    static constexpr size_t kUnreadFrom = 512 * 512; // pixels
    // What was drawn since the last whole fill (null: not known), and the
    // boxes it covers: outside them every pixel still holds that fill.
    std::shared_ptr<detail::DrawLog> log_;
    bool filled_ = false;
    uint32_t fillValue_ = 0;
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> drawn_; // a few boxes, merged as they grow in number
    Pixels pixels_;
    struct Surface;
    mutable std::unique_ptr<Surface> surface_;
    std::unique_ptr<Repeat> repeat_;
};

} // namespace platform
