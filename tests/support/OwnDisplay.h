#pragma once

#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// An X server of the test's own, on a display that no other test uses, for
// a window whose display the test takes away. None when Xvfb cannot start.
class OwnDisplay {
public:
    OwnDisplay() {
        int told[2] = {-1, -1};
        if (::pipe(told) != 0) return;
        const pid_t test = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            // The server goes with the process that started it, however that
            // ends (a death test's child at its deadline, say), and holds
            // none of its files: a pipe the test program waits on to close
            // would otherwise stay open as long as the server runs.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != test) ::_exit(1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
            }
            // Xvfb takes the first free display and writes its number.
            if (::dup2(told[1], 3) != 3) ::_exit(127);
            ::close_range(4, ~0U, 0);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(told[1]);
        std::string number;
        pollfd wait{told[0], POLLIN, 0};
        char c = 0;
        // Far more than a start needs, also on a machine whose processors
        // and disk are busy with other work.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid > 0 && std::chrono::steady_clock::now() < until && ::poll(&wait, 1, 100) >= 0) {
            if (!(wait.revents & (POLLIN | POLLHUP))) continue;
            if (::read(told[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(told[0]);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) name = ":" + number;
    }
    ~OwnDisplay() { kill(SIGKILL); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    explicit operator bool() const { return !name.empty(); }
    // The server goes, and every connection to it breaks.
    void kill(int sig) {
        if (pid <= 0) return;
        ::kill(pid, sig);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string name; // ":N"

private:
    pid_t pid = -1;
};

} // namespace testsupport
