// Speed of the engine's collision against grids and of transformed image drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/World.h"
#include "engine/graphics/Image.h"
#include "engine/masks/Grid.h"
#include "platform/BitmapData.h"

using namespace net::reruveruz;

namespace {

// One update of a world where every mover steps against a level-sized grid
// of walls: the cheap box test first, the grid's cell test where boxes meet.
void BM_EntitiesMovingAgainstGrid(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto world = std::make_shared<World>();
    auto grid = std::make_shared<masks::Grid>(1200, 1200, 20, 20);
    for (int row = 0; row < grid->get_rows(); ++row)
        for (int column = 0; column < grid->get_columns(); ++column)
            if (row % 6 == 0 || column % 6 == 0) grid->setTile(column, row);
    auto walls = world->addMask(grid, std::string("solid"));
    std::vector<std::shared_ptr<Entity>> movers;
    for (int i = 0; i < count; ++i) {
        auto e = std::make_shared<Entity>(30 + (i % 30) * 38, 30 + (i / 30) * 38);
        e->setHitbox(12, 12);
        world->add(e);
        movers.push_back(e);
    }
    world->updateLists();
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so movers keep meeting walls without drifting away.
        const double dx = (step / 20) % 2 ? -1.5 : 1.5;
        const double dy = (step / 30) % 2 ? -1.25 : 1.25;
        for (const auto& e : movers) e->moveBy(dx, dy, "solid");
        ++step;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["updates/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EntitiesMovingAgainstGrid)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A 64 × 64 tinted image drawn turned and scaled into a game-sized buffer.
void BM_ImageDrawRotatedTinted(benchmark::State& state) {
    auto target = std::make_shared<platform::BitmapData>(970, 600, true, 0);
    auto source = std::make_shared<platform::BitmapData>(64, 64, true, 0xFFFFFFFF);
    auto image = std::make_shared<graphics::Image>(source);
    image->set_color(0x3080F0);
    image->set_alpha(0.8);
    image->centerOrigin();
    image->scale = 1.5;
    image->smooth = state.range(0) != 0;
    platform::Point point(485, 300), camera(0, 0);
    double angle = 0;
    for (auto _ : state) {
        angle += 7;
        image->angle = angle;
        image->render(*target, point, camera);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageDrawRotatedTinted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same image drawn plainly (the pixel-copy path), for comparison.
void BM_ImageDrawPlain(benchmark::State& state) {
    auto target = std::make_shared<platform::BitmapData>(970, 600, true, 0);
    auto image = std::make_shared<graphics::Image>(std::make_shared<platform::BitmapData>(64, 64, true, 0xFF3080F0));
    platform::Point point(485, 300), camera(0, 0);
    for (auto _ : state) image->render(*target, point, camera);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageDrawPlain)->Unit(benchmark::kMicrosecond);

} // namespace
