// The store file is whatever the disk gives back: a crash mid-write on
// another system, a hand edit, a full disk. Opening it must either load a
// JSON object or move the file aside and start over; in both cases the
// store must then write itself and read back exactly what it wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/SharedObject.h"

namespace fs = std::filesystem;
using platform::SharedObject;

namespace {

const fs::path& scratch() {
    static const fs::path dir = [] {
        // Memory-backed when possible: the store syncs every write to disk.
        std::error_code ec;
        const char* tmp = std::getenv("TMPDIR");
        fs::path base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
        return base / ("quorvane-fuzz-store-" + std::to_string(::getpid()));
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The parser alone: accepted text is an object that reads back the same.
    // (Compared as written text: a number too big for a double reads as
    // infinity, which is written as null.)
    nlohmann::json parsed;
    std::string problem;
    if (SharedObject::parse(text, parsed, problem)) {
        nlohmann::json again;
        if (!parsed.is_object() || !SharedObject::parse(parsed.dump(), again, problem) || again.dump() != parsed.dump())
            __builtin_trap();
    } else if (problem.empty() || !parsed.is_object() || !parsed.empty()) {
        __builtin_trap();
    }

    // The whole path through a real file.
    const fs::path& dir = scratch();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "quorvane.json", std::ios::binary);
        out << text;
    }
    SharedObject::setDirectory(dir.string());
    auto so = SharedObject::getLocal("quorvane");
    if (!so->data.is_object())
        __builtin_trap();
    if (!so->loadProblem().empty()) {
        // Moved aside untouched, never lost.
        std::ifstream in(so->movedAsidePath(), std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (kept != text || fs::exists(dir / "quorvane.json"))
            __builtin_trap();
    }
    so->data["version"] = "E";
    if (!so->flush())
        __builtin_trap();
    const std::string written = so->data.dump();
    SharedObject::setDirectory(dir.string()); // as after a restart
    auto reopened = SharedObject::getLocal("quorvane");
    if (!reopened->loadProblem().empty() || reopened->data.dump() != written)
        __builtin_trap();
    SharedObject::setDirectory("");
    fs::remove_all(dir, ec);
    return 0;
}
