// Start-up time: from launching the game to its first drawn frame of the
// first screen. Each run starts the real program under the current display
// (run it under Xvfb), with a fresh store, and waits for the line it prints
// when that frame is shown; the program leaves right after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Milliseconds until the first frame, or a negative number when the game
// failed or took longer than ten seconds.
double launchOnce(const fs::path& storeHome) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("QUORVANE_EXIT_AFTER_FIRST_FRAME", "1", 1);
        setenv("XDG_DATA_HOME", storeHome.c_str(), 1);
        execl(QUORVANE_GAME_PATH, QUORVANE_GAME_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    double elapsed = -1;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.find("first frame") != std::string::npos) {
            elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            break;
        }
    }
    close(out[0]);
    if (elapsed < 0)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return elapsed;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display: run under Xvfb with DISPLAY set");
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("quorvane-bench-startup-" + std::to_string(getpid()));
    for (auto _ : state) {
        fs::remove_all(home); // a first start: no store yet
        const double ms = launchOnce(home);
        if (ms < 0) {
            state.SkipWithError("the game did not show its first frame");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    fs::remove_all(home);
    state.counters["goal_ms"] = 400;
}

BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
