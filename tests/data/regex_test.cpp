/*
 * Checks replaceAll and split of Regex on line ends and blank lines, and the section splitting of
 * LevelText on bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/LevelText.h"
#include "data/Regex.h"

namespace {

TEST(Regex, ReplacesAndSplitsAtEveryMatch) {
    const Regex lineEnd("\\r\\n?");
    EXPECT_EQ(lineEnd.replaceAll("a\r\nb\rc\n\r\rd", "\n"), "a\nb\nc\n\n\nd");
    EXPECT_EQ(lineEnd.replaceAll("", "\n"), "");

    const Regex blankLines("\\n{2,}");
    // A single newline separates nothing and a run of four separates once; a match at the very
    // start leaves an empty first piece.
    EXPECT_EQ(blankLines.split("a\nb\n\nc\n\n\n\nd"), (std::vector<std::string>{"a\nb", "c", "d"}));
    EXPECT_EQ(blankLines.split("\n\na"), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(blankLines.split(""), std::vector<std::string>{""});

    // A pattern that can match nothing at all still ends and splits nothing.
    EXPECT_EQ(Regex("x*").split("abc"), std::vector<std::string>{"abc"});
}

TEST(Regex, TextThatIsNoValidUtf8IsReadAsItStands) {
    // The line holding only a space and a tab parts two sections just as an empty line does.
    const std::string text = "\xff\xfe\n\n\xc3(\n \t\n\x80";
    EXPECT_EQ(LevelText::splitSections(LevelText::normalise(text)),
              (std::vector<std::string>{"\xff\xfe", "\xc3(", "\x80"}));
}

TEST(Regex, ABadPatternIsRefused) { EXPECT_THROW(Regex("(unclosed"), std::invalid_argument); }

} // namespace
