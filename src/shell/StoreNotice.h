#pragma once

#include <optional>
#include <string>

// What the title screen's notice line tells the player about the store:
// that progress is not being saved this session (another copy holds the
// folder, the folder cannot be written, an unreadable save stands in the
// way, or the last commit failed), naming in full what stands where the
// folder's lock goes when that is why, and that an unreadable save was set
// aside, naming the file kept. Worked out from G::so each time it is asked,
// so a later commit that succeeds takes the first notice away.
class StoreNotice {
public:
    // The lines to show, in the current language; none when all is well.
    static std::optional<std::string> text();
    // The store is not being written: a notice of a change just made
    // ("Progress deleted") would report a failure as a success.
    static bool progressUnsaved();
};
