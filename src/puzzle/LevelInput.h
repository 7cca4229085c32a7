#pragma once

#include <cstdint>
#include <memory>

class Level;

namespace net::reruveruz {
class Tween;
}

// The level's side of the input (MyInput): the player's border around a
// step and the moment the next step may begin (LevelInput.cpp), and on
// touch devices the tap and swipe paths that turn a finger into the level's
// directions (LevelInputTouch.cpp). A static class, as the input is.
class LevelInput {
public:
    // The swipe under way: its first step, whether it is being taken back,
    // a closing step cut short by a new swipe or by a tap, whether a new
    // swipe may cut it short, how far the finger must go before the next
    // step, and the millisecond clock of its last reading.
    static inline bool firstMove = false;
    static inline bool snapToPrevState = false;
    static inline bool interruptingSnap = false;
    static inline bool interruptingTap = false;
    static inline bool canInterrupt = false;
    static inline double sensitiveThreshold = 1;
    static inline int lastUpdateTime = 0;
    // What runs between two swipes: a closing step, an undo, or the short
    // wait before the next step may begin.
    static inline std::shared_ptr<net::reruveruz::Tween> activeTween;

    static void moveDone();
    static void canStartNextMove();
    static void borderOn();
    static void borderOff();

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
    static void tweenBorder(double from, double to);
};
