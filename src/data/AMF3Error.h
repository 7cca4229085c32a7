#pragma once

#include <stdexcept>
#include <string>

// An AMF3 body that cannot be read: it ends early, a length or count is
// larger than the bytes left, a reference points outside its table, the
// values nest too deeply, or it holds something this reader cannot decode.
class AMF3Error : public std::runtime_error {
public:
    explicit AMF3Error(const std::string& message) : std::runtime_error(message) {}
};
