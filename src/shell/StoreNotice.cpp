#include "shell/StoreNotice.h"

#include <filesystem>

#include "shell/Language.h"
#include "platform/SharedObject.h"
#include "shell/G.h"

bool StoreNotice::progressUnsaved() { return G::so && !G::so->writeProblem().empty(); }

std::optional<std::string> StoreNotice::text() {
    if (!G::so)
        return std::nullopt;
    std::string lines;
    if (progressUnsaved()) {
        lines = Language::getString("NOTIFY_NOT_SAVED");
        // What stands where the lock goes is named by its whole path: the
        // player must find it to remove it, in a folder seldom opened.
        if (!G::so->lockInTheWay().empty())
            lines += "\n" + Language::getString("NOTIFY_LOCK_IN_THE_WAY") + "\n" + G::so->lockInTheWay();
    }
    if (!G::so->movedAsidePath().empty()) {
        // The file's own name: it lies beside the save, and the whole path
        // would not fit the line.
        const std::string kept = std::filesystem::path(G::so->movedAsidePath()).filename().string();
        if (!lines.empty())
            lines += "\n";
        lines += Language::getString("NOTIFY_SAVE_SET_ASIDE") + "\n" + kept;
    }
    if (lines.empty())
        return std::nullopt;
    return lines;
}
