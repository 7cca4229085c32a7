#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// An X server of the test's own, on a display that no other test uses, for
// a window whose display the test takes away. None when Xvfb cannot start.
// However it ends, it leaves no socket in /tmp/.X11-unix behind (Xvfb
// started with -displayfd writes no lock file): Xvfb removes its socket
// itself only when it ends by SIGTERM (or SIGINT), and a test run would
// otherwise fill the machine with dead displays.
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
            // would otherwise stay open as long as the server runs. It is
            // asked to, so that it takes its socket with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != test) ::_exit(1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
            }
            // Xvfb takes the first free display and writes its number. It
            // does not reset when its last client goes: a window opened
            // again in those moments would have its connection cut.
            if (::dup2(told[1], 3) != 3) ::_exit(127);
            ::close_range(4, ~0U, 0);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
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
        // The server has made its socket by the time it tells its number.
        if (*this && ::lstat(socketPath().c_str(), &socketFile) != 0) socketFile = {};
    }
    ~OwnDisplay() { kill(SIGTERM); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    explicit operator bool() const { return !name.empty(); }
    // The server goes, and every connection to it breaks: at once with
    // SIGKILL, as a crash; with SIGTERM as a session ends it, which it is
    // given a few seconds for before SIGKILL. Either way its socket goes.
    void kill(int sig) {
        if (pid <= 0) return;
        // Debian 12's C library declares pidfd_open without C linkage.
        const int watch = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        ::kill(pid, sig);
        pollfd ended{watch, POLLIN, 0};
        if (sig == SIGKILL || watch < 0 || ::poll(&ended, 1, 5000) != 1) ::kill(pid, SIGKILL);
        if (watch >= 0) ::close(watch);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
        removeLeftSocket();
    }

    std::string name; // ":N"

private:
    std::string socketPath() const { return "/tmp/.X11-unix/X" + name.substr(1); }

    // The socket file a killed server left, when it is still the one it
    // made. A new server may be taking the display number over just then,
    // putting its own socket in place of the old: the number is held here
    // meanwhile as a server holds it, by the abstract name of its socket,
    // which a server binds before anything else and gives up the number
    // for when it cannot.
    void removeLeftSocket() const {
        if (!*this || socketFile.st_ino == 0) return;
        const std::string path = socketPath();
        const int claim = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path + 1, path.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        struct stat now {};
        if (claim >= 0 && ::bind(claim, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
            ::lstat(path.c_str(), &now) == 0 && now.st_dev == socketFile.st_dev && now.st_ino == socketFile.st_ino)
            ::unlink(path.c_str());
        if (claim >= 0) ::close(claim);
    }

    pid_t pid = -1;
    struct stat socketFile {};
};

} // namespace testsupport
