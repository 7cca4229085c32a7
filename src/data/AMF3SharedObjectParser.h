#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/AMF3Document.h"

// Reads a Local Shared Object file (".sol") written with AMF3, as the older
// version of the game kept its settings and progress:
//
//   offset 0     6 bytes   the container's own header and length (not read)
//   offset 6     "TCSO"
//   offset 10    7 bytes   not read
//   offset 17    n         length of the object's name, a signed byte
//   offset 18    n bytes   the name (not used)
//   then         3 bytes   not read
//   then         1 byte    encoding: 3 for AMF3
//   to the end   pairs: a name (an AMF3 string without a type marker), one
//                value with its marker, one padding byte
//
// One AMF3 reader reads every pair, so references reach across pairs. A
// top-level array keeps only its dense part (its value is a List).
class AMF3SharedObjectParser {
public:
    static constexpr std::string_view HEADER_TYPE = "TCSO";
    static constexpr std::size_t HEADER_TYPE_POSITION = 6;
    static constexpr std::size_t HEADER_LENGTH = 17; // where the name's length is
    static constexpr int ENCODING = 3;

    // The file's pairs, or nothing when the header is not that of an AMF3
    // shared object; `problem` then says so ("Invalid Shared Object File!"
    // or "AMF3 Encoding Error!"). A body that cannot be read throws
    // AMF3Error.
    static std::optional<AMF3Document> parse(std::span<const std::uint8_t> bytes, std::string& problem);
};
