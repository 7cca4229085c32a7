/*
 * Shows a prompt for reset or undo when the rules find the board stuck. checkStuckness runs the
 * tests, builds the prompt on first need and fades it in; pulseStuckPrompt then takes over with a
 * looping tween, and fadeStuckPrompt hides it again. The three hand stuckTween on to one another,
 * with stuckPulsing telling whether the loop has begun. updateStuckPrompt does the layout and,
 * while canChangeStuckPrompt is raised, also picks the words.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Ease.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelText.h"
#include "widgets/ValueTween.h"
#include "rules/StuckTests.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"

using net::reruveruz::FP;
using net::reruveruz::Tween;
using net::reruveruz::utils::Ease;

namespace {

// Scale of a pad button picture when the prompt is made.
constexpr double PAD_SCALE = 0.1953125;
constexpr uint32_t PROMPT_COLOR = 0xA0A0A0;

rules::StuckContext context(const Level& level) {
    rules::StuckContext c;
    c.levelNumber = level.id;
    c.label = level.label();
    c.multipleMolecules = LevelData::isMultipleMolecules(level.id, level.src.get());
    return c;
}

} // namespace

bool Level::checkStuckness1() const { return rules::StuckTests::checkStuckness1(*board, puzzle.state(), context(*this)); }

bool Level::checkStuckness2() const { return rules::StuckTests::checkStuckness2(*board, puzzle.state(), context(*this)); }

// Goes 0, 1, 0 as t goes 0, 0.5, 1, so a looping tween ends where it began and repeats without a
// jump.
double Level::pulseStuckPromptEase(double t) { return 0.5 - std::cos(2 * std::numbers::pi * t) * 0.5; }

void Level::checkStuckness() {
    if (id == 0) return;
    // A player who has already used both reset and undo needs no prompt.
    if (G::saveData && G::saveData->hasUsedReset && G::saveData->hasUsedUndo) return;
    if (!checkStuckness1() && !checkStuckness2()) return;

    // Built once and then kept. It starts at alpha 0, so the fade below brings it in.
    if (!stuckPrompt) {
        stuckPrompt = std::make_shared<platform::Sprite>();
        stuckPromptText = LevelText::make("", FP::height / 18.0, Language::getFontMain(), PROMPT_COLOR);
        stuckPromptImage =
            std::make_shared<platform::Bitmap>(InputBinding::getMappedGamepadImage("reset"), "auto", true);
        stuckPromptImage->setScaleX(PAD_SCALE);
        stuckPromptImage->setScaleY(PAD_SCALE);
        stuckPrompt->addChild(stuckPromptImage);
        stuckPrompt->addChild(stuckPromptText);
        stuckPrompt->setAlpha(0);
        overlay->addChild(stuckPrompt);
    }
    // With reset already used, the prompt moves on to undo, except on the level labelled "CELL",
    // which goes on asking for reset. updateStuckPrompt makes the same choice for the words.
    if (G::saveData && G::saveData->hasUsedReset && label() != "CELL")
        stuckPromptImage->setBitmapData(InputBinding::getMappedGamepadImage("undo"));

    // Raised for this one call, so later layout calls can't change the wording of a prompt on
    // show, even if reset is used meanwhile.
    canChangeStuckPrompt = true;
    updateStuckPrompt();
    canChangeStuckPrompt = false;

    // A prompt that is already pulsing is left alone. One still fading in or out starts again from
    // its present alpha, so it doesn't flicker.
    if (!stuckPulsing) {
        if (stuckTween) stuckTween->cancel();
        auto prompt = stuckPrompt;
        Level* self = this;
        stuckTween = ValueTween::start(
            *FP::tweener, prompt->alpha(), 1, 30, [prompt](double v) { prompt->setAlpha(v); }, nullptr,
            [self] { self->pulseStuckPrompt(); });
        // The global tweener can outlive the level, and the completion calls into it, hence the
        // binding.
        stuckTween->bindTo(*this);
    }
}

void Level::pulseStuckPrompt() {
    auto prompt = stuckPrompt;
    // Reached at alpha 1: one round of 90 updates dips to 0.5 at its middle and comes back.
    stuckTween = ValueTween::start(
        *FP::tweener, prompt->alpha(), 0.5, 90, [prompt](double v) { prompt->setAlpha(v); }, pulseStuckPromptEase,
        nullptr, Tween::LOOPING);
    stuckPulsing = true;
}

void Level::fadeStuckPrompt() {
    if (!stuckPrompt) return;
    if (stuckTween) stuckTween->cancel();
    // Lowered so that the next stuck board fades the prompt in again.
    stuckPulsing = false;
    auto prompt = stuckPrompt;
    stuckTween = ValueTween::start(
        *FP::tweener, prompt->alpha(), 0, 15, [prompt](double v) { prompt->setAlpha(v); }, Ease::quadOut);
}

void Level::updateStuckPrompt() {
    if (!stuckPrompt || completed) return;
    const bool pad = Gamepad::active || touchLayout();
    if (canChangeStuckPrompt) {
        const bool reset = !(G::saveData && G::saveData->hasUsedReset) || label() == "CELL";
        std::string text;
        if (pad)
            text = reset ? Language::getString("UI_RESET") : "UNDO";
        else
            text = InputBinding::getMappedKeyName(reset ? "reset" : "undo") + ": " +
                   Language::getString(reset ? "UI_RESET" : "UI_UNDO");
        if (stuckPromptText->text() != text) stuckPromptText->setText(text);
    }
    // Set again in each call, so the prompt follows a change of the screen's height.
    LevelText::setSize(*stuckPromptText, std::ceil(FP::height / 18.0));
    double w = stuckPromptText->width();
    const double h = stuckPromptText->height();
    double e = h;
    if (Gamepad::active && !touchLayout()) {
        stuckPromptImage->setVisible(true);
        stuckPromptText->setX(0);
        stuckPromptText->setY(0);
        // The picture is e high and the text stands to its right. At a height of 720 the text is
        // 40 and the picture 60; at 1440 they would be 80 and 120 and are held to 75 and 100.
        e = std::ceil(FP::height / 12.0);
        if (e > 100) {
            LevelText::setSize(*stuckPromptText, 75);
            e = 100;
        }
        w += e;
        const auto& picture = stuckPromptImage->bitmapData();
        // A missing or empty picture keeps its old scale, which avoids dividing by zero.
        if (picture && picture->height() > 0) {
            stuckPromptImage->setScaleX(e / picture->height());
            stuckPromptImage->setScaleY(e / picture->height());
        }
        stuckPromptText->setX(e);
        stuckPromptText->setY((e - stuckPromptText->height() - 4) * 0.5);
    } else {
        stuckPromptImage->setVisible(false);
        stuckPromptText->setX(0);
        stuckPromptText->setY(0);
    }
    if (!touchLayout()) {
        stuckPrompt->setX((FP::width - w) / 2);
        // Space above the board once the prompt's height is taken off. With a height of 800, a
        // board of 600 and e = 40, l is 60 and the prompt sits at 45; with a board of 660, l is
        // 30, less than the prompt, and it sits at 15.
        const double l = std::floor((FP::height - tilesHigh * tileSize) * 0.5 - e + 0.5);
        stuckPrompt->setY(e < l ? 0.75 * l : 0.5 * l);
        return;
    }
    // On a touch screen the prompt stands under the button it asks for,
    // whose picture pulses with it: centred under the picture, below all of
    // the button a finger can press, and no nearer the screen's right edge
    // than the picture itself.
    const auto& buttons = history->buttons;
    // Without the undo button in the list there is nothing to stand under, and the position stays
    // as it was.
    if (buttons.size() <= History::UNDO_BUTTON) return;
    // The words decide the button, so this test must use the same string that was put into the
    // text above.
    const size_t under = stuckPromptText->text() == Language::getString("UI_RESET") ? History::RESET_BUTTON
                                                                                    : History::UNDO_BUTTON;
    const Button& button = *buttons[under];
    const double inset = button.image->x;
    const double middle = button.x + inset + button.image->get_scaledWidth() / 2;
    // With a width of 800, inset 10, w = 120 and middle 770, centring asks for 710 but the edge
    // allows 670. A prompt too wide for the screen starts at 0.
    const double x = std::min(middle - w / 2, FP::width - inset - w);
    stuckPrompt->setX(std::max(0.0, x));
    stuckPrompt->setY(button.y + button.height);
    // Both pictures are set, so the one no longer asked for returns to full alpha.
    for (size_t i : {History::RESET_BUTTON, History::UNDO_BUTTON})
        buttons[i]->image->_bitmap->setAlpha(i == under && stuckPulsing ? stuckPrompt->alpha() : 1);
}
