/*
 * Turns a pointer into move directions, either by reading drags as swipes (levelMovement) or by
 * where a tap lands (tapDirections). With the swipe preview on, the same drag also drives
 * Level::movementT, so the board follows the finger until the step is completed or taken back.
 * Either ending runs as a tween held in LevelInput::activeTween, with MyInput::snapping raised
 * from its start. A completed step finishes in Level::checkBonds, a taken back one in afterUndo.
 */
#include <algorithm>
#include <cmath>

#include "engine/FP.h"
#include "engine/Tween.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "widgets/Button.h"
#include "platform/Sprite.h"
#include "platform/Time.h"
#include "puzzle/Atom.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelInput.h"
#include "shell/MyInput.h"
#include "widgets/ValueTween.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

namespace {

// Halves round up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }


// Unit step of a direction's key code.
void unit(int direction, int& dx, int& dy) {
    // Codes 37 to 40 are left, up, right and down. y grows downwards, so 38 gives (0, -1); another
    // code gives (0, 0).
    dx = direction == 37 ? -1 : direction == 39 ? 1 : 0;
    dy = direction == 38 ? -1 : direction == 40 ? 1 : 0;
}

// Ends what runs between two swipes at once: the closing animation of a
// step (made or taken back), an undo, or the short wait after a step before
// the next may begin. It is cancelled and its own completion runs, with
// `interruptingTap` raised meanwhile, so that whatever it was leaves the
// level ready for the next swipe.
void finishClosing() {
    auto tween = LevelInput::activeTween;
    if (!tween || !tween->active) return;
    // Cleared before the completion runs, so a tween that the completion starts and stores here is
    // not lost.
    LevelInput::activeTween = nullptr;
    auto complete = tween->complete;
    tween->cancel();
    LevelInput::interruptingTap = true;
    if (complete) complete();
    LevelInput::interruptingTap = false;
}

} // namespace

int64_t LevelInput::now() { return platform::Time::getTimer(); }

// Returns the direction to move in, or 0. It starts from `direction`, lets a swipe replace it, and
// in preview also moves the step in hand towards the finger, so it has to run on updates without a
// new swipe too.
int LevelInput::levelMovement(Level& level, int direction) {
    if (Button::lastPressed) return 0;
    if (!level.mouse) level.mouse = platform::Point(G::mouseClickX, G::mouseClickY);
    int result = direction;
    const bool preview = Settings::flag("previewSwipes");
    const int64_t t = now();

    if (Input::mousePressed) {
        sensitiveThreshold = 1;
        *level.mouse = platform::Point(G::mouseClickX, G::mouseClickY);
        // A new press measures from its own click point, and dt comes out as 0 in this update.
        firstMove = true;
        lastUpdateTime = static_cast<int>(t);
        if (MyInput::snapping && activeTween && activeTween->active) {
            finishClosing();
            result = 0;
        }
    }
    const double dt = static_cast<double>(t - lastUpdateTime);
    lastUpdateTime = static_cast<int>(t);

    // The first move of a press needs a longer drag: at a height of 800 a full step is 100 pixels,
    // and 50 once firstMove is down.
    auto stepSize = [] { return nearest(FP::height * (firstMove ? 0.125 : 0.0625)); };
    int step = stepSize();
    // The shortest drag that counts as a swipe: 8 at a screenDPI of 160, or 16 when
    // sensitiveThreshold has risen to 2.
    int threshold = nearest(G::screenDPI / 20);
    if (sensitiveThreshold > 1) threshold = nearest(threshold * sensitiveThreshold);
    if (Input::mousePressed) borderOn();

    int swipe = 0;
    if (Input::mouseDown || Input::mouseReleased) {
        const int dx = nearest(G::mouseX - level.mouse->x), dy = nearest(G::mouseY - level.mouse->y);
        if (std::abs(dx) >= threshold || std::abs(dy) >= threshold) {
            // The longer axis wins and a tie goes to the vertical: (12, -5) is 39, (-7, 7) is 40.
            // The anchor then moves to the pointer, so one long drag can give several swipes.
            swipe = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 39 : 37) : (dy > 0 ? 40 : 38);
            result = swipe;
            *level.mouse = platform::Point(G::mouseX, G::mouseY);
            if (MyInput::snapping && canInterrupt) {
                interruptingSnap = true;
                canInterrupt = false;
            }
        }
    }

    if (MyInput::snapping) {
        // A swipe across the closing step ends that closing at once; one along its line lets it
        // run on.
        if (preview && swipe && swipe != level.movingDirection && swipe != MyInput::opposite(level.movingDirection))
            finishClosing();
        if (Input::mouseReleased) level.movingDirection = 0;
        return result;
    }

    // A swipe during a step decides how it will end: the same way completes it, the opposite way
    // takes it back, and a sideways one goes to the nearer end.
    if (preview && swipe && !level.canMove) {
        if (swipe == level.movingDirection)
            snapToPrevState = false;
        else if (swipe == MyInput::opposite(level.movingDirection))
            snapToPrevState = true;
        else
            snapToPrevState = level.movementT < 0.5;
        if (swipe != direction) firstMove = true;
        if (snapToPrevState) result = MyInput::opposite(result);
        if (result != direction) {
            step = stepSize();
            int ux = 0, uy = 0;
            unit(result, ux, uy);
            // Moves the click point so that the progress computed below equals the present
            // movementT and the picture doesn't jump. With a step of 100 and movementT 0.3 to the
            // right, the click lands 30 pixels left of the pointer.
            G::mouseClickX = nearest(G::mouseX - ux * step * level.movementT);
            G::mouseClickY = nearest(G::mouseY - uy * step * level.movementT);
        }
    }

    if (Input::mouseReleased) {
        borderOff();
        level.movingDirection = 0;
    }
    if (!preview || result == 0) return result;

    int ux = 0, uy = 0;
    unit(result, ux, uy);
    // Drag along the direction as a fraction of a step: 25 pixels of 50 give 0.5, and a drag
    // backwards is negative.
    const double p = ((G::mouseX - G::mouseClickX) * ux + (G::mouseY - G::mouseClickY) * uy) / double(std::max(1, step));
    // Past either end the next swipe needs a longer drag, up to four times the threshold: p = 1.2
    // gives 2 and p = -0.1 gives 3.
    if (p > 1) sensitiveThreshold = std::min(4.0, 1 + 5 * (p - 1));
    if (p < 0) sensitiveThreshold = std::min(4.0, 2 - 10 * p);

    double target = 0, rate = 0.4;
    bool closing = false;
    // The 0.05 margins keep a finger resting near an end from closing the step: p = 1.03 merely
    // aims at 1, while 1.06 closes it.
    if (p < -0.05) {
        target = 0, rate = 0.2, closing = true;
        snapToPrevState = true;
    } else if (p > 1.05) {
        target = 1, rate = 0.2, closing = true;
        snapToPrevState = false;
    } else if (p >= 0) {
        target = std::min(p, 1.0);
    }
    // Eases by elapsed time, not by call count. At rate 0.4 a dt of 16.7 covers about 40% of the
    // gap, and 33.3 covers about 64%, the same as two shorter updates.
    level.movementT += (target - level.movementT) * (1 - std::pow(1 - rate, dt * 0.06));

    // No step is in hand yet, so there is nothing to drag; the result is what may start one.
    if (level.canMove) {
        level.movementT = 0;
        snapToPrevState = false;
        return result;
    }

    bool forced = false;
    // Lifting the finger closes the step wherever it stands, towards the end that snapToPrevState
    // already names.
    if (!Input::mouseDown) closing = forced = true;
    if (interruptingSnap) {
        closing = forced = true;
        snapToPrevState = interruptingSnap = false;
        target = 1;
    }
    if (!closing && !Input::mouseReleased) return result;
    if (MyInput::snapping) return 0;
    if (target < 0.25 && !forced && !firstMove) snapToPrevState = true;

    MyInput::snapping = true;
    canInterrupt = false;
    if (snapToPrevState) {
        // The closing takes time in proportion to the way left: from movementT 0.3 it is 4 updates
        // back or 9 forward, and at least 1.
        const int updates = std::max(1, static_cast<int>(std::ceil(12 * level.movementT)));
        level.takeBackStep(updates);
    } else {
        const int updates = std::max(1, static_cast<int>(std::ceil(12 * (1 - level.movementT))));
        Level* target = &level;
        activeTween = ValueTween::start(
            level, level.movementT, 1, updates, [target](double v) { target->movementT = v; }, Ease::quadOut,
            [target] { target->checkBonds(); });
    }
    return result;
}

void LevelInput::afterUndo() {
    Level* level = Level::current();
    if (!level) return;
    // Read before afterTakeBack, which sets movingDirection to 0.
    const int d = level->movingDirection;
    level->afterTakeBack();
    Audio::play(d == 37 || d == 39 ? "x" : "y");
    moveDone();
    level->updatePositions();
}

void LevelInput::tapDirections(Level& level) {
    // The pressed pair lasts for one update, while the held pair stays until the finger lifts.
    MyInput::pressedDX = MyInput::pressedDY = 0;
    if (!Input::mouseDown) {
        MyInput::heldDX = MyInput::heldDY = 0;
        MyInput::touchActive = false;
    }
    // A press on one of the level's buttons is the button's.
    if (!Input::mousePressed || level.collidePoint("button", Input::get_mouseX(), Input::get_mouseY())) return;
    MyInput::touchActive = true;
    double mx = 0, my = 0, t = 0;
    if (G::tapScreenRegions) {
        mx = G::mouseClickX - FP::width * 0.5;
        my = G::mouseClickY - FP::height * 0.5;
        double w = FP::width, h = FP::height;
        // Widening w shrinks mx further and so favours up and down. On a 1000 by 600 screen a tap
        // at (900, 500) has mx 400 and my 200: scaled by 0.6, mx is 240 and the tap means right;
        // widened, it is 160 and the tap means down.
        if (G::triangleScreenRegionOffset) w *= 1.5;
        if (w > h)
            mx *= h / w;
        else if (h > w)
            my *= w / h;
    } else {
        const Atom* player = nullptr;
        for (const auto& a : level.atoms)
            if (a->isPlayer) {
                player = a.get();
                break;
            }
        if (player && level.atomLayer) {
            const double sx = level.atomLayer->scaleX(), sy = level.atomLayer->scaleY();
            // Otherwise the tap is measured from the first player atom, and one within half a
            // scaled tile of it gives no direction. Without a player or a layer, the offsets stay
            // 0 and so does the direction.
            mx = G::mouseClickX - (level.atomLayer->x() + sx * player->x + FP::width * 0.5);
            my = G::mouseClickY - (level.atomLayer->y() + sy * player->y + FP::height * 0.5);
            t = G::TW * sx * 0.5;
        }
    }
    if (std::abs(mx) > std::abs(my))
        MyInput::pressedDX = mx < -t ? -1 : mx > t ? 1 : 0;
    else
        MyInput::pressedDY = my < -t ? -1 : my > t ? 1 : 0;
    // This layout replaces whatever was chosen above. At a height of 800, taps above 200 are up,
    // those from 600 on are down, and the band between is split at half the width.
    if (G::squareScreenRegions) {
        MyInput::pressedDX = MyInput::pressedDY = 0;
        if (G::mouseClickY < FP::height * 0.25)
            MyInput::pressedDY = -1;
        else if (G::mouseClickY >= FP::height * 0.75)
            MyInput::pressedDY = 1;
        else
            MyInput::pressedDX = G::mouseClickX < FP::width * 0.5 ? -1 : 1;
    }
    MyInput::heldDX = MyInput::pressedDX;
    MyInput::heldDY = MyInput::pressedDY;
}
