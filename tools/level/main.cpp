// quorvane-level: the command-line tool for levels and level packs.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

// One row of the command table: main compares name exactly, case included, and the int from run
// becomes the exit code.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(std::vector<std::string>);
};

// ---- The command table: one line per command. -------------------------
const Command kCommands[] = {
    {"info", "info STRING...   describe each level string", runInfo},
    {"encode", "encode [--keep FILE]...   level strings of levels given as JSON lines on standard input", runEncode},
    {"write", "write [--keep FILE]...   a level-pack text from a pack given as JSON on standard input", runWrite},
    {"pack", "pack FILE        read a level-pack text and print its registry", runPack},
    {"play", "play STRING MOVES   play moves (L U R D, Z undo, X reset), one JSON line each", runPlay},
    {"solve", "solve STRING [--max-states N]   a shortest solution, breadth-first", runSolve},
    {"check", "check FILE [--max-states N]   solve every level of a pack; fails on an unsolvable one", runCheck},
};
// -----------------------------------------------------------------------

int usage() {
    // Help goes to standard error, so standard output carries no text that isn't JSON.
    std::fprintf(stderr, "usage: quorvane-level COMMAND ARGS...\n");
    for (const Command& command : kCommands) {
        std::fprintf(stderr, "  quorvane-level %s\n", command.usage);
    }
    // Differs from the 1 that fail returns, so a script can tell a missing or unknown command from
    // a failed one.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before argv[1] is read: with no arguments it is null, and a std::string can't be
    // built from that.
    if (argc < 2) {
        return usage();
    }
    const std::string name = argv[1];
    for (const Command& command : kCommands) {
        if (name == command.name) {
            // Drops the program and command names: "solve S --max-states 5" hands runSolve {"S",
            // "--max-states", "5"}. With argc 2 the vector is empty.
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "quorvane-level: unknown command \"%s\"\n", name.c_str());
    return usage();
}
