#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Event;
}

class Level;

namespace net::reruveruz {
class Tween;
}

// Turns the direction inputs ("up", "down", "left", "right") into one
// pressed and one held direction per update, as arrow key codes (37 left,
// 38 up, 39 right, 40 down, 0 none), keeps the pointer position in G, and
// offers the hooks a level calls around its steps. Called first in every
// update, before the worlds. A static class.
//
// The hooks around a level's steps (puzzle/MyInputSteps.cpp) and the tap
// and swipe paths of touch devices (puzzle/MyInputTouch.cpp) are written
// beside the level they drive.
class MyInput {
public:
    static inline int pressedDX = 0;
    static inline int pressedDY = 0;
    static inline int heldDX = 0;
    static inline int heldDY = 0;
    static inline int pressedDirection = 0;
    static inline int heldDirection = 0;
    static inline bool touchActive = false;
    static inline bool snapping = false;
    static inline bool firstMove = false;
    static inline bool snapToPrevState = false;
    static inline bool interruptingSnap = false;
    static inline bool interruptingTap = false;
    static inline bool canInterrupt = false;
    static inline double sensitiveThreshold = 1;
    static inline int lastUpdateTime = 0;
    static inline std::shared_ptr<net::reruveruz::Tween> activeTween;

    // Whether the current world is the campaign map, where a second
    // direction held beside the first alternates with it instead of
    // cancelling it. The map sets this when it exists.
    static inline std::function<bool()> onCampaignMap;
    // The tap path on the level being played; the game fills it in, and
    // nothing is tapped while it is empty.
    static inline std::function<void()> tapPath;

    // The bindings, and the pointer listeners on the stage.
    static void init();
    static void update();
    static void mouseClickListener(platform::Event& event);
    static void mouseUpListener(platform::Event& event);

    // 37 <-> 39, 38 <-> 40; any other code gives 0.
    static int opposite(int keyCode);
    static void moveDone();
    static void canStartNextMove();
    static void borderOn();
    static void borderOff();

    // ---- Touch paths (MyInputTouch.cpp) ----
    // The swipe path: the direction the level is to use, and with the swipe
    // preview the step's progress following the finger.
    static int levelMovement(Level& level, int direction);
    // A swipe taken back has glided home.
    static void afterUndo();
    // The tap path: a press picks a direction by where it lands.
    static void tapDirections(Level& level);
    // The millisecond clock of the swipe.
    static int64_t now();

    // Puts every static back as at start (tests).
    static void reset();

private:
    static int toDirection(int dx, int dy);
    static void keyboardDirections();
    static void tweenBorder(double from, double to);
};
