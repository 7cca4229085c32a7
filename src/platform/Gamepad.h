#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A game controller seen through SDL's game-controller layer and its mapping
// database, so every supported pad reports the same numbered buttons and
// axes whatever its make. Pads come and go at any time; their events arrive
// on the main thread from the application's event pump.
class Gamepad {
public:
    // Buttons, in the standard layout.
    static constexpr int BUTTON_A = 0;
    static constexpr int BUTTON_B = 1;
    static constexpr int BUTTON_X = 2;
    static constexpr int BUTTON_Y = 3;
    static constexpr int BUTTON_BACK = 4;
    static constexpr int BUTTON_GUIDE = 5;
    static constexpr int BUTTON_START = 6;
    static constexpr int BUTTON_LEFT_STICK = 7;
    static constexpr int BUTTON_RIGHT_STICK = 8;
    static constexpr int BUTTON_LEFT_SHOULDER = 9;
    static constexpr int BUTTON_RIGHT_SHOULDER = 10;
    static constexpr int BUTTON_DPAD_UP = 11;
    static constexpr int BUTTON_DPAD_DOWN = 12;
    static constexpr int BUTTON_DPAD_LEFT = 13;
    static constexpr int BUTTON_DPAD_RIGHT = 14;
    static constexpr int BUTTON_COUNT = 15;

    // Axes: sticks run from -1 to 1 (up and left negative), triggers from 0 to 1.
    static constexpr int AXIS_LEFT_X = 0;
    static constexpr int AXIS_LEFT_Y = 1;
    static constexpr int AXIS_RIGHT_X = 2;
    static constexpr int AXIS_RIGHT_Y = 3;
    static constexpr int AXIS_TRIGGER_LEFT = 4;
    static constexpr int AXIS_TRIGGER_RIGHT = 5;
    static constexpr int AXIS_COUNT = 6;

    using ConnectListener = std::function<void(const std::shared_ptr<Gamepad>&)>;
    using ButtonListener = std::function<void(int button)>;
    using AxisListener = std::function<void(int axis, double value)>;
    using DisconnectListener = std::function<void()>;

    // The connected pads, in the order they connected.
    static std::vector<std::shared_ptr<Gamepad>> devices();
    // Called with every pad that connects from now on. Returns an id for
    // removal (never 0).
    static int addConnectListener(ConnectListener listener);
    static void removeConnectListener(int id);

    // The device's instance number, unique for the run, and its name.
    int id() const { return id_; }
    const std::string& name() const { return name_; }
    bool connected() const { return connected_; }

    // Listeners of this pad; each returns an id for removeListener (never 0).
    int addButtonDownListener(ButtonListener listener);
    int addButtonUpListener(ButtonListener listener);
    int addAxisMoveListener(AxisListener listener);
    int addDisconnectListener(DisconnectListener listener);
    void removeListener(int id);

    // Entry points of the event pump, which reports the window system's
    // controller events through them; tests call them to stand in for a
    // device. connect() of an id already connected returns that pad and
    // announces nothing; disconnect() of an unknown id does nothing.
    static std::shared_ptr<Gamepad> connect(int id, const std::string& name);
    static void disconnect(int id);
    static std::shared_ptr<Gamepad> byId(int id);
    // Buttons outside 0..BUTTON_COUNT-1 and axes outside 0..AXIS_COUNT-1
    // are dropped, as are events of a disconnected pad.
    void dispatchButton(int button, bool down);
    void dispatchAxis(int axis, double value);

    Gamepad(int id, std::string name) : id_(id), name_(std::move(name)) {}

private:
    template <class F>
    struct Slot {
        int id;
        F fn;
    };

    int id_;
    std::string name_;
    bool connected_ = true;
    std::vector<Slot<ButtonListener>> buttonDown_;
    std::vector<Slot<ButtonListener>> buttonUp_;
    std::vector<Slot<AxisListener>> axisMove_;
    std::vector<Slot<DisconnectListener>> disconnect_;
};

} // namespace platform
