#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text handling shared by the level-pack and science-fact readers.
class LevelText {
public:
    // The white space that trimming removes: tab, line feed, vertical tab,
    // form feed, carriage return and space.
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static std::string trim(std::string_view text);

    // Every "\r\n", then every remaining "\r", becomes "\n".
    static std::string unifyLineEnds(std::string_view text) {
        std::string unified;
        unified.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r') {
                unified += text[i];
                continue;
            }
            unified += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        return unified;
    }

    // Line ends unified to "\n", white space at the end of the text removed,
    // lines of only spaces and tabs emptied.
    static std::string normalise(std::string_view text);

    // Splits at every run of two or more line breaks.
    static std::vector<std::string> splitSections(std::string_view text);

    // Splits at every occurrence of the separator (an empty text gives one
    // empty piece).
    static std::vector<std::string> split(std::string_view text, std::string_view separator);

    // A leading whole number (optional white space, sign and "0x" prefix,
    // then digits; anything after them is ignored), or nothing when there
    // are no digits. Values beyond the int range saturate.
    static std::optional<int> parseInt(std::string_view text);
    static int parseIntOr0(std::string_view text) { return parseInt(text).value_or(0); }

    // The value of the leading hexadecimal digits, or 0 when there are none.
    static unsigned parseHex(std::string_view text);

    // Length in UTF-16 code units, the unit in which a level string's
    // padding is counted.
    static std::size_t utf16Length(std::string_view text);

    // The byte length of the character that starts at `pos` (invalid bytes
    // count as one-byte characters).
    static std::size_t utf8CharLength(std::string_view text, std::size_t pos);

    static std::string toLowerAscii(std::string_view text);
};
