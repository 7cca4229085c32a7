/*
 * Runs the level's per-update controls and the visuals that follow a solve. Each update takes the
 * trailer, auto-play, exit and editor keys first, and a key that leaves the level ends the update
 * there. Until completed is set, the update then goes on to history, stuck prompt and movement;
 * afterwards it serves only the results and the keys that replay or leave. The results, button
 * fades, border highlight and emblem are separate calls that change shared sprites through tweens
 * on FP::tweener.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "widgets/Button.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelResults.h"
#include "puzzle/LevelText.h"
#include "shell/MyInput.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/ImageUtils.h"
#include "shell/InputBinding.h"
#include "shell/Navigation.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

namespace {

constexpr int KEY_SPACE = 32;
constexpr int KEY_E = 69;
constexpr int KEY_M = 77;
// Hydrogen levels to solve for the full emblem.
constexpr int SIGIL_LEVELS = 13;

// Named inputs go through the string overload of Input::pressed; raw key codes such as KEY_E are
// passed to it directly.
bool pressed(const char* input) { return Input::pressed(std::string(input)); }

// Starts from the object's present alpha, so one that is half faded does not jump back to full.
// The setter holds a shared pointer, which keeps the object alive for as long as the tween keeps
// the setter.
void fadeOut(const std::shared_ptr<platform::DisplayObject>& object) {
    ValueTween::start(
        *FP::tweener, object->alpha(), 0, 15, [object](double v) { object->setAlpha(v); }, Ease::quadOut);
}

// Without save data every level counts as not completed.
bool slotCompleted(const std::string& md5) {
    return G::saveData && G::saveData->completed.isCompleted(md5);
}

} // namespace

void Level::update() {
    --buzzer;
    if (G::touchInput) updateTapRegions();

    // Trailer mode takes over the whole update: Space steps to the next level by id, and on the
    // last one clears G::focused instead. No movement or other key is handled.
    if (G::trailerMode) {
        if (Input::pressed(KEY_SPACE)) {
            if (id + 1 < static_cast<int>(LevelData::levels.size()))
                FP::set_world(std::make_shared<Level>(nullptr, id + 1));
            else
                G::focused = false;
        }
        return;
    }

    // The key works in stages. The first press queues a reset and asks for a solution, a press
    // during auto-play forces the results open, and one with results showing marks the level
    // completed and quits. Level 0 is excluded.
    if (autoPlayEnabled && id != 0 && Input::pressed(KEY_M)) {
        if (!input.autoPlaying()) {
            history->queueReset();
            // Auto-play starts with no moves before the lookup, because getSolution may start it
            // again with the stored moves; the other order would overwrite them.
            input.startAutoPlay("");
            getSolution();
        } else if (!results) {
            completed = true;
            showResults();
        } else {
            levelJustCompleted = true;
            if (G::saveData) G::saveData->completed.markCompleted(src->md5);
            quitLevel();
            return;
        }
    }

    // Tested ahead of the completed check, so this key leaves a level in play and a solved one
    // alike.
    if (pressed("exit")) {
        leave();
        return;
    }
    if (Input::pressed(KEY_E) && (G::devMode || id == 0)) {
        gotoEditor();
        return;
    }

    Input::mouseCursor = "arrow";
    if (results) results->update();

    if (!completed) {
        history->update();
        if (stuckPrompt) updateStuckPrompt();
        World::update();
        doMovement();
        updatePositions();
        return;
    }

    // A solved level no longer reaches World::update in this function, so the borders of its atoms
    // are turned here.
    for (const auto& atom : atoms)
        if (atom->thisPlayerBorder) atom->thisPlayerBorder->setRotation(atom->thisPlayerBorder->rotation() - 0.25);
    history->updateVisibleIcons();
    const auto& buttons = history->buttons;
    // Only the leave and reset buttons still respond after a solve. The size checks come first
    // because the button list may be shorter than these indices.
    if (history->hasTouchIcons) {
        if (buttons.size() > History::LEAVE_BUTTON) buttons[History::LEAVE_BUTTON]->update();
        if (buttons.size() > History::RESET_BUTTON && buttons[History::RESET_BUTTON]->active)
            buttons[History::RESET_BUTTON]->update();
    }
    // The reset row, while it shows, replays the level; nothing else then
    // takes the same key.
    if (history->hasKBGamepadIcons && history->promptsKeyboard.size() > 1 &&
        history->promptsKeyboard[1]->alpha() > 0.99 && pressed("reset")) {
        history->queueReset();
        return;
    }
    // With a pad, its undo and reset leave a solved level as "exit" does.
    const bool padLeaves = Gamepad::active && !G::touchInput && (pressed("undo") || pressed("reset"));
    // A level outside the campaign (a test play, a launched level: level
    // 0) has no map to continue to: its first row still offers the editor,
    // which E, "exit" and the pad's leave keys open, and "select" does
    // nothing.
    if (id == 0) {
        if (padLeaves) leave();
        return;
    }
    if (pressed("select")) {
        quitLevel();
        return;
    }
    // On touch devices a tap leaves the results once they have come in,
    // unless it is on the leave or the reset button.
    auto over = [&buttons](size_t i) { return i < buttons.size() && buttons[i]->over; };
    if (G::touchInput && Input::mousePressed && !over(History::LEAVE_BUTTON) && !over(History::RESET_BUTTON) &&
        id != 0 && results && results->readyToDismiss()) {
        quitLevel();
        return;
    }
    if (padLeaves) leave();
}

void Level::leave() {
    // A launched level leads to the editor holding it, never nowhere: a
    // player in full screen must not have to end the program to get out.
    if (G::linkedLevel || (id == 0 && G::fromEditor))
        gotoEditor();
    else
        quitLevel();
}

void Level::quitLevel() {
    // An editor-only run has no map to leave for: its test play, and a
    // launched level, go back to the editor holding the level.
    auto* level = current();
    // The current world need not be a level, so the pointer is tested before its id; any other
    // world goes straight to Navigation.
    if (level && level->id == 0 && G::justEditor) {
        level->gotoEditor();
        return;
    }
    Navigation::leaveLevel(FP::get_world());
}

void Level::gotoEditor() {
    // The editor takes this level and records it in its history.
    if (openEditor) openEditor(src);
}

// A level's entry in the solution map has three cases: text is played, an empty text reports that
// there is no solution, and a missing entry leaves the loading message standing.
void Level::getSolution() {
    auto it = solution.find(src->md5);
    if (it != solution.end()) {
        if (it->second.empty()) {
            nameText->setText("No solution");
        } else {
            input.startAutoPlay(it->second);
            nameText->setText("");
        }
        return;
    }
    // No solution service answers this request, so auto-play gets no moves.
    nameText->setText("Loading solution...");
}

// Null and empty moves are treated alike. Both store an empty text, so the next getSolution for
// that level answers from the map.
void Level::solutionCallback(const std::string* moves) {
    auto* level = current();
    if (!level) return;
    if (moves && !moves->empty()) {
        level->nameText->setText("");
        level->input.startAutoPlay(*moves);
        solution[level->src->md5] = *moves;
    } else {
        level->nameText->setText("No solution");
        solution[level->src->md5] = "";
    }
}

// Does nothing unless this level is the current world and completed is already set, so callers set
// the flag first.
void Level::showResults() {
    if (FP::get_world().get() != this || !completed) return;
    results = makeResults ? makeResults(*this) : nullptr;
    // Without a results screen the level still knows it is showing them.
    if (!results) results = std::make_shared<LevelResults>();
    // Player atoms join the layers of the other atoms for the results: those with maxBonds 0 go to
    // heliumLayer, the rest to atomLayer.
    for (const auto& atom : atoms)
        if (atom->isPlayer) (atom->maxBonds != 0 ? atomLayer : heliumLayer)->addChild(atom->sprite);
}

void Level::fadeOutButtons(bool all) {
    History& h = *history;
    // Only a campaign level continues to the map; a level outside it keeps
    // its way to the editor.
    if (!all && id != 0 && h.hasKBGamepadIcons && !h.promptsKeyboard.empty()) {
        const std::string label = Language::getString("UI_CONTINUE");
        if (auto image = InputBinding::getMappedGamepadImage("select")) {
            h.promptsGamepadImages[0]->setBitmapData(image);
            h.promptsGamepadImages[0]->setSmoothing(true);
        }
        h.promptsGamepadText[0]->setText(label);
        h.promptsKeyboard[0]->setText(InputBinding::getMappedKeyName("select") + ": " + label);
    }
    // Rows and buttons below this index stay. With all set, or in touch play without swipes, it is
    // 0 and everything fades. Otherwise the first stays, and the second too if the slot has the
    // level completed outside expo mode. Keeping row 1 matters to update(), which accepts the
    // reset key only while that row's alpha is above 0.99.
    size_t keep = 0;
    if (!all && !(G::touchInput && !Settings::flag("useSwipes"))) {
        keep = slotCompleted(src->md5) && !G::expoMode ? 2 : 1;
    }
    for (size_t i = keep; i < h.buttons.size(); ++i) {
        Button& b = *h.buttons[i];
        // Buttons already inactive are skipped, so a second call does not start another fade on
        // them.
        if (!b.active) continue;
        b.active = false;
        b.bouncing = false;
        fadeOut(b.image->_bitmap);
        if (b.hintGraphic) b.hintGraphic->visible = false;
    }
    for (size_t i = keep; i < h.promptsKeyboard.size(); ++i)
        if (h.promptsKeyboard[i]->alpha() > 0.99) fadeOut(h.promptsKeyboard[i]);
    for (size_t i = keep; i < h.promptsGamepad.size(); ++i)
        if (h.promptsGamepad[i]->alpha() > 0.99) fadeOut(h.promptsGamepad[i]);
}

void Level::highlightPlayer(bool quick) {
    if (playerBorderTween) playerBorderTween->cancel();
    auto border = Atom::playerBorder;
    border->setScaleX(7);
    border->setScaleY(7);
    border->setAlpha(0);
    const double duration = G::touchInput ? 30 : quick ? 15 : 25;
    playerBorderTween = ValueTween::start(
        *FP::tweener, 0, 1, duration,
        [border](double v) {
            border->setAlpha(v);
            border->setScaleX(7 + (1 - 7) * v);
            border->setScaleY(7 + (1 - 7) * v);
        },
        Ease::quadOut);
}

void Level::showSigil() {
    // The bitmap is built once, at alpha 0; later calls reuse it and fade on from where it stands.
    if (!sigil) {
        sigil = std::make_shared<platform::Bitmap>(nullptr, "never", true);
        sigil->setAlpha(0);
        if (!sigilContainer) sigilContainer = std::make_shared<platform::Sprite>();
        overlay->addChild(sigilContainer);
        sigilContainer->addChild(sigil);
    }
    const int count = G::saveData ? static_cast<int>(G::saveData->hydrogen.size()) : 0;
    sigilCompleted = count >= SIGIL_LEVELS;
    auto known = [](const std::string& md5) {
        return std::find(LevelData::hydrogenLevels.begin(), LevelData::hydrogenLevels.end(), md5) !=
               LevelData::hydrogenLevels.end();
    };
    // Starts with this level and stays true only if every entry in the save's hydrogen map is also
    // in hydrogenLevels. One unlisted entry raises the target alpha from 0.1 to 0.25 and adds the
    // count text.
    bool allKnown = known(src->md5);
    if (G::saveData)
        for (const auto& [md5, solved] : G::saveData->hydrogen) allKnown = allKnown && known(md5);
    double target = 0.1;
    if (!allKnown) {
        target = 0.25;
        sigilText = LevelText::make(
            Language::getString("UI_SIGILCOMPLETION", std::to_string(count), std::to_string(SIGIL_LEVELS)),
            FP::height / 30.0, Language::getFontThin(), 0x000000);
        sigilText->setAlpha(0);
        overlay->addChild(sigilText);
    }
    // Runs after the text is made, so that the text is sized and placed along with the emblem.
    updateSigilSize();
    for (const std::shared_ptr<platform::DisplayObject>& shown :
         {std::static_pointer_cast<platform::DisplayObject>(sigil),
          std::static_pointer_cast<platform::DisplayObject>(sigilText)}) {
        // sigilText is null when no count text has been made.
        if (!shown) continue;
        ValueTween::start(
            *FP::tweener, shown->alpha(), target, 90, [shown](double v) { shown->setAlpha(v); }, Ease::quadIn);
    }
    // Marks atoms with maxBonds 1 that are bonded to another such atom. The bonds come from the
    // rules' state, not from the bonds as drawn.
    if (sigilCompleted && !useSigilReplacement) {
        for (const auto& atom : atoms) {
            if (atom->maxBonds != 1) continue;
            const rules::BondList& partners = state().atom(atom->id).bonds;
            const bool pairedWithHydrogen = std::any_of(partners.begin(), partners.end(), [this](int b) {
                return state().atom(b).maxBonds == 1;
            });
            if (pairedWithHydrogen) atom->showSigil(90);
        }
    }
}

void Level::updateSigilSize() {
    if (!sigil) return;
    std::shared_ptr<platform::BitmapData> picture;
    try {
        picture = platform::Assets::getBitmapData(useSigilReplacement ? SigilReplacementGfx_filename : SigilGfx_filename);
    } catch (const platform::Error&) {
        return;
    }
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    // The emblem is a tenth of the window height, its width following the picture's proportions.
    // At height 600, c is 60, and a 200 by 100 picture gives w = 120.
    const double c = std::ceil(FP::height / 10.0);
    const double w = std::floor(c * picture->width() / picture->height() + 0.5);
    std::shared_ptr<platform::BitmapData> resized;
    try {
        resized = ImageUtils::resizeImage(*picture, w, c);
    } catch (const platform::Error&) {
        return; // a window too small for any emblem
    }
    sigil->setBitmapData(resized);
    sigil->setSmoothing(true);
    // The bitmap is centred on its container, so the container's position is the emblem's middle.
    // With c = 60 the margin a is 6, and the middle sits 36 from the top, or from the bottom on
    // touch.
    sigil->setX(-w / 2);
    sigil->setY(-c / 2);
    const double a = std::ceil(c / 10);
    sigilContainer->setX(FP::width - w / 2 - a);
    sigilContainer->setY(G::touchInput ? FP::height - c / 2 - a : c / 2 + a);
    if (sigilText) {
        // The size is set before the position, because centring uses the text's resulting width
        // and, on touch, its height.
        LevelText::setSize(*sigilText, std::floor(c / 4 + 0.5));
        sigilText->setX(sigilContainer->x() - sigilText->width() / 2);
        sigilText->setY(G::touchInput ? sigilContainer->y() - c / 2 - 2 - sigilText->height()
                                      : sigilContainer->y() + c / 2 + 2);
    }
}

// Renders first so the picture is current, then moves the sprite to the middle of a bitmap of
// bg2's size, since the board is drawn around the sprite's origin. The sprite is put back at the
// window's middle afterwards, not at a remembered position.
std::shared_ptr<platform::BitmapData> Level::getSnapshot() {
    render();
    sprite->setX(bg2->width() / 2.0);
    sprite->setY(bg2->height() / 2.0);
    auto snapshot = std::make_shared<platform::BitmapData>(bg2->width(), bg2->height(), true, 0);
    const platform::Matrix m = sprite->transformMatrix();
    snapshot->draw(*sprite, &m, nullptr, "", nullptr, true);
    sprite->setX(std::floor(FP::width / 2.0));
    sprite->setY(std::floor(FP::height / 2.0));
    return snapshot;
}

void Level::removeOverlayDelayed() {
    // The parent check lets this be called again after the overlay is gone.
    if (overlay->parent()) overlay->parent()->removeChild(overlay);
}
