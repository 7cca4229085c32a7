// Start-up time: from launching the game to its first drawn frame of the
// first screen. Each run starts the real program under the current display
// (run it under Xvfb), with a fresh store, and waits for the line it prints
// once that frame is on the window; the program goes on to its next frame,
// whose time shows how long the first screen then stands still, and leaves.
//
// Beside it, the floor: a bare SDL program that opens the same full-screen
// window and shows one frame, through an accelerated renderer and through
// the window surface, launched and timed the same way.
//
// BM_StartInterleaved launches the game, the floor (window surface) and,
// when QUORVANE_COMPARE_GAME names another build of the game, that build,
// one after the other in a turning order, ten times each: a machine whose
// load changes meanwhile weighs on all of them alike. Its counters are the
// means, medians and the worst of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Launch {
    double firstFrame = -1; // milliseconds from the fork, negative when not seen
    double nextFrame = -1;
};

// Runs the program until it has printed `last` (or for ten seconds at most)
// and times the lines "first frame" and "next frame" from the fork.
Launch launchOnce(const char* program, const char* argument, const fs::path& storeHome, const std::string& last) {
    Launch result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("QUORVANE_EXIT_AFTER_FIRST_FRAME", "1", 1);
        setenv("XDG_DATA_HOME", storeHome.c_str(), 1);
        execl(program, program, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    };
    std::string text;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (result.firstFrame < 0 && text.find("first frame") != std::string::npos)
            result.firstFrame = since();
        if (result.nextFrame < 0 && text.find("next frame") != std::string::npos)
            result.nextFrame = since();
        if (text.find(last) != std::string::npos)
            break;
    }
    close(out[0]);
    if (text.find(last) == std::string::npos)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    state.SkipWithError("needs a display: run under Xvfb with DISPLAY set");
    return false;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!haveDisplay(state))
        return;
    const fs::path home = fs::temp_directory_path() / ("quorvane-bench-startup-" + std::to_string(getpid()));
    double nextSum = 0;
    int runs = 0;
    for (auto _ : state) {
        fs::remove_all(home); // a first start: no store yet
        const Launch launch = launchOnce(QUORVANE_GAME_PATH, nullptr, home, "next frame");
        if (launch.firstFrame < 0 || launch.nextFrame < 0) {
            state.SkipWithError("the game did not show its first frames");
            break;
        }
        state.SetIterationTime(launch.firstFrame / 1000.0);
        nextSum += launch.nextFrame;
        ++runs;
    }
    fs::remove_all(home);
    state.counters["goal_ms"] = 400;
    if (runs > 0)
        state.counters["next_frame_ms"] = nextSum / runs;
}

// The bare program, through the renderer (argument "renderer") or the
// window surface ("surface").
void bareSdl(benchmark::State& state, const char* how) {
    if (!haveDisplay(state))
        return;
    const fs::path home = fs::temp_directory_path() / ("quorvane-bench-floor-" + std::to_string(getpid()));
    for (auto _ : state) {
        const Launch launch = launchOnce(QUORVANE_FLOOR_PATH, how, home, "first frame");
        if (launch.firstFrame < 0) {
            state.SkipWithError("the bare program did not show its frame");
            break;
        }
        state.SetIterationTime(launch.firstFrame / 1000.0);
    }
}

void BM_BareSdlRenderer(benchmark::State& state) { bareSdl(state, "renderer"); }
void BM_BareSdlWindowSurface(benchmark::State& state) { bareSdl(state, "surface"); }

struct Tally {
    double sum = 0, worst = 0;
    int runs = 0;
    std::vector<double> all;
    void add(double ms) {
        sum += ms;
        worst = std::max(worst, ms);
        ++runs;
        all.push_back(ms);
    }
    double mean() const { return runs > 0 ? sum / runs : -1; }
    // One launch slowed by the machine weighs less here than in the mean.
    double median() {
        if (all.empty()) return -1;
        std::sort(all.begin(), all.end());
        const size_t n = all.size();
        return n % 2 ? all[n / 2] : (all[n / 2 - 1] + all[n / 2]) / 2;
    }
};

void BM_StartInterleaved(benchmark::State& state) {
    if (!haveDisplay(state))
        return;
    const char* other = std::getenv("QUORVANE_COMPARE_GAME");
    const bool compare = other && *other;
    const fs::path home = fs::temp_directory_path() / ("quorvane-bench-interleaved-" + std::to_string(getpid()));
    Tally game, gameNext, old, oldNext, floor;
    int turn = 0;
    for (auto _ : state) {
        const int kinds = compare ? 3 : 2;
        for (int k = 0; k < kinds; ++k) {
            const int which = (turn + k) % kinds;
            fs::remove_all(home);
            if (which == 0 || which == 2) {
                const Launch l = launchOnce(which == 0 ? QUORVANE_GAME_PATH : other, nullptr, home, "next frame");
                if (l.firstFrame < 0 || l.nextFrame < 0) {
                    state.SkipWithError("a game did not show its first frames");
                    fs::remove_all(home);
                    return;
                }
                (which == 0 ? game : old).add(l.firstFrame);
                (which == 0 ? gameNext : oldNext).add(l.nextFrame - l.firstFrame);
            } else {
                const Launch l = launchOnce(QUORVANE_FLOOR_PATH, "surface", home, "first frame");
                if (l.firstFrame < 0) {
                    state.SkipWithError("the bare program did not show its frame");
                    fs::remove_all(home);
                    return;
                }
                floor.add(l.firstFrame);
            }
        }
        ++turn;
        state.SetIterationTime(game.runs > 0 ? game.sum / game.runs / 1000.0 : 0);
    }
    fs::remove_all(home);
    state.counters["game_first_ms"] = game.mean();
    state.counters["game_first_median_ms"] = game.median();
    state.counters["game_first_worst_ms"] = game.worst;
    state.counters["game_second_after_ms"] = gameNext.mean();
    state.counters["game_second_median_ms"] = gameNext.median();
    state.counters["game_second_worst_ms"] = gameNext.worst;
    state.counters["floor_first_ms"] = floor.mean();
    state.counters["floor_first_median_ms"] = floor.median();
    state.counters["floor_first_worst_ms"] = floor.worst;
    if (compare) {
        state.counters["other_first_ms"] = old.mean();
        state.counters["other_first_median_ms"] = old.median();
        state.counters["other_first_worst_ms"] = old.worst;
        state.counters["other_second_after_ms"] = oldNext.mean();
    }
}

BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareSdlRenderer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareSdlWindowSurface)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartInterleaved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
