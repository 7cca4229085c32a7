// quorvane-level encode [--keep FILE]...: reads levels as JSON, one object
// per line on standard input, and prints {"string": ...} for each: its level
// string, or the string a kept file holds for it (see LevelJson.h).
#include <iostream>

#include "Commands.h"
#include "LevelJson.h"
#include "ToolOutput.h"
#include "data/LevelData.h"

int runEncode(std::vector<std::string> args) {
    KeptStrings kept;
    if (!readKeepOptions(args, kept)) {
        return 1;
    }
    int status = 0;
    for (std::string line; std::getline(std::cin, line);) {
        LevelData level;
        if (const auto error = levelFromJson(nlohmann::json::parse(line, nullptr, false), level)) {
            status = 1;
            printJson({{"error", *error}});
            continue;
        }
        printJson({{"string", kept.stringOf(level)}});
    }
    return status;
}
