// The way back into the campaign room: the level's picture flies home into
// its button while the room fades in, then the neighbours the solve opened
// flip to their thumbnails and newly reached groups pop in as a wave. From
// the title screen the buttons pop in as a wave from the cursor; after the
// solve that completes the campaign they shrink away before the credits.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Ease.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/ResultsScreen.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/History.h"
#include "widgets/ValueTween.h"
#include "shell/Audio.h"
#include "shell/G.h"

using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::graphics::Image;
using net::reruveruz::utils::Ease;
using net::reruveruz::roundHalfUp;

namespace {

// Frames of the return animations.
constexpr double FLY_HOME = 25;
constexpr double PICTURE_FADE = 10;
constexpr double FLIP_HALF = 8;
constexpr double POP_IN = 20;
constexpr double WAVE_STEP = 10;
constexpr int TOUCH_BUTTONS_LAYER = -11;

// A one-shot tween of an image field on the global tweener; the image is
// held by the tween, so it stays valid whatever happens to its room.
std::shared_ptr<net::reruveruz::Tween> tweenImage(const std::shared_ptr<Image>& image, double Image::*field,
                                                   double to, double frames, std::function<void()> complete = nullptr) {
    return ValueTween::start(
        *FP::tweener, (*image).*field, to, frames, [image, field](double v) { (*image).*field = v; }, nullptr,
        std::move(complete));
}

// Puts a fresh thumbnail in the place of the button's picture, with the
// group borders drawn in, and returns it.
std::shared_ptr<Image> giveThumbnail(LevelButton& b, int size, double scale, double scaleY) {
    const std::shared_ptr<Image> old = b.image;
    auto fresh = LevelButton::getSnapshot(b.id, size);
    fresh->set_alpha(1);
    fresh->visible = true;
    fresh->scale = scale;
    fresh->scaleY = scaleY;
    fresh->centerOrigin();
    fresh->x = old->x;
    fresh->y = old->y;
    b.image = fresh;
    b.set_graphic(fresh);
    b.reviseImage();
    return fresh;
}

} // namespace

void LevelPack::comeFrom(const std::shared_ptr<Level>& level) {
    if (transitioning) return;
    Audio::levelToMenu();
    const platform::Point cursor = keyboardPosition(id);
    const int ix = roundHalfUp(cursor.x), iy = roundHalfUp(cursor.y);
    // A level outside the registry plays no animation.
    if (!level || level->id == 0) return;

    transitioning = true;
    level->fadeOutButtons(true);
    fadeAlpha = 1;

    // The level's touch buttons, when they were shown, stay on screen while
    // the room fades in.
    if (level->history && level->history->hasTouchIcons) {
        const auto& layer = level->history->promptsTouchLayer;
        const bool shown = layer && layer->visible();
        for (const auto& button : level->history->buttons) {
            level->remove(button);
            if (!shown) continue;
            button->set_layer(TOUCH_BUTTONS_LAYER);
            add(button);
        }
    }

    // The level's texts fade out over the map; the room shows its own name line.
    if (level->nameText && level->nameText->parent()) level->nameText->parent()->removeChild(level->nameText);
    level->removeOverlayImmediately = false;
    if (auto overlay = level->overlay) {
        ValueTween::start(
            *FP::tweener, overlay->alpha(), 0, FLY_HOME, [overlay](double v) { overlay->setAlpha(v); }, Ease::quadOut,
            [level] { level->removeOverlayDelayed(); });
    }
    level->updateLists();

    double a = 1;
    if (level->bgContainer) {
        a = level->bgContainer->alpha();
        level->bgContainer->setAlpha(1);
    }

    auto picture = std::make_shared<Image>(level->getSnapshot());
    picture->centerOrigin();
    picture->x = FP::width * 0.5 + camera->x;
    picture->y = FP::height * 0.5 + camera->y;
    std::shared_ptr<Entity> pictureE = addGraphic(picture, -5);

    const std::shared_ptr<LevelButton> sel = keyboardSelected;
    if (goingToCongrats) keyboardSelected = nullptr;

    tweenValue(1, 0, FLY_HOME, [](LevelPack& room, double v) { room.fadeAlpha = v; }, Ease::quadIn);

    std::shared_ptr<Entity> fade2;
    addHook(-6, [](LevelPack& room) { room.renderFade2(); }, &fade2);
    fade2Alpha = 1 - a;
    tweenValue(fade2Alpha, 0, FLY_HOME, [](LevelPack& room, double v) { room.fade2Alpha = v; }, Ease::quadOut,
               guarded([fade2](LevelPack& room) { room.remove(fade2); }));

    const double B = buttonSize;
    const double fromX = picture->x, fromY = picture->y, fromScale = picture->scale;
    const double toX = sel ? sel->x + B * 0.5 : fromX, toY = sel ? sel->y + B * 0.5 : fromY;
    const double toScale = double(G::THUMBNAIL_TILE_SIZE) / level->tileSize;
    tweenValue(
        0, 1, FLY_HOME,
        [picture, fromX, fromY, fromScale, toX, toY, toScale](LevelPack&, double t) {
            picture->x = fromX + (toX - fromX) * t;
            picture->y = fromY + (toY - fromY) * t;
            picture->scale = fromScale + (toScale - fromScale) * t;
        },
        Ease::quadOut, guarded([sel, ix, iy, pictureE](LevelPack& room) { room.arrive(sel, ix, iy, pictureE); }));
    if (sel) sel->hideLevel();

    if (auto results = std::dynamic_pointer_cast<ResultsScreen>(level->results))
        for (const auto& tween : results->tweens)
            if (tween) tween->cancel();
    if (G::isMobile) {
        // A touch map names a level only while it is touched.
        levelName->set_alpha(1);
        levelPackName->set_alpha(0);
        tweenValue(
            1, 0, FLY_HOME, [](LevelPack& room, double v) { room.levelName->set_alpha(v); }, Ease::quadOut,
            guarded([](LevelPack& room) { room.removeLevelNameFromOverlay(); }));
    }
    if (unlockedCount == 1 && levelJustCompleted) preventStart = true;
    updateLists();
}

void LevelPack::arrive(const std::shared_ptr<LevelButton>& sel, int ix, int iy, const std::shared_ptr<Entity>& picture) {
    if (auto image = std::dynamic_pointer_cast<Image>(picture->get_graphic())) {
        ValueTween::start(
            *FP::tweener, image->get_alpha(), 0, PICTURE_FADE, [image](double v) { image->set_alpha(v); }, nullptr,
            [image] { image->visible = false; });
    }
    transitioning = false;
    Button::lastPressed = nullptr;
    if (sel) sel->showLevel();
    if (levelJustCompleted) {
        comeFrom2(ix, iy, ix - 1, iy);
        comeFrom2(ix, iy, ix + 1, iy);
        comeFrom2(ix, iy, ix, iy - 1);
        comeFrom2(ix, iy, ix, iy + 1);
        levelJustCompleted = false;
    }
    if (goingToCongrats) {
        transitioning = true;
        tweenValue(
            levelName->get_alpha(), 0, 60, [](LevelPack& room, double v) { room.levelName->set_alpha(v); },
            Ease::quadIn, guarded([](LevelPack& room) { room.removeLevelNameFromOverlay(); }));
        goingToCongratsDisappear(ix, iy);
    }
    if (endTransitionCallback) {
        auto callback = std::move(endTransitionCallback);
        endTransitionCallback = nullptr;
        fadeOut(std::move(callback));
    }
}

void LevelPack::comeFrom2(int fromX, int fromY, int toX, int toY) {
    const int from = levelAt(fromX, fromY), to = levelAt(toX, toY);
    if (to <= 0) return;
    const LevelDataLevelPack* record = pack();
    // Across groups only a door opens the way.
    if (LevelData::getGroup(from) != LevelData::getGroup(to) && record && record->hasDoors &&
        !hasDoor(fromX, fromY, toX, toY))
        return;
    const auto b = buttonAt(toX, toY);
    if (!b || b->active) return;
    if (b->image->scale == 0) comeFrom4(b);
    else comeFrom3(b);
}

void LevelPack::comeFrom3(const std::shared_ptr<LevelButton>& b) {
    b->active = true;
    const int size = roundHalfUp(buttonSize);
    tweenImage(b->image, &Image::scaleY, 0, FLIP_HALF, [b, size] {
        tweenImage(giveThumbnail(*b, size, 1, 0), &Image::scaleY, 1, FLIP_HALF);
    });
}

void LevelPack::comeFrom4(const std::shared_ptr<LevelButton>& b) {
    if (!b->appearing && !b->active) return;
    giveThumbnail(*b, roundHalfUp(buttonSize), 0, 1);
    b->active = true;
    comeFrom5(b);
}

void LevelPack::comeFrom5(const std::shared_ptr<LevelButton>& b) {
    b->appearing = true;
    tweenImage(b->image, &Image::scale, 1, POP_IN);
    FP::alarm(WAVE_STEP, guarded([b](LevelPack& room) {
                  b->appearing = false;
                  room.comeFrom6(b->ix - 1, b->iy, *b);
                  room.comeFrom6(b->ix + 1, b->iy, *b);
                  room.comeFrom6(b->ix, b->iy - 1, *b);
                  room.comeFrom6(b->ix, b->iy + 1, *b);
                  // The automatic start waits until the wave has settled.
                  if (room.autoStart) room.autoStartCounter = G::expoMode ? 20 : 60;
              }));
}

void LevelPack::comeFrom6(int x, int y, const LevelButton& from) {
    const auto t = buttonAt(x, y);
    if (t && t->visible && !t->appearing && t->image->scale == 0 && (t->group == from.group || transitionIgnoresPacks))
        comeFrom5(t);
}

void LevelPack::comeFromMainMenu() {
    const platform::Point cursor = keyboardPosition(id);
    const int n = levelAt(roundHalfUp(cursor.x), roundHalfUp(cursor.y));
    for (const auto& b : buttons) {
        if (!b) continue;
        if (b->image->scale == 0) b->visible = false;
        else b->image->scale = 0;
    }
    transitionIgnoresPacks = true;
    if (n > 0 && static_cast<size_t>(n) < buttons.size() && buttons[static_cast<size_t>(n)]) {
        comeFrom4(buttons[static_cast<size_t>(n)]);
        waveOverIslands(roundHalfUp(cursor.x), roundHalfUp(cursor.y));
    }
    levelName->set_alpha(0);
    tweenA = tweenValue(0, 1, 60, [](LevelPack& room, double v) { room.levelName->set_alpha(v); }, Ease::quadOut);
    tweenA->delay = 60;
    if (unlockedCount == 1) {
        autoStart = true;
        autoStartCounter = 60;
    }
}

void LevelPack::waveOverIslands(int fromX, int fromY) {
    // The wave walks from button to neighbouring button, but shown buttons
    // need not touch (a slot unlocked, played out of order and locked again
    // keeps solved levels apart from the start level). Every island the wave
    // cannot walk to gets a wave of its own, started from its button nearest
    // the cursor when the first wave would have got there.
    std::vector<std::shared_ptr<LevelButton>> pending;
    for (const auto& b : buttons)
        if (b && b->visible) pending.push_back(b);
    auto distance = [fromX, fromY](const LevelButton& b) { return std::abs(b.ix - fromX) + std::abs(b.iy - fromY); };
    std::stable_sort(pending.begin(), pending.end(),
                     [&](const auto& a, const auto& b) { return distance(*a) < distance(*b); });
    std::vector<bool> reached(buttons.size(), false);
    auto flood = [&](const std::shared_ptr<LevelButton>& seed) {
        std::vector<std::shared_ptr<LevelButton>> stack{seed};
        while (!stack.empty()) {
            const auto b = stack.back();
            stack.pop_back();
            if (reached[static_cast<size_t>(b->id)]) continue;
            reached[static_cast<size_t>(b->id)] = true;
            for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                if (const auto next = buttonAt(b->ix + dx, b->iy + dy); next && next->visible) stack.push_back(next);
        }
    };
    if (const auto start = buttonAt(fromX, fromY)) flood(start);
    for (const auto& b : pending) {
        if (reached[static_cast<size_t>(b->id)]) continue;
        flood(b);
        FP::alarm(WAVE_STEP * distance(*b), guarded([b](LevelPack& room) {
                      if (b->visible && !b->appearing && b->image->scale == 0) room.comeFrom5(b);
                  }));
    }
}

void LevelPack::goingToCongratsDisappear(int x, int y) {
    const auto t = buttonAt(x, y);
    if (!t || t->appearing) return;
    t->appearing = true;
    tweenImage(t->image, &Image::scale, 0, POP_IN);
    FP::alarm(WAVE_STEP, guarded([x, y](LevelPack& room) {
                  room.goingToCongratsDisappear(x - 1, y);
                  room.goingToCongratsDisappear(x + 1, y);
                  room.goingToCongratsDisappear(x, y - 1);
                  room.goingToCongratsDisappear(x, y + 1);
                  room.goingToCongratsTimer = 15;
              }));
}
