/*
 * Byte-level helpers that hold no state between calls beyond a few compiled patterns. Raw text is
 * meant to pass through normalise first, since splitSections counts only "\n" breaks and so relies
 * on unified line ends and emptied blank lines. The resulting pieces can then be cut further by
 * split and read by the number parsers, which stop at the first character they can't use instead
 * of failing.
 */
#include "data/LevelText.h"

#include <climits>
#include <cstdint>

#include "data/Regex.h"

std::string LevelText::trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string LevelText::normalise(std::string_view text) {
    static const Regex lineEnd("\\r\\n?");
    static const Regex blankLine("(?m)^[ \\t]+$");
    std::string unified = lineEnd.replaceAll(text, "\n");
    // Trailing white space by hand: a pattern anchored at the end would
    // rescan a long run of blanks from every position in it.
    std::size_t end = unified.size();
    while (end > 0 && isSpace(unified[end - 1])) {
        --end;
    }
    unified.resize(end);
    // Emptying these lines lets splitSections see them as breaks: "a\n \t\nb" becomes "a\n\nb",
    // which splits into "a" and "b".
    return blankLine.replaceAll(unified, "");
}

std::vector<std::string> LevelText::splitSections(std::string_view text) {
    static const Regex blankLines("\\n{2,}");
    return blankLines.split(text);
}

std::vector<std::string> LevelText::split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        // An empty separator would match at `start` without ever advancing it, so it is treated as
        // not found and the whole text comes back as one piece.
        const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::optional<int> LevelText::parseInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // The prefix is consumed before any digit is seen, so "0x" alone yields nothing, not 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::int64_t value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        any = true;
        // Growth stops once the value passes INT_MAX, so 64 bits can't overflow however many
        // digits follow. "99999999999" stops at 9999999999 and is clamped below.
        if (value <= INT_MAX) {
            value = value * base + digit;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    // The sign is applied before clamping, so "-2147483648" gives exactly INT_MIN.
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

unsigned LevelText::parseHex(std::string_view text) {
    unsigned value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        // Unlike parseInt this doesn't saturate: with more digits than fit, the leading ones are
        // shifted out.
        value = (value << 4) | digit;
    }
    return value;
}

std::size_t LevelText::utf16Length(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (0x80 to 0xBF) add nothing, so the two bytes C3 A9 count as one unit.
        if (byte < 0x80 || byte >= 0xC0) {
            ++length;
        }
        // Characters beyond the basic plane take two code units.
        if (byte >= 0xF0) {
            ++length;
        }
    }
    return length;
}

// `pos` must lie inside the text. The result is at least 1, so a caller stepping by it moves
// forward.
std::size_t LevelText::utf8CharLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    std::size_t n = 1;
    // A sequence cut short ends at the first byte that doesn't continue it: E2 82 followed by "A"
    // gives 2, not 3.
    while (n < length && pos + n < text.size() &&
           (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

std::string LevelText::toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}
