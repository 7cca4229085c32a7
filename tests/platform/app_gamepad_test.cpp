/*
 * Exercises gamepad connection, input dispatch and removal in two ways: by calling the entry
 * points directly with made-up ids, and by feeding a virtual SDL controller through the
 * application's event pump. A recorder turns what the listeners receive into lines of text, so a
 * test can compare a whole sequence, order included. Connected pads are shared across the process,
 * so each test takes its own pad away before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/Application.h"
#include "platform/Gamepad.h"

using namespace platform;

namespace {

// Records what the pads report, as text, in order.
struct Recorder {
    // Every listener appends here; a test clears it to begin comparing from a later point.
    std::vector<std::string> seen;
    int connectId = 0;

    // Pad listeners are attached inside the connect callback, so only pads that connect during the
    // recorder's life are recorded. The callbacks hold this object's address, so it must stay in
    // place and outlive the reports of those pads.
    Recorder() {
        connectId = Gamepad::addConnectListener([this](const std::shared_ptr<Gamepad>& pad) {
            seen.push_back("connect " + std::to_string(pad->id()));
            // A listener stored on the pad that held a shared pointer to it would form a cycle and
            // keep the pad alive for good.
            std::weak_ptr<Gamepad> weak = pad;
            pad->addButtonDownListener([this](int b) { seen.push_back("down " + std::to_string(b)); });
            pad->addButtonUpListener([this](int b) { seen.push_back("up " + std::to_string(b)); });
            pad->addAxisMoveListener([this](int axis, double v) {
                char text[48];
                std::snprintf(text, sizeof text, "axis %d %.3f", axis, v);
                seen.push_back(text);
            });
            pad->addDisconnectListener([this, weak] {
                // A pad already destroyed would be recorded as -1, so the expected real ids also
                // prove that it still exists while its disconnection is announced.
                seen.push_back("disconnect " + std::to_string(weak.lock() ? weak.lock()->id() : -1));
            });
        });
    }
    ~Recorder() { Gamepad::removeConnectListener(connectId); }
};

} // namespace

TEST(Gamepad, EntryPointsAnnounceOncePerPadAndDropStrayEvents) {
    Recorder r;
    auto pad = Gamepad::connect(9001, "Test pad");
    EXPECT_EQ(Gamepad::connect(9001, "Test pad"), pad); // the same device again: no second announcement
    ASSERT_EQ(Gamepad::byId(9001), pad);

    pad->dispatchButton(Gamepad::BUTTON_A, true);
    pad->dispatchButton(Gamepad::BUTTON_A, false);
    pad->dispatchButton(15, true); // past the standard layout
    pad->dispatchButton(-1, true);
    pad->dispatchAxis(Gamepad::AXIS_TRIGGER_RIGHT, 0.5);
    // The right trigger is axis 5, the last one accepted, so 6 is just past the end.
    pad->dispatchAxis(6, 1.0);
    Gamepad::disconnect(9001);
    pad->dispatchButton(Gamepad::BUTTON_B, true); // a pad that left reports nothing
    // Disconnecting an absent pad must add no second entry.
    Gamepad::disconnect(9001);

    EXPECT_EQ(r.seen, (std::vector<std::string>{"connect 9001", "down 0", "up 0", "axis 5 0.500", "disconnect 9001"}));
    // The local pointer keeps the object usable after the registry has let it go.
    EXPECT_FALSE(pad->connected());
    EXPECT_EQ(Gamepad::byId(9001), nullptr);
}

TEST(Gamepad, ListenerRemovedDuringDispatchIsNotCalled) {
    auto pad = Gamepad::connect(9002, "Test pad");
    std::vector<int> calls;
    // Captured by reference because the id is known only once the second listener is added, after
    // the first one's lambda is made.
    int second = 0;
    pad->addButtonDownListener([&](int) {
        calls.push_back(1);
        pad->removeListener(second);
    });
    second = pad->addButtonDownListener([&](int) { calls.push_back(2); });
    pad->dispatchButton(0, true);
    // The second round repeats the removal with an id already gone, which must do no harm: the
    // calls stay 1, 1.
    pad->dispatchButton(0, true);
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    Gamepad::disconnect(9002);
}

// A virtual SDL controller goes through the application's event pump: plug
// in, press, push a stick, pull a trigger, unplug.
TEST(Gamepad, VirtualControllerThroughTheEventPump) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display";
    ApplicationConfig config;
    config.title = "gamepad test";
    config.width = 64;
    config.height = 64;
    config.hidden = true;
    Application::open(config);
    Recorder r;

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Sized to the controller enums, so that their constants can serve as raw button and axis
    // numbers below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // Pads are looked up by instance id; the device index serves only for opening and detaching.
    const int id = SDL_JoystickInstanceID(joystick);

    // Several steps with short pauses, about 25 ms in all, give SDL time to deliver a change
    // before it is checked.
    auto pump = [] {
        for (int i = 0; i < 5; ++i) {
            Application::step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    pump();
    ASSERT_NE(Gamepad::byId(id), nullptr) << "the virtual pad was not seen as a game controller";
    // Holds only if earlier tests removed their pads and no real controller is plugged in.
    ASSERT_EQ(Gamepad::devices().size(), 1u);

    // Drops the connect entry, so the list holds input alone.
    r.seen.clear();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    pump();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
    pump();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pump();
    // Raw trigger values span the whole 16-bit range; the controller layer
    // folds them onto 0..32767.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pump();
    // Three decimals absorb the uneven 16-bit range: 32767 / 32768 is 0.99997 and prints as 1.000.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"down 6", "up 6", "axis 1 -1.000", "axis 4 1.000"}));

    r.seen.clear();
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    pump();
    // Unplugging recentres what was pushed before the pad goes.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"axis 1 0.000", "axis 4 0.000", "disconnect " + std::to_string(id)}));
    EXPECT_TRUE(Gamepad::devices().empty());
    // Closing comes last because the pump needs the open application to deliver the removal.
    Application::close();
}
