#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DataFixtures.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    std::vector<nlohmann::ordered_json> lines;
};

// Runs quorvane-level, which is built beside the test program.
ToolRun runTool(const std::string& arguments) {
    const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvane-level";
    if (!std::filesystem::exists(tool)) {
        ADD_FAILURE() << "quorvane-level is not built beside the tests";
        return {};
    }
    ToolRun run;
    FILE* pipe = popen(("'" + tool.string() + "' " + arguments + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        run.lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return run;
}

TEST(LevelTool, InfoPrintsOneObjectPerString) {
    const ToolRun run = runTool("info 'https://example.org/editor.php?level=BeNpjYWRk5GSlJRARZmCsYAAAaM0Cgg' "
                                "Bdamaged ''");
    EXPECT_EQ(run.exitCode, 1); // errors are reported after every string is done
    ASSERT_EQ(run.lines.size(), 3u);

    const auto& level = run.lines[0];
    std::vector<std::string> keys;
    for (const auto& item : level.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"md5", "formula", "b", "tiles", "splitters", "bonders", "rotators"}));
    EXPECT_EQ(level["md5"], "7a467cc5434254230fb0cea6cb428e86");
    EXPECT_EQ(level["formula"], "C2H3 He2");
    EXPECT_EQ(LevelData(level["b"].get<std::string>()).atomCounts, "C2H3 He2");
    // Row 0 first: row 0 holds the carbon at (0, 0), row 9 the helium at (9, 9).
    EXPECT_EQ(level["tiles"][0], nlohmann::json({4, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(level["tiles"][9][9], 19);
    EXPECT_EQ(level["bonders"], nlohmann::json::parse("[[10,10]]"));
    EXPECT_EQ(level["rotators"], nlohmann::json::array());

    for (std::size_t i = 1; i < 3; ++i) {
        ASSERT_TRUE(run.lines[i].contains("error"));
        EXPECT_FALSE(run.lines[i]["error"].get<std::string>().empty());
    }
}

TEST(LevelTool, PackPrintsTheRegistry) {
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / "level-tool";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "pack.lvls";
    std::ofstream(file) << "LEVELPACK VERSION 3\n\nOne\t" << datatest::plainLevel(1) << "\nTwo\t"
                        << datatest::plainLevel(2) << "\n\n2\t1\t0\t0\n1\t2\n1,0,x\n\nBlue\n7EA7D8\tE5EDF7\n2\n";

    const ToolRun run = runTool("pack '" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto& registry = run.lines[0];
    ASSERT_EQ(registry["levels"].size(), 2u);
    EXPECT_EQ(registry["levels"][1]["name"], "Two");
    EXPECT_EQ(registry["levels"][1]["group"], 2);
    EXPECT_EQ(registry["levels"][1]["md5"], LevelData(datatest::plainLevel(2)).md5);
    EXPECT_EQ(registry["packs"][2]["name"], "Blue");
    EXPECT_EQ(registry["packs"][2]["color1"], "7EA7D8");
    EXPECT_EQ(registry["packs"][2]["levels"], nlohmann::json({2}));
    EXPECT_EQ(registry["layout"], nlohmann::json::parse("[[1,2]]"));
    // One entry per door, the higher group's cell first.
    EXPECT_EQ(registry["doors"], nlohmann::json::parse("[[[1,0],[0,0]]]"));
    EXPECT_EQ(registry["startLevel"], 1);
    EXPECT_EQ(registry["bonusRows"], 0);

    const ToolRun missing = runTool("pack '" + (folder / "missing.lvls").string() + "'");
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.lines.size(), 1u);
    EXPECT_TRUE(missing.lines[0].contains("error"));
}

} // namespace
