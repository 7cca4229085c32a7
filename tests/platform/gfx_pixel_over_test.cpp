#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/detail/PixelOver.h"

using namespace platform::detail;

namespace {

// Premultiplied pixels of every kind a row meets: runs of clear and of
// opaque ones (passed over or copied four or eight at a time), and
// half-transparent ones among them.
std::vector<uint32_t> row(std::mt19937& random, size_t n) {
    std::vector<uint32_t> pixels(n);
    const int kind = int(random() % 4);
    for (uint32_t& p : pixels) {
        const uint32_t pick = random() % 8;
        uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : pick < 2 ? 0 : pick < 4 ? 255 : random() % 256;
        const auto channel = [&] { return a == 0 ? 0u : uint32_t(random() % (a + 1)); };
        p = (a << 24) | (channel() << 16) | (channel() << 8) | channel();
    }
    return pixels;
}

// Each pixel alone, at a strength m of 255, as cairo lays a picture
// through a mask of one alpha.
uint32_t laidAt(uint32_t s, uint32_t d, uint32_t m) {
    if (!s) return d;
    uint32_t rb = (s & 0x00FF00FFu) * m + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((s >> 8) & 0x00FF00FFu) * m + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return over(ag | rb, d);
}

} // namespace

// Rows are laid several pixels at a time, eight where the processor allows:
// every length, offset and strength must give what each pixel laid alone
// gives.
TEST(GfxPixelOver, RowsLayEveryPixelAsItWouldBeLaidAlone) {
    std::mt19937 random(60);
    for (uint32_t strength : {255u, 254u, 200u, 128u, 1u}) {
        for (size_t n = 0; n <= 41; ++n) {
            for (size_t offset : {size_t(0), size_t(1), size_t(3)}) {
                const std::vector<uint32_t> source = row(random, n + offset), beneath = row(random, n + offset);
                std::vector<uint32_t> laid = beneath;
                if (strength == 255) overRow(source.data() + offset, laid.data() + offset, n);
                else overRowAt(source.data() + offset, laid.data() + offset, n, strength);
                for (size_t i = 0; i < n + offset; ++i) {
                    const uint32_t s = source[i], d = beneath[i];
                    const uint32_t expected =
                        i < offset ? d : strength == 255 ? (s ? over(s, d) : d) : laidAt(s, d, strength);
                    ASSERT_EQ(laid[i], expected) << "strength " << strength << ", length " << n << ", offset "
                                                 << offset << ", pixel " << i;
                }
            }
        }
    }
}
