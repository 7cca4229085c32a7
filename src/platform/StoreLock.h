#pragma once

#include <string>

namespace platform {

// The lock that makes one process the only writer of a store folder: a
// record lock on a file in the folder, held until the process ends. The
// system drops it however the process ends, so a game that crashed never
// keeps the next one from starting. Record locks belong to the process:
// every store of one process shares the lock on its folder, and a child
// made by fork() does not inherit it.
class StoreLock {
public:
    enum class State {
        Held,          // this process holds the lock
        HeldElsewhere, // another running process holds it
        Unavailable,   // the lock file cannot be made or locked (folder not writable)
        InTheWay,      // something that is no plain file (a folder, a named
                       // pipe, a device) stands where the lock file goes
    };

    // Takes the lock on `file` (making its folder and the file when they are
    // missing) unless this process holds it already. Says why not in
    // `problem` when the state is not Held. What stands in the way is the
    // player's: it is never opened (a named pipe would keep the start
    // waiting, a device may act on being opened), changed or removed, and
    // stands in the way again at every start until the player removes it.
    static State acquire(const std::string& file, std::string& problem);
    // Drops every lock this process took (tests, to play several processes).
    static void releaseAll();
};

} // namespace platform
