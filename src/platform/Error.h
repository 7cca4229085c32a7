#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one exception type the platform throws for bad input it cannot use:
// a missing or corrupt asset, a file that is not what it claims to be.
// The message is written for a person reading a log or an error box.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace platform
