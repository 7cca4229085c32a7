/*
 * Turns a stored JSON slot into a SaveData and back. Reading starts from a new slot and overwrites
 * it member by member, so a missing or rejected value keeps its default and a bad field does not
 * cost the others. Members whose names are not in KNOWN_FIELDS are gathered aside in otherFields,
 * and writing starts from that object before it adds the known members.
 */
#include "data/SaveData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Each name here needs its own branch in fromJson: the last branch there takes whatever is left as
// a boolean and stores it in hideTapRegions.
const char* const KNOWN_FIELDS[] = {"completed", "levelx",    "levely",         "unlockall", "hasUsedReset",
                                    "hasUsedUndo", "molecules", "hideTapRegions", "hydrogen",  "uid"};

bool known(const std::string& key) {
    for (const char* k : KNOWN_FIELDS)
        if (key == k)
            return true;
    return false;
}

void note(std::vector<std::string>* problems, const std::string& field, const json& value) {
    if (problems)
        problems->push_back("field \"" + field + "\" holds " + value.dump() + "; using the new-slot value");
}

// A completion mark: true and false, or a number (an auto-played level is
// marked 1). Anything else is no mark.
std::optional<int> markValue(const json& v) {
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        const auto n = v.get<long long>();
        // A number too large for int still counts as completed. A plain cast could lose the mark:
        // 4294967296 would typically become 0.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return 1;
        return static_cast<int>(n);
    }
    if (v.is_number()) {
        const double d = v.get<double>();
        // Compared with zero rather than truncated, so 0.5 is a mark of 1 and not 0.
        return d != 0 ? 1 : 0;
    }
    return std::nullopt;
}

} // namespace

SaveData SaveData::fromJson(const json& stored, std::vector<std::string>* problems) {
    SaveData slot;
    if (!stored.is_object()) {
        if (problems && !stored.is_null())
            problems->push_back("the slot holds " + stored.dump() + "; using a new slot");
        // A null slot is taken as one never stored, so it gives a new slot without a reported
        // problem.
        return slot;
    }
    json others = json::object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (!known(key)) {
            others[key] = v;
            continue;
        }
        bool ok = true;
        if (key == "completed" || key == "hydrogen") {
            // Null stands for an empty set of marks and is not reported.
            ok = v.is_object() || v.is_null();
            if (v.is_object()) {
                for (auto mark = v.begin(); mark != v.end(); ++mark) {
                    const auto value = markValue(mark.value());
                    if (!value) {
                        note(problems, key + "." + mark.key(), mark.value());
                        // Only this mark is dropped; the other marks of the field are still read.
                        continue;
                    }
                    if (key == "completed")
                        slot.completed[mark.key()] = *value;
                    else
                        slot.hydrogen[mark.key()] = *value != 0;
                }
            }
        } else if (key == "levelx" || key == "levely") {
            ok = v.is_number();
            if (ok)
                (key == "levelx" ? slot.levelx : slot.levely) = v.get<double>();
        } else if (key == "molecules") {
            if (v.is_null()) {
                // An explicit null means no list at all, which differs from a missing member: that
                // one leaves the empty list of a new slot.
                slot.molecules.reset();
            } else if (v.is_array()) {
                std::vector<std::string> ids;
                for (const json& id : v) {
                    if (id.is_string())
                        ids.push_back(id.get<std::string>());
                    else
                        note(problems, "molecules[]", id);
                }
                slot.molecules = std::move(ids);
            } else {
                ok = false;
            }
        } else if (key == "uid") {
            ok = v.is_string() || v.is_null();
            if (v.is_string())
                slot.uid = v.get<std::string>();
        } else {
            ok = v.is_boolean();
            if (ok) {
                const bool b = v.get<bool>();
                if (key == "unlockall")
                    slot.unlockall = b;
                else if (key == "hasUsedReset")
                    slot.hasUsedReset = b;
                else if (key == "hasUsedUndo")
                    slot.hasUsedUndo = b;
                else
                    slot.hideTapRegions = b;
            }
        }
        if (!ok)
            note(problems, key, v);
    }
    if (!others.empty())
        slot.otherFields = std::make_shared<const json>(std::move(others));
    return slot;
}

json SaveData::toJson() const {
    // The unknown members go in first, so a known member written below wins should both have the
    // same name.
    json out = otherFields && otherFields->is_object() ? *otherFields : json::object();
    json marks = json::object();
    for (const auto& [id, value] : completed) {
        // 0 and 1 go out as false and true, which markValue reads back as 0 and 1. Other values,
        // such as 3, stay numbers so that they survive the round trip.
        if (value == 0 || value == 1)
            marks[id] = value == 1;
        else
            marks[id] = value;
    }
    out["completed"] = std::move(marks);
    out["levelx"] = levelx;
    out["levely"] = levely;
    out["unlockall"] = unlockall;
    out["hasUsedReset"] = hasUsedReset;
    out["hasUsedUndo"] = hasUsedUndo;
    // An absent list is written as null, not left out, because fromJson would turn a missing
    // member into an empty list.
    out["molecules"] = molecules ? json(*molecules) : json();
    out["hideTapRegions"] = hideTapRegions;
    json h = json::object();
    for (const auto& [id, value] : hydrogen)
        h[id] = value;
    out["hydrogen"] = std::move(h);
    out["uid"] = uid ? json(*uid) : json();
    return out;
}
