#include "platform/detail/ExitWatch.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// Where the watch stands. Armed → Requested (another thread's exit()) →
// Taken (the game's thread says the last words) or GivenUp (the requester
// stopped waiting and ends the process alone); Armed → Taken (an exit() on
// the game's thread). Only the game's thread takes; whoever moves the watch
// on from Requested is the one who ends the process.
enum Phase : uint32_t { Off, Armed, Requested, Taken, GivenUp };

// The phase and the status exit() was given, in one word: the status moves
// with the phase, so that a second exit() cannot overwrite the first's.
constexpr uint64_t word(Phase phase, int status) {
    return uint64_t{phase} << 32 | static_cast<uint32_t>(status);
}
Phase phaseOf(uint64_t w) { return static_cast<Phase>(w >> 32); }
int statusOf(uint64_t w) { return static_cast<int>(static_cast<uint32_t>(w)); }

// Constant-initialized, with nothing to destroy: read while the process ends.
std::atomic<uint64_t> watch{word(Off, 0)};
// The process that armed it: a child forked from it (a failed exec calling
// exit()) has the watch in its copy of memory, but no game to save.
std::atomic<pid_t> gameProcess{0};
std::atomic<int64_t> answerBoundMs{ExitWatch::kAnswerBound.count()};

std::function<void()>& lastWords() {
    // Never destroyed: it is called while the process ends.
    static auto* words = new std::function<void()>();
    return *words;
}

bool armedHere() { return phaseOf(watch.load()) != Off && ::getpid() == gameProcess.load(); }

// The game's thread is the main thread, whose id is the process's.
bool onGameThread() { return ::gettid() == gameProcess.load(); }

// glibc's exit(), or whatever the libraries loaded after the program put in
// its place.
[[noreturn]] void libcExit(int status) {
    using Exit = void (*)(int);
    static const auto next = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    if (next)
        next(status);
    // Not reached in a program linked dynamically, where glibc's is found.
    std::fflush(nullptr);
    ::_exit(status);
}

// Another thread is ending the process, or has taken it on.
[[noreturn]] void waitForTheEnd() {
    for (;;)
        ::pause();
}

// On the game's thread, which took the watch.
[[noreturn]] void endHere(int status) {
    if (const std::function<void()>& words = lastWords())
        words();
    std::fflush(nullptr);
    ::_exit(status);
}

// Takes the watch on the game's thread, with another thread's exit()
// waiting (the first exit() gives the status) or none, and ends the process.
// Returns when not armed.
void endOnGameThread(int status) {
    uint64_t seen = watch.load();
    for (;;) {
        switch (phaseOf(seen)) {
        case Off:
            return;
        case Armed:
            if (watch.compare_exchange_weak(seen, word(Taken, status)))
                endHere(status);
            break;
        case Requested:
            if (watch.compare_exchange_weak(seen, word(Taken, statusOf(seen))))
                endHere(statusOf(seen));
            break;
        case Taken:
            // The last words themselves called exit(): they end here.
            std::fflush(nullptr);
            ::_exit(statusOf(seen));
        case GivenUp:
            waitForTheEnd();
        }
    }
}

// The game's thread may be stuck anywhere, in the middle of a write to
// standard output too: a stream whose lock stays taken is left unflushed
// rather than waited for.
void flushWhatCanBe() {
    for (FILE* stream : {stdout, stderr}) {
        for (int tries = 0; tries < 50; ++tries) {
            if (::ftrylockfile(stream) == 0) {
                std::fflush(stream);
                ::funlockfile(stream);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// exit() on a thread other than the game's: the game's thread says the last
// words, as it alone may touch what they write.
[[noreturn]] void handOver(int status) {
    uint64_t seen = watch.load();
    do {
        if (phaseOf(seen) == Off)
            libcExit(status);
        if (phaseOf(seen) != Armed)
            waitForTheEnd(); // an exit() came first
    } while (!watch.compare_exchange_weak(seen, word(Requested, status)));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerBoundMs.load());
    while (phaseOf(watch.load()) == Requested && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uint64_t requested = word(Requested, status);
    if (!watch.compare_exchange_strong(requested, word(GivenUp, status)))
        waitForTheEnd(); // taken: the last words may take seconds
    flushWhatCanBe();
    ::_exit(status);
}

// glibc's own calls of exit() on the game's thread (error(), err()) go
// straight to its own: it destroys the thread's thread_local objects first,
// this among them, whose handler, registered last, then runs first.
void endNow(int status, void*) { endOnGameThread(status); }

struct Sentinel {
    ~Sentinel() {
        if (armedHere())
            ::on_exit(endNow, nullptr);
    }
};

} // namespace

void ExitWatch::arm() {
    if (::gettid() != ::getpid())
        return;
    thread_local Sentinel sentinel;
    gameProcess = ::getpid();
    uint64_t off = word(Off, 0);
    watch.compare_exchange_strong(off, word(Armed, 0));
}

void ExitWatch::disarm() {
    if (!armedHere() || !onGameThread())
        return;
    uint64_t seen = watch.load();
    for (;;) {
        switch (phaseOf(seen)) {
        case Armed:
            if (watch.compare_exchange_weak(seen, word(Off, 0)))
                return;
            break;
        case Requested:
            if (watch.compare_exchange_weak(seen, word(Taken, statusOf(seen))))
                endHere(statusOf(seen));
            break;
        case GivenUp:
            waitForTheEnd();
        case Off:
        case Taken: // closed by the last words themselves
            return;
        }
    }
}

void ExitWatch::answer() {
    uint64_t seen = watch.load();
    if (phaseOf(seen) != Requested || !onGameThread())
        return;
    if (watch.compare_exchange_strong(seen, word(Taken, statusOf(seen))))
        endHere(statusOf(seen));
}

void ExitWatch::setLastWords(std::function<void()> words) { lastWords() = std::move(words); }

void ExitWatch::setAnswerBound(std::chrono::milliseconds bound) { answerBoundMs = bound.count(); }

} // namespace platform::detail

// Stands in for glibc's exit() for the program and every library it loads
// (the executable exports it: see CMakeLists.txt), the only way to be
// there before the static destructors when a thread we did not create
// calls it.
extern "C" [[noreturn]] void exit(int status) noexcept {
    using namespace platform::detail;
    if (armedHere()) {
        if (onGameThread())
            endOnGameThread(status);
        else
            handOver(status);
    }
    libcExit(status);
}
