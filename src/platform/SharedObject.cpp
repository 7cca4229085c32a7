#include "platform/SharedObject.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Error.h"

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
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Writes all of text to a new file and makes sure it reached the disk.
bool writeSynced(const fs::path& path, const std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot write " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = "cannot sync " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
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
}

std::string SharedObject::directory() {
    const auto& s = stores();
    return s.directory.empty() ? defaultDirectory() : s.directory;
}

SharedObject::SharedObject(std::string name) : name_(std::move(name)) {}

std::string SharedObject::filePath() const { return (fs::path(directory()) / (name_ + ".json")).string(); }

namespace {

// Thrown from the parser's callback to stop at the first level too deep.
struct TooDeep {};

bool readWhole(const fs::path& file, std::string& text, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        problem = "cannot be read to the end";
        return false;
    }
    text = s.str();
    return true;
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
    restoredFromBackup_ = false;
    const fs::path file = filePath();
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;

    std::string text, problem;
    if (readWhole(file, text, problem) && parse(text, data, problem))
        return;

    // Never write over a file we could not understand: the player may still
    // want it back. Move it aside under a name that says when and why.
    fs::path aside = file;
    aside += ".bad-" + timestamp();
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = file;
        aside += ".bad-" + timestamp() + "-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    if (ec) {
        // It stays where it is; flush() refuses to replace it.
        loadProblem_ = "store " + file.string() + " " + problem + "; it could not be moved aside (" + ec.message() +
                       "), so the store will not be written";
        report(loadProblem_);
        return;
    }
    movedAside_ = aside.string();
    loadProblem_ = "store " + file.string() + " " + problem + "; moved to " + movedAside_;

    // The backup is the store as it was one write earlier: far better than
    // nothing. It stays in place, so the next write keeps it as it is.
    fs::path backup = file;
    backup += ".bak";
    std::string backupText, backupProblem;
    if (fs::exists(backup, ec) && readWhole(backup, backupText, backupProblem) &&
        parse(backupText, data, backupProblem)) {
        restoredFromBackup_ = true;
        loadProblem_ += "; starting from the backup " + backup.string();
    } else {
        loadProblem_ += ", starting empty";
    }
    report(loadProblem_);
}

bool SharedObject::flush() {
    const fs::path file = filePath();
    const fs::path dir = file.parent_path();
    std::error_code ec;
    if (!loadProblem_.empty() && movedAside_.empty() && fs::exists(file, ec)) {
        report("not writing " + file.string() + ": it holds a store that could not be read");
        return false;
    }

    std::string text;
    try {
        if (!data.is_object())
            throw Error("the store's data is not an object");
        // Strict dumping: a string that is not UTF-8 is an error rather than
        // silently altered text.
        text = data.dump(1, '\t') + "\n";
    } catch (const std::exception& e) {
        report("cannot write " + file.string() + ": " + e.what());
        return false;
    }
    {
        // Write nothing that the next start could not read back.
        nlohmann::json check;
        std::string problem;
        if (!parse(text, check, problem)) {
            report("not writing " + file.string() + ": the store " + problem);
            return false;
        }
    }

    fs::create_directories(dir, ec);
    if (ec) {
        report("cannot create " + dir.string() + ": " + ec.message());
        return false;
    }

    fs::path temp = file;
    temp += ".tmp";
    std::string error;
    if (!writeSynced(temp, text, error)) {
        report(error);
        fs::remove(temp, ec);
        return false;
    }

    // Keep the previous file as the backup. A hard link lets the store file
    // stay in place until the rename below replaces it atomically.
    if (fs::exists(file, ec)) {
        fs::path backup = file;
        backup += ".bak";
        fs::remove(backup, ec);
        fs::create_hard_link(file, backup, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
            if (ec)
                report("cannot keep backup " + backup.string() + ": " + ec.message());
        }
    }

    fs::rename(temp, file, ec);
    if (ec) {
        report("cannot replace " + file.string() + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    syncDirectory(dir);
    return true;
}

void SharedObject::clear() {
    data = nlohmann::json::object();
    const fs::path file = filePath();
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    fs::path backup = file;
    backup += ".bak";
    fs::rename(file, backup, ec);
    if (ec)
        report("cannot remove " + file.string() + ": " + ec.message());
    else
        syncDirectory(file.parent_path());
}

} // namespace platform
