// A test program that dies of a signal says where: the signal and the call
// stack go to standard error before the signal ends the program as it
// would have. A crash seen once in a parallel run can then be traced from
// its log (addr2line -e test_game OFFSET turns each "+0x..." into a line).
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

void report(int sig) {
    const char* name = sig == SIGFPE    ? "SIGFPE"
                       : sig == SIGSEGV ? "SIGSEGV"
                       : sig == SIGBUS  ? "SIGBUS"
                       : sig == SIGILL  ? "SIGILL"
                                        : "signal";
    const char head[] = "\n*** test program died of ";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    (void)!write(STDERR_FILENO, name, std::strlen(name));
    (void)!write(STDERR_FILENO, "; call stack:\n", 14);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    signal(sig, SIG_DFL);
    raise(sig);
}

const bool installed = [] {
    // backtrace() loads its unwinder on first use; done here, not in the
    // handler.
    void* warm[1];
    backtrace(warm, 1);
    struct sigaction action {};
    action.sa_handler = report;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) sigaction(sig, &action, nullptr);
    return true;
}();

} // namespace
