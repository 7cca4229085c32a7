#pragma once

// Empties the processor's caches between the frames of a benchmark, as the
// rest of the machine empties them while the game waits for its next frame.
// Off, it does nothing and holds no memory.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CacheSweep {
public:
    explicit CacheSweep(bool on) : elsewhere_(on ? 64 << 20 : 0) {}

    // Call at the top of an iteration: the sweep itself is not timed.
    void run(benchmark::State& state) {
        if (elsewhere_.empty()) return;
        state.PauseTiming();
        for (size_t i = 0; i < elsewhere_.size(); i += 64) elsewhere_[i] = uint8_t(elsewhere_[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
    }

private:
    std::vector<uint8_t> elsewhere_;
};
