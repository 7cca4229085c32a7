#include "engine/FP.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/MyInput.h"
#include "puzzle/ValueTween.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

bool Level::swipeLayout() { return G::touchInput && G::touchUIHasPriority && Settings::flag("useSwipes"); }

void Level::forgetDirection() {
    direction = 0;
    input.clearDirection();
}

void Level::takeBackStep(int updates) {
    Level* self = this;
    MyInput::activeTween = ValueTween::start(
        *this, movementT, 0, updates, [self](double v) { self->movementT = v; }, Ease::quadOut,
        [] { MyInput::afterUndo(); });
}

void Level::afterTakeBack() {
    canMove = true;
    bonds->transitioning = false;
    movementT = 0;
    updatePositions();
    motion.clear();
    movingDirection = 0;
    input.clearMovingDirection();
    // The rules never made the step: positions, bonds, players and order
    // are those from before it, and so are the electrons.
    puzzle.takeBack();
    syncFromRules(true);
    for (const auto& atom : atoms) {
        placeSprite(*atom);
        atom->checkElectronCounts();
    }
    bonds->formedBonds.clear();
    bonds->doubledBonds.clear();
    bonds->killedBonds.clear();
}

bool Level::tapTouchButtons() {
    if (!G::touchInput || !G::touchUIHasPriority || !Input::mousePressed || !history) return false;
    if (!history->promptsTouchLayer || !history->promptsTouchLayer->visible()) return false;
    for (size_t i = 0; i < history->buttons.size(); ++i) {
        const History::TouchButton& b = history->buttons[i];
        if (!b.picture || !b.picture->parent() || b.picture->alpha() < 0.2) continue;
        const double size = b.width;
        if (G::mouseX < b.x || G::mouseX >= b.x + size || G::mouseY < b.y || G::mouseY >= b.y + size) continue;
        // A disabled button still takes the press, so it moves nothing.
        if (!b.disabled && b.callback) {
            Audio::play("x");
            auto callback = b.callback;
            callback();
        }
        return true;
    }
    return false;
}
