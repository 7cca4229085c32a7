/*
 * Closes a step in two stages: moveDone ends the move and enlarges the border, then
 * canStartNextMove, at once or after a short alarm, makes the pointer's position the new starting
 * point. Both act on the current level and do nothing without one.
 */
#include "puzzle/LevelInput.h"

#include <memory>

#include "engine/FP.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/Level.h"
#include "shell/G.h"
#include "shell/MyInput.h"
#include "shell/Settings.h"
#include "widgets/ValueTween.h"

// The input's side of a level's steps: the player's border and the moment
// the next step may begin.

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

void LevelInput::moveDone() {
    Level* level = Level::current();
    if (!level) return;
    // When a new swipe cut the step short, the direction is kept.
    if (!interruptingSnap) level->forgetDirection();
    firstMove = false;
    borderOn();
    if (!MyInput::snapping || interruptingSnap || interruptingTap) {
        canStartNextMove();
        return;
    }
    // The callback captures nothing and looks the level up again when it fires, so it holds no
    // pointer to a level that may have gone.
    activeTween = FP::alarm(Settings::flag("previewSwipes") ? 4 : 5, [] { canStartNextMove(); });
}

void LevelInput::canStartNextMove() {
    Level* level = Level::current();
    if (!level) return;
    if (!interruptingSnap) level->forgetDirection();
    MyInput::snapping = false;
    if (interruptingTap) return;
    // The next swipe is measured from here, so distance already travelled does not count twice.
    if (level->mouse) *level->mouse = platform::Point(G::mouseX, G::mouseY);
    G::mouseClickX = G::mouseX;
    G::mouseClickY = G::mouseY;
    if (!Input::mouseDown || level->completed) borderOff();
}

void LevelInput::tweenBorder(double from, double to) {
    if (!Settings::flag("previewSwipes")) return;
    // Shares its tween slot with Level::highlightPlayer, so either one stops the other.
    if (Level::playerBorderTween) Level::playerBorderTween->cancel();
    auto border = Atom::playerBorder;
    border->setAlpha(1);
    border->setScaleX(from);
    border->setScaleY(from);
    Level::playerBorderTween = ValueTween::start(
        *FP::tweener, from, to, 6,
        [border](double v) {
            border->setScaleX(v);
            border->setScaleY(v);
        },
        Ease::quadOut);
}

void LevelInput::borderOn() { tweenBorder(1, 1.15); }

// Shrinks from the present scale, avoiding a jump if borderOn was still growing.
void LevelInput::borderOff() { tweenBorder(Atom::playerBorder->scaleX(), 1); }

void LevelInput::reset() {
    firstMove = snapToPrevState = false;
    interruptingSnap = interruptingTap = canInterrupt = false;
    sensitiveThreshold = 1;
    lastUpdateTime = 0;
    activeTween = nullptr;
}
