// Compositing cost of a busy frame: 150 bitmaps of 60 × 60 (some faded,
// some tinted), 20 vector shapes and 10 text fields on a 1920 × 1080 stage,
// against the floor of plain unscaled cairo blits of the same bitmaps; of
// the backdrop every screen of the game has under it; and of pictures
// resampled anew every frame (a turning ring, small pictures at half size).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CacheSweep.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Assets.h"
#include "platform/Font.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/detail/AffineResampler.h"

using namespace platform;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSprites = 150;

std::vector<std::shared_ptr<BitmapData>> spriteSheets() {
    std::vector<std::shared_ptr<BitmapData>> sheets;
    for (int i = 0; i < 10; ++i) {
        auto b = std::make_shared<BitmapData>(60, 60, true, 0);
        uint32_t colour = 0xFF000000u | (uint32_t(40 + i * 20) << 16) | (uint32_t(200 - i * 15) << 8) | 0x60;
        // A disc with a soft edge, like an atom picture.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                double d = std::hypot(x - 29.5, y - 29.5);
                if (d < 28) b->setPixel32(x, y, colour);
                else if (d < 30) b->setPixel32(x, y, (uint32_t((30 - d) * 127) << 24) | (colour & 0xFFFFFF));
            }
        sheets.push_back(b);
    }
    return sheets;
}

Point spritePosition(int i, int frame) {
    return {double((i * 97 + frame) % (kWidth - 60)), double((i * 53) % (kHeight - 60))};
}

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(kWidth, kHeight);
    std::vector<std::shared_ptr<Bitmap>> sprites;

    Scene() {
        auto sheets = spriteSheets();
        for (int i = 0; i < kSprites; ++i) {
            auto b = std::make_shared<Bitmap>(sheets[size_t(i) % sheets.size()]);
            if (i % 5 == 0) b->setAlpha(0.6);
            if (i % 7 == 0) b->setColorTransform(ColorTransform(0.5, 1, 0.8, 1, 60, 0, 0));
            stage->addChild(b);
            sprites.push_back(b);
        }
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_shared<Shape>();
            auto& g = s->graphics();
            g.lineStyle(3, 0x202020, 1, false, "normal", "round", "round");
            g.beginFill(0xFFFFFF - uint32_t(i) * 0x0A0A0A, 0.8);
            if (i % 2) g.drawRoundRect(0, 0, 160, 90, 24);
            else g.drawCircle(50, 50, 45);
            g.endFill();
            s->setX(40 + (i % 10) * 185);
            s->setY(i < 10 ? 40 : 900);
            stage->addChild(s);
        }
        // The game's own copy, beside the benchmark, as the game draws with.
        Font::registerFont("bench-sans", Assets::path("fonts/DejaVuSans.ttf"));
        for (int i = 0; i < 10; ++i) {
            auto t = std::make_shared<TextField>();
            t->setDefaultTextFormat(TextFormat("bench-sans", 24, 0x102040));
            t->setAutoSize(TextField::AUTO_SIZE_LEFT);
            t->setText("Level " + std::to_string(i + 1) + ": methane and friends");
            t->setX(60 + (i % 2) * 900);
            t->setY(200 + (i / 2) * 120);
            stage->addChild(t);
        }
    }

    void move(int frame) {
        for (int i = 0; i < kSprites; ++i) {
            Point p = spritePosition(i, frame);
            sprites[size_t(i)]->setX(p.x);
            sprites[size_t(i)]->setY(p.y);
        }
    }
};

void BM_StageFrame(benchmark::State& state) {
    Scene scene;
    scene.stage->render(); // first sight of shapes and text
    scene.stage->render(); // their rasters are kept from here on
    int frame = 0;
    for (auto _ : state) {
        scene.move(++frame % 200);
        scene.stage->render();
        benchmark::DoNotOptimize(scene.stage->frameData());
    }
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The game's backdrop: one opaque pixel stretched over the whole stage, as
// every screen that draws with display objects has under it.
void BM_StretchedPixelBackdrop(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(kWidth, kHeight);
    auto backdrop = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, false, 0xFF2A2F3A));
    backdrop->setWidth(kWidth);
    backdrop->setHeight(kHeight);
    stage->addChild(backdrop);
    for (auto _ : state) {
        stage->renderAll();
        benchmark::DoNotOptimize(stage->frameData());
    }
}
BENCHMARK(BM_StretchedPixelBackdrop)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// A picture of size × size with a soft-edged ring whose colour runs round
// it, so that a turn shows, cut into `dashes` dashes (none: 0); transparent
// inside and out, as the level's ring.
std::shared_ptr<BitmapData> ringPicture(int size, double inner, double outer, int dashes = 0) {
    auto b = std::make_shared<BitmapData>(size, size, true, 0);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c), angle = std::atan2(y - c, x - c);
            const double edge = std::min({d - inner + 1, outer + 1 - d, 1.0});
            if (edge <= 0) continue;
            if (dashes && std::sin(angle * dashes) < 0) continue;
            const uint32_t shade = uint32_t(127 + 120 * std::sin(angle * 3));
            b->setPixel32(x, y, (uint32_t(edge * 255) << 24) | (shade << 16) | 0x40A0u);
        }
    return b;
}

std::shared_ptr<Bitmap> stretchedBackdrop() {
    auto backdrop = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, false, 0xFF2A2F3A));
    backdrop->setWidth(kWidth);
    backdrop->setHeight(kHeight);
    return backdrop;
}

// The stage of the turning-ring benchmarks: the dashed ring at `scale`
// over the stretched backdrop, composed once.
std::shared_ptr<Stage> ringStage(double scale, std::shared_ptr<Bitmap>& ring) {
    auto stage = std::make_shared<Stage>(kWidth, kHeight);
    stage->addChild(stretchedBackdrop());
    ring = std::make_shared<Bitmap>(ringPicture(192, 76, 86, 12), "auto", true);
    ring->setScaleX(scale);
    ring->setScaleY(scale);
    ring->setX(900.3);
    ring->setY(500.6);
    stage->addChild(ring);
    stage->render();
    return stage;
}

// The level's turning ring: a dashed ring of 192 × 192 drawn smoothed at
// 0.94 of its size and turned a little every frame over the stretched
// backdrop, as the player's ring in a level at rest. Only the ring's area is
// composed, and its resampled picture is made anew every frame.
void BM_TurningRing(benchmark::State& state) {
    std::shared_ptr<Bitmap> ring;
    auto stage = ringStage(0.94, ring);
    double turn = 0, composed = 0;
    for (auto _ : state) {
        turn += 0.7;
        ring->setRotation(turn);
        stage->render();
        for (const auto& r : stage->lastDamage()) composed += r.width * r.height;
        benchmark::DoNotOptimize(stage->frameData());
    }
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TurningRing)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same ring at about half its size, as round a level's player atom;
// with 1, the processor's caches are emptied between frames, as the rest of
// the machine empties them while the game waits for its next frame.
void BM_TurningSmallRing(benchmark::State& state) {
    std::shared_ptr<Bitmap> ring;
    auto stage = ringStage(0.55, ring);
    CacheSweep caches(state.range(0) != 0);
    double turn = 0;
    for (auto _ : state) {
        caches.run(state);
        turn += 0.7;
        ring->setRotation(turn);
        stage->render();
        benchmark::DoNotOptimize(stage->frameData());
    }
}
BENCHMARK(BM_TurningSmallRing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The ring's picture alone, resampled at a quarter turn's worth of angles:
// by cairo's bilinear filter (what the game did), by our own resampler
// taking every sample, and by it stepping over the empty space it mapped.
void BM_RingPicture(benchmark::State& state) {
    const int way = int(state.range(0));
    state.SetLabel(way == 0 ? "cairo" : way == 1 ? "every sample" : "empty space stepped over");
    auto ring = ringPicture(192, 76, 86, 12);
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 192, 192);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(src));
    for (int i = 0; i < 192 * 192; ++i) {
        const uint32_t p = ring->pixels()[size_t(i)], a = p >> 24;
        px[i] = a << 24 | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
    }
    cairo_surface_mark_dirty(src);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 260, 260);
    const detail::PixelView from{px, 192, 192, 192};
    const detail::PixelView to{reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dst)), 260, 260,
                               cairo_image_surface_get_stride(dst) / 4};
    detail::AffineResampler resampler;
    int turn = 0;
    for (auto _ : state) {
        Matrix m;
        m.translate(-96, -96);
        m.scale(0.94, 0.94);
        m.rotate((turn++ % 90) * M_PI / 180);
        m.translate(130.3, 130.6);
        std::memset(cairo_image_surface_get_data(dst), 0, size_t(cairo_image_surface_get_stride(dst)) * 260);
        cairo_surface_mark_dirty(dst);
        if (way == 1) {
            detail::AffineResampler::resampleEverySample(from, to, m, true);
        } else if (way == 2) {
            resampler.resample(from, 1, to, m, true);
        } else {
            cairo_t* cr = cairo_create(dst);
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
            cairo_set_matrix(cr, &cm);
            cairo_set_source_surface(cr, src, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
    }
    state.counters["target_px"] = 260 * 260;
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
}
BENCHMARK(BM_RingPicture)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Twenty small pictures (16 × 16 and 32 × 32 at half their size, or at
// one and a half times it, as in a level shown large) gliding by
// fractions of a pixel over the backdrop, as a level's electrons do.
void BM_GlidingSmallPictures(benchmark::State& state) {
    const double scale = double(state.range(0)) / 10;
    auto stage = std::make_shared<Stage>(kWidth, kHeight);
    stage->addChild(stretchedBackdrop());
    std::vector<std::shared_ptr<Bitmap>> dots;
    for (int i = 0; i < 20; ++i) {
        const int size = i % 2 ? 32 : 16;
        auto dot = std::make_shared<Bitmap>(ringPicture(size, 0, size / 2.0 - 1), "auto", true);
        dot->setScaleX(scale);
        dot->setScaleY(scale);
        stage->addChild(dot);
        dots.push_back(dot);
    }
    stage->render();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < dots.size(); ++i) {
            dots[i]->setX(300 + 60.0 * double(i) + 0.37 * (frame % 40));
            dots[i]->setY(400 + 0.23 * (frame % 40) + 20.0 * double(i % 3));
        }
        stage->render();
        benchmark::DoNotOptimize(stage->frameData());
    }
}
BENCHMARK(BM_GlidingSmallPictures)->Arg(5)->Arg(15)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: clear the frame and paint the 150 bitmaps with cairo, nothing else.
void BM_PlainBlitBaseline(benchmark::State& state) {
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(frame);
    std::vector<cairo_surface_t*> sheets;
    for (const auto& b : spriteSheets()) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        for (int i = 0; i < 3600; ++i) {
            uint32_t p = b->pixels()[size_t(i)], a = p >> 24;
            data[i] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                      ((p & 0xFF) * a / 255);
        }
        cairo_surface_mark_dirty(s);
        sheets.push_back(s);
    }
    int frameNo = 0;
    for (auto _ : state) {
        ++frameNo;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (int i = 0; i < kSprites; ++i) {
            Point p = spritePosition(i, frameNo % 200);
            cairo_set_source_surface(cr, sheets[size_t(i) % sheets.size()], p.x, p.y);
            cairo_paint(cr);
        }
        cairo_surface_flush(frame);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(frame));
    }
    for (auto* s : sheets) cairo_surface_destroy(s);
    cairo_destroy(cr);
    cairo_surface_destroy(frame);
}
BENCHMARK(BM_PlainBlitBaseline)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace
