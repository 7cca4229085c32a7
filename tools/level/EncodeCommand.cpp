// quorvane-level encode [--keep FILE]...: reads levels as JSON, one object
// per line on standard input, in the form `info` prints them ("tiles" as
// ten rows of ten codes, "splitters", "bonders" and "rotators" as [x, y]
// pairs), and prints {"string": ...} for each: its level string.
//
// A level string in a kept file (the last tab-separated field of a line)
// that holds the same level is printed instead of a new one, so a level
// that has not changed keeps its string, and so its identity, whatever
// zlib build compresses it now.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ToolOutput.h"
#include "data/LevelData.h"
#include "data/LevelText.h"

namespace {

constexpr int kSize = 10;

std::vector<CornerPoint> pointsOf(const nlohmann::json& list) {
    std::vector<CornerPoint> points;
    for (const auto& p : list) {
        points.push_back({p.at(0).get<double>(), p.at(1).get<double>()});
    }
    return points;
}

// The level described, or the reason it cannot be read.
std::optional<std::string> levelOf(const std::string& line, LevelData& level) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) {
        return "no JSON object";
    }
    try {
        const nlohmann::json& rows = object.at("tiles");
        if (rows.size() != kSize) {
            return "tiles need 10 rows";
        }
        CellGrid tiles(kSize, kSize);
        for (int y = 0; y < kSize; ++y) {
            if (rows[y].size() != kSize) {
                return "tiles need 10 cells a row";
            }
            for (int x = 0; x < kSize; ++x) {
                tiles.set(x, y, rows[y][x].get<int>());
            }
        }
        level.tiles = tiles;
        level.splitters = pointsOf(object.value("splitters", nlohmann::json::array()));
        level.bonders = pointsOf(object.value("bonders", nlohmann::json::array()));
        level.rotators = pointsOf(object.value("rotators", nlohmann::json::array()));
    } catch (const nlohmann::json::exception& e) {
        return std::string("unreadable level: ") + e.what();
    }
    return std::nullopt;
}

// The kept strings by what they encode to now.
bool keepStrings(const std::string& file, std::map<std::string, std::string>& kept) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    for (const std::string& line : LevelText::split(LevelText::normalise(text.str()), "\n")) {
        const std::vector<std::string> fields = LevelText::split(line, "\t");
        LevelData level;
        if (fields.empty() || fields.back().empty() || readLevelString(fields.back(), level)) {
            continue;
        }
        kept.emplace(level.toString(), fields.back());
    }
    return true;
}

} // namespace

int runEncode(std::vector<std::string> args) {
    std::map<std::string, std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--keep" || i + 1 == args.size()) {
            return fail("encode takes only --keep FILE");
        }
        if (!keepStrings(args[++i], kept)) {
            return fail("cannot open " + args[i]);
        }
    }
    int status = 0;
    for (std::string line; std::getline(std::cin, line);) {
        LevelData level;
        if (const auto error = levelOf(line, level)) {
            status = 1;
            printJson({{"error", *error}});
            continue;
        }
        const std::string string = level.toString();
        const auto same = kept.find(string);
        printJson({{"string", same != kept.end() ? same->second : string}});
    }
    return status;
}
