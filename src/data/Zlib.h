#pragma once

#include <cstdint>
#include <vector>

// zlib (RFC 1950) streams for the body of a level string.
class Zlib {
public:
    static std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes);

    enum class Status { Ok, Damaged, TooLarge };
    struct Inflated {
        Status status = Status::Damaged;
        std::vector<std::uint8_t> bytes;
    };

    // The inflated bytes of a complete zlib stream (bytes after its end are
    // ignored). A damaged or incomplete stream gives Damaged; one that would
    // inflate to more than maxSize bytes stops there with TooLarge, since a
    // few bytes of text can otherwise expand to gigabytes.
    static Inflated inflate(const std::vector<std::uint8_t>& bytes, std::size_t maxSize);
};
