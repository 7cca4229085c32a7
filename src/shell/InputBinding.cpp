/*
 * Keeps a key table and a pad table, one slot per logical input, and turns the key table into
 * engine definitions. Loading, rebinding and resetting change a table first and then call its
 * apply method, which stores it. Key-downs from the stage take another path: they update the
 * learnt keys in typedKeys and redefine the inputs, but store nothing, because the bindings
 * themselves have not changed. All state is static, so init() has to run before the stored
 * bindings count.
 */
#include "shell/InputBinding.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "engine/utils/Utf8.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/KeyboardEvent.h"
#include "platform/SharedObject.h"
#include "platform/Stage.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/Trace.h"

using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;

namespace {

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// A typed character matches a bound one exactly, or as the same letter in
// the other case (caps lock and shift must not disable a letter binding).
bool sameCharacter(int bound, int typed) {
    return bound == typed || (isLetter(bound) && isLetter(typed) && upper(bound) == upper(typed));
}

// The key that types a character on every keyboard whose letters and digits
// the window system reports by their own key codes.
int naturalKeyCode(int c) {
    // The key code of a letter is its upper-case ASCII code: a typed "w" (119) gives 87.
    if (isLetter(c))
        return upper(c);
    // These characters have the same number as their key, so "5" is 53 both ways.
    if ((c >= '0' && c <= '9') || c == ' ' || c == '\r' || c == 27)
        return c;
    // Which key types any other character depends on the keyboard layout, so the answer stays
    // unknown until a key-down shows it.
    return -1;
}

bool contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// A stored entry as an integer; anything that is not a number reads as 0,
// like a missing entry.
int storedInt(const nlohmann::json& v) {
    // Clamped before narrowing: a stored 3000000000 becomes INT_MAX instead of wrapping to a
    // negative number.
    if (v.is_number_integer()) {
        const long long n = v.get<long long>();
        return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // NaN would pass through clamp unchanged, and converting it to int is undefined. Finite
        // values lose their fraction towards zero, so 90.7 reads as 90.
        if (!std::isfinite(d))
            return 0;
        return static_cast<int>(std::clamp(std::trunc(d), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    return 0;
}

std::string utf8(int c) {
    std::string s;
    net::reruveruz::utils::appendUtf8(s, static_cast<char32_t>(c));
    return s;
}

} // namespace

// The tables are read before anything is applied, because applying writes them back to the store.
// Learnt keys are dropped first, so that character bindings start again from their natural keys.
void InputBinding::init() {
    typedKeys.clear();
    keyMappings = readStored("keyMappings", standardKeyMappings);
    gamepadMappings = readStored("gamepadMappings", standardGamepadMappings);
    listenToStage();
    applyKeyBindings();
    applyGamepadBindings();
}

std::array<int, InputBinding::COUNT> InputBinding::readStored(const char* key,
                                                              const std::array<int, COUNT>& standard) {
    // The standard values survive only when the list is missing or is no array. A stored array
    // replaces all slots: [87, 83] gives 87, 83 and seven zeros, and entries past the ninth are
    // ignored.
    std::array<int, COUNT> values = standard;
    if (!G::so)
        return values;
    auto it = G::so->data.find(key);
    if (it == G::so->data.end() || !it->is_array())
        return values;
    for (std::size_t i = 0; i < COUNT; ++i)
        values[i] = i < it->size() ? storedInt((*it)[i]) : 0;
    return values;
}

void InputBinding::store(const char* key, const std::array<int, COUNT>& values) {
    if (G::so)
        G::so->data[key] = nlohmann::json(std::vector<int>(values.begin(), values.end()));
}

// Calling this again for the same live stage adds no second listener. Without a stage nothing is
// attached, and a later init() can still do it.
void InputBinding::listenToStage() {
    platform::Stage* stage = net::reruveruz::FP::stage;
    if (!stage)
        return;
    // Held weakly: a stage that went away (and a new one at its address)
    // must not be taken for the one listened to.
    if (auto listened = listenedStage_.lock(); listened.get() == stage)
        return;
    listenedStage_ = stage->weak_from_this();
    stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, [](platform::Event& event) {
        if (auto* key = dynamic_cast<platform::KeyboardEvent*>(&event))
            onKeyDown(key->keyCode, key->charCode);
    });
}

int InputBinding::getInputIndex(const std::string& input) {
    for (int i = 0; i < COUNT; ++i)
        if (inputNames[static_cast<std::size_t>(i)] == input)
            return i;
    return -1;
}

// -1 means an unknown input as well as an unbound one, as "redo" is by default; getInputIndex
// tells them apart.
int InputBinding::getMappedKey(const std::string& input) {
    const int i = getInputIndex(input);
    return i < 0 ? -1 : keyMappings[static_cast<std::size_t>(i)];
}

int InputBinding::getMappedGamepad(const std::string& input) {
    const int i = getInputIndex(input);
    return i < 0 ? -1 : gamepadMappings[static_cast<std::size_t>(i)];
}

void InputBinding::bindKey(const std::string& input, int keyCode, int charCode) {
    const int target = getInputIndex(input);
    if (target < 0)
        return;
    // Backspace, Tab and Delete can arrive with a control character, yet they are bound by key
    // code. Backspace is therefore stored as 8, while a typed "w" is stored as 119 + 1024 = 1143.
    const bool typesNothing = charCode == 0 || charCode == 8 || charCode == 9 || charCode == 127;
    const int value = typesNothing ? keyCode : charCode + CHARACTER_BASE;
    // The press shows which key types the character, so it is learnt at once when keyCodeOf would
    // answer otherwise. Without this, a binding such as ";" would have no engine key until its
    // next key-down.
    if (!typesNothing && keyCode > 0 && keyCode <= 255 && keyCodeOf(value) != keyCode)
        learn(value, keyCode);
    // The same key can be bound by key code (the standard bindings) or by
    // its character (the menu); an input that holds the key either way
    // gives it up, so that one key never drives two inputs.
    const int newKey = typesNothing ? keyCode : keyCode > 0 ? keyCode : keyCodeOf(value);
    auto& m = keyMappings;
    // Copied before the loop, which may overwrite the target's own slot.
    const int old = m[static_cast<std::size_t>(target)];
    // Binding "up" to a typed "z" (key 90, character 122) gives value 1146 and newKey 90. "undo"
    // holds 90, so it takes the old 38 from "up", and "up" becomes 1146. The newKey > 0 test
    // matters because keyCodeOf answers -1 for unbound entries and for unknown keys alike, and
    // those must not count as the same key.
    for (auto& entry : m) {
        if (entry == value || (newKey > 0 && keyCodeOf(entry) == newKey)) {
            entry = old;
            break;
        }
    }
    m[static_cast<std::size_t>(target)] = value;
    applyKeyBindings();
}

// Button numbers have one form, so plain equality finds the holder. With the standard bindings,
// giving button 0 to "undo" hands its old button 1 to "select".
void InputBinding::bindGamepad(const std::string& input, int button) {
    const int target = getInputIndex(input);
    if (target < 0)
        return;
    auto& m = gamepadMappings;
    const int old = m[static_cast<std::size_t>(target)];
    for (auto& entry : m) {
        if (entry == button) {
            entry = old;
            break;
        }
    }
    m[static_cast<std::size_t>(target)] = button;
    applyGamepadBindings();
}

// typedKeys can stay as it is: the standard bindings are all below CHARACTER_BASE and never look
// into it.
void InputBinding::resetKeys() {
    keyMappings = standardKeyMappings;
    applyKeyBindings();
}

void InputBinding::resetGamepad() {
    gamepadMappings = standardGamepadMappings;
    applyGamepadBindings();
}

int InputBinding::keyCodeOf(int binding) {
    if (binding < CHARACTER_BASE)
        return binding;
    // A learnt key wins over the natural one. 1143 answers 87 unless typedKeys holds another key
    // for it.
    auto it = typedKeys.find(binding);
    if (it != typedKeys.end())
        return it->second;
    return naturalKeyCode(binding - CHARACTER_BASE);
}

// The first comparison also finds a character binding passed in whole, such as 1143; the second
// finds the key that types it.
bool InputBinding::heldByAnyInput(int keyCode) {
    return std::any_of(keyMappings.begin(), keyMappings.end(), [&](int m) { return m == keyCode || keyCodeOf(m) == keyCode; });
}

// All inputs are redefined together, since one rebinding can take or free a default of another.
// With "up" at 1146 and "undo" at 38, "up" gets 1146, 90 and 87, because its default 38 is now
// held by "undo". "undo" gets 38, 85 and 8, because 90 is held by "up".
void InputBinding::defineInputs() {
    for (std::size_t i = 0; i < COUNT; ++i) {
        std::vector<int> keys{keyMappings[i]};
        if (keyMappings[i] >= CHARACTER_BASE) {
            const int typing = keyCodeOf(keyMappings[i]);
            if (typing >= 0)
                keys.push_back(typing);
        }
        // A default stays active beside a rebinding unless another input
        // now holds that key.
        for (int d : keyDefaults[i])
            if (!heldByAnyInput(d) && !contains(keys, d))
                keys.push_back(d);
        Input::define(inputNames[i], Input::KeyList(keys.begin(), keys.end()));
    }
}

void InputBinding::applyKeyBindings() {
    defineInputs();
    store("keyMappings", keyMappings);
}

// Nothing is defined in the engine here: pad lookups read gamepadMappings directly, so a change
// counts from the next lookup.
void InputBinding::applyGamepadBindings() { store("gamepadMappings", gamepadMappings); }

void InputBinding::onKeyDown(int keyCode, int charCode) {
    if (charCode <= 0 || keyCode <= 0 || keyCode > 255)
        return;
    bool changed = false;
    for (int binding : keyMappings) {
        // Bindings already matched to this key are skipped, so ordinary typing does not redefine
        // the inputs again and again.
        if (binding < CHARACTER_BASE || !sameCharacter(binding - CHARACTER_BASE, charCode) ||
            keyCodeOf(binding) == keyCode)
            continue;
        learn(binding, keyCode);
        changed = true;
    }
    if (changed)
        defineInputs();
}

// Keeps a key code under at most one binding. A binding that loses its key here falls back to its
// natural key, or to -1 if it has none.
void InputBinding::learn(int binding, int keyCode) {
    // The key now types this binding's character, and no other bound one.
    for (auto it = typedKeys.begin(); it != typedKeys.end();)
        it = it->second == keyCode ? typedKeys.erase(it) : std::next(it);
    typedKeys[binding] = keyCode;
}

int InputBinding::engineKeyFor(LogicalInput input) {
    // LogicalInput is a plain int, so the range is checked before it is used as an array index.
    if (input < 0 || input >= COUNT)
        return -1;
    const int binding = keyMappings[static_cast<std::size_t>(input)];
    if (binding < CHARACTER_BASE)
        return binding;
    const int typing = keyCodeOf(binding);
    if (typing >= 0)
        return typing;
    // Reached when the typing key is not known yet. The range test skips the character binding
    // that heads the list: "up" bound to character 233 is defined as 1257, 38, 87 while no other
    // input holds those defaults, and 38 is returned.
    if (auto keys = Input::keys(inputNames[static_cast<std::size_t>(input)]))
        for (int k : *keys)
            if (k >= 0 && k <= 255)
                return k;
    return -1;
}

// Current bindings are searched in full before any default, so a rebinding wins. Button 0 belongs
// to "select" by default, but answers "undo" once "undo" is bound to it. Button 6 reaches "exit"
// through the defaults.
std::string InputBinding::getGamepadInput(int button) {
    for (std::size_t i = 0; i < COUNT; ++i)
        if (gamepadMappings[i] == button)
            return inputNames[i];
    for (std::size_t i = 0; i < COUNT; ++i)
        if (contains(gamepadDefaults[i], button))
            return inputNames[i];
    return "";
}

bool InputBinding::isKeyMapped(int keyCode) {
    if (heldByAnyInput(keyCode))
        return true;
    return std::any_of(keyDefaults.begin(), keyDefaults.end(), [&](const auto& d) { return contains(d, keyCode); });
}

bool InputBinding::isGamepadMapped(int button) {
    if (contains(std::vector<int>(gamepadMappings.begin(), gamepadMappings.end()), button))
        return true;
    return std::any_of(gamepadDefaults.begin(), gamepadDefaults.end(), [&](const auto& d) { return contains(d, button); });
}

std::string InputBinding::getMappedKeyName(const std::string& input) {
    const int i = getInputIndex(input);
    if (i < 0)
        return "???";
    int code = keyMappings[static_cast<std::size_t>(i)];
    std::string name;
    if (code >= CHARACTER_BASE) {
        const int c = code - CHARACTER_BASE;
        // The name is left empty here, which sends the code on to the key-name lookup below. 13
        // and 27 are already key codes, while 127 has to be translated.
        if (c < 32 || c == 127) {
            // Enter and Escape typed in the binding screen are stored as
            // their control characters, which print as nothing: they are
            // named as their keys instead.
            code = c == 127 ? Key::DELETE : c;
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            name = "#" + std::to_string(code);
        } else {
            name = utf8(c);
            // "KEY__" is the id of a typed Space (its blank becomes "_");
            // a typed "_" is its own name.
            if (name == "_")
                return name;
        }
    }
    // Still empty for plain key codes and for the control characters above. A negative code is an
    // unbound input.
    if (name.empty()) {
        if (code < 0)
            return "???";
        if (auto known = Key::name(code))
            name = *known;
        else
            name = "#" + std::to_string(code);
    }
    std::string id = name;
    std::replace(id.begin(), id.end(), ' ', '_');
    id = "KEY_" + id;
    if (Language::hasString(id))
        return Language::getString(id);
    Trace::line("InputBinding.getMappedKeyName", "No localisation for key " + id);
    return name;
}

std::string InputBinding::getMappedGamepadName(const std::string& input) {
    // An unknown input and an unbound one both arrive as -1 and end in the default, as do buttons
    // 11 to 14.
    switch (getMappedGamepad(input)) {
    case 0: return "A";
    case 1: return "B";
    case 2: return "X";
    case 3: return "Y";
    case 4: return "BACK";
    case 6: return "START";
    case 9: return "LB";
    case 10: return "RB";
    case 15: return "LT";
    case 16: return "RT";
    default: return "???";
    }
}

// Callers must expect null: for an unknown input, for a button without a file name, and for a
// picture that cannot be read. The first and last are traced, the second is silent.
std::shared_ptr<platform::BitmapData> InputBinding::getMappedGamepadImage(const std::string& input, bool large) {
    if (getInputIndex(input) < 0) {
        Trace::line("InputBinding.getMappedGamepadImage", "couldn't find group " + input);
        return nullptr;
    }
    const std::string path = Gamepad::getButtonFilename(getMappedGamepad(input), large);
    if (path.empty())
        return nullptr;
    try {
        return platform::Assets::getBitmapData(path);
    } catch (const platform::Error& e) {
        Trace::line("InputBinding.getMappedGamepadImage", e.what());
        return nullptr;
    }
}
