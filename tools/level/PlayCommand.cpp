// quorvane-level play STRING MOVES: plays a level through the game's rules.
// MOVES are L, U, R, D, and Z (undo) and X (reset). One JSON line per move,
// then a summary. A blocked move is reported and play goes on.
#include <map>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ToolOutput.h"
#include "data/GConstants.h"
#include "data/LevelData.h"
#include "rules/Direction.h"
#include "rules/LevelBoard.h"
#include "rules/MoleculeChecker.h"
#include "rules/Puzzle.h"

namespace {

nlohmann::ordered_json atomsJson(const rules::PuzzleState& state) {
    nlohmann::ordered_json atoms = nlohmann::ordered_json::array();
    for (const rules::Atom& a : state.atoms)
        atoms.push_back({a.id, std::string(GConstants::ATOM_LETTERS[static_cast<std::size_t>(a.maxBonds)]), a.x,
                         a.y, a.isPlayer});
    return atoms;
}

nlohmann::ordered_json bondsJson(const rules::PuzzleState& state) {
    nlohmann::ordered_json bonds = nlohmann::ordered_json::array();
    for (const rules::Atom& a : state.atoms) {
        std::map<int, int> counts; // by partner id, so each bond is listed once, in order
        for (int partner : a.bonds)
            if (partner > a.id) ++counts[partner];
        for (const auto& [partner, n] : counts) bonds.push_back({a.id, partner, n});
    }
    return bonds;
}

} // namespace

int runPlay(std::vector<std::string> args) {
    if (args.size() != 2) {
        return fail("play needs a level string and a string of moves (L, U, R, D, Z undo, X reset)");
    }
    const std::string& moves = args[1];
    for (char m : moves) {
        if (rules::directionFromLetter(m) == rules::NONE && m != 'Z' && m != 'X') {
            return fail(std::string("unknown move \"") + m + "\": moves are L, U, R, D, Z and X");
        }
    }
    LevelData level;
    if (const auto error = readLevelString(args[0], level)) return fail(*error);

    rules::Puzzle puzzle(rules::LevelBoard::make(level));
    for (char m : moves) {
        bool moved = false;
        if (m == 'Z') {
            // Like the undo key: nothing happens with nothing to undo, and a
            // solved level takes no undo.
            moved = !puzzle.completed() && puzzle.history().hasUndo() && puzzle.undo() != nullptr;
        } else if (m == 'X') {
            const rules::Puzzle::ResetOutcome outcome = puzzle.reset();
            moved = outcome.restarted || outcome.steps > 0;
        } else {
            moved = puzzle.step(rules::directionFromLetter(m)).accepted;
        }
        printJson({{"move", std::string(1, m)},
                   {"result", moved ? "moved" : "blocked"},
                   {"atoms", atomsJson(puzzle.state())},
                   {"bonds", bondsJson(puzzle.state())},
                   {"solved", puzzle.completed()}});
    }

    std::string molecule = level.atomCounts;
    if (puzzle.completed()) {
        LevelData::loadScienceFacts();
        const rules::MoleculeChecker::Choice choice =
            rules::MoleculeChecker::choose(puzzle.state(), level.atomCounts, rules::MoleculeTables::registry());
        if (choice.name) molecule = *choice.name;
    }
    printJson({{"solved", puzzle.completed()},
               {"moves", puzzle.history().undoStack().size()},
               {"molecule", molecule}});
    return 0;
}
