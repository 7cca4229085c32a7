// Memory that fonts take as texts are laid out at many sizes: once at 3,000
// sizes, and over and over at 300 sizes (more than pango's cache of 256
// fontsets holds, so each pass makes them anew). The counters are what the
// run added to the heap (malloc's bytes in use) and to the resident set:
// over the first pass, and for each pass after the second on average (the
// second still adds to pango's caches once). Memory bounded by the sizes in
// use adds next to nothing after that.
//
// Each benchmark runs once and lays out at sizes no other one uses; run one
// at a time (--benchmark_filter) for figures free of the other's.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Assets.h"
#include "platform/Font.h"
#include "platform/TextField.h"

using namespace platform;

namespace {

double heapBytes() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Lays a short text out at `sizes` sizes from `first` px up, `step` apart.
void layOut(int sizes, double first, double step) {
    for (int i = 0; i < sizes; ++i) {
        auto t = std::make_shared<TextField>();
        t->setDefaultTextFormat(TextFormat("bench-mem-sans", first + i * step, 0x102040));
        t->setText("Atoms bond 0123");
        benchmark::DoNotOptimize(t->textWidth());
    }
}

void reportGrowth(benchmark::State& state, int passes, double first, double step) {
    Font::registerFont("bench-mem-sans", Assets::path("fonts/DejaVuSans.ttf"));
    layOut(1, 12, 1); // the font read, the first map made
    const int sizes = int(state.range(0));
    // Heap and resident bytes before the passes, after the first and after
    // the second.
    double heap[3] = {heapBytes(), 0, 0}, rss[3] = {residentBytes(), 0, 0};
    for (auto _ : state) {
        for (int pass = 0; pass < passes; ++pass) {
            layOut(sizes, first, step);
            if (pass < 2) {
                heap[pass + 1] = heapBytes();
                rss[pass + 1] = residentBytes();
            }
        }
    }
    const double mb = 1024.0 * 1024.0;
    state.counters["first_pass_heap_MB"] = (heap[1] - heap[0]) / mb;
    state.counters["first_pass_rss_MB"] = (rss[1] - rss[0]) / mb;
    if (passes > 2) {
        state.counters["later_pass_heap_KB"] = (heapBytes() - heap[2]) / 1024.0 / (passes - 2);
        state.counters["later_pass_rss_KB"] = (residentBytes() - rss[2]) / 1024.0 / (passes - 2);
    }
}

void BM_TextLaidOutAtManySizes(benchmark::State& state) { reportGrowth(state, 1, 100, 0.1); }
BENCHMARK(BM_TextLaidOutAtManySizes)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TextLaidOutAgainAtSizes(benchmark::State& state) { reportGrowth(state, 10, 6, 0.25); }
BENCHMARK(BM_TextLaidOutAgainAtSizes)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
