#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/LevelData.h"
#include "data/OrderedMap.h"

// The table of molecule pictures that the credits roll and the trade-show
// slideshow draw from ("text/completed-molecules.txt"): one molecule a line,
// its name's localisation key, a tab, and a level string holding its atoms.
// Further fields are ignored; a line with fewer than two fields is skipped.
// A later line with the same key replaces the picture but the key is listed
// again, so `keys` keeps the file's order with duplicates.
class MoleculeTable {
public:
    static constexpr std::string_view FILENAME = "text/completed-molecules.txt";

    // Key → the molecule's atoms on a 10 × 10 grid.
    OrderedMap<std::string, LevelData> molecules;
    // Every key in file order, duplicates kept.
    std::vector<std::string> keys;
    // One line per refused definition ("line 7: <reason>"): a level string
    // that cannot be read leaves its key out of both tables.
    std::vector<std::string> refused;

    // Reads a whole text; line ends may be "\r\n", "\r" or "\n".
    static MoleculeTable parse(std::string_view text);

    const LevelData* find(const std::string& key) const { return molecules.find(key); }
};
