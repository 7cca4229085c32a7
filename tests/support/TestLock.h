#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// A lock that tests running side by side take before they use something
// there is one of for them all (the display's clipboard, say): <name>.lock
// in the tests' temp folder, held until the object goes. When no lock can
// be had, the test runs as it would without one.
class TestLock {
public:
    explicit TestLock(const std::string& name) {
        const char* dir = std::getenv("QUORVANE_TEST_TMP");
        std::error_code ec;
        const std::filesystem::path folder =
            dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path(ec);
        std::filesystem::create_directories(folder, ec);
        fd_ = ::open((folder / (name + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~TestLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    TestLock(const TestLock&) = delete;
    TestLock& operator=(const TestLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace testsupport
