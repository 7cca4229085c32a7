#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/FrameCompare.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/detail/AffineResampler.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/Paint.h"

using namespace platform;

namespace {

constexpr double kDegree = M_PI / 180;

// A premultiplied picture: a soft ring whose colour runs round it, or a
// pattern of every alpha with sharp steps between neighbours.
cairo_surface_t* picture(int size, bool ring) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t a = 0, r = 0, g = 0, b = 0;
            if (ring) {
                const double d = std::hypot(x - c, y - c);
                const double edge = std::min({d - size * 0.3 + 1, size * 0.47 - d, 1.0});
                if (edge > 0) {
                    a = uint32_t(edge * 255);
                    r = uint32_t(127 + 120 * std::sin(std::atan2(y - c, x - c) * 3));
                    g = 0x40;
                    b = 0xA0;
                }
            } else {
                a = uint32_t((x * 37 + y * 11) % 256);
                r = uint32_t(x * 29 % 256);
                g = uint32_t(y * 53 % 256);
                b = uint32_t((x ^ y) * 7 % 256);
            }
            px[y * stride + x] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

detail::PixelView view(cairo_surface_t* s) {
    cairo_surface_flush(s);
    return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), cairo_image_surface_get_width(s),
            cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s) / 4};
}

struct Difference {
    int largest = 0;  // the largest difference of one channel
    double share = 0; // the share of pixels differing by more than 1 in a channel
    int offBorder = 0; // pixels that differ although their centre is not on a border of source pixels
};

// Compares two targets of the picture drawn through m; `onBorder` tells
// whether a target pixel's centre falls on a border between source pixels.
template <class OnBorder>
Difference compare(cairo_surface_t* x, cairo_surface_t* y, OnBorder&& onBorder) {
    const detail::PixelView a = view(x), b = view(y);
    Difference d;
    int off = 0;
    for (int j = 0; j < a.height; ++j)
        for (int i = 0; i < a.width; ++i) {
            const uint32_t p = a.pixels[j * a.stride + i], q = b.pixels[j * b.stride + i];
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            d.largest = std::max(d.largest, most);
            if (most > 1) ++off;
            if (most > 0 && !onBorder(i, j)) ++d.offBorder;
        }
    d.share = double(off) / (double(a.width) * a.height);
    return d;
}

Matrix placement(double sx, double sy, double degrees, double tx, double ty) {
    Matrix m;
    m.scale(sx, sy);
    m.rotate(degrees * kDegree);
    m.translate(tx, ty);
    return m;
}

} // namespace

// Our resampler against cairo's own painting of the same picture through
// the same matrix, onto a cleared target. Smoothing weighs the same four
// neighbours with weights of the same precision; our sample positions are
// finer, which moves a weight by one step now and then: channels differ by
// 2 at most, and by more than 1 on fewer than 0.5 % of the pixels. Nearest
// sampling picks the same source pixel everywhere but where a pixel centre
// falls on a border between two source pixels: there cairo's choice turns
// on how its positions round (at 1.5 times the size a row in three).
TEST(GfxResample, AgreesWithCairoOnTurnedAndScaledPictures) {
    struct Case {
        const char* what;
        Matrix m;
        int size;
    };
    const Case cases[] = {
        {"the level's ring, turned a little", placement(0.94, 0.94, 7.3, 30.3, 20.6), 96},
        {"half size at a fraction of a pixel", placement(0.5, 0.5, 0, 2.37, 3.23), 32},
        {"stretched unevenly", placement(1.37, 1.5, 0, 4.5, 2), 40},
        {"turned and enlarged", placement(1.5, 1.5, 30, 40.25, 3.5), 40},
        {"mirrored", placement(-1, 1, 0, 44.5, 2.25), 40},
        {"a quarter turn", placement(1, 1, 90, 44, 2), 40},
        {"upside down and reduced", placement(0.3, -0.7, 0, 3.1, 40.9), 64},
        {"sheared", Matrix(1.1, 0.2, -0.45, 0.9, 24.7, 3.3), 48},
    };
    for (const Case& c : cases) {
        for (bool ring : {true, false}) {
            for (bool smooth : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (ring ? ", ring" : ", pattern") + (smooth ? ", smoothed" : ", nearest"));
                cairo_surface_t* src = picture(c.size, ring);
                cairo_surface_t* ours = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
                cairo_surface_t* theirs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
                ASSERT_TRUE(detail::AffineResampler::handles(c.m, c.size, c.size, 100, 100));
                detail::AffineResampler resampler;
                resampler.resample(view(src), 1, view(ours), c.m, smooth);
                cairo_surface_mark_dirty(ours);
                cairo_t* cr = cairo_create(theirs);
                cairo_matrix_t cm;
                cairo_matrix_init(&cm, c.m.a, c.m.b, c.m.c, c.m.d, c.m.tx, c.m.ty);
                cairo_set_matrix(cr, &cm);
                cairo_set_source_surface(cr, src, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
                cairo_paint(cr);
                cairo_destroy(cr);
                Matrix back = c.m;
                back.invert();
                const Difference d = compare(ours, theirs, [&](int i, int j) {
                    const Point p = back.transformPoint({i + 0.5, j + 0.5});
                    const auto near = [](double v) { return std::fabs(v - std::round(v)) < 1e-4; };
                    return near(p.x) || near(p.y);
                });
                if (smooth) {
                    EXPECT_LE(d.largest, 2);
                    EXPECT_LE(d.share, 0.005);
                } else {
                    EXPECT_EQ(d.offBorder, 0);
                    EXPECT_LE(d.share, 0.07);
                }
                cairo_surface_destroy(src);
                cairo_surface_destroy(ours);
                cairo_surface_destroy(theirs);
            }
        }
    }
}

// Stepping over the empty space it mapped leaves every pixel as taking
// every sample does: sparse dots, a dashed ring and a lone pixel, through
// enlargements, reductions, turns, mirrors and shears; and a new picture
// under a new key is mapped anew.
TEST(GfxResample, SteppingOverEmptySpaceChangesNoPixel) {
    const int size = 64;
    auto sparse = [&](int kind) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        const int stride = cairo_image_surface_get_stride(s) / 4;
        uint32_t seed = 12345;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                seed = seed * 1103515245u + 12345u;
                const double d = std::hypot(x - 31.5, y - 31.5);
                bool on = false;
                if (kind == 0) on = (seed >> 16) % 97 == 0;                               // dots
                if (kind == 1) on = d > 24 && d < 30 && std::sin(std::atan2(y - 31.5, x - 31.5) * 10) > 0; // dashes
                if (kind == 2) on = x == 40 && y == 9;                                     // one pixel
                px[y * stride + x] = on ? 0xFF000000u | (seed & 0xFFFFFF) : 0;
            }
        cairo_surface_mark_dirty(s);
        return s;
    };
    const Matrix matrices[] = {
        placement(0.94, 0.94, 7.3, 30.3, 20.6), placement(3.7, 3.7, 17, 60, -40),  placement(0.2, 0.3, 0, 10.5, 3.25),
        placement(1, 1, 45, 50, 0.5),           placement(-1.5, 1.2, 95, 60, 70),  Matrix(1.1, 0.2, -0.45, 0.9, 24.7, 3.3),
        placement(1.5, 1.5, 180, 99.9, 99.9),   placement(7, 0.5, 3, -80, 10),
    };
    detail::AffineResampler resampler;
    uint64_t key = 0;
    for (int kind = 0; kind < 3; ++kind) {
        cairo_surface_t* src = sparse(kind);
        ++key;
        for (const Matrix& m : matrices)
            for (bool smooth : {true, false}) {
                SCOPED_TRACE("picture " + std::to_string(kind) + ", matrix " + std::to_string(m.a) + " " +
                             std::to_string(m.b) + (smooth ? ", smoothed" : ", nearest"));
                cairo_surface_t* stepped = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
                cairo_surface_t* every = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
                resampler.resample(view(src), key, view(stepped), m, smooth);
                detail::AffineResampler::resampleEverySample(view(src), view(every), m, smooth);
                const Difference d = compare(stepped, every, [](int, int) { return false; });
                EXPECT_EQ(d.offBorder, 0);
                cairo_surface_destroy(stepped);
                cairo_surface_destroy(every);
            }
        cairo_surface_destroy(src);
    }
}

// What it leaves to cairo: matrices that flatten the picture or that are
// not finite, and steps beyond its fixed point.
TEST(GfxResample, LeavesSingularAndExtremeMatricesToCairo) {
    EXPECT_TRUE(detail::AffineResampler::handles(placement(0.94, 0.94, 7, 10, 10), 192, 192, 200, 200));
    EXPECT_FALSE(detail::AffineResampler::handles(Matrix(0, 0, 0, 1, 0, 0), 4, 4, 10, 10));
    EXPECT_FALSE(detail::AffineResampler::handles(Matrix(1, 2, 2, 4, 0, 0), 4, 4, 10, 10));
    EXPECT_FALSE(detail::AffineResampler::handles(Matrix(NAN, 0, 0, 1, 0, 0), 4, 4, 10, 10));
    EXPECT_FALSE(detail::AffineResampler::handles(Matrix(1, 0, 0, 1, INFINITY, 0), 4, 4, 10, 10));
    EXPECT_FALSE(detail::AffineResampler::handles(Matrix(1e-9, 0, 0, 1e-9, 0, 0), 4, 4, 10, 10));
    EXPECT_FALSE(detail::AffineResampler::handles(Matrix(1, 0, 0, 1, 1e12, 0), 4, 4, 10, 10));
}

// A stretched pixel without smoothing covers the pixels whose centres lie
// inside it, whichever way it is stretched, and is filled straight into
// the frame: every frame composed by areas is the whole composition, while
// pictures turn, glide at half size and the backdrop changes under them.
TEST(GfxResample, StretchedPixelsAndResampledPicturesComposeByAreasToTheWholePicture) {
    auto stage = std::make_shared<Stage>(200, 150);
    stage->setColor(0xFFFFFF);
    auto backdrop = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, false, 0xFF204060));
    backdrop->setX(10.5);
    backdrop->setY(5.2);
    backdrop->setWidth(150);
    backdrop->setHeight(100.6);
    stage->addChild(backdrop);
    auto mirrored = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, true, 0x80FF8000));
    mirrored->setScaleX(-40.3);
    mirrored->setScaleY(30);
    mirrored->setX(190.2);
    mirrored->setY(100.5);
    stage->addChild(mirrored);
    auto makeRing = [](int size) {
        auto data = std::make_shared<BitmapData>(size, size, true, 0);
        const double c = (size - 1) / 2.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double d = std::hypot(x - c, y - c);
                if (d < size / 2.0 - 1 && d > size / 4.0) data->setPixel32(x, y, 0xC0000000u | uint32_t(x * 5) << 16 | uint32_t(y * 3));
            }
        return data;
    };
    auto ring = std::make_shared<Bitmap>(makeRing(48), "auto", true);
    ring->setScaleX(0.94);
    ring->setScaleY(0.94);
    ring->setX(60.3);
    ring->setY(40.7);
    stage->addChild(ring);
    auto dot = std::make_shared<Bitmap>(makeRing(16), "auto", false);
    dot->setScaleX(0.5);
    dot->setScaleY(0.5);
    stage->addChild(dot);
    auto mover = std::make_shared<Shape>();
    mover->graphics().beginFill(0x30C030);
    mover->graphics().drawRect(0, 0, 12, 12);
    mover->graphics().endFill();
    stage->addChild(mover);

    frametest::FrameCompare cmp;
    ASSERT_TRUE(cmp.check(*stage, "first frame"));
    // The pixel centres decide: x from 10.5 covers pixels 10 to 159, y from 5.2 to 105.8 rows 5 to 105.
    const uint32_t* f = stage->frameData();
    const int stride = stage->frameStride() / 4;
    auto at = [&](int x, int y) { return f[y * stride + x] & 0xFFFFFF; };
    EXPECT_EQ(at(9, 50), 0xFFFFFFu);
    EXPECT_EQ(at(10, 50), 0x204060u);
    EXPECT_EQ(at(159, 20), 0x204060u);
    EXPECT_EQ(at(160, 20), 0xFFFFFFu);
    EXPECT_EQ(at(20, 4), 0xFFFFFFu);
    EXPECT_EQ(at(20, 5), 0x204060u);
    EXPECT_EQ(at(20, 105), 0x204060u);
    EXPECT_EQ(at(20, 106), 0xFFFFFFu);

    for (int frame = 0; frame < 30; ++frame) {
        ring->setRotation(frame * 1.3);
        dot->setX(100 + 0.37 * frame);
        dot->setY(20 + 0.23 * frame);
        mover->setX(5 + 6.5 * frame);
        mover->setY(60 + (frame % 3) * 0.4);
        if (frame == 10) backdrop->setAlpha(0.6);
        if (frame == 20) backdrop->setWidth(120.25);
        if (frame == 25) mirrored->setColorTransform(ColorTransform(0.5, 1, 1, 0.8, 40, 0, 0, 0));
        EXPECT_TRUE(cmp.check(*stage, "frame " + std::to_string(frame)));
    }
    EXPECT_EQ(cmp.mismatches, 0);
    EXPECT_GE(cmp.partial, 25) << "the frames compose only the areas that changed";
}

// A turned bitmap is laid straight over the frame, not through a picture
// of its own; inside a layer it still goes through the picture, which cairo
// then composites. Both must give the very same pixels, over a background
// of every shade, smoothed or not, wherever the frame's clip cuts it.
TEST(GfxResample, ATurnedBitmapLaidStraightOverTheFrameIsItsPicturePainted) {
    auto frameOf = [](bool layered, bool smoothing, double turn, double x, double y) {
        auto stage = std::make_shared<Stage>(160, 120);
        stage->setColor(0x102030);
        auto back = std::make_shared<BitmapData>(160, 120, true, 0);
        for (int py = 0; py < 120; ++py)
            for (int px = 0; px < 160; ++px)
                back->setPixel32(px, py, uint32_t((px * 7 + py * 3) % 256) << 24 | uint32_t(px * 11 % 256) << 16 |
                                             uint32_t(py * 13 % 256) << 8 | uint32_t((px ^ py) % 256));
        stage->addChild(std::make_shared<Bitmap>(back));
        cairo_surface_t* ring = picture(64, true);
        auto data = std::make_shared<BitmapData>(64, 64, true, 0);
        const auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ring));
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px) {
                const uint32_t v = p[py * cairo_image_surface_get_stride(ring) / 4 + px], a = v >> 24;
                auto straight = [&](int shift) { return a ? ((v >> shift) & 0xFF) * 255 / a : 0; };
                data->setPixel32(px, py, a << 24 | straight(16) << 16 | straight(8) << 8 | straight(0));
            }
        cairo_surface_destroy(ring);
        auto bitmap = std::make_shared<Bitmap>(data, "auto", smoothing);
        bitmap->setScaleX(0.94);
        bitmap->setScaleY(1.1);
        bitmap->setRotation(turn);
        auto holder = std::make_shared<Sprite>();
        holder->addChild(bitmap);
        holder->setX(x);
        holder->setY(y);
        if (layered) holder->setBlendMode("layer");
        stage->addChild(holder);
        stage->renderAll();
        // And once more by areas, the frame's clip cutting through the bitmap.
        bitmap->setRotation(turn + 0.25);
        stage->render();
        bitmap->setRotation(turn);
        stage->render();
        const int stride = stage->frameStride() / 4;
        std::vector<uint32_t> out;
        for (int py = 0; py < 120; ++py)
            out.insert(out.end(), stage->frameData() + py * stride, stage->frameData() + py * stride + 160);
        return out;
    };
    for (bool smoothing : {true, false})
        for (double turn : {-0.25, 17.0, 90.0, 211.5})
            for (double x : {40.0, 80.37, 130.6}) {
                const auto straight = frameOf(false, smoothing, turn, x, 50.81);
                const auto painted = frameOf(true, smoothing, turn, x, 50.81);
                size_t differ = 0;
                for (size_t i = 0; i < straight.size(); ++i) differ += straight[i] != painted[i];
                EXPECT_EQ(differ, 0u) << "smoothing " << smoothing << ", turned " << turn << ", at " << x;
            }
}

// A bitmap laid unscaled on whole pixels is composed without cairo; it
// must come out exactly as cairo paints it, on a frame with or without
// alpha, through clips of whole-pixel rectangles (or of any shape, left to
// cairo), and partly off the target.
TEST(Resample, AnUnscaledBitmapOnWholePixelsIsLaidOverAsCairoLaysIt) {
    const int size = 61;
    cairo_surface_t* pattern = picture(size, false);
    detail::PixelView p = view(pattern);
    BitmapData bitmap(size, size, true, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t v = p.pixels[y * p.stride + x], a = v >> 24;
            const auto straight = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
            bitmap.setPixel32(x, y, a << 24 | straight(v >> 16 & 0xFF) << 16 | straight(v >> 8 & 0xFF) << 8 |
                                        straight(v & 0xFF));
        }
    cairo_surface_destroy(pattern);
    cairo_surface_t* src = detail::BitmapAccess::surface(bitmap);
    ASSERT_TRUE(src);

    struct Clip {
        const char* name;
        std::vector<std::array<double, 4>> rects;
        bool circle;
    };
    const Clip clips[] = {{"no clip", {}, false},
                          {"two rectangles", {{{3, 4, 30, 20}}, {{40, 30, 50, 60}}}, false},
                          {"a fraction of a pixel", {{{10.5, 10, 40, 40}}}, false},
                          {"a circle", {}, true}};
    const std::array<int, 2> places[] = {{{7, 9}}, {{-20, 45}}, {{70, 70}}};
    for (cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24})
        for (const Clip& clip : clips)
            for (const auto& at : places) {
                cairo_surface_t* frames[2];
                for (cairo_surface_t*& f : frames) {
                    f = cairo_image_surface_create(format, 100, 90);
                    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(f));
                    const int stride = cairo_image_surface_get_stride(f) / 4;
                    for (int y = 0; y < 90; ++y)
                        for (int x = 0; x < 100; ++x) {
                            const uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : uint32_t(x * 5 + y * 3) % 256;
                            px[y * stride + x] = a << 24 | (uint32_t(x * 7) % (a + 1)) << 16 |
                                                 (uint32_t(y * 13) % (a + 1)) << 8 | (uint32_t(x + y) % (a + 1));
                        }
                    cairo_surface_mark_dirty(f);
                }
                for (int k = 0; k < 2; ++k) {
                    cairo_t* cr = cairo_create(frames[k]);
                    for (const auto& r : clip.rects) cairo_rectangle(cr, r[0], r[1], r[2], r[3]);
                    if (clip.circle) cairo_arc(cr, 50, 45, 30, 0, 2 * M_PI);
                    if (!clip.rects.empty() || clip.circle) cairo_clip(cr);
                    if (k == 0) {
                        detail::RenderState st;
                        st.cr = cr;
                        st.matrix = Matrix(1, 0, 0, 1, at[0], at[1]);
                        detail::paintBitmap(st, bitmap, false, false, nullptr);
                    } else {
                        cairo_set_source_surface(cr, src, at[0], at[1]);
                        cairo_paint(cr);
                    }
                    cairo_destroy(cr);
                    cairo_surface_flush(frames[k]);
                }
                const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frames[0]));
                const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frames[1]));
                const int stride = cairo_image_surface_get_stride(frames[0]) / 4;
                const uint32_t keep = format == CAIRO_FORMAT_RGB24 ? 0x00FFFFFFu : 0xFFFFFFFFu;
                size_t differ = 0;
                for (int y = 0; y < 90; ++y)
                    for (int x = 0; x < 100; ++x) differ += (a[y * stride + x] & keep) != (b[y * stride + x] & keep);
                EXPECT_EQ(differ, 0u) << (format == CAIRO_FORMAT_RGB24 ? "RGB24, " : "ARGB32, ") << clip.name
                                      << ", at " << at[0] << "," << at[1];
                cairo_surface_destroy(frames[0]);
                cairo_surface_destroy(frames[1]);
            }
}
