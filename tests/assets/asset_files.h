// Helpers shared by the asset checks: the rows of tools/gen/assets.list (the
// list of every file the build puts into the asset folder) and WAV files
// read the way SDL reads them.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Assets.h"

#ifndef QUORVANE_SOURCE_DIR
#define QUORVANE_SOURCE_DIR "."
#endif

namespace assetfiles {

struct Listed {
    std::string path, type, origin;
};

// The rows of assets.list; '#' starts a comment only at the start of a row.
inline const std::vector<Listed>& listed() {
    static const std::vector<Listed> rows = [] {
        std::vector<Listed> out;
        std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tools/gen/assets.list");
        for (std::string line; std::getline(in, line);) {
            std::istringstream cells(line);
            Listed row;
            if (!(cells >> row.path >> row.type >> row.origin) || row.path[0] == '#') continue;
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

inline std::vector<std::string> pathsOfType(const std::string& type) {
    std::vector<std::string> out;
    for (const auto& row : listed())
        if (row.type == type) out.push_back(row.path);
    return out;
}

// Mono 16-bit PCM of a WAV as SDL reads it, scaled to [-1, 1]; other
// layouts leave `samples` empty (and the caller's format checks fail).
struct Pcm {
    SDL_AudioSpec spec{};
    std::vector<double> samples;
    double seconds() const { return spec.freq ? double(samples.size()) / spec.freq : 0; }
};

inline Pcm loadPcm(const std::string& assetPath) {
    Pcm pcm;
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(platform::Assets::path(assetPath).c_str(), &pcm.spec, &raw, &length)) {
        ADD_FAILURE() << assetPath << ": " << SDL_GetError();
        return pcm;
    }
    if (pcm.spec.format == AUDIO_S16LSB && pcm.spec.channels == 1) {
        const auto* s = reinterpret_cast<const int16_t*>(raw);
        pcm.samples.reserve(length / 2);
        for (Uint32 i = 0; i < length / 2; ++i) pcm.samples.push_back(s[i] / 32768.0);
    }
    SDL_FreeWAV(raw);
    return pcm;
}

inline double peakOf(const std::vector<double>& s) {
    double p = 0;
    for (double v : s) p = std::max(p, std::abs(v));
    return p;
}

} // namespace assetfiles
