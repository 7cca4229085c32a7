/*
 * Decides which molecule the bonded atoms form by matching text patterns against the bonds. The
 * formula lookup in choose leads to check and checkPattern, which hand each piece of a pattern to
 * checkThis, a backtracking walk over the atoms. Nothing is kept between calls: the state is only
 * read, and a failure comes back as text in the error of the Choice.
 */
#include "rules/MoleculeChecker.h"

#include "data/LevelData.h"

namespace rules {

MoleculeTables MoleculeTables::registry() {
    return {LevelData::moleculeNames, LevelData::moleculeCheck, LevelData::ambiguousMolecules};
}

MoleculeChecker::Choice MoleculeChecker::choose(const PuzzleState& state, const std::string& formula,
                                                const MoleculeTables& tables) {
    Choice choice;
    const std::vector<std::string>* candidates = tables.ambiguousMolecules.find(formula);
    if (candidates == nullptr) {
        // Any level with helium is named as helium.
        const std::string key = formula.find("He") != std::string::npos ? "He" : formula;
        const std::string* name = tables.moleculeNames.find(key);
        if (name == nullptr) {
            choice.error = "unknown molecule " + key;
            return choice;
        }
        if (tables.moleculeCheck.contains(*name) && !check(*name, state, tables)) {
            choice.error = "Didn't make " + *name;
            return choice;
        }
        choice.name = *name;
        return choice;
    }

    // Every candidate is tried, since a second match makes the answer ambiguous: first keeps the
    // earliest match, and a non-empty error after the loop's matches means that two or more
    // fitted.
    std::optional<std::string> first;
    for (const std::string& candidate : *candidates) {
        if (!check(candidate, state, tables)) continue;
        if (!first) {
            first = candidate;
        } else if (choice.error.empty()) {
            choice.error = "matches " + *first + " and " + candidate;
        } else {
            choice.error += " and " + candidate;
        }
    }
    if (!first) {
        choice.error = "none of ";
        for (std::size_t i = 0; i < candidates->size(); ++i) {
            if (i > 0) choice.error += ", ";
            choice.error += (*candidates)[i];
        }
        return choice;
    }
    if (choice.error.empty()) choice.name = first;
    return choice;
}

bool MoleculeChecker::check(const std::string& name, const PuzzleState& state, const MoleculeTables& tables) {
    const std::string* pattern = tables.moleculeCheck.find(name);
    if (pattern == nullptr) return true;
    return checkPattern(*pattern, state);
}

bool MoleculeChecker::checkPattern(std::string_view pattern, const PuzzleState& state) {
    std::size_t start = 0;
    while (start < pattern.size()) {
        // The search begins one past start so that a leading '!' stays with its piece: "CO!CC" is
        // cut into "CO" and "!CC".
        std::size_t cut = pattern.find('!', start + 1);
        if (cut == std::string_view::npos) cut = pattern.size();
        if (!checkThis(state, pattern.substr(start, cut - start), 0, -1, -1)) return false;
        start = cut;
    }
    return true;
}

bool MoleculeChecker::checkThis(const PuzzleState& state, std::string_view pattern, std::size_t position, int last,
                                int beforeLast) {
    if (position >= pattern.size()) return true;
    char c = pattern[position];
    // The rest of the piece is searched in full and the answer inverted, so "!CC" passes only when
    // no two carbons are bonded.
    if (c == '!') return !checkThis(state, pattern, position + 1, last, beforeLast);
    bool needsDouble = false;
    if (c == '=') {
        needsDouble = true;
        ++position;
        // A pattern ending in "=" asks for an atom with no letter: nothing matches.
        if (position >= pattern.size()) return false;
        c = pattern[position];
    }
    for (std::uint8_t id : state.order) {
        const Atom& a = state.atom(id);
        if (c != '*') {
            // maxBonds is the index into the letters, so 4 is C; entries longer than one character
            // match no letter.
            if (a.maxBonds < 0 || a.maxBonds >= static_cast<int>(elements.size())) continue;
            const std::string_view letter = elements[static_cast<std::size_t>(a.maxBonds)];
            if (letter.size() != 1 || letter[0] != c) continue;
        }
        // Only the atom two steps back is barred: "HOH" needs two different hydrogens, while a
        // longer chain may return to its start through a ring.
        if (a.id == beforeLast) continue;
        if (last >= 0) {
            const BondList& bonds = state.atom(last).bonds;
            const int at = bonds.indexOf(a.id);
            if (at < 0) continue;
            // A double bond lists the same id twice, so a second entry after the first is
            // required; a triple bond passes too.
            if (needsDouble && bonds.indexOf(a.id, at + 1) < 0) continue;
        }
        if (checkThis(state, pattern, position + 1, a.id, last)) return true;
    }
    return false;
}

} // namespace rules
