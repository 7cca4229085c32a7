#include "data/AirSaveImport.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "data/AMF3Error.h"
#include "data/SaveData.h"

using nlohmann::json;
using Type = AMF3Value::Type;

namespace {

// A list or record that the file holds once may be referred to from many
// places, and each place gets a copy of its own in the store. The copies
// may outgrow the file only so far; past that the file is refused.
class CopyBudget {
public:
    // Enough for each of four slots to share every list of the file.
    explicit CopyBudget(std::size_t values) : left_(4 * values + 4096) {}
    void take(std::size_t n) {
        if (n > left_)
            throw AMF3Error("its slots refer to shared lists more often than a save could");
        left_ -= n;
    }

private:
    std::size_t left_;
};

const char* kindOf(const AMF3Value& v) {
    switch (v.type) {
    case Type::Null: return "null";
    case Type::Boolean: return "a boolean";
    case Type::Number: return "a number";
    case Type::Text: return "a text";
    case Type::Date: return "a date";
    case Type::Array:
    case Type::List: return "a list";
    case Type::Object: return "a record";
    case Type::ByteArray: return "a byte array";
    case Type::Xml: return "XML";
    }
    return "a value";
}

bool isTrue(const AMF3Value* v) { return v && v->type == Type::Boolean && v->boolean; }

// ActionScript's Boolean(): what an older completion mark counts as.
bool asBoolean(const AMF3Document& old, const AMF3Value& v) {
    switch (v.type) {
    case Type::Null: return false;
    case Type::Boolean: return v.boolean;
    case Type::Number: return v.number != 0 && !std::isnan(v.number);
    case Type::Text: return !old.text(v).empty();
    default: return true;
    }
}

// A setting copied as it stands. Only plain values can be: a number that
// a store file cannot hold, or a list or record, is left out.
void copySetting(const AMF3Document& old, const char* key, json& out, std::vector<std::string>& trace) {
    const AMF3Value* v = old.find(key);
    if (!v || v->type == Type::Null)
        return;
    switch (v->type) {
    case Type::Boolean:
        out[key] = v->boolean;
        return;
    case Type::Number:
        if (std::isfinite(v->number)) {
            if (v->integer)
                out[key] = static_cast<long long>(v->number);
            else
                out[key] = v->number;
            return;
        }
        break;
    case Type::Text:
        out[key] = std::string(old.text(*v));
        return;
    default:
        break;
    }
    trace.push_back("older \"" + std::string(key) + "\" is " + kindOf(*v) + " (" + AirSaveImport::asText(old, *v) +
                    "); not carried over");
}

// "windowSize": a record with the numbers "x", "y", "width" and "height".
void copyWindowSize(const AMF3Document& old, json& out, std::vector<std::string>& trace) {
    const AMF3Value* v = old.find("windowSize");
    if (!v)
        return;
    json size = json::object();
    for (const char* field : {"x", "y", "width", "height"}) {
        const AMF3Value* n = old.member(*v, field);
        if (!n || n->type != Type::Number || !std::isfinite(n->number)) {
            trace.push_back("older \"windowSize\" has no number \"" + std::string(field) + "\"; not carried over");
            return;
        }
        size[field] = n->number;
    }
    out["windowSize"] = std::move(size);
}

std::vector<std::string> moleculeIDs(const AMF3Document& old, std::span<const AMF3Value> names,
                                     const AirSaveImport::MoleculeID& moleculeID) {
    std::vector<std::string> ids;
    ids.reserve(names.size());
    for (const AMF3Value& name : names)
        ids.push_back(moleculeID(AirSaveImport::asText(old, name)));
    return ids;
}

// One older slot (a record) as a new slot. A field of the wrong kind keeps
// the new-slot value.
SaveData copySlot(const AMF3Document& old, const AMF3Value& stored, const AirSaveImport::MoleculeID& moleculeID,
                  CopyBudget& budget, const std::string& where, std::vector<std::string>& trace) {
    SaveData slot;
    const auto skip = [&](const char* field, const AMF3Value& v) {
        trace.push_back(where + ": \"" + field + "\" is " + kindOf(v) + "; not carried over");
    };
    for (auto [field, target] : {std::pair{"levelx", &slot.levelx}, std::pair{"levely", &slot.levely}}) {
        const AMF3Value* v = old.member(stored, field);
        if (!v)
            continue;
        if (v->type == Type::Number && std::isfinite(v->number))
            *target = v->number;
        else
            skip(field, *v);
    }
    slot.unlockall = isTrue(old.member(stored, "unlockall"));
    slot.hasUsedReset = isTrue(old.member(stored, "hasUsedReset"));
    slot.hasUsedUndo = isTrue(old.member(stored, "hasUsedUndo"));
    slot.hideTapRegions = isTrue(old.member(stored, "hideTapRegions"));
    if (const AMF3Value* v = old.member(stored, "uid"); v && v->type != Type::Null) {
        if (v->type == Type::Text || v->type == Type::Number || v->type == Type::Boolean)
            slot.uid = AirSaveImport::asText(old, *v);
        else
            skip("uid", *v);
    }
    for (const char* field : {"completed", "hydrogen"}) {
        const AMF3Value* v = old.member(stored, field);
        if (!v)
            continue;
        if (v->type != Type::Object) {
            skip(field, *v);
            continue;
        }
        budget.take(old.members(*v).size());
        for (const AMF3Document::Member& mark : old.members(*v)) {
            const bool done = asBoolean(old, mark.value);
            if (field[0] == 'c')
                slot.completed[std::string(old.name(mark))] = done ? 1 : 0;
            else
                slot.hydrogen[std::string(old.name(mark))] = done;
        }
    }
    if (const AMF3Value* v = old.member(stored, "molecules"); v && v->type != Type::Null) {
        if (v->type == Type::Array) {
            budget.take(old.dense(*v).size());
            for (std::string& id : moleculeIDs(old, old.dense(*v), moleculeID))
                slot.molecules->push_back(std::move(id));
        } else {
            skip("molecules", *v);
        }
    }
    return slot;
}

} // namespace

std::string AirSaveImport::asText(const AMF3Document& old, const AMF3Value& value) {
    switch (value.type) {
    case Type::Null:
        return "null";
    case Type::Boolean:
        return value.boolean ? "true" : "false";
    case Type::Number: {
        const double d = value.number;
        if (std::isnan(d))
            return "NaN";
        if (std::isinf(d))
            return d > 0 ? "Infinity" : "-Infinity";
        if (d == 0)
            return "0"; // also -0
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof(buffer), d).ptr;
        return std::string(buffer, end);
    }
    case Type::Text:
        return std::string(old.text(value));
    case Type::Array:
    case Type::List:
        return "[list]";
    default:
        return "[object]";
    }
}

json AirSaveImport::storeValues(const AMF3Document& old, const MoleculeID& lookUp, std::vector<std::string>& trace) {
    // A name is looked up once however often the file repeats it: a lookup
    // walks the whole language table.
    std::unordered_map<std::string, std::string> known;
    const MoleculeID moleculeID = [&](const std::string& name) {
        auto it = known.find(name);
        if (it == known.end())
            it = known.emplace(name, lookUp(name)).first;
        return it->second;
    };
    json out = json::object();
    for (const char* key : {"useSwipes", "previewSwipes", "activeSaveFile", "windowed"})
        copySetting(old, key, out, trace);
    copyWindowSize(old, out, trace);
    out["sfxVolume"] = isTrue(old.find("muteSfx")) ? 0.0 : 1.0;
    out["musicVolume"] = isTrue(old.find("muteMusic")) ? 0.0 : 1.0;
    out["savedUndoStack"] = nullptr;
    out["logQueue"] = json::array();
    if (const AMF3Value* v = old.find("lastCompletedMolecules")) {
        trace.push_back("Applying lastCompletedMolecules");
        if (v->type == Type::List)
            out["lastCompletedMolecules"] = moleculeIDs(old, old.dense(*v), moleculeID);
        else if (v->type != Type::Null)
            trace.push_back(std::string("older \"lastCompletedMolecules\" is ") + kindOf(*v) + "; not carried over");
    }
    copySetting(old, "multipleSaveFiles", out, trace);

    json slots = json::array();
    if (const AMF3Value* v = old.find("saveFiles"); v && v->type != Type::Null) {
        if (v->type != Type::List)
            trace.push_back(std::string("older \"saveFiles\" is ") + kindOf(*v) + "; no slot carried over");
        const std::span<const AMF3Value> stored = old.dense(*v);
        if (stored.size() > MAX_SLOTS)
            throw AMF3Error("it holds " + std::to_string(stored.size()) + " save slots");
        CopyBudget budget(old.valueCount());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const std::string where = "older save slot " + std::to_string(i);
            if (stored[i].type == Type::Object) {
                slots.push_back(copySlot(old, stored[i], moleculeID, budget, where, trace).toJson());
            } else {
                // Its place is kept, so "activeSaveFile" still names the
                // slot it named.
                if (stored[i].type != Type::Null)
                    trace.push_back(where + " is " + kindOf(stored[i]) + "; a new slot takes its place");
                slots.push_back(SaveData().toJson());
            }
        }
    }
    out["saveFiles"] = std::move(slots);
    return out;
}
