#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// How many times `piece` stands in `text`, none overlapping.
inline std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

} // namespace testsupport
