#pragma once

#include <functional>

namespace platform {
class Event;
}

// Turns the direction inputs ("up", "down", "left", "right") into one
// pressed and one held direction per update, as arrow key codes (37 left,
// 38 up, 39 right, 40 down, 0 none), and keeps the pointer position in G.
// Called first in every update, before the worlds. A static class.
//
// What a level does around its steps, and the tap and swipe paths of touch
// devices, belong to the level (puzzle/LevelInput.h); a tap reaches it
// through `tapPath`.
class MyInput {
public:
    static inline int pressedDX = 0;
    static inline int pressedDY = 0;
    static inline int heldDX = 0;
    static inline int heldDY = 0;
    static inline int pressedDirection = 0;
    static inline int heldDirection = 0;
    static inline bool touchActive = false;
    // A swipe's step is closing (touch devices); the keys end it.
    static inline bool snapping = false;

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

    // Puts every static back as at start (tests).
    static void reset();

private:
    static int toDirection(int dx, int dy);
    static void keyboardDirections();
};
