// Level strings arrive from links, the clipboard and pack files: reading
// any text must either succeed or refuse it with LevelStringError, and a
// level that was read must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/LevelData.h"
#include "data/LevelStringError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelData level;
    try {
        level.fromString(text);
    } catch (const LevelStringError&) {
        return 0;
    }
    if (level.md5.empty()) {
        return 0;
    }
    const LevelData again(level.toString());
    if (again.tiles != level.tiles || again.splitters != level.splitters || again.bonders != level.bonders ||
        again.rotators != level.rotators) {
        __builtin_trap();
    }
    return 0;
}
