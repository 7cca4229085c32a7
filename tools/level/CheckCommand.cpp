// quorvane-level check FILE [--max-states N]: solves every level of a
// level-pack text. One JSON line per level, then a summary; the exit code is
// non-zero when a level is unsolvable or could not be settled within the
// state limit.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ToolOutput.h"
#include "data/LevelData.h"
#include "data/LevelPackError.h"
#include "rules/LevelBoard.h"
#include "rules/Solver.h"

// From SolveCommand.cpp: the option reader and the result line.
bool takeMaxStates(std::vector<std::string>& args, std::size_t& maxStates, std::string& error);
nlohmann::ordered_json solveJson(const rules::Solver::Result& r);

int runCheck(std::vector<std::string> args) {
    std::size_t maxStates = rules::Solver::DEFAULT_MAX_STATES;
    std::string error;
    if (!takeMaxStates(args, maxStates, error)) return fail(error);
    if (args.size() != 1) return fail("check needs one level-pack file");

    std::ifstream file(args[0], std::ios::binary);
    if (!file) return fail("cannot open \"" + args[0] + "\"");
    std::stringstream buffer;
    buffer << file.rdbuf();
    try {
        if (!LevelData::readLevelPack(buffer.str())) return fail("\"" + args[0] + "\" holds no level");
    } catch (const LevelPackError& e) {
        return fail("unreadable level pack \"" + args[0] + "\": " + e.what());
    }

    // Levels are independent, so they are solved side by side; the lines
    // still come out in level order.
    const std::size_t count = LevelData::levels.size() > 0 ? LevelData::levels.size() - 1 : 0;
    std::vector<rules::Solver::Result> results(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            const std::shared_ptr<LevelData>& data = LevelData::levels[i + 1]->data;
            if (data) results[i] = rules::Solver::solve(*rules::LevelBoard::make(*data), maxStates);
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    std::size_t unsolvable = 0;
    std::size_t unsettled = 0;
    std::size_t states = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const LevelDataLevel& level = *LevelData::levels[i + 1];
        nlohmann::ordered_json line = {{"level", i + 1}, {"name", level.name}};
        line.update(solveJson(results[i]));
        printJson(line);
        states += results[i].states;
        if (results[i].status == rules::Solver::Status::UNSOLVABLE) ++unsolvable;
        if (results[i].status == rules::Solver::Status::LIMIT_REACHED) ++unsettled;
    }
    printJson({{"levels", count}, {"unsolvable", unsolvable}, {"unsettled", unsettled}, {"states", states}});
    return unsolvable > 0 || unsettled > 0 ? 1 : 0;
}
