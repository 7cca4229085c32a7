#pragma once

#include <string>

namespace rules {

// Which step to try in an update, from the keys and the level's state; and
// what a tried step leaves behind. A blocked direction is not tried again
// until its key is released or another direction is chosen; a key pressed
// while a step animates is kept and acted on when the step has ended;
// auto-play takes its directions from a string of letters and, when a
// letter is blocked, tries the same letter again next update.
class MoveInput {
public:
    // What the level knows in this update.
    struct Keys {
        int pressed = 0;          // a direction pressed in this update, or 0
        int held = 0;             // the direction held down, or 0
        bool canMove = true;      // no step is animating
        bool resetting = false;   // the history is rewinding
        bool repeatMove = false;  // holding a key repeats the step
    };

    // The direction to try now, or 0.
    int choose(const Keys& keys);

    // After `choose` returned a direction: the step was accepted.
    void accepted();
    // After `choose` returned a direction: the step was refused. True when
    // the refusal is a fresh press, which plays "nope" and shakes the atoms.
    bool refused();

    // Auto-play of a stored solution: one letter per accepted step.
    void startAutoPlay(const std::string& moves);
    bool autoPlaying() const { return autoComplete_; }
    const std::string& autoPlayMoves() const { return autoCompleteMoves_; }

    int movingDirection() const { return movingDirection_; }
    // Forgets the direction being acted on (a swipe's step has ended).
    void clearDirection() {
        direction_ = 0;
        unhandledKeypress_ = false;
    }
    void clearMovingDirection() { movingDirection_ = 0; }
    int blockedDirection() const { return blockedDirection_; }

private:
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
};

} // namespace rules
