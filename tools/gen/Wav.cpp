/*
 * Writes a 44-byte header and then the samples, all through put() so that the byte order does not
 * depend on the machine.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace quorvane::gen {

namespace {

void put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xFF));  // little-endian
}

} // namespace

void writeWav(const std::string& file, const Signal& signal) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const uint32_t dataBytes = uint32_t(signal.samples.size() * 2);
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes of the file: 1000 samples give 2000 data bytes and
    // 2036 here.
    put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);                         // fmt chunk size
    put(out, 1, 2);                          // PCM
    put(out, 1, 2);                          // mono
    put(out, uint32_t(signal.rate), 4);
    put(out, uint32_t(signal.rate) * 2, 4);  // bytes per second
    put(out, 2, 2);                          // block align
    put(out, 16, 2);                         // bits per sample
    out.write("data", 4);
    put(out, dataBytes, 4);
    for (double v : signal.samples) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        // The mask keeps the two's complement low half, so -1.0 becomes -32767 and is stored as
        // 0x8001.
        put(out, uint32_t(s) & 0xFFFF, 2);
    }
    if (!out) throw std::runtime_error("cannot write " + file);
}

} // namespace quorvane::gen
