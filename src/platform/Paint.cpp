#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/detail/AffineResampler.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/KeyHash.h"
#include "platform/detail/LargeSurface.h"
#include "platform/detail/Paint.h"
#include "platform/detail/PixelOver.h"

namespace platform::detail {

uint64_t g_changeCounter = 1;
uint64_t g_placeCounter = 1;
uint64_t g_everythingChangedAt = 1;
PixelChanges g_pixelChanges;

cairo_operator_t blendOperator(const std::string& name) {
    if (name.empty() || name == "normal" || name == "layer") return CAIRO_OPERATOR_OVER;
    if (name == "add") return CAIRO_OPERATOR_ADD;
    if (name == "multiply") return CAIRO_OPERATOR_MULTIPLY;
    if (name == "screen") return CAIRO_OPERATOR_SCREEN;
    if (name == "lighten") return CAIRO_OPERATOR_LIGHTEN;
    if (name == "darken") return CAIRO_OPERATOR_DARKEN;
    if (name == "overlay") return CAIRO_OPERATOR_OVERLAY;
    if (name == "hardlight") return CAIRO_OPERATOR_HARD_LIGHT;
    if (name == "erase") return CAIRO_OPERATOR_DEST_OUT;
    if (name == "alpha") return CAIRO_OPERATOR_DEST_IN;
    // cairo has no subtraction and no inversion of the background; the
    // difference of the two is the closest it offers (exact for "subtract"
    // wherever the object is darker than what lies below).
    if (name == "difference" || name == "subtract" || name == "invert") return CAIRO_OPERATOR_DIFFERENCE;
    return CAIRO_OPERATOR_OVER;
}

bool isNormalBlend(const std::string& name) {
    return name.empty() || name == "normal";
}

Rectangle transformBounds(const Matrix& m, const Rectangle& r) {
    if (m.b == 0 && m.c == 0 && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
        std::isfinite(r.height)) {
        // Along the axes (most objects): two corners tell, and the sums are
        // the very ones transformPoint makes (a zero term adds nothing).
        const double xa = m.a * r.x + m.tx, xb = m.a * r.right() + m.tx;
        const double ya = m.d * r.y + m.ty, yb = m.d * r.bottom() + m.ty;
        const double x0 = std::min(xa, xb), y0 = std::min(ya, yb);
        return {x0, y0, std::max(xa, xb) - x0, std::max(ya, yb) - y0};
    }
    Point p[4] = {m.transformPoint({r.x, r.y}), m.transformPoint({r.right(), r.y}),
                  m.transformPoint({r.x, r.bottom()}), m.transformPoint({r.right(), r.bottom()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

PicturePlace::PicturePlace(const Matrix& m) {
    wholeX = std::floor(m.tx);
    wholeY = std::floor(m.ty);
    fx = m.tx - wholeX;
    fy = m.ty - wholeY;
}

bool PicturePlace::fit(const Matrix& m, const Rectangle& localBounds) {
    const Rectangle area = transformBounds(Matrix(m.a, m.b, m.c, m.d, fx, fy), localBounds);
    x0 = std::floor(area.x) - 1;
    y0 = std::floor(area.y) - 1;
    const double x1 = std::ceil(area.right()) + 1, y1 = std::ceil(area.bottom()) + 1;
    toPicture = Matrix(m.a, m.b, m.c, m.d, fx - x0, fy - y0);
    if (!(x1 - x0 <= 4096 && y1 - y0 <= 4096 && (x1 - x0) * (y1 - y0) <= 4.2e6)) return false;
    width = int(x1 - x0);
    height = int(y1 - y0);
    return true;
}

void layPicture(RenderState& st, cairo_surface_t* picture, double x, double y, int w, int h, double alpha) {
    // A picture in error would put the target's context in error with it.
    if (!(alpha > 0) || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) return;
    cairo_save(st.cr);
    cairo_identity_matrix(st.cr);
    if (unboundedOperator(st.op)) {
        cairo_rectangle(st.cr, x, y, w, h);
        cairo_clip(st.cr);
    }
    cairo_set_source_surface(st.cr, picture, x, y);
    cairo_pattern_set_filter(cairo_get_source(st.cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(st.cr, st.op);
    if (alpha >= 1)
        cairo_paint(st.cr);
    else
        cairo_paint_with_alpha(st.cr, alpha);
    cairo_restore(st.cr);
}

cairo_surface_t* PictureCache::ensure(int w, int h) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // One that cairo put in error stays so: it is made anew.
    if (surface && width == w && height == h && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Cleared in place: a context made for it would cost more than the
        // clearing for the small pictures made anew every frame.
        cairo_surface_flush(surface);
        std::memset(cairo_image_surface_get_data(surface), 0, size_t(cairo_image_surface_get_stride(surface)) * size_t(h));
        cairo_surface_mark_dirty(surface);
        return surface;
    }
    release();
    surface = createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        surface = nullptr;
        return nullptr;
    }
    width = w;
    height = h;
    return surface;
}

namespace {

// Fills `pc` with the bitmap's pixels put through `ct`, premultiplied.
bool prepare(PictureCache& pc, const BitmapData& b, const ColorTransform& ct) {
    cairo_surface_t* s = pc.ensure(b.width(), b.height());
    if (!s) return false;
    cairo_surface_flush(s);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    int stride = cairo_image_surface_get_stride(s) / 4;
    const auto& px = b.pixels();
    for (int y = 0; y < b.height(); ++y) {
        const uint32_t* src = &px[size_t(y) * b.width()];
        uint32_t* row = data + size_t(y) * stride;
        for (int x = 0; x < b.width(); ++x) row[x] = premultiply(ct.apply(src[x]));
    }
    cairo_surface_mark_dirty(s);
    pc.source = &b;
    pc.version = b.version();
    pc.colorTransform = ct;
    pc.valid = true;
    return true;
}

} // namespace

namespace {

// Unscaled, unturned and on whole pixels.
bool onWholePixels(const Matrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
}

// The whole-pixel corner (x, y) of such a matrix, when our own loops can
// count to it.
bool wholePixelCorner(const Matrix& m, int& x, int& y) {
    if (!onWholePixels(m) || !(std::fabs(m.tx) < 1e9 && std::fabs(m.ty) < 1e9)) return false;
    x = int(m.tx);
    y = int(m.ty);
    return true;
}

// The bitmap's matrix; `snap` puts an unscaled, unturned bitmap on whole pixels.
Matrix placed(const Matrix& matrix, bool snap) {
    Matrix m = matrix;
    if (snap && m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
        m.tx = std::floor(m.tx + 0.5);
        m.ty = std::floor(m.ty + 0.5);
    }
    return m;
}

// The whole pixels [first, last) whose centres lie in the span from `start`
// over `length` (either way), kept within reach of cairo's fixed point.
bool coveredPixels(double start, double length, double& first, double& last) {
    double from = std::min(start, start + length), to = std::max(start, start + length);
    if (!std::isfinite(from) || !std::isfinite(to)) return false;
    constexpr double kReach = 1 << 22;
    first = std::clamp(std::ceil(from - 0.5), -kReach, kReach);
    last = std::clamp(std::ceil(to - 0.5), -kReach, kReach);
    return first < last;
}

// A single pixel blown up without smoothing covers its turned and scaled
// unit square in one colour, pixel centres deciding, as nearest sampling
// does: filled as such instead of sampled pixel by pixel through pixman's
// general transform path (the game's background is one pixel stretched
// over the whole window, drawn in every frame).
void fillPixel(RenderState& st, const BitmapData& bitmap, const Matrix& m) {
    const ColorTransform& ct = st.colorTransform;
    double alpha = ct.alphaMultiplier;
    uint32_t p = bitmap.getPixel32(0, 0);
    if (!ct.isAlphaOnly()) {
        ColorTransform key = ct;
        if (ct.alphaOffset == 0) key.alphaMultiplier = 1;
        else alpha = 1;
        p = key.apply(p);
    }
    alpha *= (p >> 24) / 255.0;
    if (!(alpha > 0)) return;
    cairo_t* cr = st.cr;
    cairo_save(cr);
    if (m.b == 0 && m.c == 0) {
        // Along the axes the covered pixels form a rectangle of whole
        // pixels, filled as such: the same pixels and colours whichever
        // areas of the frame are being composed.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (!coveredPixels(m.tx, m.a, x0, x1) || !coveredPixels(m.ty, m.d, y0, y1)) {
            cairo_restore(cr);
            return;
        }
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    } else {
        cairo_matrix_t cm = toCairo(m);
        cairo_set_matrix(cr, &cm);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    cairo_set_source_rgba(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0,
                          std::min(alpha, 1.0));
    cairo_set_operator(cr, st.op);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

cairo_surface_t* plainTarget(cairo_t* cr, bool orWithoutAlpha) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (target != cairo_get_group_target(cr) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && !(orWithoutAlpha && format == CAIRO_FORMAT_RGB24)) return nullptr;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    if (ox != 0 || oy != 0 || sx != 1 || sy != 1) return nullptr;
    return target;
}

cairo_rectangle_list_t* wholePixelClip(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool whole = clip && clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                r.height == std::floor(r.height) && std::fabs(r.x) < 1e8 && std::fabs(r.y) < 1e8 &&
                r.width < 1e8 && r.height < 1e8;
    }
    if (!whole) {
        if (clip) cairo_rectangle_list_destroy(clip);
        return nullptr;
    }
    return clip;
}

namespace {

// Lays the ARGB32 picture `src`, its corner at whole pixels (x, y), over the
// plain 32-bit pixels of `dst` inside [cx0, cx1) × [cy0, cy1): each of its
// pixels, at `strength` of 255, over the one beneath, rounded as cairo
// composes them. Both are flushed.
void overInside(cairo_surface_t* dst, cairo_surface_t* src, long long x, long long y, long long cx0, long long cy0,
                long long cx1, long long cy1, uint32_t strength = 255) {
    const auto* from = reinterpret_cast<const unsigned char*>(cairo_image_surface_get_data(src));
    auto* to = cairo_image_surface_get_data(dst);
    if (!from || !to) return;
    const int fromStride = cairo_image_surface_get_stride(src), toStride = cairo_image_surface_get_stride(dst);
    const long long w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    const long long dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const long long x0 = std::max({cx0, x, 0LL}), y0 = std::max({cy0, y, 0LL});
    const long long x1 = std::min({cx1, x + w, dw}), y1 = std::min({cy1, y + h, dh});
    if (x1 <= x0 || y1 <= y0) return;
    for (long long row = y0; row < y1; ++row) {
        const auto* s = reinterpret_cast<const uint32_t*>(from + (row - y) * fromStride + (x0 - x) * 4);
        auto* d = reinterpret_cast<uint32_t*>(to + row * toStride + x0 * 4);
        if (strength >= 255) overRow(s, d, size_t(x1 - x0));
        else overRowAt(s, d, size_t(x1 - x0), strength);
    }
    cairo_surface_mark_dirty_rectangle(dst, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// A small picture at whole pixels (x, y), unscaled, laid over the surface
// `cr` draws into with the normal blend at full strength: each of its
// pixels over the one beneath, rounded as cairo composes them. Done here,
// as a frame at rest paints a small picture or two and cairo's setting up
// of a paint costs more than the pixels. False, having drawn nothing,
// unless `cr` draws straight onto plain 32-bit pixels, clipped to
// whole-pixel rectangles if at all.
bool overOnPixels(cairo_t* cr, cairo_surface_t* src, int x, int y) {
    if (!laysOver(src)) return false;
    cairo_surface_t* dst = plainTarget(cr, true);
    if (!dst || dst == src) return false;
    cairo_rectangle_list_t* clip = wholePixelClip(cr);
    if (!clip) return false;
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const bool plain = cairo_image_surface_get_data(src) && cairo_image_surface_get_data(dst);
    for (int i = 0; plain && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& c = clip->rectangles[i];
        overInside(dst, src, x, y, (long long)c.x, (long long)c.y, (long long)(c.x + c.width),
                   (long long)(c.y + c.height));
    }
    cairo_rectangle_list_destroy(clip);
    return plain;
}

} // namespace

bool laysOver(cairo_surface_t* src) {
    // A large picture is left to cairo, whose setting up is then nothing
    // beside the pixels, which its own loops lay down at least as quickly.
    constexpr long long kMostPixels = 256 * 256;
    return src && cairo_surface_get_type(src) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(src) == CAIRO_FORMAT_ARGB32 &&
           (long long)cairo_image_surface_get_width(src) * cairo_image_surface_get_height(src) <= kMostPixels;
}

bool laidOverAt(const Matrix& matrix, const ColorTransform& ct, const BitmapData& bitmap, bool snap, int& x, int& y) {
    // paintBitmap's own choices, in its order: a lone pixel is filled, a
    // colour other than alpha goes through a prepared copy, less than full
    // strength and anything off whole pixels go to cairo.
    if (bitmap.width() == 0 || (bitmap.width() == 1 && bitmap.height() == 1)) return false;
    if (!ct.isAlphaOnly() || !(ct.alphaMultiplier >= 1)) return false;
    return wholePixelCorner(placed(matrix, snap), x, y);
}

bool clearWithin(cairo_surface_t* src, int x, int y, const PixelRect& r) {
    const auto* from = cairo_image_surface_get_data(src);
    if (!from || cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32) return false;
    const long long stride = cairo_image_surface_get_stride(src);
    const long long x0 = std::max<long long>(r.x0, x), y0 = std::max<long long>(r.y0, y);
    const long long x1 = std::min<long long>(r.x1, (long long)x + cairo_image_surface_get_width(src));
    const long long y1 = std::min<long long>(r.y1, (long long)y + cairo_image_surface_get_height(src));
    for (long long row = y0; row < y1; ++row) {
        const auto* p = reinterpret_cast<const uint32_t*>(from + (row - y) * stride) + (x0 - x);
        for (long long i = 0; i < x1 - x0; ++i)
            if (p[i] >> 24) return false;
    }
    return true;
}

void overAreas(cairo_surface_t* dst, cairo_surface_t* src, int x, int y, const std::vector<PixelRect>& areas,
               double alpha) {
    // cairo paints at less than full strength through a mask of one alpha,
    // taken to 16 bits and then to its high byte; nearly transparent is
    // nothing at all.
    if (!(alpha > 0)) return;
    const uint32_t strength = alpha >= 1 ? 255 : uint32_t(uint16_t(alpha * 65535.0 + 0.5) >> 8);
    if (strength == 0) return;
    cairo_surface_flush(src);
    for (const PixelRect& a : areas) overInside(dst, src, x, y, a.x0, a.y0, a.x1, a.y1, strength);
}

void paintBitmap(RenderState& st, const BitmapData& bitmap, bool smoothing, bool snap, PictureCache* prepared) {
    if (bitmap.width() == 0) return;
    if (bitmap.width() == 1 && bitmap.height() == 1 && !smoothing && !unboundedOperator(st.op)) {
        fillPixel(st, bitmap, placed(st.matrix, snap));
        return;
    }
    const ColorTransform& ct = st.colorTransform;
    double alpha = 1;
    cairo_surface_t* src = nullptr;
    PictureCache local;
    if (ct.isAlphaOnly()) {
        alpha = ct.alphaMultiplier;
    } else {
        ColorTransform key;
        alpha = alphaApart(ct, key);
        PictureCache* pc = prepared ? prepared : &local;
        if (!(pc->valid && pc->source == &bitmap && pc->version == bitmap.version() && pc->colorTransform == key))
            if (!prepare(*pc, bitmap, key)) return;
        src = pc->surface;
    }
    if (!(alpha > 0)) return;
    if (!src) {
        src = BitmapAccess::surface(bitmap);
        if (!src) return;
        if (&bitmap == st.target) {
            // Drawing a bitmap into itself: read from a copy.
            if (!prepare(local, bitmap, ColorTransform())) return;
            src = local.surface;
        }
    }
    const Matrix m = placed(st.matrix, snap);
    cairo_t* cr = st.cr;
    // On whole pixels, unscaled: smoothing samples every pixel at its
    // centre, so the nearest pixel is the same value.
    const bool onPixels = onWholePixels(m);
    int x = 0, y = 0;
    if (st.op == CAIRO_OPERATOR_OVER && alpha >= 1 && wholePixelCorner(m, x, y) && overOnPixels(cr, src, x, y))
        return;
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    if (unboundedOperator(st.op)) {
        cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, src, 0, 0);
    // There cairo's path for the nearest pixel is the quicker.
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing && !onPixels ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, st.op);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

namespace {

// The key of the pixels our resampler reads for `bitmap` in the colours of ct.
uint64_t resampledKey(const BitmapData& bitmap, const ColorTransform& ct) {
    KeyHash key;
    key.add(bitmap.contentKey());
    for (double v : {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier, ct.redOffset,
                     ct.greenOffset, ct.blueOffset, ct.alphaOffset})
        key.add(v);
    return key.value();
}

} // namespace

PixelView pixelsOf(cairo_surface_t* surface, int width, int height) {
    cairo_surface_flush(surface);
    return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)), width, height,
            cairo_image_surface_get_stride(surface) / 4};
}

bool resampleBitmap(cairo_surface_t* target, const BitmapData& bitmap, const Matrix& m, const ColorTransform& ct,
                    bool smoothing, PictureCache* prepared, AffineResampler* resampler) {
    if (!target || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) return false;
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    // Scaled along the axes, cairo's own path (a fast one for pure scales)
    // is the quicker; ours is for turned pictures.
    if (m.b == 0 && m.c == 0) return false;
    if (!AffineResampler::handles(m, bitmap.width(), bitmap.height(), width, height)) return false;
    cairo_surface_t* src = nullptr;
    PictureCache local;
    if (ct.isAlphaOnly()) {
        if (ct.alphaMultiplier != 1) return false;
        src = BitmapAccess::surface(bitmap);
        if (src && cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32) return false; // no alpha to go by
    } else {
        if (ct.alphaOffset == 0 && ct.alphaMultiplier != 1) return false;
        PictureCache* pc = prepared ? prepared : &local;
        if (!(pc->valid && pc->source == &bitmap && pc->version == bitmap.version() && pc->colorTransform == ct))
            if (!prepare(*pc, bitmap, ct)) return false;
        src = pc->surface;
    }
    if (!src || src == target) return false;
    const PixelView from = pixelsOf(src, bitmap.width(), bitmap.height());
    const PixelView to = pixelsOf(target, width, height);
    if (resampler) {
        resampler->resample(from, resampledKey(bitmap, ct), to, m, smoothing);
    } else {
        AffineResampler::resampleEverySample(from, to, m, smoothing);
    }
    cairo_surface_mark_dirty(target);
    return true;
}

namespace {

// Where resampleOver lays a turned bitmap through m: the picture paintCached
// would make and where it would put it. False for what it leaves to cairo.
struct ResamplePlace {
    int px = 0, py = 0, width = 0, height = 0;
    Matrix pm;
    bool fit(const BitmapData& bitmap, const Matrix& m) {
        if (m.b == 0 && m.c == 0) return false; // scaled along the axes: cairo's own path
        if (!std::isfinite(m.tx) || !std::isfinite(m.ty) || bitmap.width() < 1 || bitmap.height() < 1) return false;
        PicturePlace place(m);
        if (!place.fit(m, bitmap.rect())) return false;
        const double x = place.wholeX + place.x0, y = place.wholeY + place.y0;
        if (!(std::fabs(x) < 1e8 && std::fabs(y) < 1e8)) return false;
        px = int(x);
        py = int(y);
        width = place.width;
        height = place.height;
        pm = place.toPicture;
        return AffineResampler::handles(pm, bitmap.width(), bitmap.height(), width, height);
    }
};

} // namespace

bool resampleOver(RenderState& st, const BitmapData& bitmap, bool smoothing, AffineResampler& resampler) {
    if (!st.useCaches || st.target || st.op != CAIRO_OPERATOR_OVER || !st.colorTransform.isIdentity()) return false;
    ResamplePlace at;
    if (!at.fit(bitmap, st.matrix)) return false;

    // Straight into a plain picture of our own, outside any group.
    cairo_t* cr = st.cr;
    cairo_surface_t* target = plainTarget(cr, false);
    if (!target) return false;
    cairo_surface_t* src = BitmapAccess::surface(bitmap);
    if (!src || src == target || cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32) return false;
    // Clipped to whole-pixel rectangles only; a softer clip is cairo's.
    cairo_rectangle_list_t* clip = wholePixelClip(cr);
    if (!clip) return false;
    const PixelView from = pixelsOf(src, bitmap.width(), bitmap.height());
    const PixelView to = pixelsOf(target, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
    // Keyed as resampleBitmap keys the same pixels, so both share one map.
    const uint64_t key = resampledKey(bitmap, ColorTransform());
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        resampler.resampleOver(from, key, to, at.width, at.height, at.px, at.py, at.pm, smoothing, int(r.x),
                               int(r.y), int(r.x + r.width), int(r.y + r.height));
    }
    cairo_rectangle_list_destroy(clip);
    cairo_surface_mark_dirty(target);
    return true;
}

bool resampleOverAreas(cairo_surface_t* target, const BitmapData& bitmap, const Matrix& m, bool smoothing,
                       AffineResampler& resampler, const std::vector<PixelRect>& areas) {
    ResamplePlace at;
    if (!at.fit(bitmap, m)) return false;
    cairo_surface_t* src = BitmapAccess::surface(bitmap);
    if (!src || src == target || cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32) return false;
    const PixelView from = pixelsOf(src, bitmap.width(), bitmap.height());
    const PixelView to = pixelsOf(target, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
    const uint64_t key = resampledKey(bitmap, ColorTransform());
    for (const PixelRect& r : areas)
        resampler.resampleOver(from, key, to, at.width, at.height, at.px, at.py, at.pm, smoothing, r.x0, r.y0, r.x1,
                               r.y1);
    cairo_surface_mark_dirty(target);
    return true;
}

} // namespace platform::detail
