#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "rules/Board.h"
#include "rules/StuckTests.h"

// Every state a level can reach, found breadth-first through the game's own
// step engine, and what a designer wants to know about them: the shortest
// solution, the molecules every possible solution builds, which states can
// no longer be solved, and whether the level's stuck tests ever fire in a
// state that could still be solved.
class StateSpace {
public:
    struct Outcome {
        std::string molecule;    // the name the game gives, or its error text
        bool named = false;
        bool hydrogen = false;   // an H-H bond stands at the end
        int molecules = 0;       // separate molecules at the end
        std::size_t ways = 0;    // completing steps that lead to it
        int shortest = 0;        // fewest steps that build it
    };

    struct Report {
        bool complete = false;          // every state was visited within the limit
        std::size_t states = 0;
        int optimal = -1;               // shortest solution length, -1 when none
        std::string solution;           // one shortest solution
        double shortestSolutions = 0;   // how many different shortest solutions
        std::size_t dead = 0;           // reachable states from which no solution exists
        std::size_t stuckFires = 0;     // states (after a step) where a stuck test fires
        std::size_t stuckFalse = 0;     // ... of those, states that can still be solved
        std::string stuckFalsePath;     // moves to one such state
        std::string stuckFalseTest;     // which test fired there
        std::map<std::string, Outcome> outcomes; // by molecule fingerprint
    };

    // With `withoutPushes`, steps that push an atom count as blocked: a
    // level that is solvable only with pushes needs them.
    static Report explore(const rules::Board& board, const std::string& formula,
                          const rules::StuckContext& context, std::size_t maxStates, bool withoutPushes = false);
};
