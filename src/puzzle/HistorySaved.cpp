#include "platform/SharedObject.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/SavedUndoStack.h"
#include "shell/G.h"
#include "shell/Trace.h"

using nlohmann::json;

namespace {

const char* const KEY = "savedUndoStack";

json* storedList() {
    if (!G::so || !G::so->data.contains(KEY)) return nullptr;
    json& value = G::so->data[KEY];
    return value.is_array() ? &value : nullptr;
}

} // namespace

json History::snapshot_toData(const rules::HistorySnapshot& snapshot) { return SavedUndoStack::toData(snapshot, G::TW); }

std::optional<rules::HistorySnapshot> History::snapshot_fromData(const json& record) const {
    return SavedUndoStack::fromData(record, level.state().atomCount(), G::TW);
}

bool History::hasSavedState() {
    if (!G::touchInput || !G::so || !G::so->data.contains("currentScreen")) return false;
    const json& screen = G::so->data["currentScreen"];
    const json* list = storedList();
    return screen.is_number() && list && !list->empty();
}

bool History::restoreState() {
    const json* list = storedList();
    if (!list) return false;
    // The steps are played again by the rules, and each must come out as it
    // was recorded: a record of another level, or one edited by hand, is
    // refused as a whole rather than leaving half a position.
    if (!SavedUndoStack::replay(level.puzzle, *list, G::TW)) {
        Trace::line("History.restoreState", "the saved undo stack does not fit this level; it starts afresh");
        if (G::so) G::so->data[KEY] = nullptr;
        return false;
    }
    level.syncFromRules(true);
    for (const auto& atom : level.atoms) level.placeSprite(*atom);
    return true;
}

void History::saveMove(const rules::HistorySnapshot& snapshot) {
    if (!G::touchInput || !G::so) return;
    if (!storedList()) G::so->data[KEY] = json::array();
    storedList()->push_back(snapshot_toData(snapshot));
}

void History::saveUndo() {
    if (json* list = storedList(); list && !list->empty()) list->erase(list->end() - 1);
}

void History::saveReset() {
    if (json* list = storedList()) list->clear();
}
