// Speed of the level world: drawing a busy level at 1920 × 1080 and one
// update of it while its player walks back and forth. The goals are medians
// on one core (run it under taskset): a frame drawn and composed within
// 2 ms, an update within 0.5 ms. A frame composes only what changed: a
// still frame within 2 % of a whole one, a frame in which one atom moves
// within 15 %. A level at rest, updated and drawn as in the game, is
// measured too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CacheSweep.h"
#include "data/LevelData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/Tweener.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "puzzle/Atom.h"
#include "puzzle/Level.h"
#include "shell/MyInput.h"
#include "shell/G.h"

using net::reruveruz::FP;

namespace {

// Thirty-five atoms of every element, bonds, and corner pieces of all
// kinds. With `atoms` given, that many and no corner pieces unless
// `pieces`: the player and the first others in reading order, the rest
// floor, or more in the free cells of the same chequer when the picture has
// too few.
std::shared_ptr<LevelData> busyLevel(int atoms = 0, bool pieces = false) {
    const char* rows[10] = {
        "h.o.n.c.h.", ".c.n.o.h..", "..p...x...", ".h.c.n.o.h", "....C.....",
        ".o.h...c.n", "..n...h...", ".h.o.c.n.h", "..x...p...", ".n.h.o.c.o",
    };
    LevelData level;
    level.tiles.emplace(10, 10);
    int others = atoms > 0 ? atoms - 1 : 100;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            int code = 5;
            const char c = rows[y][x];
            if (c == 'h' || c == 'o' || c == 'n' || c == 'c' || c == 'p' || c == 'x') {
                if (others <= 0) {
                    level.tiles->set(x, y, code);
                    continue;
                }
                --others;
            }
            switch (c) {
            case 'h': code = 1; break;
            case 'o': code = 2; break;
            case 'n': code = 3; break;
            case 'c': code = 4; break;
            case 'C': code = 9; break;
            case 'p': code = 15; break;
            case 'x': code = 17; break;
            default: break;
            }
            level.tiles->set(x, y, code);
        }
    }
    const int elements[4] = {1, 2, 3, 4};
    for (int y = 0; y < 10 && atoms > 0; ++y)
        for (int x = (y % 2); x < 10 && others > 0; x += 2)
            if (rows[y][x] == '.') level.tiles->set(x, y, elements[others-- % 4]);
    // Corner pieces pulse, each drawn anew every frame: a cost of their own,
    // left out of a count of atoms.
    if (atoms == 0 || pieces) {
        level.splitters = {{2, 2}, {6, 6}, {8, 3}};
        level.bonders = {{4, 8}, {7, 1}, {1, 6}};
        level.rotators = {{3, 3}, {5, 7}, {9, 9}};
    }
    return std::make_shared<LevelData>(level.toString());
}

void setUpOnce() {
    static const bool done = [] {
        const auto store = std::filesystem::temp_directory_path() / "quorvane-bench-level";
        std::filesystem::create_directories(store);
        platform::SharedObject::setDirectory(store.string());
        G::so = platform::SharedObject::getLocal("quorvane");
        Language::loadFonts();
        try {
            Language::init();
        } catch (const std::exception&) {
            // Without the language table the letters read "?id?"; the
            // drawing costs the same.
        }
        FP::resize(1920, 1080);
        // Durations count updates, as in the game's fixed-step loop.
        FP::timeInFrames = true;
        FP::tweener = std::make_shared<net::reruveruz::Tweener>();
        return true;
    }();
    (void)done;
}

struct Scene {
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<Level> level;

    explicit Scene(std::shared_ptr<LevelData> data) {
        setUpOnce();
        stage = std::make_shared<platform::Stage>(1920, 1080);
        G::content = std::make_shared<platform::Sprite>();
        G::overlay = std::make_shared<platform::Sprite>();
        stage->addChild(G::content);
        stage->addChild(G::overlay);
        level = std::make_shared<Level>(std::move(data), 1);
        FP::_world = level;
        level->begin();
        level->updateLists();
        level->render();
    }
};

Scene& scene() {
    static Scene s(busyLevel());
    FP::_world = s.level;
    return s;
}

// The level's own render: corner pieces, bonds, atoms and their markers.
void BM_LevelRender(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.level->render();
}
BENCHMARK(BM_LevelRender)->Unit(benchmark::kMicrosecond);

// The same, then the whole stage composed into its 1920 × 1080 frame.
void BM_LevelRenderAndCompose(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.level->render();
        s.stage->renderAll();
    }
}
BENCHMARK(BM_LevelRenderAndCompose)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The stage's part of a frame, as the game composes it: the whole frame,
// a frame in which nothing changed, and one in which one atom moves by a
// pixel (back and forth). composed_px: pixels composed per frame.
void BM_FrameFull(benchmark::State& state) {
    Scene& s = scene();
    s.level->render();
    for (auto _ : state) s.stage->renderAll();
    state.counters["composed_px"] = 1920.0 * 1080.0;
}
BENCHMARK(BM_FrameFull)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Still: every object touched with what it already holds, so the stage
// has to find out that nothing changed.
void BM_FrameStill(benchmark::State& state) {
    Scene& s = scene();
    s.level->render();
    s.stage->render();
    Atom& atom = *s.level->atoms.front();
    const double home = atom.sprite->x();
    double composed = 0;
    for (auto _ : state) {
        atom.sprite->setX(home + 1);
        atom.sprite->setX(home);
        s.stage->render();
        for (const auto& r : s.stage->lastDamage()) composed += r.width * r.height;
    }
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameStill)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameOneAtomMoves(benchmark::State& state) {
    Scene& s = scene();
    s.level->render();
    s.stage->render();
    Atom& atom = *s.level->atoms.front();
    const double home = atom.sprite->x();
    int tick = 0;
    double composed = 0;
    for (auto _ : state) {
        atom.sprite->setX(home + (tick++ % 2));
        s.stage->render();
        for (const auto& r : s.stage->lastDamage()) composed += r.width * r.height;
    }
    atom.sprite->setX(home);
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOneAtomMoves)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A frame of the level at rest as the game makes it: updated (the
// player's ring turns, electrons orbit), rendered and composed. With 1, the
// processor's caches are emptied between frames, as the rest of the machine
// empties them while the game waits for its next frame.
// composed_px: pixels composed per frame.
void BM_FrameAtRest(benchmark::State& state) {
    Scene& s = scene();
    MyInput::pressedDirection = MyInput::heldDirection = 0;
    CacheSweep caches(state.range(0) != 0);
    double composed = 0;
    for (auto _ : state) {
        caches.run(state);
        FP::tweener->updateTweens();
        s.level->updateTweens();
        s.level->update();
        s.level->render();
        s.stage->render();
        for (const auto& r : s.stage->lastDamage()) composed += r.width * r.height;
    }
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameAtRest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A level at rest with 3, 10, 20 and 40 atoms, updated, rendered and
// composed as in the game, caches emptied between frames (the second
// argument 1) or not. The goal: at most 15 µs per atom per frame. Each
// orbiting electron moves a few hundred pixels, the player's ring turns;
// per_atom is the frame's time over the atoms, composed_px the pixels
// sent to the window per frame.
void BM_LevelAtRestByAtoms(benchmark::State& state) {
    const int atoms = int(state.range(0));
    Scene s(busyLevel(atoms, state.range(2) != 0));
    MyInput::pressedDirection = MyInput::heldDirection = 0;
    auto frame = [&] {
        FP::tweener->updateTweens();
        s.level->updateTweens();
        s.level->update();
        s.level->render();
        s.stage->render();
    };
    // From rest: the still layers are taken after some frames unchanged.
    for (int i = 0; i < 12; ++i) frame();
    CacheSweep caches(state.range(1) != 0);
    double composed = 0;
    for (auto _ : state) {
        caches.run(state);
        frame();
        for (const auto& r : s.stage->lastDamage()) composed += r.width * r.height;
    }
    state.counters["atoms"] = double(s.level->atoms.size());
    state.counters["per_atom"] = benchmark::Counter(double(s.level->atoms.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["composed_px"] = benchmark::Counter(composed, benchmark::Counter::kAvgIterations);
    FP::_world = nullptr;
}
// Third argument: with nine corner pieces pulsing among the atoms, as in
// a crowded level of the campaign.
BENCHMARK(BM_LevelAtRestByAtoms)
    ->ArgsProduct({{3, 10, 20, 40}, {0, 1}, {0}})
    ->Args({40, 0, 1})
    ->Args({40, 1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One update while the player walks left and right: steps start, animate
// over 12 updates and end, with the global and level tweens advanced as the
// engine would.
void BM_LevelUpdate(benchmark::State& state) {
    Scene& s = scene();
    int tick = 0;
    for (auto _ : state) {
        const int phase = tick++ % 26;
        MyInput::pressedDirection = phase == 0 ? 37 : phase == 13 ? 39 : 0;
        MyInput::heldDirection = 0;
        FP::tweener->updateTweens();
        s.level->updateTweens();
        s.level->update();
    }
    state.counters["steps"] = static_cast<double>(s.level->puzzle.history().undoStack().size());
}
BENCHMARK(BM_LevelUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
