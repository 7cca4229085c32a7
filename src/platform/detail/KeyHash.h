#pragma once

// Platform-internal: 64-bit keys that tell two pictures apart.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/ColorTransform.h"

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
    // Every multiplier and offset, in that order.
    KeyHash& add(const ColorTransform& ct) {
        return add(ct.redMultiplier).add(ct.greenMultiplier).add(ct.blueMultiplier).add(ct.alphaMultiplier)
            .add(ct.redOffset).add(ct.greenOffset).add(ct.blueOffset).add(ct.alphaOffset);
    }
    KeyHash& add(const std::string& s) { return add(static_cast<uint64_t>(std::hash<std::string>()(s))).add(uint64_t(s.size())); }
    // Large buffers (a full-screen bitmap every frame) go through four
    // independent multiply-rotate lanes, several times quicker than
    // std::hash over the same bytes.
    KeyHash& addBytes(const void* data, size_t size) {
        constexpr uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full;
        auto round = [](uint64_t acc, uint64_t v) {
            acc += v * P2;
            acc = (acc << 31) | (acc >> 33);
            return acc * P1;
        };
        const auto* p = static_cast<const unsigned char*>(data);
        uint64_t lane[4] = {P1 + P2, P2, 0, 0 - P1};
        size_t i = 0;
        for (; i + 32 <= size; i += 32)
            for (int k = 0; k < 4; ++k) {
                uint64_t v;
                std::memcpy(&v, p + i + 8 * k, 8);
                lane[k] = round(lane[k], v);
            }
        for (uint64_t l : lane) add(l);
        for (; i + 8 <= size; i += 8) {
            uint64_t v;
            std::memcpy(&v, p + i, 8);
            add(v);
        }
        for (; i < size; ++i) add(uint64_t(p[i]));
        return add(uint64_t(size));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

} // namespace platform::detail
