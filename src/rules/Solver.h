#pragma once

#include <cstddef>
#include <string>

#include "rules/Board.h"

namespace rules {

// Breadth-first search over the states a level can reach, so the first
// solution found is a shortest one. States are told apart by their compact
// key (see StateCodec); refused steps are not moves.
class Solver {
public:
    enum class Status { SOLVED, UNSOLVABLE, LIMIT_REACHED };

    struct Result {
        Status status = Status::UNSOLVABLE;
        std::string moves;        // "L", "U", "R", "D" letters of a shortest solution
        std::size_t states = 0;   // distinct states stored
        std::size_t bytes = 0;    // memory the search held for them
    };

    static constexpr std::size_t DEFAULT_MAX_STATES = 5'000'000;

    static Result solve(const Board& board, std::size_t maxStates = DEFAULT_MAX_STATES);
};

} // namespace rules
