// The science text names molecules and hands out facts; a damaged or
// hand-edited copy must never crash the game. Reading any text must give
// tables whose every query stays in range, over a small campaign map with
// a bonus row, ambiguous formulas and a level of helium.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/LevelData.h"

namespace {

// Five levels: water, hydrogen, water with helium, methane and, in the
// bonus row, another hydrogen.
const char* const kPack =
    "LEVELPACK VERSION 3\n\n"
    "Water\tBeJxjYIADVkY4ixXOYsMixsRAKgAADHMALQ==\n"
    "Hydrogen\tBeJxjYIADVigAstjgLEY4i5VUFhIAAEE+AT4=\n"
    "Helium\tBeNpjYIADNmEYi4kVxmKEs1hZGcgHAA9qADE=\n"
    "Methane\tBeJxjYIADVkZWMACyOBlhLEY4i5WVRBYSYJQAAED6AU4=\n"
    "Bonus\tBeNpjYIADNjiLEc5ixcIiAwAABW0AEg==\n"
    "\n"
    "3\t3\t1\t1\n"
    "1\t2\t3\t\n"
    "4\t0\t0\t\n"
    "5\t0\t0\t\n"
    "\n"
    "Pack\n"
    "FCCD56\tFEF5DD\n"
    "1,2,3,4\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        LevelData::assetFolder = "/nonexistent"; // the pack read loads no file of its own
        return LevelData::readLevelPack(kPack);
    }();
    if (!prepared) {
        __builtin_trap();
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelData::loadScienceFactsFrom(text);

    for (int n = -1; n <= static_cast<int>(LevelData::levels.size()); ++n) {
        const auto fact = LevelData::getFactData(n);
        if (fact && fact->ambiguous && fact->factIndex < 0) {
            __builtin_trap();
        }
    }
    // Every name a formula gives has a fact record, and every fact list a
    // level was dealt from held the fact it got.
    for (const auto& [formula, name] : LevelData::moleculeNames) {
        if (!LevelData::moleculeFacts.contains(name) || !LevelData::scienceFacts.contains(name)) {
            __builtin_trap();
        }
        (void)LevelData::toHillSystem(formula);
    }
    for (const auto& [level, fact] : LevelData::specificLevelFacts) {
        if (fact->bonus || fact->ambiguous || fact->fact.empty()) {
            continue;
        }
        const std::vector<std::string>* facts = LevelData::scienceFacts.find(fact->name);
        if (!facts || std::find(facts->begin(), facts->end(), fact->fact) == facts->end()) {
            __builtin_trap();
        }
    }
    return 0;
}
