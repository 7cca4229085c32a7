#include "platform/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char* PlainFile::kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return "a plain file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something else";
}

namespace {

bool notPlain(mode_t mode, std::string& problem) {
    if (S_ISREG(mode))
        return false;
    problem = std::string("is ") + PlainFile::kindOf(mode) + ", not a plain file";
    return true;
}

bool tooLarge(off_t size, std::size_t maxBytes, std::string& problem) {
    if (size >= 0 && static_cast<unsigned long long>(size) <= maxBytes)
        return false;
    problem = "is larger than " + PlainFile::sizeText(maxBytes);
    return true;
}

} // namespace

std::string PlainFile::sizeText(std::size_t bytes) {
    constexpr std::size_t KiB = 1024, MiB = 1024 * 1024;
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= KiB && bytes % KiB == 0)
        return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool PlainFile::read(const std::string& path, std::string& text, std::string& problem, std::size_t maxBytes) {
    text.clear();
    // Looked at before it is opened: opening a device may already do
    // something, and what is no plain file is not opened at all.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        problem = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (notPlain(st.st_mode, problem) || tooLarge(st.st_size, maxBytes, problem))
        return false;

    // Not blocking: should a named pipe take the file's place in between,
    // opening it returns at once, and the descriptor's own kind refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (notPlain(st.st_mode, problem) || tooLarge(st.st_size, maxBytes, problem)) {
        ::close(fd);
        return false;
    }

    // Read to the end, however the size changed since it was measured, but
    // never past the limit.
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > maxBytes)
                break;
            text.resize(std::min(maxBytes + 1, text.size() + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            problem = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            text.clear();
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    if (done > maxBytes) {
        text.clear();
        problem = "is larger than " + sizeText(maxBytes);
        return false;
    }
    return true;
}

} // namespace platform
