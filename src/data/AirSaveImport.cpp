#include "data/AirSaveImport.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "data/SaveData.h"

using nlohmann::json;
using Type = AMF3Value::Type;

namespace {

// How much of the store the import may fill: the room that the texts it
// takes need in the store file, counted as they go in. A save of the older
// version needs well under it; a file whose slots all refer to one huge
// list, or that holds more than any save could, stops where the room ends,
// with one trace line.
class Budget {
public:
    explicit Budget(std::vector<std::string>& trace) : trace_(trace) {}
    // Room for `text` written as a JSON string, and `around` bytes of what
    // goes with it on its line (indent, separator, a mark's value); false
    // from the first text that does not fit on.
    bool take(std::string_view text, std::size_t around) {
        if (full_)
            return false;
        std::size_t cost = around + 2;
        for (const char c : text)
            cost += c == '"' || c == '\\' ? 2 : static_cast<unsigned char>(c) < 0x20 ? 6 : 1;
        if (cost <= left_) {
            left_ -= cost;
            return true;
        }
        full_ = true;
        trace_.push_back("older save holds more than " + std::to_string(AirSaveImport::MAX_IMPORT_BYTES / 1024) +
                         " KiB of texts; the rest is not carried over");
        return false;
    }

private:
    std::vector<std::string>& trace_;
    std::size_t left_ = AirSaveImport::MAX_IMPORT_BYTES;
    bool full_ = false;
};

// What a line of the store file holds besides a mark's level or a list's
// text: four tabs of indent, then ": false," or ",", and the line end.
constexpr std::size_t kMarkLine = 13;
constexpr std::size_t kListLine = 6;

// "1 molecule name", "3 molecule names".
std::string count(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

bool tooLong(std::string_view text) { return text.size() > AirSaveImport::MAX_TEXT_LENGTH; }

std::string tooLongText() {
    return "longer than " + std::to_string(AirSaveImport::MAX_TEXT_LENGTH) + " bytes";
}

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
// a store file cannot hold, a text longer than any setting, or a list or
// record, is left out.
void copySetting(const AMF3Document& old, const char* key, json& out, Budget& budget,
                 std::vector<std::string>& trace) {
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
        if (tooLong(old.text(*v))) {
            trace.push_back("older \"" + std::string(key) + "\" is a text " + tooLongText() + "; not carried over");
            return;
        }
        if (budget.take(old.text(*v), 0))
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

// The store's ids of the molecules named, in order, as far as the room
// goes. A name longer than any molecule's is left out; `where` names the
// list in the trace line that counts them.
std::vector<std::string> moleculeIDs(const AMF3Document& old, std::span<const AMF3Value> names,
                                     const AirSaveImport::MoleculeID& moleculeID, Budget& budget,
                                     const std::string& where, std::vector<std::string>& trace) {
    std::vector<std::string> ids;
    std::size_t tooLongCount = 0;
    for (const AMF3Value& name : names) {
        const std::string text = AirSaveImport::asText(old, name);
        if (tooLong(text)) {
            ++tooLongCount;
            continue;
        }
        std::string id = moleculeID(text);
        if (!budget.take(id, kListLine))
            break;
        ids.push_back(std::move(id));
    }
    if (tooLongCount > 0)
        trace.push_back(where + ": " + count(tooLongCount, "molecule name") + " " + tooLongText() +
                        "; not carried over");
    return ids;
}

// One older slot (a record) as a new slot. A field of the wrong kind keeps
// the new-slot value.
SaveData copySlot(const AMF3Document& old, const AMF3Value& stored, const AirSaveImport::MoleculeID& moleculeID,
                  Budget& budget, const std::string& where, std::vector<std::string>& trace) {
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
        if (v->type == Type::Text || v->type == Type::Number || v->type == Type::Boolean) {
            std::string uid = AirSaveImport::asText(old, *v);
            // An identifier, not a book.
            if (tooLong(uid))
                trace.push_back(where + ": \"uid\" is " + tooLongText() + "; not carried over");
            else if (budget.take(uid, 0))
                slot.uid = std::move(uid);
        } else {
            skip("uid", *v);
        }
    }
    for (const char* field : {"completed", "hydrogen"}) {
        const AMF3Value* v = old.member(stored, field);
        if (!v)
            continue;
        if (v->type != Type::Object) {
            skip(field, *v);
            continue;
        }
        // The keys are level identities: 32 hex digits.
        std::size_t tooLongCount = 0;
        for (const AMF3Document::Member& mark : old.members(*v)) {
            const std::string_view level = old.name(mark);
            if (tooLong(level)) {
                ++tooLongCount;
                continue;
            }
            if (!budget.take(level, kMarkLine))
                break;
            const bool done = asBoolean(old, mark.value);
            if (field[0] == 'c')
                slot.completed[std::string(level)] = done ? 1 : 0;
            else
                slot.hydrogen[std::string(level)] = done;
        }
        if (tooLongCount > 0)
            trace.push_back(where + ": " + count(tooLongCount, "\"" + std::string(field) + "\" key") + " " +
                            tooLongText() + "; not carried over");
    }
    if (const AMF3Value* v = old.member(stored, "molecules"); v && v->type != Type::Null) {
        if (v->type == Type::Array) {
            for (std::string& id : moleculeIDs(old, old.dense(*v), moleculeID, budget, where, trace))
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
    Budget budget(trace);
    for (const char* key : {"useSwipes", "previewSwipes", "activeSaveFile", "windowed"})
        copySetting(old, key, out, budget, trace);
    copyWindowSize(old, out, trace);
    out["sfxVolume"] = isTrue(old.find("muteSfx")) ? 0.0 : 1.0;
    out["musicVolume"] = isTrue(old.find("muteMusic")) ? 0.0 : 1.0;
    out["savedUndoStack"] = nullptr;
    out["logQueue"] = json::array();
    if (const AMF3Value* v = old.find("lastCompletedMolecules")) {
        trace.push_back("Applying lastCompletedMolecules");
        if (v->type == Type::List)
            out["lastCompletedMolecules"] =
                moleculeIDs(old, old.dense(*v), moleculeID, budget, "older \"lastCompletedMolecules\"", trace);
        else if (v->type != Type::Null)
            trace.push_back(std::string("older \"lastCompletedMolecules\" is ") + kindOf(*v) + "; not carried over");
    }
    copySetting(old, "multipleSaveFiles", out, budget, trace);

    json slots = json::array();
    if (const AMF3Value* v = old.find("saveFiles"); v && v->type != Type::Null) {
        if (v->type != Type::List)
            trace.push_back(std::string("older \"saveFiles\" is ") + kindOf(*v) + "; no slot carried over");
        std::span<const AMF3Value> stored = old.dense(*v);
        constexpr std::size_t offered = SaveData::SLOT_COUNT;
        if (stored.size() > offered) {
            trace.push_back("older \"saveFiles\" holds " + std::to_string(stored.size()) + " slots; the " +
                            std::to_string(stored.size() - offered) + " past the first " + std::to_string(offered) +
                            " are not carried over");
            stored = stored.first(offered);
        }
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
