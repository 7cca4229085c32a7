#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// A per-user key-value store kept as one JSON file, <name>.json, in the
// store folder ($XDG_DATA_HOME/quorvane/, by default
// ~/.local/share/quorvane/).
//
// One process writes a folder's stores: the first to open a store takes the
// folder's lock (<name>.lock, see StoreLock) and keeps it until it ends;
// another process may read the stores but never writes, moves or removes
// anything there.
//
// Writing is atomic: a temporary file private to the process (a unique
// name, created exclusively) is written, flushed and synced, the previous
// file is kept as <name>.json.bak (a plain file of the folder's own, never
// a link to a file elsewhere), and the new one renamed into place, so a
// crash leaves either the old or the new store, never half of one. A file
// that cannot be read as a JSON object is never overwritten: it is moved
// aside to <name>.json.bad-<timestamp> when the folder allows, reported on
// standard error and through loadProblem(), and the store starts from the
// backup when that reads cleanly (whether or not the bad file could be
// moved), else empty. The store and its backup are read only as plain
// files (see PlainFile): a named pipe, a device, a folder or a file larger
// than PlainFile::MAX_BYTES in their place cannot be read either.
class SharedObject {
public:
    // The store of that name, opened once and shared by every caller. The
    // local path is accepted for the framework's signature; every store lives
    // in the one folder. Throws platform::Error for a name that cannot be a
    // file name (empty, with '/' or NUL, or starting with '.').
    static std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& localPath = "/");

    // The store folder; tests point it at a scratch folder. Changing it
    // forgets the stores opened so far.
    static void setDirectory(const std::string& directory);
    static std::string directory();

    // Always a JSON object.
    nlohmann::json data = nlohmann::json::object();

    // Writes data to disk. Returns false, with a line on standard error and
    // the reason in writeProblem(), when it could not; the previous file is
    // then untouched.
    bool flush();
    // Empties data and removes the file from the store (the last written
    // file stays as the backup).
    void clear();

    const std::string& name() const { return name_; }
    std::string filePath() const;

    // Empty when the store loaded cleanly (or there was no file yet);
    // otherwise what went wrong, naming where the bad file was moved.
    const std::string& loadProblem() const { return loadProblem_; }
    const std::string& movedAsidePath() const { return movedAside_; }
    // The file could not be read and data came from the backup instead.
    bool restoredFromBackup() const { return restoredFromBackup_; }
    // Another running process holds the store folder: this one only reads.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Empty while this process can write the store; otherwise why its
    // progress is not being saved: another process holds the folder, the
    // folder cannot be written, an unreadable file stands in the store's
    // place, or the last flush() failed. A successful flush() empties it.
    const std::string& writeProblem() const { return writeProblem_; }
    // The full path of what stood where the folder's lock goes when the
    // store was read, a folder, a named pipe or a device, which kept this
    // process from writing; empty otherwise. It is left as it was: the
    // player removes it, and the next start writes again.
    const std::string& lockInTheWay() const { return lockInTheWay_; }

    // Called with "open", "write", "sync" and "rename" just before each step
    // of a write, so the crash tests can end the process there.
    static inline void (*onWriteStep)(const char* step) = nullptr;

    // Reads the text of a store file: a JSON object in UTF-8, nested at most
    // kMaxDepth deep (deeper data could not be written back safely). On
    // failure returns false and says why in `problem`; `out` is then empty.
    static constexpr int kMaxDepth = 512;
    static bool parse(const std::string& text, nlohmann::json& out, std::string& problem);

    explicit SharedObject(std::string name);

private:
    void load();
    // Takes the folder's lock when the store is read, and confirms it at
    // each write (tests drop it to play several processes); false with
    // writeProblem_ set when this process may not write.
    bool lock();
    bool refuse(const std::string& why);
    std::string lockPath() const;

    std::string name_;
    std::string loadProblem_;
    std::string movedAside_;
    std::string writeProblem_;
    // Why the lock could not be had when the store was read; empty when it was.
    std::string lockProblem_;
    std::string lockInTheWay_;
    bool loaded_ = false;
    bool restoredFromBackup_ = false;
    bool heldElsewhere_ = false;
    // The unreadable file could not be moved aside and must not be replaced.
    bool unreadableInPlace_ = false;
};

} // namespace platform
