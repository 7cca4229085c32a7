/*
 * Turns a puzzle state into a text that does not depend on how its atoms are numbered: atoms are
 * grouped into molecules, each is written with its neighbours, and the pieces are sorted at every
 * level before they are joined. Water gives "H(O) H(O) O(H,H)". Both public functions use the same
 * grouping, so the count equals the number of parts joined by " + ".
 */
#include "MoleculeShape.h"

#include <algorithm>
#include <map>
#include <vector>

#include "rules/Rules.h"

namespace {

// Indexed by the number of bonds an atom can make: 0 is He, 1 is H, 4 is C.
const char* const kElements[] = {"He", "H", "O", "N", "C", "P", "S"};

std::string element(const rules::Atom& a) {
    return a.maxBonds >= 0 && a.maxBonds <= 6 ? kElements[a.maxBonds] : "?";
}

std::string atomText(const rules::PuzzleState& state, const rules::Atom& a) {
    std::map<int, int> order; // partner → bond order
    // A partner stands in the list once per bond: {5, 5, 7} is a double bond to 5 and a single one
    // to 7.
    for (int partner : a.bonds) ++order[partner];
    std::vector<std::string> parts;
    for (const auto& [partner, n] : order) {
        const std::string prefix = n == 1 ? "" : n == 2 ? "=" : n == 3 ? "#" : std::to_string(n) + "x";
        parts.push_back(prefix + element(state.atom(partner)));
    }
    std::sort(parts.begin(), parts.end());
    std::string out = element(a) + "(";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out + ")";
}

std::vector<std::vector<int>> molecules(const rules::PuzzleState& state) {
    // Looked up by atom id, so ids have to lie between 0 and one less than the number of atoms.
    std::vector<bool> seen(state.atoms.size(), false);
    std::vector<std::vector<int>> out;
    for (const rules::Atom& a : state.atoms) {
        if (seen[static_cast<std::size_t>(a.id)]) continue;
        std::vector<int> visited;
        rules::Rules::recurse(state, a.id, visited);
        for (int id : visited) seen[static_cast<std::size_t>(id)] = true;
        out.push_back(visited);
    }
    return out;
}

} // namespace

std::string MoleculeShape::of(const rules::PuzzleState& state) {
    std::vector<std::string> texts;
    for (const std::vector<int>& molecule : molecules(state)) {
        std::vector<std::string> atoms;
        for (int id : molecule) atoms.push_back(atomText(state, state.atom(id)));
        std::sort(atoms.begin(), atoms.end());
        std::string text;
        for (std::size_t i = 0; i < atoms.size(); ++i) text += (i ? " " : "") + atoms[i];
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? " + " : "") + texts[i];
    return out;
}

int MoleculeShape::moleculeCount(const rules::PuzzleState& state) {
    return static_cast<int>(molecules(state).size());
}
