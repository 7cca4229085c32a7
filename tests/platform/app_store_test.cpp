#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/SharedObject.h"
#include "platform/Time.h"
#include "platform/not_a_file.h"
#include "support/TestFiles.h"

using platform::SharedObject;
namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        dir = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
              ("app-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        SharedObject::setDirectory(dir.string());
    }
    void TearDown() override {
        SharedObject::setDirectory("");
        platform::Time::setClock(nullptr);
        fs::remove_all(dir);
    }
    // Forgets the opened stores, as a restart of the game would.
    void restart() { SharedObject::setDirectory(dir.string()); }

    fs::path dir;
};

TEST_F(Store, WritesAtomicallyAndKeepsTheLastFileAsBackup) {
    auto so = SharedObject::getLocal("quorvane", "/");
    EXPECT_TRUE(so->data.is_object());
    EXPECT_TRUE(so->data.empty());
    EXPECT_TRUE(so->loadProblem().empty());
    EXPECT_EQ(SharedObject::getLocal("quorvane"), so); // one object per name

    so->data["sfxVolume"] = 0.5;
    so->data["saveFiles"] = nlohmann::json::array({{{"levelx", -1}, {"uid", nullptr}}});
    ASSERT_TRUE(so->flush());
    EXPECT_EQ(so->filePath(), (dir / "quorvane.json").string());
    EXPECT_FALSE(fs::exists(dir / "quorvane.json.tmp"));
    EXPECT_FALSE(fs::exists(dir / "quorvane.json.bak")); // nothing to back up yet

    so->data["sfxVolume"] = 0.25;
    ASSERT_TRUE(so->flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "quorvane.json.bak"))["sfxVolume"], 0.5);

    restart();
    auto again = SharedObject::getLocal("quorvane");
    EXPECT_NE(again, so);
    EXPECT_EQ(again->data["sfxVolume"], 0.25);
    EXPECT_EQ(again->data["saveFiles"][0]["levelx"], -1);
    EXPECT_TRUE(again->data["saveFiles"][0]["uid"].is_null());
}

TEST_F(Store, BadFileIsMovedAsideAndReported) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"not JSON", "{\"sfxVolume\": 0.5,"},
        {"array", "[1, 2, 3]"},
        {"string", "\"quorvane\""},
        {"null", "null"},
        {"empty", ""},
        {"binary", std::string("\x00\xff\xfe", 3)},
        {"not UTF-8", "{\"name\": \"\xff\"}"},
        {"nested too deep", std::string("{\"a\":") + std::string(600, '[') + std::string(600, ']') + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir / "quorvane.json", c.content);
        restart();

        auto so = SharedObject::getLocal("quorvane");
        EXPECT_TRUE(so->data.is_object());
        EXPECT_TRUE(so->data.empty());
        EXPECT_FALSE(so->loadProblem().empty());
        ASSERT_FALSE(so->movedAsidePath().empty());
        EXPECT_NE(so->movedAsidePath().find("quorvane.json.bad-"), std::string::npos);
        EXPECT_EQ(readFile(so->movedAsidePath()), c.content);
        EXPECT_FALSE(fs::exists(dir / "quorvane.json"));

        // The next write makes a good store and leaves the bad file alone.
        so->data["version"] = "E";
        ASSERT_TRUE(so->flush());
        EXPECT_EQ(readFile(so->movedAsidePath()), c.content);
        restart();
        auto again = SharedObject::getLocal("quorvane");
        EXPECT_TRUE(again->loadProblem().empty());
        EXPECT_EQ(again->data["version"], "E");
    }
}

// A file set aside is named after the date and time of day the clock reads,
// and a second one in the same second never takes the first one's place.
TEST_F(Store, AFileSetAsideIsNamedWhenAndKeepsOneSetAsideBefore) {
    platform::Time::setClock(std::make_shared<platform::VirtualClock>(61'500));
    for (const char* content : {"{\"first\": ", "{\"second\": "}) {
        writeFile(dir / "quorvane.json", content);
        restart();
        SharedObject::getLocal("quorvane");
    }
    EXPECT_EQ(readFile(dir / "quorvane.json.bad-20000101-000101"), "{\"first\": ");
    EXPECT_EQ(readFile(dir / "quorvane.json.bad-20000101-000101-1"), "{\"second\": ");
}

TEST_F(Store, BadFileWithAGoodBackupStartsFromTheBackup) {
    auto so = SharedObject::getLocal("quorvane");
    so->data["saveFiles"] = nlohmann::json::array({{{"completed", {{"abc", true}}}}});
    ASSERT_TRUE(so->flush());
    so->data["sfxVolume"] = 0.5;
    ASSERT_TRUE(so->flush()); // the first write is now the backup
    writeFile(dir / "quorvane.json", "{\"saveFiles\": [{\"comp"); // cut short by a full disk
    restart();

    auto again = SharedObject::getLocal("quorvane");
    EXPECT_TRUE(again->restoredFromBackup());
    EXPECT_NE(again->loadProblem().find("backup"), std::string::npos);
    EXPECT_EQ(again->data["saveFiles"][0]["completed"]["abc"], true);
    EXPECT_FALSE(again->data.contains("sfxVolume"));
    EXPECT_EQ(readFile(again->movedAsidePath()), "{\"saveFiles\": [{\"comp");

    // Writing again keeps the backup until a good store exists.
    const std::string backup = readFile(dir / "quorvane.json.bak");
    ASSERT_TRUE(again->flush());
    EXPECT_EQ(readFile(dir / "quorvane.json.bak"), backup);

    // A backup that is bad too: empty, and the backup is left alone.
    writeFile(dir / "quorvane.json", "garbage");
    writeFile(dir / "quorvane.json.bak", "more garbage");
    restart();
    auto third = SharedObject::getLocal("quorvane");
    EXPECT_FALSE(third->restoredFromBackup());
    EXPECT_TRUE(third->data.empty());
    EXPECT_EQ(readFile(dir / "quorvane.json.bak"), "more garbage");
}

// What can stand where the store or its backup should be, and a file far
// larger than any save. None of it is read: each counts as an unreadable file.
std::vector<notafile::NotAFile> notStores() {
    std::vector<notafile::NotAFile> all = notafile::kinds();
    all.push_back({"a file of 17 MiB",
                   [](const fs::path& p) {
                       writeFile(p, "{\"a\": \"");
                       fs::resize_file(p, 17 * 1024 * 1024);
                   },
                   [](const fs::path& p) { EXPECT_EQ(fs::file_size(p), 17u * 1024 * 1024) << p; },
                   "is larger than 16 MiB"});
    return all;
}

TEST_F(Store, WhatIsNoPlainFileIsUnreadableAndNeverWaitedFor) {
    for (const notafile::NotAFile& kind : notStores()) {
        SCOPED_TRACE(kind.what);
        // As the store, with a good backup.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir / "quorvane.json.bak", R"({"sfxVolume": 0.5})");
        kind.make(dir / "quorvane.json");
        restart();
        auto so = SharedObject::getLocal("quorvane");
        EXPECT_NE(so->loadProblem().find(kind.why), std::string::npos) << so->loadProblem();
        EXPECT_TRUE(so->restoredFromBackup());
        EXPECT_EQ(so->data["sfxVolume"], 0.5);
        ASSERT_FALSE(so->movedAsidePath().empty());
        notafile::expectSetAside(kind, so->movedAsidePath());
        ASSERT_TRUE(so->flush());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "quorvane.json")));
        EXPECT_EQ(readFile(dir / "quorvane.json.bak"), R"({"sfxVolume": 0.5})");

        // As the backup of a store cut short.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir / "quorvane.json", "{\"sfxVol");
        kind.make(dir / "quorvane.json.bak");
        restart();
        auto again = SharedObject::getLocal("quorvane");
        EXPECT_NE(again->loadProblem().find("the backup " + (dir / "quorvane.json.bak").string() + " " + kind.why),
                  std::string::npos)
            << again->loadProblem();
        EXPECT_FALSE(again->restoredFromBackup());
        EXPECT_TRUE(again->data.empty());
        EXPECT_EQ(readFile(again->movedAsidePath()), "{\"sfxVol");
        ASSERT_TRUE(again->flush());
        // A link there is no backup of ours: it goes, what it names stays.
        if (kind.link)
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "quorvane.json.bak")));
        else
            kind.untouched(dir / "quorvane.json.bak");
    }
}

// What stands where the folder's lock goes is the player's: never opened
// or waited for, never removed. The store reads, writes nothing and names
// it by its whole path at every start, until it is gone. A link there is no
// lock of ours: it goes, and what it named stays.
TEST_F(Store, WhatIsNoPlainFileInTheLocksPlaceIsNamedAndLeftAlone) {
    for (const notafile::NotAFile& kind : notafile::kinds()) {
        SCOPED_TRACE(kind.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir / "quorvane.json", R"({"sfxVolume": 0.5})");
        const fs::path lock = dir / "quorvane.lock";
        kind.make(lock);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            restart();
            testing::internal::CaptureStderr();
            auto so = SharedObject::getLocal("quorvane");
            so->data["sfxVolume"] = 0.25;
            const bool written = so->flush();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(so->heldElsewhere()) << "no other copy holds the folder";
            if (kind.link) {
                EXPECT_TRUE(written) << said;
                EXPECT_TRUE(so->lockInTheWay().empty());
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
                EXPECT_TRUE(fs::is_character_file("/dev/zero"));
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(so->lockInTheWay(), lock.string());
            EXPECT_NE(so->writeProblem().find(lock.string() + ": it " + kind.why), std::string::npos)
                << so->writeProblem();
            EXPECT_NE(said.find(lock.string()), std::string::npos) << said;
            EXPECT_EQ(nlohmann::json::parse(readFile(dir / "quorvane.json"))["sfxVolume"], 0.5);
            kind.untouched(lock);
        }
        // Removed by the player: the next start writes again.
        fs::remove_all(lock);
        restart();
        auto so = SharedObject::getLocal("quorvane");
        EXPECT_TRUE(so->lockInTheWay().empty());
        so->data["sfxVolume"] = 0.125;
        EXPECT_TRUE(so->flush()) << so->writeProblem();
    }
}

// A store file that is a link to a file elsewhere, or that has a name
// elsewhere too: the next write leaves a store of the folder's own and a
// backup that is a copy of what it held, and the file elsewhere as it was.
TEST_F(Store, TheBackupIsAlwaysACopyInTheFolder) {
    const fs::path elsewhere = dir.string() + "-elsewhere";
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "a symbolic link" : "a hard link");
        fs::remove_all(dir);
        fs::remove_all(elsewhere);
        fs::create_directories(dir);
        fs::create_directories(elsewhere);
        const std::string outside = R"({"saveFiles": [{"completed": {"abc": true}}]})";
        writeFile(elsewhere / "quorvane.json", outside);
        if (symbolic)
            fs::create_symlink(elsewhere / "quorvane.json", dir / "quorvane.json");
        else
            fs::create_hard_link(elsewhere / "quorvane.json", dir / "quorvane.json");
        // A link left as the backup goes too, and so does one in the lock's
        // place: the lock is taken on a file of the folder's own.
        fs::create_symlink(elsewhere / "quorvane.json", dir / "quorvane.json.bak");
        fs::create_symlink(elsewhere / "made-by-the-lock", dir / "quorvane.lock");
        restart();
        auto so = SharedObject::getLocal("quorvane");
        EXPECT_TRUE(so->loadProblem().empty());
        EXPECT_EQ(so->data["saveFiles"][0]["completed"]["abc"], true);
        so->data["sfxVolume"] = 0.25;
        ASSERT_TRUE(so->flush());

        EXPECT_FALSE(fs::exists(elsewhere / "made-by-the-lock"));
        for (const char* name : {"quorvane.json", "quorvane.json.bak", "quorvane.lock"}) {
            struct stat st {};
            ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
            EXPECT_EQ(st.st_nlink, 1u) << name << " has no other name";
        }
        EXPECT_EQ(readFile(dir / "quorvane.json.bak"), outside);
        EXPECT_EQ(readFile(elsewhere / "quorvane.json"), outside);
        EXPECT_EQ(nlohmann::json::parse(readFile(dir / "quorvane.json"))["sfxVolume"], 0.25);
    }
    fs::remove_all(elsewhere);
}

TEST_F(Store, FailedWriteKeepsThePreviousFile) {
    auto so = SharedObject::getLocal("quorvane");
    so->data["a"] = 1;
    ASSERT_TRUE(so->flush());

    // A string that is not UTF-8 cannot be stored as it is: refused, not mangled.
    so->data["name"] = std::string("\xff\xfe");
    EXPECT_FALSE(so->flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "quorvane.json")), nlohmann::json({{"a", 1}}));
    EXPECT_FALSE(fs::exists(dir / "quorvane.json.tmp"));

    // Data nested deeper than a store may be read back is not written.
    so->data.erase("name");
    nlohmann::json deep = 1;
    for (int i = 0; i < SharedObject::kMaxDepth + 5; ++i)
        deep = nlohmann::json::array({deep});
    so->data["deep"] = deep;
    EXPECT_FALSE(so->flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "quorvane.json")), nlohmann::json({{"a", 1}}));

    // Nor a store larger than one is read back.
    so->data.erase("deep");
    so->data["huge"] = std::string(17 * 1024 * 1024, 'x');
    EXPECT_FALSE(so->flush());
    EXPECT_NE(so->writeProblem().find("larger than 16 MiB"), std::string::npos) << so->writeProblem();
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "quorvane.json")), nlohmann::json({{"a", 1}}));

    // A store folder that cannot be made.
    fs::path blocked = dir / "blocked";
    writeFile(blocked, "a file where the folder should be");
    SharedObject::setDirectory((blocked / "sub").string());
    auto other = SharedObject::getLocal("quorvane");
    other->data["a"] = 2;
    EXPECT_FALSE(other->flush());
}

TEST_F(Store, ClearEmptiesAndRemovesTheFile) {
    auto so = SharedObject::getLocal("quorvane");
    so->data["a"] = 1;
    ASSERT_TRUE(so->flush());
    so->clear();
    EXPECT_TRUE(so->data.empty());
    EXPECT_FALSE(fs::exists(dir / "quorvane.json"));
    EXPECT_TRUE(fs::exists(dir / "quorvane.json.bak"));
    restart();
    EXPECT_TRUE(SharedObject::getLocal("quorvane")->data.empty());
}

TEST_F(Store, NamesThatAreNotFileNamesAreRefused) {
    for (const char* name : {"", "../escape", "a/b", ".hidden"})
        EXPECT_THROW(SharedObject::getLocal(name), platform::Error) << name;
}

} // namespace
