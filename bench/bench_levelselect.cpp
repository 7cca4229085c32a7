// Speed of drawing the campaign map: the whole shipped campaign, every
// level solved and the bonus row open, on a 1920 × 1080 screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "CacheSweep.h"
#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/Screen.h"
#include "engine/utils/Draw.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::Screen;
using net::reruveruz::utils::Draw;

namespace {

// The level pack shipped beside the program, or nothing.
std::string shippedCampaign() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    std::ifstream in(std::filesystem::path(path).parent_path() / "levels/all.lvls", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The map of a finished campaign (or, with `fresh`, of a new player's
// campaign: the first level open, every other one hidden), its screen and a
// stage showing it.
struct MapScene {
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<Menu> menu;

    bool build(bool fresh = false) {
        const std::string campaign = shippedCampaign();
        if (campaign.empty() || !LevelData::readLevelPack(campaign)) return false;
        FP::width = 1920;
        FP::height = 1080;
        FP::bounds = platform::Rectangle(0, 0, FP::width, FP::height);
        G::resizeConstants(FP::width, FP::height);
        G::saveData = std::make_shared<SaveData>();
        for (size_t i = 1; i < LevelData::levels.size() && !fresh; ++i)
            if (LevelData::levels[i]) G::saveData->completed[LevelData::levels[i]->md5] = 1;
        FP::screen = std::make_shared<Screen>();
        stage = std::make_shared<platform::Stage>(FP::width, FP::height);
        stage->addChild(FP::screen->_sprite);
        menu = std::make_shared<Menu>();
        menu->begin();
        return true;
    }

    // What the engine does for one frame of the map.
    void render() {
        FP::screen->swap();
        Draw::resetTarget();
        FP::screen->refresh();
        menu->render();
        FP::screen->redraw();
    }
};

void BM_MapRender(benchmark::State& state) {
    MapScene scene;
    if (!scene.build()) {
        state.SkipWithError("the shipped level pack is not beside the benchmark");
        return;
    }
    scene.render();
    for (auto _ : state) scene.render();
    state.counters["buttons"] = scene.menu->levelPack->totalLevels;
}
BENCHMARK(BM_MapRender)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same frame, then composited onto the stage as the window shows it.
void BM_MapRenderAndComposite(benchmark::State& state) {
    MapScene scene;
    if (!scene.build()) {
        state.SkipWithError("the shipped level pack is not beside the benchmark");
        return;
    }
    scene.render();
    for (auto _ : state) {
        scene.render();
        scene.stage->render();
    }
}
BENCHMARK(BM_MapRenderAndComposite)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The map at rest as the player sees it: the world updated (the cursor's
// dashes walk round it), drawn and composed. composed_px: pixels composed
// per frame.
void BM_MapFrameAtRest(benchmark::State& state) {
    MapScene scene;
    if (!scene.build(state.range(0) != 0)) {
        state.SkipWithError("the shipped level pack is not beside the benchmark");
        return;
    }
    CacheSweep caches(state.range(1) != 0);
    auto frame = [&] {
        scene.menu->update();
        scene.render();
        scene.stage->render();
    };
    // At rest: past the frames after which the stage takes what has not
    // moved as still, and past the one that first composes that picture, a
    // whole frame's work no frame at rest does again.
    for (int i = 0; i < 12; ++i) frame();
    double composed = 0;
    for (auto _ : state) {
        caches.run(state);
        frame();
        for (const auto& r : scene.stage->lastDamage()) composed += r.width * r.height;
    }
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
}
// fresh 1: a new player's map (one level open, the door arrows out of it
// and the hidden rest), as the game first shows it. cold 1: the processor's
// caches emptied between frames, as the rest of the machine empties them
// while the game waits for its next frame.
BENCHMARK(BM_MapFrameAtRest)
    ->ArgNames({"fresh", "cold"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
// Emptying the caches takes far longer than the frame: a fixed count of
// frames keeps the run short.
BENCHMARK(BM_MapFrameAtRest)
    ->ArgNames({"fresh", "cold"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The dashed cursor round the selected level alone, into a cleared screen
// buffer as the engine clears it every frame, its dashes moving on as they
// do on the map.
void BM_DottedSquare(benchmark::State& state) {
    auto buffer = std::make_shared<platform::BitmapData>(1920, 1080, true, 0);
    FP::buffer = buffer;
    const platform::Rectangle all(0, 0, 1920, 1080);
    double phase = 0;
    for (auto _ : state) {
        buffer->fillRect(all, 0);
        phase = std::fmod(phase + 0.015, 1.0);
        LevelButton::dottedSquare(812.5, 367.25, 78.5, 15, 3, 0x000000, phase);
    }
}
BENCHMARK(BM_DottedSquare)->Unit(benchmark::kMicrosecond);

// Drawing every thumbnail of the campaign afresh (the first visit, or a new
// window size).
void BM_ThumbnailsDrawn(benchmark::State& state) {
    MapScene scene;
    if (!scene.build()) {
        state.SkipWithError("the shipped level pack is not beside the benchmark");
        return;
    }
    for (auto _ : state) {
        LevelButton::resetSnapshots();
        for (size_t i = 1; i < LevelData::levels.size(); ++i)
            benchmark::DoNotOptimize(LevelButton::getSnapshot(static_cast<int>(i), G::LEVEL_BUTTON_SIZE));
    }
}
BENCHMARK(BM_ThumbnailsDrawn)->Unit(benchmark::kMillisecond);

} // namespace
