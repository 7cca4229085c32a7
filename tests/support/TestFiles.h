#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

// Whole files read and written byte for byte, for tests that set up or look
// into what the game keeps on disk.
namespace testsupport {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the file with the bytes, making its folder first.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A folder of the test's own in the folder for tests' files
// (QUORVANE_TEST_TMP, else the system's), named after the test and this
// process as the other tests name theirs, so that two runs sharing that
// folder at once never write into the same one. Made empty; removed with
// everything in it when the test is done with it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        path_ = std::filesystem::path(tmp && *tmp ? tmp : std::filesystem::temp_directory_path().string()) /
                (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The folder of the test program, where the build puts the game's assets;
// empty if it cannot be told.
inline std::filesystem::path testProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// A file of the game's assets as built beside the test program.
inline std::string shippedFile(const std::string& path) { return readFile(testProgramFolder() / path); }

// A new path to the game's font `file` (one of the fonts folder beside the
// test program) that no earlier call in this process has given. Fontconfig
// reads a font file once a process, by its path, so a test that needs a font
// read for the first time, however often it has run before, reads it from
// here. A hard link where the folder for tests' files allows one (copies of
// the large fonts on every run would fill the disk), else a copy. They last
// as long as the process, as the faces read from them do.
inline std::string freshFontFile(const std::string& file) {
    static ScratchFolder folder("font-files");
    static int made = 0;
    const std::filesystem::path shipped = testProgramFolder() / "fonts" / file;
    const std::filesystem::path path = folder.path() / (std::to_string(++made) + "-" + file);
    std::error_code noLink;
    std::filesystem::create_hard_link(shipped, path, noLink);
    if (noLink) std::filesystem::copy_file(shipped, path);
    return path.string();
}

#ifdef QUORVANE_SOURCE_DIR
// A file of the source tree, for the test programs told where it is.
inline std::string sourceFile(const std::string& path) {
    return readFile(std::filesystem::path(QUORVANE_SOURCE_DIR) / path);
}
#endif

} // namespace testsupport
