#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A compiled regular expression (PCRE2, UTF-8 text) for the text readers of
// the level data: replacing every match and splitting at every match. A
// pattern that does not compile is a programming error and throws
// std::invalid_argument; matching never throws.
class Regex {
public:
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Every match replaced by `replacement` (taken literally).
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

    // The text between matches; a text without a match is one piece, and an
    // empty text gives one empty piece.
    std::vector<std::string> split(std::string_view text) const;

private:
    struct Code;
    std::unique_ptr<Code> code_;
};
