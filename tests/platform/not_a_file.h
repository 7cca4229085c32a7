#pragma once

// What can stand where the game expects a file of its own (the save, its
// backup, a level pack): a named pipe that would keep a reader waiting for
// ever, a link to a device that never ends, a folder. The store and the
// program tests put each in place and check that it was refused, and left
// as it was (a link as the store is set aside as a note of where it pointed).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace notafile {

namespace fs = std::filesystem;

struct NotAFile {
    const char* what;
    void (*make)(const fs::path&);
    // What `make` left is still there as it was: never opened, emptied or
    // followed.
    void (*untouched)(const fs::path&);
    // How the reader says why it refused it.
    const char* why;
    bool link = false;
};

using testsupport::readFile;

inline const std::vector<NotAFile>& kinds() {
    static const std::vector<NotAFile> all = {
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p))) << p; },
         "is a named pipe, not a plain file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { EXPECT_EQ(fs::read_symlink(p), "/dev/zero") << p; },
         "is a device, not a plain file", true},
        {"a folder",
         [](const fs::path& p) {
             fs::create_directories(p);
             std::ofstream(p / "inside") << "kept";
         },
         [](const fs::path& p) { EXPECT_EQ(readFile(p / "inside"), "kept") << p; }, "is a folder, not a plain file"},
    };
    return all;
}

// What the set-aside name holds once the store was found to be `kind`: the
// thing itself, moved there as it was, or, for a link, a note of where it
// pointed (a link out of the folder is not kept).
inline void expectSetAside(const NotAFile& kind, const fs::path& aside) {
    if (!kind.link) {
        kind.untouched(aside);
        return;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(aside))) << aside;
    const std::string note = readFile(aside);
    EXPECT_NE(note.find("was a link to /dev/zero, which " + std::string(kind.why)), std::string::npos) << note;
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
}

} // namespace notafile
