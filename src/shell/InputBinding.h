#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class BitmapData;
class Event;
class EventDispatcher;
class Stage;
} // namespace platform

// The number of one of the nine logical inputs.
using LogicalInput = int;

// The nine logical inputs the game asks the engine's input for by name, and
// their keyboard and gamepad bindings: the standard ones, the current ones
// (kept in the store under "keyMappings" and "gamepadMappings"), and the
// default keys and buttons that stay active beside a rebinding unless
// another input takes them. A static class.
//
// A key binding is a key code for keys that type nothing (arrows, function
// and modifier keys, Backspace, Tab, Delete) and 1024 + the character code
// for every other key, so a typed "w" is 1143; -1 is unbound. A pad binding
// is a button number (15 and 16 are the triggers), or -1.
class InputBinding {
public:
    static constexpr LogicalInput UP = 0;
    static constexpr LogicalInput DOWN = 1;
    static constexpr LogicalInput LEFT = 2;
    static constexpr LogicalInput RIGHT = 3;
    static constexpr LogicalInput UNDO = 4;
    static constexpr LogicalInput REDO = 5;
    static constexpr LogicalInput RESET = 6;
    static constexpr LogicalInput SELECT = 7;
    static constexpr LogicalInput EXIT = 8;
    static constexpr int COUNT = 9;
    static constexpr int CHARACTER_BASE = 1024;

    static inline const std::array<std::string, COUNT> inputNames = {
        "up", "down", "left", "right", "undo", "redo", "reset", "select", "exit"};
    static inline const std::array<int, COUNT> standardKeyMappings = {38, 40, 37, 39, 90, -1, 82, 32, 27};
    static inline std::array<int, COUNT> keyMappings = standardKeyMappings;
    static inline const std::array<std::vector<int>, COUNT> keyDefaults = {{
        {38, 87}, {40, 83}, {37, 65}, {39, 68}, {90, 85, 8}, {}, {82}, {32, 13}, {27}}};
    static inline const std::array<int, COUNT> standardGamepadMappings = {11, 12, 13, 14, 1, -1, 3, 0, 4};
    static inline std::array<int, COUNT> gamepadMappings = standardGamepadMappings;
    static inline const std::array<std::vector<int>, COUNT> gamepadDefaults = {{
        {}, {}, {}, {}, {}, {}, {}, {0}, {4, 6}}};

    // Starts from the standard bindings, lays the stored lists over them
    // and applies both. Listens to the stage's keys (when the engine has a
    // stage) so that character bindings fire.
    static void init();

    // 0..8, or -1 for any other text (case matters).
    static int getInputIndex(const std::string& input);
    static int getMappedKey(const std::string& input);
    static int getMappedGamepad(const std::string& input);
    // Bind with the swap rule: an input that held the new binding gets the
    // target's old one. An unknown input changes nothing.
    static void bindKey(const std::string& input, int keyCode, int charCode);
    static void bindGamepad(const std::string& input, int button);
    static void resetKeys();
    static void resetGamepad();
    // Defines the nine inputs in the engine and stores "keyMappings".
    static void applyKeyBindings();
    static void applyGamepadBindings();

    // The input a pad button drives, or the empty text.
    static std::string getGamepadInput(int button);
    static bool isKeyMapped(int keyCode);
    static bool isGamepadMapped(int button);
    static std::string getMappedKeyName(const std::string& input);
    static std::string getMappedGamepadName(const std::string& input);
    static std::shared_ptr<platform::BitmapData> getMappedGamepadImage(const std::string& input, bool large = false);

    // ---- Character bindings ----
    // The engine's key state knows key codes only. A character binding is
    // therefore matched through the key that types the character: letters,
    // digits and Space by their own key code, any other character by the
    // key last seen typing it. A letter matches in either case.
    //
    // The key code a binding acts through in the engine: the binding itself
    // for key codes, the typing key for characters; -1 when not known yet.
    static int keyCodeOf(int binding);
    // The key code a pad button sends for an input: its binding's key code,
    // else the first engine key of the input's definition; -1 when none.
    static int engineKeyFor(LogicalInput input);
    // Every key-down passes here: a key typing a bound character becomes
    // that binding's key.
    static void onKeyDown(int keyCode, int charCode);
    // Key codes learnt for character bindings (binding -> key code).
    static inline std::map<int, int> typedKeys;

private:
    static std::array<int, COUNT> readStored(const char* key, const std::array<int, COUNT>& standard);
    static void store(const char* key, const std::array<int, COUNT>& values);
    // The engine definitions, without storing.
    static void defineInputs();
    static bool heldByAnyInput(int keyCode);
    static void listenToStage();
    static void learn(int binding, int keyCode);

    static inline std::weak_ptr<platform::EventDispatcher> listenedStage_;
};
