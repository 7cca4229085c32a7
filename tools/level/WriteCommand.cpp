// quorvane-level write [--keep FILE]...: reads a whole level pack as one
// JSON object on standard input and prints {"text": ...}: its level-pack
// text, version 3, as the campaign ships it. The object holds
//   "levels": [{"name", and the level as `encode` reads it}, ...],
//   "layout": rows of level numbers (0 for an empty cell; short rows are
//             filled with 0), "start": the start level, "bonusRows": how
//             many rows at the bottom hold the bonus levels,
//   "doors": [[[x1, y1], [x2, y2]], ...] between neighbouring cells,
//   "packs": [{"name", "color": "RRGGBB", "color2": its pale companion,
//              "levels": [numbers]}, ...].
// Level strings are kept as with `encode`.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "Commands.h"
#include "LevelJson.h"
#include "ToolOutput.h"
#include "data/LevelData.h"

namespace {

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i > 0 ? separator : "") + parts[i];
    }
    return out;
}

std::string packText(const nlohmann::json& pack, const KeptStrings& kept) {
    std::string text = "LEVELPACK VERSION 3\n\n";
    for (const auto& entry : pack.at("levels")) {
        LevelData level;
        if (const auto error = levelFromJson(entry, level)) {
            throw std::runtime_error(*error);
        }
        text += entry.at("name").get<std::string>() + "\t" + kept.stringOf(level) + "\n";
    }

    const auto& rows = pack.at("layout");
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    text += "\n" + std::to_string(width) + "\t" + std::to_string(rows.size()) + "\t" +
            std::to_string(pack.at("start").get<int>()) + "\t" + std::to_string(pack.at("bonusRows").get<int>()) +
            "\n";
    for (const auto& row : rows) {
        std::vector<std::string> cells;
        for (std::size_t x = 0; x < width; ++x) {
            cells.push_back(std::to_string(x < row.size() ? row[x].get<int>() : 0));
        }
        text += joined(cells, "\t") + "\n";
    }

    // A door is named by its right or lower cell, as the reader takes it.
    std::vector<std::string> doors;
    for (const auto& door : pack.at("doors")) {
        const int x1 = door.at(0).at(0).get<int>(), y1 = door.at(0).at(1).get<int>();
        const int x2 = door.at(1).at(0).get<int>(), y2 = door.at(1).at(1).get<int>();
        doors.push_back(std::to_string(std::max(x1, x2)) + "," + std::to_string(std::max(y1, y2)) + "," +
                        (y1 == y2 ? "x" : "y"));
    }
    text += joined(doors, ";") + "\n\n";

    for (const auto& group : pack.at("packs")) {
        std::vector<std::string> numbers;
        for (const auto& n : group.at("levels")) {
            numbers.push_back(std::to_string(n.get<int>()));
        }
        const auto color = [&group](const char* key) {
            return LevelData::encodeColor(LevelData::decodeColor(group.at(key).get<std::string>()));
        };
        text += group.at("name").get<std::string>() + "\n" + color("color") + "\t" + color("color2") + "\n" +
                joined(numbers, ",") + "\n\n";
    }
    return text;
}

} // namespace

int runWrite(std::vector<std::string> args) {
    KeptStrings kept;
    if (!readKeepOptions(args, kept)) {
        return 1;
    }
    const std::string input(std::istreambuf_iterator<char>(std::cin), {});
    const nlohmann::json pack = nlohmann::json::parse(input, nullptr, false);
    if (!pack.is_object()) {
        return fail("write needs one JSON object on standard input");
    }
    try {
        printJson({{"text", packText(pack, kept)}});
    } catch (const std::exception& e) {
        return fail(std::string("cannot write the pack: ") + e.what());
    }
    return 0;
}
