/*
 * Writes files of 0, 10 and 11 bytes and reads each back under a limit of 10, checking the result,
 * the text and the reason given, then tries a missing file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/PlainFile.h"

using platform::PlainFile;
namespace fs = std::filesystem;

namespace {

TEST(PlainFile, ReadsUpToItsLimitAndNoFurther) {
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    // An empty variable counts as unset, and the process id keeps runs side by side apart.
    const fs::path dir =
        fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) / ("plain-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char* what;
        std::string content;
        bool reads;
        const char* why;
    } cases[] = {
        {"empty", "", true, ""},
        {"at the limit", std::string(10, 'a'), true, ""},
        {"one byte over", std::string(11, 'a'), false, "is larger than 10 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the read.
        std::ofstream(dir / "file", std::ios::binary) << c.content;
        // Starting from "stale" shows that a refused read empties the text.
        std::string text = "stale", problem;
        EXPECT_EQ(PlainFile::read((dir / "file").string(), text, problem, 10), c.reads);
        EXPECT_EQ(text, c.reads ? c.content : "");
        EXPECT_EQ(problem, c.why);
    }
    std::string text, problem;
    EXPECT_FALSE(PlainFile::read((dir / "missing").string(), text, problem));
    EXPECT_EQ(problem, "cannot be opened: No such file or directory");
    EXPECT_EQ(PlainFile::sizeText(PlainFile::MAX_BYTES), "16 MiB");
    fs::remove_all(dir);
}

} // namespace
