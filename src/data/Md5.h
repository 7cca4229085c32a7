#pragma once

#include <string>
#include <string_view>

// MD5 digests as 32 lower-case hexadecimal digits: the identity of a level
// and the key of its completion marks.
class Md5 {
public:
    static std::string hex(std::string_view text);
};
