#pragma once

#include <map>
#include <optional>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>

class LevelData;

// Levels given as JSON, in the form `info` prints them: "tiles" as ten rows
// of ten codes, "splitters", "bonders" and "rotators" as [x, y] pairs. The
// level, or the reason it cannot be read.
std::optional<std::string> levelFromJson(const nlohmann::json& object, LevelData& level);

// Level strings kept from files (the last tab-separated field of a line), so
// that a level that has not changed keeps its string, and so its identity,
// whatever zlib build compresses it now.
class KeptStrings {
public:
    // False when the file cannot be read.
    bool add(const std::string& file);
    // The kept string holding the level, or a new one.
    std::string stringOf(const LevelData& level) const;

private:
    // Kept strings by what they encode to now.
    std::map<std::string, std::string> strings_;
};

// The --keep FILE options of a command into `kept`; false, after printing
// the error, when one is wrong.
bool readKeepOptions(const std::vector<std::string>& args, KeptStrings& kept);
