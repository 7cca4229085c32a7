#include "platform/detail/ExitWatch.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform::detail {

namespace {

bool isArmed = false;

std::function<void()>& lastWords() {
    // Never destroyed: it is called while the process ends.
    static auto* words = new std::function<void()>();
    return *words;
}

// The first handler exit() runs, with the status it was given; the
// sentinel registers it once.
void endNow(int status, void*) {
    if (const std::function<void()>& words = lastWords())
        words();
    std::fflush(nullptr);
    ::_exit(status);
}

// Destroyed as the main thread's thread_local objects are, which only
// exit() does (returning from main included).
struct Sentinel {
    ~Sentinel() {
        if (isArmed)
            ::on_exit(endNow, nullptr);
    }
};

bool onMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

} // namespace

void ExitWatch::arm() {
    if (!onMainThread())
        return;
    thread_local Sentinel sentinel;
    isArmed = true;
}

void ExitWatch::disarm() { isArmed = false; }

void ExitWatch::setLastWords(std::function<void()> words) { lastWords() = std::move(words); }

} // namespace platform::detail
