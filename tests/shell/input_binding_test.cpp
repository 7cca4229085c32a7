/*
 * Checks how the nine inputs are bound to keys and pad buttons, and that three views of a binding
 * agree: InputBinding's own tables, the lists saved in the shared object, and the key definitions
 * the engine's Input works from. A test calls InputBinding::init first, which reads the saved
 * lists and defines the inputs, then rebinds and compares the views or sends real key events
 * through the stage. The lists run in one order: up, down, left, right, undo, redo, reset, select,
 * exit. An entry is a key code, or 1024 plus the character for a key known by what it types, so
 * "w" (119) is 1143.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Input.h"
#include "shell/input_fixture.h"
#include "platform/BitmapData.h"
#include "platform/SharedObject.h"
#include "platform/Stage.h"
#include "shell/G.h"
#include "shell/InputBinding.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;
using nlohmann::json;
using inputtest::traced;

namespace {

class InputBindingTest : public inputtest::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        stage = std::make_shared<platform::Stage>();
        // Input reaches the stage through this bare pointer, so TearDown clears it while the
        // fixture still owns the stage.
        FP::stage = stage.get();
        Input::enable();
    }
    void TearDown() override {
        FP::stage = nullptr;
        RunTest::TearDown();
    }

    std::map<std::string, std::vector<int>> definitions() {
        std::map<std::string, std::vector<int>> d;
        for (const auto& name : InputBinding::inputNames) {
            // An input the engine does not know gives an empty list, which then shows up as a
            // difference in the comparison.
            auto keys = Input::keys(name);
            d[name] = keys ? std::vector<int>(keys->begin(), keys->end()) : std::vector<int>{};
        }
        return d;
    }

    // The inputs (other than "redo", which answers to any key) that a key
    // press is seen as in the next update.
    std::set<std::string> press(int keyCode, int charCode = 0) {
        // The inputs are read between the key going down and Input::update, which ends the press.
        // Releasing and updating afterwards lets the next call start with no key pressed.
        stage->dispatchKey("keyDown", keyCode, charCode);
        std::set<std::string> seen;
        for (const auto& name : InputBinding::inputNames)
            if (name != "redo" && Input::pressed(name))
                seen.insert(name);
        stage->dispatchKey("keyUp", keyCode, charCode);
        Input::update();
        return seen;
    }

    std::vector<int> storedKeys() { return G::so->data["keyMappings"].get<std::vector<int>>(); }

    std::shared_ptr<platform::Stage> stage;
};

using Defs = std::map<std::string, std::vector<int>>;

// The bound key comes first and the defaults after it. The lists are compared in order, so a
// change of order fails too. -1 stands for any key in the engine and for "not bound" in the saved
// list.
const Defs kStandard = {{"up", {38, 87}},  {"down", {40, 83}},     {"left", {37, 65}},
                        {"right", {39, 68}}, {"undo", {90, 85, 8}}, {"redo", {-1}},
                        {"reset", {82}},     {"select", {32, 13}},  {"exit", {27}}};

} // namespace

TEST_F(InputBindingTest, StandardBindingsDefineTheNineInputs) {
    InputBinding::init();
    EXPECT_EQ(definitions(), kStandard);
    EXPECT_EQ(storedKeys(), (std::vector<int>{38, 40, 37, 39, 90, -1, 82, 32, 27}));
    EXPECT_EQ(G::so->data["gamepadMappings"], json({11, 12, 13, 14, 1, -1, 3, 0, 4}));

    struct Key {
        int code, ch;
        std::string input;
    };
    // The second and third keys of an input are defaults and are not in the saved list, but must
    // work all the same.
    const std::vector<Key> keys = {
        {38, 0, "up"},       {87, 'w', "up"},       {40, 0, "down"},     {83, 's', "down"},  {37, 0, "left"},
        {65, 'a', "left"},   {39, 0, "right"},      {68, 'd', "right"},  {90, 'z', "undo"},  {85, 'u', "undo"},
        {8, 8, "undo"},      {82, 'r', "reset"},    {32, ' ', "select"}, {13, 13, "select"}, {27, 27, "exit"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(press(k.code, k.ch), std::set<std::string>{k.input}) << k.code;
    EXPECT_TRUE(press(81, 'q').empty());
}

TEST_F(InputBindingTest, SwapRule) {
    InputBinding::init();
    struct Step {
        std::string input;
        int keyCode, charCode;
        std::vector<int> mappings;
        Defs changed; // definitions that differ from the step before
    };
    // Each step works on the result of the one before. A definition is the binding, then the key
    // that types it if it is a character, then the input's defaults that no other input holds. In
    // the last step "reset" takes 1146 (1024 + 122) while "left" holds 90; the numbers differ but
    // the key is the same, so "left" is given reset's old 82. Reset's own default 82 then drops
    // out, which leaves {1146, 90}.
    const std::vector<Step> steps = {
        // The held key moves over: "left" takes undo's old Z, and a default
        // another input holds drops out.
        {"undo", 37, 0, {38, 40, 90, 39, 37, -1, 82, 32, 27}, {{"left", {90, 65}}, {"undo", {37, 85, 8}}}},
        {"undo", 37, 0, {38, 40, 90, 39, 37, -1, 82, 32, 27}, {}},
        {"jump", 70, 'f', {38, 40, 90, 39, 37, -1, 82, 32, 27}, {}},
        // A typed letter is stored as its character.
        {"up", 87, 'w', {1143, 40, 90, 39, 37, -1, 82, 32, 27}, {{"up", {1143, 87, 38}}}},
        // F5 and Tab type nothing: stored by key code.
        {"exit", 116, 0, {1143, 40, 90, 39, 37, -1, 82, 32, 116}, {{"exit", {116, 27}}}},
        {"exit", 9, 9, {1143, 40, 90, 39, 37, -1, 82, 32, 9}, {{"exit", {9, 27}}}},
        // "w" typed for "down" takes it from "up", which gets down's Down arrow.
        {"down", 87, 'w', {40, 1143, 90, 39, 37, -1, 82, 32, 9}, {{"up", {40, 38}}, {"down", {1143, 87, 83}}}},
        // Z held by key code (left) and typed as "z" is one key: left gives it up.
        {"reset", 90, 'z', {40, 1143, 82, 39, 37, -1, 1146, 32, 9}, {{"left", {82, 65}}, {"reset", {1146, 90}}}},
    };
    Defs before = definitions();
    for (const auto& s : steps) {
        InputBinding::bindKey(s.input, s.keyCode, s.charCode);
        EXPECT_EQ(std::vector<int>(InputBinding::keyMappings.begin(), InputBinding::keyMappings.end()), s.mappings)
            << s.input << " " << s.keyCode;
        EXPECT_EQ(storedKeys(), s.mappings);
        // Only the inputs named in the step may change; any other that moved fails the comparison.
        Defs expected = before;
        for (const auto& [name, keys] : s.changed)
            expected[name] = keys;
        EXPECT_EQ(definitions(), expected) << s.input << " " << s.keyCode;
        // Taken from what the engine holds, not from what was expected, so one wrong step does not
        // make the later ones fail with it.
        before = definitions();
    }
    // No two inputs ever share a binding.
    std::set<int> distinct(InputBinding::keyMappings.begin(), InputBinding::keyMappings.end());
    // Nine, because the -1 of "redo" counts as a value of its own.
    EXPECT_EQ(distinct.size(), 9u);

    InputBinding::resetKeys();
    EXPECT_EQ(definitions(), kStandard);
    EXPECT_EQ(storedKeys(), (std::vector<int>{38, 40, 37, 39, 90, -1, 82, 32, 27}));
}

TEST_F(InputBindingTest, StoredMappingsOfAnyShape) {
    const std::vector<int> standard = {38, 40, 37, 39, 90, -1, 82, 32, 27};
    struct Case {
        json stored;
        std::vector<int> keys;
    };
    // Only a missing entry or a value that is not a list brings the standard keys back. An empty
    // list counts as a list and gives nine zeros, a short one is filled up with zeros and a long
    // one is cut. Within a list, fractions are cut off (1.7 becomes 1), 1e30 stops at INT_MAX, and
    // anything that is not a number, true included, becomes 0.
    const std::vector<Case> cases = {
        {nullptr, standard},
        {"not a list", standard},
        {json::array(), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{87, 83}, {87, 83, 0, 0, 0, 0, 0, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{"x", nullptr, 1.7, 1e30, -3, json::object(), true, 1143.0, 32},
         {0, 0, 1, INT_MAX, -3, 0, 0, 1143, 32}},
    };
    for (const auto& c : cases) {
        if (c.stored.is_null())
            G::so->data.erase("keyMappings");
        else
            G::so->data["keyMappings"] = c.stored;
        // The pad list gets the same odd shapes, but just its length is checked below.
        G::so->data["gamepadMappings"] = c.stored.is_null() ? json({11, 12, 13, 14, 1, -1, 3, 0, 4}) : c.stored;
        InputBinding::init();
        EXPECT_EQ(std::vector<int>(InputBinding::keyMappings.begin(), InputBinding::keyMappings.end()), c.keys)
            << c.stored.dump();
        EXPECT_EQ(storedKeys(), c.keys) << "each apply stores nine entries";
        EXPECT_EQ(G::so->data["gamepadMappings"].size(), 9u);
    }
    // A stored binding counts, and the standard key stays active beside it.
    G::so->data["keyMappings"] = {1143, 40, 37, 39, 90, -1, 82, 32, 27};
    InputBinding::init();
    EXPECT_EQ(press(87, 'w'), std::set<std::string>{"up"});
    EXPECT_EQ(press(38), std::set<std::string>{"up"});
}

TEST_F(InputBindingTest, PadBindingsAndDefaults) {
    InputBinding::init();
    struct Case {
        int button;
        std::string input;
    };
    // An empty input name means that nothing answers to the button, and both lookups have to agree
    // on that.
    auto check = [](const std::vector<Case>& cases, const std::string& when) {
        for (const auto& c : cases) {
            EXPECT_EQ(InputBinding::getGamepadInput(c.button), c.input) << when << " button " << c.button;
            EXPECT_EQ(InputBinding::isGamepadMapped(c.button), !c.input.empty()) << when << " button " << c.button;
        }
    };
    check({{0, "select"}, {1, "undo"}, {2, ""}, {3, "reset"}, {4, "exit"}, {5, ""}, {6, "exit"}, {11, "up"},
           {14, "right"}, {15, ""}},
          "standard");

    InputBinding::bindGamepad("undo", 0); // select held A: it takes undo's B
    // No input held button 2, so nothing is swapped. Exit's old button 4 leaves the list but goes
    // on working as a default.
    InputBinding::bindGamepad("exit", 2);
    EXPECT_EQ(G::so->data["gamepadMappings"], json({11, 12, 13, 14, 0, -1, 3, 1, 2}));
    // Start still drives "exit" through the defaults; A now drives "undo".
    check({{0, "undo"}, {1, "select"}, {2, "exit"}, {4, "exit"}, {6, "exit"}}, "rebound");
    // A binding wins over another input's default: 6 stops driving "exit". Button 3 is no default
    // of "reset", so it is left with no input.
    InputBinding::bindGamepad("reset", 6);
    check({{6, "reset"}, {3, ""}}, "start taken");
    InputBinding::bindGamepad("nothing", 7);
    check({{7, ""}}, "unknown input");

    InputBinding::resetGamepad();
    EXPECT_EQ(G::so->data["gamepadMappings"], json({11, 12, 13, 14, 1, -1, 3, 0, 4}));
}

TEST_F(InputBindingTest, KeyNames) {
    // Language::init runs inside traced() so that its own output is caught there and stays out of
    // the logs compared below.
    traced([] { Language::init(); });
    InputBinding::init();
    struct Case {
        int binding;
        std::string name;
        bool traced;
    };
    // Numbers from 1024 up are characters, so 1083 is ";" (59) and 1257 is "é" (233). Without a
    // name in the language table, a character is shown as itself and a key code as "#" and its
    // number, and the missing entry is logged.
    const std::vector<Case> cases = {
        {38, "Up arrow", false},
        {32, "Space", false},
        {90, "Z", false},
        {1143, "W", false},      // typed "w"
        {1056, "Space", false},  // typed " "
        {1037, "Enter", false},  // Enter typed in the binding screen: character 13
        {1051, "Esc", false},    // Escape: character 27
        {1151, "Delete", false}, // character 127
        {1119, "_", false},      // not the typed Space's "KEY__"
        {1083, ";", true},
        {1257, "é", true},
        {186, "#186", true},
        {-1, "???", false},
    };
    for (const auto& c : cases) {
        // Written straight into the slot of "up", past bindKey, so no swap or save takes place and
        // any number can be tried.
        InputBinding::keyMappings[0] = c.binding;
        std::string name;
        const std::string log = traced([&] { name = InputBinding::getMappedKeyName("up"); });
        EXPECT_EQ(name, c.name) << c.binding;
        if (c.traced) {
            std::string id = c.name;
            EXPECT_EQ(log, "InputBinding.getMappedKeyName: No localisation for key KEY_" + id + "\n");
        } else {
            EXPECT_EQ(log, "") << c.binding;
        }
    }
    // An unknown input reads the same as one that is not bound.
    EXPECT_EQ(InputBinding::getMappedKeyName("jump"), "???");
    // The name is looked up at each call, so a change of language shows without binding again.
    ASSERT_TRUE(Language::setLanguage("ja"));
    InputBinding::keyMappings[0] = 38;
    EXPECT_EQ(InputBinding::getMappedKeyName("up"), "↑");
}

TEST_F(InputBindingTest, PadNamesAndPictures) {
    InputBinding::init();
    const std::map<std::string, std::string> names = {{"up", "???"},    {"undo", "B"},    {"redo", "???"},
                                                      {"reset", "Y"},   {"select", "A"},  {"exit", "BACK"},
                                                      {"jump", "???"}};
    for (const auto& [input, name] : names)
        EXPECT_EQ(InputBinding::getMappedGamepadName(input), name) << input;
    InputBinding::bindGamepad("up", 15);
    EXPECT_EQ(InputBinding::getMappedGamepadName("up"), "LT");

    auto small = InputBinding::getMappedGamepadImage("select");
    auto large = InputBinding::getMappedGamepadImage("select", true);
    ASSERT_TRUE(small && large);
    EXPECT_GT(large->width(), small->width());
    EXPECT_EQ(InputBinding::getMappedGamepadImage("down"), nullptr); // pad down has no picture
    std::shared_ptr<platform::BitmapData> none;
    // An unknown input gives no picture and logs a line.
    EXPECT_EQ(traced([&] { none = InputBinding::getMappedGamepadImage("jump"); }),
              "InputBinding.getMappedGamepadImage: couldn't find group jump\n");
    EXPECT_EQ(none, nullptr);
}

// A character binding acts through the key that types it, so every binding
// the menu shows works.
TEST_F(InputBindingTest, CharacterBindingsFire) {
    InputBinding::init();
    InputBinding::bindKey("undo", 191, '/');
    EXPECT_EQ(press(191, '/'), std::set<std::string>{"undo"});
    EXPECT_TRUE(InputBinding::isKeyMapped(191));

    InputBinding::bindKey("reset", 80, 'p');
    // Bound as "p" and typed as "P": the comparison ignores case.
    EXPECT_EQ(press(80, 'P'), std::set<std::string>{"reset"}) << "a letter in either case";

    // Typed "a" and the A key are one key: left's default A drops out.
    InputBinding::bindKey("select", 65, 'a');
    EXPECT_EQ(press(65, 'a'), std::set<std::string>{"select"});
    // Only the default of "left" was lost; its bound arrow key still works.
    EXPECT_EQ(press(37), std::set<std::string>{"left"});

    // After a restart nothing is known of "/" until it is typed: the first
    // press both teaches its key and counts.
    G::so->data["keyMappings"] = {38, 40, 37, 39, 1071, -1, 82, 32, 27};
    // Key 191 was already tied to "/" earlier in this test. Calling init again drops that
    // knowledge, which is what makes it stand for a restart.
    InputBinding::init();
    EXPECT_EQ(InputBinding::engineKeyFor(InputBinding::UNDO), 90) << "a surviving default until then";
    // The key is matched by its character here, since its code is not known yet; the press then
    // records 191 as the key for 1071 (1024 + 47).
    EXPECT_EQ(press(191, '/'), std::set<std::string>{"undo"});
    EXPECT_EQ(InputBinding::engineKeyFor(InputBinding::UNDO), 191);
    // With Shift it types "?", and it is still the key bound.
    EXPECT_EQ(press(191, '?'), std::set<std::string>{"undo"});
    // Typing "?" on the key must not undo what was learned: "/" still leads to 191.
    EXPECT_EQ(InputBinding::keyCodeOf(1071), 191);
}
