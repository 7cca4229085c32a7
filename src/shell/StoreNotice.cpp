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
    if (progressUnsaved())
        lines = Language::getString("NOTIFY_NOT_SAVED");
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
