/*
 * Carries a step from input to its end. doMovement picks a direction and asks the rules, which
 * either refuse it (refuseStep) or leave a step pending that startStep puts on screen. While
 * movementT runs from 0 to 1, updatePositions places atoms and electrons from the positions saved
 * in `motion`. checkBonds then ends the step in the rules, copies their state back to the view and
 * goes on to test for completion or a stuck board. canMove stays false between startStep and that
 * end, or until the step is taken back.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "puzzle/CornerPiece.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelBookkeeping.h"
#include "shell/MyInput.h"
#include "widgets/ValueTween.h"
#include "rules/Direction.h"
#include "puzzle/LevelInput.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

namespace {

constexpr double PI = std::numbers::pi;
// Updates of one animated step.
constexpr int STEP_UPDATES = 12;
// Updates of the shake after a refused fresh press.
constexpr int BUZZ_UPDATES = 5;
// Updates between the solving step and the results.
constexpr int RESULTS_DELAY = 45;

// x and y moved by whole turns to within half a turn of `around`.
double near(double around, double angle) { return around + Bonds::angleDiffRad(around, angle); }

double turn(double current, double from, double to, double f) {
    const double a = near(current, from);
    const double b = near(current, to);
    return a + (b - a) * f;
}

std::vector<SoundAtomPair> soundPairs(const std::vector<AtomPair>& pairs) {
    std::vector<SoundAtomPair> out;
    for (const AtomPair& p : pairs) {
        // A pair that lacks an atom makes no sound and is dropped, so the result may be shorter
        // than the input.
        if (!p.a0 || !p.a1) continue;
        out.push_back({{p.a0->sfxID, p.a0->sprite}, {p.a1->sfxID, p.a1->sprite}});
    }
    return out;
}

} // namespace

// Visits the atom and all that is bonded to it, directly or through others, depth first. The
// visited list gives each atom one visit and ends the walk in rings of bonds; ids without an atom
// are passed over, and a null start visits nothing.
void Level::recurse(Atom* atom, const std::function<void(Atom*)>& visit) const {
    std::vector<Atom*> visited;
    std::function<void(Atom*)> walk = [&](Atom* a) {
        visited.push_back(a);
        visit(a);
        for (int id : bondsOf(a->id)) {
            Atom* partner = atomById(id);
            if (partner && std::find(visited.begin(), visited.end(), partner) == visited.end()) walk(partner);
        }
    };
    if (atom) walk(atom);
}

void Level::doMovement() {
    rules::MoveInput::Keys keys;
    keys.pressed = MyInput::pressedDirection;
    keys.held = MyInput::heldDirection;
    keys.touch = touchLayout();
    keys.pointerDown = Input::mouseDown;
    if (swipeLayout()) {
        keys.swipes = true;
        // Called even when no move can begin, since in preview this call also advances movementT.
        keys.swiped = LevelInput::levelMovement(*this, input.direction());
        keys.preview = Settings::flag("previewSwipes");
    }
    keys.canMove = canMove;
    // A step that is snapping shut is reported in the same way as a running reset.
    keys.resetting = history->resetting || MyInput::snapping;
    keys.repeatMove = G::repeatMove;
    const int direction = input.choose(keys);
    if (direction == 0) {
        if (input.metBlock()) LevelInput::canStartNextMove();
        return;
    }
    // From here an accepted step is pending in the rules; it must be closed by endStep
    // (checkBonds) or takeBack (afterTakeBack).
    const rules::StepResult& result = puzzle.beginStep(direction);
    if (result.accepted)
        startStep(result);
    else
        refuseStep(result);
}

void Level::startStep(const rules::StepResult& result) {
    input.accepted();
    motion.clear();
    // Saves the start positions before anything moves. The closing false and 0 mean no rotate
    // offset of its own, so updatePositions uses the atom's.
    for (const auto& atom : atoms) motion.push_back({atom.get(), atom->x, atom->y, false, 0});

    const rules::PuzzleState& s = puzzle.state();
    for (const auto& atom : byId_) {
        // The rules count in cells; targets and offsets are turned into the view's units here.
        const rules::Atom& r = s.atom(atom->id);
        atom->toX = cellCentre(r.toX);
        atom->toY = cellCentre(r.toY);
        atom->rotateOffset = r.rotateOffset * G::TW;
        atom->willMove = r.willMove;
    }

    if (result.split) Audio::play("split");
    if (result.bonder) Audio::play("bonder");
    if (result.pushX) Audio::play("pushX");
    if (result.pushY) Audio::play("pushY");
    if (result.turned) Audio::play("turner");
    // A touch screen hears the step when it ends (checkBonds).
    if (!touchLayout()) Audio::play(rules::directionX(result.direction) == 0 ? "y" : "x");

    movementT = 0;
    movingDirection = result.direction;
    Level* self = this;
    // With the swipe preview the finger drives the step (MyInput).
    const bool preview = swipeLayout() && Settings::flag("previewSwipes");
    // Without the preview the step runs by itself, and snapping tells levelMovement that it is
    // closing from the start.
    if (swipeLayout() && !preview) MyInput::snapping = true;
    if (!preview)
        LevelInput::activeTween = ValueTween::start(
            *this, 0, 1, STEP_UPDATES, [self](double v) { self->movementT = v; }, Ease::quadOut,
            [self] { self->checkBonds(); });
    canMove = false;
    if (touchLayout()) LevelInput::borderOff();

    std::vector<CornerPiece*> used;
    // Piece numbers outside the list are skipped, not treated as an error.
    for (int piece : result.used)
        if (piece >= 0 && piece < static_cast<int>(cornerPieces.size()))
            used.push_back(cornerPieces[static_cast<size_t>(piece)].get());
    bonds->updateBonds(viewPairs(result.formed), viewPairs(result.doubled), viewPairs(result.killed), used);
}

// Nothing is pending after a refusal, so canMove is left as it was. The sound and the shake time
// depend on input.refused(), but the marks on atoms and pieces are renewed at each refusal.
void Level::refuseStep(const rules::StepResult& result) {
    if (input.refused()) {
        Audio::play("nope");
        buzzer = BUZZ_UPDATES;
    }
    // willMove serves here as the mark of the atoms that shake, and is cleared on the others.
    for (const auto& atom : byId_)
        atom->willMove = std::find(result.shaking.begin(), result.shaking.end(), atom->id) != result.shaking.end();
    for (int piece : result.used) {
        if (piece < 0 || piece >= static_cast<int>(cornerPieces.size())) continue;
        CornerPiece& p = *cornerPieces[static_cast<size_t>(piece)];
        if (p.kind == "rotator") p.highlight = CornerPiece::highlightValue;
    }
    // On a touch screen the next move may begin at once.
    if (touchLayout()) LevelInput::canStartNextMove();
}

void Level::checkBonds() {
    // A completion that arrives when no step is pending does nothing, so a step can't be ended
    // twice. During initing the call is let through without one.
    if (!initing && !puzzle.stepPending()) return;
    if (!initing && swipeLayout()) {
        LevelInput::moveDone();
        const int d = input.lastDirection();
        Audio::play(d == rules::LEFT || d == rules::RIGHT ? "x" : "y");
    }
    // Puts the atoms exactly on their targets. This must come before motion.clear(), because with
    // an empty motion updatePositions only spins electrons.
    movementT = 1;
    updatePositions();
    motion.clear();
    canMove = true;
    bonds->transitioning = false;

    // endStep may or may not record a move. Comparing the stack's size before and after keeps the
    // previous move from being saved again when nothing was added.
    const size_t recorded = puzzle.history().undoStack().size();
    const rules::StepResult& result = puzzle.endStep();
    if (puzzle.history().undoStack().size() > recorded) History::saveMove(puzzle.history().undoStack().back());
    syncFromRules(true);

    const std::vector<SoundAtomPair> formed = soundPairs(bonds->formedBonds);
    const std::vector<SoundAtomPair> doubled = soundPairs(bonds->doubledBonds);
    if (!formed.empty()) Audio::bonding(formed);
    if (!doubled.empty()) Audio::bonding(doubled);

    if (result.end.switchedPlayers) {
        Audio::play("playerswitcher");
        // A switch changes who the player is, so the pictures are made again and each sprite is
        // put back in its place.
        for (const auto& atom : byId_) {
            atom->makeGraphic();
            placeSprite(*atom);
        }
        highlightPlayer(true);
    }
    checkCompletion();
}

void Level::checkPlayerSwitch() {
    // The rules switch players when a step ends (see checkBonds); this
    // brings the pictures and layers in line with them.
    for (const auto& atom : byId_) {
        atom->makeGraphic();
        placeSprite(*atom);
    }
}

// A solved board is not tested for being stuck.
void Level::checkCompletion() {
    if (puzzle.completed())
        doCompleted();
    else
        checkStuckness();
}

void Level::doCompleted() {
    if (!playedCompletedSound) {
        playedCompletedSound = true;
        Audio::levelComplete(soundPairs(lifetimeBonds()));
    }
    CornerPiece::timer = -99999;
    // On the global tweener, so it runs whatever this level's own tweens do;
    // bound to the level, so a player who leaves before it rings (or a level
    // thrown away unseen) is never called.
    Level* self = this;
    FP::alarm(RESULTS_DELAY, [self] { self->showResults(); })->bindTo(*this);
    // Asked before markCompleted further down, after which the level would no longer count as
    // newly completed.
    if (G::saveData && !G::saveData->completed.isCompleted(src->md5)) levelJustCompleted = true;
    fadeOutButtons();
    if (!input.autoPlaying()) {
        if (id != 0) {
            const Logger::Completion c = LevelBookkeeping::loggerCompletedLevel(*this);
            if (c.madeHydrogen) {
                showSigil();
            } else if (sigil) {
                // The tween holds its own reference, so the emblem outlives a change of `sigil`
                // while it fades in.
                auto emblem = sigil;
                ValueTween::start(*FP::tweener, emblem->alpha(), 0, 30, [emblem](double v) { emblem->setAlpha(v); });
            }
        }
    } else if (G::saveData) {
        G::saveData->completed.markCompleted(src->md5);
    }
    completed = true;
}

// Angle from a to b at which a's electron sits. Without a bond it is the straight line; with one
// it is turned aside by an amount that grows with the bond count. When tileSize equals G::TW, w is
// 4 and one bond gives asin(10 * 0.5 / 22.5), about 0.22 radians, and two give about 0.46.
double Level::getAngle(const Atom& a, const Atom& b) const {
    const double base = std::atan2(b.y - a.y, b.x - a.x);
    const int n = bondsOf(a.id).count(b.id);
    if (n == 0) return base;
    const double s = tileSize / static_cast<double>(G::TW);
    double w = 2 * std::floor(1.5 * s + 0.5);
    // At scales below a third the rounding gives 0, so a width of 1 is used.
    if (w < 0.1) w = 1;
    const double v = std::asin(std::clamp((w + 2 * std::ceil(3 * s)) / s * n * 0.5 / 22.5, -1.0, 1.0));
    // The sign depends on which end is asked, so that both atoms of a bond put their electrons on
    // the same side of it. With both at rest and b to the right, a gets -v and b gets pi + v, both
    // above the line.
    double e = ((a.x < a.toX || a.y < a.toY) ? 1 : -1) * ((b.x > a.x || b.y < a.y) ? 1 : -1);
    for (const AtomPair& p : bonds->doubledBonds)
        if (p.joins(&a, &b)) {
            e = -e;
            break;
        }
    return base + e * v;
}

void Level::updatePositions() {
    for (const auto& atom : atoms) {
        if (atom->thisPlayerBorder) atom->thisPlayerBorder->setRotation(atom->thisPlayerBorder->rotation() - 0.25);
        // willMove2 is worked out afresh in each call: cleared everywhere, then set on all that is
        // bonded to a player.
        atom->willMove2 = false;
    }
    for (const auto& atom : atoms)
        if (atom->isPlayer) recurse(atom.get(), [](Atom* a) { a->willMove2 = true; });

    const double spin = PI * 0.5 / 180;
    // While a swipe drags the player's molecule along, its electrons hold
    // still: the finger, not the clock, moves that picture.
    const bool previewing = !motion.empty() && swipeLayout() && Settings::flag("previewSwipes");
    auto idle = [spin, previewing](Atom& atom) {
        if (previewing && atom.willMove2) return;
        for (auto& e : atom.electrons) e->angle += spin;
    };
    if (motion.empty()) {
        for (const auto& atom : atoms) idle(*atom);
        return;
    }

    const double t = movementT;
    for (const Motion& m : motion) {
        Atom& a = *m.atom;
        const int r = m.hasRotateOffset ? m.rotateOffset : a.rotateOffset;
        // The sideways bulge of a turning atom, at most a tenth of G::TW. It applies on an axis
        // where the atom has no distance to travel, is widest at t = 0.5 and is back to nothing at
        // t = 1.
        const double d = std::clamp(static_cast<double>(r), -static_cast<double>(G::TW),
                                    static_cast<double>(G::TW)) *
                         0.1;
        if (a.toX != m.beforeX)
            a.x = m.beforeX + (a.toX - m.beforeX) * t;
        else if (d != 0)
            a.x = m.beforeX + std::sin(t * PI) * d;
        if (a.toY != m.beforeY)
            a.y = m.beforeY + (a.toY - m.beforeY) * t;
        else if (d != 0)
            a.y = m.beforeY - std::sin(t * PI) * d;
    }

    // A second pass, because getAngle reads the positions of both atoms and the first pass must
    // have moved them all.
    for (const Motion& m : motion) {
        Atom& a = *m.atom;
        const bool aimed = std::any_of(a.electrons.begin(), a.electrons.end(), [](const auto& e) {
            return e->angleFrom.isPartner() || e->angleTo.isPartner();
        });
        if (!aimed) {
            idle(a);
            continue;
        }
        for (auto& ep : a.electrons) {
            Electron& e = *ep;
            // An aim that isn't an angle falls back on the electron's present one, which leaves it
            // where it is.
            const auto numeric = [&e](const ElectronAim& aim) { return aim.isAngle() ? aim.angle : e.angle; };
            if (e.angleFrom.isPartner() && e.angleTo.isPartner()) {
                const double from = getAngle(a, *e.angleFrom.partner);
                const double to = getAngle(a, *e.angleTo.partner);
                // From one partner to another: alpha climbs to 0.5 by t = 0.4, the angle swings
                // across between 0.4 and 0.6, and alpha falls back to 0 at t = 1. At t = 0.5 the
                // swing is half done.
                if (t <= 0.4) {
                    e.angle = from;
                    e.alpha = t / 0.8;
                } else if (t < 0.6) {
                    e.angle = turn(e.angle, from, to, (t - 0.4) * 5);
                    e.alpha = 0.5;
                } else {
                    e.angle = to;
                    e.alpha = (1 - t) / 0.8;
                }
            } else if (e.angleFrom.isPartner()) {
                e.alpha = t;
                const double from = getAngle(a, *e.angleFrom.partner);
                // Leaving a partner, the electron keeps facing it for the first half and then
                // swings free: at t = 0.75 it is halfway.
                e.angle = t >= 0.5 ? turn(from, from, numeric(e.angleTo), 2 * t - 1) : from;
            } else if (e.angleTo.isPartner()) {
                // Joining a partner is the reverse: the swing is over by t = 0.5, and from then on
                // the electron follows the partner.
                e.angle = turn(e.angle, numeric(e.angleFrom), getAngle(a, *e.angleTo.partner),
                               std::clamp(2 * t, 0.0, 1.0));
                e.alpha = 1 - t;
            } else {
                e.angle = turn(e.angle, numeric(e.angleFrom), numeric(e.angleTo), t);
            }
        }
    }
    // Atoms outside the step keep spinning.
    for (const auto& atom : atoms) {
        const bool inStep = std::any_of(motion.begin(), motion.end(),
                                        [&atom](const Motion& m) { return m.atom == atom.get(); });
        if (!inStep) idle(*atom);
    }
}
