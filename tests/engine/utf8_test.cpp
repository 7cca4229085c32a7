/*
 * Checks that appendUtf8 puts a code point's one to four bytes after the text already in the
 * string, and writes U+FFFD for a value that is no character.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/utils/Utf8.h"

using net::reruveruz::utils::appendUtf8;

TEST(Utf8, EncodesEachLengthAndReplacesWhatIsNoCharacter) {
    struct Case {
        char32_t code;
        std::string bytes;
    };
    const Case cases[] = {
        {U'A', "A"},
        {U'é', "\xC3\xA9"},
        {U'ア', "\xE3\x82\xA2"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},   // a lone surrogate
        {0x110000, "\xEF\xBF\xBD"}, // past the last code point
    };
    for (const auto& c : cases) {
        // Not empty, so overwriting instead of appending would show.
        std::string out = "x";
        appendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.code);
    }
}
