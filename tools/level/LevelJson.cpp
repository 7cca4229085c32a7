/*
 * Converts JSON objects to levels and chooses the string that stands for a level. Kept strings are
 * decoded and encoded again, and that new encoding is the key to the original text. The files must
 * therefore be added, through readKeepOptions, before stringOf can find anything in them.
 */
#include "LevelJson.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "ToolOutput.h"
#include "data/LevelData.h"
#include "data/LevelText.h"

namespace {

constexpr int kSize = 10;

std::vector<CornerPoint> pointsOf(const nlohmann::json& list) {
    std::vector<CornerPoint> points;
    for (const auto& p : list) {
        // A short pair or a value that is no number throws here and is caught in levelFromJson.
        points.push_back({p.at(0).get<double>(), p.at(1).get<double>()});
    }
    return points;
}

} // namespace

std::optional<std::string> levelFromJson(const nlohmann::json& object, LevelData& level) {
    // This also catches a line that failed to parse without exceptions, since a discarded value is
    // no object.
    if (!object.is_object()) {
        return "no JSON object";
    }
    try {
        const nlohmann::json& rows = object.at("tiles");
        if (rows.size() != kSize) {
            return "tiles need 10 rows";
        }
        // Filled apart from the level, so a bad cell leaves level.tiles as it was.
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
        // A missing list counts as empty, whereas missing tiles are an error.
        level.splitters = pointsOf(object.value("splitters", nlohmann::json::array()));
        level.bonders = pointsOf(object.value("bonders", nlohmann::json::array()));
        level.rotators = pointsOf(object.value("rotators", nlohmann::json::array()));
    } catch (const nlohmann::json::exception& e) {
        return std::string("unreadable level: ") + e.what();
    }
    return std::nullopt;
}

bool KeptStrings::add(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    for (const std::string& line : LevelText::split(LevelText::normalise(text.str()), "\n")) {
        const std::vector<std::string> fields = LevelText::split(line, "\t");
        LevelData level;
        // readLevelString returns a value when it fails, so true here means the line holds no
        // level.
        if (fields.empty() || fields.back().empty() || readLevelString(fields.back(), level)) {
            continue;
        }
        // emplace does not overwrite: of two strings that encode alike, the first one added stays.
        strings_.emplace(level.toString(), fields.back());
    }
    return true;
}

std::string KeptStrings::stringOf(const LevelData& level) const {
    const std::string string = level.toString();
    const auto kept = strings_.find(string);
    return kept != strings_.end() ? kept->second : string;
}

bool readKeepOptions(const std::vector<std::string>& args, KeptStrings& kept) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--keep" || i + 1 == args.size()) {
            fail("only --keep FILE options are taken");
            return false;
        }
        if (!kept.add(args[++i])) {
            fail("cannot open " + args[i]);
            return false;
        }
    }
    return true;
}
