#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "support/TestFiles.h"

extern char** environ;

// The built game run as a program of its own, as a player starts it, for
// tests that end it from outside or watch its window from another client.
namespace testsupport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a step may take before the test gives up on it: far more than
// any of them needs, also on a busy machine, so that only a program that
// never does what the test waits for fails.
constexpr auto PATIENCE = std::chrono::seconds(20);

// How a game is started, beyond its arguments.
struct GameStart {
    // As nohup starts a program.
    bool hangUpIgnored = false;
    // Standard error, where the game logs, goes into a pipe that nobody
    // reads any more (standard output, where it tells its frames to the
    // test, still to its file).
    bool readerGone = false;
    // The X display it opens its window on; the test program's when empty.
    std::string display;
    // The folder of the game started; the built one when empty.
    fs::path folder;
    // Variables set for the game, as "NAME=value".
    std::vector<std::string> variables;
};

// The built game, started with the arguments in its own folder, its store
// under `home`; standard output and error go to files beside `home`.
struct GameProcess {
    pid_t pid = -1;
    fs::path errors, output;

    GameProcess(const fs::path& home, const std::vector<std::string>& arguments, const GameStart& start = {}) {
        const bool hangUpIgnored = start.hangUpIgnored, readerGone = start.readerGone;
        const fs::path bin = start.folder.empty() ? testProgramFolder() : start.folder;
        const std::string program = (bin / "quorvane").string();
        errors = home.parent_path() / (home.filename().string() + ".stderr");
        output = home.parent_path() / (home.filename().string() + ".stdout");
        const std::string out = output.string();
        // Everything the child needs is made before the fork.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0 &&
                entry.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
                (start.display.empty() ||
                 (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)))
                env.push_back(entry);
        }
        if (!start.display.empty()) env.push_back("DISPLAY=" + start.display);
        env.insert(env.end(), start.variables.begin(), start.variables.end());
        env.push_back("HOME=" + home.string());
        env.push_back("XDG_DATA_HOME=" + (home / "xdg").string());
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string dir = bin.string(), err = errors.string();
        int output[2] = {-1, -1};
        if (readerGone && ::pipe(output) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
            if (readerGone) {
                if (::dup2(output[1], 2) < 0) ::_exit(126);
                ::close(output[0]);
                ::close(output[1]);
            }
            // The test runner may have left the signals blocked or ignored.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGHUP, hangUpIgnored ? SIG_IGN : SIG_DFL);
            std::signal(SIGPIPE, SIG_DFL);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        // The reader goes before the game has written a line.
        if (readerGone) {
            ::close(output[0]);
            ::close(output[1]);
        }
    }
    ~GameProcess() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove(errors, ignored);
        fs::remove(output, ignored);
    }

    // The wait status once the program has ended, or nothing after PATIENCE.
    std::optional<int> waitForEnd() {
        const auto until = Clock::now() + PATIENCE;
        while (Clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // Waits until the game has stopped itself (see STOP_AT_WINDOW), for
    // PATIENCE at most; false when it never did, or ended instead.
    bool waitForStop() {
        const auto until = Clock::now() + PATIENCE;
        while (Clock::now() < until) {
            int status = 0;
            const pid_t seen = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
            if (seen == pid && WIFSTOPPED(status)) return true;
            if (seen == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string stderrText() const { return readFile(errors); }
    std::string stdoutText() const { return readFile(output); }
};

// A process has ended: gone, or a zombie no one has reaped yet.
inline bool ended(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return stat.empty() || close == std::string::npos || stat.compare(close + 1, 3, " Z ") == 0;
}

// Waits until `done` holds, for PATIENCE at most; false when it never did.
template <class F>
inline bool eventually(F done) {
    const auto until = Clock::now() + PATIENCE;
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

} // namespace testsupport
