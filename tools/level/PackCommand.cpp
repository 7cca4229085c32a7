// quorvane-level pack FILE: reads a level-pack text through the game's own
// reader and prints the registry it makes as one JSON object.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ToolOutput.h"
#include "data/LevelData.h"
#include "data/LevelPackError.h"
#include "data/LevelText.h"

namespace {

// Reads the static registry in LevelData, so readLevelPack must have succeeded first.
nlohmann::ordered_json registryJson() {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    // Slot 0 is left out, so "number" is the index into LevelData::levels. The packs below are
    // listed from 0.
    for (std::size_t n = 1; n < LevelData::levels.size(); ++n) {
        const LevelDataLevel& level = *LevelData::levels[n];
        levels.push_back({{"number", n},
                          {"name", level.name},
                          {"md5", level.md5},
                          {"formula", level.atomCounts},
                          {"group", level.group}});
    }
    nlohmann::ordered_json packs = nlohmann::ordered_json::array();
    for (std::size_t p = 0; p < LevelData::levelPacks.size(); ++p) {
        const LevelDataLevelPack& pack = *LevelData::levelPacks[p];
        packs.push_back({{"number", p},
                         {"name", pack.name},
                         {"color1", LevelData::encodeColor(pack.color1)},
                         {"color2", LevelData::encodeColor(pack.color2)},
                         {"levels", pack.levels}});
    }

    nlohmann::ordered_json layout = nlohmann::ordered_json::array();
    nlohmann::ordered_json doors = nlohmann::ordered_json::array();
    int startLevel = 0;
    int bonusRows = 0;
    nlohmann::ordered_json bonusLevels = nlohmann::ordered_json::array();
    // The layout, doors, start level and bonus levels come from pack 1 alone. Without such a pack
    // the arrays stay empty and the numbers 0, so the output has the same keys either way.
    if (LevelData::levelPacks.size() > 1) {
        const LevelDataLevelPack& pack = *LevelData::levelPacks[1];
        // The layout may be absent even when the pack exists; it then prints as an empty array.
        if (pack.layout) {
            for (int y = 0; y < pack.layout->height(); ++y) {
                nlohmann::ordered_json row = nlohmann::ordered_json::array();
                for (int x = 0; x < pack.layout->width(); ++x) {
                    row.push_back(pack.layout->get(x, y));
                }
                layout.push_back(row);
            }
        }
        // Each door is listed once, in file order, first cell first.
        std::vector<const LevelDataDoorInfo*> seen;
        for (const auto& [key, door] : pack.doors) {
            // The same door object can appear under more than one key. Comparing pointers drops
            // those repeats, yet would keep two separate doors that join the same cells.
            if (std::find(seen.begin(), seen.end(), door.get()) != seen.end()) {
                continue;
            }
            seen.push_back(door.get());
            // A door from (1, 2) to (2, 2) is printed as [[1,2],[2,2]].
            doors.push_back({{door->ix1, door->iy1}, {door->ix2, door->iy2}});
        }
        startLevel = pack.startLevel;
        bonusRows = pack.bonusLevelsHeight;
        bonusLevels = pack.bonusLevels;
    }
    return {{"levels", levels},
            {"packs", packs},
            {"layout", layout},
            {"doors", doors},
            {"startLevel", startLevel},
            {"bonusRows", bonusRows},
            {"bonusLevels", bonusLevels}};
}

} // namespace

int runPack(std::vector<std::string> args) {
    if (args.size() != 1) {
        return fail("pack needs exactly one file");
    }
    // Binary mode hands the bytes over unchanged, leaving line endings to the reader.
    std::ifstream file(args[0], std::ios::binary);
    if (!file) {
        return fail("cannot open " + args[0]);
    }
    std::ostringstream text;
    text << file.rdbuf();

    try {
        if (!LevelData::readLevelPack(text.str())) {
            // The reader returns false without a reason, so the text is examined again to choose
            // the message: no newline after normalising means a single line, otherwise no level
            // could be read.
            if (LevelText::normalise(text.str()).find('\n') == std::string::npos) {
                return fail(args[0] + " is no level pack: it has only one line");
            }
            return fail(args[0] + " is no level pack: it holds no readable level");
        }
    } catch (const LevelPackError& e) {
        // The reader has two ways to fail, a false result and this exception. Both end in fail().
        return fail(args[0] + ": " + e.what());
    }
    // Reached only after a successful read, so a failed run prints no registry.
    printJson(registryJson());
    return 0;
}
