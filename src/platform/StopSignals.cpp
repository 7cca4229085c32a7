#include "platform/StopSignals.h"

#include <csignal>
#include <mutex>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

volatile std::sig_atomic_t receivedSignal = 0;

void onStop(int sig) { receivedSignal = sig; }

// Caught rather than ignored: the write that raised it fails with EPIPE all
// the same, and a program started from the game (a link opened in the
// browser) gets the default action back, which SIG_IGN would pass on to it.
void onPipeClosed(int) {}

// What each signal did before a guard changed it, and how many guards of
// each kind are in force (only the outermost changes and restores).
struct sigaction caughtBefore[kCount];
int catchingDepth = 0;
struct sigaction immediateBefore[kCount];
int immediateDepth = 0;

// Read in a child right after fork(): set only while a box is up. The
// parent's id is written before the flag is set.
volatile std::sig_atomic_t childrenFollow = 0;
volatile pid_t followedParent = 0;

void inForkedChild() {
    if (!childrenFollow)
        return;
    childrenFollow = 0;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone between the fork and the line above.
    if (::getppid() != followedParent)
        ::_exit(1);
}

// A signal the program was started with ignored (SIGINT for a job a shell
// put in the background, SIGHUP under nohup) stays ignored: it was never
// meant for us.
void setAll(void (*handler)(int), struct sigaction* before) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress comes back at once.
    action.sa_flags = 0;
    for (int i = 0; i < kCount; ++i) {
        ::sigaction(kSignals[i], nullptr, &before[i]);
        if (before[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

void restoreAll(const struct sigaction* before) {
    for (int i = 0; i < kCount; ++i)
        ::sigaction(kSignals[i], &before[i], nullptr);
}

} // namespace

StopSignals::Catching::Catching() {
    if (catchingDepth++ == 0)
        setAll(onStop, caughtBefore);
}

StopSignals::Catching::~Catching() {
    if (--catchingDepth == 0)
        restoreAll(caughtBefore);
}

StopSignals::Immediate::Immediate() {
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, inForkedChild); });
    if (immediateDepth++ == 0) {
        setAll(SIG_DFL, immediateBefore);
        followedParent = ::getpid();
        childrenFollow = 1;
    }
    // Asked to end before the box came up: it does not come up.
    if (const int sig = receivedSignal)
        ::raise(sig);
}

StopSignals::Immediate::~Immediate() {
    if (--immediateDepth == 0) {
        childrenFollow = 0;
        restoreAll(immediateBefore);
    }
}

void StopSignals::survivePipesClosed() {
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);
    if (before.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = onPipeClosed;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

int StopSignals::received() { return receivedSignal; }

void StopSignals::clear() { receivedSignal = 0; }

} // namespace platform
