/*
 * Translates pad reports into keyboard events on the stage. Connecting a pad creates a state
 * holding its axis values and listener ids; the listeners then route buttons through press and
 * release, and axes through doStick or doTrigger. Buttons and triggers look up their bound key,
 * while sticks send arrow keys directly. Stick directions are shared by all pads, but axis values
 * are kept per pad. init must run before events can be sent, and shutdown undoes its
 * registrations.
 */
#include "shell/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/DisplayObject.h"
#include "platform/Gamepad.h"
#include "platform/KeyboardEvent.h"
#include "platform/Stage.h"
#include "shell/G.h"
#include "shell/InputBinding.h"

namespace {

// Marks a stick at rest; the other four are the key codes of the arrow keys, so a direction can be
// sent as a key unchanged.
constexpr int NONE = 0;
constexpr int LEFT = 37;
constexpr int UP = 38;
constexpr int RIGHT = 39;
constexpr int DOWN = 40;

} // namespace

void Gamepad::init(platform::DisplayObject& preloader, const std::string& platformLabel) {
    // Makes a repeated init harmless: the old listeners go first, so no press is handled twice.
    shutdown();
    stage = preloader.stage();
    if (stage)
        stageRef_ = stage->weak_from_this();
    // Pads report a stick pushed up as negative; flipped, getDirection
    // sees up as positive.
    stickFlipped = {true, true};
    if (platformLabel.find("Mac") != std::string::npos)
        stickEnabled[1] = false;
    connectListener_ = platform::Gamepad::addConnectListener(onGamepadConnect);
    // Pads already plugged in are registered by hand. One that is also announced through the
    // listener is ignored the second time, since stateOf finds it.
    for (const auto& pad : platform::Gamepad::devices())
        onGamepadConnect(pad);
    if (stage)
        keyListener_ = stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, onKeyDown);
}

void Gamepad::shutdown() {
    if (connectListener_)
        platform::Gamepad::removeConnectListener(connectListener_);
    connectListener_ = 0;
    // A stage that has already gone took its listeners with it, so there is nothing to remove
    // then.
    if (auto s = stageRef_.lock(); s && keyListener_)
        s->removeEventListener(platform::KeyboardEvent::KEY_DOWN, keyListener_);
    keyListener_ = 0;
    stage = nullptr;
    stageRef_.reset();
    // Must come before devices is cleared, because the states hold the only record of the listener
    // ids. A pad that outlives its state would otherwise keep calling in.
    for (const auto& state : devices)
        for (int id : state->listeners)
            state->g->removeListener(id);
    devices.clear();
    active = false;
    stickDirections = {NONE, NONE};
    stickHigh = {false, false};
    stickFlipped = {false, false};
    stickEnabled = {true, true};
}

// Pads are told apart by address, not by name or id, so two pads of the same model stay separate.
GamepadState* Gamepad::stateOf(const platform::Gamepad& gamepad) {
    for (const auto& state : devices)
        if (state->g.get() == &gamepad)
            return state.get();
    return nullptr;
}

void Gamepad::onGamepadConnect(const std::shared_ptr<platform::Gamepad>& gamepad) {
    if (!gamepad || stateOf(*gamepad))
        return;
    auto state = std::make_shared<GamepadState>(gamepad);
    devices.push_back(state);
    // The pad holds its listeners, so they must not hold the pad.
    std::weak_ptr<platform::Gamepad> weak = gamepad;
    state->listeners = {
        gamepad->addButtonDownListener([weak](int button) {
            if (auto pad = weak.lock())
                onButtonDown(*pad, button);
        }),
        gamepad->addButtonUpListener([weak](int button) {
            if (auto pad = weak.lock())
                onButtonUp(*pad, button);
        }),
        gamepad->addAxisMoveListener([weak](int axis, double value) {
            if (auto pad = weak.lock())
                onAxisMove(*pad, axis, value);
        }),
        gamepad->addDisconnectListener([weak] {
            if (auto pad = weak.lock())
                onGamepadDisconnect(*pad);
        }),
    };
}

void Gamepad::onGamepadDisconnect(const platform::Gamepad& gamepad) {
    auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& s) { return s->g.get() == &gamepad; });
    if (it == devices.end())
        return;
    // This copy keeps the state and its pad alive after the erase, which drops the list's own
    // reference; the listeners are then removed through it.
    const std::shared_ptr<GamepadState> state = *it;
    devices.erase(it);
    for (int id : state->listeners)
        state->g->removeListener(id);
}

void Gamepad::onButtonDown(const platform::Gamepad& gamepad, int button) {
    // Without focus the game ignores the pad, whose reports may still arrive while another window
    // is in use.
    if (!G::focused || !stateOf(gamepad))
        return;
    press(button);
}

void Gamepad::onButtonUp(const platform::Gamepad& gamepad, int button) {
    if (!G::focused || !stateOf(gamepad))
        return;
    release(button);
}

void Gamepad::press(int button) {
    // The hook comes before the key lookup, so a button with no binding yet can still be captured.
    if (rebindButton && rebindButton(button))
        return;
    sendKey(platform::KeyboardEvent::KEY_DOWN, getKeyForButton(button));
}

void Gamepad::release(int button) { sendKey(platform::KeyboardEvent::KEY_UP, getKeyForButton(button)); }

void Gamepad::sendKey(const char* type, int keyCode) {
    auto target = stageRef_.lock();
    // -1 means the button drives no input, so neither an event goes out nor does the pad become
    // the active device.
    if (keyCode == -1 || !target)
        return;
    platform::KeyboardEvent event(type, true, false, 0, keyCode);
    target->dispatchEvent(event);
    // After the dispatch: the stage's own key listener has just cleared the
    // flag for this very (bound) key.
    active = true;
}

// Goes from button to input name to input index to key, so a change to the bindings takes effect
// at the next press.
int Gamepad::getKeyForButton(int button) {
    const std::string input = InputBinding::getGamepadInput(button);
    if (input.empty())
        return -1;
    return InputBinding::engineKeyFor(InputBinding::getInputIndex(input));
}

void Gamepad::onAxisMove(const platform::Gamepad& gamepad, int axis, double value) {
    if (!G::focused)
        return;
    GamepadState* state = stateOf(gamepad);
    if (!state)
        return;
    if (axis >= 0 && axis <= 3) {
        // Axes 0 and 1 are x and y of the left stick, 2 and 3 those of the right: axis 3 gives
        // stick 1 and its stickY.
        const int stick = axis / 2;
        (axis % 2 == 0 ? state->stickX : state->stickY)[static_cast<std::size_t>(stick)] = value;
        // A report carries one axis only, so the stored value of the other completes the position.
        doStick(state->stickX[static_cast<std::size_t>(stick)], state->stickY[static_cast<std::size_t>(stick)], stick);
    } else if (axis == 4 || axis == 5) {
        doTrigger(*state, axis - 4, value);
    }
}

void Gamepad::doTrigger(GamepadState& state, int trigger, double value) {
    if (trigger != 0 && trigger != 1)
        return;
    double& held = state.triggers[static_cast<std::size_t>(trigger)];
    const double old = held;
    // Stored before the press is sent, so the next report compares against this one.
    held = value;
    const int button = trigger == 0 ? LEFT_TRIGGER : RIGHT_TRIGGER;
    // Only crossing the threshold counts: 0.1 to 0.3 presses, 0.3 to 0.5 sends nothing, and 0.5 to
    // 0.2 releases, since 0.2 itself is not above the threshold.
    if (value > TRIGGER_THRESHOLD && !(old > TRIGGER_THRESHOLD))
        press(button);
    else if (old > TRIGGER_THRESHOLD && !(value > TRIGGER_THRESHOLD))
        release(button);
}

void Gamepad::doStick(double x, double y, int stick) {
    if (stick != 0 && stick != 1)
        return;
    const auto s = static_cast<std::size_t>(stick);
    if (!stickEnabled[s])
        return;
    if (stickFlipped[s])
        y = -y;
    const int dir = getDirection(x, y, stick);
    const int old = stickDirections[s];
    // A stick held in one direction therefore sends a single key-down, however often its values
    // change.
    if (dir == old)
        return;
    // Arrow keys go out as they are, whatever the bindings say.
    if (auto target = stageRef_.lock()) {
        // The old key goes up before the new one goes down, so listeners never see two directions
        // of one stick held. Left to up sends up 37, then down 38.
        if (old != NONE) {
            platform::KeyboardEvent up(platform::KeyboardEvent::KEY_UP, true, false, 0, old);
            target->dispatchEvent(up);
        }
        if (dir != NONE) {
            platform::KeyboardEvent down(platform::KeyboardEvent::KEY_DOWN, true, false, 0, dir);
            target->dispatchEvent(down);
        }
    }
    stickDirections[s] = dir;
    // Set after the dispatch, because onKeyDown clears the flag when the arrow key is mapped.
    active = true;
}

int Gamepad::getDirection(double x, double y, int stick) {
    const auto s = static_cast<std::size_t>(stick);
    const int current = stickDirections[s];
    // The squared radius, which saves a square root; the limits below are squares too.
    const double m = x * x + y * y;
    // Once pushed past radius 0.8, both levels stay raised until the stick
    // has been back within radius 0.25, so a pad that rests a little off
    // centre after a hard push does not keep moving.
    const double engage = stickHigh[s] ? 0.5625 : 0.09;
    // Engaging needs radius 0.3 and holding 0.25, or 0.75 and 0.7 once raised. A stick at 0.28
    // thus keeps its direction but cannot start one.
    const double hold = stickHigh[s] ? 0.49 : 0.0625;
    if (m > engage) {
        if (m > 0.64)
            stickHigh[s] = true;
        // A held direction gives way only to an axis clearly stronger than it.
        const double f = current != NONE ? 1.5 : 1.0;
        // At x = 0.6, y = 0.5 a resting stick gives RIGHT, but one held UP stays UP, since 0.6 is
        // below 1.5 * 0.5.
        if (std::fabs(x) > f * std::fabs(y))
            return x < 0 ? LEFT : RIGHT;
        if (std::fabs(y) > f * std::fabs(x))
            return y > 0 ? UP : DOWN;
        // Neither axis is clearly stronger: a held direction stays, and an exact diagonal from
        // rest gives NONE.
        return current;
    }
    if (m <= 0.0625)
        stickHigh[s] = false;
    return current != NONE && m > hold ? current : NONE;
}

// Also sees the events sent by this class, which is why the senders set active afterwards. Keys
// without a mapping leave the flag alone.
void Gamepad::onKeyDown(platform::Event& event) {
    auto* key = dynamic_cast<platform::KeyboardEvent*>(&event);
    if (key && InputBinding::isKeyMapped(key->keyCode))
        active = false;
}

std::string Gamepad::getButtonFilename(int button, bool large) {
    const char* file = nullptr;
    switch (button) {
    case 0: file = "a.png"; break;
    case 1: file = "b.png"; break;
    case 2: file = "x.png"; break;
    case 3: file = "y.png"; break;
    case 4: file = "back.png"; break;
    case 6: file = "start.png"; break;
    case 9: file = "lb.png"; break;
    case 10: file = "rb.png"; break;
    case LEFT_TRIGGER: file = "lt.png"; break;
    case RIGHT_TRIGGER: file = "rt.png"; break;
    default: return "";
    }
    return std::string(large ? "images/xbox/large/" : "images/xbox/") + file;
}
