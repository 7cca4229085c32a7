#pragma once

#include <string_view>

// The salt of the report hash: a report's hash is the MD5 of the message
// followed by this text, so the report server can tell our reports from
// hand-made ones. Nothing else in the program uses it.
struct Secret {
    static constexpr std::string_view SALT = "Qv7-mol3cule-r3port-x94k";
    static_assert(SALT.size() == 24);
};
