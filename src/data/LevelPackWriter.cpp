// Writing the registry as a level-pack text, and pack colour texts.
#include <algorithm>
#include <cstdio>

#include "data/LevelData.h"
#include "data/LevelText.h"

std::string LevelData::writeLevelPack() {
    std::string out = "LEVELPACK VERSION 3\n\n";
    for (std::size_t n = 1; n < levels.size(); ++n) {
        const LevelDataLevel& level = *levels[n];
        // A name made up from the identity is not written, so it is made up
        // again on reading.
        const bool madeUpName = level.name == level.md5.substr(0, 5);
        out += (madeUpName ? std::string() : level.name) + "\t" + level.stringdata + "\n";
    }
    out += "\n";
    out += writeLayout(1) + "\n";
    for (std::size_t p = 2; p < levelPacks.size(); ++p) {
        const LevelDataLevelPack& pack = *levelPacks[p];
        out += pack.name + "\n" + encodeColor(pack.color1) + "\t" + encodeColor(pack.color2) + "\n";
        std::string numbers;
        for (std::size_t n = 1; n < levels.size(); ++n) {
            if (levels[n]->group == static_cast<int>(p)) {
                numbers += (numbers.empty() ? "" : ",") + std::to_string(n);
            }
        }
        out += numbers + "\n\n";
    }
    return out;
}

std::string LevelData::writeLayout(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= levelPacks.size() || !levelPacks[static_cast<std::size_t>(index)]) {
        return "0\t0\t0\t0\n";
    }
    const LevelDataLevelPack& pack = *levelPacks[static_cast<std::size_t>(index)];
    const CellGrid layout = pack.layout.value_or(CellGrid());

    // Only the rectangle from (0, 0) that holds every level is written.
    int width = 0;
    int height = 0;
    for (int y = 0; y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            if (layout.get(x, y) != 0) {
                width = std::max(width, x + 1);
                height = std::max(height, y + 1);
            }
        }
    }
    std::string out = std::to_string(width) + "\t" + std::to_string(height) + "\t" + std::to_string(pack.startLevel) +
                      "\t" + std::to_string(pack.bonusLevelsHeight) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out += std::to_string(layout.get(x, y)) + "\t";
        }
        out += "\n";
    }

    // The reader takes the named cell as the right or lower cell of the
    // pair, while a door made one-way may hold that cell first; so the door
    // is named by its right or lower cell, whatever its orientation.
    std::vector<std::string> doorTexts;
    for (const auto& [key, door] : pack.doors) {
        if (door->booltype) {
            continue;
        }
        const bool acrossColumns = door->ix1 != door->ix2;
        const int x = std::max(door->ix1, door->ix2);
        const int y = std::max(door->iy1, door->iy2);
        doorTexts.push_back(std::to_string(x) + "," + std::to_string(y) + "," + (acrossColumns ? "x" : "y"));
    }
    if (!doorTexts.empty()) {
        std::sort(doorTexts.begin(), doorTexts.end());
        for (std::size_t i = 0; i < doorTexts.size(); ++i) {
            out += (i > 0 ? ";" : "") + doorTexts[i];
        }
        out += "\n";
    }
    return out;
}

std::string LevelData::encodeColor(std::uint32_t color) {
    // Six hexadecimal digits, the form the reader reads.
    char text[7];
    std::snprintf(text, sizeof text, "%06X", color & 0xFFFFFF);
    return text;
}

std::uint32_t LevelData::decodeColor(std::string_view text) {
    constexpr std::string_view kDark = "DARK:";
    if (text.substr(0, kDark.size()) == kDark) {
        return darkenColor(LevelText::parseHex(text.substr(kDark.size())) & 0xFFFFFF);
    }
    return LevelText::parseHex(text) & 0xFFFFFF;
}
