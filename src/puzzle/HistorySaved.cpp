#include <cmath>

#include "platform/SharedObject.h"
#include "puzzle/Atom.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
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

double pixel(int cell) { return cell * G::TW + G::TW * 0.5; }

json pairList(const std::vector<rules::AtomPair>& pairs) {
    json out = json::array();
    for (const rules::AtomPair& p : pairs) {
        out.push_back(p.a0);
        out.push_back(p.a1);
    }
    return out;
}

json idList(const rules::BondList& bonds) {
    json out = json::array();
    for (int id : bonds) out.push_back(id);
    return out;
}

// A whole number stored as an int or a float; a missing one reads 0.
std::optional<long long> whole(const json& record, const char* name) {
    if (!record.contains(name)) return 0;
    const json& v = record[name];
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d)) return static_cast<long long>(d);
    }
    if (v.is_null()) return 0;
    return std::nullopt;
}

double number(const json& record, const char* name) {
    if (!record.contains(name) || !record[name].is_number()) return 0;
    return record[name].get<double>();
}

bool flag(const json& record, const char* name) {
    if (!record.contains(name)) return false;
    const json& v = record[name];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return false;
}

// The ids of a stored list, each naming an atom of the level; none when one
// does not.
std::optional<std::vector<int>> ids(const json& record, const char* name, int atoms) {
    std::vector<int> out;
    if (!record.contains(name) || record[name].is_null()) return out;
    if (!record[name].is_array()) return std::nullopt;
    for (const json& v : record[name]) {
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        if (!(d >= 0 && d < atoms) || d != std::floor(d)) return std::nullopt;
        out.push_back(static_cast<int>(d));
    }
    return out;
}

// A stored pair list: an id past the end of an odd list reads 0.
std::optional<std::vector<rules::AtomPair>> pairs(const json& record, const char* name, int atoms) {
    auto flat = ids(record, name, atoms);
    if (!flat) return std::nullopt;
    std::vector<rules::AtomPair> out;
    for (size_t i = 0; i < flat->size(); i += 2) {
        const int b = i + 1 < flat->size() ? (*flat)[i + 1] : 0;
        if (atoms == 0) return std::nullopt;
        out.push_back({(*flat)[i], b, -1});
    }
    return out;
}

} // namespace

json History::snapshot_toData(const rules::HistorySnapshot& s) {
    json record = json::object();
    record["direction"] = s.direction;
    record["lifetimeBondsBefore"] = pairList(s.lifetimeBondsBefore);
    record["lifetimeBondsAfter"] = pairList(s.lifetimeBondsAfter);
    record["formedBonds"] = pairList(s.formedBonds);
    record["killedBonds"] = pairList(s.killedBonds);
    record["doubledBonds"] = pairList(s.doubledBonds);
    json atoms = json::array();
    for (const rules::HistorySnapshotAtom& e : s.atoms) {
        json a = json::object();
        a["id"] = e.atom;
        a["rotateOffset"] = e.hasRotateOffset ? json(e.rotateOffset) : json(nullptr);
        a["beforeX"] = pixel(e.beforeX);
        a["beforeY"] = pixel(e.beforeY);
        a["bondsBefore"] = idList(e.bondsBefore);
        a["wasPlayerBefore"] = e.wasPlayerBefore;
        a["afterX"] = pixel(e.afterX);
        a["afterY"] = pixel(e.afterY);
        a["bondsAfter"] = idList(e.bondsAfter);
        a["isPlayerAfter"] = e.isPlayerAfter;
        atoms.push_back(std::move(a));
    }
    record["atoms"] = std::move(atoms);
    return record;
}

std::optional<rules::HistorySnapshot> History::snapshot_fromData(const json& record) const {
    if (!record.is_object()) return std::nullopt;
    const int count = level.state().atomCount();
    rules::HistorySnapshot s;
    const auto direction = whole(record, "direction");
    if (!direction) return std::nullopt;
    s.direction = static_cast<int>(*direction);
    auto lb = pairs(record, "lifetimeBondsBefore", count), la = pairs(record, "lifetimeBondsAfter", count),
         fb = pairs(record, "formedBonds", count), kb = pairs(record, "killedBonds", count),
         db = pairs(record, "doubledBonds", count);
    if (!lb || !la || !fb || !kb || !db) return std::nullopt;
    s.lifetimeBondsBefore = *lb, s.lifetimeBondsAfter = *la, s.formedBonds = *fb, s.killedBonds = *kb,
    s.doubledBonds = *db;
    if (!record.contains("atoms") || !record["atoms"].is_array()) return std::nullopt;
    for (const json& a : record["atoms"]) {
        if (!a.is_object()) return std::nullopt;
        const auto id = whole(a, "id");
        if (!id || *id < 0 || *id >= count) return std::nullopt;
        rules::HistorySnapshotAtom e;
        e.atom = static_cast<int>(*id);
        if (a.contains("rotateOffset") && a["rotateOffset"].is_number()) {
            e.hasRotateOffset = true;
            e.rotateOffset = static_cast<int>(a["rotateOffset"].get<double>());
        }
        auto cell = [](double px) { return static_cast<int>(std::floor(px / G::TW)); };
        e.beforeX = cell(number(a, "beforeX")), e.beforeY = cell(number(a, "beforeY"));
        e.afterX = cell(number(a, "afterX")), e.afterY = cell(number(a, "afterY"));
        e.wasPlayerBefore = flag(a, "wasPlayerBefore");
        e.isPlayerAfter = flag(a, "isPlayerAfter");
        auto before = ids(a, "bondsBefore", count), after = ids(a, "bondsAfter", count);
        if (!before || !after || before->size() > rules::BondList::CAPACITY ||
            after->size() > rules::BondList::CAPACITY)
            return std::nullopt;
        for (int b : *before) e.bondsBefore.push_back(b);
        for (int b : *after) e.bondsAfter.push_back(b);
        s.atoms.push_back(e);
    }
    return s;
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
    bool fits = true;
    for (const json& record : *list) {
        const auto stored = snapshot_fromData(record);
        if (!stored) {
            fits = false;
            break;
        }
        const rules::StepResult& result = level.puzzle.step(stored->direction);
        const auto& stack = level.puzzle.history().undoStack();
        if (!result.accepted || stack.empty()) {
            fits = false;
            break;
        }
        const rules::HistorySnapshot& made = stack.back();
        for (const rules::HistorySnapshotAtom& e : stored->atoms) {
            const rules::Atom& now = level.puzzle.state().atom(e.atom);
            if (now.x != e.afterX || now.y != e.afterY || now.isPlayer != e.isPlayerAfter) fits = false;
        }
        if (made.atoms.size() != stored->atoms.size()) fits = false;
        if (!fits) break;
    }
    if (!fits) {
        Trace::line("History.restoreState", "the saved undo stack does not fit this level; it starts afresh");
        level.puzzle.restart();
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
