/*
 * Plays button, trigger and stick events on platform pads and checks the key events they turn into
 * on a stage of the test's own. Gamepad::init has to run before a pad's events are turned into
 * keys, so the fixture does it just ahead of connecting the pad. Listeners on the stage then write
 * each key event down as text such as "down 39", and the tests compare that record step by step.
 * Bindings, focus, the rebinding hook and the held stick directions are static, so the steps
 * within a test build on one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FP.h"
#include "engine/utils/Input.h"
#include "shell/input_fixture.h"
#include "platform/Gamepad.h"
#include "platform/KeyboardEvent.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;

namespace {

class GamepadTest : public inputtest::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        stage = std::make_shared<platform::Stage>();
        preloader = std::make_shared<platform::Sprite>();
        stage->addChild(preloader);
        // A bare pointer to a stage the fixture owns; TearDown clears it so that it does not
        // outlive the stage.
        FP::stage = stage.get();
        Input::enable();
        InputBinding::init();
        for (const char* type : {platform::KeyboardEvent::KEY_DOWN, platform::KeyboardEvent::KEY_UP}) {
            stage->addEventListener(type, [this](platform::Event& e) {
                // The cast holds because this listener is put on the two keyboard event types
                // alone.
                auto& k = static_cast<platform::KeyboardEvent&>(e);
                keys.push_back(std::string(e.type == "keyDown" ? "down " : "up ") + std::to_string(k.keyCode));
            });
        }
    }
    void TearDown() override {
        Gamepad::shutdown();
        // Gamepad::init also takes in pads that are connected already, as HotPlug shows, so a pad
        // left behind here would turn up in the next test.
        for (const auto& pad : platform::Gamepad::devices())
            platform::Gamepad::disconnect(pad->id());
        FP::stage = nullptr;
        RunTest::TearDown();
    }

    std::shared_ptr<platform::Gamepad> start(const std::string& label = "Linux") {
        Gamepad::init(*preloader, label);
        return platform::Gamepad::connect(7001, "pad");
    }

    // The key events of a push of the button and its release.
    std::vector<std::string> tap(platform::Gamepad& pad, int button) {
        keys.clear();
        pad.dispatchButton(button, true);
        pad.dispatchButton(button, false);
        return keys;
    }

    // The axes arrive one at a time, x first, so the stick passes through the new x with the old
    // y. The result holds the events of both moves.
    std::vector<std::string> stick(platform::Gamepad& pad, double x, double y) {
        keys.clear();
        pad.dispatchAxis(platform::Gamepad::AXIS_LEFT_X, x);
        pad.dispatchAxis(platform::Gamepad::AXIS_LEFT_Y, y);
        return keys;
    }

    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<platform::Sprite> preloader;
    std::vector<std::string> keys;
};

using Keys = std::vector<std::string>;

} // namespace

TEST_F(GamepadTest, ButtonsSendTheKeysOfTheirInputs) {
    auto pad = start();
    struct Case {
        int button;
        int key; // -1: nothing is sent
    };
    // Buttons 4 and 6 both send 27: "exit" is bound to 4 and also answers to 6 by default. A
    // button with no input must stay silent on release as well as on push.
    const std::vector<Case> cases = {
        {0, 32}, {1, 90}, {2, -1}, {3, 82}, {4, 27}, {5, -1}, {6, 27}, {7, -1},
        {9, -1}, {11, 38}, {12, 40}, {13, 37}, {14, 39},
    };
    for (const auto& c : cases) {
        const Keys expected = c.key < 0 ? Keys{} : Keys{"down " + std::to_string(c.key), "up " + std::to_string(c.key)};
        EXPECT_EQ(tap(*pad, c.button), expected) << "button " << c.button;
    }
    // The engine's key state sees the pad like the keyboard.
    pad->dispatchButton(platform::Gamepad::BUTTON_A, true);
    EXPECT_TRUE(Input::pressed("select"));
    pad->dispatchButton(platform::Gamepad::BUTTON_A, false);
    Input::update();

    // A pad bound to a typed letter sends that letter's key.
    InputBinding::bindKey("select", 69, 'e');
    EXPECT_EQ(tap(*pad, 0), (Keys{"down 69", "up 69"}));
    InputBinding::bindGamepad("reset", 6);
    EXPECT_EQ(tap(*pad, 6), (Keys{"down 82", "up 82"})) << "Start now drives reset";
}

TEST_F(GamepadTest, ActiveFollowsTheLastDeviceUsed) {
    auto pad = start();
    EXPECT_FALSE(Gamepad::active);
    pad->dispatchButton(0, true);
    EXPECT_TRUE(Gamepad::active) << "set after its own key event went round";
    stage->dispatchKey("keyDown", 32, 32);
    EXPECT_FALSE(Gamepad::active);
    stage->dispatchKey("keyDown", 81, 'q'); // a key bound to nothing changes nothing
    // Button 0 was never released, yet a second push still marks the pad as the device in use.
    // With the pad active, the "q" that follows must not clear the flag, just as the one before
    // must not have set it.
    pad->dispatchButton(0, true);
    stage->dispatchKey("keyDown", 81, 'q');
    EXPECT_TRUE(Gamepad::active);
}

TEST_F(GamepadTest, StickHysteresis) {
    auto pad = start();
    struct Step {
        double x, y; // as the pad reports them: up is negative
        Keys keys;
    };
    // Each step starts from the state the last one left. At first a push needs more than 0.29 and
    // holds until 0.25. After 1.0, the same stick lets go by 0.69 and needs more than 0.74 to
    // press again; 0.2 brings the low levels back, so 0.31 is enough once more. Further down,
    // (0.6, -0.5) has radius 0.78 and keeps "right", while -0.9 against 0.5 is 1.8 times stronger
    // and takes over from "down".
    const std::vector<Step> steps = {
        {0.29, 0, {}},
        {0.31, 0, {"down 39"}},
        {0.26, 0, {}},
        {0.25, 0, {"up 39"}},
        // Past radius 0.8 both levels rise until the stick has been back
        // within 0.25 of the centre.
        {1.0, 0, {"down 39"}},
        {0.72, 0, {}},
        {0.69, 0, {"up 39"}},
        {0.74, 0, {}},
        {0.76, 0, {"down 39"}},
        {0.2, 0, {"up 39"}},
        {0.31, 0, {"down 39"}},
        // A held direction gives way only to an axis 1.5 times stronger.
        {0.6, -0.5, {}},
        {0.3, -0.8, {"up 39", "down 38"}},
        {0, 0, {"up 38"}},
        {0, 0.5, {"down 40"}},
        {-0.5, 0.5, {}},
        {-0.9, 0.5, {"up 40", "down 37"}},
    };
    for (const auto& s : steps)
        EXPECT_EQ(stick(*pad, s.x, s.y), s.keys) << s.x << ", " << s.y;

    // The right stick has its own state.
    keys.clear();
    pad->dispatchAxis(platform::Gamepad::AXIS_RIGHT_Y, -1.0);
    EXPECT_EQ(keys, (Keys{"down 38"}));
    // One held key code per stick, left then right: 37 is what the last step above left held, and
    // 0 would mean none.
    EXPECT_EQ(Gamepad::stickDirections, (std::array<int, 2>{37, 38}));
}

TEST_F(GamepadTest, TriggersActAsButtons) {
    auto pad = start();
    InputBinding::bindGamepad("undo", Gamepad::LEFT_TRIGGER);
    InputBinding::bindGamepad("reset", Gamepad::RIGHT_TRIGGER);
    struct Step {
        int axis;
        double value;
        Keys keys;
    };
    // A trigger has one level, not two: 0.21 presses and 0.2 releases, with nothing sent in
    // between. In the last two steps the left one stays down while the right one is released, so
    // each keeps its own state.
    const std::vector<Step> steps = {
        {4, 0.2, {}},        {4, 0.21, {"down 90"}}, {4, 0.9, {}},        {4, 0.2, {"up 90"}},
        {5, 1.0, {"down 82"}}, {4, 0.5, {"down 90"}}, {5, 0.0, {"up 82"}},
    };
    for (const auto& s : steps) {
        keys.clear();
        pad->dispatchAxis(s.axis, s.value);
        EXPECT_EQ(keys, s.keys) << s.axis << " " << s.value;
    }
}

TEST_F(GamepadTest, RightStickOffOnMac) {
    // The platform label given to Gamepad::init is what turns the right stick off; the left one
    // works as before.
    auto pad = start("Mac OS X 10.15");
    keys.clear();
    pad->dispatchAxis(platform::Gamepad::AXIS_RIGHT_X, 1.0);
    EXPECT_TRUE(keys.empty());
    pad->dispatchAxis(platform::Gamepad::AXIS_LEFT_X, 1.0);
    EXPECT_EQ(keys, (Keys{"down 39"}));
}

TEST_F(GamepadTest, NothingWhileUnfocusedOrRebinding) {
    auto pad = start();
    G::focused = false;
    EXPECT_TRUE(tap(*pad, 0).empty());
    EXPECT_TRUE(stick(*pad, 1.0, 0).empty());
    // The ignored push must not be remembered as a held direction either.
    EXPECT_EQ(Gamepad::stickDirections[0], 0);
    G::focused = true;

    std::vector<int> taken;
    // Returning true keeps the press from becoming a key. The hook is static and holds `taken` by
    // reference, so it has to be replaced before the list goes out of scope, as the declining one
    // below does.
    Gamepad::rebindButton = [&](int button) {
        taken.push_back(button);
        return true;
    };
    // With the trigger bound, a press that slipped past the hook would show up as a key.
    InputBinding::bindGamepad("undo", Gamepad::LEFT_TRIGGER);
    keys.clear();
    pad->dispatchButton(0, true);
    pad->dispatchAxis(platform::Gamepad::AXIS_TRIGGER_LEFT, 1.0);
    EXPECT_EQ(taken, (std::vector<int>{0, Gamepad::LEFT_TRIGGER}));
    EXPECT_TRUE(keys.empty()) << "the binding screen took the presses";
    Gamepad::rebindButton = [](int) { return false; };
    EXPECT_EQ(tap(*pad, 0), (Keys{"down 32", "up 32"}));
}

TEST_F(GamepadTest, HotPlug) {
    auto early = platform::Gamepad::connect(7002, "plugged in before start");
    auto pad = start();
    ASSERT_EQ(Gamepad::devices.size(), 2u);
    // Pads found at init come ahead of those connected later.
    EXPECT_EQ(Gamepad::devices[0]->g, early);
    Gamepad::onGamepadConnect(pad); // known already
    EXPECT_EQ(Gamepad::devices.size(), 2u);

    // Both pads share one held direction per stick.
    EXPECT_EQ(stick(*early, 1.0, 0), (Keys{"down 39"}));
    // The first pad already holds 39, so the same push on the second has nothing to add.
    EXPECT_EQ(stick(*pad, 1.0, 0), Keys{});

    platform::Gamepad::disconnect(7002);
    ASSERT_EQ(Gamepad::devices.size(), 1u);
    EXPECT_EQ(Gamepad::devices[0]->g, pad);
    keys.clear();
    Gamepad::onButtonDown(*early, 0); // a pad without a state
    Gamepad::onAxisMove(*early, 0, 0.0);
    EXPECT_TRUE(keys.empty());

    // Plugged in again, it is a new device with a state of its own.
    auto again = platform::Gamepad::connect(7003, "back again");
    EXPECT_EQ(Gamepad::devices.size(), 2u);
    EXPECT_EQ(tap(*again, 1), (Keys{"down 90", "up 90"}));
}

TEST_F(GamepadTest, ButtonPictures) {
    const std::vector<std::pair<int, std::string>> files = {
        {0, "a.png"}, {1, "b.png"}, {2, "x.png"},  {3, "y.png"},   {4, "back.png"}, {5, ""},       {6, "start.png"},
        {7, ""},      {9, "lb.png"}, {10, "rb.png"}, {11, ""},        {15, "lt.png"}, {16, "rt.png"}, {-1, ""},
    };
    // A button without a picture gives an empty string, not a bare folder path. That includes -1,
    // the number stored for an unbound input.
    for (const auto& [button, file] : files) {
        EXPECT_EQ(Gamepad::getButtonFilename(button, false), file.empty() ? "" : "images/xbox/" + file);
        EXPECT_EQ(Gamepad::getButtonFilename(button, true), file.empty() ? "" : "images/xbox/large/" + file);
    }
}
