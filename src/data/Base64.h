#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Base64 with the standard alphabet and "=" padding. The decoder is lenient
// because level strings arrive through links, chat and clipboards: it skips
// any character outside the alphabet, stops at padding, and keeps every
// whole byte decoded before a text that ends early.
class Base64 {
public:
    static std::string encode(const std::vector<std::uint8_t>& bytes);
    static std::vector<std::uint8_t> decode(std::string_view text);
};
