/*
 * Plays the animations between the map and a level, and those that unlock, reveal or remove
 * buttons. openLevel zooms a picture of the level out of its button and ends in actuallyOpenLevel,
 * unless cancelTransition undoes it. comeFrom runs the zoom backwards and, after a solve, tests
 * the four neighbours, from which revealLevel spreads outwards ring by ring. The steps are chained
 * through tween and alarm callbacks that hold the map weakly, so one that fires after the map is
 * gone does nothing to it. A button's scale and its appearing flag tell the steps which levels are
 * already shown.
 */
#include <cmath>

#include "data/LevelData.h"
#include "data/LevelDataLevelPack.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/utils/Ease.h"
#include "engine/graphics/Image.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelSelect.h"
#include "widgets/Button.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/Level.h"
#include "puzzle/LevelResults.h"
#include "widgets/ValueTween.h"
#include "shell/Audio.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;
using net::reruveruz::utils::Ease;

namespace {

// Durations counted in updates. RING_UPDATES is also the delay before a reveal reaches the
// neighbours; being half of GROW_UPDATES, it starts them while the first button is still growing.
constexpr int ZOOM_UPDATES = 25;
constexpr int FLIP_UPDATES = 8;
constexpr int GROW_UPDATES = 20;
constexpr int RING_UPDATES = 10;

using Obj = std::shared_ptr<platform::DisplayObject>;

// Where a display object goes: each set field is tweened there.
struct Target {
    // An unset field is left alone, so separate tweens can move different properties of the same
    // object.
    std::optional<double> x = {}, y = {}, scaleX = {}, scaleY = {}, alpha = {};
};

// One tween moving several properties of one object at once.
std::shared_ptr<ValueTween> tweenTo(const Obj& o, const Target& to, int updates,
                                    net::reruveruz::Tween::EaseFunction ease = nullptr,
                                    std::function<void()> complete = nullptr) {
    // The start values are read here, at the call, so a caller must place the object before
    // starting its tween. The lambda below holds the object, which keeps it alive until the tween
    // lets go.
    const Target from{o->x(), o->y(), o->scaleX(), o->scaleY(), o->alpha()};
    auto mix = [](const std::optional<double>& a, const std::optional<double>& b, double t) { return *a + (*b - *a) * t; };
    return ValueTween::start(
        *FP::tweener, 0, 1, updates,
        [o, from, to, mix](double t) {
            if (to.x) o->setX(mix(from.x, to.x, t));
            if (to.y) o->setY(mix(from.y, to.y, t));
            if (to.scaleX) o->setScaleX(mix(from.scaleX, to.scaleX, t));
            if (to.scaleY) o->setScaleY(mix(from.scaleY, to.scaleY, t));
            if (to.alpha) o->setAlpha(mix(from.alpha, to.alpha, t));
        },
        std::move(ease), std::move(complete));
}

std::shared_ptr<platform::BitmapData> shownData(const std::shared_ptr<LevelButton::Image>& image) {
    return image ? image->_buffer : nullptr;
}

// The level's picture as a sprite whose origin is the picture's centre.
std::shared_ptr<platform::Sprite> pictureOf(Level& level) {
    auto data = level.getSnapshot();
    auto picture = std::make_shared<platform::Bitmap>(data, "auto", true);
    picture->setX(-data->width() / 2.0);
    picture->setY(-data->height() / 2.0);
    auto holder = std::make_shared<platform::Sprite>();
    holder->addChild(picture);
    return holder;
}

// The scale at which the full picture is as large as the button's thumbnail. The lower bound of 1
// keeps a tile size of 0 from dividing by zero.
double thumbnailScale(const Level& level) { return G::THUMBNAIL_TILE_SIZE / double(std::max(1, level.tileSize)); }

} // namespace

void LevelSelect::openLevel(int id) {
    auto b = button(id);
    if (!b) return;
    const double S = buttonSize;
    if (G::saveData) {
        // initCamera reads this position to decide where a later map opens.
        G::saveData->levelx = b->ix;
        G::saveData->levely = b->iy;
    }
    if (G::isMobile && G::so) G::so->data["currentScreen"] = id;
    auto level = std::make_shared<Level>(nullptr, id);
    Audio::menuToLevel();
    // Hidden only while the picture is taken, so that the border does not appear in it.
    if (Atom::playerBorder) Atom::playerBorder->setVisible(false);
    levelSnapshot = pictureOf(*level);
    if (Atom::playerBorder) Atom::playerBorder->setVisible(true);
    const double k = thumbnailScale(*level);
    levelSnapshot->setScaleX(k);
    levelSnapshot->setScaleY(k);
    // The button's position is relative to the map, but the picture lives in overlay, so the map's
    // own position is added. Half a button leads to the centre, where the picture has its origin.
    levelSnapshot->setX(b->bitmap->x() + S * 0.5 + sprite->x());
    levelSnapshot->setY(b->bitmap->y() + S * 0.5 + sprite->y());
    overlay->addChild(levelSnapshot);
    b->hideLevel();
    // The button shows only its background while the picture flies, otherwise the level would be
    // seen twice.
    b->bitmap->setBitmapData(shownData(b->justBG));
    tweenA = tweenTo(sprite, {.alpha = 0}, ZOOM_UPDATES, Ease::quadOut);
    // The level exists from here on but becomes the current world only when the zoom ends. Until
    // then this pointer keeps it and tells cancelTransition which button to restore.
    nextLevel = level;
    auto self = weak();
    tweenB = tweenTo(levelSnapshot, {.x = FP::width * 0.5, .y = FP::height * 0.5, .scaleX = 1, .scaleY = 1},
                     ZOOM_UPDATES, Ease::quadOut, [self] {
                         if (auto map = self.lock()) map->actuallyOpenLevel();
                     });
}

void LevelSelect::actuallyOpenLevel() {
    if (levelSnapshot && levelSnapshot->parent()) levelSnapshot->parent()->removeChild(levelSnapshot);
    // The world is handed over before nextLevel is cleared below, as the pointer is needed for the
    // call.
    FP::set_world(nextLevel);
    tweenA = tweenB = nullptr;
    nextLevel = nullptr;
    levelSnapshot = nullptr;
    selectedLevel = nullptr;
}

void LevelSelect::cancelTransition() {
    if (levelSnapshot && levelSnapshot->parent()) levelSnapshot->parent()->removeChild(levelSnapshot);
    // The button gets its full picture back while nextLevel still names it; clearing that first
    // would lose the id.
    if (nextLevel)
        if (auto b = button(nextLevel->id)) b->bitmap->setBitmapData(shownData(b->image));
    selectedLevel = nullptr;
    levelSnapshot = nullptr;
    nextLevel = nullptr;
    Audio::levelToMenu();
    tweenA = tweenB = nullptr;
    // The player stays on the map: a restart must not resume the level.
    if (G::isMobile && G::so) G::so->data["currentScreen"] = "levelselect";
}

void LevelSelect::comeFrom(const std::shared_ptr<Level>& level) {
    Audio::levelToMenu();
    auto b = button(level->id);
    if (level->id == 0 || !b) {
        // No zoom to play (a level outside the registry, or one the map
        // does not show); its texts must not stay over the map.
        level->removeOverlayDelayed();
        return;
    }
    const double S = buttonSize;
    const int ix = b->ix, iy = b->iy;
    auto levelOverlay = level->overlay;
    std::weak_ptr<Level> left = level;
    // The level's texts fade out first and are removed only at the end. The weak pointer lets the
    // level go earlier if nothing else holds it.
    tweenTo(levelOverlay, {.alpha = 0}, ZOOM_UPDATES, Ease::quadOut, [left] {
        if (auto l = left.lock()) l->removeOverlayDelayed();
    });
    // Moves the background's transparency onto the whole picture: the snapshot is taken with an
    // opaque background and then starts at the old alpha.
    const double a = level->bgContainer ? level->bgContainer->alpha() : 1;
    if (level->bgContainer) level->bgContainer->setAlpha(1);
    levelSnapshot = pictureOf(*level);
    levelSnapshot->setAlpha(a);
    levelSnapshot->setX(FP::width * 0.5);
    levelSnapshot->setY(FP::height * 0.5);
    overlay->addChild(levelSnapshot);
    // After a solve the button's old picture is out of date. Its background is dropped too, before
    // hideLevel runs and the result is read again.
    if (LevelPack::levelJustCompleted) {
        b->image = LevelButton::getSnapshot(b->id, S);
        b->reviseImage();
        b->justBG = nullptr;
    }
    b->hideLevel();
    b->bitmap->setBitmapData(shownData(b->justBG));
    if (level->results) level->results->cancelTweens();
    sprite->setAlpha(0);
    tweenTo(sprite, {.alpha = 1}, ZOOM_UPDATES, Ease::quadIn);
    if (goingToCongrats && backButton && backButton->image)
        tweenTo(backButton->image->_bitmap, {.alpha = 0}, ZOOM_UPDATES, Ease::quadOut);
    const double k = thumbnailScale(*level);
    auto self = weak();
    // The target is worked out now, from the map's present position, so the camera has to be set
    // before this call.
    tweenTo(levelSnapshot,
            {.x = b->bitmap->x() + S * 0.5 + sprite->x(), .y = b->bitmap->y() + S * 0.5 + sprite->y(), .scaleX = k,
             .scaleY = k, .alpha = 1},
            ZOOM_UPDATES, Ease::quadOut, [self, b, ix, iy] {
                auto map = self.lock();
                if (!map) return;
                // A local copy keeps the picture for its fade, because the map's own pointer is
                // cleared just below. The button's real image then shows through from underneath.
                auto picture = map->levelSnapshot;
                tweenTo(picture, {.alpha = 0}, RING_UPDATES, nullptr, [picture] {
                    if (picture->parent()) picture->parent()->removeChild(picture);
                });
                map->levelSnapshot = nullptr;
                b->bitmap->setBitmapData(shownData(b->image));
                if (LevelPack::levelJustCompleted) {
                    map->afterCompletionTestLevelUnlock(ix, iy, ix - 1, iy);
                    map->afterCompletionTestLevelUnlock(ix, iy, ix + 1, iy);
                    map->afterCompletionTestLevelUnlock(ix, iy, ix, iy - 1);
                    map->afterCompletionTestLevelUnlock(ix, iy, ix, iy + 1);
                    // Cleared only after all four neighbours are tested, so the solve is played
                    // once.
                    LevelPack::levelJustCompleted = false;
                }
                // The removal starts at the solved level and spreads from there.
                if (map->goingToCongrats) map->goingToCongratsDisappear(ix, iy);
            });
}

void LevelSelect::afterCompletionTestLevelUnlock(int x1, int y1, int x2, int y2) {
    const int a = levelAt(x1, y1), n = levelAt(x2, y2);
    if (n == 0) return;
    const LevelDataLevelPack* pack = campaign();
    // Between two groups of a pack with doors, a solve passes only through a door joining exactly
    // these two cells. Inside one group, or in a pack without doors, each neighbour counts.
    if (LevelData::getGroup(a) != LevelData::getGroup(n) && pack && pack->hasDoors) {
        if (!pack->doors.contains(doorKey(x1, y1, x2, y2))) return;
    }
    auto bn = button(n);
    if (!bn) return;
    // A button already on the map flips open if it is still locked; one at scale 0 has yet to
    // appear.
    if (bn->bitmap->scaleX() > 0.01) {
        if (!bn->active) unlockLevel(bn);
    } else {
        revealLevel(bn);
    }
}

void LevelSelect::unlockLevel(const std::shared_ptr<LevelButton>& b) {
    const double y0 = roundHalfUp(b->bitmap->y());
    const auto data = b->bitmap->bitmapData();
    const double half = data ? data->height() / 2.0 : 0;
    // Set before the flip, so a second test finds the level active and does not start another.
    b->active = true;
    auto self = weak();
    const double S = buttonSize;
    tweenTo(b->bitmap, {.y = y0 + half, .scaleY = 0}, FLIP_UPDATES, nullptr, [self, b, y0, S] {
        // The picture is exchanged at scale 0, when the change can't be seen.
        b->image = LevelButton::getSnapshot(b->id, S);
        b->reviseImage();
        b->bitmap->setBitmapData(shownData(b->image));
        tweenTo(b->bitmap, {.y = y0, .scaleY = 1}, FLIP_UPDATES);
        // Only with at most two open levels is the new one pointed out. render waits for the
        // second half of the flip before drawing the hint.
        if (auto map = self.lock(); map && map->unlockedCount <= 2) map->nextLevelHint = b;
    });
}

// Grows a button from its centre and passes the reveal on. It expects the scale to be 0 already: a
// button 60 wide at x = 120 starts at 150 and moves back to 120 as it grows.
void LevelSelect::revealLevel(const std::shared_ptr<LevelButton>& b) {
    const auto data = b->bitmap->bitmapData();
    const double h = roundHalfUp(data ? data->width() / 2.0 : 0);
    const double x0 = roundHalfUp(b->bitmap->x()), y0 = roundHalfUp(b->bitmap->y());
    b->bitmap->setX(x0 + h);
    b->bitmap->setY(y0 + h);
    // Keeps neighbours from revealing this button again while its scale is still near 0. When the
    // alarm clears the flag, the scale is well above 0.01 and does that job instead.
    b->appearing = true;
    tweenTo(b->bitmap, {.x = x0, .y = y0, .scaleX = 1, .scaleY = 1}, GROW_UPDATES);
    auto self = weak();
    FP::alarm(RING_UPDATES, [self, b] {
        auto map = self.lock();
        if (!map) return;
        b->appearing = false;
        map->revealAdjacentLevel(b->ix - 1, b->iy, *b);
        map->revealAdjacentLevel(b->ix + 1, b->iy, *b);
        map->revealAdjacentLevel(b->ix, b->iy - 1, *b);
        map->revealAdjacentLevel(b->ix, b->iy + 1, *b);
        if (auto it = map->arrowsFrom.find(b->id); it != map->arrowsFrom.end())
            tweenTo(it->second, {.alpha = 1}, RING_UPDATES);
        // A locked or already solved level is not offered as the next one.
        if (map->unlockedCount <= 2 && b->active && !LevelData::isCompleted(b->id, map->mapContext().completed))
            map->nextLevelHint = b;
    });
}

void LevelSelect::revealAdjacentLevel(int x, int y, const LevelButton& from) {
    const int n = levelAt(x, y);
    if (n == 0) return;
    auto c = button(n);
    // These checks end the spread: a level that is growing or already shown is not entered again.
    if (!c || c->appearing || c->bitmap->scaleX() > 0.01) return;
    // The reveal stops at the border of a group, except when comeFromMainMenu has lifted that
    // limit.
    if (c->group != from.group && !transitionIgnoresPacks) return;
    revealLevel(c);
}

void LevelSelect::comeFromMainMenu() {
    const int c = G::saveData ? levelAt(roundHalfUp(G::saveData->levelx), roundHalfUp(G::saveData->levely)) : 0;
    // Everything is collapsed first so that the reveal can start from the saved level and reach
    // the others through their neighbours.
    for (auto& [id, b] : buttons) {
        b->bitmap->setScaleX(0);
        b->bitmap->setScaleY(0);
    }
    transitionIgnoresPacks = true;
    if (auto b = button(c)) revealLevel(b);
    if (!backButton || !backButton->image) return;
    auto picture = backButton->image->_bitmap;
    // Takes over the transparency of the title's back button, so the fade goes on from there
    // without a jump.
    if (MainMenu::mainMenu && MainMenu::mainMenu->backButton && MainMenu::mainMenu->backButton->image)
        picture->setAlpha(MainMenu::mainMenu->backButton->image->_bitmap->alpha());
    tweenTo(picture, {.alpha = 1}, 20, Ease::quadIn);
}

// The reverse of revealLevel, spreading over neighbours of every group.
void LevelSelect::goingToCongratsDisappear(int x, int y) {
    const int n = levelAt(x, y);
    if (n == 0) return;
    auto c = button(n);
    if (!c || c->appearing) return;
    // Here the flag means already visited. This path does not clear it again, and that is what
    // ends the recursion between neighbours.
    c->appearing = true;
    const auto data = c->bitmap->bitmapData();
    const double h = roundHalfUp(data ? data->width() / 2.0 : 0);
    tweenTo(c->bitmap,
            {.x = double(roundHalfUp(c->bitmap->x() + h)), .y = double(roundHalfUp(c->bitmap->y() + h)), .scaleX = 0,
             .scaleY = 0},
            GROW_UPDATES);
    auto self = weak();
    FP::alarm(RING_UPDATES, [self, x, y] {
        auto map = self.lock();
        if (!map) return;
        map->goingToCongratsDisappear(x - 1, y);
        map->goingToCongratsDisappear(x + 1, y);
        map->goingToCongratsDisappear(x, y - 1);
        map->goingToCongratsDisappear(x, y + 1);
        // Each button's alarm sets the value to 15 again, so the last one to go decides when the
        // wait starts.
        map->goingToCongratsTimer = 15;
    });
}
