#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace platform {

// Reads a file the game keeps or is pointed at (the store, its backup, a
// level pack beside the game, the older version's save) that anyone may
// have replaced with something else: a named pipe that would keep the start
// waiting for ever, a device that never ends, a folder, or a file far
// larger than it has any reason to be. Only a plain file of a sane size is
// read; anything else is refused at once with a reason.
class PlainFile {
public:
    // A store is kilobytes; nothing the game reads this way comes near this.
    static constexpr std::size_t MAX_BYTES = 16 * 1024 * 1024;

    // The whole file at `path` into `text`. A symbolic link is followed to
    // a plain file only. Returns false, `text` empty, with `problem` saying
    // why as the end of a sentence about the file ("is a named pipe, not a
    // plain file", "is larger than 16 MiB", "cannot be opened: ...").
    static bool read(const std::string& path, std::string& text, std::string& problem,
                     std::size_t maxBytes = MAX_BYTES);

    // What a file of that mode (a stat's st_mode) is, said as above: "a
    // folder", "a named pipe", "a device", "a socket", "a plain file".
    static const char* kindOf(mode_t mode);

    // "16 MiB", "256 KiB" or "1000 bytes".
    static std::string sizeText(std::size_t bytes);
};

} // namespace platform
