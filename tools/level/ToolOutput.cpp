/*
 * Gives the commands a shared way in and out: fail prints through printJson, so errors reach
 * standard output like results, and readLevelString turns a LevelStringError into a returned
 * message.
 */
#include "ToolOutput.h"

#include <iostream>

#include "data/LevelData.h"
#include "data/LevelStringError.h"

void printJson(const nlohmann::ordered_json& value) {
    // Text that is no valid UTF-8 (a level name, say) is replaced, never fatal.
    std::cout << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

int fail(const std::string& message) {
    printJson({{"error", message}});
    return 1;
}

std::optional<std::string> readLevelString(const std::string& text, LevelData& level) {
    try {
        level.fromString(text);
    } catch (const LevelStringError& e) {
        return std::string("unreadable level string: ") + e.what();
    }
    // Parsing can finish without throwing and still leave md5 empty, which counts as an error too.
    if (level.md5.empty()) {
        return std::string("empty level string: nothing follows the link prefix");
    }
    return std::nullopt;
}
