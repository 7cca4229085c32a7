#include "platform/StoreLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlainFile.h"

namespace platform {

namespace {

struct HeldLock {
    int fd = -1;
    pid_t pid = 0; // the process that took it: a forked child holds nothing
};

// Each lock file is opened once and never closed while held: closing any
// descriptor of a file drops the process's record locks on it.
std::map<std::string, HeldLock>& held() {
    static std::map<std::string, HeldLock> locks;
    return locks;
}

} // namespace

StoreLock::State StoreLock::acquire(const std::string& file, std::string& problem) {
    auto& locks = held();
    if (auto it = locks.find(file); it != locks.end()) {
        if (it->second.pid == ::getpid())
            return State::Held;
        // Inherited through fork(): the descriptor is ours, the lock is not.
        ::close(it->second.fd);
        locks.erase(it);
    }

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (ec) {
        problem = "cannot create " + std::filesystem::path(file).parent_path().string() + ": " + ec.message();
        return State::Unavailable;
    }
    // Looked at before it is opened: a folder, a named pipe or a device
    // there is the player's, and left alone.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        problem = "cannot lock " + file + ": it is " + PlainFile::kindOf(st.st_mode) + ", not a plain file";
        return State::InTheWay;
    }
    // The lock is a plain file of the folder's own. A link in its place
    // could make or lock a file anywhere: it is no lock of ours and goes.
    // Not blocking, and never a terminal of ours, should something else
    // take the file's place in between.
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0 && errno == ELOOP && ::unlink(file.c_str()) == 0)
        fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        const int error = errno;
        problem = "cannot open " + file + ": " + std::strerror(error);
        return error == EISDIR ? State::InTheWay : State::Unavailable;
    }
    if (::fstat(fd, &st) != 0) {
        problem = "cannot lock " + file + ": " + std::strerror(errno);
        ::close(fd);
        return State::Unavailable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "cannot lock " + file + ": it is " + PlainFile::kindOf(st.st_mode) + ", not a plain file";
        return State::InTheWay;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // l_start 0, l_len 0: the whole file
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES) {
            problem = "another copy of the game is using " + std::filesystem::path(file).parent_path().string();
            return State::HeldElsewhere;
        }
        problem = "cannot lock " + file + ": " + std::strerror(error);
        return State::Unavailable;
    }
    locks[file] = HeldLock{fd, ::getpid()};
    return State::Held;
}

void StoreLock::releaseAll() {
    for (auto& [file, lock] : held())
        ::close(lock.fd);
    held().clear();
}

} // namespace platform
