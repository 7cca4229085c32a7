#pragma once

#include <stdexcept>
#include <string>

// A level-pack text that cannot be read as a whole (for instance a layout
// far larger than any map). The reader puts the previous registry back
// before it throws this.
class LevelPackError : public std::runtime_error {
public:
    explicit LevelPackError(const std::string& message) : std::runtime_error(message) {}
};
