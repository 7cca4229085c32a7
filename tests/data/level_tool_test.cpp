/*
 * Runs the quorvane-level program as a child process and checks its exit status and the JSON it
 * prints for info, pack, encode and write. The tests go through runTool, which hands a command
 * line to the shell and parses standard output as one JSON value per line. Expected strings come
 * from the fixtures and from LevelData in this process, so the program's answers are compared with
 * the library's. Input files live in a scratch folder and must be written before the run that
 * reads them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "DataFixtures.h"
#include "data/Base64.h"
#include "data/Zlib.h"
#include "support/TestFiles.h"

namespace {

struct ToolRun {
    // Stays -1 when the tool is not built or did not exit by itself, so it matches neither 0 nor
    // 1.
    int exitCode = -1;
    std::vector<nlohmann::ordered_json> lines;
};

// Runs quorvane-level, which is built beside the test program.
ToolRun runTool(const std::string& arguments) {
    const std::filesystem::path tool = testsupport::testProgramFolder() / "quorvane-level";
    if (!std::filesystem::exists(tool)) {
        // ADD_FAILURE rather than ASSERT, which cannot be used in a function that returns a value.
        // The caller goes on with an empty result.
        ADD_FAILURE() << "quorvane-level is not built beside the tests";
        return {};
    }
    ToolRun run;
    // The arguments reach the shell as they are, so callers quote strings holding "?" or spaces
    // themselves and may add a redirection such as "< file". Standard error is dropped, leaving
    // only JSON to parse.
    FILE* pipe = popen(("'" + tool.string() + "' " + arguments + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so it has to be unpacked. A tool ended by a
    // signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        // parse throws on a line that is not JSON, which fails the test. The ordered type keeps
        // keys as printed, so their order can be checked.
        run.lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return run;
}

TEST(LevelTool, InfoPrintsOneObjectPerString) {
    // A link whose level lacks its "==" padding, a body that cannot be read, and an empty string.
    // LevelData accepts an empty string silently, but here it must yield an error line.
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
    // Rows come first here, [y][x], the reverse of tiles->get(x, y). Cell (9, 9) reads the same
    // either way, so the row 0 check is what settles the order: column 0 holds hydrogens below its
    // carbon.
    EXPECT_EQ(level["tiles"][9][9], 19);
    EXPECT_EQ(level["bonders"], nlohmann::json::parse("[[10,10]]"));
    EXPECT_EQ(level["rotators"], nlohmann::json::array());

    for (std::size_t i = 1; i < 3; ++i) {
        ASSERT_TRUE(run.lines[i].contains("error"));
        EXPECT_FALSE(run.lines[i]["error"].get<std::string>().empty());
    }
}

TEST(LevelTool, PackPrintsTheRegistry) {
    const testsupport::ScratchFolder scratch("level-tool");
    const std::filesystem::path& folder = scratch.path();
    const std::filesystem::path file = folder / "pack.lvls";
    // Blank lines part the sections: named levels, the layout with its doors, then a named pack.
    // The door "1,0,x" joins cell (1, 0) to its left neighbour (0, 0).
    std::ofstream(file) << "LEVELPACK VERSION 3\n\nOne\t" << datatest::plainLevel(1) << "\nTwo\t"
                        << datatest::plainLevel(2) << "\n\n2\t1\t0\t0\n1\t2\n1,0,x\n\nBlue\n7EA7D8\tE5EDF7\n2\n";

    const ToolRun run = runTool("pack '" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto& registry = run.lines[0];
    ASSERT_EQ(registry["levels"].size(), 2u);
    EXPECT_EQ(registry["levels"][1]["name"], "Two");
    // The printed list counts from 0 while groups count from 1, so entry 1 is group 2.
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

// `encode` reads levels as `info` prints them and writes their strings; a
// level found in a kept file keeps the string it has there, however that
// string was compressed, so its identity does not change.
TEST(LevelTool, EncodeWritesLevelStringsAndKeepsKnownOnes) {
    const testsupport::ScratchFolder scratch("level-tool-encode");
    const std::filesystem::path& folder = scratch.path();
    const std::string pieces = datatest::makeLevel({{{2, 3}, 6}, {{4, 4}, 1}}, {{1, 1}}, {{2, 2}}, {{3, 3}});
    const std::string plain = datatest::plainLevel(1);

    // The plain level again, compressed another way: the same level under another string.
    const std::vector<std::uint8_t> bytes = Zlib::inflate(Base64::decode(plain.substr(1)), 1024).bytes;
    std::vector<std::uint8_t> fast(compressBound(static_cast<uLong>(bytes.size())));
    uLongf size = fast.size();
    ASSERT_EQ(compress2(fast.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 1), Z_OK);
    // compressBound gives the worst case and compress2 sets the size really used. Without the cut,
    // unused trailing bytes would be encoded into the string.
    fast.resize(size);
    const std::string kept = "B" + Base64::encode(fast);
    // Both checks guard the test itself: with equal strings, keeping could not be told from
    // encoding afresh, and the run without a kept file relies on this level encoding to the plain
    // string.
    ASSERT_NE(kept, plain);
    ASSERT_EQ(LevelData(kept).toString(), plain);
    testsupport::writeFile(folder / "kept.lvls", "LEVELPACK VERSION 3\n\nKept\t" + kept + "\n\n1\t1\n1\n");

    const ToolRun info = runTool("info '" + pieces + "' '" + plain + "'");
    ASSERT_EQ(info.lines.size(), 2u);
    // Five lines: two levels, text that is not JSON, JSON with too few tiles, and the second level
    // again. The last shows that bad lines neither stop the run nor shift later answers.
    const std::string rows = info.lines[0].dump() + "\n" + info.lines[1].dump() + "\nnot json\n" +
                             R"({"tiles": [[5, 5]]})" + "\n" + info.lines[1].dump() + "\n";
    testsupport::writeFile(folder / "levels.json", rows);
    const std::string input = " < '" + (folder / "levels.json").string() + "'";

    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "with a kept file" : "without");
        const std::string keeping = keep ? " --keep '" + (folder / "kept.lvls").string() + "'" : "";
        const ToolRun run = runTool("encode" + keeping + input);
        EXPECT_EQ(run.exitCode, 1); // two lines are no levels; the others are still answered
        ASSERT_EQ(run.lines.size(), 5u);
        // This level is not in the kept file, so it is encoded the same way in both runs.
        EXPECT_EQ(run.lines[0]["string"], pieces);
        EXPECT_EQ(run.lines[1]["string"], keep ? kept : plain);
        EXPECT_TRUE(run.lines[2].contains("error"));
        EXPECT_TRUE(run.lines[3].contains("error"));
        EXPECT_EQ(run.lines[4]["string"], keep ? kept : plain);
    }

    const std::string missing = "--keep '" + (folder / "missing").string() + "'";
    for (const std::string& wrong : {std::string("--keep"), missing, std::string("extra")}) {
        // Empty input means the single error line can only come from the arguments.
        const ToolRun run = runTool("encode " + wrong + " < /dev/null");
        EXPECT_EQ(run.exitCode, 1) << wrong;
        ASSERT_EQ(run.lines.size(), 1u) << wrong;
        EXPECT_TRUE(run.lines[0].contains("error")) << wrong;
    }
}

// `write` lays a pack out as the campaign ships it: rows without a trailing
// tab, short rows filled with 0, doors in the order given, named by their
// right or lower cell; and the game reads it back as given.
class LevelToolWrite : public datatest::RegistryTest {};

TEST_F(LevelToolWrite, LaysOutAPackTheGameReadsBack) {
    const testsupport::ScratchFolder scratch("level-tool-write");
    const std::filesystem::path& folder = scratch.path();
    const std::string one = datatest::plainLevel(1), two = datatest::plainLevel(2);
    const ToolRun info = runTool("info '" + one + "' '" + two + "'");
    ASSERT_EQ(info.lines.size(), 2u);
    nlohmann::json first = info.lines[0], second = info.lines[1];
    first["name"] = "FIRST";
    second["name"] = "SECOND";
    // nlohmann reads a braced list as an object when each element is a pair starting with a
    // string, and otherwise as an array. So the layout and doors become nested arrays, and the
    // pack entry an object.
    const nlohmann::json pack = {
        {"levels", {first, second}},
        {"layout", {{1, 2}, {0}}},
        {"start", 1},
        {"bonusRows", 1},
        {"doors", {{{1, 0}, {0, 0}}, {{0, 1}, {0, 0}}}},
        {"packs", {{{"name", "Blue"}, {"color", "7EA7D8"}, {"color2", "EAF3FF"}, {"levels", {1, 2}}}}},
    };
    testsupport::writeFile(folder / "pack.json", pack.dump());

    const ToolRun run = runTool("write < '" + (folder / "pack.json").string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    // A missing "text" gives an empty string, so it shows up as a failed comparison below rather
    // than an exception.
    const std::string text = run.lines[0].value("text", "");
    // The layout is 2 by 2, so its second row {0} is written "0\t0". Door (1,0)-(0,0) becomes
    // "1,0,x" and door (0,1)-(0,0) becomes "0,1,y".
    EXPECT_EQ(text, "LEVELPACK VERSION 3\n\nFIRST\t" + one + "\nSECOND\t" + two +
                        "\n\n2\t2\t1\t1\n1\t2\n0\t0\n1,0,x;0,1,y\n\nBlue\n7EA7D8\tEAF3FF\n1,2\n\n");

    // Fills the static registries of LevelData, which the lines below index, hence the ASSERT.
    // Pack 1 carries the layout and doors; the named pack "Blue" follows as 2.
    ASSERT_TRUE(LevelData::readLevelPack(text));
    EXPECT_EQ(LevelData::levels[2]->name, "SECOND");
    EXPECT_EQ(LevelData::levelPacks[1]->bonusLevelsHeight, 1);
    EXPECT_NE(LevelData::levelPacks[1]->doors.find(doorKey(0, 1, 0, 0)), nullptr);
    EXPECT_EQ(LevelData::levelPacks[2]->color2, 0xEAF3FFu);

    // Text that does not parse and JSON that holds no levels must both end in one error object and
    // exit code 1.
    for (const std::string& input : {std::string("not json"), std::string(R"({"levels": []})")}) {
        testsupport::writeFile(folder / "bad.json", input);
        const ToolRun bad = runTool("write < '" + (folder / "bad.json").string() + "'");
        EXPECT_EQ(bad.exitCode, 1) << input;
        ASSERT_EQ(bad.lines.size(), 1u) << input;
        EXPECT_TRUE(bad.lines[0].contains("error")) << input;
    }
}

} // namespace
