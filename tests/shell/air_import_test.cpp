/*
 * Tests that a start with no save slots in its JSON store takes over an older AIR shared object
 * found under APPDATA, and that it does so once. The fixture tests place a .sol file, point
 * APPDATA at it through a scoped guard, run the game's start or just Main.initSO, then compare the
 * stderr trace, the globals in G and the store on disk. The last test runs the built program twice
 * in a folder of its own and checks the same through its files. APPDATA, the store and G are
 * shared by the whole process, so each test sets them before a start reads them.
 */
#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include <cstdlib>
#include <optional>

#include "data/AMF3Writer.h"
#include "menus/MainMenu.h"

using namespace shelltest;
using amf3test::AMF3Writer;
using amf3test::solFile;
using net::reruveruz::FP;

namespace {

const char* const SOL_PATH = "com.quorvane/Local Store/#SharedObjects/quorvane.sol";

std::string bytesText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keeps the lines that begin with one of the tags, in their original order. The inner break stops
// at the first matching tag, so a line that fits two tags is still listed once and exact
// comparisons of the result hold.
std::vector<std::string> linesWith(const std::string& text, const std::vector<std::string>& tags) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const std::string& tag : tags)
            if (line.rfind(tag, 0) == 0) {
                found.push_back(line);
                break;
            }
    return found;
}

// APPDATA as a test sets it, and as it was afterwards.
class AppData {
public:
    explicit AppData(const char* value) {
        // The old value is copied into a string before the environment changes, because setenv and
        // unsetenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("APPDATA"))
            before_ = old;
        // Null removes the variable while "" sets it to an empty value; the tests need both, as
        // they are separate cases for the importer.
        if (value)
            ::setenv("APPDATA", value, 1);
        else
            ::unsetenv("APPDATA");
    }
    ~AppData() {
        if (before_)
            ::setenv("APPDATA", before_->c_str(), 1);
        else
            ::unsetenv("APPDATA");
    }

private:
    // Empty when the variable was not set at all, so the destructor can tell that from a variable
    // that was set to "".
    std::optional<std::string> before_;
};

class AirImport : public ShellTest {
protected:
    // The base runs first because both paths are built on dir. Nothing is created at solPath here:
    // a test that wants an older save writes it itself.
    void SetUp() override {
        ShellTest::SetUp();
        appData = dir / "appdata";
        solPath = appData / SOL_PATH;
        writeAsset("text/language.txt", "LOCALE_CODE\ten\nLOCALE_NAME\tEnglish\nLOCALE_FONT\tQuicksand\n"
                                        "TITLE_FONT\tQuicksand\nMOLECULE_WATER\tWater\n");
    }
    // The store as a start finds it, filled in by initSO.
    std::string initStore(const json& stored) {
        writeStore(stored);
        // Slots left by an earlier start are dropped, so whatever G holds afterwards was put there
        // by this initSO call.
        G::saveFiles.clear();
        G::saveData = nullptr;
        platform::SharedObject::setDirectory(storeDir.string());
        G::so = platform::SharedObject::getLocal("quorvane");
        // Capturing begins just before initSO, so the returned text holds its trace and nothing
        // from the setup above.
        testing::internal::CaptureStderr();
        Main::initSO();
        return testing::internal::GetCapturedStderr();
    }

    fs::path appData, solPath;
};

TEST_F(AirImport, AnOlderSaveComesOverOnceIntoANewStore) {
    // The exact bytes are kept so that the file can be compared after the import and after a
    // commit.
    const std::string older = bytesText(amf3test::olderSave());
    writeFile(solPath, older);
    AppData env(appData.c_str());
    testing::internal::CaptureStderr();
    startGame();
    const std::string trace = testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {
        "Main.retrieveAirSO: Loading AIR save " + solPath.string(),
        "Main.retrieveAirSO: Parsing it",
        "Main.initSO: Applying lastCompletedMolecules",
    };
    // The whole filtered list is compared, so an extra line, a missing one or a changed order
    // fails, and so does any parser message starting with AMF3.
    EXPECT_EQ(linesWith(trace, {"Main.retrieveAirSO", "Main.initSO", "AMF3"}), expected) << trace;

    const json& data = G::so->data;
    EXPECT_EQ(data["musicVolume"], 0.0);
    EXPECT_EQ(data["sfxVolume"], 1.0);
    EXPECT_EQ(data["windowed"], true);
    EXPECT_EQ(data["windowSize"]["width"], 1000);
    EXPECT_EQ(data["lastCompletedMolecules"], json({"MOLECULE_WATER", "MOLECULE_ERROR"}));
    // The index counts from zero: 1 selects the second slot, which is why G::saveData must be the
    // same object as saveFiles[1] below.
    EXPECT_EQ(data["activeSaveFile"], 1);
    EXPECT_EQ(data["useSwipes"], true) << "the defaults still apply";
    EXPECT_EQ(data["version"], "E");
    // An ASSERT, because the lines below index both slots and would read past the end of a shorter
    // list.
    ASSERT_EQ(G::saveFiles.size(), 2u);
    EXPECT_EQ(G::saveData, G::saveFiles[1]);
    EXPECT_EQ(G::saveFiles[0]->molecules, (std::vector<std::string>{"MOLECULE_WATER", "MOLECULE_ERROR"}));
    EXPECT_EQ(G::saveFiles[1]->uid, "player-2");
    EXPECT_EQ(G::saveFiles[1]->completed.count("aaaa"), 1u);
    EXPECT_EQ(stage->displayState(), "normal") << "the older version's window, not full screen";

    advance(20);
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "the title screen";
    // Committing writes the imported slots to the store. The checks after it show that the write
    // went there and left the older file alone.
    G::commitSave();
    EXPECT_EQ(readFile(solPath), older) << "the older file is left as it was";
    EXPECT_EQ(readStore()["saveFiles"].size(), 2u);

    // The next start finds slots in the store and does not look again,
    // whatever the older file now holds.
    writeFile(solPath, "anything");
    // The argument is read before initStore writes, so the store gets its own content back.
    // APPDATA is still set here, so the older file could be found if the start looked for it.
    const std::string again = initStore(readStore());
    EXPECT_TRUE(linesWith(again, {"Main.retrieveAirSO", "Main.initSO", "AMF3"}).empty()) << again;
    ASSERT_EQ(G::saveFiles.size(), 2u);
    EXPECT_EQ(G::saveFiles[1]->uid, "player-2");
}

TEST_F(AirImport, TheWindowsPathAsItStandsIsFoundToo) {
    AMF3Writer w;
    // Builds saveFiles as an array of one slot that sets just unlockall, so the flag checked at
    // the end shows that this file was the one read.
    w.key("saveFiles").array(1).endNamed().object().key("unlockall").boolean(true).end().pad();
    std::string literal = appData.string() + "\\" + SOL_PATH;
    std::replace(literal.begin(), literal.end(), '/', '\\');
    // The line above also turned the folder's own slashes. The old and new text have the same
    // length, so writing the folder back over the start leaves the tail untouched.
    literal.replace(0, appData.string().size(), appData.string()); // the folder part keeps its '/'
    writeFile(literal, bytesText(solFile(w.bytes)));
    AppData env(appData.c_str());
    const std::string trace = initStore(json::object());
    EXPECT_NE(trace.find("Loading AIR save " + literal), std::string::npos) << trace;
    ASSERT_EQ(G::saveFiles.size(), 1u);
    EXPECT_TRUE(G::saveData->unlockall);
}

// Nothing to import, or nothing readable: one line says why, the store
// starts with a fresh slot, and the file stays as it was.
TEST_F(AirImport, WithoutAReadableFileTheStoreStartsFresh) {
    const std::vector<std::uint8_t> good = amf3test::olderSave();
    // Gives the first n bytes of the good save, for files that break off early.
    const auto cut = [&](std::size_t n) { return bytesText({good.begin(), good.begin() + static_cast<long>(n)}); };
    const auto body = [](const std::function<void(AMF3Writer&)>& write) {
        AMF3Writer w;
        write(w);
        return bytesText(solFile(w.bytes));
    };
    // The arrays are appended after the file is built. Each three-byte group opens an array with
    // one element and no named keys, and that element is the next group, so 1000 groups nest 1000
    // deep against a limit of 64.
    std::string deep = bytesText(solFile({0x01}));
    for (int i = 0; i < 1000; ++i) deep += "\x09\x03\x01";
    std::string notTcso = bytesText(good);
    // One changed byte in the header is the sole difference from the good save, so the signature
    // check is what rejects it.
    notTcso[8] = '!';

    struct Case {
        const char* name;
        // Null means the test's own folder, "-" means unset, and anything else, "" included, is
        // used as it stands.
        const char* appData; // "-": unset
        std::optional<std::string> file;
        bool isFolder;
        // The start of the expected trace line; some messages go on with a path or sizes that the
        // table leaves out.
        const char* why;
    };
    const std::string unset = "-";
    // AMF3 lengths carry a flag in the lowest bit, so the written number is twice the size plus
    // one: 801 announces a string of 400 with 5 bytes following, and 0x1FFFFFFF announces
    // 268435455 elements. The size case is one byte over the limit.
    const std::vector<Case> cases = {
        {"no APPDATA", "-", std::nullopt, false, "Main.retrieveAirSO: Couldn't load old SO: APPDATA is not set"},
        {"an empty APPDATA", "", std::nullopt, false, "Main.retrieveAirSO: Couldn't load old SO: APPDATA is not set"},
        {"no file", nullptr, std::nullopt, false, "Main.retrieveAirSO: Couldn't load old SO: no file at"},
        {"a folder", nullptr, std::nullopt, true,
         "Main.retrieveAirSO: Couldn't load old SO: it is a folder, not a plain file"},
        {"too large", nullptr, std::string(Main::AIR_SO_MAX_BYTES + 1, '\0'), false,
         "Main.retrieveAirSO: Couldn't load old SO: it is larger than 256 KiB"},
        {"not TCSO", nullptr, notTcso, false, "AMF3SharedObjectParser.parse: Invalid Shared Object File!"},
        {"AMF0", nullptr, bytesText(solFile({}, "quorvane", 0)), false,
         "AMF3SharedObjectParser.parse: AMF3 Encoding Error!"},
        {"cut in the header", nullptr, cut(20), false, "Main.retrieveAirSO: Couldn't load old SO: the file ends"},
        {"cut in a slot", nullptr, cut(good.size() - 30), false, "Main.retrieveAirSO: Couldn't load old SO:"},
        {"a wrong length", nullptr, body([](AMF3Writer& w) { w.key("k").byte(0x06).u29(801).raw("short"); }), false,
         "Main.retrieveAirSO: Couldn't load old SO: a string of 400 needs more than the 5 bytes left"},
        {"a reference out of range", nullptr, body([](AMF3Writer& w) { w.key("saveFiles").arrayRef(3).pad(); }),
         false, "Main.retrieveAirSO: Couldn't load old SO: object reference 3 of 0"},
        {"deep nesting", nullptr, deep, false, "Main.retrieveAirSO: Couldn't load old SO: values nest more than 64"},
        {"a huge count", nullptr, body([](AMF3Writer& w) { w.key("saveFiles").byte(0x09).u29(0x1FFFFFFF); }), false,
         "Main.retrieveAirSO: Couldn't load old SO: an array of 268435455 needs more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture. The calls stay balanced: the first TearDown ends the
        // SetUp made by GoogleTest, and the last SetUp is ended by GoogleTest's own TearDown.
        TearDown();
        SetUp();
        if (c.file)
            writeFile(solPath, *c.file);
        if (c.isFolder)
            fs::create_directories(solPath);
        const std::string folder = appData.string();
        // Null is tested first because it must not be compared with a std::string. The comparison
        // with unset is by text, not by pointer. The guard ends with the iteration, before the
        // next case rebuilds the fixture.
        AppData env(c.appData == nullptr ? folder.c_str() : c.appData == unset ? nullptr : c.appData);

        // A whole start: the game reaches its title screen.
        testing::internal::CaptureStderr();
        startGame();
        advance(20);
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "the title screen";
        std::vector<std::string> lines = linesWith(trace, {"Main.retrieveAirSO", "Main.initSO", "AMF3"});
        // The two progress lines appear only in cases that get as far as loading or parsing;
        // without them, each case must leave exactly one line, the reason.
        std::erase_if(lines, [](const std::string& l) {
            return l.find("Loading AIR save") != std::string::npos || l.find("Parsing it") != std::string::npos;
        });
        ASSERT_EQ(lines.size(), 1u) << trace;
        EXPECT_EQ(lines[0].rfind(c.why, 0), 0u) << lines[0];

        ASSERT_EQ(G::saveFiles.size(), 1u);
        // Compared as JSON with a default SaveData, so a half-read slot from a damaged file would
        // show up in any field that is saved.
        EXPECT_EQ(G::saveData->toJson(), SaveData().toJson());
        G::commitSave();
        EXPECT_EQ(readStore()["saveFiles"], json::array({SaveData().toJson()}));
        if (c.file) {
            EXPECT_EQ(readFile(solPath), *c.file) << "left as it was";
        }
    }
}

// The real program on an empty store: the older save arrives in the store
// it writes, and the next run does not look for the older file again.
TEST(AirImportProgram, TheFirstRunTakesOverTheOlderSave) {
    // The test is skipped, not failed, where the program, its level pack or a display is missing.
    const fs::path bin = builtAssets();
    if (!std::getenv("DISPLAY") || !fs::exists(bin / "quorvane") || !fs::exists(bin / "levels/all.lvls"))
        GTEST_SKIP() << "needs the built game and a display";
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    const fs::path home = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                          ("air-program-" + std::to_string(::getpid()));
    // The process id keeps runs that overlap apart; clearing the folder first removes what an
    // earlier process with the same id may have left, such as a store that already has slots.
    fs::remove_all(home);
    const fs::path sol = home / "appdata" / SOL_PATH;
    const std::string older = bytesText(amf3test::olderSave());
    writeFile(sol, older);
    fs::create_directories(home / "xdg");
    // The variables apply to this one command and not to the test process. XDG_DATA_HOME decides
    // where the store is written, and the single quotes keep the spaces and the # in paths from
    // the shell. Stderr goes to a file that each run overwrites.
    const std::string command = "cd '" + bin.string() + "' && XDG_DATA_HOME='" + (home / "xdg").string() +
                                "' APPDATA='" + (home / "appdata").string() +
                                "' QUORVANE_EXIT_AFTER_FIRST_FRAME=1 SDL_AUDIODRIVER=dummy ./quorvane >/dev/null 2>'" +
                                (home / "trace").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(home / "trace");
    std::string trace = readFile(home / "trace");
    EXPECT_NE(trace.find("Main.retrieveAirSO: Loading AIR save " + sol.string()), std::string::npos) << trace;

    const fs::path storeFile = home / "xdg" / "quorvane" / "quorvane.json";
    json stored = json::parse(readFile(storeFile));
    EXPECT_EQ(stored["musicVolume"], 0.0);
    EXPECT_EQ(stored["sfxVolume"], 1.0);
    EXPECT_EQ(stored["windowed"], true);
    EXPECT_EQ(stored["activeSaveFile"], 1);
    EXPECT_EQ(stored["lastCompletedMolecules"], json({"MOLECULE_WATER", "MOLECULE_ERROR"}));
    ASSERT_EQ(stored["saveFiles"].size(), 2u);
    EXPECT_EQ(stored["saveFiles"][0]["levelx"], 3);
    EXPECT_EQ(stored["saveFiles"][0]["molecules"], json({"MOLECULE_WATER", "MOLECULE_ERROR"}));
    // A level stored as false stays in the map as false; it is neither dropped nor turned into
    // true.
    EXPECT_EQ(stored["saveFiles"][0]["completed"], json({{"aaaa", true}, {"bbbb", true}, {"cccc", false}}));
    EXPECT_EQ(stored["saveFiles"][1]["completed"], stored["saveFiles"][0]["completed"]);
    EXPECT_EQ(stored["saveFiles"][1]["uid"], "player-2");
    EXPECT_EQ(readFile(sol), older) << "the older file is left as it was";

    // Second run: the older file now says something else, and is not read.
    AMF3Writer w;
    w.key("muteSfx").boolean(true).pad();
    writeFile(sol, bytesText(solFile(w.bytes)));
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(home / "trace");
    // This holds the second run alone, so finding no mention of retrieveAirSO means that the
    // lookup was not even started.
    trace = readFile(home / "trace");
    EXPECT_EQ(trace.find("retrieveAirSO"), std::string::npos) << trace;
    stored = json::parse(readFile(storeFile));
    EXPECT_EQ(stored["sfxVolume"], 1.0);
    EXPECT_EQ(stored["saveFiles"].size(), 2u);
    // Reached only when no ASSERT has failed; otherwise the folder stays, with its trace and
    // store.
    fs::remove_all(home);
}

} // namespace
