#include "platform/SharedObject.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/PlainFile.h"
#include "platform/StoreLock.h"
#include "platform/Time.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct StoreState {
    std::string directory; // empty: the default folder
    std::map<std::string, std::shared_ptr<SharedObject>> open;
};

StoreState& stores() {
    static StoreState s;
    return s;
}

std::string defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && xdg[0] == '/')
        return (fs::path(xdg) / "quorvane").string();
    const char* home = std::getenv("HOME");
    if (home && *home)
        return (fs::path(home) / ".local" / "share" / "quorvane").string();
    return (fs::current_path() / "quorvane-data").string();
}

void report(const std::string& line) { std::cerr << "SharedObject: " << line << std::endl; }

std::string timestamp() {
    const std::tm tm = Time::clock().calendar();
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

void step(const char* name) {
    if (SharedObject::onWriteStep)
        SharedObject::onWriteStep(name);
}

// Writes all of text to a new file of its own beside `file` and makes sure
// it reached the disk. The name is unique and the file created exclusively,
// so no other process can open, truncate or rename it.
bool writeTemporary(const fs::path& file, const std::string& text, fs::path& temp, std::string& error) {
    std::string name = file.string() + ".tmp-XXXXXX";
    step("open");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a temporary file beside " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    temp = name;
    step("write");
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    step("sync");
    if (::fsync(fd) != 0) {
        error = "cannot sync " + temp.string() + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Temporary files left by a writer that was killed mid-write. Only the
// holder of the folder's lock removes them: no write of its own is running.
void removeLeftoverTemporaries(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// Makes a rename inside the folder durable.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::string& localPath) {
    (void)localPath;
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        throw Error("Invalid store name \"" + name + "\"");
    auto& s = stores();
    auto it = s.open.find(name);
    if (it != s.open.end())
        return it->second;
    auto store = std::make_shared<SharedObject>(name);
    store->load();
    s.open[name] = store;
    return store;
}

void SharedObject::setDirectory(const std::string& dir) {
    auto& s = stores();
    s.directory = dir;
    s.open.clear();
    // A store still held by a caller takes its lock again when it writes.
    StoreLock::releaseAll();
}

std::string SharedObject::directory() {
    const auto& s = stores();
    return s.directory.empty() ? defaultDirectory() : s.directory;
}

SharedObject::SharedObject(std::string name) : name_(std::move(name)) {}

std::string SharedObject::filePath() const { return (fs::path(directory()) / (name_ + ".json")).string(); }

std::string SharedObject::lockPath() const { return (fs::path(directory()) / (name_ + ".lock")).string(); }

bool SharedObject::lock() {
    if (!lockProblem_.empty()) {
        // Not ours when the store was read: what this process holds may be
        // older than what another one wrote since, so it never writes.
        writeProblem_ = lockProblem_;
        return false;
    }
    std::string problem;
    const StoreLock::State state = StoreLock::acquire(lockPath(), problem);
    if (!loaded_)
        heldElsewhere_ = state == StoreLock::State::HeldElsewhere;
    if (state == StoreLock::State::Held)
        return true;
    writeProblem_ = "not writing " + filePath() + ": " + problem;
    if (!loaded_) {
        lockProblem_ = writeProblem_;
        if (state == StoreLock::State::InTheWay)
            lockInTheWay_ = lockPath();
    }
    return false;
}

bool SharedObject::refuse(const std::string& why) {
    writeProblem_ = why;
    report(why);
    return false;
}

namespace {

// Thrown from the parser's callback to stop at the first level too deep.
struct TooDeep {};

// Keeps the store file as it is now as <file>.bak, which is always a plain
// file of our own in the folder: a symbolic link there (never made by us)
// goes, whatever it named. A store file that is ours alone becomes the
// backup by a hard link, so it stays in place until the rename that
// replaces it. One that is a link to a file elsewhere, or that has other
// names, is copied instead: the backup is never a way into a file outside.
void keepBackup(const fs::path& file) {
    fs::path backup = file;
    backup += ".bak";
    std::error_code ec;
    if (fs::is_symlink(backup, ec))
        fs::remove(backup, ec);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || ::lstat(file.c_str(), &st) != 0)
        return; // no file, or a link to nothing: nothing to keep
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
        fs::remove(backup, ec);
        fs::create_hard_link(file, backup, ec);
        if (!ec)
            return;
    }
    std::string text, problem;
    if (!PlainFile::read(file, text, problem)) {
        report("cannot keep backup " + backup.string() + ": " + file.string() + " " + problem);
        return;
    }
    fs::path temp;
    if (!writeTemporary(file, text, temp, problem)) {
        if (!temp.empty())
            fs::remove(temp, ec);
        report("cannot keep backup " + backup.string() + ": " + problem);
        return;
    }
    fs::rename(temp, backup, ec);
    if (ec) {
        report("cannot keep backup " + backup.string() + ": " + ec.message());
        fs::remove(temp, ec);
    }
}

// A store that is a link names a file that is not ours to move: the link
// goes, and a note of where it pointed takes the set-aside name, so the
// folder keeps no link out of it and the player can still find what stood
// there. What the link named stays as it was.
void replaceLinkWithNote(const fs::path& link, const fs::path& aside, const std::string& problem,
                         std::error_code& ec) {
    const fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return;
    const std::string note = link.filename().string() + " was a link to " + target.string() + ", which " + problem +
                             ". The link was removed; " + target.string() + " was left as it was.\n";
    fs::path temp;
    std::string error;
    if (!writeTemporary(aside, note, temp, error)) {
        ec = std::make_error_code(std::errc::io_error);
        return;
    }
    fs::rename(temp, aside, ec);
    if (!ec)
        fs::remove(link, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        fs::remove(aside, ignored);
    }
}

} // namespace

bool SharedObject::parse(const std::string& text, nlohmann::json& out, std::string& problem) {
    out = nlohmann::json::object();
    if (text.empty()) {
        problem = "is empty";
        return false;
    }
    try {
        nlohmann::json parsed = nlohmann::json::parse(
            text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                if (depth > kMaxDepth)
                    throw TooDeep{};
                return true;
            });
        if (!parsed.is_object()) {
            problem = std::string("holds a JSON ") + parsed.type_name() + ", not an object";
            return false;
        }
        out = std::move(parsed);
        return true;
    } catch (const TooDeep&) {
        problem = "is nested more than " + std::to_string(kMaxDepth) + " levels deep";
    } catch (const nlohmann::json::exception& e) {
        problem = std::string("is not valid JSON (") + e.what() + ")";
    }
    return false;
}

void SharedObject::load() {
    data = nlohmann::json::object();
    loadProblem_.clear();
    movedAside_.clear();
    writeProblem_.clear();
    restoredFromBackup_ = false;
    unreadableInPlace_ = false;
    heldElsewhere_ = false;
    lockProblem_.clear();
    lockInTheWay_.clear();
    loaded_ = false;
    const fs::path file = filePath();
    // Taken before anything is read: the holder may move files below.
    const bool owner = lock();
    loaded_ = true;
    if (owner)
        removeLeftoverTemporaries(file);
    else
        report(writeProblem_);
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;

    std::string text, problem;
    if (PlainFile::read(file, text, problem) && parse(text, data, problem))
        return;
    loadProblem_ = "store " + file.string() + " " + problem;

    // Never write over a file we could not understand: the player may still
    // want it back. Move it aside under a name that says when and why.
    if (owner) {
        fs::path aside = file;
        aside += ".bad-" + timestamp();
        for (int n = 1; fs::exists(aside, ec); ++n) {
            aside = file;
            aside += ".bad-" + timestamp() + "-" + std::to_string(n);
        }
        if (fs::is_symlink(fs::symlink_status(file, ec)))
            replaceLinkWithNote(file, aside, problem, ec);
        else
            fs::rename(file, aside, ec);
        if (!ec) {
            movedAside_ = aside.string();
            loadProblem_ += "; moved to " + movedAside_;
        }
    }
    if (movedAside_.empty()) {
        // It stays where it is, and flush() refuses to replace it.
        unreadableInPlace_ = true;
        const std::string why = owner ? ec.message() : "this copy of the game may not change the folder";
        loadProblem_ += "; it could not be moved aside (" + why + "), so the store will not be written";
        if (writeProblem_.empty())
            writeProblem_ = "not writing " + file.string() + ": it holds a store that could not be read";
    }

    // The backup is the store as it was one write earlier: far better than
    // nothing, also when the bad file could not be moved. It stays in place,
    // so the next write keeps it as it is.
    fs::path backup = file;
    backup += ".bak";
    std::string backupText, backupProblem;
    if (!fs::exists(backup, ec)) {
        loadProblem_ += ", starting empty";
    } else if (PlainFile::read(backup, backupText, backupProblem) && parse(backupText, data, backupProblem)) {
        restoredFromBackup_ = true;
        loadProblem_ += "; starting from the backup " + backup.string();
    } else {
        loadProblem_ += "; the backup " + backup.string() + " " + backupProblem + ", so starting empty";
    }
    report(loadProblem_);
}

bool SharedObject::flush() {
    const fs::path file = filePath();
    const fs::path dir = file.parent_path();
    std::error_code ec;
    if (!lock())
        return refuse(writeProblem_);
    if (unreadableInPlace_ && fs::exists(file, ec))
        return refuse("not writing " + file.string() + ": it holds a store that could not be read");

    std::string text;
    try {
        if (!data.is_object())
            throw Error("the store's data is not an object");
        // Strict dumping: a string that is not UTF-8 is an error rather than
        // silently altered text.
        text = data.dump(1, '\t') + "\n";
    } catch (const std::exception& e) {
        return refuse("cannot write " + file.string() + ": " + e.what());
    }
    {
        // Write nothing that the next start could not read back.
        nlohmann::json check;
        std::string problem;
        if (text.size() > PlainFile::MAX_BYTES)
            return refuse("not writing " + file.string() + ": the store is larger than " +
                          PlainFile::sizeText(PlainFile::MAX_BYTES));
        if (!parse(text, check, problem))
            return refuse("not writing " + file.string() + ": the store " + problem);
    }

    fs::path temp;
    std::string error;
    if (!writeTemporary(file, text, temp, error)) {
        if (!temp.empty())
            fs::remove(temp, ec);
        return refuse(error);
    }

    keepBackup(file);

    step("rename");
    fs::rename(temp, file, ec);
    if (ec) {
        const std::string why = "cannot replace " + file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return refuse(why);
    }
    syncDirectory(dir);
    unreadableInPlace_ = false;
    writeProblem_.clear();
    return true;
}

void SharedObject::clear() {
    data = nlohmann::json::object();
    const fs::path file = filePath();
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    if (!lock() || unreadableInPlace_) {
        const std::string why = writeProblem_.empty() ? "it could not be read" : writeProblem_;
        report("not removing " + file.string() + ": " + why);
        return;
    }
    fs::path backup = file;
    backup += ".bak";
    fs::rename(file, backup, ec);
    if (ec)
        report("cannot remove " + file.string() + ": " + ec.message());
    else
        syncDirectory(file.parent_path());
}

} // namespace platform
