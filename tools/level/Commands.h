#pragma once

#include <string>
#include <vector>

// One function per command of quorvane-level. Each takes the arguments
// after the command name, prints JSON objects one per line on standard
// output, and returns the process exit code. A new command is declared here
// and listed in the table in main.cpp.
int runInfo(std::vector<std::string> args);
int runEncode(std::vector<std::string> args);
int runWrite(std::vector<std::string> args);
int runPack(std::vector<std::string> args);
int runPlay(std::vector<std::string> args);
int runSolve(std::vector<std::string> args);
int runCheck(std::vector<std::string> args);
