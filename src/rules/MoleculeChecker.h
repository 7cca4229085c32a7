#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/OrderedMap.h"
#include "rules/PuzzleState.h"

namespace rules {

// The molecule tables read from the science text: formula to name, name to
// structure pattern, and the formulas that several molecules share.
struct MoleculeTables {
    const OrderedMap<std::string, std::string>& moleculeNames;
    const OrderedMap<std::string, std::string>& moleculeCheck;
    const OrderedMap<std::string, std::vector<std::string>>& ambiguousMolecules;

    // The tables of the level registry.
    static MoleculeTables registry();
};

// Names the molecule a solved level made. A formula of one molecule gives
// that molecule unless its pattern is missing from the bonds; a formula of
// several isomers is decided by their patterns alone.
//
// Patterns are chains of element letters matched along bonds: "*" is any
// atom, "=" before a step asks for a double bond to the previous atom, and
// "!" starts a piece that must not occur anywhere. A chain never steps
// straight back along the bond it came by, but may walk round a ring.
class MoleculeChecker {
public:
    // The element letter by electron count. Phosphorus and sulphur carry no
    // one-letter symbol here, so only "*" matches them.
    static constexpr std::array<std::string_view, 7> elements = {"He", "H", "O", "N", "C", "nope", "nope"};

    struct Choice {
        std::optional<std::string> name;
        std::string error; // why no name resulted; empty after a success
    };

    // `formula` is the level's atom formula (C, H, N, O, P, S order, then " He").
    static Choice choose(const PuzzleState& state, const std::string& formula, const MoleculeTables& tables);

    // Whether the atoms contain the pattern of the named molecule; a name
    // without a pattern always passes.
    static bool check(const std::string& name, const PuzzleState& state, const MoleculeTables& tables);

    // Whether the atoms contain one pattern (cut into pieces at every "!"
    // after the first character, each piece checked on its own).
    static bool checkPattern(std::string_view pattern, const PuzzleState& state);

    // The recursive matcher of one piece; `last` and `beforeLast` are atom
    // ids of the previous two steps, or -1.
    static bool checkThis(const PuzzleState& state, std::string_view pattern, std::size_t position, int last,
                          int beforeLast);
};

} // namespace rules
