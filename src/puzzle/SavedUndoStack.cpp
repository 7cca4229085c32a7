/*
 * Turns undo records into JSON and back, and rebuilds a level's history by playing the stored
 * directions again. Writing goes through toData, which flattens bonds into id lists and cells into
 * pixel centres; reading goes through fromData, which refuses a record whose direction, ids or
 * lists do not fit the level. The replay reads each record with fromData, runs its direction
 * through the puzzle's own rules and compares the outcome with the recorded one, so stored
 * positions are compared but not copied into the level.
 */
#include "puzzle/SavedUndoStack.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/Puzzle.h"

using nlohmann::json;

namespace {

// The centre of a cell: cell 3 with tiles of 40 pixels gives 3 * 40 + 20 = 140. The half tile
// keeps the value away from the cell's edges, so the floor in fromData finds 3 again.
double pixel(int cell, int tileSize) { return cell * tileSize + tileSize * 0.5; }

// Flattens the pairs to a0, a1, a0, a1 and so on. `bonder` is left out, which is why `pairs` fills
// in -1 for it.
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
        // 38.0 passes and 38.5 does not. The limit of 1e15 keeps the cast within the range of long
        // long.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
    }
    if (v.is_null()) return 0;
    return std::nullopt;
}

// More lenient than `whole`: a value of the wrong type is not refused but reads 0, which fromData
// then takes as cell 0.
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
        // The range test is negated so that NaN, which fails every comparison, is refused as well.
        // With 5 atoms, 4 passes, while 5 and 2.5 do not.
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
        // The list 4, 7, 2 gives the pairs (4, 7) and (2, 0).
        const int b = i + 1 < flat->size() ? (*flat)[i + 1] : 0;
        if (atoms == 0) return std::nullopt;
        out.push_back({(*flat)[i], b, -1});
    }
    return out;
}

} // namespace

// Expects a snapshot closed by History::endMove, which fills the after fields. The atom orders and
// the completed flag are not written; a replay produces them again by taking the steps.
json SavedUndoStack::toData(const rules::HistorySnapshot& s, int tileSize) {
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
        a["rotateOffset"] = e.hasRotateOffset ? json(e.rotateOffset * tileSize) : json(nullptr);
        a["beforeX"] = pixel(e.beforeX, tileSize);
        a["beforeY"] = pixel(e.beforeY, tileSize);
        a["bondsBefore"] = idList(e.bondsBefore);
        a["wasPlayerBefore"] = e.wasPlayerBefore;
        a["afterX"] = pixel(e.afterX, tileSize);
        a["afterY"] = pixel(e.afterY, tileSize);
        a["bondsAfter"] = idList(e.bondsAfter);
        a["isPlayerAfter"] = e.isPlayerAfter;
        atoms.push_back(std::move(a));
    }
    record["atoms"] = std::move(atoms);
    return record;
}

std::optional<rules::HistorySnapshot> SavedUndoStack::fromData(const json& record, int count, int tileSize) {
    if (!record.is_object()) return std::nullopt;
    if (tileSize <= 0) return std::nullopt;
    rules::HistorySnapshot s;
    const auto direction = whole(record, "direction");
    // The range runs from LEFT (37) to DOWN (40). A missing direction reads 0 and is refused here.
    if (!direction || *direction < 37 || *direction > 40) return std::nullopt;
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
            const double r = a["rotateOffset"].get<double>();
            // The bound keeps the rounded quotient below within an int.
            if (!std::isfinite(r) || std::fabs(r) > 1e6) return std::nullopt;
            e.hasRotateOffset = true;
            // Pixels back to cells: 80 with tiles of 40 is 2. Rounding absorbs small errors in a
            // stored float.
            e.rotateOffset = static_cast<int>(std::lround(r / tileSize));
        }
        auto cell = [tileSize](double px) {
            // 140 / 40 = 3.5 gives cell 3. A result too large to cast becomes -1, a cell outside
            // the board, instead of refusing the record.
            const double c = std::floor(px / tileSize);
            return std::isfinite(c) && c > -1e6 && c < 1e6 ? static_cast<int>(c) : -1;
        };
        e.beforeX = cell(number(a, "beforeX")), e.beforeY = cell(number(a, "beforeY"));
        e.afterX = cell(number(a, "afterX")), e.afterY = cell(number(a, "afterY"));
        e.wasPlayerBefore = flag(a, "wasPlayerBefore");
        e.isPlayerAfter = flag(a, "isPlayerAfter");
        auto before = ids(a, "bondsBefore", count), after = ids(a, "bondsAfter", count);
        // Must come before the copying below, because BondList::push_back throws once the list is
        // full.
        if (!before || !after || before->size() > rules::BondList::CAPACITY ||
            after->size() > rules::BondList::CAPACITY)
            return std::nullopt;
        for (int b : *before) e.bondsBefore.push_back(b);
        for (int b : *after) e.bondsAfter.push_back(b);
        s.atoms.push_back(e);
    }
    return s;
}


// The puzzle must be at its start, since the first record is played from wherever it stands. An
// empty list fits and plays nothing.
bool SavedUndoStack::replay(rules::Puzzle& puzzle, const json& list, int tileSize) {
    bool fits = list.is_array();
    if (fits) {
        for (const json& record : list) {
            const auto stored = fromData(record, puzzle.state().atomCount(), tileSize);
            if (!stored) {
                fits = false;
                break;
            }
            // Taken before the step, so that the check below can tell that exactly one record was
            // added to the undo stack.
            const size_t before = puzzle.history().undoStack().size();
            const rules::StepResult& result = puzzle.step(stored->direction);
            const auto& stack = puzzle.history().undoStack();
            // The order of the tests matters: `back()` is reached only after the size test has
            // shown that the stack is not empty.
            if (!result.accepted || stack.size() != before + 1 || stack.back().atoms.size() != stored->atoms.size()) {
                fits = false;
                break;
            }
            for (const rules::HistorySnapshotAtom& e : stored->atoms) {
                const rules::Atom& now = puzzle.state().atom(e.atom);
                // Place and player flag are compared for each recorded atom; bonds are not, so a
                // difference in bonds alone does not stop the replay.
                if (now.x != e.afterX || now.y != e.afterY || now.isPlayer != e.isPlayerAfter) fits = false;
            }
            if (!fits) break;
        }
    }
    // A misfit at a later record also discards the steps already played, so the caller gets either
    // the whole history or none of it.
    if (!fits) puzzle.restart();
    return fits;
}
