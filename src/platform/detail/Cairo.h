#pragma once

// Platform-internal: cairo access to bitmaps and the shared render state.
// Only files of src/platform include this header.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/ColorTransform.h"
#include "platform/Matrix.h"

namespace platform::detail {

// Bumped by every change that can alter a picture; the stage compares it
// with the value of its last render to know whether to draw again.
extern uint64_t g_changeCounter;
// Bumped by every such change but new pixels in a bitmap of unchanged size.
// While it holds, every object stands where it stood, in the same order, and
// only what bitmaps show can have changed.
extern uint64_t g_placeCounter;
// The place counter at the last change not tied to one object's branch
// (fonts, a bitmap's size, the stage): every branch may have changed.
extern uint64_t g_everythingChangedAt;
// A change in one object's branch: the caller marks the branch (see
// DisplayObject::invalidate).
inline void markPlaceChanged() {
    ++g_changeCounter;
    ++g_placeCounter;
}
inline void markChanged() {
    markPlaceChanged();
    g_everythingChangedAt = g_placeCounter;
}
// The bitmaps whose pixels changed since the log was last emptied: a frame in
// which only pixels changed asks only the items that show them. `epoch`
// counts the emptyings, so whoever emptied it last knows the log is its own;
// `overflow` says some were left out.
struct PixelChanges {
    std::vector<const void*> bitmaps;
    uint64_t epoch = 1;
    bool overflow = false;
    static constexpr size_t MOST = 64;

    // `loggedIn` is the bitmap's own note of the epoch it was last logged in.
    void note(const void* bitmap, uint64_t& loggedIn) {
        if (loggedIn == epoch) return;
        loggedIn = epoch;
        if (bitmaps.size() < MOST) bitmaps.push_back(bitmap);
        else overflow = true;
    }
    // Starts a new log, and gives its epoch.
    uint64_t restart() {
        bitmaps.clear();
        overflow = false;
        return ++epoch;
    }
    // Every change since `since` (an epoch this log gave) is in the log.
    bool complete(uint64_t since) const { return since == epoch && !overflow; }
};
extern PixelChanges g_pixelChanges;
// New pixels in `bitmap` (of unchanged size), logged with its own note.
inline void markPixelsChanged(const void* bitmap, uint64_t& loggedIn) {
    ++g_changeCounter;
    g_pixelChanges.note(bitmap, loggedIn);
}

inline cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return cm;
}

// m1 then m2.
inline Matrix multiply(const Matrix& m1, const Matrix& m2) {
    Matrix r = m1;
    r.concat(m2);
    return r;
}

// Whether m is finite and invertible.
inline bool invertible(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(m.tx) && std::isfinite(m.ty) && std::isfinite(det) && det != 0;
}

// How many times smaller than its own pixels an object may be drawn (see
// paintable).
constexpr double kMostShrink = 16384;

// Whether an object is painted through m. A singular matrix (an object
// scaled to zero) would put a cairo context in a lasting error state, and
// so does one that shrinks a picture (a bitmap, a gradient) almost to
// nothing: cairo hands a picture to pixman through the inverse of m, in
// 16.16 fixed-point numbers, and refuses to paint it once one frame pixel
// spans more than about 32767 of the picture's pixels (a little less,
// depending on where the picture lies). After the refusal nothing
// more is drawn on that context, and every object above this one would be
// missing from the frame. Such objects are simply not painted, nor counted
// among what a frame shows: shrunk that far, a picture of 4096 pixels
// covers a quarter of one.
inline bool paintable(const Matrix& m) {
    if (!invertible(m)) return false;
    // The inverse's rows are (d, -c) and (-b, a) over the determinant.
    const double det = std::fabs(m.a * m.d - m.b * m.c);
    return std::fabs(m.d) + std::fabs(m.c) <= kMostShrink * det && std::fabs(m.b) + std::fabs(m.a) <= kMostShrink * det;
}

// Operators that change the target outside the source's own area; their
// drawing is clipped to the object so the rest of the target stays.
inline bool unboundedOperator(cairo_operator_t op) {
    switch (op) {
    case CAIRO_OPERATOR_CLEAR:
    case CAIRO_OPERATOR_SOURCE:
    case CAIRO_OPERATOR_IN:
    case CAIRO_OPERATOR_OUT:
    case CAIRO_OPERATOR_DEST_IN:
    case CAIRO_OPERATOR_DEST_ATOP:
        return true;
    default:
        return false;
    }
}

// Maps a blend mode name to a cairo operator ("layer" and unknown names give OVER).
cairo_operator_t blendOperator(const std::string& name);
bool isNormalBlend(const std::string& name);

// Straight ↔ premultiplied single pixels; the pair is used throughout so that
// a pixel that went one way and back unchanged is recognised as unchanged.
inline uint32_t premultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    uint32_t r = ((p >> 16) & 0xFF) * a + 127;
    uint32_t g = ((p >> 8) & 0xFF) * a + 127;
    uint32_t b = (p & 0xFF) * a + 127;
    return (a << 24) | ((r / 255) << 16) | ((g / 255) << 8) | (b / 255);
}
inline uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : p;
    if ((p & 0xFFFFFF) == 0) return p; // black stays black, without dividing
    uint32_t half = a / 2;
    uint32_t r = (((p >> 16) & 0xFF) * 255 + half) / a;
    uint32_t g = (((p >> 8) & 0xFF) * 255 + half) / a;
    uint32_t b = ((p & 0xFF) * 255 + half) / a;
    if (r > 255) r = 255;
    if (g > 255) g = 255;
    if (b > 255) b = 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The image surface `cr` draws straight onto, in device pixels (no group,
// device offset or scale), when its pixels are plain 32-bit ones: ARGB32,
// or RGB24 as well when `orWithoutAlpha`. Null otherwise. The context's
// own matrix is not looked at.
cairo_surface_t* plainTarget(cairo_t* cr, bool orWithoutAlpha);
// The clip of `cr` in device pixels (the whole target when it has none)
// when it is made of whole-pixel rectangles; null for a softer clip. The
// caller frees it with cairo_rectangle_list_destroy.
cairo_rectangle_list_t* wholePixelClip(cairo_t* cr);

// What a drawing pass carries down the tree: where to paint and how.
struct RenderState {
    cairo_t* cr = nullptr;
    Matrix matrix;              // object coordinates → target pixels
    ColorTransform colorTransform;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    bool smoothing = false;     // draw(): filter bitmaps even when their own smoothing is off
    bool useCaches = true;      // keep rasterised vectors and text between passes
    const BitmapData* target = nullptr; // the bitmap being drawn into, if any
    // When set, only the scene items of these objects (sorted) are painted;
    // the walk still passes through the rest to reach their children.
    const std::vector<const void*>* only = nullptr;
    // With `only`, when set: every object that holds one of them among its
    // descendants (sorted). The walk passes by any other branch.
    const std::vector<const void*>* onlyWithin = nullptr;
};

// Bitmap pixels as cairo sees them.
struct BitmapAccess {
    // The premultiplied surface in step with the pixels (built on first use).
    // Owned by the bitmap; do not write into it. Null for a 0 × 0 bitmap.
    static cairo_surface_t* surface(const BitmapData& bitmap);
    // Runs `paint` on a context of the bitmap's surface, then brings the
    // straight pixels in step for the pixels that changed inside the area.
    template <class F>
    static void paint(BitmapData& bitmap, int x0, int y0, int x1, int y1, F&& paint) {
        cairo_surface_t* s = beginPaint(bitmap, x0, y0, x1, y1);
        if (!s) return;
        cairo_t* cr = cairo_create(s);
        paint(cr);
        cairo_destroy(cr);
        endPaint(bitmap, x0, y0, x1, y1);
    }
    static cairo_surface_t* beginPaint(BitmapData& bitmap, int& x0, int& y0, int& x1, int& y1);
    // What was drawn into the bitmap since its last whole fill (null: not known).
    static std::shared_ptr<const DrawLog> log(const BitmapData& bitmap);
    // Every pixel is known to be transparent (filled so, nothing drawn
    // since), without reading one.
    static bool blank(const BitmapData& bitmap);
    static void endPaint(BitmapData& bitmap, int x0, int y0, int x1, int y1);
};

// A bitmap read from a cairo image surface (ARGB32 or RGB24), un-premultiplied.
std::shared_ptr<BitmapData> bitmapFromSurface(cairo_surface_t* surface);

// A rasterised picture kept between frames: a premultiplied surface that
// lands at (originX, originY) in target pixels, and the inputs it was made
// from. `key` fields are compared by the owner.
struct PictureCache {
    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    ~PictureCache() { release(); }
    void release() {
        if (surface) cairo_surface_destroy(surface);
        surface = nullptr;
        width = height = 0;
    }
    // A cleared surface of at least w × h (reused when it is exactly that size).
    cairo_surface_t* ensure(int w, int h);

    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    bool valid = false;
    // Key: the content's version, the linear part of the matrix, the
    // fraction of the translation and the colour transform it was made with.
    const void* source = nullptr;
    uint64_t version = 0;
    double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;
    ColorTransform colorTransform;
};

} // namespace platform::detail
