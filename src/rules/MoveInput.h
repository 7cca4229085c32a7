#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace rules {

// Which step to try in an update, from the keys and the level's state; and
// what a tried step leaves behind. A blocked direction is not tried again
// until its key is released or another direction is chosen. Every press
// made while a step animates is kept, in order, and acted on as a fresh
// press once the steps before it have ended: two quick presses of one key
// make two steps. Auto-play takes its directions from a string of letters
// and, when a letter is blocked, tries the same letter again next update.
//
// On a touch screen a finger stands in for the keys: while it rests on the
// screen the last direction, and a direction it found blocked, are
// remembered; a turn to the opposite direction is no fresh press, a refused
// or blocked step lets the next one start at once, and a held direction
// repeats only after a pause.
class MoveInput {
public:
    // What the level knows in this update.
    struct Keys {
        int pressed = 0;          // a direction pressed in this update, or 0
        int held = 0;             // the direction held down, or 0
        bool canMove = true;      // no step is animating
        bool resetting = false;   // the history is rewinding
        bool repeatMove = false;  // holding a key repeats the step
        bool touch = false;       // played on a touch screen
        bool pointerDown = false; // a finger rests on the screen
        // Played by swipes: `swiped` is the direction the swipes have
        // chosen (it replaces the one kept), and nothing counts as held.
        bool swipes = false;
        int swiped = 0;
        // The finger drives each step's animation itself, so a step sets no
        // pause before a held direction repeats.
        bool preview = false;
    };

    // Updates a step takes on a touch screen before a held direction
    // repeats it, and the further wait after a fresh press.
    static constexpr int TOUCH_REPEAT = 12;
    static constexpr int TOUCH_FIRST_REPEAT = 8;
    // Presses kept while steps animate; further ones are let go, so a
    // flood of presses cannot keep the atoms walking long after it.
    static constexpr size_t MAX_KEPT_PRESSES = 8;

    // The direction to try now, or 0.
    int choose(const Keys& keys);

    // After `choose` returned a direction: the step was accepted.
    void accepted();
    // After `choose` returned a direction: the step was refused. True when
    // the refusal is a fresh press, which plays "nope" and shakes the atoms.
    bool refused();
    // After `choose` returned 0: on a touch screen the direction met was
    // one already blocked, so the next move may begin at once.
    bool metBlock() const { return metBlock_; }

    // Auto-play of a stored solution: one letter per accepted step.
    void startAutoPlay(const std::string& moves);
    bool autoPlaying() const { return autoComplete_; }
    const std::string& autoPlayMoves() const { return autoCompleteMoves_; }

    // Presses counted since the level began: all that were kept, and those
    // of them acted on (or let go) so far. Whatever is asked after the
    // first n presses waits until `pressesTaken()` reaches n.
    uint64_t pressesKept() const { return kept_; }
    uint64_t pressesTaken() const { return kept_ - pending_.size(); }

    // The direction chosen and not yet used up, and the last one tried.
    int direction() const { return direction_; }
    int lastDirection() const { return lastDir_; }
    int movingDirection() const { return movingDirection_; }
    // Forgets the direction being acted on (a swipe's step has ended).
    void clearDirection() {
        direction_ = 0;
        unhandledKeypress_ = false;
    }
    void clearMovingDirection() { movingDirection_ = 0; }
    int blockedDirection() const { return blockedDirection_; }

private:
    void keep(int press);

    // Presses not yet acted on, oldest first.
    std::deque<int> pending_;
    uint64_t kept_ = 0;
    int direction_ = 0;
    int lastDir_ = 0;
    int movingDirection_ = 0;
    int blockedDirection_ = 0;
    bool unhandledKeypress_ = false;
    int continueMovingTimer_ = 0;
    bool fresh_ = false;
    bool autoComplete_ = false;
    std::string autoCompleteMoves_;
    char takenLetter_ = 0;
    // What `choose` was told, for the step it chose.
    bool touch_ = false;
    bool preview_ = false;
    bool metBlock_ = false;
};

} // namespace rules
