// Reading level strings: the game reads every level of the pack at
// start-up, and the level tool and migrations read many more.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "data/LevelData.h"

namespace {

// 10,000 different levels: walls around floor, a few random atoms and
// corner pieces, written by the game's own writer.
const std::vector<std::string>& levelStrings() {
    // Built on the first call and then shared by both benchmarks, which call this before their
    // timed loops, so generating the levels is never measured.
    static const std::vector<std::string> strings = [] {
        // The fixed seed gives every run of one build the same levels, so timings can be compared.
        std::mt19937 random(1234);
        const int atoms[] = {1, 2, 3, 4, 6, 7, 8, 9, 15, 17, 19};
        std::vector<std::string> out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            LevelData level;
            level.tiles.emplace(10, 10);
            for (int x = 1; x < 9; ++x) {
                for (int y = 1; y < 9; ++y) {
                    level.tiles->set(x, y, 5);
                }
            }
            // Both coordinates fall in 1 to 8, inside the border. Picks may coincide, so a level
            // can end up with fewer than six atoms.
            for (int a = 0; a < 6; ++a) {
                level.tiles->set(1 + static_cast<int>(random() % 8), 1 + static_cast<int>(random() % 8),
                                 atoms[random() % std::size(atoms)]);
            }
            for (int p = 0; p < 3; ++p) {
                // Corners run from 0 to 10, one more than the tile indices 0 to 9.
                level.splitters.push_back({static_cast<double>(random() % 11), static_cast<double>(random() % 11)});
            }
            // Walks the 121 corners in turn: level 25 gets (3, 2), and level 121 starts again at
            // (0, 0).
            level.bonders.push_back({static_cast<double>(i % 11), static_cast<double>(i / 11 % 11)});
            out.push_back(level.toString());
        }
        return out;
    }();
    return strings;
}

void BM_ParseLevelStrings(benchmark::State& state) {
    const std::vector<std::string>& strings = levelStrings();
    for (auto _ : state) {
        for (const std::string& s : strings) {
            // Building and destroying the level are both timed.
            LevelData level(s);
            benchmark::DoNotOptimize(level.atomCounts.data());
        }
    }
    // Counts single levels, so the reported rate is levels per second, not passes over the list.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strings.size()));
}
BENCHMARK(BM_ParseLevelStrings)->Unit(benchmark::kMillisecond);

void BM_WriteLevelStrings(benchmark::State& state) {
    // Parsed ahead of the loop, so that only writing is timed.
    std::vector<LevelData> levels;
    for (const std::string& s : levelStrings()) {
        levels.emplace_back(s);
    }
    for (auto _ : state) {
        for (const LevelData& level : levels) {
            benchmark::DoNotOptimize(level.toString());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(levels.size()));
}
BENCHMARK(BM_WriteLevelStrings)->Unit(benchmark::kMillisecond);

} // namespace
