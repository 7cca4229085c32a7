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
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
            }
            ::close(told[0]);
            // The server goes with the process that started it, however
            // that ends (a death test's child ends with _Exit): left
            // running, it would hold open what the child inherited.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            // Xvfb takes the first free display and writes its number.
            const std::string fd = std::to_string(told[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(told[1]);
        std::string number;
        pollfd wait{told[0], POLLIN, 0};
        char c = 0;
        // Far more than a start needs, on a machine under load too.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
