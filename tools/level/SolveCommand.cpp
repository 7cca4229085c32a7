// quorvane-level solve STRING [--max-states N]: a shortest solution of a
// level, found breadth-first through the game's rules.
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ToolOutput.h"
#include "data/LevelData.h"
#include "rules/LevelBoard.h"
#include "rules/Solver.h"

// Reads "--max-states N" out of the arguments; false on a malformed value.
// Also used by CheckCommand.cpp.
bool takeMaxStates(std::vector<std::string>& args, std::size_t& maxStates, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--max-states") continue;
        if (i + 1 >= args.size()) {
            error = "--max-states needs a number";
            return false;
        }
        const std::string& value = args[i + 1];
        std::size_t used = 0;
        unsigned long long n = 0;
        try {
            n = std::stoull(value, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != value.size() || value.empty() || value[0] == '-' || n == 0) {
            error = "--max-states needs a positive number, not \"" + value + "\"";
            return false;
        }
        maxStates = static_cast<std::size_t>(n);
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

// The JSON of a search result; also used by CheckCommand.cpp.
nlohmann::ordered_json solveJson(const rules::Solver::Result& r) {
    switch (r.status) {
    case rules::Solver::Status::SOLVED:
        return {{"solvable", true}, {"moves", r.moves}, {"length", r.moves.size()}, {"states", r.states}};
    case rules::Solver::Status::UNSOLVABLE:
        return {{"solvable", false}, {"states", r.states}};
    case rules::Solver::Status::LIMIT_REACHED:
        break;
    }
    return {{"solvable", nullptr}, {"states", r.states}, {"reason", "state limit reached"}};
}

int runSolve(std::vector<std::string> args) {
    std::size_t maxStates = rules::Solver::DEFAULT_MAX_STATES;
    std::string error;
    if (!takeMaxStates(args, maxStates, error)) return fail(error);
    if (args.size() != 1) return fail("solve needs one level string");
    LevelData level;
    if (const auto unreadable = readLevelString(args[0], level)) return fail(*unreadable);
    printJson(solveJson(rules::Solver::solve(*rules::LevelBoard::make(level), maxStates)));
    return 0;
}
