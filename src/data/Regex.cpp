#define PCRE2_CODE_UNIT_WIDTH 8
#include "data/Regex.h"

#include <pcre2.h>

#include <stdexcept>

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

namespace {

// Match data sized for the pattern, freed when it goes out of scope. Each
// call has its own, so one compiled pattern may serve several threads.
struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
        if (!data) {
            throw std::bad_alloc();
        }
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

// Calls `onMatch(start, end)` for every match, left to right. An empty match
// moves on by one character so the walk always ends.
template <class F>
void forEachMatch(const pcre2_code* code, std::string_view text, F onMatch) {
    MatchData match(code);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t offset = 0;
    while (offset <= text.size()) {
        const int rc = pcre2_match(code, subject, text.size(), offset, 0, match.data, nullptr);
        if (rc < 0) {
            return; // no further match (or a matching error: treated the same)
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.data);
        const std::size_t start = ovector[0];
        const std::size_t end = ovector[1];
        onMatch(start, end);
        offset = end > start ? end : end + 1;
    }
}

} // namespace

Regex::Regex(std::string_view pattern) : code_(std::make_unique<Code>()) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &errorOffset, nullptr);
    if (!code_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("bad pattern \"" + std::string(pattern) + "\" at " +
                                    std::to_string(errorOffset) + ": " + reinterpret_cast<const char*>(message));
    }
}

Regex::~Regex() = default;

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    forEachMatch(code_->code, text, [&](std::size_t start, std::size_t end) {
        out.append(text.substr(copied, start - copied));
        out.append(replacement);
        copied = end;
    });
    out.append(text.substr(copied));
    return out;
}

std::vector<std::string> Regex::split(std::string_view text) const {
    std::vector<std::string> pieces;
    std::size_t copied = 0;
    forEachMatch(code_->code, text, [&](std::size_t start, std::size_t end) {
        if (end == start) {
            return; // an empty match splits nothing
        }
        pieces.emplace_back(text.substr(copied, start - copied));
        copied = end;
    });
    pieces.emplace_back(text.substr(copied));
    return pieces;
}
