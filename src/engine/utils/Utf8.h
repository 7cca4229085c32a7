#pragma once

#include <string>

namespace net::reruveruz::utils {

// Appends one code point to a UTF-8 string. Surrogates and values past
// U+10FFFF are not characters: they become U+FFFD rather than bytes no
// reader would accept.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace net::reruveruz::utils
