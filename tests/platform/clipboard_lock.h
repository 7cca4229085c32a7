#pragma once

// The system clipboard is one per display, and the window tests run side by
// side on one display. A test that puts text there and reads it back holds
// this lock meanwhile, so no other test's copy lands in between.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

class ClipboardLock {
public:
    ClipboardLock() {
        const char* dir = std::getenv("QUORVANE_TEST_TMP");
        std::error_code ec;
        const std::filesystem::path folder =
            dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path(ec);
        std::filesystem::create_directories(folder, ec);
        fd_ = ::open((folder / "clipboard.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return; // no lock to be had: the test runs as before
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ClipboardLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int fd_ = -1;
};
