#pragma once

#include <string>
#include <utility>

// A molecule's fact record, or the fact assigned to one level.
struct LevelDataFact {
    LevelDataFact(std::string name, std::string formula, std::string fact = "")
        : name(std::move(name)), formula(std::move(formula)), fact(std::move(fact)) {}

    // Molecule name as written ("" for bonus and ambiguous records).
    std::string name;
    // Formula as written in the science text, not normalised.
    std::string formula;
    // A fact id, looked up in the language table.
    std::string fact;
    // In a molecule's record: levels given one of its facts since the last wrap.
    int seen = 0;
    // In an ambiguous level's record: which fact of the molecule the level
    // turns out to make.
    int factIndex = 0;
    bool bonus = false;
    bool ambiguous = false;
};
