// The campaign room from frame to frame: the keyboard cursor, the level-name
// line, the camera with its edge fades, the automatic first start, the zoom
// into a level, leaving the room and the countdown to the credits.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "data/UnlockTester.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "shell/MyInput.h"
#include "shell/Audio.h"
#include "shell/G.h"

using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::World;
using net::reruveruz::graphics::Image;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;
using net::reruveruz::roundHalfUp;

namespace {

// The shown use is the completion toggle in `update`, which also needs `Menu::hasEdited`.
constexpr int KEY_M = 77;
// A held direction repeats first on its 27th frame, then every 9 frames.
constexpr int REPEAT_DELAY = 26;
// Repeats fall on multiples of this number, so the first one is the first multiple above
// `REPEAT_DELAY`. With 26 that is 27; raising the delay to 30 would move it to 36, not 31.
constexpr int REPEAT_EVERY = 9;
// Share of the remaining distance covered per update: from 100 pixels away the camera moves 20,
// then 16, then 12.8, so it slows as it arrives.
constexpr double CAMERA_EASE = 0.2;

} // namespace

// The checks run from the most binding state to the least: countdown, zoom or leaving, arranger,
// then ordinary input. A branch that returns early also skips the camera step, so code placed at
// the end does not run on each frame.
void LevelPack::update() {
    // Zero means that no countdown is running, and testing it first keeps the decrement from going
    // below zero. A timer of 1 switches to the credits in this same update.
    if (goingToCongrats && goingToCongratsTimer != 0) {
        if (--goingToCongratsTimer == 0) {
            FP::set_world(std::make_shared<CongratsScreen>());
            return;
        }
    }
    // Input and `updateCamera` rest here. `openLevel` has worked out the end point of its zoom
    // from the camera position, which must therefore not move until the zoom is over.
    if (transitioning || leaving) {
        World::update();
        return;
    }
    // Only a room built for the arranger arranges: the mode can change a
    // frame before the level select is rebuilt for it.
    if (Menu::editing && levelListWorld) {
        updateArranger();
        return;
    }

    if (!Menu::editing) {
        if (Menu::hasEdited && Input::pressed(KEY_M)) {
            // Developer key: flips the cursor level's completion mark.
            const int level = levelAt(roundHalfUp(keyboardPosition(id).x), roundHalfUp(keyboardPosition(id).y));
            if (G::saveData && level > 0 && static_cast<size_t>(level) < LevelData::levels.size() &&
                LevelData::levels[static_cast<size_t>(level)]) {
                // Marks are keyed by the level's md5, not by its number. The room is then replaced
                // by a new `Menu` instead of being patched in place.
                G::saveData->completed.toggleCompleted(LevelData::levels[static_cast<size_t>(level)]->md5);
            }
            FP::set_world(std::make_shared<Menu>());
            return;
        }
        // The press is used up even when nothing starts, and the automatic start does not count
        // down in that frame. `preventStart` holds until the cursor has really moved to another
        // button.
        if (Input::pressed(std::string("select"))) {
            if (!preventStart && keyboardSelected) keyboardSelected->callback();
            return;
        }
        // The counter is lowered before the test, so a value of 3 passes through 2, 1 and 0 and
        // starts on the fourth update. The flag is cleared before the callback so that the start
        // happens once. `preventStart` has no say here.
        if (autoStart && --autoStartCounter < 0) {
            autoStart = false;
            if (keyboardSelected) keyboardSelected->callback();
        }
    }

    // The names are hidden anew on each frame and shown again if the pointer is on a button.
    // Counting the release as well keeps them up for the last frame of a touch.
    if (G::isMobile) {
        levelName->set_alpha(0);
        levelPackName->set_alpha(0);
        if (Input::mousePressed || Input::mouseDown || Input::mouseReleased) {
            auto* e = dynamic_cast<LevelButton*>(collidePoint("button", get_mouseX(), get_mouseY()));
            if (e && e->mouse.x > 0) {
                updateLevelNameInfo(e->id);
                levelName->set_alpha(1);
                levelPackName->set_alpha(1);
            }
        }
    } else if (!Menu::editing) {
        // A fresh press moves in its own frame and restarts the hold count; a held direction
        // leaves the step at zero until a repeat is due. Releasing resets the count, so the next
        // hold waits the full delay again.
        int dx = 0, dy = 0;
        if (MyInput::pressedDX != 0 || MyInput::pressedDY != 0) {
            moveTimer = 0;
            dx = MyInput::pressedDX;
            dy = MyInput::pressedDY;
        } else if (MyInput::heldDX != 0 || MyInput::heldDY != 0) {
            ++moveTimer;
            if (moveTimer > REPEAT_DELAY && moveTimer % REPEAT_EVERY == 0) {
                dx = MyInput::heldDX;
                dy = MyInput::heldDY;
            }
        } else {
            moveTimer = 0;
        }
        if (dx != 0 || dy != 0) {
            mouseInput = false;
            // This is a reference to the stored position, so the assignments below are already in
            // place when `updateKeyboardButton` reads the cell again. Without a target the cursor,
            // the sound and `preventStart` stay as they were.
            platform::Point& cursor = keyboardPosition(id);
            if (const auto target = nextOpenButton(roundHalfUp(cursor.x), roundHalfUp(cursor.y), dx, dy)) {
                cursor.x = target->ix;
                cursor.y = target->iy;
                Audio::play(dx != 0 ? "x" : "y");
                updateKeyboardButton();
                preventStart = false;
            }
        }
    }

    updateCamera();
    World::update();
}

// Tries the direct neighbour first, then floods outward from the current cell to learn what can be
// walked to, and scores the open levels outside that area. Returns null when nothing qualifies,
// and the caller then leaves the cursor where it is.
std::shared_ptr<LevelButton> LevelPack::nextOpenButton(int x, int y, int dx, int dy) const {
    // Only onto an open button: empty cells, hidden or locked buttons and the
    // edge stop the cursor.
    if (auto next = buttonAt(x + dx, y + dy); next && next->active) return next;
    // Open levels need not touch: a slot that was unlocked, played out of
    // order and locked again keeps islands of solved levels apart from the
    // start level. Only such an island, one the cursor cannot walk to from
    // here, is worth crossing a gap for, and only by the key that points at
    // it: the level lies at least as far ahead as aside (every level lies so
    // for one key or two). The cursor goes to the nearest such level,
    // preferring one straight ahead.
    std::vector<const LevelButton*> walkable;
    std::vector<const LevelButton*> todo;
    // If the cursor stands on no open button, nothing is flooded, so every open level counts as an
    // island and may be chosen.
    if (const auto here = buttonAt(x, y); here && here->active) todo.push_back(here.get());
    while (!todo.empty()) {
        const LevelButton* b = todo.back();
        todo.pop_back();
        // Two neighbours can both push the same button before it is visited. Skipping repeats here
        // also ends the loop, as neighbours keep pushing each other.
        if (std::find(walkable.begin(), walkable.end(), b) != walkable.end()) continue;
        walkable.push_back(b);
        for (const auto& [sx, sy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            if (const auto next = buttonAt(b->ix + sx, b->iy + sy); next && next->active) todo.push_back(next.get());
    }
    std::shared_ptr<LevelButton> best;
    int bestScore = 0;
    for (const auto& b : buttons) {
        if (!b || !b->active) continue;
        if (std::find(walkable.begin(), walkable.end(), b.get()) != walkable.end()) continue;
        // For the right key from (5, 5), a level at (8, 6) has ahead 3 and aside 1, and one at (6,
        // 8) has ahead 1 and aside 3, so the second is refused.
        const int ahead = (b->ix - x) * dx + (b->iy - y) * dy;
        const int aside = std::abs((b->ix - x) * dy + (b->iy - y) * dx);
        if (ahead <= 0 || aside > ahead) continue;
        // A step aside costs twice a step ahead: (8, 6) seen from (5, 5) scores 3 + 2 = 5 and
        // loses to (9, 5), which scores 4. On equal scores the strict comparison below keeps the
        // one that comes first in `buttons`.
        const int score = ahead + 2 * aside;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    return best;
}

// Turns the stored cursor cell into `keyboardSelected`, pulls the cursor onto that button and
// writes the name line. A negative `id` has no cursor to work on, so nothing happens.
void LevelPack::updateKeyboardButton() {
    if (id < 0) return;
    if (G::isMobile && !starting) Audio::play("blip");
    const auto packIndex = static_cast<size_t>(id);
    // A pack without a stored position starts from the cell in the save slot, or from the default
    // point without a slot. This must come before the reference below is taken, which would
    // otherwise read an unset position.
    if (keyboardPositions.size() <= packIndex || !keyboardPositions[packIndex]) {
        keyboardPosition(id) = G::saveData ? platform::Point(G::saveData->levelx, G::saveData->levely) : platform::Point();
    }
    platform::Point& cursor = keyboardPosition(id);
    const int cx = roundHalfUp(cursor.x), cy = roundHalfUp(cursor.y);
    int level = levelAt(cx, cy);
    // A locked level is treated like an empty cell, which leads to the start level below. The lock
    // is not tested while the bonus levels are visible.
    if (level != 0 && !bonusLevelsVisible() && !UnlockTester::testUnlocked(cx, cy, mapContext())) level = 0;

    auto buttonOf = [this](int n) -> std::shared_ptr<LevelButton> {
        if (n <= 0 || static_cast<size_t>(n) >= buttons.size()) return nullptr;
        return buttons[static_cast<size_t>(n)];
    };
    keyboardSelected = buttonOf(level);
    // The arranger uses the start level whatever the cursor says. If the pack has no record or its
    // start level has no button, the selection stays null and the name line reports an empty pack.
    if (Menu::editing || level == 0 || !keyboardSelected) {
        const LevelDataLevelPack* record = pack();
        keyboardSelected = buttonOf(record ? record->startLevel : 0);
    }
    // The cell may have been empty, locked or not a whole number; writing the button's own cell
    // back keeps the cursor and the selection in step.
    if (keyboardSelected) cursor = platform::Point(keyboardSelected->ix, keyboardSelected->iy);
    if (Menu::editing) return;

    if (!keyboardSelected) {
        levelName->set_text("Empty levelpack");
        fitLevelName();
    } else if (id == 0) {
        // In room 0 a button's `id` is an index into the packs, not a level number, so the name
        // comes from the pack list. An index out of range or an empty entry gives a blank line.
        const int packNumber = keyboardSelected->id;
        const auto& packs = LevelData::levelPacks;
        levelName->set_text(packNumber >= 0 && static_cast<size_t>(packNumber) < packs.size() && packs[packNumber]
                                ? packs[static_cast<size_t>(packNumber)]->name
                                : std::string());
        fitLevelName();
    } else {
        updateLevelNameInfo(keyboardSelected->id);
    }
}

// Level 0, a number out of range and an empty entry all give a blank name. Fitting comes last
// because both the text and the size have changed by then; a window 480 high gives size 26.
void LevelPack::updateLevelNameInfo(int level) {
    const auto& levels = LevelData::levels;
    const bool known = level > 0 && static_cast<size_t>(level) < levels.size() && levels[static_cast<size_t>(level)];
    levelName->set_text(known ? levels[static_cast<size_t>(level)]->name : std::string());
    levelName->set_size(static_cast<int>(std::floor(FP::height / 18.0)));
    fitLevelName();
}

// Measures the room in pixels, then settles each axis on its own: if the room does not fit, the
// camera eases after the cursor between two fades, otherwise it is centred at once. One axis can
// scroll while the other stands still.
void LevelPack::updateCamera() {
    if (Menu::editing && levelListWorld) {
        updateCameraEditing();
        return;
    }
    const double B = buttonSize, half = B * 0.5;
    // `levelsWide` and `levelsHigh` are end columns and rows, not counts. With a start column of
    // 2, an end of 10 and buttons of 70, the left edge is 140, the right edge 700 and the width
    // 560.
    const int width = roundHalfUp((levelsWide - levelsStartX) * B);
    const int height = roundHalfUp((levelsHigh - levelsStartY) * B);
    const int left = roundHalfUp(levelsStartX * B);
    const int top = roundHalfUp(levelsStartY * B);
    const int right = roundHalfUp(levelsWide * B);
    int bottom = roundHalfUp(levelsHigh * B);
    const LevelDataLevelPack* record = pack();
    const int bonusRows = record ? record->bonusLevelsHeight : 0;
    int fullHeight = height, mainHeight = height;
    const bool bonusStrip = bonusLevelsVisible() && bonusRows != 0;
    if (bonusStrip) {
        // The bonus buttons sit half a cell lower than their rows.
        fullHeight = height + roundHalfUp(half);
        mainHeight = height - roundHalfUp(bonusRows * B);
        bottom += roundHalfUp(half);
    }
    const platform::Point& cursor = keyboardPosition(std::max(id, 0));
    // What the window must show whole when it does not scroll: the visible
    // groups and the door arrows into the hidden cells around them.
    platform::Rectangle shown(left, top, width, fullHeight);
    // Widens the rectangle to hold both the groups and the arrows. Empty bounds are left out, as
    // they would drag the rectangle towards their own corner.
    if (!arrowBounds.isEmpty()) {
        const double l = std::min(shown.left(), arrowBounds.left()), t = std::min(shown.top(), arrowBounds.top());
        shown.setTo(l, t, std::max(shown.right(), arrowBounds.right()) - l,
                    std::max(shown.bottom(), arrowBounds.bottom()) - t);
    }
    const bool fitsAcross = FP::width >= shown.width;

    // A fade ramps along one axis and stays put on screen along it.
    auto gradient = [this](int w, int h, double fx, double fy, double tx, double ty, double fromAlpha,
                           double toAlpha, bool horizontal) {
        auto image = Image::createGradient(std::max(w, 1), std::max(h, 1), fx, fy, tx, ty, G::BG_COLOR, G::BG_COLOR,
                                           fromAlpha, toAlpha);
        if (horizontal)
            image->scrollX = 0;
        else
            image->scrollY = 0;
        addGraphic(image, -4);
        return image;
    };

    // The fades run the length of the room's edges, arrows included.
    const int fadedRight = std::max(right, static_cast<int>(std::ceil(shown.right())));
    const int fadedBottom = std::max(bottom, static_cast<int>(std::ceil(shown.bottom())));
    if (!fitsAcross) {
        // The two side fades are built together on first need and afterwards just shown or hidden,
        // so testing one covers both. Their size stays that of the first build.
        if (!gradientLeft) {
            gradientLeft = gradient(roundHalfUp(half), fadedBottom, half * 0.25, 0, half, 0, 1, 0, true);
            gradientRight = gradient(roundHalfUp(half), fadedBottom, 0, 0, half * 0.75, 0, 0, 1, true);
        }
        gradientLeft->visible = gradientRight->visible = true;
        gradientRight->x = FP::width - gradientRight->get_scaledWidth();
        // The cursor's place among the columns sets the camera's place in its range, which reaches
        // half a cell past both edges. A room 1400 wide from 0, in a window of 640 with buttons of
        // 70, scrolls from -35 to 795. A single column would divide by zero, hence the test.
        const double span = levelsWide - levelsStartX - 1;
        const double f = FP::clamp(span != 0 ? (cursor.x - levelsStartX) / span : 0, 0, 1);
        cameraTargetX = left + FP::lerp(-half, width - FP::width + half, f);
        cameraCurrentX += (cameraTargetX - cameraCurrentX) * CAMERA_EASE;
    } else {
        // Groups 560 wide from 140 in a window of 640 centre at 100. If arrows stretch the right
        // edge to 770, the clamp runs from 130 to 140 and the camera stands at 130, just enough to
        // show them.
        if (gradientLeft) gradientLeft->visible = gradientRight->visible = false;
        // Centred on the groups, moved no more than it takes to bring in an
        // arrow that the centring leaves across an edge.
        cameraTargetX = cameraCurrentX =
            FP::clamp((width - FP::width) * 0.5 + left, shown.right() - FP::width, shown.left());
    }

    // The rows normally have the height down to `footer`. A bonus strip may use the whole window
    // if everything fits there, or if the main rows plus half a cell fit above the footer. With a
    // window of 480, a footer of 440, buttons of 70 and main rows of 380, 440 reaches 415, so H
    // becomes 480.
    double H = footer;
    if (H < fullHeight && fitsAcross && bonusStrip) {
        if (FP::height >= fullHeight) H = FP::height;
        else if (footer >= mainHeight + half) H = FP::height;
    }
    if (H < shown.height) {
        if (!gradientTop) {
            gradientTop = gradient(fadedRight, roundHalfUp(half), 0, half * 0.25, 0, half, 1, 0, false);
            // The bottom fade is taller by the part of the window below H, so it covers that band
            // as well: 480 - 440 + 35 gives 75 pixels.
            gradientBottom =
                gradient(fadedRight, roundHalfUp(FP::height - H + half), 0, 0, 0, half * 0.75, 0, 1, false);
        }
        gradientTop->visible = gradientBottom->visible = true;
        gradientBottom->y = FP::height - gradientBottom->get_scaledHeight();
        const double span = levelsHigh - levelsStartY - 1;
        const double f = FP::clamp(span != 0 ? (cursor.y - levelsStartY) / span : 0, 0, 1);
        cameraTargetY = top + FP::lerp(-half, fullHeight - H + half, f);
        cameraCurrentY += (cameraTargetY - cameraCurrentY) * CAMERA_EASE;
    } else {
        if (gradientTop) gradientTop->visible = gradientBottom->visible = false;
        cameraTargetY = cameraCurrentY = FP::clamp((fullHeight - H) * 0.5 + top, shown.bottom() - H, shown.top());
    }
    // Only the camera gets whole pixels; the eased position keeps its fraction. Rounding that too
    // would stop the camera short, since a step of 0.4 from 2 pixels away would round to nothing.
    camera->x = roundHalfUp(cameraCurrentX);
    camera->y = roundHalfUp(cameraCurrentY);
}

// `updateCamera` runs first because it works out the targets; copying them to the current position
// then makes the room open in place instead of sliding there. The arranger places the camera of
// its level list and skips this.
void LevelPack::initCamera() {
    updateCamera();
    if (Menu::editing && levelListWorld) {
        levelListWorld->camera->x = -footerBorder - 100;
        levelListWorld->camera->y = buttonSize - FP::height + footerBorder;
        return;
    }
    cameraCurrentX = cameraTargetX;
    cameraCurrentY = cameraTargetY;
    camera->x = roundHalfUp(cameraCurrentX);
    camera->y = roundHalfUp(cameraCurrentY);
}

// Starts the zoom from the button to the full level; the world changes when `tweenB` completes. A
// second call during the zoom, or a null level, does nothing.
void LevelPack::openLevel(const std::shared_ptr<Level>& level) {
    if (transitioning || !level) return;
    updateLevelNameInfo(level->id);
    levelName->set_alpha(1);
    levelPackName->set_alpha(1);
    Audio::menuToLevel();

    // The cell is saved before the level opens, because `updateKeyboardButton` takes its first
    // position from the slot when a room has none of its own.
    if (G::saveData) {
        const platform::Point& cursor = keyboardPosition(id);
        G::saveData->levelx = cursor.x;
        G::saveData->levely = cursor.y;
        G::commitSave();
    }
    transitioning = true;
    fadeAlpha = 0;

    // The picture shows the level without the player highlight.
    if (Atom::playerBorder) Atom::playerBorder->setVisible(false);
    auto picture = std::make_shared<Image>(level->getSnapshot());
    if (Atom::playerBorder) Atom::playerBorder->setVisible(true);
    const double B = buttonSize;
    picture->centerOrigin();
    // Shrinks the level's tiles to thumbnail size so the picture starts as large as the button's:
    // 8 pixels against tiles of 32 gives 0.25. The zoom then ends at scale 1.
    picture->scale = double(G::THUMBNAIL_TILE_SIZE) / level->tileSize;
    const std::shared_ptr<LevelButton> sel = keyboardSelected;
    // The picture is placed by its centre, hence the half cell added to the button's corner.
    // Without a selection it starts in the middle of the view; the camera offset turns screen into
    // room coordinates.
    picture->x = sel ? sel->x + B * 0.5 : FP::width * 0.5 + camera->x;
    picture->y = sel ? sel->y + B * 0.5 : FP::height * 0.5 + camera->y;
    snapshotE = addGraphic(picture, -5);
    if (sel) sel->hideLevel();

    tweenA = tweenValue(0, 1, 25, [](LevelPack& room, double v) { room.fadeAlpha = v; }, Ease::quadOut);

    const double fromX = picture->x, fromY = picture->y, fromScale = picture->scale;
    const double toX = FP::width * 0.5 + camera->x, toY = FP::height * 0.5 + camera->y;
    // Held weakly and compared at the end of the zoom, so that the level does not replace another
    // world entered in the meantime.
    std::weak_ptr<World> openedFrom = FP::get_world();
    tweenB = tweenValue(
        0, 1, 25,
        [picture, fromX, fromY, fromScale, toX, toY](LevelPack&, double t) {
            picture->x = fromX + (toX - fromX) * t;
            picture->y = fromY + (toY - fromY) * t;
            picture->scale = fromScale + (1 - fromScale) * t;
        },
        Ease::quadOut, guarded([openedFrom, level](LevelPack& room) {
            auto current = FP::get_world();
            if (current && current == openedFrom.lock()) FP::set_world(level);
            room.removeLevelNameFromOverlay();
        }));
    updateLists();
}

// During a zoom with both tweens the room stays, so the callback is not run. During another
// transition it is kept in `endTransitionCallback`; otherwise it runs when the fade ends.
void LevelPack::fadeOut(std::function<void()> callback) {
    if (transitioning) {
        if (tweenA && tweenB) {
            // Leaving during the zoom into a level turns the zoom back.
            tweenA->reverse = true;
            // Replacing the completion matters as much as the reversal: the old one would still
            // enter the level once the picture is back at its button.
            tweenB->reverse = true;
            tweenA->complete = nullptr;
            tweenB->complete = guarded([](LevelPack& room) { room.cancelTransition(); });
        } else {
            endTransitionCallback = std::move(callback);
        }
        return;
    }
    // From here on `update` takes no more input. `tweenA` is cancelled because it also writes
    // `fadeAlpha` and would fight the new fade, which starts from the value reached so far.
    leaving = true;
    if (tweenA) tweenA->cancel();
    tweenValue(
        levelName->get_alpha(), 0, 25, [](LevelPack& room, double v) { room.levelName->set_alpha(v); }, Ease::quadOut,
        guarded([](LevelPack& room) { room.removeLevelNameFromOverlay(); }));
    tweenValue(fadeAlpha, 1, 25, [](LevelPack& room, double v) { room.fadeAlpha = v; }, Ease::quadOut,
               std::move(callback));
}

// Undoes what `openLevel` set up: input is taken again, the flying picture goes and the button
// shows its level once more.
void LevelPack::cancelTransition() {
    transitioning = false;
    // A reversed ease ends a little past its start: the room is fully shown.
    fadeAlpha = 0;
    Audio::levelToMenu();
    if (snapshotE) remove(snapshotE);
    if (keyboardSelected) keyboardSelected->showLevel();
    updateLists();
}
