// The store as several processes see it: one writer per folder, a folder
// that cannot be written, and writers killed in the middle of a write. Each
// process is a fork() of the test; a child reports through a pipe and its
// exit code, never through gtest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SharedObject.h"
#include "support/TestFiles.h"

using nlohmann::json;
using platform::SharedObject;
namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A one-way line channel between two processes.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (fds[0] >= 0)
            ::close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite() {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    void send(const std::string& line) const {
        const std::string text = line + "\n";
        (void)!::write(fds[1], text.data(), text.size());
    }
    // The next line; empty at the end of the stream.
    std::string receive() {
        std::string line;
        char c;
        while (::read(fds[0], &c, 1) == 1) {
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }
};

// Runs body in a child process whose exit code is body's result.
pid_t spawn(const std::function<int()>& body) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        std::_Exit(code);
    }
    return pid;
}

// The child's exit code, or 128 + the signal that ended it.
int finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class StoreProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // In the system's temporary folder, not the build's: a test below
        // gives up root, and the build folder often lies in root's own home,
        // which no other user may enter.
        dir = fs::temp_directory_path() /
              ("quorvane-store-processes-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        SharedObject::setDirectory(dir.string());
    }
    void TearDown() override {
        SharedObject::setDirectory("");
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // As a new process finds the store: nothing opened, no lock held.
    std::shared_ptr<SharedObject> reopen() {
        SharedObject::setDirectory(dir.string());
        return SharedObject::getLocal("quorvane");
    }

    fs::path dir;
};

TEST_F(StoreProcesses, ASecondProcessReadsButNeverWrites) {
    Pipe ready, go;
    const pid_t first = spawn([&] {
        auto so = reopen();
        so->data["progress"] = 1;
        if (so->heldElsewhere() || !so->flush())
            return 1;
        ready.send("written");
        go.receive();
        so->data["progress"] = 2;
        if (!so->flush())
            return 2;
        ready.send("written again");
        ::pause(); // killed while it holds the folder, as a crash would
        return 0;
    });
    ASSERT_EQ(ready.receive(), "written");
    const std::set<std::string> before = listing(dir);
    const std::string storedBefore = readFile(dir / "quorvane.json");

    Pipe report, firstGone;
    const pid_t second = spawn([&] {
        auto so = reopen();
        json seen = {{"heldElsewhere", so->heldElsewhere()},
                     {"progress", so->data.value("progress", 0)},
                     {"problem", so->writeProblem()}};
        so->data["progress"] = 99;
        seen["flushed"] = so->flush();
        so->clear();
        report.send(seen.dump());
        // What it read is older than what the first one writes next, so it
        // never writes, not even once the first one has ended.
        firstGone.receive();
        report.send(so->flush() ? "wrote" : "refused");
        return 0;
    });
    const json seen = json::parse(report.receive());
    EXPECT_EQ(seen["heldElsewhere"], true);
    EXPECT_EQ(seen["progress"], 1) << "it reads the first one's progress";
    EXPECT_NE(seen["problem"].get<std::string>().find("another copy"), std::string::npos) << seen;
    EXPECT_EQ(seen["flushed"], false);
    EXPECT_EQ(listing(dir), before) << "nothing made, moved or removed";
    EXPECT_EQ(readFile(dir / "quorvane.json"), storedBefore);

    go.send("go");
    EXPECT_EQ(ready.receive(), "written again") << "the first one writes on";
    ::kill(first, SIGKILL);
    EXPECT_EQ(finish(first), 128 + SIGKILL);
    firstGone.send("gone");
    EXPECT_EQ(report.receive(), "refused");
    EXPECT_EQ(finish(second), 0);

    // Its lock died with it: the next start writes.
    auto next = reopen();
    EXPECT_FALSE(next->heldElsewhere());
    EXPECT_EQ(next->data["progress"], 2);
    next->data["progress"] = 3;
    EXPECT_TRUE(next->flush());
    EXPECT_TRUE(next->writeProblem().empty());
}

// Root writes through permission bits, so the child gives up root first:
// the folder is then as unwritable to it as another user's folder is.
TEST_F(StoreProcesses, AnUnreadableStoreInAFolderThatCannotBeWrittenStartsFromTheBackup) {
    writeFile(dir / "quorvane.json", "{\"saveFiles\": [{\"comp"); // cut short
    writeFile(dir / "quorvane.json.bak", R"({"saveFiles": [{"completed": {"abc": true}}]})");
    fs::permissions(dir / "quorvane.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
    fs::permissions(dir / "quorvane.json.bak", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::set<std::string> before = listing(dir);

    Pipe report;
    const pid_t child = spawn([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 77;
        // A folder above it closed to that user (a private temporary
        // folder, say) hides the store altogether: nothing to show either.
        if (::access(dir.c_str(), R_OK | X_OK) != 0)
            return 77;
        const int probe = ::open((dir / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (probe >= 0)
            return 77; // the folder is writable after all: nothing to show
        auto so = reopen();
        json seen = {{"restored", so->restoredFromBackup()},
                     {"data", so->data},
                     {"movedAside", so->movedAsidePath()},
                     {"loadProblem", so->loadProblem()},
                     {"writeProblem", so->writeProblem()}};
        seen["flushed"] = so->flush();
        seen["writeProblemAfter"] = so->writeProblem();
        report.send(seen.dump());
        return 0;
    });
    const int code = finish(child);
    if (code == 77)
        GTEST_SKIP() << "no way to make a folder unwritable here";
    ASSERT_EQ(code, 0);
    const json seen = json::parse(report.receive());
    EXPECT_EQ(seen["restored"], true) << seen;
    EXPECT_EQ(seen["data"]["saveFiles"][0]["completed"]["abc"], true);
    EXPECT_EQ(seen["movedAside"], "");
    EXPECT_NE(seen["loadProblem"].get<std::string>().find("could not be moved aside"), std::string::npos);
    EXPECT_FALSE(seen["writeProblem"].get<std::string>().empty()) << "the player must hear progress is not saved";
    EXPECT_EQ(seen["flushed"], false);
    EXPECT_FALSE(seen["writeProblemAfter"].get<std::string>().empty());
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(readFile(dir / "quorvane.json"), "{\"saveFiles\": [{\"comp");
}

// How many kills a run makes: a few hundred in CI, more on request.
int killCount() {
    const char* n = std::getenv("QUORVANE_STORE_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 300;
}

// Set in the child: the write to end and the step to end it at.
int g_commitToKill = 0;
const char* g_stepToKill = nullptr;
int g_commits = 0;

void killAtStep(const char* step) {
    if (g_stepToKill && g_commits == g_commitToKill && std::string(step) == g_stepToKill)
        ::raise(SIGKILL);
}

// A writer killed at each step of a write (open, write, sync, rename) and at
// random moments: every restart finds a store that loads cleanly and holds
// the last write that reported success, or the one in flight when it died.
TEST_F(StoreProcesses, AWriterKilledAnywhereLeavesTheLastCommittedProgress) {
    const char* steps[] = {"open", "write", "sync", "rename"};
    const int kills = killCount();
    std::mt19937 random(12345);
    int committed = 0; // the highest progress a writer reported as written
    int fromInFlight = 0;
    for (int i = 0; i < kills; ++i) {
        const bool atStep = i % 5 != 4;
        const int commitToKill = 1 + static_cast<int>(random() % 3);
        const size_t padding = random() % 20000;
        SharedObject::setDirectory(dir.string()); // the last check's lock goes
        Pipe progress;
        const pid_t writer = spawn([&] {
            progress.closeRead();
            auto so = reopen();
            if (!so->loadProblem().empty())
                return 3;
            int n = so->data.value("progress", 0);
            if (atStep) {
                g_stepToKill = steps[i % 5];
                g_commitToKill = commitToKill;
                SharedObject::onWriteStep = killAtStep;
            }
            for (;;) {
                ++g_commits;
                so->data["progress"] = ++n;
                so->data["padding"] = std::string(padding + static_cast<size_t>(n % 7) * 1000, 'x');
                if (!so->flush())
                    return 4;
                progress.send(std::to_string(n));
            }
        });
        progress.closeWrite();
        if (!atStep) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            ::kill(writer, SIGKILL);
        }
        for (std::string line = progress.receive(); !line.empty(); line = progress.receive())
            committed = std::max(committed, std::stoi(line));
        ASSERT_EQ(finish(writer), 128 + SIGKILL) << "kill " << i;

        auto so = reopen();
        ASSERT_TRUE(so->loadProblem().empty()) << "kill " << i << ": " << so->loadProblem();
        const int found = so->data.value("progress", 0);
        ASSERT_TRUE(found == committed || found == committed + 1)
            << "kill " << i << " (" << (atStep ? steps[i % 5] : "random") << "): found " << found
            << ", last committed " << committed;
        if (found == committed + 1)
            ++fromInFlight; // killed after the rename, before it could say so
        committed = found;
        for (const std::string& name : listing(dir))
            ASSERT_EQ(name.find(".tmp"), std::string::npos) << "left over: " << name;
    }
    RecordProperty("kills", kills);
    RecordProperty("progress", committed);
    std::cout << kills << " kills, last progress " << committed << ", " << fromInFlight
              << " restarts found the write in flight" << std::endl;
    EXPECT_GT(committed, kills / 2) << "the writers got on between kills";
}

// Two copies started together against one folder, both writing as fast as
// they can while a third process reads the store: one writes, the other is
// refused every time, and no read ever finds a damaged store.
TEST_F(StoreProcesses, TwoWritersAtOnceLeaveOneWriterAndNoDamage) {
    const char* ms = std::getenv("QUORVANE_STORE_RACE_MS");
    const int duration = ms && std::atoi(ms) > 0 ? std::atoi(ms) : 300;
    reopen()->flush(); // a store to read from the start
    SharedObject::setDirectory(dir.string());

    Pipe start, results;
    auto writer = [&](const std::string& name) {
        return spawn([&, name] {
            start.receive();
            auto so = reopen();
            int written = 0, refused = 0;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(duration);
            while (std::chrono::steady_clock::now() < end) {
                so->data["writer"] = name;
                so->data["progress"] = written + 1;
                so->flush() ? ++written : ++refused;
            }
            results.send(json({{"name", name}, {"written", written}, {"refused", refused}}).dump());
            return 0;
        });
    };
    const pid_t reader = spawn([&] {
        start.receive();
        int reads = 0, damaged = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(duration);
        while (std::chrono::steady_clock::now() < end) {
            json out;
            std::string problem;
            ++reads;
            if (!SharedObject::parse(readFile(dir / "quorvane.json"), out, problem))
                ++damaged;
        }
        results.send(json({{"name", "reader"}, {"reads", reads}, {"damaged", damaged}}).dump());
        return 0;
    });
    const pid_t a = writer("a"), b = writer("b");
    for (int i = 0; i < 3; ++i)
        start.send("go");
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    EXPECT_EQ(finish(reader), 0);

    std::map<std::string, json> figures;
    for (int i = 0; i < 3; ++i) {
        const json r = json::parse(results.receive());
        figures[r["name"]] = r;
    }
    std::cout << figures["a"].dump() << "\n" << figures["b"].dump() << "\n" << figures["reader"].dump() << std::endl;
    const json& winner = figures["a"]["written"].get<int>() > 0 ? figures["a"] : figures["b"];
    const json& loser = &winner == &figures["a"] ? figures["b"] : figures["a"];
    EXPECT_GT(winner["written"].get<int>(), 0);
    EXPECT_EQ(winner["refused"], 0);
    EXPECT_EQ(loser["written"], 0) << "the second copy never writes";
    EXPECT_GT(figures["reader"]["reads"].get<int>(), 0);
    EXPECT_EQ(figures["reader"]["damaged"], 0);

    auto so = reopen();
    EXPECT_TRUE(so->loadProblem().empty());
    EXPECT_EQ(so->data["writer"], winner["name"]);
    EXPECT_EQ(so->data["progress"], winner["written"]);
}

} // namespace
