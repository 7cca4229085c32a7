/*
 * Turns SDL's controller events into calls to listeners, with one shared list of connected pads
 * and one map of open SDL handles behind it all. openGamepads must succeed before
 * handleGamepadEvent does anything. An added device is opened, recorded and announced through
 * connect; button and axis events then find their pad by instance id and go to its own listeners.
 * Removal and closeGamepads both end in disconnect, which takes the pad off the list before
 * telling its listeners.
 */
#include "platform/Gamepad.h"

#include <algorithm>
#include <iostream>
#include <map>

#include <SDL.h>

#include "platform/detail/GamepadInternal.h"

namespace platform {

namespace {

// Has the same id and fn members as Gamepad's own Slot, so callEach and eraseId work on either.
struct ConnectSlot {
    int id;
    Gamepad::ConnectListener fn;
};

struct PadState {
    std::vector<std::shared_ptr<Gamepad>> devices;
    std::vector<ConnectSlot> connectListeners;
    std::map<int, SDL_GameController*> controllers; // by instance id
    // True only from a successful openGamepads to the end of closeGamepads; events outside that
    // span are ignored.
    bool opened = false;
    // One counter serves the connect listeners and the listeners of every pad, so no two lists
    // share an id. Starting at 1 keeps 0 free to mean no listener.
    int nextListenerId = 1;
};

// Built on first use, so listeners can be added before openGamepads runs.
PadState& st() {
    static PadState s;
    return s;
}

// Listeners may add or remove listeners while they run, so each dispatch
// works on a copy and skips those removed meanwhile.
template <class Slot, class Call>
void callEach(const std::vector<Slot>& live, Call call) {
    const std::vector<Slot> copy = live;
    for (const auto& slot : copy) {
        // Looks in the live list again before each call. With listeners 1, 2 and 3, if 1 removes 2
        // and adds 4, then 3 runs next; 4 is not in the copy and first hears the following event.
        const bool stillThere = std::any_of(live.begin(), live.end(), [&](const Slot& s) { return s.id == slot.id; });
        if (stillThere)
            call(slot.fn);
    }
}

template <class Slot>
bool eraseId(std::vector<Slot>& slots, int id) {
    auto it = std::find_if(slots.begin(), slots.end(), [id](const Slot& s) { return s.id == id; });
    if (it == slots.end())
        return false;
    slots.erase(it);
    return true;
}

// SDL reports sticks and triggers as 16-bit integers; the lowest stick value
// is one step past -32767, so the result is clamped.
double axisValue(Sint16 raw) { return std::clamp(static_cast<double>(raw) / 32767.0, -1.0, 1.0); }

} // namespace

std::vector<std::shared_ptr<Gamepad>> Gamepad::devices() { return st().devices; }

int Gamepad::addConnectListener(ConnectListener listener) {
    auto& s = st();
    const int id = s.nextListenerId++;
    s.connectListeners.push_back({id, std::move(listener)});
    return id;
}

void Gamepad::removeConnectListener(int id) { eraseId(st().connectListeners, id); }

int Gamepad::addButtonDownListener(ButtonListener listener) {
    const int id = st().nextListenerId++;
    buttonDown_.push_back({id, std::move(listener)});
    return id;
}

int Gamepad::addButtonUpListener(ButtonListener listener) {
    const int id = st().nextListenerId++;
    buttonUp_.push_back({id, std::move(listener)});
    return id;
}

int Gamepad::addAxisMoveListener(AxisListener listener) {
    const int id = st().nextListenerId++;
    axisMove_.push_back({id, std::move(listener)});
    return id;
}

int Gamepad::addDisconnectListener(DisconnectListener listener) {
    const int id = st().nextListenerId++;
    disconnect_.push_back({id, std::move(listener)});
    return id;
}

// Stops at the first list that held the id, which is enough because ids are unique across all
// four. An unknown id changes nothing.
void Gamepad::removeListener(int id) {
    (void)(eraseId(buttonDown_, id) || eraseId(buttonUp_, id) || eraseId(axisMove_, id) || eraseId(disconnect_, id));
}

std::shared_ptr<Gamepad> Gamepad::byId(int id) {
    for (const auto& pad : st().devices)
        if (pad->id() == id)
            return pad;
    return nullptr;
}

std::shared_ptr<Gamepad> Gamepad::connect(int id, const std::string& name) {
    if (auto known = byId(id))
        return known;
    auto pad = std::make_shared<Gamepad>(id, name);
    // Listed before the listeners run, so they already find the pad through devices() and byId().
    st().devices.push_back(pad);
    callEach(st().connectListeners, [&](const ConnectListener& fn) { fn(pad); });
    return pad;
}

void Gamepad::disconnect(int id) {
    auto& s = st();
    auto it = std::find_if(s.devices.begin(), s.devices.end(), [id](const auto& p) { return p->id() == id; });
    if (it == s.devices.end())
        return;
    // Holds the pad through the rest of the function: the list may have had the last reference,
    // and its listeners are still to be called.
    std::shared_ptr<Gamepad> pad = *it;
    s.devices.erase(it);
    // Cleared before the listeners run, so a button or axis dispatched from one of them is
    // dropped.
    pad->connected_ = false;
    callEach(pad->disconnect_, [](const DisconnectListener& fn) { fn(); });
}

void Gamepad::dispatchButton(int button, bool down) {
    if (!connected_ || button < 0 || button >= BUTTON_COUNT)
        return;
    auto keep = byId(id_); // a listener may disconnect the pad
    callEach(down ? buttonDown_ : buttonUp_, [button](const ButtonListener& fn) { fn(button); });
}

void Gamepad::dispatchAxis(int axis, double value) {
    if (!connected_ || axis < 0 || axis >= AXIS_COUNT)
        return;
    auto keep = byId(id_);
    callEach(axisMove_, [axis, value](const AxisListener& fn) { fn(axis, value); });
}

namespace detail {

void openGamepads() {
    auto& s = st();
    if (s.opened)
        return;
    // Without the controller layer the game simply sees no pads. SDL then
    // reports every pad already plugged in as an added device, so pads
    // present at start-up and pads plugged in later take the same path.
    // Events keep coming while the window is in the background: whether
    // they count then is the game's decision, not the window system's.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure opened stays false, so a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::cerr << "Gamepad: controller support unavailable: " << SDL_GetError() << std::endl;
        return;
    }
    s.opened = true;
}

void handleGamepadEvent(const SDL_Event& e) {
    auto& s = st();
    if (!s.opened)
        return;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
        if (!controller) {
            std::cerr << "Gamepad: cannot open controller: " << SDL_GetError() << std::endl;
            return;
        }
        // An added event carries a device index, while the later events carry the instance id, so
        // the id is read from the opened controller and used as the key everywhere.
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (s.controllers.count(id)) {
            SDL_GameControllerClose(controller); // opening again only added a reference
            return;
        }
        s.controllers[id] = controller;
        const char* name = SDL_GameControllerName(controller);
        Gamepad::connect(id, name ? name : "");
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const int id = e.cdevice.which;
        auto it = s.controllers.find(id);
        if (it == s.controllers.end())
            return;
        SDL_GameController* controller = it->second;
        s.controllers.erase(it);
        Gamepad::disconnect(id);
        // Closed after disconnect, so the handle stays open while the listeners run.
        SDL_GameControllerClose(controller);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // SDL's button number passes through unchanged, and dispatchButton drops 15 and above.
        if (auto pad = Gamepad::byId(e.cbutton.which))
            pad->dispatchButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (auto pad = Gamepad::byId(e.caxis.which))
            pad->dispatchAxis(e.caxis.axis, axisValue(e.caxis.value));
        break;
    default:
        break;
    }
}

void closeGamepads() {
    auto& s = st();
    if (!s.opened)
        return;
    // The loop walks a local map, so a listener that causes events to be handled cannot alter what
    // is being iterated. The clear makes the moved-from map certainly empty.
    auto controllers = std::move(s.controllers);
    s.controllers.clear();
    for (const auto& [id, controller] : controllers) {
        Gamepad::disconnect(id);
        SDL_GameControllerClose(controller);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s.opened = false;
}

} // namespace detail

} // namespace platform
