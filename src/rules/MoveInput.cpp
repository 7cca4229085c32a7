#include "rules/MoveInput.h"

#include "rules/Direction.h"

namespace rules {

void MoveInput::keep(int press) {
    if (pending_.size() >= MAX_KEPT_PRESSES) return;
    pending_.push_back(press);
    ++kept_;
}

int MoveInput::choose(const Keys& keys) {
    touch_ = keys.touch;
    preview_ = keys.preview;
    metBlock_ = false;

    const int before = direction_;
    if (keys.swipes) direction_ = keys.swiped;
    if (direction_ != before) unhandledKeypress_ = true;
    // Every press waits its turn behind the ones before it.
    if (keys.pressed != 0 && !autoComplete_) keep(keys.pressed);

    if (autoComplete_) {
        direction_ = autoCompleteMoves_.empty() ? NONE : directionFromLetter(autoCompleteMoves_[0]);
        unhandledKeypress_ = true;
        lastDir_ = 0;
        blockedDirection_ = 0;
    }

    if (!keys.canMove) {
        if (direction_ == 0) continueMovingTimer_ = 0;
        return NONE;
    }
    --continueMovingTimer_;
    if (keys.resetting) return NONE;

    // The oldest press not yet acted on is a fresh press, even of the
    // direction the step before went.
    bool press = false;
    if (!pending_.empty()) {
        direction_ = pending_.front();
        pending_.pop_front();
        unhandledKeypress_ = true;
        press = true;
    }

    auto released = [this, &keys] {
        // A finger still on the screen keeps its last direction, and the
        // one it found blocked: dragging on against a wall says so once.
        if (!(keys.touch && keys.pointerDown)) {
            lastDir_ = 0;
            blockedDirection_ = 0;
        }
        return NONE;
    };
    if (direction_ == 0) return released();
    // The key still held wins over a stale one; swipes hold nothing.
    if (!keys.swipes && keys.held != direction_ && !unhandledKeypress_) direction_ = keys.held;
    unhandledKeypress_ = false;
    if (direction_ == 0) return released();

    // A finger turning back is no fresh press.
    fresh_ = press || (lastDir_ != direction_ && !(keys.touch && lastDir_ == oppositeDirection(direction_)));
    lastDir_ = direction_;
    if (!fresh_ && !(keys.repeatMove && continueMovingTimer_ <= 0)) return NONE;
    if (blockedDirection_ == direction_) {
        if (keys.touch) {
            lastDir_ = 0;
            metBlock_ = true;
        }
        return NONE;
    }
    if (directionX(direction_) == 0 && directionY(direction_) == 0) return NONE;

    takenLetter_ = 0;
    if (autoComplete_ && !autoCompleteMoves_.empty()) {
        takenLetter_ = autoCompleteMoves_[0];
        autoCompleteMoves_.erase(0, 1);
    }
    return direction_;
}

void MoveInput::accepted() {
    blockedDirection_ = 0;
    movingDirection_ = direction_;
    if (!preview_) continueMovingTimer_ = touch_ ? TOUCH_REPEAT + (fresh_ ? TOUCH_FIRST_REPEAT : 0) : 0;
}

bool MoveInput::refused() {
    blockedDirection_ = direction_;
    if (autoComplete_ && takenLetter_ != 0) autoCompleteMoves_.insert(autoCompleteMoves_.begin(), takenLetter_);
    takenLetter_ = 0;
    if (touch_) lastDir_ = 0;
    return fresh_;
}

void MoveInput::startAutoPlay(const std::string& moves) {
    // The solution plays from the start; presses still waiting are let go.
    pending_.clear();
    autoComplete_ = true;
    autoCompleteMoves_ = moves;
}

} // namespace rules
