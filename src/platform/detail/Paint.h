#pragma once

// Platform-internal painting helpers shared by the display objects.

#include <cmath>
#include <vector>

#include "platform/DisplayObject.h"
#include "platform/Graphics.h"
#include "platform/detail/AffineResampler.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/FrameDamage.h"
#include "platform/detail/KeyHash.h"
#include "platform/detail/SharedPictures.h"

namespace platform::detail {

// Axis-aligned bounds of a rectangle after a transform.
Rectangle transformBounds(const Matrix& m, const Rectangle& r);

// Paints a bitmap through the state's matrix, colour transform and
// operator. `snap` puts an unscaled, unturned bitmap on whole pixels. A
// colour transform other than plain alpha needs a prepared copy of the
// pixels, kept in `prepared` when given.
void paintBitmap(RenderState& st, const BitmapData& bitmap, bool smoothing, bool snap, PictureCache* prepared);

// Whether paintBitmap lays the bitmap through `matrix` with the colours
// of `ct`, with the normal blend, straight over plain pixels by our own
// loops rather than through cairo (`snap` as for paintBitmap): then, with its
// corner at whole pixels (x, y). Its picture must also pass laysOver.
bool laidOverAt(const Matrix& matrix, const ColorTransform& ct, const BitmapData& bitmap, bool snap, int& x, int& y);
// Whether a picture is one our own loops lay over plain pixels: a small
// ARGB32 image.
bool laysOver(cairo_surface_t* src);
// Whether the ARGB32 picture `src` (flushed), its corner at whole pixels
// (x, y), shows nothing within `r`: every pixel of it there is wholly
// transparent.
bool clearWithin(cairo_surface_t* src, int x, int y, const PixelRect& r);
// Lays the picture `src` (one that passes laysOver), its corner at whole
// pixels (x, y), over the plain 32-bit picture `dst` (flushed) inside
// `areas`, which must not overlap: what painting it with the normal blend at
// the strength `alpha`, clipped to the areas, gives.
void overAreas(cairo_surface_t* dst, cairo_surface_t* src, int x, int y, const std::vector<PixelRect>& areas,
               double alpha = 1);

// The first width × height pixels of an ARGB32 image surface, flushed, as
// our resampler and measures read them.
PixelView pixelsOf(cairo_surface_t* surface, int width, int height);

// Resamples a turned bitmap through m (to target pixels) with the colours
// of ct into `target`, a cleared picture of its own, by our own resampler
// rather than cairo's. A colour transform other than plain alpha goes
// through a prepared copy, kept in `prepared` when given; `resampler`, when
// given, keeps what it learns of the bitmap's pixels for the next time.
// False, with the target untouched, for what it leaves to cairo.
bool resampleBitmap(cairo_surface_t* target, const BitmapData& bitmap, const Matrix& m, const ColorTransform& ct,
                    bool smoothing, PictureCache* prepared, AffineResampler* resampler);

// Lays a turned bitmap, with no colour transform and normal blending,
// straight over the plain picture being composed (the frame): the very
// pixels that resampling it into a picture of its own and painting that
// would give there, without making the picture. False, with nothing
// painted, for the cases that need the picture: groups, bitmaps being
// drawn into, soft clips, colours, other blends, extreme matrices.
bool resampleOver(RenderState& st, const BitmapData& bitmap, bool smoothing, AffineResampler& resampler);
// The same straight into the plain 32-bit picture `target` (flushed), inside
// `areas`, which must not overlap, through `m` with no colour transform.
// False, with nothing painted, where resampleOver would leave it to cairo.
bool resampleOverAreas(cairo_surface_t* target, const BitmapData& bitmap, const Matrix& m, bool smoothing,
                       AffineResampler& resampler, const std::vector<PixelRect>& areas);

// Splits a colour transform into the colours a picture is made in and the
// alpha it is laid on with afterwards, which is returned; an alpha offset
// makes the alpha part of the colours, and the picture is laid at full
// strength.
inline double alphaApart(const ColorTransform& ct, ColorTransform& colours) {
    colours = ct;
    if (ct.alphaOffset != 0) return 1;
    colours.alphaMultiplier = 1;
    return ct.alphaMultiplier;
}

// Where a picture rasterised at matrix m lies: m's translation split into
// whole pixels and a fraction; then, fitted to content inside localBounds,
// the picture is made at `toPicture` (m's linear part, the fraction, less
// the picture's corner) in width × height pixels and laid with its corner
// at (wholeX + x0, wholeY + y0) of the target. paintCached and resampleOver
// share it, so both put the same pixels in the same place.
struct PicturePlace {
    double wholeX = 0, wholeY = 0;
    double fx = 0, fy = 0;
    double x0 = 0, y0 = 0;
    int width = 0, height = 0;
    Matrix toPicture;
    explicit PicturePlace(const Matrix& m);
    // False for a picture too large to keep (cheaper drawn than kept).
    bool fit(const Matrix& m, const Rectangle& localBounds);
};

// Paints a picture that `draw` can rasterise at any matrix, keeping the
// raster in `cache` while the picture, the scale and the colours hold still.
// `draw` receives a context, the matrix to paint with and the colour
// transform to apply to its colours; alpha is laid on afterwards as a whole.
// localBounds must hold everything `draw` paints. `raster`, when given, is
// tried first to make the cached picture: it receives the cleared surface,
// the matrix and the colour transform, and returns false to leave the
// picture to `draw`.
template <class Draw, class Raster>
void paintCached(RenderState& st, PictureCache* cache, const void* source, uint64_t version,
                 const Rectangle& localBounds, Draw&& draw, Raster&& raster);
// The picture paintCached lays, made when it must be, with the alpha it is
// laid on with and its corner (x, y) in target pixels; false where it paints
// the drawing directly instead.
template <class Draw, class Raster>
bool cachedPicture(const Matrix& m, const ColorTransform& ct, PictureCache* cache, const void* source,
                   uint64_t version, const Rectangle& localBounds, Draw&& draw, Raster&& raster, double& alpha,
                   double& x, double& y);
template <class Draw>
void paintCached(RenderState& st, PictureCache* cache, const void* source, uint64_t version,
                 const Rectangle& localBounds, Draw&& draw) {
    paintCached(st, cache, source, version, localBounds, draw,
                [](cairo_surface_t*, const Matrix&, const ColorTransform&) { return false; });
}

// Paints a small picture scaled along the axes through the thread's store of
// shared pictures (see SharedPictures); false, having painted nothing, for a
// picture that is not one for it.
template <class Draw>
bool paintShared(RenderState& st, uint64_t version, const Rectangle& localBounds, Draw&& draw);
// Lays a picture of w × h with its top-left at (x, y) in the target's pixels,
// whole pixel for pixel, with the state's operator and `alpha` as a whole.
void layPicture(RenderState& st, cairo_surface_t* picture, double x, double y, int w, int h, double alpha);

// Paints the directly drawn picture of `draw` with the state's alpha laid
// on as a whole (a group, kept to the picture's bounds, when alpha is below 1).
template <class Draw>
void paintDirect(RenderState& st, const Rectangle& localBounds, Draw&& draw) {
    const ColorTransform& ct = st.colorTransform;
    bool groupAlpha = ct.alphaOffset == 0 && ct.alphaMultiplier < 1;
    ColorTransform inner = ct;
    if (groupAlpha) inner.alphaMultiplier = 1;
    cairo_save(st.cr);
    if (groupAlpha || st.op != CAIRO_OPERATOR_OVER) {
        Rectangle area = transformBounds(st.matrix, localBounds);
        cairo_identity_matrix(st.cr);
        cairo_rectangle(st.cr, std::floor(area.x) - 1, std::floor(area.y) - 1, std::ceil(area.width) + 3,
                        std::ceil(area.height) + 3);
        cairo_clip(st.cr);
        cairo_push_group(st.cr);
        draw(st.cr, st.matrix, inner);
        cairo_pop_group_to_source(st.cr);
        cairo_identity_matrix(st.cr);
        cairo_set_operator(st.cr, st.op);
        cairo_paint_with_alpha(st.cr, groupAlpha ? std::max(0.0, ct.alphaMultiplier) : 1.0);
    } else {
        draw(st.cr, st.matrix, inner);
    }
    cairo_restore(st.cr);
}

// Draws into the cleared picture `s` through `draw`; false when cairo
// refused the drawing. The picture is then in error for good, and laid
// anywhere it would put that context in error too: nothing more would be
// drawn there, and a frame would lose everything above it.
template <class Draw>
bool drawPicture(cairo_surface_t* s, const Matrix& m, const ColorTransform& ct, Draw&& draw) {
    cairo_t* cr = cairo_create(s);
    draw(cr, m, ct);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
}

template <class Draw, class Raster>
void paintCached(RenderState& st, PictureCache* cache, const void* source, uint64_t version,
                 const Rectangle& localBounds, Draw&& draw, Raster&& raster) {
    if (localBounds.isEmpty()) return;
    const Matrix& m = st.matrix;
    double alpha = 1, x = 0, y = 0;
    if (!cache || !st.useCaches ||
        !cachedPicture(m, st.colorTransform, cache, source, version, localBounds, draw, raster, alpha, x, y)) {
        paintDirect(st, localBounds, draw);
        return;
    }
    layPicture(st, cache->surface, x, y, cache->width, cache->height, alpha);
}

template <class Draw, class Raster>
bool cachedPicture(const Matrix& m, const ColorTransform& ct, PictureCache* cache, const void* source,
                   uint64_t version, const Rectangle& localBounds, Draw&& draw, Raster&& raster, double& alpha,
                   double& x, double& y) {
    if (localBounds.isEmpty() || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return false;
    ColorTransform key;
    alpha = alphaApart(ct, key);
    PicturePlace place(m);
    const double ftx = place.wholeX, fty = place.wholeY, fx = place.fx, fy = place.fy;
    bool same = cache->source == source && cache->version == version && cache->a == m.a && cache->b == m.b &&
                cache->c == m.c && cache->d == m.d && cache->fx == fx && cache->fy == fy &&
                cache->colorTransform == key;
    if (!same) {
        cache->source = source;
        cache->version = version;
        cache->a = m.a; cache->b = m.b; cache->c = m.c; cache->d = m.d;
        cache->fx = fx; cache->fy = fy;
        cache->colorTransform = key;
        // Rasterised at once: a picture must come out the same whether it is
        // painted for the first time or again, since a frame composes only
        // the areas that changed and keeps the rest of an earlier one.
        cache->valid = false;
    }
    if (!cache->valid) {
        if (!place.fit(m, localBounds)) return false;
        cairo_surface_t* s = cache->ensure(place.width, place.height);
        if (!s) return false;
        const bool drawn = raster(s, place.toPicture, key) || drawPicture(s, place.toPicture, key, draw);
        if (!drawn || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            // Refused (see drawPicture): kept clear instead, it shows nothing.
            cache->release();
            s = cache->ensure(place.width, place.height);
            if (!s) return false;
        }
        cache->originX = int(place.x0);
        cache->originY = int(place.y0);
        cache->valid = true;
    }
    x = ftx + cache->originX;
    y = fty + cache->originY;
    return true;
}

template <class Draw>
const SharedPictures::Picture* sharedPicture(const Matrix& matrix, const ColorTransform& ct, uint64_t version,
                                             const Rectangle& localBounds, Draw&& draw, double& alpha, double& x,
                                             double& y) {
    if (localBounds.isEmpty() || !SharedPictures::suits(matrix, localBounds)) return nullptr;
    SharedPictures::Key key;
    // Pictures of other objects are taken for this one by their key alone.
    key.version = KeyHash()
                      .add(version)
                      .add(localBounds.x)
                      .add(localBounds.y)
                      .add(localBounds.width)
                      .add(localBounds.height)
                      .value();
    alpha = alphaApart(ct, key.colorTransform);
    double wholeX = 0, wholeY = 0;
    const Matrix m = SharedPictures::onGrid(matrix, key, wholeX, wholeY);
    SharedPictures& store = SharedPictures::local();
    const SharedPictures::Picture* picture = store.find(key);
    if (!picture) {
        PicturePlace place(m);
        if (!place.fit(m, localBounds)) return nullptr;
        picture = store.make(key, place.width, place.height, int(place.x0), int(place.y0));
        if (!picture) return nullptr;
        // Refused, it is made again clear: it shows nothing.
        if (!drawPicture(picture->surface, place.toPicture, key.colorTransform, draw))
            picture = store.make(key, place.width, place.height, int(place.x0), int(place.y0));
        if (!picture) return nullptr;
    }
    x = wholeX + picture->originX;
    y = wholeY + picture->originY;
    return picture;
}

template <class Draw>
bool paintShared(RenderState& st, uint64_t version, const Rectangle& localBounds, Draw&& draw) {
    if (!st.useCaches) return false;
    double alpha = 1, x = 0, y = 0;
    const SharedPictures::Picture* picture =
        sharedPicture(st.matrix, st.colorTransform, version, localBounds, draw, alpha, x, y);
    if (!picture) return false;
    layPicture(st, picture->surface, x, y, picture->width, picture->height, alpha);
    return true;
}

// Replays a Graphics' commands into cairo.
class GraphicsPainter {
public:
    static void paint(cairo_t* cr, const Graphics& g, const Matrix& m, const ColorTransform& ct);
    // Whether the local point lies in a fill (or, when strokes is set, on a line).
    static bool hit(const Graphics& g, double x, double y, bool strokes);
    static Rectangle bounds(const Graphics& g, bool withStrokes);
    // Bounds that surely hold every painted pixel at matrix m (miter joins,
    // square caps and unscaled pens included), in local coordinates.
    static Rectangle paintBounds(const Graphics& g, const Matrix& m);

    // The content of an object that owns a Graphics (Shape, Sprite): drawn
    // through a cache made on first use, hit on its fills and lines.
    static void renderContent(RenderState& st, std::unique_ptr<PictureCache>& cache, const Graphics& g);
    // The same content laid through m over `frame` by our own loops (see
    // DisplayObject::layOver).
    static bool layOver(std::unique_ptr<PictureCache>& cache, const Graphics& g, const Matrix& m, double alpha,
                        cairo_surface_t* frame, const std::vector<PixelRect>& areas);
    // The picture layOver lays (see DisplayObject::laidPicture).
    static DisplayObject::LaidPicture laidPicture(std::unique_ptr<PictureCache>& cache, const Graphics& g,
                                                  const Matrix& m);
    static bool contentHit(const Graphics& g, double x, double y) { return !g.empty() && hit(g, x, y, true); }

private:
    // Rasterises g through m into the cleared picture s, or copies the same
    // raster made for another object (see DrawingRasters); false, having
    // done nothing, for a picture too large for that.
    static bool rasterShared(cairo_surface_t* s, const Graphics& g, const Matrix& m, const ColorTransform& ct);
};

} // namespace platform::detail
