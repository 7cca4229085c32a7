/*
 * Guards the stored settings in two ways. normalise() edits a JSON object in place, removing or
 * clamping the values it has rules for, while the readers look a key up in G::so at each call and
 * test its kind again before converting it. Because of that second test a reader gives a usable
 * answer even on data that normalise() has not seen. The kind is tested before each get(), as the
 * JSON library throws when asked for the wrong one.
 */
#include "shell/Settings.h"

#include <algorithm>
#include <cmath>

#include "platform/SharedObject.h"
#include "shell/G.h"
#include "shell/Trace.h"

using nlohmann::json;

namespace {

// Accepts 3 and also 3.0, since a whole number may have been stored as a float. The limit of
// 9.0e15 lies just under 2^53, where doubles still hold each whole number exactly, and keeps the
// later cast to long long in range. It applies to floats only.
bool isWhole(const json& v) {
    if (v.is_number_integer())
        return true;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
    }
    return false;
}

double numberOf(const json& v) { return v.get<double>(); }

// The key must be present, because data[key] would insert a null for a missing one. The value is
// written to the trace, cut to 200 characters, before it is erased, and a reference to it held by
// the caller is dead afterwards.
void refuse(json& data, const std::string& key, const std::string& why) {
    Trace::line("Settings.normalise", "stored \"" + key + "\" " + why + ": " + data[key].dump(-1).substr(0, 200) +
                                          "; the default applies");
    data.erase(key);
}

// A stored volume of 1.5 with the range 0 to 1 is traced and becomes 1. The result is written back
// even when the value did not change, so that with `whole` set a stored 2.0 becomes the integer 2;
// that rewriting alone leaves no trace line.
void clampNumber(json& data, const std::string& key, double low, double high, bool whole) {
    const json& v = data[key];
    if (!(whole ? isWhole(v) : v.is_number()))
        return refuse(data, key, whole ? "is not a whole number" : "is not a number");
    // Copied out of the JSON first, because v refers to the very entry that is overwritten below.
    const double d = numberOf(v);
    const double c = std::clamp(d, low, high);
    if (c != d) {
        Trace::line("Settings.normalise", "stored \"" + key + "\" " + v.dump() + " is out of range; using " +
                                              json(whole ? json(static_cast<long long>(c)) : json(c)).dump());
    }
    if (whole)
        data[key] = static_cast<long long>(c);
    else
        data[key] = c;
}

// A binding list: nine whole numbers, each a key or button code or -1.
bool isBindingList(const json& v) {
    if (!v.is_array() || v.size() != 9)
        return false;
    return std::all_of(v.begin(), v.end(), [](const json& e) { return isWhole(e) && e.get<double>() >= -1; });
}

} // namespace

// The pointer leads into the store itself, so it is for use at once and not for keeping across a
// change of the data. A stored null is found like any other value and is turned down by the kind
// tests of the readers.
const json* Settings::find(const std::string& key) {
    if (!G::so || !G::so->data.is_object())
        return nullptr;
    auto it = G::so->data.find(key);
    return it == G::so->data.end() ? nullptr : &*it;
}

bool Settings::flag(const std::string& key) {
    const json* v = find(key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<double> Settings::number(const std::string& key) {
    const json* v = find(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<std::string> Settings::text(const std::string& key) {
    const json* v = find(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

std::optional<Settings::WindowSize> Settings::windowSize() {
    const json* v = find("windowSize");
    if (!v || !v->is_object())
        return std::nullopt;
    WindowSize size;
    const std::pair<const char*, double*> fields[] = {
        {"x", &size.x}, {"y", &size.y}, {"width", &size.width}, {"height", &size.height}};
    // All four fields or nothing: one that is missing or not a number discards those already read,
    // so a caller never gets a mixture of stored values and zeros.
    for (const auto& [name, target] : fields) {
        auto it = v->find(name);
        if (it == v->end() || !it->is_number())
            return std::nullopt;
        *target = it->get<double>();
    }
    return size;
}

void Settings::normalise(json& data) {
    if (!data.is_object())
        return;
    // contains() has to come first, since data[key] on a missing key would add it. A stored null
    // counts as not there and is left in place.
    auto has = [&](const char* key) { return data.contains(key) && !data[key].is_null(); };

    for (const char* key : {"windowed", "multipleSaveFiles", "useSwipes", "previewSwipes"})
        if (has(key) && !data[key].is_boolean())
            refuse(data, key, "is not true or false");
    if (has("windowSize")) {
        const json& v = data["windowSize"];
        // Once ok is false the rest of the test is skipped, so v[field] is read only for a field
        // that exists; the const operator[] may not be used on a missing key.
        bool ok = v.is_object();
        for (const char* field : {"x", "y", "width", "height"})
            ok = ok && v.contains(field) && v[field].is_number();
        if (!ok)
            refuse(data, "windowSize", "is not a position and size");
    }
    for (const char* key : {"sfxVolume", "musicVolume"})
        if (has(key))
            clampNumber(data, key, 0.0, 1.0, false);
    if (has("activeSaveFile")) {
        // Within the slots the game offers, or the slots stored when an
        // older store holds more: a slot that holds progress stays reachable.
        const json* slots = data.contains("saveFiles") ? &data["saveFiles"] : nullptr;
        const std::size_t stored = slots && slots->is_array() ? slots->size() : 0;
        const double last = static_cast<double>(std::max<std::size_t>(SLOT_COUNT, stored)) - 1;
        // Slots count from 0: with 12 stored and SLOT_COUNT no larger, the last one allowed is 11.
        // A negative number becomes 0.
        clampNumber(data, "activeSaveFile", 0, last, true);
    }
    for (const char* key : {"keyMappings", "gamepadMappings"})
        if (has(key) && !isBindingList(data[key]))
            refuse(data, key, "is not a list of nine key codes");
    for (const char* key : {"localeCode", "editState", "version"})
        if (has(key) && !data[key].is_string())
            refuse(data, key, "is not a text");
    // Two kinds are valid here, a name or a whole number, so 3.5 is refused. Whether the screen or
    // level exists is not checked at this point.
    if (has("currentScreen") && !data["currentScreen"].is_string() && !isWhole(data["currentScreen"]))
        refuse(data, "currentScreen", "is neither a screen name nor a level number");
    if (has("logQueue") && !data["logQueue"].is_array())
        refuse(data, "logQueue", "is not a list");
    if (has("lastCompletedMolecules")) {
        const json& v = data["lastCompletedMolecules"];
        // A single entry of another kind drops the whole list; an empty list passes.
        if (!v.is_array() || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); }))
            refuse(data, "lastCompletedMolecules", "is not a list of molecule names");
    }
    for (const char* key : {"totalLevelsTried", "totalLevelsCompleted", "totalPlayers"})
        if (has(key) && !isWhole(data[key]))
            refuse(data, key, "is not a whole number");
}
