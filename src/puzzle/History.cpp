/*
 * Queues undo, redo and reset requests for a level and plays them one at a time. update() starts
 * the oldest request once the level can move and the moves pressed before it have been taken. The
 * rules change state at once and hand back a snapshot, from which the view animates; afterUndo(),
 * or the alarm in redo(), then brings the view in line with the rules. A reset is a chain of
 * undos: afterUndo() calls undo() again until no step is left.
 */
#include "puzzle/History.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/utils/Input.h"
#include "widgets/Button.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "puzzle/Level.h"
#include "puzzle/LevelBookkeeping.h"
#include "shell/MyInput.h"
#include "widgets/ValueTween.h"
#include "rules/HistorySnapshot.h"
#include "rules/ResetSchedule.h"
#include "puzzle/LevelInput.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;

namespace {

constexpr int UNDO_UPDATES = 8;
// A held undo repeats once it has been held longer than this many updates.
constexpr int REPEAT_AFTER = 35;

// The cast to unsigned char matters: toupper() is undefined for a negative char.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

History::History(Level& level) : level(level) { makePrompts(); }

History::~History() = default;

// A step whose snapshot is still pending counts as well, so an undo asked for during a move is
// queued; update() waits for the snapshot before running it.
bool History::hasUndo() const { return !level.puzzle.history().undoStack().empty() || level.snapshotPending(); }

// The label is put in upper case before comparing, so a and b must be given in upper case. b may
// be null.
bool History::titleIs(const char* a, const char* b) const {
    const std::string title = upper(level.label());
    return title == a || (b && title == b);
}

void History::queueUndo() {
    if (!hasUndo()) return;
    if (!titleIs("LET'S GO", "CELL") && G::saveData) {
        const bool first = !G::saveData->hasUsedUndo;
        G::saveData->hasUsedUndo = true;
        // The save is written just for the first use, as a held key comes through here again and
        // again.
        if (first) G::commitSave();
    }
    if (level.stuckPrompt) level.fadeStuckPrompt();
    request(Action::Undo);
}

void History::queueReset() {
    // A completed level is replaced by a fresh one instead of being rewound.
    if (level.completed) {
        FP::set_world(std::make_shared<Level>(level.src, level.id));
        return;
    }
    if (level.input.autoPlaying() || resetting || !hasUndo()) return;
    if (!titleIs("LET'S GO") && G::saveData) {
        const bool first = !G::saveData->hasUsedReset;
        G::saveData->hasUsedReset = true;
        if (first) G::commitSave();
    }
    if (level.stuckPrompt) level.fadeStuckPrompt();
    request(Action::Reset);
}

void History::queueRedo() {
    if (!level.puzzle.history().redoStack().empty()) request(Action::Redo);
}

// Stamps the request with the number of presses kept so far. A request stamped 3 waits in update()
// until three presses have been taken, so moves and undos happen in the order they were asked for.
void History::request(Action action) { actions.push_back({action, level.input.pressesKept()}); }

void History::update() {
    updateVisibleIcons();
    dimPrompts();
    if (Input::pressed(std::string("undo"))) queueUndo();

    // The undo key, or on a touch screen a finger kept on the undo button
    // that it pressed.
    int a = 0;
    if (Input::check(std::string("undo"))) {
        a = 1;
    } else if (G::touchInput && buttons.size() > UNDO_BUTTON && Input::mouseDown) {
        Button& undo = *buttons[UNDO_BUTTON];
        if (Button::lastPressed == &undo && undo.collidePoint(undo.x, undo.y, Input::get_mouseX(), Input::get_mouseY()))
            a = 1;
    }
    // Counts the updates the undo has been held and falls to 0 on release. The count must exceed
    // 35, so a repeat can first be queued on the 36th update.
    repeatUndo = a != 0 && a * repeatUndo >= 0 ? repeatUndo + a : 0;

    if (Input::pressed(std::string("reset"))) queueReset();
    // Keys are read above this return, so a press made during an animation is queued and not lost.
    if (!level.canMove || level.snapshotPending()) return;
    // Repeats are added just when nothing waits, so holding the key does not build up a queue that
    // would keep running after release.
    if (actions.empty()) {
        if (repeatUndo > REPEAT_AFTER)
            queueUndo();
        else if (repeatUndo < -REPEAT_AFTER)
            queueRedo();
    }
    if (!resetting && !actions.empty() && level.input.pressesTaken() >= actions.front().afterPresses) {
        // Cleared before the action runs, since an action that finds nothing to do sets it back to
        // true at once. The action is copied out because erasing invalidates the front element.
        level.canMove = false;
        const Action next = actions.front().action;
        actions.erase(actions.begin());
        run(next);
    }
    if (!resetting) Audio::stopRewind();
}

void History::run(Action action) {
    switch (action) {
    case Action::Undo: undo(); break;
    case Action::Redo: redo(); break;
    case Action::Reset: reset(); break;
    }
}

void History::undo() {
    for (const auto& b : buttons) b->bouncing = false;
    // A reset calls saveReset() once for the whole run instead of this for each step.
    if (!resetting) saveUndo();
    const rules::HistorySnapshot* s = level.puzzle.undo();
    // Nothing left to undo. This is also how a reset ends, so its counters and schedule are
    // cleared here and movement is given back.
    if (!s) {
        resetting = false;
        resetSkip = 0;
        resetSkipCounter = 0;
        resetSchedule_ = {};
        resetStep_ = 0;
        level.canMove = true;
        return;
    }
    if (G::touchInput) LevelInput::borderOff();

    // The bonds the step made go at once; the ones it cut come back when the
    // animation ends. Meanwhile the bond drawing plays the step backwards.
    level.heldBack = s->killedBonds;
    const std::vector<AtomPair> formed = level.viewPairs(s->formedBonds);
    const std::vector<AtomPair> doubled = level.viewPairs(s->doubledBonds);
    const std::vector<AtomPair> killed = level.viewPairs(s->killedBonds);
    level.bonds->formedBonds = formed;
    level.bonds->doubledBonds = doubled;
    level.bonds->killedBonds = killed;

    const int length = resetting ? resetSpeed : UNDO_UPDATES;
    bool skipped = false;
    // The schedule says for each step of a reset whether it is animated. With true, false, true
    // the second step is applied at once and the others take resetSpeed updates each. A step past
    // the end of the schedule is animated.
    if (resetting && resetStep_ < resetSchedule_.animated.size()) {
        skipped = !resetSchedule_.animated[resetStep_++];
        resetSkipCounter = skipped ? resetSkipCounter + 1 : 0;
    }

    // The whole step is given its earlier cells as targets before the next loop works out any
    // electrons. The targets go back to the later cells after that loop, where the backward
    // animation starts.
    for (const rules::HistorySnapshotAtom& e : s->atoms) {
        Atom* atom = level.atomById(e.atom);
        if (!atom) continue;
        atom->isPlayer = e.wasPlayerBefore;
        atom->toX = Level::cellCentre(e.beforeX);
        atom->toY = Level::cellCentre(e.beforeY);
        if (skipped) {
            atom->x = atom->toX;
            atom->y = atom->toY;
        }
        for (auto& m : atom->electrons) {
            // Brings the angle into the range from 0 up to a full turn: minus a quarter turn
            // becomes three quarters.
            m->angle -= std::floor(m->angle / (2 * M_PI)) * 2 * M_PI;
            m->angleFrom = ElectronAim::toAngle(m->angle);
            m->angleTo = ElectronAim::toAngle(m->angle);
        }
    }
    for (const rules::HistorySnapshotAtom& e : s->atoms) {
        Atom* atom = level.atomById(e.atom);
        if (!atom) continue;
        Bonds::animateElectrons(*atom, level.bondsOf(atom->id), formed, doubled, killed, true);
        for (auto& m : atom->electrons) {
            // movementT runs from 1 down to 0 in an undo, so after the swap angleFrom is where the
            // marker ends up. A skipped step has no animation and takes its final state from it
            // here: a marker ending in a bond is hidden, one coming out of a bond is shown whole.
            std::swap(m->angleFrom, m->angleTo);
            if (!skipped) continue;
            if (m->angleFrom.isPartner()) {
                m->alpha = 0;
            } else {
                if (m->angleTo.isPartner()) m->alpha = 1;
                m->angle = m->angleFrom.isAngle() ? m->angleFrom.angle : 0;
            }
        }
    }
    level.bonds->transitioning = true;
    for (const rules::HistorySnapshotAtom& e : s->atoms) {
        if (Atom* atom = level.atomById(e.atom)) {
            atom->toX = Level::cellCentre(e.afterX);
            atom->toY = Level::cellCentre(e.afterY);
        }
    }

    // In a reset afterUndo() calls undo() directly, so a run of skipped steps is worked through
    // within one update, each nested in the last, until an animated step or the end.
    if (skipped) {
        afterUndo();
    } else {
        level.motion.clear();
        for (const rules::HistorySnapshotAtom& e : s->atoms)
            if (Atom* atom = level.atomById(e.atom))
                level.motion.push_back({atom, Level::cellCentre(e.beforeX), Level::cellCentre(e.beforeY), true,
                                        e.rotateOffset * G::TW});
        level.undoAnimating = true;
        // The view starts at the step's end and the tween takes it back to its start, where
        // afterUndo() settles it.
        level.movementT = 1;
        Level* target = &level;
        LevelInput::activeTween = ValueTween::start(
            level, 1, 0, length, [target](double v) { target->movementT = v; }, nullptr, [this] { afterUndo(); });
        if (G::touchInput && Settings::flag("useSwipes")) MyInput::snapping = true;
    }
    if (!resetting) Audio::play("undo");
}

void History::afterUndo() {
    MyInput::snapping = false;
    // During a reset this becomes true after the first step although more follow, which is why
    // update() also tests resetting before it starts a queued action.
    level.canMove = true;
    level.bonds->transitioning = false;
    level.movementT = 0;
    level.updatePositions();
    level.motion.clear();
    level.undoAnimating = false;
    // The rules hold the state before the step: the bonds it cut show
    // again, and players and the list order that decides bonding follow.
    level.heldBack.clear();
    level.syncFromRules(false);
    for (const auto& atom : level.atoms) level.placeSprite(*atom);
    // Goes on with the reset after the view has been synced, so the next step starts from settled
    // positions.
    if (resetting) undo();
}

void History::redo() {
    const rules::HistorySnapshot* s = level.puzzle.redo();
    if (!s) {
        // update() cleared canMove before calling, so it must be given back even when there is
        // nothing to redo.
        level.canMove = true;
        return;
    }
    // The bonds the step cut go at once; those it made show when the atoms
    // have arrived.
    level.heldBack = s->formedBonds;
    level.heldBack.insert(level.heldBack.end(), s->doubledBonds.begin(), s->doubledBonds.end());
    for (const rules::HistorySnapshotAtom& e : s->atoms) {
        Atom* atom = level.atomById(e.atom);
        if (!atom) continue;
        ValueTween::start(*FP::tweener, atom->x, Level::cellCentre(e.afterX), UNDO_UPDATES,
                          [atom](double v) { atom->x = v; })
            ->bindTo(*atom);
        ValueTween::start(*FP::tweener, atom->y, Level::cellCentre(e.afterY), UNDO_UPDATES,
                          [atom](double v) { atom->y = v; })
            ->bindTo(*atom);
    }
    Level* target = &level;
    // Lasts as long as the position tweens above, so the new bonds appear as the atoms arrive.
    // heldBack is emptied before the sync. The tweens moved x and y alone, so the targets are then
    // set to match, and the electron counts are checked last, against the synced state.
    auto settle = FP::alarm(UNDO_UPDATES, [target] {
        target->canMove = true;
        target->heldBack.clear();
        target->syncFromRules(false);
        for (const auto& atom : target->atoms) {
            atom->toX = atom->x;
            atom->toY = atom->y;
            target->placeSprite(*atom);
            atom->checkElectronCounts(target->freeElectrons(*atom));
        }
    });
    settle->bindTo(level);
    if (!resetting) Audio::play("undo");
}

void History::reset() {
    // Read before the first undo takes a step off the stack, as the schedule is made for the full
    // number of steps.
    const size_t steps = level.puzzle.history().undoStack().size();
    if (steps == 0) {
        resetting = false;
        level.canMove = true;
        return;
    }
    if (resetting) return;
    saveReset();
    Audio::rewind();
    LevelBookkeeping::loggerResetLevel(level);
    // Set before undo() is called: it makes undo() follow the schedule and leave out the save and
    // sound of a single undo, and makes afterUndo() carry on to the next step.
    resetting = true;
    resetSchedule_ = rules::ResetSchedule::forSteps(static_cast<int>(steps));
    resetStep_ = 0;
    resetSpeed = resetSchedule_.updatesPerStep;
    resetSkip = resetSchedule_.skip;
    resetSkipCounter = 0;
    undo();
}
