/*
 * Runs the touch map as a world that is kept between visits: `open` notes where the player comes
 * from, `begin` rebuilds what is visible and picks the arrival, and `end` takes the two sprites
 * down again. The cell remembered in the save slot ties the steps together, so it is checked once
 * the buttons exist and before the camera uses it. Each update handles leaving first, then
 * measures the time passed, and hands it to the dragging and gliding code unless a zoom picture is
 * up.
 */
#include "levelselect/LevelSelect.h"

#include <cmath>

#include "data/LevelData.h"
#include "data/LevelDataLevelPack.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/Time.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "widgets/ValueTween.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/Gamepad.h"

using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

namespace {

constexpr int KEY_M = 77;
constexpr int FADE_UPDATES = 25;

bool pressed(const char* input) { return Input::pressed(std::string(input)); }

} // namespace

void LevelSelect::open(const std::shared_ptr<Level>& from) {
    if (!G::isMobile) {
        FP::set_world(std::make_shared<Menu>(from));
        return;
    }
    // A kept map does not pass through the constructor again, so `fromWorld` is set by hand on
    // each visit. Without a level it is the current world, from which `begin` chooses the arrival.
    if (!instance) create();
    if (from) {
        instance->fromWorld = from;
        from->removeOverlayImmediately = false;
    } else {
        instance->fromWorld = FP::get_world();
    }
    FP::set_world(instance);
}

std::shared_ptr<LevelSelect> LevelSelect::create() {
    auto map = std::make_shared<LevelSelect>();
    instance = map;
    return map;
}

LevelSelect::LevelSelect()
    : sprite(std::make_shared<platform::Sprite>()), overlay(std::make_shared<platform::Sprite>()),
      dottedSquareParent(std::make_shared<platform::Bitmap>()) {
    frameTimes.assign(DRAG_SLOTS, 0);
    dxHistory.assign(DRAG_SLOTS, 0);
    dyHistory.assign(DRAG_SLOTS, 0);
    fromWorld = FP::get_world();
    // The layout is copied, so the map has its own grid. Without a campaign the grid stays empty.
    if (const LevelDataLevelPack* pack = campaign(); pack && pack->layout) levelGrid = *pack->layout;
    buttonSize = G::LEVEL_BUTTON_SIZE;
    lastTime = lastRenderTime = now();
    addBackButton();
}

LevelSelect::~LevelSelect() = default;

// Null when fewer than two packs are registered, so callers have to test the result.
const LevelDataLevelPack* LevelSelect::campaign() {
    return LevelData::levelPacks.size() > 1 ? LevelData::levelPacks[1].get() : nullptr;
}

int64_t LevelSelect::now() { return platform::Time::getTimer(); }

// `completed` points into the save slot while the cell is copied, so a context should not outlive
// the slot it was made from.
MapContext LevelSelect::mapContext() {
    MapContext context;
    if (G::saveData) {
        context.completed = &G::saveData->completed;
        context.unlockall = G::saveData->unlockall;
        context.cursorCell = std::make_pair(G::saveData->levelx, G::saveData->levely);
    }
    context.editing = Menu::editing;
    context.levelJustCompleted = LevelPack::levelJustCompleted;
    context.expoMode = G::expoMode;
    context.justEditor = G::justEditor;
    return context;
}

std::shared_ptr<LevelButton> LevelSelect::button(int id) const {
    auto it = buttons.find(id);
    return it == buttons.end() ? nullptr : it->second;
}

void LevelSelect::addBackButton() {
    // The constructor calls this, when no shared pointer owns the map yet and `weak()` would be
    // empty. The plain pointer also keeps the button, which the map owns, from holding the map
    // alive.
    auto self = this;
    backButton = Button::exitButton([self] { self->gotoMainMenu(); });
    if (!backButton) return;
    const double s = roundHalfUp(FP::height / 15.0);
    const auto& picture = backButton->image;
    auto bitmap = picture->_bitmap;
    bitmap->setX(s * 0.5);
    bitmap->setY(s * 0.5);
    bitmap->setScaleX(picture->scale);
    bitmap->setScaleY(picture->scale);
    bitmap->setSmoothing(true);
    overlay->addChild(bitmap);
}

void LevelSelect::syncBackPicture() {}

// The order matters: visible groups decide the buttons, the cell check looks among those buttons,
// and the camera needs the checked cell. Resetting speed and clock keeps an old glide and the time
// spent elsewhere out of the first update.
void LevelSelect::begin() {
    vx = vy = 0;
    if (G::isMobile && G::so) {
        G::so->data["currentScreen"] = "levelselect";
        G::so->data["savedUndoStack"] = nullptr;
        History::reclaimVectors();
    }
    if (G::content) G::content->addChild(sprite);
    if (G::overlay) G::overlay->addChild(overlay);
    selectedLevel = nullptr;
    lastTime = lastRenderTime = now();
    calculateVisibleLevels();
    addLevels();
    checkCurrentLevel();
    addArrows();
    initCamera();

    auto level = std::dynamic_pointer_cast<Level>(fromWorld);
    if (level)
        comeFrom(level);
    else if (!dynamic_cast<LevelSelect*>(fromWorld.get()))
        comeFromMainMenu();
    // The map outlives the visit, so keeping this pointer would also keep the previous world in
    // memory.
    fromWorld = nullptr;
}

// Tries the saved cell, then (12, 8), then the start level, then the lowest numbered button, as
// the map is sorted by number. With no buttons at all the cell stays at (12, 8).
void LevelSelect::checkCurrentLevel() {
    if (!G::saveData) return;
    const int c = levelAt(roundHalfUp(G::saveData->levelx), roundHalfUp(G::saveData->levely));
    if (button(c)) return;
    G::saveData->levelx = 12;
    G::saveData->levely = 8;
    if (button(levelAt(12, 8))) return;
    // A layout of our own without a level at (12, 8): the start level, else
    // the first shown level, so the camera and the arrival have a level.
    const LevelDataLevelPack* pack = campaign();
    int target = pack ? pack->startLevel : 0;
    if (!button(target) && !buttons.empty()) target = buttons.begin()->first;
    if (auto b = button(target)) {
        G::saveData->levelx = b->ix;
        G::saveData->levely = b->iy;
    }
}

void LevelSelect::end() {
    if (sprite->parent()) sprite->parent()->removeChild(sprite);
    if (overlay->parent()) overlay->parent()->removeChild(overlay);
    // Cleared on leaving, so a solve counts for one visit to the map.
    LevelPack::levelJustCompleted = false;
    Button::lastPressed = nullptr;
}

MusicScene LevelSelect::musicScene() const {
    MusicScene scene;
    scene.screen = MusicScene::Screen::TouchMap;
    return scene;
}

void LevelSelect::gotoMainMenu() {
    if (tweenA) {
        // Back during the zoom into a level turns the zoom around.
        tweenA->reverse = true;
        if (tweenB) {
            tweenB->reverse = true;
            auto self = weak();
            tweenB->complete = [self] {
                if (auto map = self.lock()) map->cancelTransition();
            };
        }
        // The forward completion must not run when the reversed tween ends; `cancelTransition` on
        // `tweenB` does the tidying instead, and the title is not entered.
        tweenA->complete = nullptr;
        selectedLevel = nullptr;
        return;
    }
    Audio::play("y");
    fadeOut(&LevelSelect::actuallyGotoMainMenu);
}

void LevelSelect::actuallyGotoMainMenu() { FP::set_world(Navigation::title()); }

// Both layers fade over the same number of updates, but the callback hangs on the second one so
// that it runs once. The tweens hold the sprites themselves, not the map.
void LevelSelect::fadeOut(std::function<void()> callback) {
    auto layer = sprite;
    ValueTween::start(
        *FP::tweener, layer->alpha(), 0, FADE_UPDATES, [layer](double v) { layer->setAlpha(v); }, Ease::quadOut);
    auto top = overlay;
    ValueTween::start(
        *FP::tweener, top->alpha(), 0, FADE_UPDATES, [top](double v) { top->setAlpha(v); }, Ease::quadOut,
        std::move(callback));
}

void LevelSelect::update() {
    if (pressed("exit")) {
        gotoMainMenu();
        return;
    }
    if (Gamepad::active && !G::expoMode && (pressed("undo") || pressed("reset"))) {
        gotoMainMenu();
        return;
    }
    const int64_t t = now();
    // Milliseconds since the last measured update. The clock is moved on even when input is
    // skipped below, so the time of a zoom does not arrive later as one large step.
    const int64_t dt = t - lastTime;
    lastTime = t;

    if (Menu::hasEdited && Input::pressed(KEY_M) && G::saveData) {
        // Taking off the sprite's offset turns the screen point into a map point: a pointer at 300
        // over a sprite at -200 is at 500.
        const int n = getLevelAt(G::mouseX - sprite->x(), G::mouseY - sprite->y());
        if (n > 0 && static_cast<size_t>(n) < LevelData::levels.size() && LevelData::levels[static_cast<size_t>(n)]) {
            G::saveData->completed.toggleCompleted(LevelData::levels[static_cast<size_t>(n)]->md5);
            FP::set_world(create());
        }
    }

    if (goingToCongrats) {
        // While this countdown runs the back button is not updated, though the exit key above
        // still works.
        if (goingToCongratsTimer > 0 && --goingToCongratsTimer == 0) {
            FP::set_world(std::make_shared<CongratsScreen>());
            return;
        }
    } else if (backButton) {
        backButton->update();
    }
    if (levelSnapshot) return;
    updateInput(dt);
}
