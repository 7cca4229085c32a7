#pragma once

// Sine tones as WAV files, and the level of one frequency in rendered sound,
// so a test can tell apart sounds playing at once.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace inputtest {

constexpr double kPi = 3.14159265358979323846;

inline void put16(std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}
inline void put32(std::string& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// A mono 16-bit WAV file of a sine tone.
inline std::string toneWav(double hz, double seconds, double amplitude = 0.5, int rate = 44100) {
    const auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    std::string b = "RIFF";
    put32(b, 36 + frames * 2);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate * 2));
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * kPi * hz * i / rate)))));
    return b;
}

// The amplitude of one frequency in the left channel of interleaved stereo
// samples (Goertzel); exact for frequencies with whole cycles in the block.
inline double levelOf(const std::vector<float>& stereo, double hz, int rate = 44100) {
    const std::size_t n = stereo.size() / 2;
    const double w = 2 * kPi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = stereo[2 * i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(n);
}

} // namespace inputtest
