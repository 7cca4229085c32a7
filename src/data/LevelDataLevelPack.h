#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/CellGrid.h"
#include "data/DoorKey.h"
#include "data/LevelDataDoorInfo.h"
#include "data/OrderedMap.h"

// One level pack. Pack 0 is the pack of packs (its levels are pack
// numbers), pack 1 the campaign map with its layout and doors, packs 2 and
// up the coloured groups.
struct LevelDataLevelPack {
    std::string name;
    std::vector<int> levels;
    // Level numbers standing in the layout's bonus rows.
    std::vector<int> bonusLevels;
    std::uint32_t color1 = 0;
    // The pale companion colour.
    std::uint32_t color2 = 0;
    int startLevel = 0;
    // Rows at the bottom of the layout that hold the bonus levels.
    int bonusLevelsHeight = 0;
    bool hasDoors = false;
    // Two keys per door, doorKey one way and the other, naming one record.
    OrderedMap<std::string, std::shared_ptr<LevelDataDoorInfo>> doors;
    // Level numbers by cell, 0 for an empty cell; absent for a pack without a map.
    std::optional<CellGrid> layout;
};
