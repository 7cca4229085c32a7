// Speed of the puzzle rules: one step with bonding, and the solver's
// throughput and memory per state.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/Direction.h"
#include "rules/Puzzle.h"
#include "rules/Rules.h"
#include "rules/Solver.h"
#include "rules/StepEngine.h"

namespace {

std::shared_ptr<const rules::Board> board(const std::vector<std::string>& rows) {
    rules::TileGrid tiles{};
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            int code = 0;
            switch (rows[y][x]) {
            case '.': code = 5; break;
            case 'H': code = 6; break;
            case 'h': code = 1; break;
            case 'o': code = 2; break;
            case 'c': code = 4; break;
            case 'e': code = 19; break;
            default: code = 0;
            }
            tiles[x][y] = code;
        }
    }
    return std::make_shared<const rules::Board>(tiles, std::vector<rules::LatticePoint>{},
                                                std::vector<rules::LatticePoint>{},
                                                std::vector<rules::LatticePoint>{});
}

// Six atoms: moving right brings the player hydrogen next to the carbon,
// which bonds it; a hydrogen is already bonded to the carbon.
const std::vector<std::string> kSixAtoms = {
    "##########", "#H.c.h...#", "#...h....#", "#.o.....h#", "#........#", "##########",
};

void BM_StepWithBonding(benchmark::State& st) {
    const auto b = board(kSixAtoms);
    const rules::PuzzleState start = rules::Rules::initialState(*b);
    rules::PuzzleState work = start;
    rules::StepEngine engine;
    // Warm up: the first step sizes the engine's scratch lists.
    engine.begin(*b, work, rules::RIGHT);
    for (auto _ : st) {
        work.atoms = start.atoms;
        work.order = start.order;
        work.lifetimeBonds = start.lifetimeBonds;
        work.completed = false;
        const rules::StepResult& r = engine.begin(*b, work, rules::RIGHT);
        benchmark::DoNotOptimize(engine.finish(*b, work).formed.size());
        if (!r.accepted || r.formed.empty()) st.SkipWithError("the step should bond");
    }
}
// The goal is a median of 10 µs or less; repetitions report the median.
BENCHMARK(BM_StepWithBonding)->Repetitions(9)->ReportAggregatesOnly(true);

// The same step as the level world takes it, with the history recording it,
// followed by its undo.
void BM_PuzzleStepAndUndo(benchmark::State& st) {
    rules::Puzzle puzzle(board(kSixAtoms));
    for (auto _ : st) {
        benchmark::DoNotOptimize(puzzle.step(rules::RIGHT).accepted);
        benchmark::DoNotOptimize(puzzle.undo());
    }
}
BENCHMARK(BM_PuzzleStepAndUndo);

// A room with a player hydrogen, an oxygen and two helium atoms. One
// hydrogen cannot fill an oxygen, so the search visits every reachable
// state (about 120 000) before it gives up.
const std::vector<std::string> kRoom = {
    "########", "#H.....#", "#..e...#", "#...o..#", "#.e....#", "#......#", "########",
};

void BM_SolverStates(benchmark::State& st) {
    const auto b = board(kRoom);
    std::size_t states = 0;
    std::size_t bytes = 0;
    for (auto _ : st) {
        const rules::Solver::Result r = rules::Solver::solve(*b);
        states += r.states;
        bytes = r.bytes * 1000 / (r.states ? r.states : 1);
        if (r.status != rules::Solver::Status::UNSOLVABLE) st.SkipWithError("the room should be unsolvable");
    }
    st.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    st.counters["bytes/state"] = static_cast<double>(bytes) / 1000.0;
    st.counters["states"] = static_cast<double>(states / st.iterations());
}
BENCHMARK(BM_SolverStates)->Unit(benchmark::kMillisecond);

} // namespace
