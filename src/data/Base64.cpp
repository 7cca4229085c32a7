/*
 * Turns each 3 bytes into 4 characters of 6 bits and back. Encoding indexes the alphabet; decoding
 * uses a reverse table built from the same string at compile time, so the two stay in step. The
 * decoder gathers sextets in a group of four, which flushGroup turns into bytes.
 */
#include "data/Base64.h"

#include <array>

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet get -1, because 0 is the value of 'A'.
constexpr std::array<int, 256> makeValues() {
    std::array<int, 256> values{};
    for (int& v : values) {
        v = -1;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> kValues = makeValues();

// Appends the whole bytes that `count` sextets (2 to 4) of a group hold.
void flushGroup(const std::array<int, 4>& group, int count, std::vector<std::uint8_t>& out) {
    // Two sextets hold one whole byte and the 4 spare bits are dropped; a lone sextet yields
    // nothing. "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110.
    if (count >= 2) {
        out.push_back(static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)));
    }
    if (count >= 3) {
        out.push_back(static_cast<std::uint8_t>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
    }
    if (count >= 4) {
        out.push_back(static_cast<std::uint8_t>(((group[2] & 0x03) << 6) | group[3]));
    }
}

} // namespace

std::string Base64::encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // With no rest nothing is added. Unused low bits are written as zero: a single byte 77 becomes
    // "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64::decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::array<int, 4> group{};
    int count = 0;
    for (const char c : text) {
        // An earlier '=' has the value -1 in the table, so it is skipped and decoding goes on.
        if (c == '=' && count >= 2) {
            // Padding in the third or fourth place ends the data.
            flushGroup(group, count, out);
            return out;
        }
        const int value = kValues[static_cast<unsigned char>(c)];
        if (value < 0) {
            continue;
        }
        group[count++] = value;
        if (count == 4) {
            flushGroup(group, 4, out);
            count = 0;
        }
    }
    // Text without padding ends here with 0 to 3 sextets; older entries beyond `count` are not
    // read.
    flushGroup(group, count, out);
    return out;
}
