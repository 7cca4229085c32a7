#pragma once

#include <optional>
#include <vector>

#include "rules/AtomPair.h"
#include "rules/PuzzleState.h"

namespace rules {

// The bonds of a molecule shown as a picture rather than played: a slide of
// the attract mode and a molecule of the credits roll. Each has its own
// greedy pass, kept as it was for every molecule it bonds whole; where a
// pass leaves electrons unpaired (it passes over a partner, or leaves out
// phosphorus and sulphur), an exact search over neighbouring pairs finishes
// the pairing from the level's start-up bonds instead.
class PictureBonds {
public:
    // The slide's bonds: `state` holds the level's start-up bonds, and gains
    // the bonds of the slide in the order they are made (each also appended
    // to its lifetime bonds), so a caller can replay them.
    static void bondSlide(PuzzleState& state);
    // The credits picture's bonds. `state` holds the level's start-up bonds;
    // its bond lists are replaced by the picture's.
    static void bondCreditsPicture(PuzzleState& state);

    // The slideshow's greedy pass over the atom list, on top of the bonds
    // already made: for atoms of one electron, then two, three and four,
    // each atom takes up to four sweeps for neighbours; a sweep wants
    // partners of four electrons first, and every atom that does not bond
    // lowers the wanted count by one, as does the end of a scan.
    static void slideshowPass(PuzzleState& state);
    // The credits' greedy pass over the atoms by id (the column-major scan
    // of the tiles): the same sweeps, but the wanted partner count steps
    // from four down to one once per scan.
    static void creditsPass(PuzzleState& state);

    // Bonds to add to `state` (single, double or triple bonds between
    // orthogonal neighbours, no atom beyond its electrons) so that every
    // electron is paired; the first such set in a fixed order: atoms in list
    // order, each filled from its partners in list order. An empty list when
    // every electron is already paired; none when no such set exists, or
    // when the search would take more than `MAX_TRIES` attempts.
    static std::optional<std::vector<AtomPair>> finish(const PuzzleState& state);

    static bool allPaired(const PuzzleState& state);

    // A molecule of a few dozen atoms is searched in far fewer attempts;
    // this only bounds what a damaged table could ask for (a board full of
    // sulphur gives up after a few milliseconds).
    static constexpr long MAX_TRIES = 20000;
    // No pair of atoms shares more than a triple bond.
    static constexpr int MAX_ORDER = 3;
};

} // namespace rules
