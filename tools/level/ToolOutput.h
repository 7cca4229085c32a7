#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class LevelData;

// What every command of quorvane-level shares: one JSON object per line on
// standard output, errors as {"error": ...}, and reading a level string
// argument.
void printJson(const nlohmann::ordered_json& value);

// Prints {"error": message} and returns the exit code 1.
int fail(const std::string& message);

// Reads a level string into `level`; the reason it cannot be read, or
// nothing when it was read.
std::optional<std::string> readLevelString(const std::string& text, LevelData& level);
