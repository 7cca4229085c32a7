// quorvane-design: a level designer's helper. It walks every state a level
// can reach through the game's rules and prints one JSON line per level.
//
//   quorvane-design audit FILE [--assets DIR] [--only N,N,...] [--max-states N]
//   quorvane-design explore STRING [--label TEXT] [--number N] [--assets DIR] [--max-states N]
//   quorvane-design batch [--assets DIR] [--max-states N]
//       reads "STRING<tab>LABEL<tab>NUMBER<tab>nopush" lines (all but the
//       string optional; "nopush" counts steps that push as blocked)
//       from the standard input, for a generator that proposes many levels
//
// --assets names the folder holding text/science.txt (the molecule names).
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StateSpace.h"
#include "data/LevelData.h"
#include "rules/LevelBoard.h"

namespace {

using Json = nlohmann::ordered_json;

struct Options {
    std::string assets;
    std::string label;
    int number = 0;
    std::set<int> only;
    std::size_t maxStates = 3'000'000;
    std::vector<std::string> rest;
};

// False means the command line is refused and the caller prints the usage. An option takes the
// next argument whatever it looks like, so "--label --x" sets the label to "--x".
bool parse(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--assets" && hasValue) {
            options.assets = args[++i];
        } else if (a == "--label" && hasValue) {
            options.label = args[++i];
        } else if (a == "--number" && hasValue) {
            options.number = std::stoi(args[++i]);
        } else if (a == "--max-states" && hasValue) {
            options.maxStates = std::stoull(args[++i]);
        } else if (a == "--only" && hasValue) {
            std::stringstream list(args[++i]);
            for (std::string item; std::getline(list, item, ',');) options.only.insert(std::stoi(item));
        } else if (a.rfind("--", 0) == 0) {
            // A known option standing last, without its value, ends up here just as an unknown one
            // does.
            return false;
        } else {
            options.rest.push_back(a);
        }
    }
    return options.rest.size() <= 1;
}

Json reportJson(const LevelData& level, const rules::StuckContext& context, std::size_t maxStates,
               bool withoutPushes = false) {
    const auto board = rules::LevelBoard::make(level);
    const StateSpace::Report r = StateSpace::explore(*board, level.atomCounts, context, maxStates, withoutPushes);
    Json outcomes = Json::array();
    // The map is sorted by shape, so the outcomes do not depend on the order in which the walk
    // found them.
    for (const auto& [shape, o] : r.outcomes)
        outcomes.push_back({{"molecule", o.molecule}, {"named", o.named}, {"hydrogen", o.hydrogen},
                            {"molecules", o.molecules}, {"shortest", o.shortest}, {"ways", o.ways},
                            {"shape", shape}});
    Json out = {{"formula", level.atomCounts},
                {"complete", r.complete},
                {"states", r.states},
                {"optimal", r.optimal},
                {"solution", r.solution},
                {"shortestSolutions", r.shortestSolutions},
                {"dead", r.dead},
                {"stuckFires", r.stuckFires},
                {"stuckFalse", r.stuckFalse}};
    if (r.stuckFalse > 0) {
        out["stuckFalsePath"] = r.stuckFalsePath;
        out["stuckFalseTest"] = r.stuckFalseTest;
    }
    out["outcomes"] = outcomes;
    return out;
}

// Read as binary, so no line ending is changed on the way. A file that cannot be opened gives an
// empty string, not an error, and it is left to the caller to refuse it.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

int audit(const Options& options) {
    if (!LevelData::readLevelPack(readFile(options.rest[0]))) {
        std::cout << Json{{"error", "no level pack in " + options.rest[0]}}.dump() << "\n";
        return 1;
    }
    // A level's number is its index in the list, counted from 1; slot 0 is passed over.
    for (std::size_t n = 1; n < LevelData::levels.size(); ++n) {
        const int number = static_cast<int>(n);
        if (!options.only.empty() && !options.only.contains(number)) continue;
        const LevelDataLevel& record = *LevelData::levels[n];
        rules::StuckContext context;
        context.levelNumber = number;
        context.label = record.name;
        context.multipleMolecules = LevelData::isMultipleMolecules(number);
        Json line = {{"level", number}, {"name", record.name}, {"group", record.group}};
        line.update(reportJson(*record.data, context, options.maxStates));
        // One compact line per level, flushed as soon as it is ready, since a walk can take long.
        // Bytes that are not valid UTF-8 are replaced; the library's default is to throw, which
        // would end the audit at that level.
        std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    }
    return 0;
}

// A level outside the registry, judged as if it stood at `number` with `label`.
Json exploreOne(const std::string& levelString, const std::string& label, int number, std::size_t maxStates,
                bool withoutPushes = false) {
    LevelData level(levelString);
    rules::StuckContext context;
    context.levelNumber = number;
    context.label = label;
    const std::string& f = level.atomCounts;
    // Audit asks LevelData for this by level number; here it has to come from the formula alone.
    // He anywhere in it is enough, while the others must match as a whole: H4 passes, CH4 does
    // not.
    context.multipleMolecules = f.find("He") != std::string::npos || f == "H4" || f == "H4O2" || f == "H6O3" ||
                                f == "H8O4" || f == "H6N2";
    return reportJson(level, context, maxStates, withoutPushes);
}

int explore(const Options& options) {
    LevelData::loadScienceFacts();
    std::cout << exploreOne(options.rest[0], options.label, options.number, options.maxStates)
                     .dump(-1, ' ', false, Json::error_handler_t::replace)
              << std::endl;
    return 0;
}

// Gives one line of output for each input line that is not empty, flushed at once, so a generator
// can wait for an answer before it sends the next level.
int batch(const Options& options) {
    LevelData::loadScienceFacts();
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        // A line that is not empty gives at least one field, so the first is there to read. Empty
        // fields keep their place: a string, two tabs and 5 mean no label and number 5.
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        Json out;
        try {
            out = exploreOne(fields[0], fields.size() > 1 ? fields[1] : "",
                             fields.size() > 2 ? std::stoi(fields[2]) : 0, options.maxStates,
                             fields.size() > 3 && fields[3] == "nopush");
        } catch (const std::exception& e) {
            // A line that fails, for example because its number does not parse, becomes an error
            // object, and the loop goes on with the next.
            out = {{"error", e.what()}};
        }
        // Set for errors too, so that each answer can be matched to its level.
        out["string"] = fields[0];
        std::cout << out.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    if (args.empty() || !parse({args.begin() + 1, args.end()}, options)) {
        std::cerr << "usage: quorvane-design audit FILE [--assets DIR] [--only N,N] [--max-states N]\n"
                     "       quorvane-design explore STRING [--label TEXT] [--number N] [--assets DIR]\n";
        return 2;
    }
    // Has to be set before a command runs, because explore and batch begin by loading the molecule
    // names.
    LevelData::assetFolder = options.assets;
    try {
        // Taken before the check for one argument, since its levels come from the standard input.
        if (args[0] == "batch") return batch(options);
        if (options.rest.size() != 1) throw std::runtime_error(args[0] + " needs one argument");
        if (args[0] == "audit") return audit(options);
        if (args[0] == "explore") return explore(options);
    } catch (const std::exception& e) {
        // Printed as JSON on the standard output, like the results, so a program reading the lines
        // gets the reason too. The exit code is 1 here, while a refused command line gives 2.
        std::cout << Json{{"error", e.what()}}.dump() << "\n";
        return 1;
    }
    std::cerr << "quorvane-design: unknown command " << args[0] << "\n";
    return 2;
}
