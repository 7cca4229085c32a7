#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Base64.h"

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesWithStandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::encode(bytes(plain)), encoded) << plain;
        EXPECT_EQ(Base64::decode(encoded), bytes(plain)) << encoded;
    }
}

TEST(Base64, DecoderIsLenient) {
    const std::pair<std::string, std::string> cases[] = {
        // Characters outside the alphabet are skipped wherever they stand.
        {"Zm 9v\nYm-Fy!", "foobar"},
        // Padding in the third or fourth place ends the data.
        {"Zg==Zm9v", "f"},
        {"Zm8=Zm9v", "fo"},
        // Padding in the first or second place is only a stray character.
        {"=Zm9v", "foo"},
        {"Z=m9v", "foo"},
        // A text that runs out keeps every whole byte decoded so far.
        {"Zm9vYm", "foob"},
        {"Zm9vY", "foo"},
        {"Zm9", "fo"},
    };
    for (const auto& [encoded, plain] : cases) {
        EXPECT_EQ(Base64::decode(encoded), bytes(plain)) << encoded;
    }
}

} // namespace
