// quorvane-level info STRING...: one JSON object per level string.
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ToolOutput.h"
#include "data/LevelData.h"

namespace {

nlohmann::ordered_json points(const std::vector<CornerPoint>& list) {
    // Starting from an explicit array makes an empty list print as [] and not null.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const CornerPoint& p : list) {
        // The casts drop any fraction, and the two numbers become one [x, y] pair.
        out.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
    }
    return out;
}

// On failure the object holds "error" and nothing else, which is the key runInfo tests for.
nlohmann::ordered_json describe(const std::string& levelString) {
    LevelData level;
    if (const auto error = readLevelString(levelString, level)) return {{"error", *error}};
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    for (int y = 0; y < 10; ++y) {
        nlohmann::ordered_json row = nlohmann::ordered_json::array();
        // x runs inside y, so a cell is found at tiles[y][x], the order levelFromJson reads.
        for (int x = 0; x < 10; ++x) {
            row.push_back(level.tiles->get(x, y));
        }
        tiles.push_back(row);
    }
    return {
        {"md5", level.md5},
        {"formula", level.atomCounts},
        {"b", level.toString()},
        {"tiles", tiles},
        {"splitters", points(level.splitters)},
        {"bonders", points(level.bonders)},
        {"rotators", points(level.rotators)},
    };
}

} // namespace

int runInfo(std::vector<std::string> args) {
    if (args.empty()) {
        return fail("info needs at least one level string");
    }
    int status = 0;
    for (const std::string& levelString : args) {
        const nlohmann::ordered_json result = describe(levelString);
        if (result.contains("error")) {
            // A bad string sets the exit code but does not stop the loop, so each argument still
            // gets its line.
            status = 1;
        }
        printJson(result);
    }
    return status;
}
