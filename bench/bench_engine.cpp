// One frame of a busy world: 1,000 entities, each running a looping eased
// tween and moving by it, each drawing an 8 × 8 block into the screen buffer.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/Graphic.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/utils/Ease.h"
#include "engine/Screen.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Stage.h"

using namespace net::reruveruz;

namespace {

struct Block : Graphic {
    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override {
        target.fillRect(platform::Rectangle(point.x + x - camera.x * scrollX, point.y + y - camera.y * scrollY, 8, 8),
                        0xFF3070C0);
    }
};

struct Mover : Entity {
    std::shared_ptr<Tween> swing;
    double baseX;
    Mover(double px, double py, int phase) : Entity(px, py, std::make_shared<Block>()), baseX(px) {
        swing = addTween(std::make_shared<Tween>(60, Tween::LOOPING, nullptr, utils::Ease::quadInOut), true);
        swing->_time = phase % 60;
    }
    void update() override { x = baseX + swing->get_scale() * 40; }
};

std::shared_ptr<Engine> makeEngine(int entities) {
    FP::set_randomSeed(1);
    auto engine = std::make_shared<Engine>(970, 600, 60, true);
    auto world = std::make_shared<World>();
    for (int i = 0; i < entities; ++i) {
        auto e = world->add(std::make_shared<Mover>((i * 37) % 900, (i * 53) % 580, i));
        e->set_layer(i % 8 - 4);
    }
    FP::set_world(world);
    engine->checkWorld();
    return engine;
}

void BM_EngineUpdate(benchmark::State& state) {
    auto engine = makeEngine(static_cast<int>(state.range(0)));
    for (auto _ : state) engine->update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineUpdate)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_EngineRender(benchmark::State& state) {
    auto engine = makeEngine(static_cast<int>(state.range(0)));
    engine->update();
    for (auto _ : state) engine->render();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineRender)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The render pass without the world: swap, clear of the 970 × 600 buffer, redraw.
void BM_EngineRenderEmptyWorld(benchmark::State& state) {
    auto engine = makeEngine(0);
    for (auto _ : state) engine->render();
}
BENCHMARK(BM_EngineRenderEmptyWorld)->Unit(benchmark::kMicrosecond);

// A frame that shows what the last one showed, as on a still screen: an
// empty buffer, one picture shown again beneath it, and the stage asked to
// compose. composed_px: pixels composed per frame (none at rest).
struct StillWorld : World {
    std::shared_ptr<platform::Bitmap> picture =
        std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(64, 64, false, 0xFF3070C0));
    void render() override {
        World::render();
        FP::screen->addGraphic(picture);
    }
};

void BM_EngineFrameAtRest(benchmark::State& state) {
    auto engine = makeEngine(0);
    FP::set_world(std::make_shared<StillWorld>());
    engine->checkWorld();
    auto stage = std::make_shared<platform::Stage>(970, 600);
    stage->addChild(FP::screen->_sprite);
    auto frame = [&] {
        engine->update();
        engine->render();
        stage->render();
    };
    frame();
    frame();
    double composed = 0;
    for (auto _ : state) {
        frame();
        for (const auto& r : stage->lastDamage()) composed += r.width * r.height;
    }
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineFrameAtRest)->Unit(benchmark::kMicrosecond);

} // namespace
