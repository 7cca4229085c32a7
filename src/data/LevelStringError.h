#pragma once

#include <stdexcept>
#include <string>

// A level string that cannot be read: its cells run out, or its compressed
// body is damaged or inflates to far more than a level can hold. The
// level-pack reader catches it per section; everything else reports it.
class LevelStringError : public std::runtime_error {
public:
    explicit LevelStringError(const std::string& message) : std::runtime_error(message) {}
};
