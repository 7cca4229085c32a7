// Compositing cost of a busy frame: 150 bitmaps of 60 × 60 (some faded,
// some tinted), 20 vector shapes and 10 text fields on a 1920 × 1080 stage,
// against the floor of plain unscaled cairo blits of the same bitmaps; and
// of the backdrop every screen of the game has under it.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Assets.h"
#include "platform/Font.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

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
        stage->render();
        benchmark::DoNotOptimize(stage->frameData());
    }
}
BENCHMARK(BM_StretchedPixelBackdrop)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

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
