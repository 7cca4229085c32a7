#pragma once

// Platform-internal: 64-bit keys that tell two pictures apart.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace platform::detail {

// Folds values into one key (a multiply-xorshift mix per word).
class KeyHash {
public:
    KeyHash& add(uint64_t v) {
        h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xFF51AFD7ED558CCDull;
        h_ ^= h_ >> 33;
        return *this;
    }
    KeyHash& add(double v) {
        if (v == 0) v = 0; // -0 and 0 draw alike
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return add(bits);
    }
    KeyHash& add(const std::string& s) { return add(static_cast<uint64_t>(std::hash<std::string>()(s))).add(uint64_t(s.size())); }
    KeyHash& addBytes(const void* data, size_t size) {
        return add(static_cast<uint64_t>(std::hash<std::string_view>()(
                       std::string_view(static_cast<const char*>(data), size))))
            .add(uint64_t(size));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

} // namespace platform::detail
