#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/Base64.h"
#include "data/LevelData.h"
#include "data/Zlib.h"

namespace datatest {

using Cells = std::map<std::pair<int, int>, int>;

// A level string of format "B" holding exactly these body bytes.
inline std::string rawLevelString(const std::vector<std::uint8_t>& body) {
    return "B" + Base64::encode(Zlib::compress(body));
}

// A floor-filled level with the given cells and corner pieces, as the
// writer encodes it. Tests give each level different cells so that the
// registry sees different levels.
inline std::string makeLevel(const Cells& cells, std::vector<CornerPoint> splitters = {},
                             std::vector<CornerPoint> bonders = {}, std::vector<CornerPoint> rotators = {}) {
    LevelData level;
    level.tiles.emplace(10, 10);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            level.tiles->set(x, y, 5);
        }
    }
    for (const auto& [cell, code] : cells) {
        level.tiles->set(cell.first, cell.second, code);
    }
    level.splitters = std::move(splitters);
    level.bonders = std::move(bonders);
    level.rotators = std::move(rotators);
    return level.toString();
}

// A distinct two-hydrogen level for each index.
inline std::string plainLevel(int index) {
    return makeLevel({{{index % 10, index / 10 % 10}, 6}, {{(index + 5) % 10, 9 - index / 10 % 10}, 1}});
}

// Starts every test with an empty registry and no science text.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelData::levels.clear();
        LevelData::levelPacks.clear();
        LevelData::levelLookup.clear();
        LevelData::assetFolder = "/nonexistent/quorvane-test-assets";
        LevelData::loadScienceFactsFrom("");
    }
};

} // namespace datatest
