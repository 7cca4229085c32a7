// Checks the built asset folder against tools/gen/assets.list, the list of
// every file the game asks for by name: each is there, loads the way the
// game loads it, keeps the shape its callers rely on, and is in the manifest.
#include <gtest/gtest.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Font.h"
#include "platform/Sound.h"

#ifndef QUORVANE_SOURCE_DIR
#define QUORVANE_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using platform::Assets;

struct Listed {
    std::string path, type, origin;
};

// The rows of assets.list; '#' starts a comment only at the start of a row.
const std::vector<Listed>& listed() {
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

std::vector<std::string> pathsOfType(const std::string& type) {
    std::vector<std::string> out;
    for (const auto& row : listed())
        if (row.type == type) out.push_back(row.path);
    return out;
}

// PCM samples of a WAV as SDL reads it, scaled to [-1, 1].
struct Pcm {
    SDL_AudioSpec spec{};
    std::vector<double> samples;
};

Pcm loadPcm(const std::string& assetPath) {
    Pcm pcm;
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(Assets::path(assetPath).c_str(), &pcm.spec, &raw, &length)) {
        ADD_FAILURE() << assetPath << ": " << SDL_GetError();
        return pcm;
    }
    if (pcm.spec.format == AUDIO_S16LSB) {
        const auto* s = reinterpret_cast<const int16_t*>(raw);
        for (Uint32 i = 0; i < length / 2; ++i) pcm.samples.push_back(s[i] / 32768.0);
    }
    SDL_FreeWAV(raw);
    return pcm;
}

double peakOf(const std::vector<double>& s) {
    double p = 0;
    for (double v : s) p = std::max(p, std::abs(v));
    return p;
}

} // namespace

TEST(Assets, EveryListedFileIsInTheAssetFolder) {
    ASSERT_GT(listed().size(), 50u) << "assets.list not found or empty under " << QUORVANE_SOURCE_DIR;
    std::vector<std::string> missing;
    for (const auto& row : listed()) {
        std::error_code ec;
        // The migration list is empty until a shipped level changes.
        const bool mayBeEmpty = row.path == "levels/CHANGES.txt";
        if (!Assets::exists(row.path) || (!mayBeEmpty && fs::file_size(Assets::path(row.path), ec) == 0))
            missing.push_back(row.path);
    }
    EXPECT_TRUE(missing.empty()) << "missing or empty: " << ::testing::PrintToString(missing);
}

TEST(Assets, PicturesDecodeAtTheSizesTheirCallersAssume) {
    std::map<std::string, std::pair<int, int>> size;
    for (const auto& path : pathsOfType("image")) {
        std::shared_ptr<platform::BitmapData> bitmap;
        try {
            bitmap = Assets::getBitmapData(path, false);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        size[path] = {bitmap->width(), bitmap->height()};
        bool drawn = false;
        for (int y = 0; y < bitmap->height() && !drawn; ++y)
            for (int x = 0; x < bitmap->width() && !drawn; ++x) drawn = (bitmap->getPixel32(x, y) >> 24) != 0;
        EXPECT_TRUE(drawn) << path << " is blank";
    }
    ASSERT_FALSE(size.empty());

    // Frames 0 to 4 of the button strip are used, each a square as tall as the strip.
    const auto [bw, bh] = size["images/buttons.png"];
    ASSERT_GT(bh, 0);
    EXPECT_EQ(bw % bh, 0);
    EXPECT_GE(bw / bh, 5);
    // Code c of the small tile sheet sits in column c mod 5, row c div 5.
    const auto [tw, th] = size["images/tiles-small.png"];
    EXPECT_EQ(tw / 5, th / 6);
    EXPECT_EQ(tw % 5, 0);
    // The atom emblem is drawn into a square.
    EXPECT_EQ(size["images/sigil-solution.png"].first, size["images/sigil-solution.png"].second);
    // Pad pictures are square, and the large set is scaled by half the factor of the small one.
    for (const char* name : {"a", "b", "x", "y", "back", "start", "lb", "rb", "lt", "rt"}) {
        const auto small = size[std::string("images/xbox/") + name + ".png"];
        const auto large = size[std::string("images/xbox/large/") + name + ".png"];
        EXPECT_EQ(small.first, small.second) << name;
        EXPECT_EQ(large.first, 2 * small.first) << name;
        EXPECT_EQ(large.second, 2 * small.second) << name;
    }
}

TEST(Assets, SoundsAreShortCleanMonoPcm) {
    for (const auto& path : pathsOfType("sound")) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(Assets::getSound(path, false));
        const Pcm pcm = loadPcm(path);
        ASSERT_EQ(pcm.spec.format, AUDIO_S16LSB);
        ASSERT_EQ(pcm.spec.channels, 1);
        ASSERT_FALSE(pcm.samples.empty());
        const double seconds = double(pcm.samples.size()) / pcm.spec.freq;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 5.0);
        const double peak = peakOf(pcm.samples);
        EXPECT_GT(peak, 0.1) << "nearly silent";
        EXPECT_LT(peak, 0.99) << "clipped";
        // Starting or stopping away from zero clicks.
        EXPECT_LT(std::abs(pcm.samples.front()), 0.02);
        EXPECT_LT(std::abs(pcm.samples.back()), 0.02);
    }
}

// The game starts a fresh copy of a stem once the playing one is within
// 3.025 s of its end and lets the old one play out. So every stem must end
// with that long a copy of its own opening, fading out as the fresh copy
// fades in; all stems share one length and rate so they stay in step.
TEST(Assets, MusicStemsEndWithTheirOpeningFadingOut) {
    const auto stems = pathsOfType("music");
    ASSERT_EQ(stems.size(), 7u);
    size_t length = 0;
    int rate = 0;
    for (const auto& path : stems) {
        SCOPED_TRACE(path);
        const Pcm pcm = loadPcm(path);
        ASSERT_EQ(pcm.spec.format, AUDIO_S16LSB);
        ASSERT_EQ(pcm.spec.channels, 1);
        if (!length) length = pcm.samples.size(), rate = pcm.spec.freq;
        EXPECT_EQ(pcm.samples.size(), length);
        EXPECT_EQ(pcm.spec.freq, rate);
        const size_t overlap = size_t(3.025 * pcm.spec.freq);
        const double seconds = double(pcm.samples.size()) / pcm.spec.freq;
        ASSERT_GT(seconds, 30.0);
        EXPECT_LT(seconds, 65.0);
        const double peak = peakOf(pcm.samples);
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(peak, 0.99);

        const size_t loop = pcm.samples.size() - overlap;
        double worst = 0;
        for (size_t i = 0; i < overlap; ++i) {
            const double fade = 1.0 - double(i) / overlap;
            worst = std::max(worst, std::abs(pcm.samples[loop + i] - pcm.samples[i] * fade));
        }
        EXPECT_LE(worst, 2.0 / 32768) << "the overlap does not repeat the opening";
    }
}

TEST(Assets, FontsRegisterWithTheFamilyOfTheirRole) {
    // The CJK roles must each get their own language's face, not the
    // collection's first one.
    const std::map<std::string, std::string> cjk = {{"fonts/NotoSansJP-Light.otf", "JP"},
                                                    {"fonts/NotoSansKR-Light.otf", "KR"},
                                                    {"fonts/NotoSansSC-Light.otf", "SC"}};
    const auto fonts = pathsOfType("font");
    ASSERT_EQ(fonts.size(), 9u);
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        const std::string name = "asset-test:" + path;
        ASSERT_NO_THROW(platform::Font::registerFont(name, Assets::path(path)));
        const std::string family = platform::Font::familyFor(name);
        EXPECT_FALSE(family.empty());
        if (cjk.count(path)) {
            EXPECT_NE(family.find("CJK " + cjk.at(path)), std::string::npos) << family;
        }
    }
}

TEST(Assets, ManifestListsEveryAssetWithTypeAndSize) {
    nlohmann::json manifest;
    ASSERT_NO_THROW(manifest = nlohmann::json::parse(Assets::getText("manifest/default.json")));
    std::map<std::string, std::pair<std::string, uintmax_t>> entries;
    for (const auto& a : manifest.at("assets")) {
        const auto path = a.at("path").get<std::string>();
        entries[path] = {a.at("type").get<std::string>(), a.at("size").get<uintmax_t>()};
        std::error_code ec;
        EXPECT_EQ(fs::file_size(Assets::path(path), ec), entries[path].second) << path;
    }
    for (const auto& row : listed()) {
        if (!Assets::exists(row.path)) continue;  // reported by the presence test
        const auto it = entries.find(row.path);
        if (it == entries.end()) {
            ADD_FAILURE() << "not in the manifest: " << row.path;
            continue;
        }
        EXPECT_EQ(it->second.first, row.type) << row.path;
    }
}
